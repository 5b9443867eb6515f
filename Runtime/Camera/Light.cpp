/*
 * Turns one light's stored fields into what rendering needs: shader colour and texture, a cookie
 * projection matrix, a fixed-function record, halo and flare entries, and a screen rectangle.
 * Enabling puts the light in the manager's list and disabling takes it out, while the halo and
 * flare updates create or release entries whose handles live in the light. Directions come from
 * inverting worldToLight, so that matrix and worldPosition must be current before these methods
 * run. The free functions at the end project the light's bounding shape to a viewport rectangle
 * and turn that rectangle into a scissor.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

Light::Light(MemLabelId label) : Behaviour(label), m_ListNode(this)
{
}

Light::~Light()
{
    // The halo and flare entries are reached through handles stored in this object, so they go
    // first, while the handles can still be read. Both calls do nothing for a light that holds no
    // entry.
    ReleaseHalo();
    ReleaseFlare();
    if (LightManager* manager = GetLightManager())
        manager->ForgetLight(*this);
}

void Light::AddToManager()
{
    if (LightManager* manager = GetLightManager())
        manager->AddLight(*this);
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManager())
        manager->RemoveLight(*this);
}

bool Light::IsValidForLighting() const
{
    // The range is squared and divided by in GetQuadraticAttenuation, so a point light needs one
    // above zero. A spot also needs an opening angle. Other types pass without a test.
    if (type == kLightPoint)
        return range >= 1e-8f;
    if (type == kLightSpot)
        return range >= 0.001f && spotAngle >= 0.001f;
    return true;
}

int Light::GetShadowResolution() const
{
    // Any value but -1 wins, including 0. With no quality settings the answer is 0.
    if (shadowResolution != -1)
        return shadowResolution;
    QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

void Light::SetLightKeyword() const
{
    // Keywords are global state, so the previous light's must be cleared before this one's is set.
    // The loop relies on the light keywords being consecutive from kKeywordSpot to
    // kKeywordPointCookie. A keyword value outside that span leaves them all off.
    for (int k = kKeywordSpot; k <= kKeywordPointCookie; ++k)
        gShaderKeywords.Disable(k);
    if (keyword >= kKeywordSpot && keyword <= kKeywordPointCookie)
        gShaderKeywords.Enable(keyword);
}

void Light::SetLightColorAndTexture(float scale, GfxDevice& device) const
{
    // The slot is looked up on the first call and kept. A negative slot means there is nowhere to
    // write the colour, and the texture below is still set.
    static const int colorSlot = FindBuiltinVectorSlot("_LightColor0");
    if (colorSlot >= 0)
        device.GetBuiltinParamValues().SetVectorParam(colorSlot,
            Vector4f(finalColor.r * scale, finalColor.g * scale, finalColor.b * scale, finalColor.a * scale));
    if (lightTexture != nullptr)
    {
        static const FastPropertyName name(FastPropertyName::Intern("_LightTexture0"));
        if (Tintcraft::PropertySheet* globals = Tintcraft::GetGlobalProperties())
            globals->SetTexture(name.index, lightTexture);
    }
}

void Light::ComputeLightTextureMatrix(const Matrix4x4f& worldToLightMatrix, Matrix4x4f& out) const
{
    Matrix4x4f projection;
    switch (textureProjection)
    {
    case kLightProjectionPerspective:
    {
        // Dividing x by w puts the edge of the spot's pyramid at 0.5. With range 10 and cotangent
        // 1, the light-space point (10, 0, 10) scales to x = 1, w becomes 2 / 1 * 10 / 10 = 2, and
        // x / w = 0.5.
        const float s = 1.0f / range;
        projection.SetScale(Vector3f(s, s, s));
        // w = 2 z / cotangent of the range-divided z.
        projection.Get(3, 0) = 0.0f;
        projection.Get(3, 1) = 0.0f;
        projection.Get(3, 2) = 2.0f / spotCotangent * s;
        projection.Get(3, 3) = 0.0f;
        break;
    }
    case kLightProjectionRangeScaled:
    {
        const float s = 1.0f / range;
        projection.SetScale(Vector3f(s, s, s));
        break;
    }
    case kLightProjectionTiled:
    {
        // One tile spans cookieSize units and is centred on the light's axis: with size 10, x = -5
        // maps to 0 and x = 5 maps to 1. The zero z scale drops depth, so the pattern is the same
        // all along the light's direction.
        const float s = 1.0f / cookieSize;
        projection.SetScale(Vector3f(s, s, 0.0f));
        projection.Get(0, 3) = 0.5f;
        projection.Get(1, 3) = 0.5f;
        break;
    }
    default:
        return;
    }
    // The world-to-light matrix acts first, so the projection works on light-space coordinates.
    MultiplyMatrices4x4(&projection, &worldToLightMatrix, &out);
}

void Light::ReleaseHalo()
{
    if (haloHandle != 0)
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(haloHandle);
    // Cleared even when the manager is gone, so a stale handle is never passed on later. Zero
    // means no halo.
    haloHandle = 0;
}

void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (!drawHalo || gameObject == nullptr || !gameObject->IsActive() || !GetEnabled())
    {
        // This test comes before the manager check so that a light that stops qualifying drops its
        // handle even without a halo manager.
        ReleaseHalo();
        return;
    }
    if (halos == nullptr)
        return;
    RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    if (haloHandle == 0)
        haloHandle = halos->AddHalo();
    // AddHalo can answer 0. The handle then still reads as "none", and the next update tries
    // again.
    if (haloHandle == 0)
        return;
    const float scale = strength * intensity * color.a;
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Without the
    // clamp, a bright light would overflow the byte.
    auto toByte = [](float v) { return std::uint8_t(std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    const ColorRGBA haloColor(toByte(color.r * scale), toByte(color.g * scale), toByte(color.b * scale), toByte(color.a * scale));
    halos->UpdateHalo(haloHandle, worldPosition, haloColor, strength * range, gameObject->GetLayerMask());
}

void Light::ReleaseFlare()
{
    // The empty handle is -1 here, unlike the halo's 0, so 0 counts as a real flare entry.
    if (flareHandle != -1)
        if (FlareManager* flares = GetFlareManagerIfExists())
            flares->DeleteFlare(flareHandle);
    flareHandle = -1;
}

void Light::UpdateFlare()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (flare == nullptr || gameObject == nullptr || !gameObject->IsActive() || !GetEnabled())
    {
        ReleaseFlare();
        return;
    }
    const bool directional = type == kLightDirectional;
    const Matrix4x4f lightToWorld = GetLightToWorldMatrix();
    // For a directional light this holds the light's z axis (the matrix's third column), not a
    // point. The directional flag passed along tells the flare manager which of the two it gets.
    const Vector3f position =
        directional ? Vector3f(lightToWorld.Get(0, 2), lightToWorld.Get(1, 2), lightToWorld.Get(2, 2)) : worldPosition;
    FlareManager& flares = GetFlareManager();
    if (flareHandle == -1)
        flareHandle = flares.AddFlare();
    const RenderSettings* settings = GetRenderSettings();
    // Layers 1 and 2 neither show a light's flare nor hide it.
    const std::uint32_t kIgnoredLayers = 6;
    flares.UpdateFlare(flareHandle, flare, position, directional, settings != nullptr ? settings->GetFlareStrength() : 1.0f,
        finalColor, gameObject->GetLayerMask(), kIgnoredLayers);
}

Matrix4x4f Light::GetLightToWorldMatrix() const
{
    Matrix4x4f lightToWorld;
    // A matrix that can't be inverted, such as one with a zero scale, still yields a usable
    // result: the light's position with unrotated axes.
    if (!InvertMatrix4x4Affine(worldToLight, lightToWorld))
        lightToWorld.SetTranslate(worldPosition);
    return lightToWorld;
}

void Light::FillFixedFunctionLight(FixedFunctionLight& out) const
{
    out.color = finalColor;
    out.range = range;
    out.type = type;
    // An area light gets colour, range and type only. The other fields of the record keep what
    // they held.
    if (type == kLightArea)
        return;
    const Matrix4x4f lightToWorld = GetLightToWorldMatrix();
    const Vector3f forward = lightToWorld.GetAxisZ();
    // In the position, w = 1 marks a point and w = 0 a direction. A spot angle of -1 marks a light
    // without a cone, and a zero attenuation keeps a directional light from weakening with
    // distance.
    switch (type)
    {
    case kLightSpot:
        out.position = Vector4f(worldPosition.x, worldPosition.y, worldPosition.z, 1.0f);
        out.spotDirection = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.quadAtten = GetQuadraticAttenuation(range);
        out.spotAngle = spotAngle;
        break;
    case kLightDirectional:
        out.position = Vector4f(forward.x, forward.y, forward.z, 0.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.quadAtten = 0.0f;
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        out.position = Vector4f(worldPosition.x, worldPosition.y, worldPosition.z, 1.0f);
        out.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out.quadAtten = GetQuadraticAttenuation(range);
        out.spotAngle = -1.0f;
        break;
    default:
        ErrorStringObject("Unsupported light type", this);
        break;
    }
}

void Light::SetAsFixedFunctionLight(int index, GfxDevice& device)
{
    // The record is built once and reused, so a change to colour, range, type, angle or transform
    // reaches the device only after InvalidateFixedFunctionLight has been called.
    if (!fixedFunctionLightValid)
    {
        FillFixedFunctionLight(fixedFunctionLight);
        fixedFunctionLightValid = true;
    }
    GfxVertexLight record;
    record.position = fixedFunctionLight.position;
    record.spotDirection = fixedFunctionLight.spotDirection;
    const ColorRGBAf& c = fixedFunctionLight.color;
    record.color = Vector4f(c.r, c.g, c.b, c.a);
    record.range = fixedFunctionLight.range;
    record.quadAtten = fixedFunctionLight.quadAtten;
    record.spotAngle = fixedFunctionLight.spotAngle;
    record.type = fixedFunctionLight.type;
    device.SetLight(index, record);
}

void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool viewportIsRelative, GfxDevice& device)
{
    // The 0..1 rectangle scales by the viewport's size, and its origin is added below unless the
    // viewport is relative. For x = 0.25 in a viewport 800 wide starting at 100, the pixel is 200
    // when relative and 300 otherwise.
    Rectf pixels(screenRect.x * viewport.width, screenRect.y * viewport.height, screenRect.width * viewport.width,
        screenRect.height * viewport.height);
    if (!viewportIsRelative)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    const RectInt rect = ConvertViewportToScreenOrigin(RectfToRectInt(pixels));
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
}

void RestoreScissorRect(bool wasEnabled, const int rect[4], GfxDevice& device)
{
    // The caller has to read the scissor state before SetLightScissorRect overwrites it; `rect` is
    // ignored when the test was off.
    if (wasEnabled)
        device.SetScissorRect(rect[0], rect[1], rect[2], rect[3]);
    else
        device.DisableScissor();
}

void CalculateSpotLightCorners(const Light& light, const Matrix4x4f& lightToWorld, Vector3f out[5])
{
    const Vector3f t = lightToWorld.GetPosition();
    const Vector3f x = lightToWorld.GetAxisX();
    const Vector3f y = lightToWorld.GetAxisY();
    const Vector3f z = lightToWorld.GetAxisZ();
    const float r = light.range;
    // Half the width of the far square: range over cotangent is range times the tangent of the
    // half angle. Range 10 with cotangent 2 gives 5.
    const float s = r / light.spotCotangent;
    // The far corners run round the square, so neighbours in the array share an edge.
    // CalculateLightScreenRect builds its side faces on that order.
    out[0] = t;
    out[1] = t + z * r - x * s - y * s;
    out[2] = t + z * r + x * s - y * s;
    out[3] = t + z * r + x * s + y * s;
    out[4] = t + z * r - x * s + y * s;
}

namespace
{
    // Clips one convex face against the plane (kept where n·p + d >= 0) and widens the clip-space
    // extents by its remaining vertices.
    void AccumulateClippedFace(const Vector3f* face, int count, const Vector3f& n, float d,
        const Matrix4x4f& worldToClip, float& minX, float& minY, float& maxX, float& maxY)
    {
        // Each input vertex adds at most two points, so 16 entries hold any face of up to 8
        // vertices. The callers pass 3 or 4.
        Vector3f clipped[16];
        int clippedCount = 0;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& a = face[i];
            const Vector3f& b = face[(i + 1) % count];
            const float da = Dot(n, a) + d;
            const float db = Dot(n, b) + d;
            if (da >= 0.0f)
                clipped[clippedCount++] = a;
            // The edge crosses the plane, so da and db lie on different sides and their difference
            // isn't zero. With da = 3 and db = -1 the new point lies 3 / 4 of the way from a to b.
            if ((da >= 0.0f) != (db >= 0.0f))
                clipped[clippedCount++] = a + (b - a) * (da / (da - db));
        }
        for (int i = 0; i < clippedCount; ++i)
        {
            const Vector3f& p = clipped[i];
            const float* m = worldToClip.GetPtr();
            const float cx = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
            const float cy = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
            const float cw = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
            // A vertex with w near zero has no finite projection and is left out of the extents.
            if (std::fabs(cw) < 1e-7f)
                continue;
            const float x = cx / cw;
            const float y = cy / cw;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
}

Rectf CalculateLightScreenRect(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld)
{
    if (light.type == kLightDirectional)
        return Rectf(0.0f, 0.0f, 1.0f, 1.0f);

    // Starting inside out lets the first projected vertex set all four limits.
    const float inf = std::numeric_limits<float>::infinity();
    float minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    const Vector3f& n = data.viewDirection;
    const float nearDot = Dot(n, data.cameraPosition + n * data.projectionNear);
    // Pushes the plane past the near plane by a ten-thousandth of its offset: nearDot = 10 gives d
    // = -10.001. Clipping before the divide matters because, in a perspective view, points behind
    // the camera have negative w and would land mirrored on screen.
    const float d = -nearDot - 1e-4f * std::fabs(nearDot);

    if (light.type == kLightSpot)
    {
        Vector3f p[5];
        CalculateSpotLightCorners(light, lightToWorld, p);
        const Vector3f farFace[4] = { p[1], p[2], p[3], p[4] };
        AccumulateClippedFace(farFace, 4, n, d, data.cameraWorldToClip, minX, minY, maxX, maxY);
        for (int i = 0; i < 4; ++i)
        {
            // Each side joins the apex to two neighbouring far corners. The modulo closes the
            // loop: i = 3 pairs p[4] with p[1].
            const Vector3f side[3] = { p[0], p[1 + i], p[1 + (i + 1) % 4] };
            AccumulateClippedFace(side, 3, n, d, data.cameraWorldToClip, minX, minY, maxX, maxY);
        }
    }
    else if (light.type == kLightPoint)
    {
        const Vector3f c = lightToWorld.GetPosition();
        const float r = light.range;
        Vector3f v[8];
        // The index bits choose the signs for x, y and z, so corner 5 (binary 101) is (+r, -r,
        // +r). The face table lists corners in order round each face, since the clipper treats
        // successive ones as edges.
        for (int i = 0; i < 8; ++i)
            v[i] = Vector3f(c.x + ((i & 1) ? r : -r), c.y + ((i & 2) ? r : -r), c.z + ((i & 4) ? r : -r));
        static const int faces[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 },
            { 0, 2, 6, 4 }, { 1, 5, 7, 3 } };
        for (const auto& f : faces)
        {
            const Vector3f face[4] = { v[f[0]], v[f[1]], v[f[2]], v[f[3]] };
            AccumulateClippedFace(face, 4, n, d, data.cameraWorldToClip, minX, minY, maxX, maxY);
        }
    }
    // Maps clip-space -1..1 to 0..1: extents -0.5 to 0.5 give origin 0.25 and size 0.5. Nothing is
    // clamped, so a shape reaching past the view gives a rectangle beyond 0..1.
    return Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
}
