#pragma once
// Cubemap (class 89): a Texture2D whose six square, power-of-two faces are stored as six images
// (+X, -X, +Y, -Y, +Z, -Z) and uploaded as one cube texture, as stored: no scaled or padded
// copies and no skipped mip levels. Everything else (loading-thread queueing, settings, unload
// and reload, pixel access) is Texture2D's. Main thread only.
//
// A cube map whose size or image count is wrong logs and uploads nothing (reading six images from
// a set that does not have them would run past its data).

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

#include <vector>

class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Cubemap(MemLabelId label);
    ~Cubemap() override;

    virtual bool InitCubemap(int width, int height, int format, int flags);

    int GetDimension() const override { return 4; }
    void UploadTexture(bool dirty) override;
    void RebuildMipMap() override;

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

protected:
    int ExpectedImageCount() const override { return 6; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

void RegisterClass_Cubemap();
