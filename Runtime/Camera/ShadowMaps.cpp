// Shadow maps: sizes, the memory budget, the pool texture, caster collection and the point and
// spot renders (directional cascades are in ShadowCascades.cpp).

#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCasters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const int kRendererGLES20 = 8;
    const int kRendererKind11 = 11;

    // Gives the smallest power of two not below the value, and 1 for zero or less: 1000 becomes
    // 1024 and 1024 stays. The 1 << 30 bound keeps the shift from overflowing an int.
    int NextPowerOfTwo(int value)
    {
        int result = 1;
        while (result < value && result < (1 << 30))
            result <<= 1;
        return result;
    }

    // Face k of a point light's cube: rows right, up, back.
    const Vector3f kCubeFaceRows[6][3] = {
        { Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0) },
        { Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0) },
        { Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1) },
        { Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1) },
    };

    void ClearShadowTarget(GfxDevice& device)
    {
        const float white[4] = { 1, 1, 1, 1 };
        device.Clear(kGfxClearAll, white, 1.0f, 0);
    }

    void SetShadowProjectionParams(float nearPlane, float farPlane)
    {
        static const std::int32_t name = FastPropertyName::Intern("_ShadowProjectionParams");
        if (Tintcraft::PropertySheet* sheet = Tintcraft::GetGlobalProperties())
            sheet->SetVectorComponents(name, 0.0f, nearPlane, farPlane, 0.0f);
    }

    void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
    {
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        UpdateDeviceFrustumPlanes();
    }

    void RenderPointLightShadowMap(Light& light, RenderTexture& map, ShadowCasterCollection& collection)
    {
        GfxDevice& device = *GetGfxDevice();
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightPositionRange,
            Vector4f(light.worldPosition.x, light.worldPosition.y, light.worldPosition.z, 1.0f / light.range));
        // The near plane moves in for short ranges and the far plane lies 1 % past the light's
        // range: a range of 10 gives 0.01 and 10.1, a range of 0.5 gives 0.005 and 0.505.
        const float nearPlane = std::min(0.01f, 0.01f * light.range);
        const float farPlane = 1.01f * light.range;
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
        Matrix4x4f translation;
        translation.SetTranslate(-light.worldPosition);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActiveTexture(&map, face);
            ClearShadowTarget(device);
            Matrix4x4f rotation;
            rotation.SetBasisRows(kCubeFaceRows[face][0], kCubeFaceRows[face][1], kCubeFaceRows[face][2]);
            Matrix4x4f view;
            MultiplyMatrices4x4(&rotation, &translation, &view);
            SetViewAndProjection(device, view, projection);
            SetShadowProjectionParams(nearPlane, farPlane);
            Matrix4x4f worldToClip;
            MultiplyMatrices4x4(&projection, &view, &worldToClip);
            Plane planes[6];
            ExtractProjectionPlanes(worldToClip, planes);
            // Each face overwrites the mask, so its casters must be drawn before the next face is
            // culled. Mask 15 tests planes 0 to 3, the four sides; near and far are left out.
            for (ShadowCaster& caster : collection.casters)
                caster.cascadeMask = IntersectAABBPlanesMasked(*caster.worldAABB, planes, 15) ? 1u : 0u;
            RenderShadowCasters(0, collection);
        }
    }

    void RenderSpotLightShadowMap(Light& light, RenderTexture& map, ShadowCasterCollection& collection, Matrix4x4f* outMatrices)
    {
        GfxDevice& device = *GetGfxDevice();
        RenderTexture::SetActiveTexture(&map);
        ClearShadowTarget(device);
        // Light space has its forward axis along +z while a view looks along -z, so z is negated
        // after the move into light space.
        Matrix4x4f mirror;
        mirror.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f view;
        MultiplyMatrices4x4(&mirror, &light.worldToLight, &view);
        const float nearPlane = 0.04f * light.range;
        const float farPlane = light.range;
        Matrix4x4f projection;
        projection.SetPerspectiveCotangent(light.spotCotangent, nearPlane, farPlane);
        SetViewAndProjection(device, view, projection);
        device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias, Vector4f(light.shadowBias, 0, 0, 0));
        SetShadowProjectionParams(nearPlane, farPlane);
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(&projection, &view, &worldToClip);
        const Matrix4x4f bias = GetShadowTextureBiasMatrix();
        // Points go to clip space first, then to 0..1 texture space. A spot light needs one
        // matrix; entries 1 to 3 keep the zeros RenderShadowMap wrote.
        MultiplyMatrices4x4(&bias, &worldToClip, &outMatrices[0]);
        RenderShadowCasters(0, collection);
    }
}

Matrix4x4f GetShadowTextureBiasMatrix()
{
    // The arguments run row by row. The offsets multiply w, so the matrix can be applied before
    // the divide: after it, -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
    return Matrix4x4f(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);
}

int GetShadowResolutionShift(int resolution)
{
    // Setting 3 shifts by 0 and keeps the full size; setting 0 shifts by 3 and leaves an eighth.
    return 3 - std::clamp(resolution, 0, 3);
}

// resolutionShift and cascadeCount must be set before the call, as RenderShadowMap does. Sizes are
// rounded up to a power of two, shifted down and then capped, so a lower resolution setting has no
// effect while the shifted size is still above the cap.
bool CalculateShadowMapDescription(const ShadowCullData& data, int kind, const Rectf& rect, ShadowMapDescription& out)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool bigMemory = caps.videoMemoryMB >= 480.0f;
    const int shift = std::clamp(data.resolutionShift, 0, 3);
    const int shadowFormat = caps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
    out = ShadowMapDescription();
    switch (kind)
    {
    case kShadowLightSpot:
    {
        const float pixels = std::max(data.viewWidth * rect.width, data.viewHeight * rect.height);
        const int cap = std::min(bigMemory ? 2048 : 1024, caps.maxRenderTextureSize);
        // On a 1920 x 1080 view, a rectangle of 0.25 by 0.5 gives 540 pixels, doubled to 1080 and
        // rounded up to 2048; shift 1 makes that 1024. The inner max keeps the upper bound from
        // falling below 16, as std::clamp requires.
        const int size = std::clamp(NextPowerOfTwo(int(2.0f * pixels)) >> shift, 16, std::max(16, cap));
        out.width = out.height = size;
        // SetShadowsKeywords reads the same flag for spot lights, so the map format and the native
        // keyword must change together.
        out.format = caps.renderingFlag1 ? kRTFormatDepth : shadowFormat;
        return true;
    }
    case kShadowLightDirectional:
    {
        const int screen = int(std::max(data.viewWidth, data.viewHeight));
        const int cap = std::min(bigMemory ? 4096 : 2048, caps.maxRenderTextureSize);
        // The whole view counts here, not the light's rectangle. A view 1920 wide gives 7296,
        // rounded up to 8192, so with a cap of 4096 shifts 0 and 1 both end at 4096.
        const int size = std::clamp(NextPowerOfTwo(int(3.8f * float(screen))) >> shift, 32, std::max(32, cap));
        out.width = size;
        // Two cascades halve the height: a 2048 map becomes 2048 x 1024, room for two square
        // tiles.
        out.height = data.cascadeCount == 2 ? size / 2 : size;
        out.format = shadowFormat;
        return true;
    }
    case kShadowLightPoint:
    {
        if (!caps.hasRenderToCubemap)
            return false;
        const float pixels = std::max(data.viewWidth * rect.width, data.viewHeight * rect.height);
        const int cap = std::min(bigMemory ? 1024 : 512, caps.maxCubeMapSize);
        const int size = std::clamp(NextPowerOfTwo(int(pixels)) >> shift, 16, std::max(16, cap));
        out.width = out.height = size;
        out.format = kRTFormatARGB32;
        out.cube = true;
        return true;
    }
    default:
        out.width = out.height = 128;
        out.format = shadowFormat;
        return true;
    }
}

bool FitShadowMapToMemoryBudget(ShadowMapDescription& map, float videoMemoryMB, double usedBytes)
{
    // With 512 MB in total and 212 MB used, 300 MB are left and the budget is about 92160 KB. When
    // more is used than the total, the budget is negative and no size fits.
    const int budgetKB = int(0.3f * float(double(int(videoMemoryMB * 1024.0f)) - usedBytes / 1024.0));
    for (;;)
    {
        const std::int64_t bytes =
            EstimateRenderTextureMemoryBytes(map.width, map.height, map.format, 1, map.cube ? 4 : 2, 1, false, 1);
        if (bytes / 1024 < budgetKB)
            break;
        const int widthBefore = map.width;
        const int heightBefore = map.height;
        map.width /= 2;
        map.height /= 2;
        // A side of 9 or less has just been halved to 4 or less, so leaving here makes the final
        // check fail. From 16 the loop tries 8, then gives up at 4.
        if (widthBefore < 10 || heightBefore <= 9)
            break;
    }
    return map.width >= 5 && map.height >= 5;
}

// Dereferences data.camera, which RenderShadowMap checks beforehand. It must run before the map is
// sized, because the cascade count decides the height.
int PrepareShadowCascades(ShadowCullData& data, const Light& light)
{
    Camera& camera = *data.camera;
    int count = 1;
    if (light.type == kShadowLightDirectional && !camera.GetOrthographic())
    {
        GfxDevice* device = GetGfxDevice();
        const int renderer = device != nullptr ? device->GetRenderer() : 0;
        count = (renderer == kRendererGLES20 || renderer == kRendererKind11) ? 1 : GetCurrentQualitySetting().shadowCascades;
        // Other settings drop to the next supported count: 3 becomes 2, and 0 becomes 1.
        count = count >= 4 ? 4 : (count >= 2 ? 2 : 1);
        CalculateShadowCascadeSplits(camera.GetNear(), data.shadowRange, count, data.splitDistances, data.splitFractions);
        // With one cascade ending at 100, the remaining edges become 110, 121 and 133.1, so they
        // keep rising and hold nothing from an earlier light.
        for (int k = count + 1; k <= 4; ++k)
        {
            data.splitDistances[k] = 1.1f * data.splitDistances[k - 1];
            data.splitFractions[k] = 1.1f * data.splitFractions[k - 1];
        }
    }
    else
    {
        data.splitDistances[0] = camera.GetNear();
        data.splitDistances[1] = data.shadowRange;
        data.splitFractions[0] = 0.0f;
        data.splitFractions[1] = 1.0f;
    }
    data.cascadeCount = count;
    // A w of minus infinity is below any squared distance, so a sphere that is not filled in later
    // contains no point.
    for (int i = 0; i < 4; ++i)
        data.splitSpheres[i] = Vector4f(0, 0, 0, -std::numeric_limits<float>::infinity());
    return count;
}

// Sizes the map, takes it from the pool, collects the casters and then draws by light kind.
// outMatrices needs room for four matrices; they are zeroed after the first checks, and a return
// before that leaves them as they were.
RenderTexture* RenderShadowMap(
    ShadowCullData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light, Matrix4x4f* outMatrices)
{
    if (!receiverBounds.IsValid())
        return nullptr;
    GfxDevice* device = GetGfxDevice();
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (device == nullptr || pool == nullptr || data.camera == nullptr)
        return nullptr;
    Camera& camera = *data.camera;

    data.resolutionShift = GetShadowResolutionShift(light.GetShadowResolution());
    PrepareShadowCascades(data, light);
    // Cascades that turn out empty keep zero matrices, like those past the count.
    for (int i = 0; i < 4; ++i)
        outMatrices[i].SetZero();

    ShadowMapDescription map;
    if (!CalculateShadowMapDescription(data, light.type, light.screenRect, map))
        return nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!FitShadowMapToMemoryBudget(map, caps.videoMemoryMB, double(device->GetFrameStats().GetRenderTargetBytes())))
        return nullptr;

    // From here on the function holds the texture: the failure paths below release it, and the
    // final return hands it to the caller.
    RenderTexture* texture =
        pool->Acquire(map.width, map.height, 1, map.format, map.cube ? TempRenderTexturePool::kFlagCube : 0);
    if (texture == nullptr)
        return nullptr;
    // The filter mode is written in both cases because a pooled texture may carry the setting of
    // an earlier use. Hard shadows on a device with no collector pass stay unfiltered.
    const bool filtered = map.format == kRTFormatShadowMap && !caps.renderingFlag0 &&
        (caps.hasShadowCollectorPass || light.shadowType > kShadowHard);
    texture->GetSettings().m_FilterMode = filtered ? 1 : 0;
    texture->ApplySettings();
    if (!texture->IsCreated() && !texture->Create())
    {
        pool->Release(texture);
        return nullptr;
    }

    MinMaxAABB casterBounds;
    ShadowCasterCollection collection;
    collection.cullData = &data;
    collection.casterBounds = &casterBounds;
    collection.excludeLightmapped = excludeLightmapped;
    // When the range does not reach past the near plane nothing is collected, and the empty list
    // ends the call below.
    if (data.shadowRange > camera.GetNear())
        CollectShadowCasters(light, collection);
    if (collection.casters.empty())
    {
        pool->Release(texture);
        return nullptr;
    }

    // No return lies between here and the restore below, so the mode and the scene lock are both
    // undone. An early exit added in between would have to undo them too.
    const std::int32_t savedAuxMode = device->GetAuxRenderMode();
    device->SetAuxRenderMode(0);
    // collection.casterBounds points at this variable, so the fallback also reaches the cascade
    // code through the collection.
    if (!casterBounds.IsValid())
        casterBounds = receiverBounds;

    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetLocked(true);
    switch (light.type)
    {
    case kShadowLightPoint: RenderPointLightShadowMap(light, *texture, collection); break;
    case kShadowLightSpot: RenderSpotLightShadowMap(light, *texture, collection, outMatrices); break;
    case kShadowLightDirectional:
        RenderDirectionalShadowCascades(data, light, *texture, receiverBounds, collection, outMatrices);
        break;
    default: break;
    }
    if (scene != nullptr)
        scene->SetLocked(false);
    device->SetAuxRenderMode(savedAuxMode);
    return texture;
}

void SetCascadedShadowReceiverParams(const Matrix4x4f* matrices, const float splitDistances[5], const Vector4f splitSpheres[4])
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 1; i < 4; ++i)
        values.GetMatrixParam(kShaderMatWorld2Shadow + i) = matrices[i];
    // Component i of the near and far vectors bounds cascade i. Edges 0, 10, 30, 70 and 150 give
    // near (0, 10, 30, 70) and far (10, 30, 70, 150).
    values.SetVectorParam(kShaderVecLightSplitsNear,
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    values.SetVectorParam(kShaderVecLightSplitsFar,
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < 4; ++i)
        values.SetVectorParam(kShaderVecShadowSplitSpheres0 + i, splitSpheres[i]);
    values.SetVectorParam(kShaderVecShadowSplitSqRadii,
        Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}

void SetShadowSamplingOffsets(float width, float height)
{
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr || width <= 0.0f || height <= 0.0f)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // Half a texel each way, about 0.000488 for 1024 texels. The four offsets are the corners of a
    // texel-sized square round the sample point.
    const float x = 0.5f / width, y = 0.5f / height;
    values.SetVectorParam(kShaderVecShadowOffsets0 + 0, Vector4f(-x, -y, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 1, Vector4f(x, -y, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 2, Vector4f(-x, y, 0, 0));
    values.SetVectorParam(kShaderVecShadowOffsets0 + 3, Vector4f(x, y, 0, 0));
}

std::uint32_t QuantizeShadowSortDepth(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    // m_Data is stored column by column, so indices 2, 6, 10 and 14 form the z row and 3, 7, 11
    // and 15 the w row.
    const float* m = worldToClip.m_Data;
    const float z = m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
    const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
    const float depth = w != 0.0f ? z / w : 0.0f;
    // Depths above 1 leave early, since the 14-bit mask below would wrap them round to small keys.
    // A depth of 0.5 gives 8191, as the fraction is cut off, and a negative one gives 0.
    if (depth > 1.0f)
        return 16383u;
    return std::uint32_t(std::max(depth, 0.0f) * 16383.0f) & 0x3FFFu;
}
