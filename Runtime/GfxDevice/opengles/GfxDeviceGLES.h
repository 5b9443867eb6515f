#pragma once
// The OpenGL ES 1.1 device: the fixed-function API, driven directly. Where the ES 2.0 device
// generates programs from fixed-function state, this one sends that state to GL as it is: texture
// stages become texture-environment combiners, lighting and material become GL lights and
// materials, and the texture-coordinate generation modes ES 1.1 lacks are emulated with the
// texture matrix and vertex positions or normals fed in as texture coordinates.
//
// Every GL value the device sets is shadowed in DeviceStateGLES; a setter compares first and
// sends nothing when the value is already in GL. ForgetCachedState marks every shadow unknown
// (and puts GL into the matching known state where the shadow needs it), so outside code that
// touched GL only has to call it. The dynamic vertex buffer holds CPU memory only, so it is kept
// across ForgetCachedState (only its chunk state is reset): callers may hold on to it.
//
// Main (rendering) thread only; nothing is locked. The capability record, the texture-name map
// and the extension string are process-wide: one GL device lives in a process at a time.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGL.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <map>
#include <vector>

class GfxDevice;

// A new ES 1.1 device on the current context; null when it cannot be made.
GfxDevice* NewGfxDeviceGLES();

class DynamicGLESVBO;
struct TextureStageSetup;

const int kMaxTextureUnitsGLES = 8;
const int kMaxLightsGLES = 8;
// The shadow value of a colour that is not known.
inline constexpr float kUnsetColorGLES[4] = { -1.0f, -1.0f, -1.0f, -1.0f };

// What the device last sent for one texture unit.
struct TextureUnitStateGLES
{
    std::int32_t glName;        // -1: unknown
    std::int64_t colorCombiner; // last words sent, -1: unknown
    std::int64_t alphaCombiner;
    std::int32_t texGen;        // TexGenMode
    Matrix4x4f matrix;
    float mipBias;              // 1000000: unknown
    bool isIdentity;
    bool identityLoaded;        // GL's texture matrix of the unit is already the identity
    bool enabled;               // GL_TEXTURE_2D is on
    bool needsPosition;         // object linear, eye linear
    bool needsNormal;           // sphere map

    void Reset();
};

struct LightStateGLES
{
    std::int32_t enabled; // -1: unknown
    float quadAtten;      // -1: unknown
    float spotAngle;      // -1000: unknown
};

// One immediate-geometry vertex as it is drawn (stride 92).
struct ImmediateVertexGLES
{
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float texCoords[8][2];
};
static_assert(sizeof(ImmediateVertexGLES) == 92, "immediate vertex layout");

struct ImmediateStateGLES
{
    std::vector<ImmediateVertexGLES> vertices;
    ImmediateVertexGLES current;
    std::int32_t topology;
    std::vector<std::uint16_t> quadIndices; // 256 quads
};

// The shadow of GL state. -1 (or the value named beside a field) means unknown.
struct DeviceStateGLES
{
    std::int32_t blending;
    std::int32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    std::int32_t alphaFunc; // CompareFunction
    float alphaValue;
    std::int32_t depthFunc; // CompareFunction
    std::int32_t depthWrite;
    std::int32_t culling;
    bool mirrored;
    bool flipFrontFace;
    std::int32_t normalization;
    std::int32_t lighting;
    float matDiffuse[4], matAmbient[4], matSpecular[4], matEmission[4];
    float ambient[4];
    float matShininess;
    std::int32_t colorMaterial;
    float offsetFactor, offsetUnits; // -1000: unknown
    std::int32_t colorWriteMask;
    float color[4];

    TextureUnitStateGLES textures[kMaxTextureUnitsGLES];
    std::int32_t activeTextureUnit;
    std::uint32_t needsPositionMask;
    std::uint32_t needsNormalMask;
    LightStateGLES lights[kMaxLightsGLES];

    GLuint framebuffer; // the device's own off-screen framebuffer, 0: none yet
    std::uint32_t clientArrays; // VertexInputSlot bits of the enabled client arrays

    Matrix4x4f worldMatrix, viewMatrix, projectionMatrix;
};

class GfxDeviceGLES : public GfxDeviceGL
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void ForgetCachedState() override;
    void Clear(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil) override;

    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, std::int32_t stencilRef) override;
    void SetFlipFrontFace(bool flip) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetWorldViewMatrix(Matrix4x4f& outMatrix) override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetGpuProjectionMatrix() const override;
    void SetTransformFlags(std::int32_t normalization, bool mirrored) override;

    void SetFixedFunctionLighting(bool on, bool separateSpecular, std::int32_t colorMaterial) override;
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
        const float emission[4], float shininess) override;
    void SetColor(const float color[4]) override;

    TextureStageSetup* CreateTextureStageSetup(std::int32_t count, const TextureBinding* bindings) override;
    void SetTextureStageSetup(const TextureStageSetup* setup, const Tintcraft::PropertySheet* properties) override;
    void SetTexture(std::int32_t shaderType, std::int32_t unit, std::int32_t samplerIndex, std::int32_t textureID,
        std::int32_t dimension, float mipBias) override;
    void SetSamplerParams(std::int32_t textureID, std::int32_t dimension, std::int32_t filterMode, std::int32_t wrapMode,
        std::int32_t anisoLevel, bool hasMipmaps, std::int32_t colorSpace) override;
    void SetTexMatrix(std::int32_t unit, std::int32_t dimension, std::int32_t texGen, bool isIdentity,
        const float matrix[16]) override;
    void SetMaterialPropertyBlock(const MaterialPropertyBlock* block) override;
    void BindPrograms(GpuProgram* const* programs, const Tintcraft::PropertySheet* properties) override;
    bool HasBoundProgram() const override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void ResetTextureUnitCache() override;

    void DisableLightsFrom(std::int32_t firstLight) override;
    void SetLight(std::int32_t index, const GfxVertexLight& light) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& params) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;

    RenderSurfaceHandle CreateColorSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
        std::int32_t samples, std::int32_t volumeDepth, std::int32_t dimension, std::int32_t format, std::uint32_t flags) override;
    RenderSurfaceHandle CreateDepthSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
        std::int32_t samples, std::int32_t dimension, std::int32_t depthFormat, std::uint32_t flags) override;
    void DestroySurface(RenderSurfaceHandle& handle) override;
    void SetRenderTargets(std::int32_t count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
        std::int32_t mipLevel, std::int32_t face) override;
    void ResolveSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardSurfaceContents(RenderSurfaceHandle handle) override;
    RenderSurfaceHandle GetCurrentColorSurface() override;
    RenderSurfaceHandle GetCurrentDepthSurface() override;

    void LoadTexture2D(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data, std::int32_t dataSize,
        std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t mipCount, std::uint32_t uploadFlags,
        std::int32_t masterTextureLimit, std::int32_t usageMode, std::int32_t colorSpace) override;
    void LoadTexture2DRegion(std::int32_t textureID, std::int32_t mipLevel, std::int32_t x, std::int32_t y,
        std::int32_t width, std::int32_t height, std::int32_t format, const std::uint8_t* data, std::int32_t colorSpace) override;
    void LoadTextureCube(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data, std::int32_t dataSize,
        std::int32_t size, std::int32_t format, std::int32_t mipCount, std::uint32_t uploadFlags, std::int32_t colorSpace) override;
    void FreeTexture(std::int32_t textureID) override;

    void BeginFrame() override;

    void ImmVertex(float x, float y, float z) override;
    void ImmNormal(float x, float y, float z) override;
    void ImmColor(float r, float g, float b, float a) override;
    void ImmTexCoordAll(float x, float y, float z) override;
    void ImmTexCoord(std::int32_t unit, float x, float y, float z) override;
    void ImmBegin(std::int32_t topology) override;
    void ImmEnd() override;

    bool ReadScreenPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
        std::uint8_t* rgba8Destination) override;
    bool ReadPixelsInto(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
        std::int32_t destX, std::int32_t destY) override;
    void CopyFramebufferToTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface,
        std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void PrepareDrawCall(bool immediate) override;
    bool TexGenNeedsPosition(std::int32_t unit) const override;
    bool TexGenNeedsNormal(std::int32_t unit) const override;
    bool AnyTexGenNeedsPosition() const override;
    bool AnyTexGenNeedsNormal() const override;

    void RecreateResources() override;

    // For the vertex buffers and tests.
    DeviceStateGLES& GetState() { return m_State; }
    const DeviceStateGLES& GetState() const { return m_State; }
    const TextureStageSetup* GetAppliedTextureStageSetup() const { return m_AppliedSetup; }
    // Size of the current target (a render texture, else the bound framebuffer's colour
    // renderbuffer); false when it cannot be told.
    bool GetCurrentTargetSize(std::int32_t& width, std::int32_t& height) const;

private:
    void ApplyFrontFace();
    void ApplyCombiners(int unit, std::uint32_t colorWord, std::uint32_t alphaWord);
    void UpdateTexGenMasks(int unit);
    void MakeTextureUnitActive(int unit);
    void ResetChunkState();
    // Binds the device's 1x1 opaque black texture on the unit (made on first use): ES 1.1 runs a
    // stage's combiner only on a unit with a texture, so a stage whose texture has no GL storage
    // samples (0, 0, 0, 1), as an incomplete texture samples on ES 2.0.
    void BindMissingTexture(int unit);

    DeviceStateGLES m_State;
    ImmediateStateGLES m_Immediate;

    const TextureStageSetup* m_AppliedSetup;
    const Tintcraft::PropertySheet* m_AppliedSheet;

    DynamicGLESVBO* m_DynamicVBO;
    GLuint m_MissingTexture; // 0 until a stage without a texture needs it
};

// GL compare function of a CompareFunction code (GL_ALWAYS for Disabled and codes outside the table).
GLenum CompareFunctionToGLES(std::int32_t code);
