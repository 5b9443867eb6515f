#pragma once
// Our layer for the procedural-texture kit: a linker that joins packages into one block of linked
// data, and handles that render the linked outputs into pixel buffers.
//
// Packages are a small format of our own (little-endian):
//   "OSBP", u32 version 1, u32 input count, u32 output count, then each input
//   { u32 identifier, u32 kind (0-3 float with 1-4 components, 4 integer, 5 image), f32 default[4],
//     u8 name length, name bytes } and each output
//   { u32 identifier, u32 generator, u32 input identifier, f32 parameters[8] }.
// Generators: 0 a solid colour taken from the input (its four components), 1 a vertical gradient
// from parameters 0-3 (bottom) to 4-7 (top), 2 a checker of 8 x 8 pixel squares in the two colours
// of the parameters, 3 grey value noise seeded by the input (usually "$randomseed"), 4 the image
// of an image input, scaled to the output size (nearest pixel; transparent black while the handle
// has no image for it).
// Every count, length and offset is checked; a package that does not parse is refused whole.
//
// Identifiers are unique within one linker: pushing a package whose identifiers are already taken
// gives them new ones and reports each change through the identifier callback (kind 0 outputs,
// kind 1 inputs). The output shuffle makes a new output whose four channels come from channels of
// existing outputs, optionally remapped from [0, 1] to [low, high]. Linking keeps the selected
// outputs (all of them when none was selected) and every input, with the constants fixed.
//
// Handles render at the size the "$outputsize" input gives (log2 of width and height in its first
// two components; 8, that is 256, when there is none), all mip levels one after another, four
// bytes per pixel in the channel order of the shuffle; an output shuffled to the PVRTC pixel format
// is rendered the same way and encoded (4 bits per pixel, each level at least 8 x 8 pixels' worth
// of blocks). The other compressed pixel formats are refused as unsupported.
//
// Each operation can be made to fail for tests (substanceKitSetFailure); nothing else is global.
// The layer is not thread-safe per object: a linker or handle is used by one thread at a time.

#include <cstddef>
#include <cstdint>

struct SubstanceEngineContext;
struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceHandle;

enum SubstanceResult
{
    kSubstanceSuccess = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceInvalidData = 2,
    kSubstanceNotFound = 3,
    kSubstanceIndexOutOfRange = 4,
    kSubstanceOutOfMemory = 5,
    kSubstanceUnsupported = 6,
    kSubstanceInjectedFailure = 7,
};
const char* substanceResultText(int result);

// The operations, for the failure switch.
enum SubstanceKitOperation
{
    kSubstanceOpLinkerContextInit,
    kSubstanceOpLinkerSetCallback,
    kSubstanceOpLinkerHandleInit,
    kSubstanceOpPushAssemblyMemory,
    kSubstanceOpOutputShuffle,
    kSubstanceOpInputConstant,
    kSubstanceOpSelectOutputs,
    kSubstanceOpLink,
    kSubstanceOpHandleInit,
    kSubstanceOpInputDescription,
    kSubstanceOpRender,
    kSubstanceOpCount
};
// While set, the operation answers kSubstanceInjectedFailure.
void substanceKitSetFailure(SubstanceKitOperation operation, bool fail);
void substanceKitClearFailures();

constexpr unsigned kSubstanceLinkerApiVersion = 0x10001;
constexpr int kSubstanceLinkerTarget = 19;
constexpr int kSubstanceCallbackIdentifierChanged = 4;
// Kit pixel formats.
constexpr int kSubstancePixelRGBA8 = 0;
constexpr int kSubstancePixelDXT5 = 17;
constexpr int kSubstancePixelPVRTC4 = 7;
constexpr int kSubstancePixelETC1 = 11;

typedef void (*SubstanceIdentifierCallback)(SubstanceLinkerHandle* handle, unsigned kind, unsigned oldIdentifier,
    unsigned newIdentifier);

struct SubstanceShuffleChannel
{
    std::uint32_t sourceOutput;
    std::int32_t sourceChannel;
    float low;
    float high;
};
struct SubstanceShuffleBlock
{
    SubstanceShuffleChannel channels[4];
    std::int32_t useLevels;
};

struct SubstanceInputDescription
{
    std::uint32_t identifier;
    std::uint32_t kind;
    float defaultValue[4];
};

int substanceEngineContextInit(SubstanceEngineContext** context);
int substanceEngineContextRelease(SubstanceEngineContext* context);

int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned apiVersion, int target);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, int slot, SubstanceIdentifierCallback callback);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);
int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, std::size_t size);
int substanceLinkerHandleCreateOutputCompShuffle(SubstanceLinkerHandle* handle, std::uint32_t* newOutput, int pixelFormat,
    int reserved0, int reserved2, const SubstanceShuffleBlock* block);
int substanceLinkerHandleSetInputConstant(SubstanceLinkerHandle* handle, std::uint32_t input, const float value[4]);
// mode 2: clear the selection; mode 1: select `output`.
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, std::uint32_t output);
// The linked data stays valid until the linker handle is released or links again.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, std::size_t* size);

int substanceHandleInit(SubstanceHandle** handle, SubstanceEngineContext* context, const void* data, std::size_t size,
    void* reserved);
int substanceHandleRelease(SubstanceHandle* handle);
// kSubstanceIndexOutOfRange past the last input.
int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDescription* description);
int substanceHandleSetInputFloat(SubstanceHandle* handle, unsigned index, const float value[4]);
// Gives an image input its pixels (RGBA, 4 bytes each, width x height, at most 4096 on a side);
// the handle keeps a copy. Inputs of other kinds are refused.
int substanceHandleSetInputImage(SubstanceHandle* handle, unsigned index, const void* pixels, int width, int height);
int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned* count);
int substanceHandleGetOutputIdentifier(SubstanceHandle* handle, unsigned index, std::uint32_t* identifier);
// The rendered size (width, height) of the handle's outputs.
int substanceHandleGetOutputSize(SubstanceHandle* handle, int* width, int* height);
// Renders the output into `pixels` (all levels, 4 bytes per pixel): `capacity` must hold them.
int substanceHandleRenderOutput(SubstanceHandle* handle, std::uint32_t output, int mipCount, void* pixels,
    std::size_t capacity);

// PVRTC at 4 bits per pixel: the bytes of one level, and the encoder the handles use (width and
// height powers of two; `out` holds PvrtcLevelBytes).
std::size_t PvrtcLevelBytes(int width, int height);
void EncodePvrtc4(const std::uint8_t* rgba, int width, int height, std::uint8_t* out);

// Writes a package of our format (tests, the data builder and the fuzz target use it).
struct SubstancePackageInput
{
    std::uint32_t identifier;
    std::uint32_t kind;
    float defaultValue[4];
    const char* name;
};
struct SubstancePackageOutput
{
    std::uint32_t identifier;
    std::uint32_t generator;
    std::uint32_t input;
    float parameters[8];
};
std::size_t substanceWritePackage(const SubstancePackageInput* inputs, std::size_t inputCount,
    const SubstancePackageOutput* outputs, std::size_t outputCount, std::uint8_t* buffer, std::size_t capacity);
