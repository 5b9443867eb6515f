// Sound creation from hostile and truncated images, paths with offsets, and the create log.

#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace wavtest;

class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override { system->release(); }
    FMOD_RESULT Create(const std::vector<unsigned char>& bytes, FMOD::Sound** sound, FMOD_SOUND_TYPE type = 0)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(bytes.size());
        info.suggestedsoundtype = type;
        return system->createSound(reinterpret_cast<const char*>(bytes.data()), FMOD_OPENMEMORY, &info, sound);
    }
    FMOD::System* system = nullptr;
};

void Set16(std::vector<unsigned char>& b, std::size_t at, unsigned v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; }
void Set32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) { Set16(b, at, v & 0xFFFF); Set16(b, at + 2, v >> 16); }

TEST_F(SoundFixture, HostileImagesAreRefusedAsUnsupportedFormat)
{
    const std::vector<unsigned char> good = MakeWav(Sine(440, 0.5, 100), 2, 44100, 16);
    // Offsets in the canonical 44-byte header: fmt chunk at 12, its body at 20, data chunk at 36.
    struct Case { const char* name; std::function<void(std::vector<unsigned char>&)> damage; };
    const Case cases[] = {
        {"no RIFF", [](auto& b) { b[0] = 'X'; }},
        {"no fmt chunk", [](auto& b) { b[12] = 'x'; }},
        {"fmt chunk too short", [](auto& b) { Set32(b, 16, 8); }},
        {"fmt size wraps", [](auto& b) { Set32(b, 16, 0xFFFFFFF8u); }},
        {"block alignment", [](auto& b) { Set16(b, 32, 3); }},
        {"unknown bits", [](auto& b) { Set16(b, 34, 12); }},
        {"unknown tag", [](auto& b) { Set16(b, 20, 2); }},
        {"float of 16 bits", [](auto& b) { Set16(b, 20, 3); }},
        {"zero channels", [](auto& b) { Set16(b, 22, 0); }},
        {"too many channels", [](auto& b) { Set16(b, 22, 9); Set16(b, 32, 18); }},
        {"zero rate", [](auto& b) { Set32(b, 24, 0); }},
        {"rate too high", [](auto& b) { Set32(b, 24, 400000); }},
        {"no data chunk", [](auto& b) { b[36] = 'x'; }},
        {"empty data", [](auto& b) { Set32(b, 40, 0); }},
        {"header only", [](auto& b) { b.resize(30); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        c.damage(bytes);
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
        EXPECT_EQ(Create(bytes, &sound), FMOD_ERR_FORMAT);
        EXPECT_EQ(sound, nullptr);
        // The retry as MPEG finds nothing either.
        EXPECT_EQ(Create(bytes, &sound, FMOD_SOUND_TYPE_MPEG), FMOD_ERR_FORMAT);
    }
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(Create(good, &sound), FMOD_OK);
}

TEST_F(SoundFixture, DataChunkLongerThanTheImageGivesTheWholeFramesPresent)
{
    std::vector<unsigned char> bytes = MakeWav(Sine(440, 0.5, 200), 2, 44100, 16);  // 100 frames
    Set32(bytes, 40, 100000);
    bytes.resize(bytes.size() - 3);  // 99 whole frames and one broken
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(Create(bytes, &sound), FMOD_OK);
    unsigned int frames = 0;
    sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(frames, 99u);
}

TEST_F(SoundFixture, PathsOpenWithOffsetAndLengthAndAreLogged)
{
    const std::vector<unsigned char> wav = MakeWav(Sine(440, 0.5, 1000), 1, 22050, 16);
    const std::string path = TempPath("resource.bin");
    std::vector<unsigned char> file(37 + wav.size() + 11, 0xCD);
    std::fill(file.begin(), file.begin() + 37, 0xAB);
    std::copy(wav.begin(), wav.end(), file.begin() + 37);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    // The name as 16-bit units with two zero terminators.
    std::vector<unsigned char> wide;
    for (char ch : path)
    {
        wide.push_back(static_cast<unsigned char>(ch));
        wide.push_back(0);
    }
    wide.insert(wide.end(), 4, 0);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.fileoffset = 37;
    info.length = static_cast<unsigned int>(wav.size());
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wide.data()), FMOD_UNICODE | FMOD_CREATESTREAM, &info, &sound), FMOD_OK);
    float frequency = 0;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    EXPECT_EQ(frequency, 22050.0f);

    info.fileoffset = static_cast<unsigned int>(file.size());  // past the end
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, &info, &sound), FMOD_ERR_FILE_NOTFOUND);
    std::remove(path.c_str());

    const auto& log = system->getCreateSoundLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, path);
    EXPECT_EQ(log[0].fileOffset, 37u);
    EXPECT_EQ(log[0].mode, FMOD_UNICODE | FMOD_CREATESTREAM);
    EXPECT_EQ(log[0].result, FMOD_OK);
    EXPECT_EQ(log[1].result, FMOD_ERR_FILE_NOTFOUND);
}

TEST_F(SoundFixture, HardwareDecoderTypeIsAbsent)
{
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(Create(MakeWav(Sine(440, 0.5, 100), 1, 44100, 16), &sound, FMOD_SOUND_TYPE_AUDIOQUEUE), FMOD_ERR_FORMAT);
    EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_FORMAT), "Unsupported file or audio format.");
}

TEST_F(SoundFixture, UserSoundsRefuseInvalidParameters)
{
    struct Case { int channels; int frequency; unsigned int length; FMOD_SOUND_FORMAT format; };
    const Case cases[] = {{0, 44100, 400, 5}, {9, 44100, 400, 5}, {1, 0, 400, 5}, {1, -5, 400, 5}, {1, 44100, 0, 5}, {1, 44100, 400, 9}, {2, 44100, 4, 5}};
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.numchannels = c.channels;
        info.defaultfrequency = c.frequency;
        info.length = c.length;
        info.format = c.format;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(nullptr, FMOD_OPENUSER, &info, &sound), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(sound, nullptr);
    }
}
}  // namespace
