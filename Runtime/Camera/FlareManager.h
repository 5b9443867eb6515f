#pragma once
// Lens flares: screen-facing sprites drawn over the image where a bright source is visible. Each
// entry places a flare asset (a texture holding several images and a list of elements) at a world
// position, or along a direction for directional sources, and fades it in while the source is on
// screen and no collider hides it, out otherwise.
//
// Brightness is kept per camera, in a map that the cameras which show flares enter (their flare
// layer); a camera not in the map draws no flares. Entries are never removed, only marked unused
// and reused by the next AddFlare, so handles stay small.
//
// All elements of one entry go out in one draw through the device's dynamic buffer, with the
// built-in "Internal-Flare.shader". The manager and its material live for the rest of the process.
// Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Material;
class Texture;
class VertexChannelBindings;

struct FlareElement
{
    std::int32_t imageIndex = 0;
    float position = 0.0f; // along the flare line: 0 at the source, 1 on the view axis
    float size = 10.0f;
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

// Layouts of the images in a flare texture.
enum FlareTextureLayout
{
    kFlareLayoutLargeAndFourSmall = 0,
    kFlareLayoutLargeTwoMediumEightSmall = 1,
    kFlareLayoutSingle = 2 // n >= 2: an (n - 1) x (n - 1) grid
};

struct FlareAsset
{
    PPtr<Texture> texture;
    std::int32_t textureLayout = kFlareLayoutLargeAndFourSmall;
    bool useFog = true;
    float halfTexel[2] = { -1.0f, -1.0f };
    std::vector<FlareElement> elements;
};

// The texture rectangle [u0, u1] x [v0, v1] of image `index` in the layout (v not yet flipped).
void GetFlareImageRect(int layout, int index, float halfTexelX, float halfTexelY, float& u0, float& u1, float& v0,
    float& v1);

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    Vector3f position = Vector3f(0, 0, 0);
    FlareAsset* flare = nullptr;
    std::uint32_t layerMask = 0xFFFFFFFFu;
    std::uint32_t ignoreLayers = 0xFFFFFFFFu;
    float brightness = 0.0f;
    bool directional = false;
    bool used = false;
};

class FlareManager
{
public:
    // A used entry; an unused slot is taken first.
    int AddFlare();
    void UpdateFlare(int handle, FlareAsset* flare, const Vector3f& position, bool directional, float brightness,
        const ColorRGBAf& color, std::uint32_t layerMask, std::uint32_t ignoreLayers);
    void DeleteFlare(int handle);

    // Entering a camera gives it brightness 0 for every entry; a camera left out draws no flares.
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);
    // The camera's brightness of each entry, or null when the camera was not entered.
    const std::vector<float>* GetBrightness(const Camera& camera) const;

    // Fades the camera's brightness towards 1 for visible sources (3 per second) and towards 0
    // for hidden ones (1.5 per second).
    void UpdateBrightness(Camera& camera, float deltaTime);
    // Fades and draws the flares of the camera being rendered.
    void RenderFlares();

    const std::vector<FlareEntry>& GetEntries() const { return m_Entries; }

    // The material made from the built-in shader (null when the shader is missing).
    static Material* GetFlareMaterial();
    // Forgets the material, so the next use looks the shader up again.
    static void ResetFlareMaterial();

private:
    bool IsSourceVisible(Camera& camera, const FlareEntry& entry) const;
    void DrawFlare(FlareAsset& asset, const Vector3f& position, float intensity, const FlareEntry& entry,
        const VertexChannelBindings& bindings);

    std::map<const Camera*, std::vector<float>> m_Brightness;
    std::vector<FlareEntry> m_Entries;
};

// The process's manager, created on first use.
FlareManager& GetFlareManager();
// The manager when one was made, else null (cameras use this: no flare entered, nothing to do).
FlareManager* GetFlareManagerIfExists();

// The built-in flare shader's source: the data-folder builder writes it into the built-in resources.
const char* GetFlareShaderSource();
