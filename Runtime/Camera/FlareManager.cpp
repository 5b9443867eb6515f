/*
 * Draws lens flares for the current camera as additive quads, fading each source in and out as it
 * becomes visible or hidden. Callers hold an index into m_Entries as their handle, and every
 * camera's brightness list uses the same index, so slots must never be moved or removed. AddFlare
 * takes a slot, UpdateFlare fills it, and a camera must be registered through AddCamera before
 * RenderFlares draws for it. RenderFlares first advances the fades, then turns each lit source
 * into a camera-space point, from which DrawFlare writes one quad per element.
 */
#include "Runtime/Camera/FlareManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ImmediateVertex.h"
#include "Runtime/Camera/KeptBuiltinMaterial.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kFlareShaderName = "Internal-Flare.shader";
// How far a directional source's occlusion ray reaches.
const float kDirectionalRayLength = 10000.0f;

FlareManager* gFlareManager = nullptr;
KeptBuiltinMaterial gFlareMaterial;

// Rounds to the nearest byte: 0.5 becomes 127.5 + 0.5, so 128. The clamp matters because a colour
// multiplied by a strong intensity can exceed 1, which would not fit in a byte.
ColorRGBA ToBytes(const ColorRGBAf& c)
{
    const auto byte = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace

const char* GetFlareShaderSource()
{
    // Added over everything without depth; the vertex colour carries the element's colour and the
    // flare's brightness.
    return "Shader \"Hidden/Internal-Flare\" {\n"
           "  SubShader {\n"
           "    Tags { \"ForceSupported\" = \"True\" \"RenderType\" = \"Overlay\" }\n"
           "    Lighting Off Cull Off ZWrite Off ZTest Always Fog { Mode Off }\n"
           "    Blend One One\n"
           "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
           "    Pass { SetTexture [_FlareTexture] { combine texture * primary } }\n"
           "  }\n"
           "}\n";
}

// Finds the part of the texture that holds one image. The v values run opposite to the texture's
// own, and DrawFlare flips them with 1 - v. hx and hy are half a texel, pulling edges inwards so
// that filtering doesn't blend in a neighbouring image. The index is not range-checked, so callers
// must pass one that the layout has.
void GetFlareImageRect(int layout, int index, float hx, float hy, float& u0, float& u1, float& v0, float& v1)
{
    if (layout == kFlareLayoutLargeAndFourSmall)
    {
        if (index == 0)
        {
            u0 = hx, u1 = 1.0f - hx, v0 = hy, v1 = 0.5f - hy;
            return;
        }
        // Images 1 to 4 form a 2 by 2 grid in the half that image 0 leaves free. Index 4 gives j =
        // 3, a = 1, b = 1: u from 0.5 to 1 and v from 0.75 to 1, before the inset.
        const int j = index - 1, a = j % 2, b = j / 2;
        u0 = a / 2.0f + hx, u1 = (a + 1) / 2.0f - hx;
        v0 = 0.5f + b / 4.0f + hy, v1 = 0.5f + (b + 1) / 4.0f - hy;
        return;
    }
    if (layout == kFlareLayoutLargeTwoMediumEightSmall)
    {
        if (index < 3)
        {
            const float rows[3][2] = { { 0.0f, 0.5f }, { 0.5f, 0.75f }, { 0.75f, 1.0f } };
            u0 = 0.0f, u1 = (index == 0 ? 1.0f : 0.5f) - hx;
            v0 = rows[index][0], v1 = rows[index][1] - hy;
            return;
        }
        // The small images fill the remaining quarter, two across and four down. Index 10 gives j
        // = 7, a = 1, b = 3: u from 0.75 to 1 and v from 0.875 to 1, before the inset.
        const int j = index - 3, a = j % 2, b = j / 2;
        u0 = 0.5f + a / 4.0f + hx, u1 = 0.5f + (a + 1) / 4.0f - hx;
        v0 = 0.5f + b / 8.0f + hy, v1 = 0.5f + (b + 1) / 8.0f - hy;
        return;
    }
    // Other layouts are square grids with layout - 1 cells a side, at least one to avoid dividing
    // by zero. With 4 cells, index 6 is column 2, row 1: u from 0.5 to 0.75, v from 0.25 to 0.5.
    const int cells = std::max(1, layout - 1);
    const float c = 1.0f / float(cells);
    const int column = index % cells, row = index / cells;
    u0 = column * c + hx, u1 = (column + 1) * c - hx;
    v0 = row * c + hy, v1 = (row + 1) * c - hy;
}

// --- Entries and cameras -----------------------------------------------------------------------

int FlareManager::AddFlare()
{
    // Freed slots are reused before the list grows. Apart from the used flag, a reused entry keeps
    // its former values until UpdateFlare overwrites them.
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].used)
            continue;
        m_Entries[i].used = true;
        // The slot may still hold the former flare's brightness; zeroing it for every camera makes
        // the new flare fade in from dark.
        for (auto& camera : m_Brightness)
            camera.second[i] = 0.0f;
        return int(i);
    }
    FlareEntry entry;
    entry.used = true;
    m_Entries.push_back(entry);
    for (auto& camera : m_Brightness)
        camera.second.push_back(0.0f);
    return int(m_Entries.size() - 1);
}

// Overwrites the whole description of the source; handles out of range are ignored. For a
// directional source, position holds a direction, and the source lies the opposite way. The
// brightness given here is the source's own strength, which RenderFlares multiplies by the
// camera's fade.
void FlareManager::UpdateFlare(int handle, FlareAsset* flare, const Vector3f& position, bool directional,
    float brightness, const ColorRGBAf& color, std::uint32_t layerMask, std::uint32_t ignoreLayers)
{
    if (handle < 0 || std::size_t(handle) >= m_Entries.size())
        return;
    FlareEntry& entry = m_Entries[std::size_t(handle)];
    entry.flare = flare;
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // Only the flag is cleared: erasing the entry would shift later ones and break the handles
    // their owners hold.
    if (handle >= 0 && std::size_t(handle) < m_Entries.size())
        m_Entries[std::size_t(handle)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
    // Registering a camera again resets its fades to zero.
    m_Brightness[&camera].assign(m_Entries.size(), 0.0f);
}

void FlareManager::RemoveCamera(const Camera& camera)
{
    m_Brightness.erase(&camera);
}

const std::vector<float>* FlareManager::GetBrightness(const Camera& camera) const
{
    auto it = m_Brightness.find(&camera);
    return it != m_Brightness.end() ? &it->second : nullptr;
}

// --- Brightness --------------------------------------------------------------------------------

bool FlareManager::IsSourceVisible(Camera& camera, const FlareEntry& entry) const
{
    const Vector3f cameraPosition = camera.GetPosition();
    const Vector3f testPoint = entry.directional ? cameraPosition + entry.position : entry.position;
    const Vector3f viewport = camera.WorldToViewportPoint(testPoint);
    if (!(viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f))
        return false;
    // Only positioned sources have a distance to hold against the far plane.
    if (!entry.directional && !(viewport.z < camera.GetFar()))
        return false;

    // Without physics nothing can hide the source.
    GameManager* physics = static_cast<GameManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
    if (physics == nullptr)
        return true;
    // Inverted, the ignored layers become the mask of layers that can hide the source.
    const int layers = int(~entry.ignoreLayers);
    if (entry.directional)
        return !physics->RaycastAny(Ray(cameraPosition, -Normalize(entry.position)), kDirectionalRayLength, layers);
    const Vector3f offset = entry.position - cameraPosition;
    const float distance = Magnitude(offset);
    // A source exactly at the camera has no direction, and the division below would be by zero.
    if (distance <= 0.0f)
        return true;
    // The ray stops at the source, so objects behind it don't count as hiding it.
    return !physics->RaycastAny(Ray(cameraPosition, offset / distance), distance, layers);
}

void FlareManager::UpdateBrightness(Camera& camera, float deltaTime)
{
    auto it = m_Brightness.find(&camera);
    if (it == m_Brightness.end())
        return;
    std::vector<float>& brightness = it->second;
    brightness.resize(m_Entries.size(), 0.0f);
    // Fading in from 0 to 1 takes a third of a second, fading out twice as long. At a delta of
    // 0.02 the steps are 0.06 up and 0.03 down.
    const float fadeIn = 3.0f * deltaTime;
    const float fadeOut = 0.5f * fadeIn;
    for (std::size_t i = 0; i < m_Entries.size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        // A source whose layers are all ignored keeps its current brightness. For example, mask
        // 0x4 with ignored layers 0x6 leaves 0.
        if (!entry.used || (entry.layerMask & ~entry.ignoreLayers) == 0)
            continue;
        const float target = IsSourceVisible(camera, entry) ? 1.0f : 0.0f;
        float& b = brightness[i];
        if (target > b)
            b = std::min(1.0f, b + fadeIn);
        else if (target < b)
            b = std::max(0.0f, b - fadeOut);
    }
}

// --- Drawing -----------------------------------------------------------------------------------

Material* FlareManager::GetFlareMaterial()
{
    // A missing shader turns flares off without a message, and is not looked for every frame.
    return gFlareMaterial.Get([] { return GetBuiltinResourceManager().GetResource<Shader>(kFlareShaderName); });
}

void FlareManager::ResetFlareMaterial()
{
    gFlareMaterial.Reset();
}

void FlareManager::RenderFlares()
{
    Material* material = GetFlareMaterial();
    GfxDevice* device = GetGfxDevice();
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    if (material == nullptr || material->GetShader() == nullptr || device == nullptr || camera == nullptr)
        return;
    const TimeManager* time = GetTimeManager();
    // Without a time manager the delta is zero, so fades stand still but flares are still drawn.
    UpdateBrightness(*camera, time != nullptr ? time->GetDeltaTime() : 0.0f);
    const std::vector<float>* brightness = GetBrightness(*camera);
    if (brightness == nullptr)
        return;

    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // DrawFlare's vertices are already in camera space, so the view transform must not be applied
    // to them again.
    device->SetViewMatrix(identity);

    // Interned at each draw: the shader runtime's name table may have been rebuilt since.
    const std::int32_t kFlareTexture = FastPropertyName::Intern("_FlareTexture");
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const Texture* lastTexture = nullptr;
    const VertexChannelBindings* bindings = nullptr;
    for (std::size_t i = 0; i < m_Entries.size() && i < brightness->size(); ++i)
    {
        const FlareEntry& entry = m_Entries[i];
        const float b = (*brightness)[i];
        if (!entry.used || !(b > 0.0f) || entry.flare == nullptr)
            continue;
        Texture* texture = entry.flare->texture;
        if (texture == nullptr)
            continue;
        // A directional source has no place, so it is put at twice the near distance against its
        // direction, turned into camera space without translation. With near 0.3, direction (0,
        // -1, 0) becomes the world offset (0, 0.6, 0).
        const Vector3f p = entry.directional
            ? worldToCamera.MultiplyVector3(entry.position * (-2.0f * camera->GetNear()))
            : worldToCamera.MultiplyPoint3(entry.position);
        // Consecutive flares with the same texture share one pass set-up. The texture is set
        // before the pass is applied, and the bindings stay in use until the texture changes.
        if (texture != lastTexture)
        {
            SetGlobalShaderTexture(texture, kFlareTexture);
            bindings = material->ApplyPassOfShader(0, *material->GetShader());
            lastTexture = texture;
        }
            if (bindings != nullptr)
            DrawFlare(*entry.flare, p, b * entry.brightness, entry, *bindings);
    }
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

void FlareManager::DrawFlare(FlareAsset& asset, const Vector3f& p, float intensity, const FlareEntry& entry,
    const VertexChannelBindings& bindings)
{
    // -1 marks the half texel as not yet computed; afterwards the stored values are reused for
    // this asset.
    if (asset.halfTexel[0] == -1.0f)
    {
        const Texture* texture = asset.texture;
        asset.halfTexel[0] = texture != nullptr ? 0.5f * texture->GetTexelSize().x : 0.0f;
        asset.halfTexel[1] = texture != nullptr ? 0.5f * texture->GetTexelSize().y : 0.0f;
    }
    // (nx, ny) is the unit direction from the view axis to the source, used by rotating elements.
    // Close to the axis it falls back to (1, 0), avoiding a division by almost zero.
    float nx = 1.0f, ny = 0.0f;
    const float lengthSq = p.x * p.x + p.y * p.y;
    if (lengthSq > 0.00001f)
    {
        const float length = std::sqrt(lengthSq);
        nx = p.x / length;
        ny = p.y / length;
    }
    if (asset.useFog)
        if (const RenderSettings* settings = GetRenderSettings())
            intensity *= 1.0f - settings->CalcFogFactor(p.z);

    const std::size_t count = asset.elements.size();
    if (count == 0)
        return;
    DynamicVBO& vbo = GetGfxDevice()->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kImmediateVertexChannelMask, std::uint32_t(4 * count), 0, kDrawQuads, &vertexMemory, &indexMemory) ||
        vertexMemory == nullptr)
        return;
    ImmediateVertex* out = static_cast<ImmediateVertex*>(vertexMemory);
    for (const FlareElement& element : asset.elements)
    {
        float u0, u1, v0, v1;
        GetFlareImageRect(asset.textureLayout, element.imageIndex, asset.halfTexel[0], asset.halfTexel[1], u0, u1, v0, v1);
        // Scaling by depth cancels the perspective shrinking, so an element keeps its screen size
        // at any distance. Size 50 at depth 10 gives 5.
        float e = element.size * p.z * 0.01f;
        if (element.zoom)
            e *= intensity;
        // Unrotated, this is a square with half side e, its corners about 1.41 e from the centre.
        // The factor 1.4 keeps nearly that size when a corner points along (nx, ny).
        const float rx = element.rotate ? nx * 1.4f * e : e;
        const float ry = element.rotate ? ny * 1.4f * e : e;
        // Elements sit on the line from the source through the view axis: position 0 is at the
        // source, 1 on the axis and 2 mirrored. With p.x = 4, position 0.5 gives 2 and position 2
        // gives -4.
        const float cx = p.x * (1.0f - element.position), cy = p.y * (1.0f - element.position);
        ColorRGBAf c = element.color;
        // Elements without the light's colour always dim with intensity; those with it dim only
        // when fade is set, and otherwise keep full colour while the flare is drawn at all.
        if (!element.useLightColor)
            c = c * intensity;
        else
        {
            c = c * entry.color;
            if (element.fade)
                c = c * intensity;
        }
        const ColorRGBA bytes = ToBytes(c);
        WriteImmediateVertex(out, cx - rx, cy - ry, p.z, bytes, u1, 1.0f - v0);
        WriteImmediateVertex(out, cx + ry, cy - rx, p.z, bytes, u0, 1.0f - v0);
        WriteImmediateVertex(out, cx + rx, cy + ry, p.z, bytes, u0, 1.0f - v1);
        WriteImmediateVertex(out, cx - ry, cy + rx, p.z, bytes, u1, 1.0f - v1);
    }
    // The chunk must be released with the number of vertices written before it can be drawn. Quads
    // need no indices, hence the 0.
    vbo.ReleaseChunk(std::uint32_t(4 * count), 0);
    vbo.DrawChunk(bindings);
}

FlareManager& GetFlareManager()
{
    FlareManager::GetFlareMaterial();
    if (gFlareManager == nullptr)
        gFlareManager = ORVEL_NEW(FlareManager, kMemRenderer)();
    return *gFlareManager;
}

// Never creates the manager: the result is null until GetFlareManager has been called.
FlareManager* GetFlareManagerIfExists()
{
    return gFlareManager;
}
