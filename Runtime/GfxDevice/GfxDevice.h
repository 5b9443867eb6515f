#pragma once
// The one graphics device every drawing subsystem talks to. Exactly one instance exists; it is
// created at start-up through the application shell's factory and reached through GetGfxDevice.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>
#include <string>

class DynamicVBO;
struct IndexBufferData;
struct VertexBufferData;
class GpuProgram;
class GpuProgramParameters;
class ImageView;
class MaterialPropertyBlock;
class RenderTexture;
class VBO;
struct ParserColorValue;
struct ParserFloatValue;
struct SkinJob;
struct TextureBinding;
struct TextureStageSetup;
namespace Tintcraft
{
class PropertySheet;
class SubProgram;
} // namespace Tintcraft
class ShaderErrors;
class UsedPropertySet;

enum FogMode
{
    kFogUnknown = -1,
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3
};

struct GfxFogParams
{
    std::int32_t mode; // FogMode
    Vector4f color;
    float start;
    float end;
    float density;
};

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2
};

// A light as the fixed-function paths see it.
struct GfxVertexLight
{
    Vector4f position;      // direction for directional lights
    Vector4f spotDirection;
    Vector4f color;
    float range;
    float quadAtten;
    float spotAngle;        // degrees; not above 0 for lights that are not spots
    std::int32_t type;      // LightType
};

// One frame's drawing counters.
struct GfxDeviceStats
{
    // Slots of Counters::renderingCounters.
    enum { kShadowCasterCounter = 0 };

    // Counters cleared by ClearDrawStats and copied by Save/RestoreDrawStats.
    struct Counters
    {
        std::int32_t renderTargetChanges;
        std::int32_t vertexUploads;
        std::int32_t vertexUploadBytes;
        std::int32_t indexUploads;
        std::int32_t indexUploadBytes;
        std::int32_t drawCalls;
        std::int32_t triangles;
        std::int32_t primitives;
        std::int32_t vertices;
        std::int32_t batches;
        std::int32_t batchedDrawCalls;
        std::int32_t batchedTriangles;
        std::int32_t batchedVertices;
        std::uint64_t drawTime;  // host clock ticks spent in buffer draws
        std::uint64_t batchTime; // ticks spent appending and drawing batches
        std::int32_t renderingCounters[3];
        std::uint64_t renderingTime;
        std::uint64_t cameraRenderTime;
    };
    // Memory words: screen width, height, three bytes-per-pixel values, sample count, the screen
    // buffers' bytes and the running byte total of live render textures. Never cleared.
    struct Memory
    {
        std::int32_t screenWidth;
        std::int32_t screenHeight;
        std::int32_t screenFrontBPP;
        std::int32_t screenBackBPP;
        std::int32_t screenDepthBPP;
        std::int32_t screenSamples;
        std::int32_t screenBytes;
        std::int32_t renderTextureBytes;
    };

    Counters counters;
    Memory memory;
    double timerStart;       // seconds
    float timerAccumulated;  // seconds
    std::int32_t timerFrames;
    bool timerRunning;

    void ResetAll();       // counters zeroed, memory words at their construction values
    void ClearCounters();
    // Render-target memory as rendering reads it.
    std::int32_t GetRenderTargetBytes() const { return memory.screenBytes + memory.renderTextureBytes; }
};

// Node of the device's list of live vertex buffers (used to re-create them after a context loss).
struct VBOListNode
{
    VBOListNode* prev;
    VBOListNode* next;
    VBO* vbo;
};

class GfxDevice
{
public:
    GfxDevice();
    // Counts as the first two operations (complete and deleting destructor).
    virtual ~GfxDevice();

    // Render state ---------------------------------------------------------------------------
    virtual void ForgetCachedState() = 0;
    virtual void ReservedIntegerHook(std::int32_t value);
    // flags: kGfxClearColor | kGfxClearDepth | kGfxClearStencil.
    virtual void Clear(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil) = 0;
    virtual void SetRenderTextureFlip(bool flip) = 0;
    virtual bool GetRenderTextureFlip() const = 0;

    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;

    virtual void SetBlendStateFromProperty(const DeviceBlendState* state, const ParserFloatValue& alphaRef,
        const Tintcraft::PropertySheet* properties);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, std::int32_t stencilRef) = 0;
    virtual void SetSRGBConversion(bool enabled) = 0;
    virtual bool GetSRGBConversion() const = 0;
    virtual void SetFlipFrontFace(bool flip) = 0;
    virtual void SetAuxRenderMode(std::int32_t mode) = 0;
    virtual std::int32_t GetAuxRenderMode() const = 0;

    // Transforms ------------------------------------------------------------------------------
    // transformType bits 0-1: normalization mode, bit 2: mirrored.
    virtual void SetModelTransform(const Matrix4x4f& matrix, std::int32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual void GetWorldViewMatrix(Matrix4x4f& outMatrix) = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetGpuProjectionMatrix() const = 0;
    virtual void SetObjectScaleParam(float invScale);
    virtual void SetTransformFlags(std::int32_t normalization, bool mirrored) = 0;

    // Fixed-function colour, material, viewport ---------------------------------------------------
    virtual void SetFixedFunctionLighting(bool on, bool separateSpecular, std::int32_t colorMaterial) = 0;
    virtual void SetMaterialFromProperties(const ParserColorValue& ambient, const ParserColorValue& diffuse,
        const ParserColorValue& specular, const ParserColorValue& emission, const ParserFloatValue& shininess,
        const Tintcraft::PropertySheet* properties);
    virtual void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
        const float emission[4], float shininess) = 0;
    virtual void SetColorFromProperty(const ParserColorValue& color, const Tintcraft::PropertySheet* properties);
    virtual void SetColor(const float color[4]) = 0;
    virtual void SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void GetViewport(std::int32_t* outValues) const = 0;
    virtual void SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(std::int32_t* outValues) const = 0;

    // Textures and programs ---------------------------------------------------------------------
    virtual TextureStageSetup* CreateTextureStageSetup(std::int32_t count, const TextureBinding* bindings) = 0;
    virtual void DeleteTextureStageSetup(TextureStageSetup*& setup) = 0;
    virtual void SetTextureStageSetup(const TextureStageSetup* setup, const Tintcraft::PropertySheet* properties) = 0;
    virtual void SetTexture(std::int32_t shaderType, std::int32_t unit, std::int32_t samplerIndex,
        std::int32_t textureID, std::int32_t dimension, float mipBias) = 0;
    virtual void SetSamplerParams(std::int32_t textureID, std::int32_t dimension, std::int32_t filterMode,
        std::int32_t wrapMode, std::int32_t anisoLevel, bool hasMipmaps, std::int32_t colorSpace) = 0;
    virtual void SetTexMatrix(std::int32_t unit, std::int32_t dimension, std::int32_t texGen, bool isIdentity,
        const float matrix[16]) = 0;
    virtual void SetMaterialPropertyBlock(const MaterialPropertyBlock* block) = 0;
    virtual GpuProgram* CompileGpuProgram(Tintcraft::SubProgram& subProgram, const std::string& source,
        ::ShaderErrors& outErrors, UsedPropertySet* outUsedProperties);
    virtual void BindPrograms(GpuProgram* const* programs, const Tintcraft::PropertySheet* properties) = 0;
    virtual bool HasBoundProgram() const = 0;
    virtual void DestroyGpuProgram(GpuProgram* program) = 0;
    virtual void ReservedProgramHook();

    // Lights and fog --------------------------------------------------------------------------
    virtual void DisableLightsFrom(std::int32_t firstLight) = 0;
    virtual void SetLight(std::int32_t index, const GfxVertexLight& light) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;
    virtual void EnableFogFromProperties(std::int32_t mode, const ParserFloatValue& start, const ParserFloatValue& end,
        const ParserFloatValue& density, const ParserColorValue& color, const Tintcraft::PropertySheet* properties);
    virtual void EnableFog(const GfxFogParams& params) = 0;
    virtual void DisableFog() = 0;

    // Vertex buffers, skinning and batching ---------------------------------------------------------
    virtual VBO* CreateVBO() = 0;
    virtual void DeleteVBO(VBO* vbo) = 0;
    virtual DynamicVBO& GetDynamicVBO() = 0;
    // Skin jobs run as one group on the job scheduler's workers (on the calling thread without a
    // scheduler). QueueSkinJob maps stream 0 of the destination buffer, which becomes the job's
    // destination; a buffer that cannot be mapped, or no buffer and no destination of the job's
    // own, drops the job (its matrices freed) and answers false. WaitSkinJobs waits for the group
    // (the caller helping), unmaps every mapped buffer and frees every queued job's matrices.
    virtual void BeginSkinJobs(std::int32_t count);
    virtual bool QueueSkinJob(SkinJob& job, VBO* destination);
    virtual void WaitSkinJobs();
    // Jobs queued since BeginSkinJobs (tests and statistics).
    std::int32_t GetQueuedSkinJobCount() const;
    // Batches (one static and one dynamic batch at a time, each from its Start to its Draw; see
    // GfxDeviceBatching.cpp). Appends that would not fit are refused with an error and leave the
    // batch as it was; the mesh-count results then stay unchanged.
    virtual bool StartStaticBatch(const VertexChannelBindings& bindings, std::int32_t topology);
    virtual std::int32_t AppendStaticBatchMesh(std::uint32_t firstVertex, std::uint32_t vertexCount,
        const IndexBufferData& indexData, std::uint32_t indexByteOffset, std::uint32_t indexCount);
    virtual void DrawStaticBatch(VBO* vbo, const Matrix4x4f& matrix, std::int32_t transformType);
    virtual bool StartDynamicBatch(const VertexChannelBindings& bindings, std::uint32_t channelMask,
        std::uint32_t maxVertices, std::uint32_t maxIndices, std::int32_t topology);
    virtual std::int32_t AppendDynamicBatchMesh(const VertexBufferData& vertexData, const Matrix4x4f& matrix,
        std::uint32_t firstVertex, std::uint32_t vertexCount, const IndexBufferData& indexData,
        std::uint32_t indexByteOffset, std::uint32_t indexCount);
    virtual void DrawDynamicBatch(std::int32_t transformType);
    virtual void CountBatchedDraws(std::int32_t triangles, std::int32_t vertices, std::int32_t drawCalls);
    virtual void* CreateGpuSkin() = 0;
    virtual void DestroyGpuSkin(void* skin) = 0;
    virtual void RunGpuSkin(void* skin, VBO* destination) = 0;
    virtual void SetGpuSkinSource(void* skin, std::int32_t vertexCount, std::uint32_t channelMask,
        std::int32_t stride, VBO* source, std::int32_t bonesPerVertex) = 0;
    virtual void SetGpuSkinBones(void* skin, std::int32_t boneCount, const Matrix4x4f* bones) = 0;

    // Render surfaces ---------------------------------------------------------------------------
    virtual RenderSurfaceHandle CreateColorSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
        std::int32_t samples, std::int32_t volumeDepth, std::int32_t dimension, std::int32_t format, std::uint32_t flags) = 0;
    virtual RenderSurfaceHandle CreateDepthSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
        std::int32_t samples, std::int32_t dimension, std::int32_t depthFormat, std::uint32_t flags) = 0;
    virtual void DestroySurface(RenderSurfaceHandle& handle) = 0;
    virtual void SetRenderTargets(std::int32_t count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
        std::int32_t mipLevel, std::int32_t face) = 0;
    virtual void SetRenderTargetsWithFlags(std::int32_t count, RenderSurfaceHandle* colorSurfaces,
        RenderSurfaceHandle depthSurface, std::int32_t mipLevel, std::int32_t face, std::uint32_t flags);
    virtual void ResolveSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardSurfaceContents(RenderSurfaceHandle handle) = 0;
    virtual void ReservedCameraHook();
    virtual void ReservedLightPrePassHook();
    virtual void ReservedSurfaceHook();
    virtual RenderSurfaceHandle GetCurrentColorSurface() = 0;
    virtual RenderSurfaceHandle GetCurrentDepthSurface() = 0;
    virtual void GetSurfaceSize(RenderSurfaceHandle handle, std::int32_t& width, std::int32_t& height) = 0;
    virtual bool SupportsRenderTextureSize(std::int32_t width, std::int32_t height) const;
    virtual void SetRenderSurfaceHint(std::int32_t hint);

    // Texture IDs and texture upload ----------------------------------------------------------------
    // Safe from any thread: the first ID handed out is 11, IDs are never reused.
    virtual std::int32_t NewTextureID();
    virtual void ReleaseTextureID(std::int32_t textureID);
    virtual std::int32_t MapTextureIDForUpload(std::int32_t textureID);
    virtual void BindNativeTexture(std::int32_t textureID, std::uint32_t glName);
    virtual void LoadTexture2D(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data,
        std::int32_t dataSize, std::int32_t width, std::int32_t height, std::int32_t format, std::int32_t mipCount,
        std::uint32_t uploadFlags, std::int32_t masterTextureLimit, std::int32_t usageMode, std::int32_t colorSpace) = 0;
    virtual void LoadTexture2DRegion(std::int32_t textureID, std::int32_t mipLevel, std::int32_t x, std::int32_t y,
        std::int32_t width, std::int32_t height, std::int32_t format, const std::uint8_t* data, std::int32_t colorSpace) = 0;
    // dataSize: the bytes of one face (the six faces follow each other).
    virtual void LoadTextureCube(std::int32_t textureID, std::int32_t dimension, const std::uint8_t* data,
        std::int32_t dataSize, std::int32_t size, std::int32_t format, std::int32_t mipCount, std::uint32_t uploadFlags,
        std::int32_t colorSpace) = 0;
    virtual void LoadTexture3D(std::int32_t textureID, const std::uint8_t* data, std::int32_t width, std::int32_t height,
        std::int32_t depth, std::int32_t format, std::int32_t mipCount, std::uint32_t uploadFlags) = 0;
    virtual void FreeTexture(std::int32_t textureID) = 0;

    // Frame ------------------------------------------------------------------------------------
    virtual bool PresentsImmediately() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual bool IsDeviceUsable() const = 0;
    virtual bool OnDeviceUnusable();
    virtual void ReservedFrameHook();
    virtual bool ReservedFrameQueryHook();
    virtual void WaitForGpu() = 0;
    virtual std::uint32_t AfterSkinJobs();
    virtual std::uint32_t PlaceFence();
    virtual void WaitFence(std::uint32_t fence);
    virtual void ReservedFenceHook0();
    virtual void ReservedFenceHook1();

    // Immediate-mode geometry ---------------------------------------------------------------------
    virtual void ImmVertex(float x, float y, float z) = 0;
    virtual void ImmNormal(float x, float y, float z) = 0;
    virtual void ImmColor(float r, float g, float b, float a) = 0;
    virtual void ImmTexCoordAll(float x, float y, float z) = 0;
    virtual void ImmTexCoord(std::int32_t unit, float x, float y, float z) = 0;
    virtual void ImmBegin(std::int32_t topology) = 0;
    virtual void ImmEnd() = 0;

    // Read-back and draw preparation -----------------------------------------------------------------
    // Reads RGBA8 pixels of the current target; false (nothing read) when the rectangle does not
    // lie inside the target or GL reports an error.
    virtual bool ReadScreenPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
        std::uint8_t* rgba8Destination) = 0;
    virtual bool ReadPixelsInto(ImageView& image, std::int32_t x, std::int32_t y, std::int32_t width,
        std::int32_t height, std::int32_t destX, std::int32_t destY) = 0;
    virtual void CopyFramebufferToTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface,
        std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    virtual void PrepareDrawCall(bool immediate) = 0;
    virtual void ReservedDrawHook();
    virtual bool TexGenNeedsPosition(std::int32_t unit) const = 0;
    virtual bool TexGenNeedsNormal(std::int32_t unit) const = 0;
    virtual bool AnyTexGenNeedsPosition() const = 0;
    virtual bool AnyTexGenNeedsNormal() const = 0;
    virtual void ReservedTexGenHook();

    // Statistics -----------------------------------------------------------------------------------
    virtual void ClearDrawStats();
    virtual void StartDrawStats();
    virtual void StopDrawStats();
    virtual void SaveDrawStats();
    virtual void RestoreDrawStats();
    virtual void ReservedStatsHook();

    // Device resources ------------------------------------------------------------------------------
    virtual void RecreateResources() = 0;
    virtual std::int32_t DefaultColorTargetFormat();
    virtual std::int32_t DefaultHdrTargetFormat();
    virtual std::int32_t ReservedQueryHook();
    virtual std::uint32_t LookupGLTexture(std::int32_t textureID);

    // Eighteen hooks without callers in this system.
    virtual void ReservedHook0();
    virtual void ReservedHook1();
    virtual void ReservedHook2();
    virtual void ReservedHook3();
    virtual void ReservedHook4();
    virtual void ReservedHook5();
    virtual void ReservedHook6();
    virtual void ReservedHook7();
    virtual void ReservedHook8();
    virtual void ReservedHook9();
    virtual void ReservedHook10();
    virtual void ReservedHook11();
    virtual void ReservedHook12();
    virtual void ReservedHook13();
    virtual void ReservedHook14();
    virtual void ReservedHook15();
    virtual void ReservedHook16();
    virtual void ReservedHook17();

    virtual void ResetTextureUnitCache();

    // Non-virtual state access ----------------------------------------------------------------------
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    const BuiltinParamIndices& GetBuiltinParamIndices(int shaderType) const { return *m_BuiltinParamIndices[shaderType]; }
    std::int32_t GetRenderer() const { return m_Renderer; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    // 0 no depth buffer, 1 16-bit, 2 deeper.
    std::int32_t GetDepthBufferFormat() const { return m_DepthBufferFormat; }
    void SetDepthBufferFormat(std::int32_t format) { m_DepthBufferFormat = format; }
    std::int32_t GetReservedIntegerValue() const { return m_ReservedIntegerValue; }

    // Vertex buffers created through CreateVBO link themselves here; RecreateResources walks it.
    void LinkVBO(VBOListNode& node);
    static void UnlinkVBO(VBOListNode& node);
    const VBOListNode& GetVBOList() const { return *m_VBOList; }
    // After a context loss: Recreate on every listed buffer in list order, then on the dynamic
    // buffer when there is one.
    void RecreateVertexBuffers(DynamicVBO* dynamicVBO);

    static const int kShaderTypeCount = 6;
    // Indices one static batch can hold; callers keep their runs within it.
    static const std::int32_t kStaticBatchIndexCapacity = 49152;
    static std::int32_t GetStaticBatchIndexCapacity() { return kStaticBatchIndexCapacity; }
    bool IsStaticBatchActive() const { return m_StaticBatch.active; }
    bool IsDynamicBatchActive() const { return m_DynamicBatch.active; }
    // The indices of the open (or last) static batch, for tests and diagnostics.
    const std::uint16_t* GetStaticBatchIndices() const { return m_StaticBatch.indices; }
    std::int32_t GetStaticBatchIndexCount() const { return m_StaticBatch.indexCount; }
    // What the open dynamic batch has written into its chunk so far.
    const std::uint16_t* GetDynamicBatchIndices() const { return m_DynamicBatch.indexStart; }
    const std::uint8_t* GetDynamicBatchVertices() const { return m_DynamicBatch.vertexStart; }
    std::int32_t GetDynamicBatchIndexCount() const { return m_DynamicBatch.indexCount; }
    std::int32_t GetDynamicBatchVertexCount() const { return m_DynamicBatch.vertexCount; }

protected:
    // The open static batch. Only indices are copied: the meshes share one vertex buffer (the
    // combined mesh's), so the batch draws one custom index list over it.
    struct StaticBatchRecord
    {
        bool active = false;
        std::uint64_t startTime = 0;
        VertexChannelBindings bindings;
        std::int32_t indexCount = 0;
        std::int32_t vertexCount = 0;
        std::int32_t meshCount = 0;
        std::int32_t topology = 0;
        std::uint32_t minVertex = 0xFFFFFFFFu;
        std::uint32_t maxVertex = 0;
        // kStaticBatchIndexCapacity entries, allocated on first use, freed with the device.
        std::uint16_t* indices = nullptr;
    };
    // The open dynamic batch: vertices are transformed to world space on the CPU into a chunk of
    // the dynamic buffer, indices rebased onto the chunk.
    struct DynamicBatchRecord
    {
        bool active = false;
        std::uint64_t startTime = 0;
        VertexChannelBindings bindings;
        std::uint32_t channelMask = 0;
        std::int32_t maxVertices = 0;
        std::int32_t maxIndices = 0;
        std::int32_t vertexCount = 0;
        std::int32_t indexCount = 0;
        std::int32_t meshCount = 0;
        std::int32_t topology = 0;
        std::int32_t stride = 0;
        std::uint8_t* vertexWrite = nullptr;
        std::uint16_t* indexWrite = nullptr;
        std::uint8_t* vertexStart = nullptr;
        std::uint16_t* indexStart = nullptr;
    };
    // Statistics of one drawn batch.
    void CountBatch(std::uint64_t startTime, std::int32_t meshCount, std::int32_t topology, std::int32_t indexCount,
        std::int32_t vertexCount);

    StaticBatchRecord m_StaticBatch;
    DynamicBatchRecord m_DynamicBatch;

    // Construction of the base part; also run again by a device after its own set-up.
    void ResetBaseState();

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    RenderTexture* m_ActiveRenderTexture;
    const BuiltinParamIndices* m_BuiltinParamIndices[kShaderTypeCount];
    BuiltinParamIndices m_DefaultParamIndices;
    std::int32_t m_Renderer;
    bool m_UsesOpenGLTextureCoords;
    bool m_UsesHalfTexelOffset;
    std::int32_t m_DepthBufferFormat;
    VBOListNode* m_VBOList;
    std::int32_t m_ReservedIntegerValue;
    // The skin jobs queued between BeginSkinJobs and WaitSkinJobs (made on first use).
    struct SkinJobBatch* m_SkinJobs;
};

// Installed device (null before start-up).
GfxDevice* GetGfxDevice();
GfxDevice* GetGfxDeviceAlias();
GfxDevice* GetGfxDeviceOrOverride();
bool HasGfxDevice();
void InstallGfxDevice(GfxDevice* device);

// Start-up: asks the shell's factory for a device, installs it, finishes the capability record.
// When the shell gives no device it prints kGfxDeviceInitializationFailedMessage and returns
// false; the shell then stops start-up.
bool InitializeGraphicsDevice();

// The host clock that times draws and batches (monotonic nanoseconds here).
std::uint64_t ReadHostClockTicks();

// The text the shell prints when InitializeGraphicsDevice fails.
extern const char* const kGfxDeviceInitializationFailedMessage;
