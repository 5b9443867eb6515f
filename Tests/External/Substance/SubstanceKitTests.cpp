// Our layer for the procedural-texture kit: packages of our format linked and rendered by their
// generators, identifiers renamed when two packages meet in one link, shuffled outputs, fixed
// inputs, hostile package bytes refused at every cut, and the failure switch of every operation.

#include "External/Substance/SubstanceKit.h"
#include "Tests/Common/FuzzSeedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
// The writer is called twice with the same tables: with a null buffer it returns the byte count,
// which sizes the vector, and the second call fills it. Both calls must get identical inputs and
// outputs, or the size would not fit the bytes written. Either table may be empty, as in the
// package with only a bad generator.
std::vector<std::uint8_t> Package(const std::vector<SubstancePackageInput>& inputs,
    const std::vector<SubstancePackageOutput>& outputs)
{
    std::vector<std::uint8_t> bytes(substanceWritePackage(inputs.data(), inputs.size(), outputs.data(), outputs.size(), nullptr, 0));
    substanceWritePackage(inputs.data(), inputs.size(), outputs.data(), outputs.size(), bytes.data(), bytes.size());
    return bytes;
}

// Colour input 1, output size input 2 (8 x 4), seed input 3; solid 10, gradient 11, checker 12,
// noise 13.
std::vector<std::uint8_t> ShowcasePackage()
{
    // An input row holds identifier, type, default value and name; an output row holds identifier,
    // generator, the identifier of the input it reads, and parameters. So { 10, 0, 1, {} } is
    // output 10, made by generator 0 from input 1. Outputs 11 and 12 name input 0, which no row
    // declares, and take their colours from their parameters instead.
    return Package(
        {
            { 1, 3, { 0.2f, 0.4f, 0.6f, 1.0f }, "colour" },
            { 2, 4, { 3.0f, 2.0f, 0.0f, 0.0f }, "$outputsize" },
            { 3, 4, { 7.0f, 0.0f, 0.0f, 0.0f }, "$randomseed" },
        },
        {
            { 10, 0, 1, {} },
            { 11, 1, 0, { 0, 0, 0, 1, 1, 1, 1, 1 } },
            { 12, 2, 0, { 1, 0, 0, 1, 0, 0, 1, 1 } },
            { 13, 3, 3, {} },
        });
}

// Keyed by (kind, old identifier), where the tests read kind 0 as an output and kind 1 as an
// input. The map lives outside the fixture because the callback is a plain function with no
// fixture pointer, so its entries outlast a test until SetUp clears them.
std::map<std::pair<unsigned, unsigned>, unsigned>& Renames()
{
    static std::map<std::pair<unsigned, unsigned>, unsigned> renames;
    return renames;
}
void RecordRename(SubstanceLinkerHandle*, unsigned kind, unsigned oldIdentifier, unsigned newIdentifier)
{
    // A later rename of the same kind and identifier replaces the earlier one, so the map's size
    // counts distinct renamed identifiers, not calls.
    Renames()[{ kind, oldIdentifier }] = newIdentifier;
}

// Gives each test an engine, a linker context and one empty linker. Tests push packages into
// m_Linker, then call LinkAndOpen to get m_Handle, then render; what is to be linked must be set
// up before that call.
class SubstanceKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The failure switches and the rename map are shared by the whole process, so both are
        // reset before the first kit call. A switch left on by an earlier test would otherwise
        // make the calls below fail.
        substanceKitClearFailures();
        Renames().clear();
        ASSERT_EQ(substanceEngineContextInit(&m_Engine), kSubstanceSuccess);
        ASSERT_EQ(substanceLinkerContextInit(&m_Context, kSubstanceLinkerApiVersion, kSubstanceLinkerTarget), kSubstanceSuccess);
        ASSERT_EQ(substanceLinkerContextSetCallback(m_Context, kSubstanceCallbackIdentifierChanged, &RecordRename), kSubstanceSuccess);
        ASSERT_EQ(substanceLinkerHandleInit(&m_Linker, m_Context), kSubstanceSuccess);
    }
    void TearDown() override
    {
        // Switches go off first so that the releases run with no injected failure, even when a
        // test stopped while one was set.
        substanceKitClearFailures();
        // Stays null in tests that never open linked data through the fixture, such as the one for
        // hostile bytes.
        if (m_Handle != nullptr)
            substanceHandleRelease(m_Handle);
        // Released in the reverse order of creation: the linker was made from the context, so it
        // goes before it, and the engine goes after the handle that was opened on it.
        substanceLinkerHandleRelease(m_Linker);
        substanceLinkerContextRelease(m_Context);
        substanceEngineContextRelease(m_Engine);
    }
    // Call it at most once per test: a second call would overwrite m_Handle, and TearDown releases
    // only the last one.
    void LinkAndOpen()
    {
        const void* data = nullptr;
        std::size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceSuccess);
        ASSERT_EQ(substanceHandleInit(&m_Handle, m_Engine, data, size, nullptr), kSubstanceSuccess);
    }
    // Renders one level of an uncompressed output at four bytes per pixel, asking for the size
    // each time. The checks are EXPECT because googletest's ASSERT macros need a function
    // returning void.
    std::vector<std::uint8_t> Render(std::uint32_t output)
    {
        int w = 0, h = 0;
        EXPECT_EQ(substanceHandleGetOutputSize(m_Handle, &w, &h), kSubstanceSuccess);
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        EXPECT_EQ(substanceHandleRenderOutput(m_Handle, output, 1, pixels.data(), pixels.size()), kSubstanceSuccess);
        return pixels;
    }

    SubstanceEngineContext* m_Engine = nullptr;
    SubstanceLinkerContext* m_Context = nullptr;
    SubstanceLinkerHandle* m_Linker = nullptr;
    SubstanceHandle* m_Handle = nullptr;
};

TEST_F(SubstanceKitTest, GeneratorsRenderAtTheOutputSizeAndFollowTheirInputs)
{
    const std::vector<std::uint8_t> package = ShowcasePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), kSubstanceSuccess);
    LinkAndOpen();
    int w = 0, h = 0;
    // The default of $outputsize holds powers of two, not pixels: { 3, 2 } gives 2^3 = 8 by 2^2 =
    // 4.
    substanceHandleGetOutputSize(m_Handle, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);

    // The default colour scaled to bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153 and 1.0
    // * 255 = 255.
    std::vector<std::uint8_t> solid = Render(10);
    for (std::size_t i = 0; i < solid.size(); i += 4)
        ASSERT_TRUE(solid[i] == 51 && solid[i + 1] == 102 && solid[i + 2] == 153 && solid[i + 3] == 255) << i;
    const float red[4] = { 1.0f, 0.0f, 0.0f, 0.5f };
    // The handle addresses inputs by position, not by identifier: index 0 is the input with
    // identifier 1.
    ASSERT_EQ(substanceHandleSetInputFloat(m_Handle, 0, red), kSubstanceSuccess);
    solid = Render(10);
    EXPECT_EQ(solid[0], 255);
    EXPECT_EQ(solid[1], 0);
    // 0.5 * 255 is 127.5, so this expects rounding up to 128 where truncation would give 127.
    EXPECT_EQ(solid[3], 128);

    const std::vector<std::uint8_t> gradient = Render(11);
    // 3 * 8 * 4 = 96 is the first byte of row 3: three full rows of eight pixels, four bytes each.
    EXPECT_LT(gradient[0], gradient[3 * 8 * 4]);  // darker in the first row than in the last
    const std::vector<std::uint8_t> checker = Render(12);
    EXPECT_EQ(checker[0], 255);  // an 8 x 4 image is one square
    // Rendered with the default seed 7. Seed 8 must change the image and going back to 7 must
    // restore each byte, so noise may depend on the seed but not on earlier renders.
    const std::vector<std::uint8_t> noise = Render(13);
    const float seed[4] = { 8.0f, 0, 0, 0 };
    substanceHandleSetInputFloat(m_Handle, 2, seed);
    EXPECT_NE(Render(13), noise);
    const float firstSeed[4] = { 7.0f, 0, 0, 0 };
    substanceHandleSetInputFloat(m_Handle, 2, firstSeed);
    EXPECT_EQ(Render(13), noise);

    // Input descriptions in order, then out of range.
    SubstanceInputDescription description{};
    for (unsigned i = 0; i < 3; ++i)
    {
        ASSERT_EQ(substanceHandleGetInputDesc(m_Handle, i, &description), kSubstanceSuccess);
        // The package declares identifiers 1, 2 and 3 in that order, so index i must describe
        // identifier i + 1; linking may not reorder them.
        EXPECT_EQ(description.identifier, i + 1);
    }
    EXPECT_EQ(substanceHandleGetInputDesc(m_Handle, 3, &description), kSubstanceIndexOutOfRange);
    // Too small a buffer is refused, not written past.
    std::vector<std::uint8_t> small(8 * 4 * 4 - 1);
    // One level needs 8 * 4 * 4 = 128 bytes and the buffer has 127, the nearest size that must be
    // refused.
    EXPECT_EQ(substanceHandleRenderOutput(m_Handle, 10, 1, small.data(), small.size()), kSubstanceInvalidArgument);
}

TEST_F(SubstanceKitTest, APackageMeetingTakenIdentifiersGetsNewOnesAndReportsThem)
{
    const std::vector<std::uint8_t> first = ShowcasePackage();
    // Reuses input 1 and output 10 of the first package on purpose, with green in place of its
    // colour, so the pixels tell which package's input an output reads.
    const std::vector<std::uint8_t> second = Package({ { 1, 3, { 0.0f, 1.0f, 0.0f, 1.0f }, "colour" } }, { { 10, 0, 1, {} } });
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, first.data(), first.size()), kSubstanceSuccess);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, second.data(), second.size()), kSubstanceSuccess);
    // Exactly one input and one output collide. The size is checked before the lookups below
    // because operator[] inserts a zero entry for a key that is absent.
    ASSERT_EQ(Renames().size(), 2u);
    const unsigned input = Renames()[{ 1u, 1u }], output = Renames()[{ 0u, 10u }];
    // Zero is what the lookup yields when no rename of input 1 was reported.
    EXPECT_NE(input, 0u);
    EXPECT_NE(output, 10u);
    LinkAndOpen();
    // Each solid output reads its own package's colour.
    EXPECT_EQ(Render(10)[1], 102);
    // The first package keeps identifier 10 and its green of 102; the second answers to the new
    // identifier with green 255 and red 0. That holds only if its reference to input 1 was renamed
    // together with the input.
    EXPECT_EQ(Render(output)[1], 255);
    EXPECT_EQ(Render(output)[0], 0);
}

TEST_F(SubstanceKitTest, ShuffledOutputsTakeChannelsFromOtherOutputsAndOnlySelectedOutputsAreLinked)
{
    const std::vector<std::uint8_t> package = ShowcasePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), kSubstanceSuccess);
    // Each channel row names a source output, the channel taken from it, and the two levels that 0
    // and 1 map to. { 0, 1 } leaves a value as it is, { 1, 0 } inverts it.
    SubstanceShuffleBlock block{};
    // R from the solid's blue, G from the checker's red, B inverted solid red, A from the solid's red.
    block.channels[0] = { 10, 2, 0.0f, 1.0f };
    block.channels[1] = { 12, 0, 0.0f, 1.0f };
    block.channels[2] = { 10, 0, 1.0f, 0.0f };
    block.channels[3] = { 10, 0, 0.0f, 1.0f };
    block.useLevels = 1;
    std::uint32_t shuffled = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &shuffled, kSubstancePixelRGBA8, 0, 2, &block), kSubstanceSuccess);
    SubstanceShuffleBlock missing = block;
    // One unknown source among four valid rows is enough for the whole shuffle to be refused.
    missing.channels[1].sourceOutput = 999;
    std::uint32_t unused = 0;
    EXPECT_EQ(substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &unused, kSubstancePixelRGBA8, 0, 2, &missing), kSubstanceNotFound);
    // Operation 2 clears the selection and operation 1 adds one output, so the clearing has to
    // come first. The refused request for 4242 must leave the selection alone, which the count of
    // 1 below confirms.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, 2, 0), kSubstanceSuccess);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, 1, shuffled), kSubstanceSuccess);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, 1, 4242), kSubstanceNotFound);
    const float fixed[4] = { 0.2f, 0.4f, 0.6f, 1.0f };
    // The linker takes the input's identifier, 1, while the handle later reaches the same input by
    // index 0.
    ASSERT_EQ(substanceLinkerHandleSetInputConstant(m_Linker, 1, fixed), kSubstanceSuccess);
    LinkAndOpen();
    unsigned count = 0;
    substanceHandleGetOutputCount(m_Handle, &count);
    EXPECT_EQ(count, 1u);
    std::vector<std::uint8_t> pixels(8 * 4 * 4);
    // Output 10 was not selected, so it cannot be rendered by itself, though the shuffle still
    // reads its channels.
    EXPECT_EQ(substanceHandleRenderOutput(m_Handle, 10, 1, pixels.data(), pixels.size()), kSubstanceNotFound);
    // A fixed input keeps its value.
    const float white[4] = { 1, 1, 1, 1 };
    substanceHandleSetInputFloat(m_Handle, 0, white);
    pixels = Render(shuffled);
    // Blue 0.6 gives 153, the checker's red gives 255, inverted red is (1 - 0.2) * 255 = 204, and
    // plain red is 0.2 * 255 = 51. Had the white value been taken, the inverted channel would be 0
    // and the other three 255.
    EXPECT_EQ(pixels[0], 153);
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[2], 204);
    EXPECT_EQ(pixels[3], 51);
}

TEST_F(SubstanceKitTest, HostilePackageBytesAreRefusedWhole)
{
    const std::vector<std::uint8_t> package = ShowcasePackage();
    // Tries each proper prefix, the empty one included, so a reader that stops checking lengths at
    // some field fails here with the cut that exposed it.
    for (std::size_t cut = 0; cut < package.size(); ++cut)
        ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), cut), kSubstanceInvalidData) << cut;
    std::vector<std::uint8_t> hugeCount = package;
    // Sets the four bytes at offset 8 to 0xFF while the package keeps its length, so the claimed
    // count far exceeds the bytes that follow.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xFF;
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, hugeCount.data(), hugeCount.size()), kSubstanceInvalidData);
    // The writer stores generator 9 unchecked; the refusal comes from the push that reads it back.
    const std::vector<std::uint8_t> badGenerator = Package({}, { { 5, 9, 0, {} } });
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, badGenerator.data(), badGenerator.size()), kSubstanceInvalidData);
    // Nothing of the refused packages joined the link.
    const void* data = nullptr;
    std::size_t size = 0;
    // Linking an empty linker is itself an error, which is how the test sees that no refused
    // package was kept. The same call succeeds below once a whole package is pushed.
    EXPECT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceInvalidData);
    // Linked data cut short is refused by the handle.
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), kSubstanceSuccess);
    ASSERT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceSuccess);
    // Steps of 7 sample the cuts, and being odd they fall inside multi-byte fields as well as
    // between them.
    for (std::size_t cut = 0; cut < size; cut += 7)
    {
        SubstanceHandle* handle = nullptr;
        ASSERT_EQ(substanceHandleInit(&handle, m_Engine, data, cut, nullptr), kSubstanceInvalidData) << cut;
        // A refused open leaves the caller's pointer null, so there is no handle to release in
        // this loop.
        EXPECT_EQ(handle, nullptr);
    }
}

TEST_F(SubstanceKitTest, ImageInputsShowTheirPixelsAndCompressedOutputsAreEncoded)
{
    // Colour input 1, size input 2 (4 x 4), image input 3; the image's output 10, the solid 11.
    const std::vector<std::uint8_t> package = Package(
        {
            { 1, 3, { 1, 0, 0, 1 }, "colour" },
            { 2, 4, { 2, 2, 0, 0 }, "$outputsize" },
            { 3, 5, {}, "pattern" },
        },
        { { 10, 4, 3, {} }, { 11, 0, 1, {} } });
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), kSubstanceSuccess);
    // Each channel c copies channel c of the solid output 11, so all three shuffles below carry
    // plain opaque red.
    SubstanceShuffleBlock block{};
    for (int c = 0; c < 4; ++c)
        block.channels[c] = { 11, c, 0, 1 };
    // Creating a shuffle in any of the three formats succeeds; an unsupported format is reported
    // only when that output is rendered.
    std::uint32_t pvrtc = 0, dxt = 0, etc = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &pvrtc, kSubstancePixelPVRTC4, 0, 2, &block), kSubstanceSuccess);
    ASSERT_EQ(substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &dxt, kSubstancePixelDXT5, 0, 2, &block), kSubstanceSuccess);
    ASSERT_EQ(substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &etc, kSubstancePixelETC1, 0, 2, &block), kSubstanceSuccess);
    LinkAndOpen();

    // Without an image the output is transparent black; with one, its nearest pixels.
    EXPECT_EQ(Render(10), std::vector<std::uint8_t>(4 * 4 * 4, 0));
    // Two pixels side by side, stretched to 4 x 4: columns 0 and 1 show the first, columns 2 and 3
    // the second, and all rows are alike.
    const std::uint8_t image[2 * 1 * 4] = { 10, 20, 30, 40, 50, 60, 70, 80 };
    ASSERT_EQ(substanceHandleSetInputImage(m_Handle, 2, image, 2, 1), kSubstanceSuccess);
    const std::vector<std::uint8_t> shown = Render(10);
    EXPECT_EQ(shown[0], 10);
    EXPECT_EQ(shown[3 * 4 + 3], 80);  // the last pixel of the bottom row
    EXPECT_EQ(shown[(3 * 4 + 1) * 4 + 2], 30);  // top row, second pixel
    // A float value does not touch an image input.
    const float values[4] = { 1, 1, 1, 1 };
    // The call reports success although it changes nothing, so callers cannot use the result to
    // tell an image input from a float one.
    ASSERT_EQ(substanceHandleSetInputFloat(m_Handle, 2, values), kSubstanceSuccess);
    EXPECT_EQ(Render(10), shown);

    struct Refusal
    {
        unsigned index;
        const void* pixels;
        int width, height;
        int result;
    };
    const Refusal refusals[] = {
        { 0, image, 2, 1, kSubstanceInvalidArgument },     // not an image input
        { 2, nullptr, 2, 1, kSubstanceInvalidArgument },
        { 2, image, 0, 1, kSubstanceInvalidArgument },
        { 2, image, 4097, 1, kSubstanceInvalidArgument },
        { 9, image, 2, 1, kSubstanceIndexOutOfRange },
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(substanceHandleSetInputImage(m_Handle, r.index, r.pixels, r.width, r.height), r.result) << r.index << " " << r.width;
    // None of the refused calls may have dropped or replaced the image set before.
    EXPECT_EQ(Render(10), shown);

    // PVRTC: three levels of at least 8 x 8 pixels' blocks each; a short buffer is refused.
    const std::size_t bytes = PvrtcLevelBytes(4, 4) + PvrtcLevelBytes(2, 2) + PvrtcLevelBytes(1, 1);
    EXPECT_EQ(bytes, 3u * 32u);
    // The filler makes bytes that the encoder leaves unwritten visible to the checks below.
    std::vector<std::uint8_t> blocks(bytes, 0xEE);
    EXPECT_EQ(substanceHandleRenderOutput(m_Handle, pvrtc, 3, blocks.data(), bytes - 1), kSubstanceInvalidArgument);
    ASSERT_EQ(substanceHandleRenderOutput(m_Handle, pvrtc, 3, blocks.data(), bytes), kSubstanceSuccess);
    std::vector<std::uint8_t> level(32);
    // Encodes the same 4 x 4 red image directly, giving the 32 bytes that the first level of the
    // rendered chain must match.
    EncodePvrtc4(std::vector<std::uint8_t>{ 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                     255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                     255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                     255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255 }.data(),
        4, 4, level.data());
    EXPECT_TRUE(std::equal(level.begin(), level.end(), blocks.begin()));
    // Every word of a solid opaque red: both colours opaque and full red.
    for (std::size_t word = 0; word < bytes; word += 8)
    {
        // A PVRTC word is eight bytes: modulation in the first four, the two colours in the last
        // four, assembled here as little-endian whatever the host's byte order.
        const std::uint32_t colour = std::uint32_t(blocks[word + 4]) | std::uint32_t(blocks[word + 5]) << 8 |
            std::uint32_t(blocks[word + 6]) << 16 | std::uint32_t(blocks[word + 7]) << 24;
        // Bits 15 and 31 mark each colour as opaque. With them set, red is the five bits from 10
        // and from 26, where 31 is full.
        EXPECT_EQ(colour & 0x80008000u, 0x80008000u) << word;
        EXPECT_EQ((colour >> 10) & 0x1F, 31u) << word;
        EXPECT_EQ((colour >> 26) & 0x1F, 31u) << word;
    }
    // The other compressed formats are not made by this layer.
    EXPECT_EQ(substanceHandleRenderOutput(m_Handle, dxt, 1, blocks.data(), bytes), kSubstanceUnsupported);
    EXPECT_EQ(substanceHandleRenderOutput(m_Handle, etc, 1, blocks.data(), bytes), kSubstanceUnsupported);
}

TEST_F(SubstanceKitTest, EveryOperationFailsWhileItsSwitchIsSet)
{
    const std::vector<std::uint8_t> package = ShowcasePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()), kSubstanceSuccess);
    const void* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceSuccess);
    // Copied out of the linker's buffer because the calls below use the linker again and hand it
    // data and size to overwrite.
    const std::vector<std::uint8_t> linked(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    ASSERT_EQ(substanceHandleInit(&m_Handle, m_Engine, linked.data(), linked.size(), nullptr), kSubstanceSuccess);
    SubstanceShuffleBlock block{};
    for (SubstanceShuffleChannel& channel : block.channels)
        channel = { 10, 0, 0, 1 };
    std::vector<std::uint8_t> pixels(8 * 4 * 4);
    // One call per operation, with the arguments kept ready so that the injected failure is what
    // decides the result.
    const std::map<SubstanceKitOperation, std::function<int()>> calls = {
        { kSubstanceOpLinkerContextInit, [] { SubstanceLinkerContext* c = nullptr; return substanceLinkerContextInit(&c, kSubstanceLinkerApiVersion, kSubstanceLinkerTarget); } },
        { kSubstanceOpLinkerSetCallback, [&] { return substanceLinkerContextSetCallback(m_Context, 4, &RecordRename); } },
        { kSubstanceOpLinkerHandleInit, [&] { SubstanceLinkerHandle* h = nullptr; return substanceLinkerHandleInit(&h, m_Context); } },
        { kSubstanceOpPushAssemblyMemory, [&] { return substanceLinkerHandlePushAssemblyMemory(m_Linker, package.data(), package.size()); } },
        { kSubstanceOpOutputShuffle, [&] { std::uint32_t id = 0; return substanceLinkerHandleCreateOutputCompShuffle(m_Linker, &id, 0, 0, 2, &block); } },
        { kSubstanceOpInputConstant, [&] { const float v[4] = {}; return substanceLinkerHandleSetInputConstant(m_Linker, 1, v); } },
        { kSubstanceOpSelectOutputs, [&] { return substanceLinkerHandleSelectOutputs(m_Linker, 2, 0); } },
        { kSubstanceOpLink, [&] { return substanceLinkerHandleLink(m_Linker, &data, &size); } },
        { kSubstanceOpHandleInit, [&] { SubstanceHandle* h = nullptr; return substanceHandleInit(&h, m_Engine, linked.data(), linked.size(), nullptr); } },
        { kSubstanceOpInputDescription, [&] { SubstanceInputDescription d{}; return substanceHandleGetInputDesc(m_Handle, 0, &d); } },
        { kSubstanceOpRender, [&] { return substanceHandleRenderOutput(m_Handle, 10, 1, pixels.data(), pixels.size()); } },
    };
    // A map keeps one entry per key, so an operation left out or listed twice makes the size fall
    // short of the count.
    ASSERT_EQ(calls.size(), std::size_t(kSubstanceOpCount));
    for (const auto& [operation, call] : calls)
    {
        // Only one switch is on at a time and it goes off before the next call, so each failure
        // belongs to the operation named in the message.
        substanceKitSetFailure(operation, true);
        EXPECT_EQ(call(), kSubstanceInjectedFailure) << operation;
        substanceKitSetFailure(operation, false);
    }
    EXPECT_STRNE(substanceResultText(kSubstanceInjectedFailure), substanceResultText(kSubstanceSuccess));
}
// The package fuzz target starts from these packages.
TEST(SubstanceKitSeeds, TheFuzzSeedsAreThePackagesBuiltHere)
{
    CheckOrWriteFuzzSeed("SubstancePackageFuzz", "showcase", ShowcasePackage());
    // The small counterpart to the showcase: one colour input and one solid output that reads it.
    // Editing either package here changes the bytes compared with its seed.
    CheckOrWriteFuzzSeed("SubstancePackageFuzz", "solid", Package({ { 1, 3, { 1, 0, 0, 1 }, "colour" } }, { { 2, 0, 1, {} } }));
}
} // namespace
