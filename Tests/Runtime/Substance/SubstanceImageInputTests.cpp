// Image inputs of procedural materials (the table of one entry per image input, its references, a
// texture's pixels generated into an output and a queued change of the image) and compressed
// output: the kit's PVRTC blocks decoded by the engine's own decoder, and a compressed texture
// sampled on the device.

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Textures/Image/ImageDecompression.h"
#include "Tests/Runtime/Substance/SubstanceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
using namespace substest;

std::vector<std::uint8_t> Colours(std::initializer_list<std::uint32_t> rgba)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t c : rgba)
        for (int shift : { 24, 16, 8, 0 })
            bytes.push_back(std::uint8_t(c >> shift));
    return bytes;
}

const std::uint8_t* Texel(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
}

void ExpectColour(const std::uint8_t* texel, std::uint32_t rgba, int tolerance, const char* where)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(texel[c], int((rgba >> (24 - 8 * c)) & 0xFF), tolerance) << where << " channel " << c;
}

using SubstanceImageInputTest = SubstanceTest;

TEST_F(SubstanceImageInputTest, TheTableHasOneEntryPerImageInputWithItsResolvedTexture)
{
    System().SetWorkerPaused(true);
    SubstanceArchive* package = NewPackage(ImagePackage());
    Texture2D* image = PixelTexture(2, 2, Colours({ 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF }));
    ProceduralMaterial* material = NewMaterial(package, { 12 });
    ProceduralTexture* wrongClass = NewProceduralTexture(13);
    std::vector<SubstanceInput>& inputs = material->GetInputs();
    inputs.insert(inputs.begin() + 1, MakeImageInput("first", 3, image->GetInstanceID()));
    inputs.push_back(MakeImageInput("missing", 3, 987654));
    inputs.push_back(MakeImageInput("procedural", 3, wrongClass->GetInstanceID()));
    material->ResolveReferences(false);

    struct Case
    {
        const char* input;
        const Texture2D* source;
        std::int32_t storedReference;
    };
    // In input order; a reference that does not resolve to a Texture2D is cleared.
    const Case cases[] = {
        { "first", image, image->GetInstanceID() },
        { "missing", nullptr, 0 },
        { "procedural", nullptr, 0 },
    };
    ASSERT_EQ(material->GetImageInputs().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        EXPECT_EQ(material->GetImageInputs()[i].source, c.source) << c.input;
        ASSERT_NE(material->FindInput(c.input), nullptr) << c.input;
        EXPECT_EQ(material->FindInput(c.input)->texture, c.storedReference) << c.input;
        EXPECT_EQ(material->FindImageCopy(*material->FindInput(c.input)) != nullptr, c.source != nullptr) << c.input;
    }
    // The working copy holds the texture's pixels; resolving again reuses the entries.
    const SubstanceImageInput* copy = material->FindImageCopy(*material->FindInput("first"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->copy->GetWidth(), 2);
    EXPECT_EQ(copy->copy->GetImageData()[4 + 1], 0xFF);  // the second texel is green
    material->ResolveReferences(false);
    EXPECT_EQ(material->GetImageInputs().size(), std::size(cases));

    // A value set directly stores the new reference and copies the new texture; the clone shares
    // the inputs but makes its own table.
    Texture2D* other = PixelTexture(1, 1, Colours({ 0x808080FF }));
    SubstanceInputValue value;
    value.texture = other->GetInstanceID();
    material->SetInputDirect("first", value);
    EXPECT_EQ(material->FindInput("first")->texture, other->GetInstanceID());
    ASSERT_NE(material->FindImageCopy(*material->FindInput("first")), nullptr);
    EXPECT_EQ(material->FindImageCopy(*material->FindInput("first"))->copy->GetWidth(), 1);
    ProceduralMaterial* clone = material->Clone();
    m_Materials.push_back(clone);
    EXPECT_EQ(clone->GetImageInputs().size(), std::size(cases));
    EXPECT_EQ(clone->GetImageInputs()[0].source, other);
}

TEST_F(SubstanceImageInputTest, ATexturesPixelsAreGeneratedAndAQueuedImageReplacesThem)
{
    SubstanceArchive* package = NewPackage(ImagePackage());
    // Bottom row red, green; top row blue, white.
    Texture2D* image = PixelTexture(2, 2, Colours({ 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF }));
    ProceduralMaterial* material = NewMaterial(package, { 12 }, 0);
    material->GetInputs().push_back(MakeImageInput("pattern", 3, image->GetInstanceID()));
    material->ResolveReferences(false);
    ProceduralTexture* texture = material->GetTextures()[0];
    System().QueueFullGeneration(*material);
    System().WaitForLoadBatch(nullptr);
    ASSERT_FALSE(material->IsBroken());
    ASSERT_EQ(texture->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    ASSERT_EQ(texture->GetDataWidth(), 16);
    std::vector<std::uint8_t> texels = Sample(texture);
    ASSERT_EQ(texels.size(), 16u * 16u * 4u);
    ExpectColour(Texel(texels, 16, 0, 0), 0xFF0000FF, 1, "bottom left");
    ExpectColour(Texel(texels, 16, 15, 0), 0x00FF00FF, 1, "bottom right");
    ExpectColour(Texel(texels, 16, 0, 15), 0x0000FFFF, 1, "top left");
    ExpectColour(Texel(texels, 16, 15, 15), 0xFFFFFFFF, 1, "top right");

    // Another image, queued against the handle: the next generation shows it.
    Texture2D* yellow = PixelTexture(1, 1, Colours({ 0xFFFF00FF }));
    SubstanceInputValue value;
    value.texture = yellow->GetInstanceID();
    material->SetInputQueued("pattern", value);
    material->RebuildTextures();
    System().WaitForLoadBatch(nullptr);
    EXPECT_EQ(material->FindInput("pattern")->texture, yellow->GetInstanceID());
    texels = Sample(texture);
    ExpectColour(Texel(texels, 16, 0, 0), 0xFFFF00FF, 1, "yellow bottom left");
    ExpectColour(Texel(texels, 16, 15, 15), 0xFFFF00FF, 1, "yellow top right");
}

// PVRTC blocks of the kit, decoded by the engine's software decoder: the error each kind of image
// may show. A wrong bit, word order or colour form gives errors far above these.
TEST(SubstanceCompressedOutput, TheKitsBlocksDecodeCloseToTheImage)
{
    struct Case
    {
        const char* name;
        int width, height;
        std::function<std::uint32_t(int x, int y)> rgba;
        double meanError;
        int maxError;
    };
    auto noise = [](int x, int y) { return std::uint32_t((x * 7919 + y * 104729) * 2654435761u); };
    const Case cases[] = {
        { "solid", 16, 16, [](int, int) { return 0xFF8000FFu; }, 4.5, 8 },
        { "solid translucent", 8, 8, [](int, int) { return 0x40C08080u; }, 10.0, 20 },
        // Ramps up and back down: the format blends across the image's edges, as a tiling texture.
        { "horizontal ramp", 32, 8, [](int x, int) { return std::uint32_t(std::min(x, 32 - x) * 15) << 24 | 0x20FFu; }, 6.0, 24 },
        { "vertical ramp", 8, 32, [](int, int y) { return std::uint32_t(std::min(y, 32 - y) * 15) << 8 | 0x40FF00FFu; }, 6.0, 24 },
        { "small level", 2, 2, [](int, int) { return 0x204060FFu; }, 4.5, 8 },
        { "one pixel", 1, 1, [](int, int) { return 0xC0C0C0FFu; }, 4.5, 8 },
        { "noise", 16, 16, [&](int x, int y) { return noise(x, y) | 0xFF; }, 70.0, 255 },
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> image(std::size_t(c.width) * c.height * 4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (int k = 0; k < 4; ++k)
                    image[(std::size_t(y) * c.width + x) * 4 + k] = std::uint8_t(c.rgba(x, y) >> (24 - 8 * k));
        ASSERT_EQ(PvrtcLevelBytes(c.width, c.height), std::size_t(MipLevelsByteSize(c.width, c.height, kTexFormatPVRTC_RGBA4, 1)))
            << c.name;
        std::vector<std::uint8_t> blocks(PvrtcLevelBytes(c.width, c.height));
        EncodePvrtc4(image.data(), c.width, c.height, blocks.data());
        std::vector<std::uint8_t> decoded(image.size());
        ASSERT_TRUE(DecompressCompressedImage(kTexFormatPVRTC_RGBA4, c.width, c.height, blocks.data(), c.width, c.height,
            decoded.data())) << c.name;
        double total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < image.size(); ++i)
        {
            const int error = std::abs(int(image[i]) - int(decoded[i]));
            total += error;
            worst = std::max(worst, error);
        }
        EXPECT_LE(total / double(image.size()), c.meanError) << c.name;
        EXPECT_LE(worst, c.maxError) << c.name;
    }
}

TEST_F(SubstanceImageInputTest, ACompressedOutputSamplesItsColourOnTheDevice)
{
    SubstanceArchive* package = NewPackage(ColourPackage(0, 0, 0));
    ProceduralMaterial* material = NewMaterial(package, { 10, 11 }, 0, Value(1.0f, 0.5f, 0.0f, 1.0f));
    ProceduralTexture* solid = material->GetTextures()[0];
    ProceduralTexture* gradient = material->GetTextures()[1];
    for (ProceduralTexture* texture : { solid, gradient })
    {
        texture->SetStoredFormat(0);
        texture->ThreadAwake();
        ASSERT_EQ(texture->GetOutputFormat(), kTexFormatPVRTC_RGBA4);
    }
    System().QueueFullGeneration(*material);
    System().WaitForLoadBatch(nullptr);
    ASSERT_EQ(solid->GetUploadState(), ProceduralTexture::kGeneratedUploaded);
    EXPECT_EQ(solid->GetCurrentFormat(), kTexFormatPVRTC_RGBA4);
    EXPECT_EQ(solid->CountMipmaps(), 5);
    const std::vector<std::uint8_t> texels = Sample(solid);
    ASSERT_EQ(texels.size(), 16u * 16u * 4u);
    for (int at : { 0, 7 * 16 + 9, 255 })
        ExpectColour(texels.data() + at * 4, 0xFF8000FF, 5, "solid");
    // The gradient runs from black at the bottom to white at the top.
    const std::vector<std::uint8_t> ramp = Sample(gradient);
    ASSERT_EQ(ramp.size(), 16u * 16u * 4u);
    EXPECT_NEAR(Texel(ramp, 16, 8, 3)[0], 56, 16);
    EXPECT_NEAR(Texel(ramp, 16, 8, 8)[0], 136, 16);
    EXPECT_NEAR(Texel(ramp, 16, 8, 12)[0], 199, 16);
}
} // namespace
