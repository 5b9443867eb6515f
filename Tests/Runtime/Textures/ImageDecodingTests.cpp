// PNG and JPEG files decoded into textures and images encoded as PNG: the table of PNG colour
// types and depths (with transparency, interlacing and gamma), JPEG grey and colour, truncated and
// refused files, the placeholder as stored and as sampled by GL, the texture's mip and readable
// settings, and the encoder's formats, row order and failures. Every file is written by the test;
// decoded pixels are compared with a tolerance, never encoded bytes.

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Textures/ImageCodecFixtures.h"
#include "Tests/Runtime/Textures/TextureObjectTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <string>

namespace
{
using codecfixture::JPEGPicture;
using codecfixture::PNGPicture;
using textest::NewTexture;

// The placeholder as the tests expect it, bottom stored row first.
const char* const kQuestionMark[8] = {
    "WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW",
};

// Everything printed on the console while alive.
class ConsoleCapture
{
public:
    // The callback in force before is kept and put back by the destructor, so a capture must not
    // outlive its scope. Captures share one buffer: a second one created while the first is alive
    // would clear the first one's text.
    ConsoleCapture() : m_Previous(GetConsoleCallback())
    {
        // The buffer survives from one capture to the next, so it is emptied before the callback
        // is installed; otherwise a loop that makes a capture per case would see the lines of
        // earlier cases.
        Text().clear();
        SetConsoleCallback(&Record);
    }
    ~ConsoleCapture() { SetConsoleCallback(m_Previous); }
    static const std::string& Get() { return Text(); }

private:
    // The text is static because Record is installed as a plain function and gets no object to
    // write to. Holding it inside a function creates it on first use.
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static void Record(int, const char* format, va_list args)
    {
        // Output of one call is cut at 1023 characters plus the terminator, so a search through
        // Get() cannot find anything beyond that point in a single message.
        char line[1024];
        std::vsnprintf(line, sizeof(line), format, args);
        Text() += line;
    }
    ConsoleCallback m_Previous;
};

// A small deterministic sequence for sample values.
struct Sequence
{
    std::uint32_t state;
    // The 32-bit state wraps by unsigned arithmetic, and the eight lowest bits, which repeat
    // soonest in such a generator, are dropped. The result is a 24-bit value: state 1 gives
    // 1015568748, returned as 3967065. The same seed gives the same samples on every run.
    std::uint32_t Next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

// Widens or narrows a sample to eight bits the way the decoder is expected to. 16-bit samples lose
// their low byte (0x12FF gives 0x12), and smaller depths are stretched to the full range: at depth
// 2 the value 2 gives 2 * 255 / 3 = 170. The division is exact for depths 1, 2 and 4, since 255 is
// a multiple of 1, 3 and 15.
int To8(int value, int depth)
{
    if (depth == 16)
        return value >> 8;
    if (depth == 8)
        return value;
    return value * 255 / ((1 << depth) - 1);
}

// The ARGB texels the decoder must give for the picture (no gamma), top row first.
std::vector<std::uint8_t> ExpectedARGB(const PNGPicture& picture)
{
    const int channels = codecfixture::ChannelsOf(picture.colorType);
    std::vector<std::uint8_t> out;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            // Samples are interleaved, one 16-bit entry per channel whatever the file's depth. In
            // a 13-wide RGB picture, texel (2, 1) starts at (1 * 13 + 2) * 3 = 45.
            const std::uint16_t* s = &picture.samples[(std::size_t(y) * picture.width + x) * channels];
            // Alpha starts opaque; the cases below change it only for a transparency entry, a
            // matching key colour or a real alpha channel.
            int a = 255, r = 0, g = 0, b = 0;
            switch (picture.colorType)
            {
            case PNG_COLOR_TYPE_PALETTE:
                r = picture.palette[s[0]].red;
                g = picture.palette[s[0]].green;
                b = picture.palette[s[0]].blue;
                // The alpha list may be shorter than the palette, and entries past its end stay
                // opaque. With six alphas, index 5 takes the last of them and index 6 keeps 255.
                if (s[0] < picture.paletteAlpha.size())
                    a = picture.paletteAlpha[s[0]];
                break;
            case PNG_COLOR_TYPE_GRAY:
                r = g = b = To8(s[0], picture.bitDepth);
                // The key is compared with the raw sample, before To8. At depth 2 a key of 2
                // matches the sample 2, not the widened 170.
                if (picture.transparentColor && s[0] == picture.transparent.gray)
                    a = 0;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                r = g = b = To8(s[0], picture.bitDepth);
                a = To8(s[1], picture.bitDepth);
                break;
            case PNG_COLOR_TYPE_RGB:
                r = To8(s[0], picture.bitDepth);
                g = To8(s[1], picture.bitDepth);
                b = To8(s[2], picture.bitDepth);
                // All three channels must match; a texel that shares only one or two of them with
                // the key stays opaque.
                if (picture.transparentColor && s[0] == picture.transparent.red && s[1] == picture.transparent.green &&
                    s[2] == picture.transparent.blue)
                    a = 0;
                break;
            default:
                r = To8(s[0], picture.bitDepth);
                g = To8(s[1], picture.bitDepth);
                b = To8(s[2], picture.bitDepth);
                a = To8(s[3], picture.bitDepth);
            }
            // Alpha goes first, which is the byte order of ARGB32 in memory and the reason other
            // tests treat every fourth byte, from byte 0, as alpha.
            out.insert(out.end(), { std::uint8_t(a), std::uint8_t(r), std::uint8_t(g), std::uint8_t(b) });
        }
    return out;
}

// Builds a 13 x 9 picture of repeatable noise. The odd width leaves rows that end inside a byte at
// low depths (13 one-bit samples take two bytes, with three bits unused), and both sides exceed
// the 8 x 8 pattern of PNG interlacing.
PNGPicture MakePNG(int colorType, int depth, bool interlaced, std::uint32_t seed)
{
    PNGPicture picture;
    picture.width = 13;
    picture.height = 9;
    picture.colorType = colorType;
    picture.bitDepth = depth;
    picture.interlaced = interlaced;
    Sequence sequence{ seed };
    const int channels = codecfixture::ChannelsOf(colorType);
    // Exclusive upper bound of a sample: 2 at depth 1, 65536 at depth 16, so the largest value
    // still fits the 16-bit sample type.
    int range = 1 << depth;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        // The palette gets exactly as many entries as the depth can index, so no sample points
        // past its end. The multipliers are odd, so the entries differ from each other even after
        // wrapping to eight bits: entry 1 is (42, 102, 70), and a wrong index shows up as a wrong
        // colour.
        range = std::min(range, 256);
        for (int i = 0; i < range; ++i)
            picture.palette.push_back(png_color{ std::uint8_t(i * 37 + 5), std::uint8_t(i * 91 + 11), std::uint8_t(i * 53 + 17) });
    }
    for (int i = 0; i < picture.width * picture.height * channels; ++i)
        picture.samples.push_back(std::uint16_t(sequence.Next() % std::uint32_t(range)));
    return picture;
}

class ImageDecodingTest : public textest::TextureObjectTest
{
protected:
    // The texture's level-0 texels, top row first, as 4-byte ARGB (ARGB32) or 3-byte RGB (RGB24).
    static std::vector<std::uint8_t> TopRowFirst(Texture2D* texture)
    {
        // If the texture gives no view, the result is empty, and the size check in ExpectNear then
        // reports it.
        ImageView view;
        std::vector<std::uint8_t> out;
        if (!texture->GetImageReference(&view))
            return out;
        const int bpp = view.GetFormat() == kTexFormatRGB24 ? 3 : 4;
        // Textures store the bottom row first while image files start at the top, so rows are
        // walked from the last to the first. Copying row by row through GetRowPtr also leaves out
        // any padding between rows.
        for (int y = view.GetHeight() - 1; y >= 0; --y)
            out.insert(out.end(), view.GetRowPtr(y), view.GetRowPtr(y) + view.GetWidth() * bpp);
        return out;
    }
    // Reports only the worst byte instead of one failure per byte; dividing the reported index by
    // the bytes per texel gives the texel. A fatal check in here leaves this helper but not the
    // test that called it.
    static void ExpectNear(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected,
        int tolerance, const std::string& what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        int worst = 0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (std::abs(int(actual[i]) - int(expected[i])) > worst)
            {
                worst = std::abs(int(actual[i]) - int(expected[i]));
                at = i;
            }
        EXPECT_LE(worst, tolerance) << what << ": byte " << at << " is " << int(actual[at]) << ", expected "
                                    << int(expected[at]);
    }
    // Compares the raw bytes in stored order, which is also the order of kQuestionMark, so no row
    // is flipped. Size and format are asserted first because the loop walks 8 * 8 * 3 = 192 bytes
    // with no row padding.
    static void ExpectPlaceholder(Texture2D* texture)
    {
        ASSERT_EQ(texture->GetDataWidth(), 8);
        ASSERT_EQ(texture->GetDataHeight(), 8);
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        const std::uint8_t* p = texture->GetRawImageData();
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x, p += 3)
            {
                const bool red = kQuestionMark[y][x] == 'R';
                // Red and white both have a full first channel; only the second and third tell
                // them apart.
                EXPECT_EQ(p[0], 255) << x << "," << y;
                EXPECT_EQ(p[1], red ? 0 : 255) << x << "," << y;
                EXPECT_EQ(p[2], red ? 0 : 255) << x << "," << y;
            }
    }
    static bool Decode(Texture2D* texture, const std::vector<std::uint8_t>& bytes, bool unreadable = false)
    {
        // data() of an empty vector need not be null, so null is passed explicitly to make the
        // empty case a real null pointer with size 0.
        return DecodeImageIntoTexture(*texture, bytes.empty() ? nullptr : bytes.data(), bytes.size(), unreadable, 0);
    }
};

struct PNGCase
{
    int colorType;
    int depth;
};

TEST_F(ImageDecodingTest, EveryPNGColourTypeAndDepthDecodesIntoARGB32WithTheTopRowLast)
{
    const PNGCase cases[] = {
        { PNG_COLOR_TYPE_GRAY, 1 }, { PNG_COLOR_TYPE_GRAY, 2 }, { PNG_COLOR_TYPE_GRAY, 4 }, { PNG_COLOR_TYPE_GRAY, 8 },
        { PNG_COLOR_TYPE_GRAY, 16 }, { PNG_COLOR_TYPE_RGB, 8 }, { PNG_COLOR_TYPE_RGB, 16 },
        { PNG_COLOR_TYPE_PALETTE, 1 }, { PNG_COLOR_TYPE_PALETTE, 2 }, { PNG_COLOR_TYPE_PALETTE, 4 },
        { PNG_COLOR_TYPE_PALETTE, 8 }, { PNG_COLOR_TYPE_GRAY_ALPHA, 8 }, { PNG_COLOR_TYPE_GRAY_ALPHA, 16 },
        { PNG_COLOR_TYPE_RGB_ALPHA, 8 }, { PNG_COLOR_TYPE_RGB_ALPHA, 16 },
    };
    // Each file gets its own seed, so the plain and interlaced files of one case hold different
    // noise and a texture left over from the previous file could not pass.
    std::uint32_t seed = 1;
    for (const PNGCase& c : cases)
        for (bool interlaced : { false, true })
        {
            const PNGPicture picture = MakePNG(c.colorType, c.depth, interlaced, seed++);
            const std::vector<std::uint8_t> file = codecfixture::WritePNG(picture);
            const std::string what = "colour type " + std::to_string(c.colorType) + " depth " + std::to_string(c.depth) +
                (interlaced ? " interlaced" : "");
            ASSERT_FALSE(file.empty()) << what;
            Texture2D* texture = NewTexture<Texture2D>();
            ASSERT_TRUE(DecodePNGIntoTexture(*texture, file.data(), file.size())) << what;
            EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32) << what;
            EXPECT_EQ(texture->GetDataWidth(), picture.width) << what;
            EXPECT_EQ(texture->GetDataHeight(), picture.height) << what;
            // Zero tolerance is possible because no gamma is stated in these files: samples are
            // only widened, narrowed or looked up, all with integer results.
            ExpectNear(TopRowFirst(texture), ExpectedARGB(picture), 0, what);
        }
}

TEST_F(ImageDecodingTest, TransparencyChunksBecomeTheAlphaChannel)
{
    PNGPicture palette = MakePNG(PNG_COLOR_TYPE_PALETTE, 4, false, 7);
    // Only the first six of the sixteen palette entries get an alpha, which also covers the
    // entries left opaque. Entry 0 is the only one fully transparent.
    palette.paletteAlpha = { 0, 40, 128, 200, 255, 17 };
    PNGPicture grey = MakePNG(PNG_COLOR_TYPE_GRAY, 2, true, 8);
    grey.transparentColor = true;
    grey.transparent.gray = 2;
    PNGPicture rgb = MakePNG(PNG_COLOR_TYPE_RGB, 8, false, 9);
    // Random 24-bit colours would hardly ever hit the key, so texel 0 and texel 10 of the top row
    // (sample 30 / 3) are set to it by hand.
    rgb.samples[0] = 10, rgb.samples[1] = 20, rgb.samples[2] = 30;
    rgb.samples[30] = 10, rgb.samples[31] = 20, rgb.samples[32] = 30;
    rgb.transparentColor = true;
    rgb.transparent.red = 10, rgb.transparent.green = 20, rgb.transparent.blue = 30;
    for (const PNGPicture* picture : { &palette, &grey, &rgb })
    {
        const std::vector<std::uint8_t> file = codecfixture::WritePNG(*picture);
        Texture2D* texture = NewTexture<Texture2D>();
        ASSERT_TRUE(DecodePNGIntoTexture(*texture, file.data(), file.size()));
        const std::vector<std::uint8_t> expected = ExpectedARGB(*picture);
        int transparent = 0;
        for (std::size_t i = 0; i < expected.size(); i += 4)
            transparent += expected[i] == 0;
        // Guards the test itself: if no sample hit the transparent entry or key, the comparison
        // below would pass without having tried transparency.
        EXPECT_GT(transparent, 0) << "colour type " << picture->colorType;
        ExpectNear(TopRowFirst(texture), expected, 0, "colour type " + std::to_string(picture->colorType));
    }
}

TEST_F(ImageDecodingTest, GammaIsCorrectedOnlyWhenTheFileStatesOne)
{
    struct Case
    {
        double gamma;
        bool srgb;
        bool corrected;
    };
    // The rows are no gamma at all, a stated gamma, the sRGB mark alone, and a linear file. The
    // last one changes values most, so a correction that was skipped cannot hide within the
    // tolerance.
    const Case cases[] = { { 0.0, false, false }, { 0.45455, false, true }, { 0.0, true, true }, { 1.0, false, true } };
    for (const Case& c : cases)
    {
        // The same seed is used in every case, so only the gamma information differs between the
        // files.
        PNGPicture picture = MakePNG(PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 21);
        picture.gamma = c.gamma;
        picture.srgb = c.srgb;
        const std::vector<std::uint8_t> file = codecfixture::WritePNG(picture);
        Texture2D* texture = NewTexture<Texture2D>();
        ASSERT_TRUE(DecodePNGIntoTexture(*texture, file.data(), file.size()));
        std::vector<std::uint8_t> expected = ExpectedARGB(picture);
        // An sRGB mark counts as gamma 0.45455. The exponent is 1 / (fileGamma * 2): about 1.1
        // here, which takes 64 to 56, and 0.5 for gamma 1.0, which takes 64 to 128. In the
        // uncorrected case fileGamma is 0, and the check below keeps it out of the division.
        const double fileGamma = c.srgb ? 0.45455 : c.gamma;
        if (c.corrected)
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (i % 4 != 0)  // alpha is never corrected
                    expected[i] = std::uint8_t(std::lround(255.0 * std::pow(expected[i] / 255.0, 1.0 / (fileGamma * 2.0))));
        // One step of tolerance allows the decoder to round differently from the floating-point
        // formula above.
        ExpectNear(TopRowFirst(texture), expected, 1, "gamma " + std::to_string(fileGamma));
    }
}

TEST_F(ImageDecodingTest, JPEGGreyGivesEqualChannelsAndColourStaysWithinTolerance)
{
    JPEGPicture grey;
    grey.width = 24;
    grey.height = 16;
    grey.components = 1;
    grey.colorSpace = JCS_GRAYSCALE;
    // Copied before any samples exist, so only the dimensions carry over; the arithmetic copy
    // further down is made after the loop because it needs the colour samples too.
    JPEGPicture colour = grey;
    colour.components = 3;
    colour.colorSpace = JCS_RGB;
    for (int y = 0; y < grey.height; ++y)
        for (int x = 0; x < grey.width; ++x)
        {
            // Values stay within a byte (at most 23 * 8 + 15 * 3 = 229) and change smoothly. A
            // wrap from 255 to 0 would be a sharp edge, which JPEG reproduces with large errors.
            grey.samples.push_back(std::uint8_t(x * 8 + y * 3));
            colour.samples.insert(colour.samples.end(), { std::uint8_t(x * 10), std::uint8_t(200 - y * 6), std::uint8_t(60) });
        }
    JPEGPicture arithmetic = colour;
    arithmetic.arithmetic = true;
    struct Case
    {
        const JPEGPicture* picture;
        const char* name;
    };
    for (const Case& c : { Case{ &grey, "grey" }, Case{ &colour, "colour" }, Case{ &arithmetic, "arithmetic" } })
    {
        const std::vector<std::uint8_t> file = codecfixture::WriteJPEG(*c.picture);
        ASSERT_FALSE(file.empty()) << c.name;
        Texture2D* texture = NewTexture<Texture2D>();
        ASSERT_TRUE(DecodeJPEGIntoTexture(*texture, file.data(), file.size())) << c.name;
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        std::vector<std::uint8_t> expected;
        // A grey sample is expected three times because the decoder is to give RGB24 for
        // one-component files as well; colour samples are already in RGB order and are taken once.
        for (std::size_t i = 0; i < c.picture->samples.size(); ++i)
            for (int k = 0; k < (c.picture->components == 1 ? 3 : 1); ++k)
                expected.push_back(c.picture->samples[i]);
        const std::vector<std::uint8_t> decoded = TopRowFirst(texture);
        ExpectNear(decoded, expected, c.picture->components == 1 ? 3 : 12, c.name);
        if (c.picture->components == 1)
        {
            // The tolerance above would let the channels drift apart by a few steps, so their
            // equality is checked exactly.
            for (std::size_t i = 0; i + 2 < decoded.size(); i += 3)
                ASSERT_TRUE(decoded[i] == decoded[i + 1] && decoded[i] == decoded[i + 2]) << "texel " << i / 3;
        }
    }
}

TEST_F(ImageDecodingTest, ATruncatedJPEGDecodesWithThePrematureEndWarning)
{
    JPEGPicture picture;
    picture.width = 64;
    picture.height = 64;
    Sequence sequence{ 4 };
    // The top eight rows (1536 of 12288 bytes) are flat and the rest is noise. Flat areas compress
    // to almost nothing, so nearly the whole file describes the noise, and cutting off its last
    // quarter leaves the top rows intact.
    for (int i = 0; i < 64 * 64 * 3; ++i)
        picture.samples.push_back(i < 8 * 64 * 3 ? 90 : std::uint8_t(sequence.Next()));
    std::vector<std::uint8_t> file = codecfixture::WriteJPEG(picture);
    file.resize(file.size() * 3 / 4);
    // Both captures must exist before the decode call, which is where the warning is given.
    ConsoleCapture console;
    LogCapture log;
    Texture2D* texture = NewTexture<Texture2D>();
    EXPECT_TRUE(DecodeJPEGIntoTexture(*texture, file.data(), file.size()));
    EXPECT_NE(ConsoleCapture::Get().find("Premature end of JPEG file"), std::string::npos) << ConsoleCapture::Get();
    // Once, as the engine's warning.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.CountContaining("is damaged (Premature end of JPEG file)"), 1u);
    EXPECT_EQ(texture->GetDataWidth(), 64);
    // The rows before the cut hold the picture.
    EXPECT_NEAR(TopRowFirst(texture)[0], 90, 12);
}

TEST_F(ImageDecodingTest, RefusedAndHostileBytesGiveThePlaceholderAndStillAnswerTrue)
{
    JPEGPicture cmyk;
    cmyk.width = cmyk.height = 8;
    cmyk.components = 4;
    cmyk.colorSpace = JCS_CMYK;
    cmyk.samples.assign(8 * 8 * 4, 30);
    JPEGPicture plain;
    plain.width = plain.height = 8;
    plain.samples.assign(8 * 8 * 3, 200);
    const std::vector<std::uint8_t> jpeg = codecfixture::WriteJPEG(plain);
    // The offset is that of the precision byte in the frame header, followed by two bytes of
    // height and two of width, high byte first. Zero means no header was found, and patching at
    // that offset would damage the start of the file instead.
    const std::size_t frame = codecfixture::FindStartOfFrame(jpeg);
    ASSERT_NE(frame, 0u);
    std::vector<std::uint8_t> twelveBit = jpeg;
    twelveBit[frame] = 12;
    std::vector<std::uint8_t> tooWideJPEG = jpeg;  // width 10001 in the frame header
    // 10001 is split into 39 and 17 (39 * 256 + 17). Only the header claims this width; the
    // compressed data is still that of an 8 x 8 picture.
    tooWideJPEG[frame + 3] = 10001 >> 8;
    tooWideJPEG[frame + 4] = 10001 & 0xFF;
    PNGPicture wide;
    wide.width = 10001;
    wide.height = 1;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.samples.assign(10001, 7);
    std::vector<std::uint8_t> cutPNG = codecfixture::WritePNG(MakePNG(PNG_COLOR_TYPE_RGB, 8, false, 3));
    // The closing chunk of a PNG takes 12 bytes, so removing 30 cuts into what comes before it and
    // not just the end mark.
    cutPNG.resize(cutPNG.size() - 30);
    const std::vector<std::uint8_t> text = { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' };
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        { "null", {} },
        { "text", text },
        { "CMYK JPEG", codecfixture::WriteJPEG(cmyk) },
        { "12-bit JPEG", twelveBit },
        { "JPEG wider than 10000", tooWideJPEG },
        { "PNG wider than 10000", codecfixture::WritePNG(wide) },
        { "PNG cut short", cutPNG },
        { "PNG signature only", { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A } },
    };
    for (const Case& c : cases)
    {
        // ExpectPlaceholder does not know which input it is checking; the trace adds the name to
        // its messages.
        SCOPED_TRACE(c.name);
        // A texture that had an image of its own: it must not keep it, nor be written past.
        Texture2D* texture = NewTexture<Texture2D>();
        // The earlier image has another size and format (1024 bytes against the placeholder's
        // 192), so a decoder that left the old storage or description in place would fail the
        // checks.
        ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatARGB32, 0, 1));
        // The answer is true even for refused bytes, so a caller cannot detect a refusal from it;
        // the placeholder and the log line are what show it.
        EXPECT_TRUE(Decode(texture, c.bytes));
        ExpectPlaceholder(texture);
        EXPECT_TRUE(texture->IsUploaded());
    }
}

// Bytes no decoder takes give one line, the engine's, naming why: the libraries print nothing of
// their own (a damaged PNG tried as a JPEG first says nothing of JPEG).
TEST_F(ImageDecodingTest, BytesNoDecoderTakesGiveOnlyTheEnginesLine)
{
    std::vector<std::uint8_t> badHeader = codecfixture::WritePNG(MakePNG(PNG_COLOR_TYPE_RGB, 8, false, 3));
    // The signature takes bytes 0 to 7, length and type 8 to 15 and the width 16 to 19, so byte 20
    // is the top byte of the height.
    badHeader[20] ^= 0xFF;  // inside the header chunk: its checksum no longer matches
    JPEGPicture plain;
    plain.width = plain.height = 8;
    plain.samples.assign(8 * 8 * 3, 200);
    std::vector<std::uint8_t> badJPEG = codecfixture::WriteJPEG(plain);
    const std::size_t frame = codecfixture::FindStartOfFrame(badJPEG);
    ASSERT_NE(frame, 0u);
    badJPEG[frame] = 12;  // twelve bits per sample
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "damaged PNG", badHeader, "IHDR: CRC error" },
        { "damaged JPEG", badJPEG, "Unsupported JPEG data precision 12" },
        { "text", { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' }, "Not a JPEG file: starts with 0x6e 0x6f" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the text is cleared and the searches below see this decode
        // alone.
        ConsoleCapture console;
        LogCapture log;
        Texture2D* texture = NewTexture<Texture2D>();
        EXPECT_TRUE(Decode(texture, c.bytes));
        ExpectPlaceholder(texture);
        // Fatal, because the next line reads the first message and there would be none to read if
        // nothing was logged.
        ASSERT_EQ(log.Count(), 1u);
        const std::string& line = log.GetMessages()[0];
        EXPECT_EQ(line, "Image data: the " + std::to_string(c.bytes.size()) +
                            " bytes are neither a PNG nor a JPEG image that can be decoded (" + c.reason +
                            "); the texture shows the 8x8 placeholder");
        // The console holds that line and nothing the libraries printed.
        const std::string& printed = ConsoleCapture::Get();
        EXPECT_EQ(printed.find("libpng"), std::string::npos) << printed;
        const std::size_t reason = printed.find(c.reason);
        EXPECT_NE(reason, std::string::npos) << printed;
        // Searching again from just past the first hit shows that the reason was printed once, not
        // by a library and then again by the engine.
        EXPECT_EQ(printed.find(c.reason, reason + 1), std::string::npos) << printed;
        // For the text case the phrase opens the reason itself, so its first occurrence must be at
        // that position. For the other cases it must be absent: a damaged PNG that also failed as
        // a JPEG must not mention that.
        EXPECT_EQ(printed.find("Not a JPEG"), std::string(c.reason).find("Not a JPEG") == 0 ? reason : std::string::npos)
            << printed;
    }
}

TEST_F(ImageDecodingTest, ThePlaceholderSamplesAsARedQuestionMarkOnWhite)
{
    Texture2D* texture = NewTexture<Texture2D>();
    ASSERT_TRUE(DecodeImageIntoTexture(*texture, nullptr, 0, false, 0));
    ASSERT_TRUE(texture->IsUploaded());
    // The texture ID is mapped to the GL name first, and the read-back gives four bytes per texel
    // although the placeholder is stored with three. Row 0 is the bottom stored row, so it lines
    // up with kQuestionMark directly.
    const std::vector<std::uint8_t> texels = textest::ReadBackTexture(TextureIdMap::Query(texture->GetTextureID()), 8, 8);
    ASSERT_EQ(texels.size(), 8u * 8u * 4u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const std::uint8_t* t = &texels[std::size_t(y * 8 + x) * 4];
            const bool red = kQuestionMark[y][x] == 'R';
            EXPECT_NEAR(t[0], 255, 1);
            EXPECT_NEAR(t[1], red ? 0 : 255, 1) << x << "," << y;
            EXPECT_NEAR(t[2], red ? 0 : 255, 1) << x << "," << y;
        }
}

TEST_F(ImageDecodingTest, DecodingKeepsTheMipSettingAndUnreadableTexturesAreNeverReloaded)
{
    const std::vector<std::uint8_t> file = codecfixture::WritePNG(MakePNG(PNG_COLOR_TYPE_RGB, 8, false, 5));
    Texture2D* mipped = NewTexture<Texture2D>();
    // The texture starts with another size and format but with mips on. Decoding replaces the
    // first two and must carry the mip setting over; the plain texture below is the same with mips
    // off.
    ASSERT_TRUE(mipped->InitTexture(4, 4, kTexFormatRGBA32, 1, 1));
    ASSERT_TRUE(Decode(mipped, file));
    EXPECT_TRUE(mipped->HasMipMap());
    EXPECT_EQ(mipped->CountStoredMipmaps(), 4);  // 13 x 9: 13, 6, 3, 1
    Texture2D* plain = NewTexture<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
    ASSERT_TRUE(Decode(plain, file));
    EXPECT_FALSE(plain->HasMipMap());

    Texture2D* unreadable = NewTexture<Texture2D>();
    ASSERT_TRUE(Decode(unreadable, file, true));
    EXPECT_FALSE(unreadable->IsReadable());
    EXPECT_EQ(unreadable->GetRawImageData(), nullptr);
    // Without a readable copy, the device copy is the only one left, so it must exist before the
    // unload is tried.
    ASSERT_TRUE(unreadable->IsUploaded());
    // A device reset unloads every reloadable texture; this one keeps its device copy.
    unreadable->UnloadFromGfxDevice(false);
    EXPECT_TRUE(unreadable->IsUploaded());
    EXPECT_NE(TextureIdMap::Query(unreadable->GetTextureID()), 0u);
}

// ---------------------------------------------------------------------------------------------
// Encoding

TEST_F(ImageDecodingTest, EncodingWritesRGBForRGB565AndRGBAInRedGreenBlueAlphaOrder)
{
    // RGB565 all ones and a mid value.
    std::uint16_t rgb565[4] = { 0xFFFF, 0xFFFF, 0x8410, 0x8410 };
    // Each row takes 4 bytes, two texels of two. The first stored row is white and the second the
    // mid value, so a missing flip would show in the checks below.
    const ImageView v565(2, 2, 4, kTexFormatRGB565, rgb565);
    dynamic_array<std::uint8_t> png;
    ASSERT_TRUE(EncodeImageAsPNG(v565, png));
    codecfixture::ReadPNG read = codecfixture::ReadPNGBytes(png.data(), png.size());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(read.bitDepth, 8);
    // The file's first row is the image's last stored row.
    EXPECT_EQ(read.rgba[0], 128);
    EXPECT_EQ(read.rgba[1], 128);
    EXPECT_EQ(read.rgba[2], 128);
    // Index 8 starts the file's second row (2 texels * 4 bytes). Channels are widened by shifting,
    // without filling the low bits: 31 << 3 = 248 and 63 << 2 = 252. For 0x8410 the fields are 16,
    // 32 and 16, each giving 128.
    EXPECT_EQ(read.rgba[8], 248);
    EXPECT_EQ(read.rgba[9], 252);
    EXPECT_EQ(read.rgba[10], 248);
    for (std::size_t i = 0; i < read.rgba.size(); i += 4)
        EXPECT_TRUE(read.rgba[i] <= 248 && read.rgba[i + 1] <= 252 && read.rgba[i + 2] <= 248 && read.rgba[i + 3] == 255);

    // ARGB32 bytes a, r, g, b; the bottom stored row holds (1, 2, 3, 4), the top (5, 6, 7, 8).
    std::uint8_t argb[8] = { 4, 1, 2, 3, 8, 5, 6, 7 };
    const ImageView vargb(1, 2, 4, kTexFormatARGB32, argb);
    dynamic_array<std::uint8_t> png2;
    ASSERT_TRUE(EncodeImageAsPNG(vargb, png2));
    read = codecfixture::ReadPNGBytes(png2.data(), png2.size());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    // Alpha moves from first to last in each texel, and the top stored row comes out first.
    const std::vector<std::uint8_t> expected = { 5, 6, 7, 8, 1, 2, 3, 4 };
    EXPECT_EQ(read.rgba, expected);
}

TEST_F(ImageDecodingTest, DecodingAnEncodedImageGivesItsPixelsBack)
{
    const int w = 37, h = 21;
    std::vector<std::uint8_t> argb(std::size_t(w) * h * 4);
    Sequence sequence{ 99 };
    // Alpha is random as well, so the round trip also shows that colours are not scaled by alpha
    // on the way out or back.
    for (std::uint8_t& b : argb)
        b = std::uint8_t(sequence.Next());
    const ImageView source(w, h, w * 4, kTexFormatARGB32, argb.data());
    dynamic_array<std::uint8_t> png;
    ASSERT_TRUE(EncodeImageAsPNG(source, png));
    Texture2D* texture = NewTexture<Texture2D>();
    ASSERT_TRUE(Decode(texture, std::vector<std::uint8_t>(png.begin(), png.end())));
    ASSERT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    ASSERT_EQ(texture->GetDataWidth(), w);
    ASSERT_EQ(texture->GetDataHeight(), h);
    // Encoding turns the rows over and decoding turns them back, so the stored bytes can be
    // compared with no reordering. The format and size asserted above make sure both buffers hold
    // w * h * 4 bytes here.
    EXPECT_EQ(0, std::memcmp(texture->GetRawImageData(), argb.data(), argb.size()));
}

TEST_F(ImageDecodingTest, AFailedEncodingAnswersFalseLeavesTheOutputAndWritesNoFile)
{
    TemporaryFolder folder;
    const std::string path = folder.Path() + "/out.png";
    // Wider than the format allows: the library refuses the header after the call has started.
    const int w = 1000001;
    std::vector<std::uint8_t> row(std::size_t(w) * 3, 50);
    const ImageView tooWide(w, 1, w * 3, kTexFormatRGB24, row.data());
    dynamic_array<std::uint8_t> output;
    // Three bytes are put in beforehand so that clearing the output, or appending part of a file
    // to it, would change the size checked below.
    for (std::uint8_t b : { 1, 2, 3 })
        output.push_back(b);
    EXPECT_FALSE(EncodeImageAsPNG(tooWide, output));
    EXPECT_EQ(output.size(), 3u);
    EXPECT_FALSE(EncodeImageAsPNGFile(tooWide, path));
    EXPECT_FALSE(IsFileCreated(path));
    // A default-made view, with no image set in it, must be refused too and leave no file behind.
    EXPECT_FALSE(EncodeImageAsPNGFile(ImageView(), path));
    EXPECT_FALSE(IsFileCreated(path));

    std::uint8_t rgb[3] = { 9, 8, 7 };
    // The same path now succeeds, which shows that the refusals above came from the images and not
    // from a folder that cannot be written.
    ASSERT_TRUE(EncodeImageAsPNGFile(ImageView(1, 1, 3, kTexFormatRGB24, rgb), path));
    const codecfixture::ReadPNG read = codecfixture::ReadPNGFile(path.c_str());
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.rgba, (std::vector<std::uint8_t>{ 9, 8, 7, 255 }));
}
} // namespace
