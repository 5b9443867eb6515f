#pragma once
// Value types shared by the graphics devices, the shader-language compiler and everything that
// describes fixed-function render state or vertex layouts. Numeric codes are stored values
// (serialized passes and compiled shaders carry them): never renumber.

#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Render state codes

enum CompareFunction : std::int32_t
{
    kFuncDisabled = 0,  // no test at all
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8,
    kFuncCount = 9
};

enum BlendMode : std::int32_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
    kBlendCount = 11
};

enum BlendOp : std::int32_t
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpCount = 5
};

enum StencilOp : std::int32_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7,
    kStencilOpCount = 8
};

enum CullMode : std::int32_t
{
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
    kCullCount = 3
};

// Colour write mask bits of GfxBlendState::renderTargetWriteMask.
enum ColorWriteMask : std::uint32_t
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15
};

// Clear flags of GfxDevice::Clear.
enum ClearFlags : std::uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearDepthStencil = kGfxClearDepth | kGfxClearStencil,
    kGfxClearAll = kGfxClearColor | kGfxClearDepth | kGfxClearStencil
};

// Which implementation a device is (GfxDevice::GetRenderer).
enum GfxDeviceRenderer : std::int32_t
{
    kGfxRendererOpenGLES = 7,    // OpenGL ES 1.1
    kGfxRendererOpenGLES20 = 8,  // OpenGL ES 2.0
    kGfxRendererOpenGLES30 = 11
};

// ---------------------------------------------------------------------------------------------
// Render state descriptions. They are compared and ordered byte for byte, so the filler bytes
// after the one-byte fields are always zero (the constructors clear the whole record).

struct GfxBlendState
{
    std::int32_t srcBlend;               // BlendMode
    std::int32_t dstBlend;
    std::int32_t srcBlendAlpha;
    std::int32_t dstBlendAlpha;
    std::int32_t blendOp;                // BlendOp
    std::int32_t blendOpAlpha;
    std::uint32_t renderTargetWriteMask; // ColorWriteMask bits
    std::int32_t alphaTest;              // CompareFunction, kFuncDisabled = no alpha test
    std::uint32_t alphaToMask;           // bool in a 32-bit word

    GfxBlendState()
    {
        std::memset(this, 0, sizeof(*this));
        srcBlend = kBlendOne;
        dstBlend = kBlendZero;
        srcBlendAlpha = kBlendOne;
        dstBlendAlpha = kBlendZero;
        blendOp = kBlendOpAdd;
        blendOpAlpha = kBlendOpAdd;
        renderTargetWriteMask = kColorWriteAll;
        alphaTest = kFuncDisabled;
        alphaToMask = 0;
    }
};

struct GfxDepthState
{
    bool depthWrite;
    std::uint8_t padding[3];
    std::int32_t depthFunc; // CompareFunction

    GfxDepthState()
    {
        std::memset(this, 0, sizeof(*this));
        depthWrite = true;
        depthFunc = kFuncLess;
    }
};

struct GfxStencilState
{
    bool stencilEnable;
    std::uint8_t readMask;
    std::uint8_t writeMask;
    std::uint8_t padding;
    std::int32_t stencilFuncFront;    // CompareFunction
    std::int32_t stencilPassOpFront;  // StencilOp
    std::int32_t stencilFailOpFront;
    std::int32_t stencilZFailOpFront;
    std::int32_t stencilFuncBack;
    std::int32_t stencilPassOpBack;
    std::int32_t stencilFailOpBack;
    std::int32_t stencilZFailOpBack;

    GfxStencilState()
    {
        std::memset(this, 0, sizeof(*this));
        stencilEnable = false;
        readMask = 0xFF;
        writeMask = 0xFF;
        stencilFuncFront = kFuncAlways;
        stencilPassOpFront = kStencilOpKeep;
        stencilFailOpFront = kStencilOpKeep;
        stencilZFailOpFront = kStencilOpKeep;
        stencilFuncBack = kFuncAlways;
        stencilPassOpBack = kStencilOpKeep;
        stencilFailOpBack = kStencilOpKeep;
        stencilZFailOpBack = kStencilOpKeep;
    }
};

struct GfxRasterState
{
    std::int32_t cullMode;       // CullMode
    std::int32_t depthBias;      // GL polygon-offset units
    float slopeScaledDepthBias;

    GfxRasterState()
    {
        std::memset(this, 0, sizeof(*this));
        cullMode = kCullBack;
        depthBias = 0;
        slopeScaledDepthBias = 0.0f;
    }
};

static_assert(sizeof(GfxBlendState) == 36, "blend description layout");
static_assert(sizeof(GfxDepthState) == 8, "depth description layout");
static_assert(sizeof(GfxStencilState) == 36, "stencil description layout");
static_assert(sizeof(GfxRasterState) == 12, "raster description layout");

// Byte-wise ordering of descriptions (the device's state-object caches are keyed by it).
template <typename T>
struct GfxStateDescLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// ---------------------------------------------------------------------------------------------
// Vertex channels (what a mesh or dynamic geometry stores per vertex)

enum VertexChannel : std::int32_t
{
    kVertexChannelNone = -1,
    kVertexChannelVertex = 0,    // position, 3 floats
    kVertexChannelNormal = 1,    // 3 floats
    kVertexChannelColor = 2,     // 4 bytes RGBA
    kVertexChannelTexCoord0 = 3, // 2 floats
    kVertexChannelTexCoord1 = 4, // 2 floats
    kVertexChannelTangent = 5,   // 4 floats
    kVertexChannelCount = 6
};

// One bit per VertexChannel.
enum VertexChannelMask : std::uint32_t
{
    kVertexChannelMaskVertex = 1u << kVertexChannelVertex,
    kVertexChannelMaskNormal = 1u << kVertexChannelNormal,
    kVertexChannelMaskColor = 1u << kVertexChannelColor,
    kVertexChannelMaskTexCoord0 = 1u << kVertexChannelTexCoord0,
    kVertexChannelMaskTexCoord1 = 1u << kVertexChannelTexCoord1,
    kVertexChannelMaskTangent = 1u << kVertexChannelTangent,
    kVertexChannelMaskAll = (1u << kVertexChannelCount) - 1
};

// Size in bytes of one element of each channel in dynamic vertex layouts.
inline constexpr std::uint32_t kVertexChannelByteSize[kVertexChannelCount] = { 12, 12, 4, 8, 8, 16 };

// Vertex input slots (what a program or fixed-function pass consumes).
enum VertexInputSlot : std::int32_t
{
    kVertexInputNone = 0,
    kVertexInputVertex = 1,
    kVertexInputColor = 2,
    kVertexInputNormal = 3,
    kVertexInputTexCoord = 4,   // fixed-function coordinate shared by all texture units
    kVertexInputTexCoord0 = 5,  // 5..12: TexCoord0..TexCoord7
    kVertexInputTexCoord1 = 6,
    kVertexInputTexCoord2 = 7,
    kVertexInputTexCoord3 = 8,
    kVertexInputTexCoord4 = 9,
    kVertexInputTexCoord5 = 10,
    kVertexInputTexCoord6 = 11,
    kVertexInputTexCoord7 = 12,
    kVertexInputAttr0 = 13,     // 13..28: generic attributes Attr0..Attr15
    kVertexInputAttr15 = 28,
    kVertexInputCount = 29
};
