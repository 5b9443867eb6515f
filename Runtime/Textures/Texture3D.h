#pragma once
// Texture3D (class ID 117): a volume texture with its own storage and upload. It is made by code
// only (the built-in volume textures) and is not in the class registry, so no file can produce
// one. The ES 2.0 device has no volume textures: such a texture keeps its data and is never
// uploaded there. Main thread only.

#include "Runtime/Textures/Texture.h"

#include <cstdint>

class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Texture3D(MemLabelId label);
    ~Texture3D() override;

    bool InitTexture(int width, int height, int depth, int format, bool mipMap);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();

    int GetDimension() const override { return 3; }
    bool ExtractImage(ImageView& destination, int face) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    bool ReleaseMainThreadResources() override;
    void Reset() override;
    int GetMemoryUsage() const override { return int(m_DataSize); }

    std::uint8_t* GetImageData() { return m_Data; }
    std::uint32_t GetDataSize() const { return m_DataSize; }
    int GetTextureFormat() const { return m_Format; }
    bool IsUploaded() const { return m_TextureUploaded; }

    // A new registered volume texture (awake mode 4); destroy it with DestroySingleObject.
    static Texture3D* CreateFromCode();

private:
    void Upload(bool dirty);
    void FreeData();
    void DeleteGfxTexture();

    std::int32_t m_Width = 0;
    std::int32_t m_Height = 0;
    std::int32_t m_Depth = 0;
    std::int32_t m_Format = 5;
    std::uint8_t* m_Data = nullptr;
    std::uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};

// The device supports volume textures (never on OpenGL ES 2.0).
bool DeviceSupportsVolumeTextures();
