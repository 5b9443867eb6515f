#pragma once
// The process-wide record of what the graphics context can do. Every code path that depends on
// the hardware reads this record instead of asking GL.

#include <cstdint>
#include <string>

const int kTexFormatCount = 48;
const int kRTFormatCount = 16;

// Render-target colour format codes (RenderTextureFormat); the capability table covers the first
// kRTFormatCount of them.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
    kRTFormatCode8 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatCode10 = 10,
    kRTFormatRGHalf = 13,
    kRTFormatRHalf = 15,
    kRTFormatCodeCount = 20
};

struct GraphicsCaps
{
    GraphicsCaps();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;
    std::int32_t vendorID = 0;
    std::int32_t rendererID = 0;

    std::int32_t shaderLevel = 5;
    float videoMemoryMB = 16.0f;
    std::int32_t maxLights = 8;
    std::int32_t maxAnisoLevel = 1;
    std::int32_t maxTexUnits = 1;
    std::int32_t maxTexCoords = 1;
    std::int32_t maxTexImageUnits = 1;
    std::int32_t maxTextureSize = 256;
    std::int32_t maxCubeMapSize = 64;
    std::int32_t maxRenderTextureSize = 128;
    std::int32_t maxMRTs = 1;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool supportsForwardPath = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool hasBlendSquare = false;
    bool hasSeparateAlphaBlend = false;
    bool hasBlendSub = false;
    bool hasBlendMinMax = false;

    bool supportsTextureFormat[kTexFormatCount];
    bool supportsRenderTextureFormat[kRTFormatCount];

    bool hasRGTextures = false;
    std::int32_t npotRT = 0; // 0 none, 1 restricted, 2 full
    std::int32_t npot = 0;
    bool hasSRGBReadWrite = false;
    bool hasRenderToTexture = false;
    bool hasRenderToCubemap = false;
    // Volume textures; no OpenGL ES device here has them (tests may set it).
    bool has3DTexture = false;
    // Rendering into volume textures; no OpenGL ES device here can (tests may set it).
    bool hasRenderTo3DTexture = false;
    bool hasStencil = false;
    bool hasRenderTargetStencil = false;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasNativeShadowMap = false;
    bool needsDefaultTargetAtFrameStart = false;
    bool hasTwoSidedStencil = false;
    bool hasVertexHalfFloat = false;
    bool adrenoWorkaround = false;
    bool hasPrePassRenderLoop = false;
    // Directional shadows collected into a screen-space texture by the receivers' collector
    // passes; neither OpenGL ES device has it (tests may set it).
    bool hasShadowCollectorPass = false;
    std::int32_t maxVertexAttribs = 0;
    std::int32_t maxVaryingVectors = 0;
    std::int32_t maxSamples = 0;
    bool skipLowAlphaTest = false;
    bool useStreamingVertexBuffers = false;
    // Sub-rectangle texture uploads are slow on this device: textures updated in pieces (glyph
    // atlases) write their pixel copy and upload it whole instead.
    bool avoidPartialTextureUploads = false;
    bool hasDepth24 = false;
    bool hasVertexArrayObject = false;
    bool hasMapBuffer = false;
    bool hasDebugMarker = false;
    bool hasDiscardFramebuffer = false;
    bool hasHalfFloatLinearFilter = false;
    bool hasAppleMSAA = false;
    bool hasImgMSAA = false;
    bool colorMaskWorkaround = false;
    bool isMali = false;
    bool isAdreno = false;
    bool hasNVNonLinearDepth = false;
    bool hasNVMRT = false;
    bool hasAlphaTestQCOM = false;

    // Flags the OpenGL ES probes set to fixed values; their readers say what each does.
    bool supportsFixedFunction = true;
    bool canGrabFramebuffer = true;
    bool hasGLSL = false;
    bool hasProgramBinaryCache = false;
    bool hasClientMemoryIndices = false;
    bool useSingleMappedStream = false;
    bool hasRuntimeTextureCompression = false;
    bool filtersDepthAndFloatTargets = false;
    bool fullScreenUnavailable = false;
    // Read by rendering (the first three) and by meshes (the last).
    bool renderingFlag0 = false;
    bool renderingFlag1 = false;
    bool renderingFlag2 = false;
    bool meshesFlag = false;

    // Start-up derivation of hasPrePassRenderLoop from the probed values.
    void DeriveRenderPathCaps(std::int32_t physicalMemoryMB);
};

GraphicsCaps& GetGraphicsCaps();
// Restores every field to its program-start default (tests and a re-created context).
void ResetGraphicsCaps();

// Driver version taken from a GL version string: "OpenGL", a word starting with "ES", a word
// starting with a digit, then the driver text after the next blank; "n/a" otherwise.
std::string ExtractDriverVersion(const char* versionString);

// Next power of two at or above the physical memory in megabytes, divided by four.
float EstimateVideoMemoryMB(std::int32_t physicalMemoryMB);
