#pragma once
// The OpenGL ES 2.0 graphics device. ES 2.0 has no fixed-function pipeline, so the device keeps
// all fixed-function state in its own record and the built-in parameter store; the GL state that
// does exist is shadowed so that redundant GL calls are never sent.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"

#include <map>
#include <vector>

struct GraphicsCaps;
class DynamicGLES2VBO;
class FixedFunctionProgramCache;
class UniformValueCache;
struct TextureStageSetup;

// Texture-unit state the fixed-function emulation needs, per unit.
struct TextureUnitStateGLES20
{
    std::int32_t glName;       // -1: unknown
    std::int32_t dimension;
    std::int32_t colorCombiner;
    std::int32_t alphaCombiner;
    Vector4f constantColor;
    std::int32_t texGen;       // TexGenMode, -1: unknown
    Matrix4x4f matrix;
    bool isIdentity;
    bool isProjective;
    bool needsPosition;
    bool needsNormal;

    void Reset();
};

const int kMaxSupportedTextureUnitsGLES = 8;

// One vertex of immediate-mode geometry, in the layout it is drawn with (stride 124).
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    std::uint8_t color[4];
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertex) == 124, "immediate vertex layout");

// Vertices collected between ImmBegin and ImmEnd.
struct ImmediateState
{
    std::vector<ImmediateVertex> vertices;
    ImmediateVertex current;
    std::int32_t topology; // 0 triangles, 1 triangle strip, 2 quads, 3 lines
    std::vector<std::uint16_t> quadIndices; // 2048 quads, built once
    GLuint quadIndexBuffer;
};

// The shadow of GL state and of the emulated fixed-function state. Every value that can be
// unknown uses -1 (or -1.0) for it, so the next setter always sends its GL call.
struct DeviceStateGLES20
{
    GLuint spareFramebuffer;   // used for render-target work
    GLuint resolveFramebuffer; // used when resolving multisampled surfaces

    std::int32_t depthFunc;    // GL function; 0: depth test off
    std::int32_t depthWrite;
    std::int32_t blending;
    std::int32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    std::int32_t blendOp, blendOpAlpha;
    std::int32_t alphaFunc;    // CompareFunction
    float alphaValue;
    std::int32_t culling;      // CullMode
    bool appBackfaceMode;      // mirrored transform
    bool userBackfaceMode;     // user flip of the front face
    std::int32_t normalization;
    bool lighting;
    bool separateSpecular;
    Vector4f matDiffuse, matAmbient, matSpecular, matEmissive, ambient;
    float matShininess;
    std::int32_t colorMaterial;
    float offsetFactor, offsetUnits; // polygon offset as last given
    std::int32_t colorWriteMask;
    std::int32_t stencilWriteMask;
    Vector4f color;

    TextureUnitStateGLES20 textures[kMaxSupportedTextureUnitsGLES];
    std::int32_t textureCount;
    std::int32_t activeTextureUnit;
    std::uint32_t needsPositionMask;
    std::uint32_t needsNormalMask;

    std::int32_t lightCount;
    std::int32_t lightTypes[8];
    bool hasVertexColor;

    GpuProgram* boundProgram;
    const Tintcraft::PropertySheet* boundProperties;
    std::int32_t activeProgram; // GL name, -1: unknown
    MaterialPropertyBlock propertyBlock; // applied by the next draw preparation, then emptied

    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    std::uint32_t transformDirty; // bit 0 world, bit 1 view, bit 2 projection

    std::uint32_t enabledVertexAttribs; // bit per generic attribute enabled in GL

    ImmediateState immediate;
};

class GfxDeviceGLES20 : public GfxDeviceGL
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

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
    std::int32_t DefaultHdrTargetFormat() override;

    // For code that drew outside the device: records depth testing as off and turns it off in GL.
    void SyncDepthTestDisabled();
    // Issues glUseProgram only when the name differs from the bound one.
    void UseProgramGLES20(GLuint program);
    // A program is being deleted: the next use of its name must reach GL.
    void ForgetProgramGLES20(GLuint program);
    // Creates the spare framebuffer object on first need (with render-to-texture only).
    void EnsureSpareFramebuffer();
    void EnsureResolveFramebuffer();

    // Used by the vertex buffers of this device.
    std::uint32_t& GetEnabledVertexAttribs() { return m_State.enabledVertexAttribs; }
    void SetHasVertexColor(bool hasColor) { m_State.hasVertexColor = hasColor; }
    DynamicGLES2VBO& GetDynamicVBOGLES20();
    FixedFunctionProgramCache& GetFixedFunctionProgramCache() { return *m_FixedFunctionPrograms; }
    // Sends the per-draw matrices and the object scale to the current program, whose built-in
    // table and uniform cache are given (draw preparation does it for every program it makes current).
    void SendPerDrawUniforms(const BuiltinParamIndices& params, UniformValueCache& cache);
    // Draws a cube (kind 0) or a dodecahedron (kind 1) around the point with immediate geometry.
    void DrawImmediateShape(float x, float y, float z, float size, std::int32_t kind);

    const DeviceStateGLES20& GetState() const { return m_State; }
    DeviceStateGLES20& GetState() { return m_State; }

private:
    void ApplyFrontFace();
    void ApplyPropertyBlock(GpuProgramParameters& params, UniformValueCache& cache);
    void UpdateTexGenMasks(int unit);

    DeviceStateGLES20 m_State;



    DynamicGLES2VBO* m_DynamicVBO;
    FixedFunctionProgramCache* m_FixedFunctionPrograms;
};

// Probes the current context into the capability record, then builds the device.
GfxDevice* NewGfxDeviceGLES20();
