/*
 * Keeps a list of halos addressed by handle and turns it into one triangle strip per camera.
 * Loading the manager enters it in the camera registry, and its destructor takes it out again.
 * When drawn, each halo's centre is moved into camera space on the CPU, culled, faded when near
 * and written as 21 vertices, and the strip is then drawn with an identity view matrix. The
 * material is shared by all managers and fetched through one kept slot.
 */
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ImmediateVertex.h"
#include "Runtime/Camera/KeptBuiltinMaterial.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kHaloShaderName = "Internal-Halo.shader";
const int kHaloRenderQueue = 3000;

KeptBuiltinMaterial gHaloMaterial;

} // namespace

const char* GetHaloShaderSource()
{
    // Added over the scene without depth writes; the falloff texture's alpha gives the glow its
    // shape (the built-in falloff holds alpha only).
    return "Shader \"Hidden/Internal-Halo\" {\n"
           "  SubShader {\n"
           "    Tags { \"ForceSupported\" = \"True\" }\n"
           "    Lighting Off Cull Off ZWrite Off Fog { Color (0,0,0,0) }\n"
           "    Blend SrcAlpha One\n"
           "    BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord }\n"
           "    Pass { SetTexture [_HaloFalloff] { combine primary, primary * texture } }\n"
           "  }\n"
           "}\n";
}

HaloManager::~HaloManager()
{
    if (m_Registered)
        GetCameraRegistry().RemoveRenderable(this);
}

void HaloManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The flag keeps the manager to one registry entry however often it is awakened, and tells the
    // destructor whether there is an entry to remove.
    if (!m_Registered)
    {
        GetCameraRegistry().AddRenderable(this, kHaloRenderQueue);
        m_Registered = true;
    }
}

std::int32_t HaloManager::AddHalo()
{
    Halo halo;
    halo.position = Vector3f(0, 0, 0);
    // The glow is blended additively, so a black halo adds no light until UpdateHalo gives it a
    // colour.
    halo.color = ColorRGBA(0, 0, 0, 255);
    halo.size = 1.0f;
    // New halos go to the end and DeleteHalo keeps the order, so handles stay ascending and last +
    // 1 is unique among the living ones. A freed handle can return: with 1, 2, 3, deleting 3 makes
    // the next halo 3 again, while deleting 2 makes it 4.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    halo.layerMask = 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(std::int32_t handle, const Vector3f& position, const ColorRGBA& color, float size,
    std::uint32_t layerMask)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layerMask = layerMask;
        return;
    }
}

void HaloManager::DeleteHalo(std::int32_t handle)
{
    // The erase must keep the order of the rest, because AddHalo takes the last element's handle
    // as the highest. An unknown handle is ignored.
    auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& halo) { return halo.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

Material* HaloManager::GetHaloMaterial()
{
    // A missing shader turns halos off without a message, and is not looked for every frame.
    return gHaloMaterial.Get([] { return GetBuiltinResourceManager().GetResource<Shader>(kHaloShaderName); });
}

void HaloManager::ResetHaloMaterial()
{
    gHaloMaterial.Reset();
}

void HaloManager::RenderHalos(bool replacementShader)
{
    if (m_Halos.empty() || replacementShader)
        return;
    Material* material = GetHaloMaterial();
    GfxDevice* device = GetGfxDevice();
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    // Everything the draw needs is checked before a chunk is requested, so these early returns
    // leave no chunk open.
    if (material == nullptr || material->GetShader() == nullptr || device == nullptr || camera == nullptr)
        return;

    // The limit counts list entries before culling: halos from index 3120 on are left out even if
    // earlier ones turn out invisible. The largest request is 3120 x 21 = 65520 vertices.
    const int count = std::min<int>(int(m_Halos.size()), kMaxHalosPerDraw);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kImmediateVertexChannelMask, std::uint32_t(kVerticesPerHalo * count), 0, kDrawTriangleStrip,
            &vertexMemory, &indexMemory) ||
        vertexMemory == nullptr)
        return;

    const std::uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    ImmediateVertex* out = static_cast<ImmediateVertex*>(vertexMemory);
    int emitted = 0;
    for (int i = 0; i < count; ++i)
    {
        const Halo& halo = m_Halos[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(halo.position);
        const float g = halo.size;
        // The camera looks down negative z, so a halo must be at least its own size in front: size
        // 2 at z = -1.5 is skipped, at z = -2 it is kept. The negated comparison also rejects a
        // NaN depth.
        if (!(p.z <= -g) || (halo.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA color = halo.color;
        // Together with the test above this can only hold for a positive size, so the division by
        // g below never meets zero.
        if (p.z > -2.0f * g)
        {
            // Faded in from one size away (1/256) to two sizes (full).
            const int k = int(std::floor(-255.0f * p.z / g - 255.0f + 0.5f));
            // The + 1 makes a k of 255 multiply by 256, which the shift by 8 turns back into the
            // unchanged colour. At z = -1.5 g, k is 128 and the scale 129, so 255 becomes 128.
            // Since the blend multiplies colour by alpha and both are scaled, half the scale adds
            // about a quarter of the light.
            const int scale = std::clamp(k, 0, 255) + 1;
            color.r = std::uint8_t((color.r * scale) >> 8);
            color.g = std::uint8_t((color.g * scale) >> 8);
            color.b = std::uint8_t((color.b * scale) >> 8);
            color.a = std::uint8_t((color.a * scale) >> 8);
        }
        // The centre is pulled a third of the size towards the camera, making a shallow cone. At
        // the nearest accepted depth, z = -g, it lies at -0.667 g, still in front of the camera.
        const float cz = p.z + 0.333f * g;
        // Each entry holds x, y, u and v. The ninth repeats the first to close the ring.
        const float rim[9][4] = { { p.x - g, p.y, 0.0f, 0.5f }, { p.x - g, p.y - g, 0.0f, 0.0f },
            { p.x, p.y - g, 0.5f, 0.0f }, { p.x + g, p.y - g, 1.0f, 0.0f }, { p.x + g, p.y, 1.0f, 0.5f },
            { p.x + g, p.y + g, 1.0f, 1.0f }, { p.x, p.y + g, 0.5f, 1.0f }, { p.x - g, p.y + g, 0.0f, 1.0f },
            { p.x - g, p.y, 0.0f, 0.5f } };
        // A fan of eight triangles around the centre as a strip; the doubled centres at both ends
        // join this halo to the next through degenerate triangles.
        WriteImmediateVertex(out, p.x, p.y, cz, color, 0.5f, 0.5f);
        // One centre before the loop, nine centre and rim pairs and two centres after it make the
        // 21 of kVerticesPerHalo; the counts must change together. The odd number reverses the
        // winding of every second halo, which the shader's Cull Off makes harmless.
        for (const auto& r : rim)
        {
            WriteImmediateVertex(out, p.x, p.y, cz, color, 0.5f, 0.5f);
            WriteImmediateVertex(out, r[0], r[1], p.z, color, r[2], r[3]);
        }
        WriteImmediateVertex(out, p.x, p.y, cz, color, 0.5f, 0.5f);
        WriteImmediateVertex(out, p.x, p.y, cz, color, 0.5f, 0.5f);
        ++emitted;
    }
    // The chunk was sized for all candidates, so the release reports only the vertices written. It
    // comes before the empty check so that the chunk is closed even when every halo was culled.
    vbo.ReleaseChunk(std::uint32_t(kVerticesPerHalo * emitted), 0);
    if (emitted == 0)
        return;

    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in camera space; the camera's view matrix would transform them a
    // second time.
    device->SetViewMatrix(identity);
    // A pass that cannot be applied skips only the draw, and the matrices are still restored
    // below.
    if (const VertexChannelBindings* bindings = material->ApplyPassOfShader(0, *material->GetShader()))
        vbo.DrawChunk(*bindings);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

template<class TransferFunction>
void HaloManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

Object* HaloManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<HaloManager>(label);
}

void HaloManager::RegisterClassRecord()
{
    // The base class's record must exist before this class is registered on top of it.
    if (ClassIDToClassRecord(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(HaloManager), sizeof(HaloManager), &HaloManager::CreateInstance);
}

void RegisterClass_HaloManager()
{
    RegisterClassCallbacks(ClassID(HaloManager), &HaloManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(HaloManager);
