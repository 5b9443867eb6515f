#pragma once
// Camera (class 20): looks at the scene. It owns the view and projection matrices (caches behind
// dirty flags: transform changes only set the flags through "OnTransformChanged"), the viewport,
// clear settings, layer masks, the target it draws into, and the per-camera state culling and
// rendering need: its culling context and last visible nodes (capacity kept between frames) and its
// render loop.
//
// A camera whose stored viewport, clip planes, field of view or size is not a finite, sensible
// value is not valid to render (IsValidToRender): it neither culls nor renders, so no non-finite
// value ever reaches the float-to-integer rectangle conversion.
//
// A camera with a target texture draws into it (the texture is created on the device when first
// needed); one with image filters draws into the filters' intermediate texture and the chain
// copies the result to the target. Depth-texture passes publish "_CameraDepthTexture" and
// "_CameraDepthNormalsTexture" for the camera's render; every temporary texture of a render goes
// back to the pool when the render ends. Main thread only.

#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/StoredReference.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class ImageFilters;
class IntermediateRenderer;
class Material;
class Object;
class RenderTexture;
class Shader;
struct CameraRenderLoop;
struct SceneCullingContext;

// A layer mask as stored: "BitField" (version 2) holding "m_Bits".
struct BitField
{
    UInt32 m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
    }
};

struct Ray3f
{
    Vector3f origin;
    Vector3f direction;
};

struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
};

class Camera : public Behaviour
{
    DECLARE_OBJECT_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ClearFlags
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    enum RenderFlags
    {
        kRenderFlagForce = 1,
        kRenderFlagFromRegistry = 2
    };
    enum PrepareFlags
    {
        kPrepareSetTarget = 2,
        kPrepareImageFilters = 4,
        kPrepareFiltersCurrentTarget = 0x10
    };

    explicit Camera(MemLabelId label);
    ~Camera() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Matrices ---
    const Matrix4x4f& GetWorldToCameraMatrix();
    const Matrix4x4f& GetProjectionMatrix();
    const Matrix4x4f& GetWorldToClipMatrix();
    void GetCameraToWorldMatrix(Matrix4x4f& out);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    // The projection is computed from the camera's settings again (after SetProjectionMatrix).
    void ResetProjectionMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    bool IsProjectionImplicit() const { return m_ImplicitProjection; }
    bool IsWorldToCameraImplicit() const { return m_ImplicitWorldToCamera; }
    void CalculateProjectionMatrix(float nearClip, float farClip, Matrix4x4f& out) const;
    void CalculateProjectionMatrixWithNear(float nearClip, Matrix4x4f& out) const;
    float GetProjectionNear();
    float GetProjectionFar();
    Vector3f GetPosition() const;
    void MatricesChanged();

    // --- Viewport ---
    Rectf GetPixelViewport(bool excludeWindowOffset) const;
    Rectf GetRenderTargetRect() const;
    void SetNormalizedViewportRect(const Rectf& rect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void ResetAspect();
    void ResetAspectIfImplicit();
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    bool IsValidToRender() const;

    // --- Conversions ---
    bool WorldToScreenPoint(const Vector3f& world, Vector3f& out);
    Vector3f ScreenToWorldPoint(const Vector3f& screen);
    Vector3f WorldToViewportPoint(const Vector3f& world);
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport);
    Ray3f ScreenPointToRay(const Vector2f& screen);
    Vector3f ViewportToCameraPoint(const Vector3f& viewport);
    float CalculateFarPlaneWorldSpaceLength();

    // --- Targets ---
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, RenderSurfaceHandle color, RenderSurfaceHandle depth,
        RenderTexture* owner);
    // The target texture when its reference resolves to a live render texture.
    RenderTexture* GetTargetTexture() const;
    bool HasTargetTexture() const { return GetTargetTexture() != nullptr; }
    RenderSurfaceHandle GetTargetColorSurface() const { return m_TargetColorSurface; }
    RenderSurfaceHandle GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }
    void SetTargetCubeFace(int face) { m_TargetCubeFace = face; }

    // --- Image filters (ImageFilters.h) ---
    // Adds a filter to the camera's chain (ordered by its component's index); removes every
    // entry of the component with that callback.
    void AddImageFilter(Object* component, ImageFilterCallback callback, bool transformsToLDR, bool afterOpaque);
    void RemoveImageFilter(Object* component, ImageFilterCallback callback);
    ImageFilters* GetImageFilters() const;
    int GetImageEffectAntiAliasing() const;

    // --- Clearing ---
    void Clear(bool colorOnly = false);
    // Returns the clear flags; draws the skybox when the flags ask for one and a skybox material
    // can be drawn.
    int ClearWithSkybox();
    // The skybox material: the render settings' (no skybox component exists in this engine).
    Material* GetSkyboxMaterial() const;
    // Draws the skybox cube around the camera with a far plane at infinity.
    void RenderSkybox(Material* material);

    // --- Rendering sequence (CameraRendering.cpp) ---
    void CullDefault();
    static void Cull(Camera& camera, Camera& parameterCamera, bool force, bool useOcclusion);
    void Render(int flags, Shader* replacementShader, const char* replacementTag);
    // The GUI elements, when this camera's game object has an enabled GUILayer.
    void RenderGUILayer();
    void RunRenderLoop(bool replacementGiven, Shader* replacementShader, const char* replacementTag);
    void PrepareTargetsAndMatrices(int flags);
    void SetCameraShaderProps();
    int GetRenderingPath() const;
    bool IsHDRActive() const;
    bool NeedsIntermediateTexture() const;
    bool UsesBackBufferDirectly(bool needsIntermediate) const;
    void RenderDepthTextures();
    // Renders the visible nodes with the shader by "RenderType" into a temporary texture of the
    // format (kept in `slot` until the render ends) and publishes it under the property name.
    void RenderDepthTexture(RenderTexture*& slot, int format, Shader* shader, const ColorRGBAf& clearColor,
        std::int32_t property);
    void ReleaseDepthTextures();
    static Shader* GetDepthTextureShader();
    static Shader* GetDepthNormalTextureShader();
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    RenderTexture* GetDepthNormalsTexture() const { return m_DepthNormalsTexture; }
    bool IsRendering() const { return m_IsRendering; }
    bool IsHDRThisRender() const { return m_HDRThisRender; }

    // --- Culling (Culling.cpp) ---
    void CalculateFarNearPlanes(Plane planes[6], const Matrix4x4f& worldToClip, float farDistance,
        float& viewPlaneOffset, bool fromTransform);
    void CalculateCullingParameters(CullingParameters& parameters, bool useOcclusion);
    dynamic_array<VisibleRendererNode>& GetVisibleNodes() { return m_VisibleNodes; }
    // The renderer scene's count of renderers removed during renders when this camera's render
    // began: the render loops step over the ones removed after it.
    std::size_t GetRemovalsBeforeRender() const { return m_RemovalsBeforeRender; }
    const dynamic_array<VisibleRendererNode>& GetVisibleNodes() const { return m_VisibleNodes; }
    dynamic_array<IntermediateRenderer*>& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    CameraRenderLoop* GetRenderLoop() const { return m_RenderLoop; }

    // --- Settings ---
    UInt32 GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(UInt32 flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    UInt32 GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(UInt32 mask) { m_CullingMask.m_Bits = mask; }
    UInt32 GetEventMask() const { return m_EventMask; }
    void SetEventMask(UInt32 mask) { m_EventMask = mask; }
    float GetDepth() const { return m_Depth; }
    // Re-registers the camera so the registry's order follows.
    void SetDepth(float depth);
    float GetNear() const { return m_NearClip; }
    void SetNear(float value);
    float GetFar() const { return m_FarClip; }
    void SetFar(float value);
    float GetFov() const { return m_FieldOfView; }
    void SetFov(float value);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float value);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value);
    int GetStoredRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[kLayerCount]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool on) { m_LayerCullSpherical = on; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool on) { m_OcclusionCulling = on; }
    UInt32 GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(UInt32 mode) { m_DepthTextureMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool on) { m_HDR = on; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetReplacementShader(Shader* shader, const char* tag);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    friend struct CameraTestAccess;
    void CheckHDRSupport();
    bool ResolveReplacement(Shader*& shader, const char*& tag);

    Matrix4x4f m_WorldToCameraMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldToClipMatrix;
    SceneCullingContext* m_CullingContext;
    CameraRenderLoop* m_RenderLoop;
    RenderTextureReference m_TargetTexture;
    RenderSurfaceHandle m_TargetColorSurface;
    RenderSurfaceHandle m_TargetDepthSurface;
    RenderTexture* m_TargetBuffersTexture;
    RenderTexture* m_CurrentTargetTexture;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    ShaderReference m_ReplacementShader;
    std::string m_ReplacementTag;
    dynamic_array<VisibleRendererNode> m_VisibleNodes;
    std::size_t m_RemovalsBeforeRender = 0;
    dynamic_array<IntermediateRenderer*> m_IntermediateRenderers;
    UInt32 m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    BitField m_CullingMask;
    UInt32 m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    SInt32 m_RenderingPath;
    float m_LayerCullDistances[kLayerCount];
    float m_Aspect;
    SInt32 m_TransparencySortMode;
    SInt32 m_TargetCubeFace;
    UInt32 m_DepthTextureMode;
    bool m_WorldToCameraDirty;
    bool m_ProjectionDirty;
    bool m_WorldToClipDirty;
    bool m_ImplicitWorldToCamera;
    bool m_ImplicitProjection;
    bool m_ImplicitAspect;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_HDRThisRender;
    bool m_IsRendering;
};

// --- Camera utilities shared by rendering code ---
// x and y rounded to the nearest integer, width and height rounded as unsigned.
RectInt RectfToRectInt(const Rectf& rect);
// Flips a rectangle to the device's origin (never changes anything on the devices of this engine:
// both have a bottom-left origin and do not flip render textures).
RectInt ConvertViewportToScreenOrigin(const RectInt& rect);
void SetGLViewport(const Rectf& rect);
void OrthoMatrixForRect(const Rectf& rect, Matrix4x4f& out);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewIdentity);
void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool ignoreHalfPixel);
void SetupPixelCorrectCoordinates();
// Planes of a world-to-clip matrix: left, right, bottom, top, near, far, normalized.
void ExtractProjectionPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);
void UpdateDeviceFrustumPlanes();
bool CameraProject(const Vector3f& world, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
    const Rectf& viewport, Vector3f& out);
bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
    const Rectf& viewport, Vector3f& out);
// Scissored clear of a rectangle (rounded, flipped) with depth 1 and stencil 0.
void ClearWithScissor(UInt32 clearFlags, const Rectf& rect, const ColorRGBAf& color);
// Nanoseconds spent in scissored clears since start-up (monotonic clock).
std::uint64_t GetAccumulatedClearTime();
// The pixel viewport of the camera without the window offset; the window without a camera.
Rectf GetGUIScreenRect(const Camera* camera);

// Saves the device's world, view and projection matrices and sets them back when it goes.
class MatrixSaver
{
public:
    MatrixSaver();
    ~MatrixSaver();
    MatrixSaver(const MatrixSaver&) = delete;
    MatrixSaver& operator=(const MatrixSaver&) = delete;

private:
    Matrix4x4f m_World, m_View, m_Projection;
};

// The camera's target colour buffer is `color` or its target depth buffer is `depth`.
bool CameraRendersIntoBuffers(Object& camera, RenderSurfaceHandle color, RenderSurfaceHandle depth);
// Camera::SetTargetTexture with none: the camera renders to the screen again.
void CameraClearTargetTexture(Object& camera);

class Behaviour;
// Adds a script's image filter (its OnRenderImage) to the camera, with the method's two
// attribute flags; removes it again.
void CameraAddImageFilter(Object& camera, Behaviour& behaviour, bool transformsToLDR, bool opaque);
void CameraRemoveImageFilter(Object& camera, Behaviour& behaviour);

// --- What the engine API's bindings (below this library) call of cameras ---
// The first enabled camera of the active game objects tagged "MainCamera" (tag 5), oldest tag
// link first; null when there is none.
Camera* FindMainCamera();
// Camera::GetPixelViewport.
Rectf CameraPixelViewport(const Camera& camera, bool excludeWindowOffset);
// The resolved target texture (a RenderTexture), or null.
Object* CameraTargetTexture(const Camera& camera);
enum CameraPointConversion
{
    kCameraWorldToScreen = 0,
    kCameraWorldToViewport = 1,
    kCameraViewportToWorld = 2,
    kCameraScreenToWorld = 3
};
// One of the camera's point conversions (CameraPointConversion).
Vector3f CameraConvertPoint(Camera& camera, int conversion, const Vector3f& point);
Ray3f CameraScreenPointToRay(Camera& camera, const Vector2f& screen);
// The registry's screen cameras and cameras with a target texture (instance IDs in depth order);
// false without a registry.
bool CameraRegistryLists(std::vector<SInt32>* screen, std::vector<SInt32>* offScreen);
