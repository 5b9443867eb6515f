/*
 * Holds a camera's lens, view and target settings and derives matrices, viewport and point
 * conversions from them on demand. Setters and transform messages raise dirty flags; the getters
 * rebuild the view from the transform, the projection from the lens fields, and the clip matrix as
 * their product. A matrix set by hand clears its implicit flag and is then used as it stands. An
 * implicit aspect follows the pixel viewport, so changes of target or viewport recompute it. While
 * added to the manager the camera is in the CameraRegistry, and a new depth or target registers it
 * again.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/IntermediateRenderer/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"


namespace
{
    // The unchecked cast holds because InitializeClass registers this handler for the Camera
    // class. The change mask is ignored, so a pure scale change also makes the view matrix dirty.
    void OnTransformChangedMessage(Object* receiver, int, MessagePayload&)
    {
        static_cast<Camera*>(receiver)->MatricesChanged();
    }

    bool IsFiniteValue(float value)
    {
        return std::isfinite(value);
    }
}

// The dirty flags start set, so the identity matrices given here are replaced on first use.
Camera::Camera(MemLabelId label)
    : Behaviour(label), m_WorldToCameraMatrix(Matrix4x4f::identity), m_ProjectionMatrix(Matrix4x4f::identity),
      m_WorldToClipMatrix(Matrix4x4f::identity), m_CullingContext(nullptr), m_RenderLoop(nullptr),
      m_TargetColorSurface(nullptr), m_TargetDepthSurface(nullptr), m_TargetBuffersTexture(nullptr), m_CurrentTargetTexture(nullptr),
      m_VisibleNodes(kMemRenderer), m_IntermediateRenderers(kMemRenderer),
      m_ClearFlags(kSkybox), m_BackGroundColor(), m_NormalizedViewPortRect(0.0f, 0.0f, 1.0f, 1.0f),
      m_EventMask(0xFFFFFFFFu), m_Depth(0.0f), m_Velocity(0.0f, 0.0f, 0.0f),
      m_LastPosition(0.0f, 0.0f, 0.0f), m_OrthographicSize(100.0f), m_FieldOfView(60.0f), m_NearClip(0.3f),
      m_FarClip(1000.0f), m_RenderingPath(-1), m_Aspect(1.0f), m_TransparencySortMode(0), m_TargetCubeFace(-1),
      m_DepthTextureMode(0), m_WorldToCameraDirty(true), m_ProjectionDirty(true), m_WorldToClipDirty(true),
      m_ImplicitWorldToCamera(true), m_ImplicitProjection(true), m_ImplicitAspect(true), m_Orthographic(false),
      m_OcclusionCulling(true), m_LayerCullSpherical(false), m_HDR(false), m_HDRThisRender(false),
      m_IsRendering(false)
{
    // One bit per layer; with all 32 set no layer is masked out.
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    std::memset(m_LayerCullDistances, 0, sizeof(m_LayerCullDistances));
    m_VisibleNodes.reserve(200);
    // Comes last because the loop receives this camera by reference and the fields are set by now.
    m_RenderLoop = CreateCameraRenderLoop(*this);
}

// The camera owns its culling context and its render loop, and both end with it.
Camera::~Camera()
{
    IntermediateRenderers::Clear(m_IntermediateRenderers, 0);
    DeleteSceneCullingContext(m_CullingContext);
    m_CullingContext = nullptr;
    if (m_RenderLoop != nullptr)
        DeleteCameraRenderLoop(m_RenderLoop);
    m_RenderLoop = nullptr;
}

// The implicit flags are not touched: a projection or view matrix set by hand stays in use after a
// reset, and an explicit aspect stays explicit with the value 1.
void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_Depth = 0.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_OrthographicSize = 100.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_Orthographic = false;
    m_HDR = false;
    m_TransparencySortMode = 0;
    m_WorldToCameraDirty = m_ProjectionDirty = m_WorldToClipDirty = true;
}

// Names and order here are the stored layout, so renaming a field needs a RegisterFieldRename
// entry such as the one in InitializeClass. The aspect and matrices are not stored; they are
// derived again after loading.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.TransferWithTypeString(m_ClearFlags, "m_ClearFlags", "unsigned int", kDebugOnlyField);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kDebugOnlyField);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kDebugOnlyField);
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the one-byte bool so that the following float starts on a four-byte boundary.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.TransferWithTypeString(m_RenderingPath, "m_RenderingPath", "int");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_HDR, "m_HDR");
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Depth or target may have changed without going through the setters, so an already registered
    // camera is taken out and put back. A camera loaded from disk skips this, as AddToManager
    // registers it.
    if ((mode & kDidLoadFromDisk) == 0 && IsAddedToManager())
    {
        if (CameraRegistry* registry = GetCameraRegistryPtr())
        {
            registry->Unregister(*this);
            registry->Register(*this);
        }
    }
    // The fields were written directly, so nothing else has marked the matrices as stale.
    m_WorldToCameraDirty = m_ProjectionDirty = m_WorldToClipDirty = true;
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_HDR)
        CheckHDRSupport();
}

// The near plane is corrected first because the far limit is measured from it: a perspective
// camera with near 0 and far 0 ends with 0.01 and 0.02. The gap keeps far - near, a divisor in the
// projection, above zero. Orthographic cameras may keep a zero or negative near plane. NaN slips
// through these comparisons and is stopped by IsValidToRender.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 2)
        m_RenderingPath = 2;
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

// Warns and changes nothing; m_HDR keeps its value. With anti-aliasing on and rendering path 1
// both warnings appear, otherwise just the second.
void Camera::CheckHDRSupport()
{
    const QualitySettings* quality = GetQualitySettings();
    if (quality != nullptr && quality->GetCurrent().antiAliasing > 0 && GetRenderingPath() == 1)
        WarningStringObject("HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                            "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want to "
                            "use HDR.", this);
    // Render textures have no code in this engine, so the default HDR format is never supported.
    WarningStringObject("HDR RenderTexture format is not supported on this platform. This camera will render without "
                        "HDR buffers.", this);
}

void Camera::AddToManager()
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->Register(*this);
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the present position keeps a later difference against m_LastPosition from
    // including the distance to the origin.
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_LastPosition = GetPosition();
}

void Camera::RemoveFromManager()
{
    // Drops the results of the last culling, so a removed camera does not hold on to its nodes.
    m_VisibleNodes.clear();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->Unregister(*this);
}

// --- Matrices -----------------------------------------------------------------------------------

void Camera::MatricesChanged()
{
    // The projection does not depend on the transform, so its flag stays as it is.
    m_WorldToCameraDirty = true;
    m_WorldToClipDirty = true;
}

// Builds the view as a z flip times the inverse of the transform. A point 5 units ahead has local
// z = 5 and gets camera z = -5, the sign the projection matrices here expect. Without a transform
// the inverse is identity and just the flip remains.
const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_ImplicitWorldToCamera && m_WorldToCameraDirty)
    {
        Matrix4x4f inverse = Matrix4x4f::identity;
        GameObject* gameObject = GetGameObjectPtr();
        Transform* transform = gameObject != nullptr
            ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
        // Leaves scale out, so a scaled parent does not stretch the picture.
        if (transform != nullptr)
            transform->GetWorldToLocalMatrixNoScale(inverse);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        m_WorldToCameraMatrix = flip;
        m_WorldToCameraMatrix *= inverse;
        m_WorldToCameraDirty = false;
    }
    return m_WorldToCameraMatrix;
}

// Works from the lens fields and ignores a matrix set by SetProjectionMatrix. nearClip and farClip
// must differ.
void Camera::CalculateProjectionMatrix(float nearClip, float farClip, Matrix4x4f& out) const
{
    if (!m_Orthographic)
    {
        out.SetPerspective(m_FieldOfView, m_Aspect, nearClip, farClip);
        return;
    }
    // The orthographic size is half the view height. Size 100 with aspect 2 gives w = 200 and the
    // factors 0.005 and 0.01, so x = 200 and y = 100 land on the clip edge 1.
    const float s = m_OrthographicSize;
    const float w = s * m_Aspect;
    out.SetZero();
    out.Get(0, 0) = 2.0f / (2.0f * w);
    out.Get(1, 1) = 2.0f / (2.0f * s);
    // Maps camera z from -near..-far to -1..1. With near 1 and far 3 the terms are -1 and -2, so z
    // = -1 gives -1 and z = -3 gives 1.
    out.Get(2, 2) = -2.0f / (farClip - nearClip);
    out.Get(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
    out.Get(3, 3) = 1.0f;
}

// Writes to the caller's matrix and leaves the cached projection alone.
void Camera::CalculateProjectionMatrixWithNear(float nearClip, Matrix4x4f& out) const
{
    CalculateProjectionMatrix(nearClip, m_FarClip, out);
}

// The reference points at the cached member, so a later lens change and rebuild alter what the
// caller holds; copy it to keep it.
const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_ImplicitProjection && m_ProjectionDirty)
    {
        CalculateProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_ProjectionDirty = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    // The product needs its own flag: a separate call of GetProjectionMatrix or
    // GetWorldToCameraMatrix clears that matrix's flag while the product is still old.
    if (m_WorldToClipDirty || (m_ImplicitProjection && m_ProjectionDirty) || (m_ImplicitWorldToCamera && m_WorldToCameraDirty))
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        // Projection times view, so a world point goes through the view first.
        m_WorldToClipMatrix = projection;
        m_WorldToClipMatrix *= view;
        m_WorldToClipDirty = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetCameraToWorldMatrix(Matrix4x4f& out)
{
    InvertMatrix4x4Full(GetWorldToCameraMatrix(), out);
}

// From here on the lens setters still store their values but do not affect the matrix until
// ResetProjectionMatrix.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjection = false;
    m_WorldToClipDirty = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjection = true;
    // The member still holds the custom matrix, so it has to be rebuilt even if no lens value
    // changed.
    m_ProjectionDirty = true;
    m_WorldToClipDirty = true;
}

// Later transform changes still set the dirty flag, but GetWorldToCameraMatrix ignores it while
// the implicit flag is off.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCamera = false;
    m_WorldToClipDirty = true;
}

// For a custom projection the near distance is read from the matrix. The near plane is row 2 plus
// row 3, and its offset divided by the length of its normal is the distance. A perspective matrix
// for near 1 and far 3 has -2 and -3 in row 2 and -1 and 0 in row 3: the normal is -3, the offset
// -3, the result 1. Skewed or off-centre matrices fall back to m_NearClip.
float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
        m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_NearClip;
    const Vector3f n(m.Get(2, 0) + m.Get(3, 0), m.Get(2, 1) + m.Get(3, 1), m.Get(2, 2) + m.Get(3, 2));
    return -(m.Get(2, 3) + m.Get(3, 3)) / Magnitude(n);
}

// The far plane is row 3 minus row 2. For the same near 1, far 3 matrix the normal is -1 + 2 = 1
// and the offset 0 + 3 = 3, so the result is 3.
float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjection || m.Get(0, 1) != 0.0f || m.Get(0, 2) != 0.0f || m.Get(1, 0) != 0.0f ||
        m.Get(1, 2) != 0.0f || m.Get(2, 0) != 0.0f || m.Get(2, 1) != 0.0f)
        return m_FarClip;
    const Vector3f n(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    return (m.Get(3, 3) - m.Get(2, 3)) / Magnitude(n);
}

// Yields the origin when there is no game object or transform.
Vector3f Camera::GetPosition() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr
        ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// --- Viewport -----------------------------------------------------------------------------------

Rectf Camera::GetPixelViewport(bool excludeWindowOffset) const
{
    // The target is the first that applies: the target texture, the colour surface set by
    // SetTargetBuffers, or the window. Just the window has an offset, so excludeWindowOffset makes
    // no difference for the other two.
    Rectf target;
    if (const RenderTexture* texture = GetTargetTexture())
        target = Rectf(0.0f, 0.0f, float(texture->GetWidth()), float(texture->GetHeight()));
    else if (m_TargetColorSurface != nullptr)
    {
        std::int32_t width = 0, height = 0;
        if (GfxDevice* device = GetGfxDevice())
            device->GetSurfaceSize(m_TargetColorSurface, width, height);
        target = Rectf(0.0f, 0.0f, float(width), float(height));
    }
    else if (const CameraRegistry* registry = GetCameraRegistryPtr())
    {
        target = registry->GetWindowRect();
        if (excludeWindowOffset)
            target.x = target.y = 0.0f;
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // In an 800 by 600 target at the origin, a normalized rectangle of x 0.75 and width 0.5 covers
    // pixels 600 to 1000 and is then cut to 600 to 800.
    Rectf result(target.x + v.x * target.width, target.y + v.y * target.height, v.width * target.width,
        v.height * target.height);
    result.Intersect(target);
    return result;
}

Rectf Camera::GetRenderTargetRect() const
{
    // While rendering into a texture that is neither the camera's target nor the owner of its
    // buffers, the whole texture is used: the normalized rectangle applies to the final target.
    const RenderTexture* current = m_CurrentTargetTexture;
    if (m_IsRendering && current != nullptr && current != GetTargetTexture() && current != m_TargetBuffersTexture)
        return Rectf(0.0f, 0.0f, float(current->GetWidth()), float(current->GetHeight()));
    return GetPixelViewport(false);
}

// An aspect set by SetAspect is kept even if the new rectangle has another shape.
void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

// Also switches back to the implicit aspect, so callers that must respect a value from SetAspect
// test the flag first or use ResetAspectIfImplicit. A viewport of zero height gives 1 instead of a
// division by zero.
void Camera::ResetAspect()
{
    const Rectf viewport = GetPixelViewport(false);
    m_Aspect = viewport.height != 0.0f ? viewport.width / viewport.height : 1.0f;
    m_ProjectionDirty = true;
    m_WorldToClipDirty = true;
    m_ImplicitAspect = true;
}

void Camera::ResetAspectIfImplicit()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

// The value holds through viewport and target changes until ResetAspect is called.
void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    m_ProjectionDirty = true;
    m_WorldToClipDirty = true;
}

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // Non-finite stored values never pass: they would otherwise reach the float-to-integer
    // conversion of the viewport rectangle.
    if (!IsFiniteValue(r.x) || !IsFiniteValue(r.y) || !IsFiniteValue(r.width) || !IsFiniteValue(r.height) ||
        !IsFiniteValue(m_NearClip) || !IsFiniteValue(m_FarClip) || !IsFiniteValue(m_FieldOfView) ||
        !IsFiniteValue(m_OrthographicSize) || !IsFiniteValue(m_Aspect))
        return false;
    // Rejects empty rectangles and those wholly outside the target. One with x = -0.5 and width
    // 0.5 ends at exactly 0 and is rejected as well.
    if (r.width <= 0.00001f || r.height <= 0.00001f)
        return false;
    if (r.x >= 1.0f || r.x + r.width <= 0.0f)
        return false;
    if (r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    // A perspective view needs a positive near plane; an orthographic one may start at or behind
    // the camera. The absolute values let negative angles and sizes pass, since just values near
    // zero collapse the projection.
    if (!m_Orthographic)
    {
        if (m_NearClip <= 0.0f || std::fabs(m_FieldOfView) < 0.000001f)
            return false;
    }
    else if (std::fabs(m_OrthographicSize) < 0.000001f)
        return false;
    return true;
}

// --- Conversions ----------------------------------------------------------------------------------

bool Camera::WorldToScreenPoint(const Vector3f& world, Vector3f& out)
{
    // Screen points are measured without the window offset, as in the reverse conversions. The
    // return value is the success of the projection.
    Matrix4x4f cameraToWorld;
    GetCameraToWorldMatrix(cameraToWorld);
    return CameraProject(world, cameraToWorld, GetWorldToClipMatrix(), GetPixelViewport(true), out);
}

// The z of the input is a distance from the camera, not a depth-buffer value. The success result
// is dropped, so out starts at the origin.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen)
{
    Matrix4x4f cameraToWorld, clipToWorld;
    GetCameraToWorldMatrix(cameraToWorld);
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    Vector3f out(0.0f, 0.0f, 0.0f);
    CameraUnProject(screen, cameraToWorld, clipToWorld, GetPixelViewport(true), out);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& world)
{
    Vector3f screen;
    WorldToScreenPoint(world, screen);
    return ScreenToViewportPoint(screen);
}

// Needs a viewport of non-zero size. With a viewport at x 400 and width 400, pixel 600 becomes
// 0.5; z passes through unchanged.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf v = GetPixelViewport(true);
    return Vector3f((screen.x - v.x) / v.width, (screen.y - v.y) / v.height, screen.z);
}

// The reverse of ScreenToViewportPoint, followed by the screen conversion; z is again a distance.
Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport)
{
    const Rectf v = GetPixelViewport(true);
    return ScreenToWorldPoint(Vector3f(v.x + v.width * viewport.x, v.y + v.height * viewport.y, viewport.z));
}

// Converts the same pixel at two distances, the near plane and one unit beyond, and takes the
// direction from their difference. This suits both projections: perspective rays spread while
// orthographic ones stay parallel. The ray starts on the near plane, not at the camera.
Ray3f Camera::ScreenPointToRay(const Vector2f& screen)
{
    Matrix4x4f cameraToWorld, clipToWorld;
    GetCameraToWorldMatrix(cameraToWorld);
    InvertMatrix4x4Full(GetWorldToClipMatrix(), clipToWorld);
    const Rectf viewport = GetPixelViewport(true);
    Vector3f nearPoint, farPoint;
    const bool okNear = CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, clipToWorld, viewport, nearPoint);
    const bool okFar = CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip + 1.0f), cameraToWorld, clipToWorld, viewport, farPoint);
    Ray3f ray;
    // If either point cannot be converted, the ray starts at the camera position and runs along
    // world z.
    if (!okNear || !okFar)
    {
        ray.origin = cameraToWorld.GetPosition();
        ray.direction = Vector3f(0.0f, 0.0f, 1.0f);
        return ray;
    }
    ray.origin = nearPoint;
    ray.direction = NormalizeSafe(farPoint - nearPoint, Vector3f(0.0f, 0.0f, 1.0f));
    return ray;
}

// Sends the point back through the inverse projection. Viewport x and y of 0..1 become -1..1, so
// 0.75 turns into 0.5. The returned z is the one passed in, not a computed one.
Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport)
{
    Matrix4x4f inverseProjection;
    InvertMatrix4x4Full(GetProjectionMatrix(), inverseProjection);
    const Vector3f ndc(2.0f * viewport.x - 1.0f, 2.0f * viewport.y - 1.0f,
        2.0f * ((viewport.z - m_NearClip) / m_FarClip) - 1.0f);
    const Matrix4x4f& m = inverseProjection;
    const float x = m.Get(0, 0) * ndc.x + m.Get(0, 1) * ndc.y + m.Get(0, 2) * ndc.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * ndc.x + m.Get(1, 1) * ndc.y + m.Get(1, 2) * ndc.z + m.Get(1, 3);
    const float w = m.Get(3, 0) * ndc.x + m.Get(3, 1) * ndc.y + m.Get(3, 2) * ndc.z + m.Get(3, 3);
    // Avoids dividing by a w close to zero; the point then lies on the camera axis.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, viewport.z);
    return Vector3f(x / w, y / w, viewport.z);
}

// Distance between the two lower viewport corners at the far plane. An orthographic camera of size
// 100 and aspect 2 gives 400 whatever its far distance, while a perspective one grows with it.
float Camera::CalculateFarPlaneWorldSpaceLength()
{
    const Rectf v = GetPixelViewport(true);
    const Vector3f a = ScreenToWorldPoint(Vector3f(v.x, v.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(v.x + v.width, v.y, m_FarClip));
    return Magnitude(a - b);
}

// --- Targets --------------------------------------------------------------------------------------

RenderTexture* Camera::GetTargetTexture() const
{
    return static_cast<RenderTexture*>(ResolveLiveObjectOfClass(m_TargetTexture.instanceID, ClassID(RenderTexture)));
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    SetTargetBuffers(texture, nullptr, nullptr, nullptr);
}

void Camera::SetTargetBuffers(RenderTexture* texture, RenderSurfaceHandle color, RenderSurfaceHandle depth,
    RenderTexture* owner)
{
    const SInt32 textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    // With a texture set, the surfaces are not compared; with none, they must match too before the
    // call counts as no change.
    if (textureID == m_TargetTexture.instanceID && owner == m_TargetBuffersTexture &&
        (textureID != 0 || (color == m_TargetColorSurface && depth == m_TargetDepthSurface)))
        return;
    CameraRegistry* registry = GetCameraRegistryPtr();
    // These two are read before the fields change, because they describe the old target.
    const bool wasCurrent = registry != nullptr && registry->GetCurrentCamera() == this;
    const bool hadTexture = GetTargetTexture() != nullptr || m_TargetBuffersTexture != nullptr;
    m_TargetTexture.instanceID = textureID;
    m_TargetColorSurface = color;
    m_TargetDepthSurface = depth;
    m_TargetBuffersTexture = owner;
    if (IsAddedToManager() && registry != nullptr)
    {
        // The registry lists screen and texture cameras separately, so a new target can mean a
        // different list.
        registry->Unregister(*this);
        registry->Register(*this);
    }
    const bool hasTexture = GetTargetTexture() != nullptr || m_TargetBuffersTexture != nullptr;
    // Makes this camera current again in case registering anew dropped it, but just when both the
    // old and the new target are textures. wasCurrent already implies a registry.
    if (wasCurrent && hadTexture && hasTexture)
        registry->SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
}

// --- Clearing -------------------------------------------------------------------------------------

void Camera::Clear(bool colorOnly)
{
    // Skybox and solid colour both clear everything. With colorOnly, a depth-only camera has no
    // flag left and returns without clearing.
    UInt32 flags;
    switch (m_ClearFlags)
    {
    case kDepthOnly: flags = kGfxClearDepthStencil; break;
    case kDontClear: flags = 0; break;
    default: flags = kGfxClearAll; break;
    }
    if (colorOnly)
        flags &= kGfxClearColor;
    if (flags == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    // The stored colour is in gamma space, so colour space 1 needs linear channels; alpha is not
    // converted.
    if (GetActiveColorSpace() == 1)
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    // The scissor confines the clear to this camera's rectangle, so other cameras' parts of the
    // same target survive.
    ClearWithScissor(flags, GetRenderTargetRect(), color);
}

// --- Settings -------------------------------------------------------------------------------------

void Camera::SetDepth(float depth)
{
    // Registering again lets the registry take up the new depth. A camera outside the manager just
    // stores it for its next registration.
    m_Depth = depth;
    if (IsAddedToManager())
        if (CameraRegistry* registry = GetCameraRegistryPtr())
        {
            registry->Unregister(*this);
            registry->Register(*this);
        }
}

// This and the next setters store values unclamped. The limits of CheckConsistency are not applied
// here; IsValidToRender judges the values later. Both flags are set because the clip matrix
// contains the projection.
void Camera::SetNear(float value)
{
    m_NearClip = value;
    m_ProjectionDirty = m_WorldToClipDirty = true;
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    m_ProjectionDirty = m_WorldToClipDirty = true;
}

void Camera::SetFov(float value)
{
    m_FieldOfView = value;
    m_ProjectionDirty = m_WorldToClipDirty = true;
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    m_ProjectionDirty = m_WorldToClipDirty = true;
}

void Camera::SetOrthographic(bool value)
{
    m_Orthographic = value;
    m_ProjectionDirty = m_WorldToClipDirty = true;
}

// The parameter is really a pointer and the size comes from the member, so the caller must supply
// a full array with one entry per layer.
void Camera::SetLayerCullDistances(const float distances[kLayerCount])
{
    std::memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

void Camera::SetReplacementShader(Shader* shader, const char* tag)
{
    // The cast relies on Object being at the start of Shader. A null shader is stored as ID 0 and
    // so removes the replacement.
    m_ReplacementShader.instanceID = shader != nullptr ? reinterpret_cast<Object*>(shader)->GetInstanceID() : 0;
    m_ReplacementTag = tag != nullptr ? tag : "";
}

// --- Class registration ---------------------------------------------------------------------------

Object* Camera::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Camera>(label);
}

void Camera::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Camera), int(sizeof(Camera)), &Camera::CreateInstance);
}

void Camera::InitializeClass()
{
    // Lets data stored under the old field name load into the present one.
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    // Without this handler a moved camera would go on using its old view matrix.
    RegisterMessageHandler(ClassID(Camera), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
}

// Takes the first tagged object with an enabled camera, in the order of the tag search, and passes
// over tagged objects without one.
Camera* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
        if (Camera* camera = gameObject->QueryComponent<Camera>(); camera != nullptr && camera->GetEnabled())
            return camera;
    return nullptr;
}

Rectf CameraPixelViewport(const Camera& camera, bool excludeWindowOffset)
{
    return camera.GetPixelViewport(excludeWindowOffset);
}

Object* CameraTargetTexture(const Camera& camera)
{
    return camera.GetTargetTexture();
}

Vector3f CameraConvertPoint(Camera& camera, int conversion, const Vector3f& point)
{
    switch (conversion)
    {
        case kCameraWorldToScreen:
        {
            // Initialized because the success result of the projection is dropped. An unknown
            // conversion code likewise gives the zero vector.
            Vector3f screen(0.0f, 0.0f, 0.0f);
            camera.WorldToScreenPoint(point, screen);
            return screen;
        }
        case kCameraWorldToViewport: return camera.WorldToViewportPoint(point);
        case kCameraViewportToWorld: return camera.ViewportToWorldPoint(point);
        case kCameraScreenToWorld: return camera.ScreenToWorldPoint(point);
        default: return Vector3f(0.0f, 0.0f, 0.0f);
    }
}

Ray3f CameraScreenPointToRay(Camera& camera, const Vector2f& screen)
{
    return camera.ScreenPointToRay(screen);
}

// Without a registry the result is false and both lists keep their contents; otherwise they are
// replaced. Neither pointer may be null.
bool CameraRegistryLists(std::vector<SInt32>* screen, std::vector<SInt32>* offScreen)
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return false;
    *screen = registry->GetScreenCameras();
    *offScreen = registry->GetTextureCameras();
    return true;
}

void RegisterClass_Camera()
{
    RegisterClassCallbacks(ClassID(Camera), &Camera::RegisterClassRecord, &Camera::InitializeClass, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Camera);

bool CameraRendersIntoBuffers(Object& object, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    Camera* camera = DynamicCastByClassID<Camera>(&object);
    // Null handles are skipped, because a camera without surfaces of its own holds null and would
    // otherwise match. One equal surface is enough.
    return camera != nullptr && ((color != nullptr && camera->GetTargetColorSurface() == color) ||
        (depth != nullptr && camera->GetTargetDepthSurface() == depth));
}

// Goes through SetTargetBuffers, so the surfaces and their owner are cleared too and the camera is
// registered anew. Objects that are not cameras are ignored.
void CameraClearTargetTexture(Object& object)
{
    if (Camera* camera = DynamicCastByClassID<Camera>(&object))
        camera->SetTargetTexture(nullptr);
}

namespace
{
    // A script's image filter: its OnRenderImage with the two textures.
    void RunScriptImageFilter(Object* component, RenderTexture* source, RenderTexture* destination)
    {
        // Components that are not scripts are skipped, and nothing is written to the destination
        // for them.
        if (MonoBehaviour* behaviour = DynamicCastByClassID<MonoBehaviour>(component))
            behaviour->RenderImageFilter(source, destination);
    }
}

void CameraAddImageFilter(Object& object, Behaviour& behaviour, bool transformsToLDR, bool opaque)
{
    if (Camera* camera = DynamicCastByClassID<Camera>(&object))
        camera->AddImageFilter(&behaviour, &RunScriptImageFilter, transformsToLDR, opaque);
}

// Must name the same component and function as CameraAddImageFilter, since the camera is given
// both to find the filter.
void CameraRemoveImageFilter(Object& object, Behaviour& behaviour)
{
    if (Camera* camera = DynamicCastByClassID<Camera>(&object))
        camera->RemoveImageFilter(&behaviour, &RunScriptImageFilter);
}
