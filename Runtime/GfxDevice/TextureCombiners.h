#pragma once
// Texture-stage combiners: how one fixed-function texture stage combines its texture with the
// result of the stage before. The shader language encodes each stage into two 32-bit words (one
// for colour, one for alpha); the ES 2.0 device generates shader code from them and the ES 1.1
// device applies them with texture environments.
//
// Layout of a TextureCombiner word:
//   bits  0-1   source of argument B        bits 16-17  source of argument A
//   bits  2-7   operand of argument B       bits 18-23  operand of argument A
//   bits  8-15  operation (bit 15 clear)    bits 24-31  scale (1, 2 or 4)
// With bit 15 set the operation field is a three-argument form:
//   bits  8-9   source of argument C
//   bits 11-12  argument C's operand is 1 + 2 * this field
//   bits 13-14  kind: 0 lerp, 1 multiply-add, 2 unsupported, 3 multiply-subtract

#include "External/tintcraft/Library/ShaderParserValues.h"

#include <cstdint>

typedef std::uint32_t TextureCombiner;

// Texture-coordinate generation of a stage.
enum TexGenMode : std::int32_t
{
    kTexGenNone = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,      // object linear
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
    kTexGenCount = 6
};

// Where an argument comes from.
enum CombinerSource : std::int32_t
{
    kCombinerSourcePrevious = 0, // the stage before (the vertex colour in stage 0)
    kCombinerSourceTexture = 1,
    kCombinerSourceConstant = 2,
    kCombinerSourcePrimary = 3   // the interpolated vertex colour
};

// Which part of the source an argument takes.
enum CombinerOperand : std::int32_t
{
    kCombinerOperandColor = 0,
    kCombinerOperandAlpha = 1,
    kCombinerOperandOneMinusColor = 2,
    kCombinerOperandOneMinusAlpha = 3
};

// Decoded operations (the two-argument ones are also the values of the operation field).
enum CombinerOperation : std::int32_t
{
    kCombinerReplace = 0,     // A
    kCombinerModulate = 1,    // A * B
    kCombinerAdd = 2,         // A + B
    kCombinerAddSigned = 3,   // A + B - 0.5
    kCombinerSubtract = 4,    // A - B
    kCombinerLerp = 5,        // A * C + B * (1 - C)   (three-argument only)
    kCombinerDot3 = 6,        // dot of the RGB parts
    kCombinerDot3RGBA = 7,
    kCombinerMultiplyAdd = 8, // A * C + B             (three-argument only)
    kCombinerMultiplySub = 9, // A * C - B             (three-argument only)
    kCombinerOperationCount = 10
};

// An argument as the shader language writes it: bits 0-1 the CombinerSource, bit 2 "alpha of",
// bit 3 "one minus". Placed unchanged into the argument's 8-bit field of the word, the two flag
// bits become the operand.
enum
{
    kCombinerArgSourceMask = 3,
    kCombinerArgAlpha = 4,
    kCombinerArgOneMinus = 8
};

// Three-argument kinds of the operation field (bits 5-6 of the field, bit 7 marks the form).
enum
{
    kCombinerThreeArgBit = 0x80,
    kCombinerThreeArgLerp = 0x80,
    kCombinerThreeArgMultiplyAdd = 0xA0,
    kCombinerThreeArgUnsupported = 0xC0,
    kCombinerThreeArgMultiplySub = 0xE0
};

// A stage that is not used.
constexpr TextureCombiner kTextureCombinerUnused = 0xFFFFFFFFu;
// Replace with the texture colour / the texture alpha, scale 1.
constexpr TextureCombiner kDefaultColorCombiner = 0x01010000u;
constexpr TextureCombiner kDefaultAlphaCombiner = 0x01050004u;

// Builds a word from its four 8-bit fields.
constexpr TextureCombiner MakeTextureCombiner(std::uint32_t argA, std::uint32_t argB,
    std::uint32_t operationField, std::uint32_t scale)
{
    return (argB & 0xFFu) | ((operationField & 0xFFu) << 8) | ((argA & 0xFFu) << 16) | ((scale & 0xFFu) << 24);
}

// The word that "Combine colour, alpha" stores for the alpha part: both A and B take the alpha
// of their sources.
constexpr TextureCombiner MakeAlphaCombiner(TextureCombiner combiner)
{
    return combiner | (std::uint32_t(kCombinerArgAlpha) << 16) | std::uint32_t(kCombinerArgAlpha);
}

// Field access.
constexpr std::uint32_t GetCombinerArgA(TextureCombiner c) { return (c >> 16) & 0xFFu; }
constexpr std::uint32_t GetCombinerArgB(TextureCombiner c) { return c & 0xFFu; }
constexpr std::uint32_t GetCombinerOperationField(TextureCombiner c) { return (c >> 8) & 0xFFu; }
constexpr std::uint32_t GetCombinerScale(TextureCombiner c) { return (c >> 24) & 0xFFu; }

// A word taken apart into what the code generators need.
struct DecodedTextureCombiner
{
    int sourceA, operandA;
    int sourceB, operandB;
    int sourceC, operandC;  // three-argument forms only, else -1
    int operation;          // CombinerOperation, or the raw field value when above 9
    int scale;
    bool unsupportedKind;   // three-argument kind 2: decoded as lerp
};

DecodedTextureCombiner DecodeTextureCombiner(TextureCombiner combiner);

// One texture stage of a fixed-function pass, as the shader front end produces it.
struct TextureBinding
{
    std::int32_t texture = -1;              // FastPropertyName ID of the stage's texture
    std::int32_t matrix = -1;               // FastPropertyName ID of the texture matrix, -1 none
    TextureCombiner colorCombiner = kDefaultColorCombiner;
    TextureCombiner alphaCombiner = kDefaultAlphaCombiner;
    ParserVectorValue constantColor;        // four literal zeros unless the source gives one
    bool hasConstantColor = false;          // read by the ES 1.1 device only
};

// The texture stages of a fixed-function pass, as a device keeps them (CreateTextureStageSetup).
// The bindings array belongs to the pass; the set-up only points at it.
struct TextureStageSetup
{
    std::int32_t count;
    const TextureBinding* bindings;
};
