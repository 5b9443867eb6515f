// The game's generated content: the sound synthesiser's WAV files and the expansion of a
// description's sound recipes into AudioClip assets, with the recipes it refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tools/GameContent/GeneratedContent.h"
#include "Tools/GameContent/SoundSynthesis.h"

namespace
{
    std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at)
    {
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (std::uint32_t(bytes[at + 3]) << 24);
    }
    unsigned Read16(const std::vector<unsigned char>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

    double Peak(const std::vector<float>& samples)
    {
        double peak = 0;
        for (float sample : samples)
            peak = std::fmax(peak, std::fabs(sample));
        return peak;
    }

    TEST(SoundSynthesis, EveryVoiceFillsItsLengthAudiblyWithinRangeAndEndsSilent)
    {
        for (const std::string& voice : SoundVoiceNames())
        {
            const std::vector<float> samples = SynthesiseSamples({ voice, 0.25, 7 });
            ASSERT_EQ(samples.size(), 11025u) << voice;
            EXPECT_GT(Peak(samples), 0.05) << voice;
            EXPECT_LE(Peak(samples), 1.0) << voice;
            EXPECT_EQ(samples.back(), 0.0f) << voice;
        }
        EXPECT_TRUE(SynthesiseSamples({ "whistle", 0.25, 7 }).empty());
        EXPECT_FALSE(IsSoundVoice("whistle"));
        // The shortest length still gives a sample.
        EXPECT_EQ(SynthesiseSamples({ "click", 1e-9, 1 }).size(), 1u);
    }

    TEST(SoundSynthesis, TheSeedMakesEachSoundItsOwnAndTheSameSeedTheSameBytes)
    {
        const std::vector<unsigned char> first = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("a") }));
        const std::vector<unsigned char> again = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("a") }));
        const std::vector<unsigned char> other = EncodeWavPcm16(SynthesiseSamples({ "chime", 0.2, SoundSeedFromText("b") }));
        EXPECT_EQ(first, again);
        EXPECT_NE(first, other);
        EXPECT_NE(SoundSeedFromText("Sounds/Menu/menu_star_1"), SoundSeedFromText("Sounds/Menu/menu_star_2"));
    }

    TEST(SoundSynthesis, TheWavIsMonoPcm16At44100WithEverySample)
    {
        const std::vector<float> samples = { 0.0f, 1.0f, -1.0f, 0.5f };
        const std::vector<unsigned char> wav = EncodeWavPcm16(samples);
        ASSERT_EQ(wav.size(), 44u + 8u);
        EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(Read32(wav, 4), wav.size() - 8);
        EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Read32(wav, 16), 16u);
        EXPECT_EQ(Read16(wav, 20), 1u);      // PCM
        EXPECT_EQ(Read16(wav, 22), 1u);      // one channel
        EXPECT_EQ(Read32(wav, 24), 44100u);
        EXPECT_EQ(Read32(wav, 28), 88200u);
        EXPECT_EQ(Read16(wav, 32), 2u);
        EXPECT_EQ(Read16(wav, 34), 16u);
        EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
        EXPECT_EQ(Read32(wav, 40), 8u);
        EXPECT_EQ(Read16(wav, 44), 0u);
        EXPECT_EQ(Read16(wav, 46), 32767u);
        EXPECT_EQ(Read16(wav, 48), 0x8001u);   // -32767
        EXPECT_EQ(Read16(wav, 50), 16384u);
    }

    TEST(GeneratedContent, ASoundRecipeBecomesAnAudioClipWithItsWav)
    {
        nlohmann::json description = nlohmann::json::parse(R"({
            "resources": { "assets": [
                { "path": "Sounds/a", "sound": { "voice": "click", "seconds": 0.01 } },
                { "path": "Sounds/b", "class": "AudioClip", "sound": { "voice": "music", "seconds": 0.5, "stream": 1, "3D": true },
                  "fields": { "m_UseHardware": true } },
                { "path": "Plain", "class": "TextAsset" } ] },
            "levels": [ { "name": "A", "assets": [ { "path": "Level/c", "sound": { "voice": "thud", "seconds": 0.02 } } ] } ],
            "assetBundles": [ { "file": "x.orvel3d", "assets": [ { "path": "d", "sound": { "voice": "buzz", "seconds": 0.02 } } ] } ] })");
        BuildErrors errors;
        ASSERT_TRUE(ExpandGeneratedContent(description, errors)) << (errors.Empty() ? "" : errors.Lines()[0]);
        const nlohmann::json& a = description["resources"]["assets"][0];
        EXPECT_FALSE(a.contains("sound"));
        EXPECT_EQ(a["class"], "AudioClip");
        EXPECT_EQ(a["fields"]["m_Type"], 20);
        EXPECT_EQ(a["fields"]["m_Format"], 2);
        EXPECT_EQ(a["fields"]["m_Stream"], 0);
        EXPECT_EQ(a["fields"]["m_3D"], false);
        const std::vector<unsigned char> data = a["fields"]["m_AudioData"].get<std::vector<unsigned char>>();
        EXPECT_EQ(data, EncodeWavPcm16(SynthesiseSamples({ "click", 0.01, SoundSeedFromText("\"Sounds/a\"") })));
        const nlohmann::json& b = description["resources"]["assets"][1];
        EXPECT_EQ(b["fields"]["m_Stream"], 1);
        EXPECT_EQ(b["fields"]["m_3D"], true);
        EXPECT_EQ(b["fields"]["m_UseHardware"], false);   // the recipe's clip plays in software
        EXPECT_EQ(b["fields"]["m_AudioData"].size(), 44u + 2u * 22050u);
        EXPECT_EQ(description["resources"]["assets"][2], nlohmann::json::parse(R"({ "path": "Plain", "class": "TextAsset" })"));
        EXPECT_EQ(description["levels"][0]["assets"][0]["class"], "AudioClip");
        EXPECT_EQ(description["assetBundles"][0]["assets"][0]["class"], "AudioClip");
        // Two paths, two sounds.
        EXPECT_NE(description["levels"][0]["assets"][0]["fields"]["m_AudioData"], a["fields"]["m_AudioData"]);
    }

    struct RefusedRecipe
    {
        const char* asset;
        const char* expected;
    };

    TEST(GeneratedContent, RefusedRecipesAreReportedAtTheirPlace)
    {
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
            { R"({ "path": "s", "class": "Texture2D", "sound": { "voice": "click", "seconds": 1 } })",
              "/resources/assets/0/class: an asset with a sound recipe is an AudioClip, not \"Texture2D\"" },
            { R"({ "path": "s", "fields": { "m_AudioData": [] }, "sound": { "voice": "click", "seconds": 1 } })",
              "/resources/assets/0/fields/m_AudioData: the clip's data is made by its sound recipe" },
            { R"({ "sound": { "voice": "click", "seconds": 1 } })", "/resources/assets/0: an asset with a sound recipe needs its path (the seed of its sound)" },
        };
        for (const RefusedRecipe& c : cases)
        {
            nlohmann::json description = { { "resources", { { "assets", nlohmann::json::array({ nlohmann::json::parse(c.asset) }) } } } };
            const nlohmann::json before = description;
            BuildErrors errors;
            EXPECT_FALSE(ExpandGeneratedContent(description, errors)) << c.asset;
            ASSERT_EQ(errors.Count(), 1u) << c.asset;
            EXPECT_EQ(errors.Lines()[0], c.expected);
            EXPECT_EQ(description, before) << c.asset;   // a refused recipe is left as it was
        }
    }
}
