// The game's generated content: the sound synthesiser's WAV files and the expansion of a
// description's sound recipes into AudioClip assets, with the recipes it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tests/Common/ChildProcess.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/GameContent/BitmapFonts.h"
#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/SpriteAtlases.h"
#include "Tools/GameContent/SoundSynthesis.h"

namespace
{
    // Assembles four bytes lowest first, the byte order of the numbers in a WAV header. The top
    // byte is cast to std::uint32_t before its shift, because a byte of 128 or more moved up by 24
    // as a plain int would reach the sign bit. There is no bounds check, so callers first assert
    // the size of the buffer.
    std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at)
    {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
    }
    // The two-byte counterpart, also lowest byte first. The result is unsigned, so a negative
    // 16-bit sample comes back as its two's complement pattern: -32767 reads as 0x8001.
    unsigned Read16(const std::vector<unsigned char>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

    // The largest distance from zero in either direction, so a waveform that swings mostly
    // negative is measured as fairly as a positive one. An empty list gives 0, which fails the
    // audibility check instead of passing it by accident.
    double Peak(const std::vector<float>& samples)
    {
        double peak = 0;
        for (float sample : samples)
            peak = std::fmax(peak, std::fabs(sample));
        return peak;
    }

    TEST(SoundSynthesis, EveryVoiceFillsItsLengthAudiblyWithinRangeAndEndsSilent)
    {
        // The voices come from the synthesiser's own list, so a newly added voice is held to the
        // same rules without a change here.
        for (const std::string& voice : SoundVoiceNames())
        {
            // A quarter of a second at 44100 samples a second is 0.25 * 44100 = 11025 samples, the
            // size asserted next. That assertion ends the test on a mismatch, which also keeps
            // samples.back() below from being called on an empty vector.
            const std::vector<float> samples = SynthesiseSamples({ voice, 0.25, 7 });
            ASSERT_EQ(samples.size(), 11025u) << voice;
            // The lower bound catches a voice that is technically present but practically silent.
            // The upper bound matters because the encoder maps 1.0 to the largest 16-bit value,
            // 32767, so nothing above it has a code of its own.
            EXPECT_GT(Peak(samples), 0.05) << voice;
            EXPECT_LE(Peak(samples), 1.0) << voice;
            // The comparison is exact, not approximate: the last sample has to be 0 itself, so
            // that playback stops without a click.
            EXPECT_EQ(samples.back(), 0.0f) << voice;
        }
        // An unknown voice gives an empty list, not an exception or a substitute sound. An empty
        // result therefore means that the voice was refused, and that is why even the tiniest
        // valid length below must still give one sample: 1e-9 * 44100 is far below one.
        EXPECT_TRUE(SynthesiseSamples({ "whistle", 0.25, 7 }).empty());
        EXPECT_FALSE(IsSoundVoice("whistle"));
        // The shortest length still gives a sample.
        EXPECT_EQ(SynthesiseSamples({ "click", 1e-9, 1 }).size(), 1u);
    }

    // A loop starts from silence at its first sample and wraps from its last to its first: both
    // must be within a step of the waveform, not a jump (the music starts after its intro's tail).
    TEST(SoundSynthesis, ALoopBeginsAtZeroAndWrapsWithoutAStep)
    {
        // A loop cannot simply fade to zero at its end as a one-shot sound does, so its join is
        // judged against the waveform itself. Several seeds are tried for each voice because the
        // seed changes the waveform, and a join that happens to fit for one seed may not fit for
        // another.
        for (const std::string& voice : SoundVoiceNames())
        {
            for (std::uint32_t seed : { 3u, 11u, SoundSeedFromText("Sounds/Music/menu_loop") })
            {
                // The fourth value asks for a loop; the other tests leave it out and get a sound
                // that ends silent. Half a second is 22050 samples.
                const std::vector<float> samples = SynthesiseSamples({ voice, 0.5, seed, true });
                ASSERT_EQ(samples.size(), 22050u) << voice;
                // The largest change between neighbouring samples inside the loop is the yardstick
                // for what counts as a jump. A fixed limit would be too strict for a sharp voice
                // and too loose for a smooth one. The wrap from last to first is left out of the
                // measurement, since it is what is being judged.
                double largestStep = 0;
                for (std::size_t i = 1; i < samples.size(); ++i)
                    largestStep = std::max(largestStep, double(std::fabs(samples[i] - samples[i - 1])));
                // The first sample may lie at most half a step from zero, while the join of last
                // to first may be as large as a whole step. If the largest step were 0.1, a first
                // sample of 0.04 would pass and one of 0.06 would fail. The added 1e-6 leaves room
                // for rounding.
                EXPECT_LE(std::fabs(samples.front()), 0.5 * largestStep + 1e-6) << voice << " seed " << seed;
                EXPECT_LE(std::fabs(samples.front() - samples.back()), largestStep + 1e-6) << voice << " seed " << seed;
            }
        }
    }

    TEST(SoundSynthesis, TheSeedMakesEachSoundItsOwnAndTheSameSeedTheSameBytes)
    {
        // The bytes are compared after encoding because the encoded clip is what ends up in the
        // built content: the same description must give the same output on each run. Only the
        // seed's text differs between the first and the third sound, so a difference there can
        // come from nothing else.
        const std::vector<unsigned char> first = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("a") }));
        const std::vector<unsigned char> again = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("a") }));
        const std::vector<unsigned char> other = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("b") }));
        EXPECT_EQ(first, again);
        EXPECT_NE(first, other);
        // Names that differ only in their last character must still give different seeds, or
        // numbered variants of one sound would all sound alike.
        EXPECT_NE(SoundSeedFromText("Sounds/Menu/menu_star_1"), SoundSeedFromText("Sounds/Menu/menu_star_2"));
    }

    TEST(SoundSynthesis, TheWavIsMonoPcm16At44100WithEverySample)
    {
        // The four samples cover silence, both ends of the range and a value that has to be
        // rounded.
        const std::vector<float> samples = { 0.0f, 1.0f, -1.0f, 0.5f };
        const std::vector<unsigned char> wav = EncodeWavPcm16(samples);
        // The header takes 44 bytes and four samples of two bytes add 8, so the file is 52 bytes
        // long. The fixed offsets read below rely on this size.
        ASSERT_EQ(wav.size(), 44u + 8u);
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        // A RIFF size leaves out the four-byte tag and the size field itself, so a file of 52
        // bytes states 44 here.
        EXPECT_EQ(Read32(wav, 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Read32(wav, 16), 16u);
        EXPECT_EQ(Read16(wav, 20), 1u);      // PCM
        EXPECT_EQ(Read16(wav, 22), 1u);      // one channel
        EXPECT_EQ(Read32(wav, 24), 44100u);
        // Bytes per second are 44100 samples * 1 channel * 2 bytes = 88200. The next field is the
        // size of one sample frame, 1 * 2 = 2 bytes. Both have to change along with the channel
        // count or the sample width.
        EXPECT_EQ(Read32(wav, 28), 88200u);
        EXPECT_EQ(Read16(wav, 32), 2u);
        EXPECT_EQ(Read16(wav, 34), 16u);
        EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
        // The data size counts the sample bytes alone: 4 samples * 2 bytes = 8.
        EXPECT_EQ(Read32(wav, 40), 8u);
        EXPECT_EQ(Read16(wav, 44), 0u);
        // Full scale is 32767 in both directions, so -1.0 becomes -32767 and the code -32768 is
        // not used for it. Half scale is 0.5 * 32767 = 16383.5, which is rounded up to 16384 and
        // not cut off.
        EXPECT_EQ(Read16(wav, 46), 32767u);
        EXPECT_EQ(Read16(wav, 48), 0x8001u);   // -32767
        EXPECT_EQ(Read16(wav, 50), 16384u);
    }

    TEST(GeneratedContent, ASoundRecipeBecomesAnAudioClipWithItsWav)
    {
        // The description puts recipes in the three places that hold assets: the resources, a
        // level and an asset bundle. The first sets nothing but the required keys, to show the
        // defaults. The second already names its class and carries a field of its own, to show how
        // recipe and fields are merged.
        nlohmann::json description = nlohmann::json::parse(R"({
            "resources": { "assets": [
                { "path": "Sounds/a", "sound": { "voice": "click", "seconds": 0.01 } },
                { "path": "Sounds/b", "class": "AudioClip", "sound": { "voice": "music", "seconds": 0.5, "stream": 1, "3D": true },
                  "fields": { "m_UseHardware": true } },
                { "path": "Plain", "class": "TextAsset" } ] },
            "levels": [ { "name": "A", "assets": [ { "path": "Level/c", "sound": { "voice": "thud", "seconds": 0.02 } } ] } ],
            "assetBundles": [ { "file": "x.orvel3d", "assets": [ { "path": "d", "sound": { "voice": "buzz", "seconds": 0.02 } } ] } ] })");
        BuildErrors errors;
        // On failure the message shows the first error. The check for emptiness comes first
        // because a failure without any recorded error would otherwise index an empty list.
        ASSERT_TRUE(ExpandGeneratedContent(description, errors)) << (errors.Empty() ? "" : errors.Lines()[0]);
        const nlohmann::json& a = description["resources"]["assets"][0];
        // The recipe is replaced, not kept beside its result: the expanded asset holds a class and
        // fields like one written by hand.
        EXPECT_FALSE(a.contains("sound"));
        EXPECT_EQ(a["class"], "AudioClip");
        EXPECT_EQ(a["fields"]["m_Type"], 20);
        EXPECT_EQ(a["fields"]["m_Format"], 2);
        EXPECT_EQ(a["fields"]["m_Stream"], 0);
        EXPECT_EQ(a["fields"]["m_3D"], false);
        const std::vector<unsigned char> data = a["fields"]["m_AudioData"].get<std::vector<unsigned char>>();
        // The seed is made from the path in its JSON form, quotes included, so "Sounds/a" with its
        // quotes is hashed and not the bare text. Changing how the path is turned into text would
        // change the sound of clips whose recipe stays the same.
        EXPECT_EQ(data, EncodeWavPcm16(SynthesiseSamples({ "click", 0.01, SoundSeedFromText("\"Sounds/a\"") })));
        const nlohmann::json& b = description["resources"]["assets"][1];
        EXPECT_EQ(b["fields"]["m_Stream"], 1);
        EXPECT_EQ(b["fields"]["m_3D"], true);
        // The description asked for true here, so this shows that the recipe's value replaces a
        // field the author wrote.
        EXPECT_EQ(b["fields"]["m_UseHardware"], false);   // the recipe's clip plays in software
        // Half a second is 22050 samples of two bytes after the 44-byte header, 44144 in all. The
        // data is a JSON array of numbers, so size() counts its bytes.
        EXPECT_EQ(b["fields"]["m_AudioData"].size(), 44u + 2u * 22050u);
        // An asset without a recipe passes through untouched, with no added fields. Comparing the
        // whole object catches any stray key.
        EXPECT_EQ(description["resources"]["assets"][2], nlohmann::json::parse(R"({ "path": "Plain", "class": "TextAsset" })"));
        EXPECT_EQ(description["levels"][0]["assets"][0]["class"], "AudioClip");
        EXPECT_EQ(description["assetBundles"][0]["assets"][0]["class"], "AudioClip");
        // Two paths, two sounds.
        EXPECT_NE(description["levels"][0]["assets"][0]["fields"]["m_AudioData"], a["fields"]["m_AudioData"]);
    }

    // One refused asset and the complete error line it must cause. The tests for sounds and for
    // text files and fonts share this type.
    struct RefusedRecipe
    {
        // The asset as JSON text. The tests put it alone into the resources list, which is why the
        // expected places begin with /resources/assets/0.
        const char* asset;
        const char* expected;
    };

    TEST(GeneratedContent, RefusedRecipesAreReportedAtTheirPlace)
    {
        // Each entry breaks one rule, and the place in its message points at the offending key.
        // When a required key is absent, as with voice or seconds, the place still names that key,
        // so the author can see where it belongs. The lengths 0 and 61 lie just outside the
        // allowed range at either end.
        const RefusedRecipe cases[] = {
            { R"({ "path": "s", "sound": 3 })", "/resources/assets/0/sound: wrong kind of value: a sound recipe is an object, not number" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 1, "pitch": 3 } })", "/resources/assets/0/sound/pitch: unknown key \"pitch\"" },
            { R"({ "path": "s", "sound": { "seconds": 1 } })", "/resources/assets/0/sound/voice: a sound recipe needs a voice (a string)" },
            { R"({ "path": "s", "sound": { "voice": "whistle", "seconds": 1 } })",
              "/resources/assets/0/sound/voice: unknown voice \"whistle\" (voices: click, chime, sweep, thud, buzz, music)" },
            { R"({ "path": "s", "sound": { "voice": "click" } })", "/resources/assets/0/sound/seconds: a sound recipe needs its length in seconds (a number)" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 0 } })", "/resources/assets/0/sound/seconds: a sound lasts more than 0 and at most 60 seconds, not 0" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 61 } })", "/resources/assets/0/sound/seconds: a sound lasts more than 0 and at most 60 seconds, not 61" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 1, "stream": 3 } })", "/resources/assets/0/sound/stream: a clip's load mode is 0, 1 or 2, not 3" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 1, "3D": 1 } })", "/resources/assets/0/sound/3D: wrong kind of value: \"3D\" takes true or false, not number" },
            { R"({ "path": "s", "sound": { "voice": "click", "seconds": 1, "loop": "yes" } })", "/resources/assets/0/sound/loop: wrong kind of value: \"loop\" takes true or false, not string" },
            { R"({ "path": "s", "class": "Texture2D", "sound": { "voice": "click", "seconds": 1 } })",
              "/resources/assets/0/class: an asset with a sound recipe is an AudioClip, not \"Texture2D\"" },
            { R"({ "path": "s", "fields": { "m_AudioData": [] }, "sound": { "voice": "click", "seconds": 1 } })",
              "/resources/assets/0/fields/m_AudioData: the clip's data is made by its sound recipe" },
            { R"({ "sound": { "voice": "click", "seconds": 1 } })", "/resources/assets/0: an asset with a sound recipe needs its path (the seed of its sound)" },
        };
        for (const RefusedRecipe& c : cases)
        {
            // A braced list whose entries are all pairs that start with a string becomes a JSON
            // object. The list of one asset is spelled out with json::array so that it is an array
            // beyond doubt.
            nlohmann::json description = { { "resources", { { "assets", nlohmann::json::array({ nlohmann::json::parse(c.asset) }) } } } };
            // Copying a JSON value copies the whole tree, so this stays as it was whatever the
            // expansion does to the description.
            const nlohmann::json before = description;
            BuildErrors errors;
            EXPECT_FALSE(ExpandGeneratedContent(description, errors)) << c.asset;
            // Exactly one error is wanted: a refused recipe must not set off follow-up complaints
            // about the class or fields it failed to produce. The assertion also makes sure that
            // the first line exists before it is read.
            ASSERT_EQ(errors.Count(), 1u) << c.asset;
            EXPECT_EQ(errors.Lines()[0], c.expected);
            EXPECT_EQ(description, before) << c.asset;   // a refused recipe is left as it was
        }
    }
}

namespace
{
    // The value of key=value on the font text's first line starting with `line`.
    int FontValue(const std::string& definition, const std::string& line, const std::string& key)
    {
        // The space after the line's tag makes it match as a whole word, so "char" does not find
        // the "chars" line. A search that starts from npos finds nothing and gives npos again, so
        // the two lookups below are harmless when the tag is absent, and the test for it can wait
        // until after them.
        const std::size_t at = definition.find(line + " ");
        const std::size_t end = definition.find('\n', at);
        // The space before the key and the equals sign after it make the key match whole. The
        // search does not stop at the line's end, so a key found on a later line is rejected by
        // comparing it with the end. On a last line without a newline the end is npos, which any
        // found position is below.
        const std::size_t value = definition.find(" " + key + "=", at);
        if (at == std::string::npos || value == std::string::npos || value > end)
            return -1;
        // Skips the space, the key and the equals sign. For " pages=1" the key has 5 letters, so
        // the number starts 7 characters on. atoi stops at the first character that is not a
        // digit, so the rest of the line does no harm. A missing key gives -1.
        return std::atoi(definition.c_str() + value + key.size() + 2);
    }

    TEST(BitmapFonts, EveryGlyphIsOnAPowerOfTwoPageWhereItsLineSaysWithItsCoverage)
    {
        BitmapFontPage page;
        std::string problem;
        // The text repeats the letter A on purpose, since a repeated character must give one
        // glyph, and it includes a space and characters outside ASCII.
        ASSERT_TRUE(RenderBitmapFont({ "DejaVuSans-Bold.ttf", 24, CodePointsOfUtf8("AAB é…") }, "Probe", page, problem)) << problem;
        EXPECT_TRUE(page.missing.empty());
        // A power of two has a single bit set, so it shares no bit with the number just below it:
        // 256 & 255 is 0, while 300 & 299 is not.
        EXPECT_EQ(page.width & (page.width - 1), 0);
        EXPECT_EQ(page.height & (page.height - 1), 0);
        EXPECT_LE(page.width, 2048);
        ASSERT_EQ(page.rgba.size(), std::size_t(page.width) * page.height * 4);
        EXPECT_EQ(page.definition.find("info face=\"Probe\" size=24"), 0u);
        EXPECT_EQ(FontValue(page.definition, "common", "pages"), 1);
        EXPECT_EQ(FontValue(page.definition, "common", "scaleW"), page.width);
        EXPECT_EQ(FontValue(page.definition, "chars", "count"), 5);   // A, B, space, é, the ellipsis
        // The 'A' glyph's rectangle (y from the page's top) holds opaque coverage; the gap around
        // it is clear.
        const std::size_t line = page.definition.find("char id=65 ");
        ASSERT_NE(line, std::string::npos);
        // Cuts out the line of this one glyph. FontValue reads the first matching line of the text
        // it is given, so passing it the whole definition would return the values of whichever
        // glyph comes first.
        const std::string glyph = page.definition.substr(line, page.definition.find('\n', line) - line);
        const int x = FontValue(glyph, "char", "x"), y = FontValue(glyph, "char", "y");
        const int w = FontValue(glyph, "char", "width"), h = FontValue(glyph, "char", "height");
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        // The font text counts rows from the top of the page while the pixels are stored from the
        // bottom row up, so the row is turned over: row 0 of the text is the last row in memory.
        // The fourth byte of a pixel is its alpha.
        const auto alpha = [&](int px, int py) { return page.rgba[(std::size_t(page.height - 1 - py) * page.width + px) * 4 + 3]; };
        // Counts nearly opaque pixels, leaving out the soft edges. An A covers only part of its
        // rectangle, so more than a fifth is enough to show that the glyph was drawn where its
        // line says, and not elsewhere or turned over.
        int covered = 0;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                covered += alpha(column, row) > 200;
        EXPECT_GT(covered, w * h / 5);
        // One pixel to the left and one above must be clear, or filtering would bring a
        // neighbour's edge into the glyph. Reading them relies on the packer leaving a margin at
        // the page's border as well, so that x and y are at least 1.
        EXPECT_EQ(alpha(x - 1, y), 0);
        EXPECT_EQ(alpha(x, y - 1), 0);
        EXPECT_EQ(page.rgba[0], 255);   // white where it is clear
    }

    TEST(BitmapFonts, RefusesWhatItCannotDrawAndListsMissingGlyphs)
    {
        // The page and the problem text are reused from call to call, so each message is checked
        // right after the call that should have set it.
        BitmapFontPage page;
        std::string problem;
        EXPECT_FALSE(RenderBitmapFont({ "NoSuchFace.ttf", 24, { U'A' } }, "X", page, problem));
        EXPECT_NE(problem.find("no installed face \"NoSuchFace.ttf\""), std::string::npos);
        EXPECT_FALSE(RenderBitmapFont({ "/etc/passwd", 24, { U'A' } }, "X", page, problem));
        EXPECT_FALSE(RenderBitmapFont({ "DejaVuSans.ttf", 2, { U'A' } }, "X", page, problem));
        EXPECT_NE(problem.find("size is 4 to 256 pixels, not 2"), std::string::npos);
        // A character the face lacks does not make the rendering fail: the page is still made and
        // the character is listed. Whether that is an error is left to the caller, and the
        // expansion of a description does treat it as one.
        ASSERT_TRUE(RenderBitmapFont({ "DejaVuSans.ttf", 12, { U'A', U'\u4E00' } }, "X", page, problem)) << problem;
        EXPECT_EQ(page.missing, std::vector<char32_t>{ U'\u4E00' });
        EXPECT_EQ(UpperCaseOf(U'é'), U'É');
        // The division sign lies among the lower-case Latin letters but has no capital.
        // Subtracting 32, which is right for its neighbours, would turn it into the multiplication
        // sign U+00D7.
        EXPECT_EQ(UpperCaseOf(U'\u00F7'), U'\u00F7');
        // The input holds sequences of one, two and three bytes and then a byte that can never
        // start a character. That last one becomes the replacement character, so damaged text is
        // not dropped without a trace.
        EXPECT_EQ(CodePointsOfUtf8("a\xC3\xA9\xE2\x80\xA6\xFF"), (std::vector<char32_t>{ U'a', U'é', U'…', U'\uFFFD' }));
    }

    TEST(GeneratedContent, TextFilesAndFontsFromThemBecomeTextAssetsAndAPageTexture)
    {
        TemporaryFolder folder;
        folder.Write("sheet.xml", "<sheet><texts><text><key>A</key><value>caf&amp;é</value></text></texts></sheet>");
        // The font comes before the sheet whose characters it needs, which shows that the order of
        // the assets in the list does not matter.
        nlohmann::json description = nlohmann::json::parse(R"({ "resources": { "assets": [
            { "path": "Fonts/Body", "bitmapFont": { "face": "LiberationSans-Regular.ttf", "size": 16, "charactersOf": ["Text/Sheet"],
                                                     "characters": "0" } },
            { "path": "Text/Sheet", "textFile": "sheet.xml" } ] } })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandGeneratedContent(description, errors, folder.Path())) << (errors.Empty() ? "" : errors.Lines()[0]);
        const nlohmann::json& assets = description["resources"]["assets"];
        // Two assets become three: the font's page texture is added at the end, so the places of
        // the existing assets do not move.
        ASSERT_EQ(assets.size(), 3u);
        EXPECT_EQ(assets[1]["class"], "TextAsset");
        // The script is the file's text as it stands, markup and entities included. The entities
        // are decoded only when characters are gathered for a font.
        EXPECT_EQ(assets[1]["fields"]["m_Script"], ReadWholeFile(folder / "sheet.xml"));
        EXPECT_EQ(assets[0]["class"], "TextAsset");
        const std::string font = assets[0]["fields"]["m_Script"];
        // c, a, f, &, é and their upper-case forms, and 0.
        EXPECT_EQ(FontValue(font, "chars", "count"), 10);
        for (const char* glyph : { "char id=233 ", "char id=201 ", "char id=38 ", "char id=67 ", "char id=48 " })
            EXPECT_NE(font.find(glyph), std::string::npos) << glyph;
        EXPECT_EQ(assets[2]["path"], "Fonts/Body Texture");
        EXPECT_EQ(assets[2]["class"], "Texture2D");
        EXPECT_EQ(assets[2]["fields"]["m_Width"], FontValue(font, "common", "scaleW"));
        // Shows the reading of a sheet by itself: the entities are decoded, and an empty value
        // gives an empty text and is not skipped.
        EXPECT_EQ(SheetValueTexts("<value>a &lt;b&gt; &quot;c&quot;</value><value></value>"),
            (std::vector<std::string>{ "a <b> \"c\"", "" }));
    }

    TEST(GeneratedContent, RefusedTextFilesAndFontsAreReportedAtTheirPlace)
    {
        TemporaryFolder folder;
        // The three bytes are the UTF-8 form of U+4E00, a character that DejaVu Sans has no glyph
        // for.
        folder.Write("wide.xml", "<value>\xE4\xB8\x80</value>");
        const RefusedRecipe cases[] = {
            { R"({ "path": "t", "textFile": "/etc/hostname" })",
              "/resources/assets/0/textFile: a text file is named by a path relative to the description's folder, not \"/etc/hostname\"" },
            { R"({ "path": "t", "textFile": "missing.xml" })", "/resources/assets/0/textFile: cannot read missing.xml" },
            { R"({ "path": "t", "class": "Mesh", "textFile": "wide.xml" })",
              "/resources/assets/0/class: an asset with a text file is a TextAsset or a Shader, not \"Mesh\"" },
            { R"({ "path": "f", "bitmapFont": { "face": "DejaVuSans.ttf", "size": 12, "charactersOf": ["nowhere"] } })",
              "/resources/assets/0/bitmapFont/charactersOf/0: no text-file asset \"nowhere\" in this list" },
            { R"({ "path": "f", "bitmapFont": { "size": 12 } })", "/resources/assets/0/bitmapFont/face: a bitmap font needs its face (a font file name)" },
            { R"({ "path": "f", "bitmapFont": { "face": "DejaVuSans.ttf", "size": 12, "weight": 3 } })",
              "/resources/assets/0/bitmapFont/weight: unknown key \"weight\"" },
            { R"({ "path": "f", "bitmapFont": { "face": "NoFace.ttf", "size": 12 } })",
              "/resources/assets/0/bitmapFont: no installed face \"NoFace.ttf\" (searched the DejaVu and Liberation folders)" },
        };
        for (const RefusedRecipe& c : cases)
        {
            nlohmann::json description = { { "resources", { { "assets", nlohmann::json::array({ nlohmann::json::parse(c.asset) }) } } } };
            BuildErrors errors;
            EXPECT_FALSE(ExpandGeneratedContent(description, errors, folder.Path())) << c.asset;
            ASSERT_EQ(errors.Count(), 1u) << c.asset;
            EXPECT_EQ(errors.Lines()[0], c.expected);
        }

        // A sheet text whose character the face lacks is refused, naming the text.
        nlohmann::json description = nlohmann::json::parse(R"({ "resources": { "assets": [
            { "path": "Text/Wide", "textFile": "wide.xml" },
            { "path": "Fonts/F", "bitmapFont": { "face": "DejaVuSans.ttf", "size": 12, "charactersOf": ["Text/Wide"] } } ] } })");
        BuildErrors errors;
        EXPECT_FALSE(ExpandGeneratedContent(description, errors, folder.Path()));
        ASSERT_EQ(errors.Count(), 1u);
        EXPECT_EQ(errors.Lines()[0], "/resources/assets/1/bitmapFont: the face DejaVuSans.ttf has no glyph for \"\xE4\xB8\x80\" (U+4E00), "
                                     "which Text/Wide: \"\xE4\xB8\x80\" needs");
    }
}

namespace
{
    // A pack text and the error it must cause. A null expectation marks a text that has to be
    // accepted.
    struct PackCase
    {
        const char* text;
        const char* expected;   // null: accepted
    };

    TEST(GeneratedContent, PackTextsAreCheckedAsThePackParserReadsThem)
    {
        const PackCase cases[] = {
            { "Shop\r\npack=3\r\nstars=12\r\n[Level_A]\r\nlabel=1-1\r\nthird=250\r\n", nullptr },
            { "Shop\npack=3 \n[A]\n", "/resources/assets/0/packFile: line 2: \"pack\" takes a whole number without spaces, not \"3 \"" },
            { "Shop\npack=three\n[A]\n", "/resources/assets/0/packFile: line 2: \"pack\" takes a whole number without spaces, not \"three\"" },
            { "Shop\npack=1\n[A]\nstar=2\n", "/resources/assets/0/packFile: line 4: unknown key \"star\"" },
            { "Shop\nlabel=x\n[A]\n", "/resources/assets/0/packFile: line 2: \"label\" comes before the first level" },
            { "Shop\npack=1\n[A\n", "/resources/assets/0/packFile: line 3: a level line is \"[<scene>]\", not \"[A\"" },
            { "Shop\npack=1\nlabel\n", "/resources/assets/0/packFile: line 3: not a \"key=value\" line: \"label\"" },
            { "\npack=1\n", "/resources/assets/0/packFile: line 1: a pack text starts with the pack's name" },
            { "Shop\n[A]\npack=2\n", "/resources/assets/0/packFile: line 3: the pack number comes before the first level" },
        };
        for (const PackCase& c : cases)
        {
            TemporaryFolder folder;
            folder.Write("pack.txt", c.text);
            nlohmann::json description = nlohmann::json::parse(R"({ "resources": { "assets": [ { "path": "Levels/P", "packFile": "pack.txt" } ] } })");
            BuildErrors errors;
            const bool expanded = ExpandGeneratedContent(description, errors, folder.Path());
            if (c.expected == nullptr)
            {
                EXPECT_TRUE(expanded) << (errors.Empty() ? "" : errors.Lines()[0]);
                // The accepted text is stored byte for byte. The carriage returns are tolerated
                // when it is checked and are not removed.
                EXPECT_EQ(description["resources"]["assets"][0]["fields"]["m_Script"], c.text);
                EXPECT_EQ(description["resources"]["assets"][0]["class"], "TextAsset");
                continue;
            }
            EXPECT_FALSE(expanded) << c.text;
            ASSERT_EQ(errors.Count(), 1u) << c.text;
            EXPECT_EQ(errors.Lines()[0], c.expected);
        }
    }
}

namespace
{
    // Finds a pixel by its distance from the top of the page although the rows are stored from the
    // bottom up: on a page 32 high, row 0 from the top is row 31 in memory. The pointer leads to
    // the four bytes red, green, blue and alpha, and holds only as long as the vector is neither
    // changed nor destroyed. Mind the order of the arguments, height before width.
    const unsigned char* Texel(const std::vector<unsigned char>& texels, int height, int width, int x, int yFromTop)
    {
        return &texels[(std::size_t(height - 1 - yFromTop) * width + x) * 4];
    }

    TEST(SpriteAtlases, EachCellIsDrawnInsideItsRectangleByItsRecipe)
    {
        // A cell is given as name, x, y, width, height, recipe, colour and pictures, with y
        // counted from the top of the page. The four cells leave gaps between them, so that paint
        // outside a rectangle can be noticed.
        AtlasTable table{ 64, 32, {} };
        table.cells.push_back({ "panel", 0, 0, 16, 8, "fill", { 1, 0, 0, 1 }, {} });
        table.cells.push_back({ "coin", 32, 0, 16, 16, "disc", { 0, 0, 1, 1 }, {} });
        table.cells.push_back({ "box", 0, 16, 16, 16, "frame", { 0, 1, 0, 1 }, {} });
        table.cells.push_back({ "button", 32, 16, 32, 16, "rounded", { 1, 1, 0, 0.5f }, {} });
        ASSERT_TRUE(AtlasTableProblems(table).empty());
        const std::vector<unsigned char> texels = DrawAtlas(table);
        ASSERT_EQ(texels.size(), 64u * 32u * 4u);
        const auto at = [&](int x, int y) { return Texel(texels, 32, 64, x, y); };
        EXPECT_EQ(at(8, 4)[0], 255);          // inside the fill
        EXPECT_EQ(at(8, 4)[3], 255);
        EXPECT_EQ(at(8, 10)[3], 0);           // below it, outside every cell
        EXPECT_EQ(at(40, 8)[2], 255);         // the disc's centre
        EXPECT_EQ(at(40, 8)[3], 255);
        EXPECT_EQ(at(32, 0)[3], 0);           // its corner stays clear
        EXPECT_EQ(at(0, 16)[3], 255);         // the frame's edge
        EXPECT_EQ(at(8, 24)[3], 0);           // and its inside
        // An alpha of 0.5 is 0.5 * 255 = 127.5, rounded up to 128.
        EXPECT_EQ(at(48, 24)[3], 128);        // the rounded cell's half-opaque middle
        EXPECT_EQ(at(32, 16)[3], 0);          // its rounded-off corner
    }

    TEST(SpriteAtlases, TablesThatBreakARuleAreRefusedCellByCell)
    {
        struct Case
        {
            AtlasTable table;
            const char* expected;
        };
        // Each table breaks a single rule, so a second problem would mean that one fault was
        // counted twice. A height of 4096 is a power of two and fails only on the limit; the cell
        // at 60 with width 8 ends at 68, past the 64 of the page. The two cells with the same name
        // lie side by side so that they do not overlap as well, and an overlap is blamed on the
        // later cell.
        const Case cases[] = {
            { { 100, 64, { { "a", 0, 0, 4, 4, "fill", { 1, 1, 1, 1 }, {} } } }, "the atlas width is a power of two up to 2048, not 100" },
            { { 64, 4096, { { "a", 0, 0, 4, 4, "fill", { 1, 1, 1, 1 }, {} } } }, "the atlas height is a power of two up to 2048, not 4096" },
            { { 64, 64, { { "a", 60, 0, 8, 4, "fill", { 1, 1, 1, 1 }, {} } } }, "cell \"a\": its rectangle 60, 0, 8 x 4 is not inside the 64 x 64 page" },
            { { 64, 64, { { "a", 0, 0, 0, 4, "fill", { 1, 1, 1, 1 }, {} } } }, "cell \"a\": its rectangle 0, 0, 0 x 4 is not inside the 64 x 64 page" },
            { { 64, 64, { { "a", 0, 0, 8, 8, "fill", { 1, 1, 1, 1 }, {} }, { "b", 4, 4, 8, 8, "fill", { 1, 1, 1, 1 }, {} } } },
              "cell \"b\": it overlaps cell \"a\"" },
            { { 64, 64, { { "a", 0, 0, 8, 8, "fill", { 1, 1, 1, 1 }, {} }, { "a", 8, 0, 8, 8, "fill", { 1, 1, 1, 1 }, {} } } },
              "cell \"a\": a cell's name is given once and not empty" },
            { { 64, 64, { { "a", 0, 0, 8, 8, "star", { 1, 1, 1, 1 }, {} } } }, "cell \"a\": unknown recipe \"star\"" },
            { { 64, 64, { { "a", 0, 0, 8, 8, "fill", { 1, 2, 1, 1 }, {} } } }, "cell \"a\": colour components are 0 to 1" },
        };
        for (const Case& c : cases)
        {
            const std::vector<std::string> problems = AtlasTableProblems(c.table);
            ASSERT_EQ(problems.size(), 1u) << c.expected;
            EXPECT_EQ(problems[0], c.expected);
        }
        // Cells that only touch do not overlap.
        EXPECT_TRUE(AtlasTableProblems({ 16, 16, { { "a", 0, 0, 8, 8, "fill", { 1, 1, 1, 1 }, {} }, { "b", 8, 0, 8, 8, "fill", { 1, 1, 1, 1 }, {} } } }).empty());
    }

    TEST(GeneratedContent, AnAtlasRecipeBecomesATextureOrIsRefusedAtItsPlace)
    {
        nlohmann::json description = nlohmann::json::parse(R"({ "resources": { "assets": [
            { "path": "Atlases/A", "atlas": { "width": 32, "height": 16, "cells": [
                { "name": "dot", "rect": [0, 0, 16, 16], "draw": "disc", "colour": [1, 0, 0, 1] } ] } } ] } })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandGeneratedContent(description, errors)) << (errors.Empty() ? "" : errors.Lines()[0]);
        const nlohmann::json& atlas = description["resources"]["assets"][0];
        EXPECT_EQ(atlas["class"], "Texture2D");
        EXPECT_EQ(atlas["fields"]["m_Width"], 32);
        // The pixels are kept as a binary JSON value, unlike the audio data, which is an array of
        // numbers. They have to be read through get_binary(), because size() on a binary value
        // does not count its bytes.
        EXPECT_EQ(atlas["fields"]["image data"].get_binary().size(), 32u * 16u * 4u);

        // There are two faults here, a rectangle of three numbers and a width of 48. Both must be
        // reported in one run, the malformed cell first and at its own place, then the page's size
        // at the place of the atlas.
        nlohmann::json refused = nlohmann::json::parse(R"({ "resources": { "assets": [
            { "path": "Atlases/B", "atlas": { "width": 48, "height": 16, "cells": [
                { "name": "dot", "rect": [0, 0, 16], "draw": "disc" } ] } } ] } })");
        BuildErrors problems;
        EXPECT_FALSE(ExpandGeneratedContent(refused, problems));
        ASSERT_EQ(problems.Count(), 2u);
        EXPECT_EQ(problems.Lines()[0], "/resources/assets/0/atlas/cells/0: a cell is { \"name\", \"rect\": [x, y, width, height], \"draw\", \"colour\": [r, g, b, a] }");
        EXPECT_EQ(problems.Lines()[1], "/resources/assets/0/atlas: the atlas width is a power of two up to 2048, not 48");
    }
}

namespace
{
    // The first error as text, or an empty string when there is none, so a test can print it
    // without checking the list first.
    std::string FirstLine(const BuildErrors& errors) { return errors.Empty() ? "" : errors.Lines()[0]; }

    // A picture of 48 units: its left half opaque red, a half-clear blue square in its right half.
    const char* const kHalvesPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
        <rect x="0" y="0" width="24" height="48" fill="#ff0000"/>
        <rect x="24" y="0" width="24" height="24" fill="#0000ff" fill-opacity="0.5"/></svg>)";

    TEST(SpriteAtlases, AnSvgCellIsDrawnAtTheCellsSizeWithStraightAlphaAndTheSameBytesEachTime)
    {
        TemporaryFolder folder;
        std::filesystem::create_directories(folder / "Art");
        folder.Write("Art/halves.svg", kHalvesPicture);
        AtlasTable table{ 64, 32, {} };
        // The cell is filled in, copied into the table and then changed for the next picture.
        // push_back stores a copy, so the later changes do not reach the cell already added.
        AtlasCell cell;
        cell.name = "halves";
        cell.x = 32;
        cell.y = 0;
        cell.width = 32;
        cell.height = 32;
        cell.recipe = "svg";
        cell.pictures = { "Art/halves.svg" };
        table.cells.push_back(cell);
        table.cells.push_back({ "plate", 0, 0, 16, 16, "fill", { 0, 1, 0, 1 }, {} });
        // A picture of two layers: a green plate, the halves over it.
        folder.Write("Art/plate.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#00ff00"/></svg>)");
        cell.name = "layered";
        cell.x = 0;
        cell.y = 16;
        cell.width = 16;
        cell.height = 16;
        // The pictures are drawn in the order of the list, so the first lies at the bottom and the
        // second covers it.
        cell.pictures = { "Art/plate.svg", "Art/halves.svg" };
        table.cells.push_back(cell);
        ASSERT_TRUE(AtlasTableProblems(table).empty());
        std::vector<std::string> problems;
        const std::vector<unsigned char> texels = DrawAtlas(table, folder.Path(), &problems);
        // The text after the assertion is evaluated only when it fails, and then the list has at
        // least one entry to show.
        ASSERT_TRUE(problems.empty()) << problems[0];
        const auto at = [&](int x, int y) { return Texel(texels, 32, 64, x, y); };
        // The picture's 48 units become 32 pixels, a scale of 2/3. The red half, 24 units wide,
        // covers 16 pixels, the columns 32 to 47 of the page, and the blue square covers the
        // columns 48 to 63 and the rows 0 to 15. The positions read below follow from this.
        EXPECT_EQ(at(40, 20)[0], 255);   // the red half, scaled from 48 units to the cell's 32 pixels
        EXPECT_EQ(at(40, 20)[3], 255);
        EXPECT_EQ(at(56, 8)[2], 255);    // the half-clear blue keeps its full colour: alpha is not multiplied in
        EXPECT_EQ(at(56, 8)[0], 0);
        EXPECT_NEAR(at(56, 8)[3], 128, 1);
        EXPECT_EQ(at(56, 24)[3], 0);     // clear below the blue square...
        // Column 49 is clear but lies right beside the red edge at 48. Its colour still has to be
        // red, because a texture filter mixes the colours of neighbouring pixels, and a black one
        // would leave a dark fringe along the edge.
        EXPECT_EQ(at(49, 24)[0], 255);   // ...next to the red half, whose colour it takes for filtering
        EXPECT_EQ(at(8, 8)[1], 255);     // the plate beside it is drawn by its recipe
        EXPECT_EQ(at(20, 8)[3], 0);      // and nothing spills out of the picture's cell
        // Here 48 units become 16 pixels, a scale of 1/3. Inside the cell the red half takes the
        // columns 0 to 7, the blue square the columns 8 to 15 of the upper half, and the plate
        // shows through below that.
        EXPECT_EQ(at(4, 24)[0], 255);    // the layered cell: red over the plate
        EXPECT_EQ(at(12, 28)[1], 255);   // the plate where the halves are clear
        EXPECT_EQ(at(12, 28)[3], 255);
        // Half of the blue and half of the green remain, about 128 each. The tolerance allows for
        // rounding, both in the opacity and in the blending.
        EXPECT_NEAR(at(12, 20)[1], 128, 2);   // half-clear blue over green
        EXPECT_NEAR(at(12, 20)[2], 128, 2);
        // Draws the same table again, this time without a list for problems, and expects identical
        // bytes, so that rebuilding unchanged content gives the same atlas.
        EXPECT_EQ(DrawAtlas(table, folder.Path()), texels);
    }

    TEST(GeneratedContent, AnAtlasRefusesAPictureThatIsMissingOrDoesNotParseNamingTheFile)
    {
        TemporaryFolder folder;
        std::filesystem::create_directories(folder / "Art");
        folder.Write("Art/good.svg", kHalvesPicture);
        folder.Write("Art/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 48 48\"><rect width=\"4\"");
        folder.Write("Art/notxml.svg", "a picture");
        struct Case
        {
            const char* cell;
            const char* expected;
        };
        // Each cell fits the page and breaks one rule about its picture. The case "under" shows
        // that a readable bottom layer does not make up for a missing one above it, and "both"
        // that a cell is either a picture or a drawn shape.
        const Case cases[] = {
            { R"({ "name": "gone", "rect": [0, 0, 16, 16], "svg": "Art/gone.svg" })",
              "/resources/assets/0/atlas: cell \"gone\": the picture Art/gone.svg is missing" },
            { R"({ "name": "torn", "rect": [0, 0, 16, 16], "svg": "Art/broken.svg" })",
              "/resources/assets/0/atlas: cell \"torn\": the picture Art/broken.svg: it does not parse as SVG" },
            { R"({ "name": "words", "rect": [0, 0, 16, 16], "svg": "Art/notxml.svg" })",
              "/resources/assets/0/atlas: cell \"words\": the picture Art/notxml.svg: it does not parse as SVG" },
            { R"({ "name": "under", "rect": [0, 0, 16, 16], "svg": ["Art/good.svg", "Art/top.svg"] })",
              "/resources/assets/0/atlas: cell \"under\": the picture Art/top.svg is missing" },
            { R"({ "name": "empty", "rect": [0, 0, 16, 16], "svg": [] })",
              "/resources/assets/0/atlas: cell \"empty\": an \"svg\" cell names its picture, one SVG file or more" },
            { R"({ "name": "both", "rect": [0, 0, 16, 16], "svg": "Art/good.svg", "draw": "fill" })",
              "/resources/assets/0/atlas/cells/0: a picture cell is { \"name\", \"rect\": [x, y, width, height], \"svg\": file or [files] },"
              " without \"draw\"" },
        };
        for (const Case& c : cases)
        {
            // The cell's text is put between the two halves of a valid atlas of 32 x 16, so
            // whatever error appears has to come from the cell.
            nlohmann::json description = nlohmann::json::parse(std::string(R"({ "resources": { "assets": [
                { "path": "Atlases/A", "atlas": { "width": 32, "height": 16, "cells": [ )") + c.cell + "] } } ] } }");
            BuildErrors errors;
            EXPECT_FALSE(ExpandGeneratedContent(description, errors, folder.Path())) << c.cell;
            ASSERT_EQ(errors.Count(), 1u) << c.cell;
            // Only the start of the message is compared, so a message may go on with further
            // detail after the expected words.
            EXPECT_EQ(errors.Lines()[0].substr(0, std::strlen(c.expected)), c.expected);
        }
        // The same picture passes when it is used properly, which shows that the refusals above
        // are not due to the file itself.
        nlohmann::json good = nlohmann::json::parse(R"({ "resources": { "assets": [
            { "path": "Atlases/A", "atlas": { "width": 32, "height": 16, "cells": [
                { "name": "halves", "rect": [0, 0, 16, 16], "svg": "Art/good.svg" } ] } } ] } })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandGeneratedContent(good, errors, folder.Path())) << FirstLine(errors);
        EXPECT_EQ(good["resources"]["assets"][0]["class"], "Texture2D");
    }
}

namespace
{
    TEST(GeneratedContent, LevelsComeFromSceneFilesAndOneLevelPerPackSceneFromTheTemplate)
    {
        TemporaryFolder folder;
        folder.Write("start.json", R"({ "name": "Levels/Start.level", "gameObjects": [ { "path": "Camera" } ] })");
        folder.Write("level.json", R"({ "gameObjects": [ { "path": "Mode" } ] })");
        folder.Write("a.txt", "First\npack=1\n[A_1]\nlabel=1-1\n[A_2]\n");
        folder.Write("b.txt", "Second\r\npack=2\r\n[B_1]\r\n");
        folder.Write("screens.json", R"({ "assets": [ { "path": "Textures/Own" } ], "prefabs": [ { "path": "Screens/Intro" } ] })");
        // The three entries show the three ways to give a level: a scene file that carries its own
        // name, a level written in place, and pack scenes, which grow into one level for each
        // scene in the pack texts.
        nlohmann::json description = nlohmann::json::parse(R"({ "levels": [ { "sceneFile": "start.json" },
            { "name": "Levels/Inline.level" },
            { "packScenes": { "template": "level.json", "packFiles": [ "a.txt", "b.txt" ] } } ],
            "resources": { "files": [ "screens.json" ], "prefabs": [ { "path": "Own" } ] } })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder.Path())) << FirstLine(errors);
        std::vector<std::string> names;
        for (const nlohmann::json& level : description["levels"])
            names.push_back(level["name"]);
        // The pack scenes take the place of their single entry, in the order of the pack files and
        // of the scenes within each file. A scene A_1 becomes the level Levels/A_1.level, and so
        // five levels come from three entries.
        EXPECT_EQ(names, (std::vector<std::string>{ "Levels/Start.level", "Levels/Inline.level", "Levels/A_1.level", "Levels/A_2.level",
                             "Levels/B_1.level" }));
        EXPECT_EQ(description["levels"][0]["gameObjects"][0]["path"], "Camera");
        EXPECT_EQ(description["levels"][4]["gameObjects"][0]["path"], "Mode");
        const nlohmann::json& resources = description["resources"];
        // The list of files is removed once it is merged. What the files bring comes after the
        // entries written in the description, so Own keeps its place 0 and Screens/Intro becomes
        // number 1.
        EXPECT_FALSE(resources.contains("files"));
        EXPECT_EQ(resources["prefabs"].size(), 2u);
        EXPECT_EQ(resources["prefabs"][1]["path"], "Screens/Intro");
        EXPECT_EQ(resources["assets"][0]["path"], "Textures/Own");
        // An empty pair of brackets names no scene and is passed over, and the last line counts
        // even without a newline after it.
        EXPECT_EQ(PackSceneNames("Name\n[X]\nlabel=x\n[]\n[Y]"), (std::vector<std::string>{ "X", "Y" }));
    }

    // A level's files bring their game objects (and assets and prefabs) where the level's markers
    // place them, a file's named parts among them; what no marker places follows the level's own,
    // in the order of the files: a scene split into files keeps its objects' order.
    TEST(GeneratedContent, ALevelsFilesBringTheirObjectsWhereItsMarkersPlaceThem)
    {
        TemporaryFolder folder;
        folder.Write("a.json", R"({ "gameObjects": [ { "path": "A1" } ], "assets": [ { "path": "T" } ],
            "parts": { "late": { "gameObjects": [ { "path": "A2" }, { "path": "A3" } ] } } })");
        folder.Write("b.json", R"({ "gameObjects": [ { "path": "B1" } ], "prefabs": [ { "path": "P" } ] })");
        nlohmann::json description = nlohmann::json::parse(R"({ "levels": [
            { "name": "Levels/One.level", "files": [ "a.json", "b.json" ],
              "gameObjects": [ { "path": "Own" }, { "fromFile": "b.json" }, { "path": "Own2" } ] },
            { "name": "Levels/Two.level", "files": [ "a.json" ],
              "gameObjects": [ { "fromFile": "a.json", "part": "late" }, { "path": "Own" } ] },
            { "name": "Levels/Three.level" } ] })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandSceneFiles(description, errors, folder.Path())) << FirstLine(errors);
        // Collects the paths of one list of a level, in order. On a JSON value that is not const,
        // operator[] adds a missing key, so a list that ought to be absent has to be tested with
        // contains() and not through this helper.
        const auto paths = [&](int level, const char* list) {
            std::vector<std::string> found;
            for (const nlohmann::json& item : description["levels"][level][list])
                found.push_back(item["path"]);
            return found;
        };
        // Own, the marker for b.json and Own2 come first, with B1 in the marker's place. Nothing
        // places a.json, so its objects follow at the end: A1 from its main list and then A2 and
        // A3 from its part.
        EXPECT_EQ(paths(0, "gameObjects"), (std::vector<std::string>{ "Own", "B1", "Own2", "A1", "A2", "A3" }));
        EXPECT_EQ(paths(0, "assets"), std::vector<std::string>{ "T" });
        EXPECT_EQ(paths(0, "prefabs"), std::vector<std::string>{ "P" });
        // The marker takes only the part "late", so A2 and A3 come first. The main list of the
        // same file has no marker and follows the level's own object, so placing a part does not
        // place the rest of its file.
        EXPECT_EQ(paths(1, "gameObjects"), (std::vector<std::string>{ "A2", "A3", "Own", "A1" }));
        EXPECT_FALSE(description["levels"][0].contains("files"));
        // A level without files is left alone and does not gain an empty list.
        EXPECT_FALSE(description["levels"][2].contains("gameObjects"));

        // The file the level names, its list of objects, and a piece of the error that must
        // result. The last two entries have no markers, because there it is the content of the
        // file that is refused, at its top level or inside a part.
        const struct { const char* file; const char* objects; const char* problem; } cases[] = {
            { "b.json", R"([ { "fromFile": "c.json" } ])", "/levels/0/gameObjects/0: c.json is not one of the files" },
            { "a.json", R"([ { "fromFile": "a.json", "part": "early" } ])", "a.json part \"early\" holds no \"gameObjects\"" },
            { "b.json", R"([ { "fromFile": "b.json" }, { "fromFile": "b.json" } ])", "/levels/0/gameObjects/1: b.json is placed twice" },
            { "b.json", R"([ { "fromFile": "b.json", "at": 3 } ])", "a place for a file's objects is" },
            { "bad.json", "[]", R"(bad.json: holds "assets", "prefabs" and "gameObjects" arrays, not "cameras")" },
            { "badpart.json", "[]", R"(badpart.json part "x": holds "assets", "prefabs" and "gameObjects" arrays, not "gameObject")" },
        };
        // These two files have to exist before the loop below reads them, or their cases would
        // fail as unreadable instead of for their unknown keys.
        folder.Write("bad.json", R"({ "cameras": [] })");
        folder.Write("badpart.json", R"({ "parts": { "x": { "gameObject": [] } } })");
        for (const auto& c : cases)
        {
            nlohmann::json refused = { { "levels", { { { "name", "Levels/X.level" }, { "files", { c.file } },
                { "gameObjects", nlohmann::json::parse(c.objects) } } } } };
            BuildErrors problems;
            EXPECT_FALSE(ExpandSceneFiles(refused, problems, folder.Path())) << c.objects;
            // Looks for the expected words anywhere in the first error, since some entries give
            // only the middle of a message. A failure prints the whole line.
            EXPECT_NE(FirstLine(problems).find(c.problem), std::string::npos) << FirstLine(problems);
        }
    }

    TEST(GeneratedContent, RefusedSceneFilesArePackScenesNamedTwiceAndUnreadableFiles)
    {
        TemporaryFolder folder;
        // This file has no name, which suits a template but not a scene file. named.json is the
        // reverse: its name would clash with the one each pack scene is given.
        folder.Write("level.json", R"({ "gameObjects": [] })");
        folder.Write("named.json", R"({ "name": "Levels/X.level" })");
        folder.Write("broken.json", R"({ "name": )");
        folder.Write("a.txt", "First\n[A_1]\n");
        // Repeats the scene A_1 of the other pack. The error is reported at the second pack file,
        // where the name turns up again.
        folder.Write("twice.txt", "Again\n[A_1]\n");
        struct Case { const char* levels; const char* problem; };
        const Case cases[] = {
            { R"([ { "sceneFile": "missing.json" } ])", "/levels/0/sceneFile: cannot read missing.json" },
            { R"([ { "sceneFile": "/etc/passwd" } ])", "relative to the description's folder" },
            { R"([ { "sceneFile": "broken.json" } ])", "/levels/0/sceneFile: broken.json:" },
            { R"([ { "sceneFile": "level.json" } ])", "a level needs its \"name\"" },
            { R"([ { "packScenes": { "template": "named.json", "packFiles": [ "a.txt" ] } } ])", "takes its name from the pack" },
            { R"([ { "packScenes": { "template": "level.json", "packFiles": [ "a.txt", "twice.txt" ] } } ])",
                "/levels/0/packScenes/packFiles/1: the scene \"A_1\" is in more than one level" },
            { R"([ { "packScenes": { "template": "level.json", "packFiles": [ "none.txt" ] } } ])", "cannot read the pack text" },
            { R"([ { "packScenes": { "template": "level.json" } } ])", "pack scenes are {" },
        };
        for (const Case& c : cases)
        {
            nlohmann::json description = { { "levels", nlohmann::json::parse(c.levels) } };
            BuildErrors errors;
            EXPECT_FALSE(ExpandSceneFiles(description, errors, folder.Path())) << c.levels;
            // At least one error is required, not exactly one, and only the first is compared. The
            // assertion keeps that first line from being read out of an empty list.
            ASSERT_FALSE(errors.Empty()) << c.levels;
            EXPECT_NE(errors.Lines()[0].find(c.problem), std::string::npos) << errors.Lines()[0];
        }
        // The same file that serves as a template above is refused among the resources, because
        // game objects belong to a level. The key alone is enough, as its list is empty.
        nlohmann::json description = nlohmann::json::parse(R"({ "levels": [ { "name": "Levels/A.level" } ],
            "resources": { "files": [ "level.json" ] } })");
        BuildErrors errors;
        EXPECT_FALSE(ExpandSceneFiles(description, errors, folder.Path()));
        EXPECT_NE(FirstLine(errors).find("holds \"assets\" and \"prefabs\" arrays, not \"gameObjects\""), std::string::npos) << FirstLine(errors);
    }
}
