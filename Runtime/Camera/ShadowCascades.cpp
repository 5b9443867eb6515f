// Directional shadow cascades: the shadowed depth of the view is cut into 1, 2 or 4 slices, each
// with an orthographic light camera fitted to the part of its slice that meets the receivers
// (close fit) or to the slice's bounding sphere (stable fit), and drawn into its own tile of the
// one shadow texture. The light camera's position across the light is a whole number of texels, so
// a view that moves by less than a texel leaves the map where it was.

#include "Runtime/Camera/Shadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/ShadowCasters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/FrustumGeometry.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/PolygonClipping.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The fit of one cascade. valid turns true once the matrices are complete; caster culling and
    // drawing skip the record otherwise. cascadeNear and cascadeFar are depths from the view
    // camera, projectionNear and projectionFar depths from the light camera.
    struct CascadeRecord
    {
        bool valid = false;
        Matrix4x4f view;
        Matrix4x4f projection;
        Vector3f sphereCenter = Vector3f(0, 0, 0);
        float sphereRadius = -1e9f;
        float cascadeNear = 0.0f;
        float cascadeFar = 0.0f;
        float projectionNear = 0.0f;
        float projectionFar = 0.0f;
    };

    int CurrentShadowProjection()
    {
        // Without quality settings the result is 1, which the caller takes as the stable fit.
        const QualitySettings* settings = GetQualitySettings();
        return settings != nullptr ? settings->GetCurrent().shadowProjection : 1;
    }

    // A light-space frame: the provisional light camera's position and the light's axes.
    struct LightFrame
    {
        // The axes must be unit length and perpendicular to one another, or ToWorld does not undo
        // ToLight.
        Vector3f origin, right, up, forward;
        Vector3f ToLight(const Vector3f& p) const
        {
            const Vector3f d = p - origin;
            return Vector3f(Dot(d, right), Dot(d, up), Dot(d, forward));
        }
        Vector3f ToWorld(const Vector3f& l) const { return origin + right * l.x + up * l.y + forward * l.z; }
    };

    void GrowLightExtents(const LightFrame& frame, const Vector3f& p, MinMaxAABB& extents)
    {
        extents.Encapsulate(frame.ToLight(p));
    }

    // The caller's entries in outMatrices and splitSpheres are not written for such a cascade, and
    // its tile keeps the cleared value.
    void MarkInvalid(CascadeRecord& cascade)
    {
        cascade.valid = false;
        cascade.view.SetIdentity();
        cascade.projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10.0f);
    }
}

// Works in three passes: fit the light cameras, narrow each caster's cascadeMask, then draw the
// tiles. splitFractions needs one entry more than there are cascades, rising from the near end of
// the shadowed depth to its far end. An outMatrices entry first maps world space to the whole
// texture and is narrowed to its tile in the last pass.
void RenderDirectionalShadowCascades(ShadowCullData& data, Light& light, RenderTexture& shadowMap,
    const MinMaxAABB& receiverBounds, ShadowCasterCollection& collection, Matrix4x4f* outMatrices)
{
    GfxDevice& device = *GetGfxDevice();
    Camera& camera = *data.camera;
    RenderTexture::SetActiveTexture(&shadowMap);
    const float white[4] = { 1, 1, 1, 1 };
    // Cleared before the early return below, so a map without shadows still holds defined
    // contents.
    device.Clear(kGfxClearAll, white, 1.0f, 0);

    const int count = std::clamp(int(data.cascadeCount), 1, 4);
    // Four cascades make a 2 x 2 grid, fewer stand side by side: a 1024 x 1024 map has tiles of
    // 512 x 512 for four and 512 x 1024 for two.
    const int columns = count == 4 ? 2 : count;
    const int rows = count == 4 ? 2 : 1;
    const int width = shadowMap.GetWidth();
    const int height = shadowMap.GetHeight();
    const int tileWidth = width / columns;
    const int tileHeight = height / rows;
    const bool stable = CurrentShadowProjection() != 0;

    const float n = data.projectionNear;
    const float farPlane = data.projectionFar;
    Matrix4x4f viewProjectionInverse;
    viewProjectionInverse.SetIdentity();
    float t = 0.0f;
    if (stable)
    {
        Matrix4x4f projection;
        camera.CalculateProjectionMatrix(n, farPlane, projection);
        InvertMatrix4x4Full(projection, viewProjectionInverse);
        const float* m = viewProjectionInverse.m_Data;
        // The clip-space point (1, 1, 1) taken back to camera space: a corner of the far plane,
        // divided by w because the projection may be perspective.
        Vector3f corner(m[0] + m[4] + m[8] + m[12], m[1] + m[5] + m[9] + m[13], m[2] + m[6] + m[10] + m[14]);
        const float w = m[3] + m[7] + m[11] + m[15];
        if (std::fabs(w) > 1e-7f)
            corner = corner / w;
        const float k = Magnitude(corner) / farPlane;
        const float f = GetShadowSphereOffsetFactor(camera.GetFov());
        // Solves for the slice depth, as a multiple of shadowRange, at which a sphere centred at
        // depth f * shadowRange and passing through the slice's far corners reaches exactly
        // shadowRange. With k = 1.25 and f = 0.5, g is 1 / 1.5625 = 0.64, so a range of 50 ends
        // the slices at depth 32.
        const float g = (std::sqrt(k * k * (1.0f - 2.0f * f) + f * f) + f) / (k * k);
        t = (data.shadowRange * g - n) / (farPlane - n);
    }
    else
    {
        // The fraction of the camera's depth that gets shadows: near 1, far 101 and range 51 give
        // 0.5.
        t = (data.shadowRange - n) / (farPlane - n);
    }
    // Written as a negated comparison so that NaN, as from an empty depth range, leaves here too.
    // outMatrices is then unchanged.
    if (!(t > 1e-5f))
        return;

    Vector3f frustumCorners[8];
    // The stable fit works on corners in camera space, the close fit on corners in world space;
    // the sphere centre is therefore transformed by cameraToWorld below.
    GetFrustumCorners(stable ? viewProjectionInverse : data.clipToWorld, frustumCorners);
    Matrix4x4f cameraToWorld;
    camera.GetCameraToWorldMatrix(cameraToWorld);

    const Matrix4x4f lightToWorld = light.GetLightToWorldMatrix();
    LightFrame frame;
    frame.right = Normalize(lightToWorld.GetAxisX());
    frame.up = Normalize(lightToWorld.GetAxisY());
    frame.forward = Normalize(lightToWorld.GetAxisZ());
    const MinMaxAABB& casterBounds = *collection.casterBounds;
    const Vector3f casterCenter = casterBounds.GetCenter();
    // Stepping back 1.2 half diagonals puts the caster box in front of the origin: with a half
    // diagonal of 10, its light depths lie between 2 and 22.
    frame.origin = casterCenter - frame.forward * (1.2f * Magnitude(casterBounds.GetExtent()));

    // The depth every cascade's light camera spans: casters and receivers together.
    const MinMaxAABB both = MergeMinMaxAABB(casterBounds, receiverBounds);
    Vector3f bothCorners[8];
    both.GetVertices(bothCorners);
    MinMaxAABB bothExtents;
    for (const Vector3f& corner : bothCorners)
        GrowLightExtents(frame, corner, bothExtents);
    const float halfDepth = 0.5f * (bothExtents.m_Max.z - bothExtents.m_Min.z);

    const Matrix4x4f bias = GetShadowTextureBiasMatrix();
    CascadeRecord cascades[4];
    dynamic_array<Vector3f> clipped(kMemShadowTemp);
    for (int i = 0; i < count; ++i)
    {
        CascadeRecord& cascade = cascades[i];
        const float a = data.splitFractions[i] * t;
        const float b = data.splitFractions[i + 1] * t;
        cascade.cascadeNear = n + a * (farPlane - n);
        cascade.cascadeFar = n + b * (farPlane - n);
        Vector3f slice[8];
        InterpolateFrustumCorners(frustumCorners, a, b, slice);

        MinMaxAABB region;
        if (stable)
        {
            Vector3f center;
            float radius = 0.0f;
            FrustumBoundingSphere(slice, center, radius);
            // The sphere reaches deeper than the slice, so caster culling must use the sphere's
            // far end, limited to the shadow range.
            cascade.cascadeFar = std::min(std::fabs(center.z) + radius, data.shadowRange);
            const Vector3f worldCenter = cameraToWorld.MultiplyPoint3(center);
            cascade.sphereCenter = worldCenter;
            cascade.sphereRadius = radius;
            const Vector3f lightCenter = frame.ToLight(worldCenter);
            // The width depends on the radius alone, so turning the camera does not change the
            // texel size.
            region = MinMaxAABB(lightCenter - Vector3f(radius, radius, radius), lightCenter + Vector3f(radius, radius, radius));
        }
        else
        {
            clipped.clear();
            ClipFrustumToBoxAndExtrude(slice, frame.forward, receiverBounds, clipped);
            if (clipped.empty())
            {
                MarkInvalid(cascade);
                continue;
            }
            for (const Vector3f& p : clipped)
                GrowLightExtents(frame, p, region);
        }

        const float w = 0.5f * (region.m_Max.x - region.m_Min.x);
        const float h = 0.5f * (region.m_Max.y - region.m_Min.y);
        const double texelX = 2.0 * double(w) / double(tileWidth);
        const double texelY = 2.0 * double(h) / double(tileHeight);
        // A region without width or height (receivers that shrink to a line or a point) has no
        // texel to snap to and no projection.
        const float kMinimumHalfExtent = 1e-5f;
        // The negated comparisons reject NaN as well, and a zero texel must not reach fmod, which
        // would return NaN.
        if (!(w > kMinimumHalfExtent) || !(h > kMinimumHalfExtent) || !(halfDepth > 0.0f) || !std::isfinite(w) ||
            !std::isfinite(h) || !(texelX > 0.0) || !(texelY > 0.0))
        {
            MarkInvalid(cascade);
            continue;
        }
        Vector3f center = region.GetCenter();
        double cx = double(center.x);
        double cy = double(center.y);
        // Rounds toward zero to a whole number of texels from frame.origin: with a texel of 0.125,
        // 10.3 becomes 10.25 and -10.3 becomes -10.25. Doubles keep the remainder accurate when
        // the centre is far larger than a texel.
        cx -= std::fmod(cx, texelX);
        cy -= std::fmod(cy, texelY);
        center.x = float(cx);
        center.y = float(cy);

        Matrix4x4f lightCameraToWorld;
        // With halfDepth 10 the camera stands 11 behind the region's centre and sees depths 1 to
        // 22, which is from 10 before the centre to 11 beyond it.
        lightCameraToWorld.SetPositionAndBasis(frame.ToWorld(center) - frame.forward * (1.1f * halfDepth), frame.right,
            frame.up, frame.forward);
        Matrix4x4f worldToLightCamera;
        InvertMatrix4x4Affine(lightCameraToWorld, worldToLightCamera);
        Matrix4x4f flip;
        // The light's basis looks along +Z; the flip gives points ahead of it negative view depth,
        // as in OpenGL.
        flip.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(&flip, &worldToLightCamera, &cascade.view);
        cascade.projectionNear = 0.1f * halfDepth;
        cascade.projectionFar = 2.2f * halfDepth;
        cascade.projection.SetOrtho(-w, w, -h, h, cascade.projectionNear, cascade.projectionFar);

        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(&cascade.projection, &cascade.view, &worldToClip);
        MultiplyMatrices4x4(&bias, &worldToClip, &outMatrices[i]);
        cascade.valid = true;
        // The last component is the squared radius, ready for a squared-distance test. The close
        // fit stores a sphere so large that it takes in points up to 1e9 from the origin.
        data.splitSpheres[i] = stable ? Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                            cascade.sphereRadius * cascade.sphereRadius)
                                      : Vector4f(0, 0, 0, 1e18f);
    }

    // Casters go only into the cascades their shadow can reach.
    if (stable || count > 1)
    {
        // Starts with a bit for each cascade, 15 for four of them; failing cascade 2 clears bit
        // value 4 and leaves 11.
        for (ShadowCaster& caster : collection.casters)
            caster.cascadeMask = (1u << count) - 1u;
        for (int i = 0; i < count; ++i)
        {
            const CascadeRecord& cascade = cascades[i];
            if (!cascade.valid)
                continue;
            Plane planes[kMaxShadowCasterCullingPlanes];
            int planeCount = 0;
            if (count > 1)
            {
                const bool skip[6] = { true, true, true, true, i == 0, i == count - 1 };
                // The slice's ends go in as multiples of the camera's near and far depths: a slice
                // from 10 to 40 with near 0.5 and far 100 passes 20 and 0.4.
                CalculateShadowCasterCullingPlanes(data.shadowPlanes, data.clipToWorld, data.cameraPosition,
                    cascade.cascadeNear / n, cascade.cascadeFar / farPlane, kShadowLightDirectional, frame.forward, skip,
                    planes, planeCount);
            }
            for (ShadowCaster& caster : collection.casters)
            {
                const AABB& box = *caster.worldAABB;
                bool outside = false;
                if (stable)
                {
                    // Depth along the light is ignored, since a shadow travels that way. The box
                    // counts as its bounding sphere: with a cascade radius of 10 and a half
                    // diagonal of 2, it is outside beyond 12.
                    const Vector3f offset = box.GetCenter() - cascade.sphereCenter;
                    const float across = std::hypot(Dot(offset, frame.right), Dot(offset, frame.up));
                    outside = across > cascade.sphereRadius + Magnitude(box.GetExtent());
                }
                if (!outside && count > 1 && !IntersectAABBPlanes(box, planes, planeCount))
                    outside = true;
                if (outside)
                    caster.cascadeMask &= ~(1u << i);
            }
        }
    }

    static const std::int32_t projectionParams = FastPropertyName::Intern("_ShadowProjectionParams");
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            const int i = row * columns + column;
            if (i >= count || !cascades[i].valid)
                continue;
            const CascadeRecord& cascade = cascades[i];
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.view);
            UpdateDeviceFrustumPlanes();
            // Read after SetProjectionMatrix because it belongs to this cascade. It scales the
            // light's bias from world units to projected depth: in an OpenGL-style matrix with a
            // depth span of 21, -m22 is 2 / 21, so a bias of 0.05 becomes about 0.0048.
            const float m22 = device.GetGpuProjectionMatrix().Get(2, 2);
            device.GetBuiltinParamValues().SetVectorParam(kShaderVecLightShadowBias,
                Vector4f(-m22 * light.shadowBias, 1.0f, 0.0f, 0.0f));
            if (Tintcraft::PropertySheet* sheet = Tintcraft::GetGlobalProperties())
                sheet->SetVectorComponents(projectionParams, 0.0f, cascade.projectionNear, cascade.projectionFar, 0.0f);
            const Matrix4x4f tile = GetCascadeTileMatrix(column, row, columns, rows);
            // A separate result, so the multiplication does not write over its own input.
            Matrix4x4f mapped;
            MultiplyMatrices4x4(&tile, &outMatrices[i], &mapped);
            outMatrices[i] = mapped;
            if (count == 1)
                device.SetViewport(1, 1, width - 2, height - 2);
            else
                device.SetViewport(column * tileWidth, row * tileHeight, tileWidth, tileHeight);
            RenderShadowCasters(i, collection);
        }
    }
}

// Maps texture coordinates from 0 to 1 into one tile: column 1, row 0 of a 2 x 2 grid gives x *
// 0.5 + 0.5 and y * 0.5. A single tile gives the identity.
Matrix4x4f GetCascadeTileMatrix(int column, int row, int columns, int rows)
{
    Matrix4x4f tile;
    tile.SetIdentity();
    tile.Get(0, 0) = 1.0f / float(columns);
    tile.Get(1, 1) = 1.0f / float(rows);
    tile.Get(0, 3) = float(column) / float(columns);
    tile.Get(1, 3) = float(row) / float(rows);
    return tile;
}
