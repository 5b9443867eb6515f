#pragma once
// The scene's halos (a level manager, context slot 19): soft glow billboards around points, in the
// colour and size their owners (lights) give them. All of a camera's visible halos go out in one
// triangle strip through the device's dynamic vertex buffer, drawn by the camera registry at
// render queue 3000 with the built-in "Internal-Halo.shader".

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Renderable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Material;

struct Halo
{
    Vector3f position;
    ColorRGBA color;
    float size;
    std::int32_t handle;
    std::uint32_t layerMask;
};

class HaloManager : public LevelGameManager, public Renderable
{
    DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Halos beyond this many are not drawn in a frame.
    static constexpr int kMaxHalosPerDraw = 3120;
    static const int kVerticesPerHalo = 21;

    explicit HaloManager(MemLabelId label) : LevelGameManager(label) {}
    ~HaloManager() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    // A new halo at the origin, black and opaque, size 1, layer mask 1; its handle is one more
    // than the last halo's (1 for an empty list).
    std::int32_t AddHalo();
    // Unknown handles change nothing.
    void UpdateHalo(std::int32_t handle, const Vector3f& position, const ColorRGBA& color, float size,
        std::uint32_t layerMask);
    void DeleteHalo(std::int32_t handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // Draws the halos for the camera being rendered; nothing under a replacement shader.
    void RenderHalos(bool replacementShader);
    void RenderRenderable(bool replacementShader) override { RenderHalos(replacementShader); }

    // The material made on first draw from the built-in shader (null when it is missing).
    static Material* GetHaloMaterial();
    // Forgets the material, so the next draw looks the shader up again.
    static void ResetHaloMaterial();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    std::vector<Halo> m_Halos;
    bool m_Registered = false;
};

// The built-in halo shader's source: the data-folder builder writes it into the built-in resources.
const char* GetHaloShaderSource();

