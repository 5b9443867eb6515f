// Sound creation from hostile and truncated images, paths with offsets, and the create log.

#include "External/FMOD/fmod.hpp"
#include "Tests/External/FMOD/MpegEncode.h"
#include "Tests/External/FMOD/WavMeasure.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace wavtest;

// Gives each test a fresh system of eight channels on no sound device. Tests don't release the
// sounds they make; those are left to the system's release in TearDown, so sounds and the create
// log never carry over from one test to the next.
class SoundFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        // The output type has to be chosen before init, which opens the output.
        system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        ASSERT_EQ(system->init(8, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override { system->release(); }
    // Opens an image held in memory. With FMOD_OPENMEMORY the name argument is the data pointer,
    // so the image's size can only reach createSound through info.length. The result is handed
    // back unchecked, so that tests can expect failures.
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

// Writes little-endian, as RIFF fields are stored, over bytes that must already exist: the vector
// is not grown. Set32 writes the low half first, so 0xFFFFFFF8 becomes F8 FF FF FF.
void Set16(std::vector<unsigned char>& b, std::size_t at, unsigned v) { b[at] = v & 0xFF; b[at + 1] = (v >> 8) & 0xFF; }
void Set32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) { Set16(b, at, v & 0xFFFF); Set16(b, at + 2, v >> 16); }

TEST_F(SoundFixture, HostileImagesAreRefusedAsUnsupportedFormat)
{
    // 100 samples over two channels make 50 frames of 4 bytes, so the header is followed by 200
    // bytes of data.
    const std::vector<unsigned char> good = MakeWav(Sine(440, 0.5, 100), 2, 44100, 16);
    // Offsets in the canonical 44-byte header: fmt chunk at 12, its body at 20, data chunk at 36.
    struct Case { const char* name; std::function<void(std::vector<unsigned char>&)> damage; };
    // Each case is meant to fail for one reason. Nine channels therefore come with a block
    // alignment of 18 (9 * 2 bytes), or the alignment alone could cause the refusal. The wrapping
    // size is picked for 32-bit sums: body offset 20 + 0xFFFFFFF8 gives 12, the start of the same
    // chunk, so a parser adding that way would step back onto it. Cutting to 30 bytes ends the
    // image inside the fmt body.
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
        // A non-null start value shows that a failed create writes null itself. The pointer is
        // only compared and must never be followed.
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
        EXPECT_EQ(Create(bytes, &sound), FMOD_ERR_FORMAT);
        EXPECT_EQ(sound, nullptr);
        // The retry as MPEG finds nothing either.
        EXPECT_EQ(Create(bytes, &sound, FMOD_SOUND_TYPE_MPEG), FMOD_ERR_FORMAT);
    }
    // The undamaged image still opens, so the refusals above come from the damage and not from the
    // base image.
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(Create(good, &sound), FMOD_OK);
}

TEST_F(SoundFixture, DataChunkLongerThanTheImageGivesTheWholeFramesPresent)
{
    std::vector<unsigned char> bytes = MakeWav(Sine(440, 0.5, 200), 2, 44100, 16);  // 100 frames
    // The data size field now claims 100000 bytes where 400 follow. After the cut below 397
    // remain, and 397 / 4 is 99 frames with one byte over.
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
    // The image sits between 37 bytes of 0xAB and 11 of 0xCD, so it is found only if the offset is
    // honoured, and the file runs on beyond the given length.
    std::vector<unsigned char> file(37 + wav.size() + 11, 0xCD);
    std::fill(file.begin(), file.begin() + 37, 0xAB);
    std::copy(wav.begin(), wav.end(), file.begin() + 37);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    // The name as 16-bit units with two zero terminators.
    std::vector<unsigned char> wide;
    // Widening by a zero high byte gives the right 16-bit units only while the path is plain
    // ASCII.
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
    // The rate comes from the WAV header, so reading 22050 shows that parsing began at byte 37.
    EXPECT_EQ(frequency, 22050.0f);

    // An offset equal to the file's size leaves nothing to read. That counts as a missing file,
    // not as a bad format.
    info.fileoffset = static_cast<unsigned int>(file.size());  // past the end
    EXPECT_EQ(system->createSound(path.c_str(), FMOD_DEFAULT, &info, &sound), FMOD_ERR_FILE_NOTFOUND);
    std::remove(path.c_str());

    // Failed creates are logged too, in call order, and the 16-bit name is logged as the narrow
    // path.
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
    // The same kind of WAV opens when no type is suggested, so it is the suggested type that
    // causes the refusal.
    EXPECT_EQ(Create(MakeWav(Sine(440, 0.5, 100), 1, 44100, 16), &sound, FMOD_SOUND_TYPE_AUDIOQUEUE), FMOD_ERR_FORMAT);
    // Even for data the software decoder takes.
    EXPECT_EQ(Create(EncodeMp3(Sine(440, 0.5, 4410), 1, 44100), &sound, FMOD_SOUND_TYPE_AUDIOQUEUE), FMOD_ERR_FORMAT);
    EXPECT_STREQ(FMOD_ErrorString(FMOD_ERR_FORMAT), "Unsupported file or audio format.");
}

// The decoded samples of a sound as floats, one channel.
std::vector<float> DecodedChannel(FMOD::Sound* sound, int channel)
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    sound->getFormat(nullptr, &format, &channels, nullptr);
    unsigned int bytes = 0;
    sound->getLength(&bytes, FMOD_TIMEUNIT_PCMBYTES);
    void *first = nullptr, *second = nullptr;
    unsigned int firstLength = 0, secondLength = 0;
    std::vector<float> out;
    if (format != FMOD_SOUND_FORMAT_PCM16 || sound->lock(0, bytes, &first, &second, &firstLength, &secondLength) != FMOD_OK)
        return out;
    // Locking from 0 for the whole length does not wrap round the buffer's end, so the first part
    // holds all the samples. Its length is in bytes, hence the halving below.
    const std::int16_t* samples = static_cast<const std::int16_t*>(first);
    for (unsigned int i = static_cast<unsigned int>(channel); i < firstLength / 2; i += static_cast<unsigned int>(channels))
        out.push_back(samples[i] / 32768.0f);
    // Unlock takes the same pointers and lengths that lock gave out.
    sound->unlock(first, second, firstLength, secondLength);
    return out;
}

// Cycles per second of a tone from its zero crossings.
double ToneFrequency(const std::vector<float>& samples, int rate)
{
    // A cycle crosses zero twice. 440 crossings in 22050 samples at 44100 Hz give 440 * 0.5 *
    // 44100 / 22050 = 440 Hz. An empty vector gives no finite number, so the callers' nearness
    // checks fail.
    return ZeroCrossings(samples) * 0.5 * rate / static_cast<double>(samples.size());
}

TEST_F(SoundFixture, MpegImagesDecodeToTheirRateChannelsLengthAndTones)
{
    struct Case { const char* name; int channels; int rate; int frames; double left, right; int kbps; };
    // Frames are counted per channel. The stereo cases have a different tone on each side, so
    // swapped or blended channels show up in the measured frequencies.
    const Case cases[] = {
        {"mono 44.1 kHz", 1, 44100, 22050, 440, 440, 128},
        {"stereo 44.1 kHz, a tone per side", 2, 44100, 30000, 300, 750, 160},
        {"stereo 22.05 kHz", 2, 22050, 11025, 500, 250, 64},
        {"mono 32 kHz", 1, 32000, 8000, 1000, 1000, 96},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> samples =
            c.channels == 1 ? Sine(c.left, 0.5, c.frames, c.rate) : StereoSines(c.left, c.right, 0.5, c.frames, c.rate);
        const std::vector<unsigned char> mp3 = EncodeMp3(samples, c.channels, c.rate, c.kbps);
        ASSERT_GT(mp3.size(), 1000u);
        FMOD::Sound* sound = nullptr;
        ASSERT_EQ(Create(mp3, &sound, FMOD_SOUND_TYPE_MPEG), FMOD_OK);
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
        int channels = 0, bits = 0;
        sound->getFormat(&type, &format, &channels, &bits);
        EXPECT_EQ(type, FMOD_SOUND_TYPE_MPEG);
        EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM16);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(channels, c.channels);
        float frequency = 0;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        EXPECT_EQ(frequency, static_cast<float>(c.rate));
        // The encoder's header frame gives its delay and padding: the frames encoded come back.
        unsigned int frames = 0;
        sound->getLength(&frames, FMOD_TIMEUNIT_PCM);
        // An MPEG-1 Layer III frame holds 1152 samples, so a decoder that kept the padding would
        // miss the two-frame tolerance by far: 22050 samples need at least 20 such frames, or
        // 23040.
        EXPECT_NEAR(static_cast<double>(frames), c.frames, 2.0);
        const std::vector<float> left = DecodedChannel(sound, 0);
        // A sine of amplitude 0.5 has an RMS of about 0.354; the margin leaves room for lossy
        // coding.
        EXPECT_NEAR(Rms(left), 0.5 / std::sqrt(2.0), 0.03);
        EXPECT_NEAR(ToneFrequency(left, c.rate), c.left, c.left * 0.02);
        if (c.channels == 2)
        {
            EXPECT_NEAR(ToneFrequency(DecodedChannel(sound, 1), c.rate), c.right, c.right * 0.02);
        }
    }
}

TEST_F(SoundFixture, DamagedMpegKeepsTheFramesThatDecodeOrIsUnsupported)
{
    const std::vector<unsigned char> good = EncodeMp3(Sine(440, 0.5, 44100), 1, 44100);
    FMOD::Sound* whole = nullptr;
    ASSERT_EQ(Create(good, &whole, FMOD_SOUND_TYPE_MPEG), FMOD_OK);
    // Damaged images are compared with this decode and not with the sine, because lossy coding
    // changes the samples while the same decoder repeats them exactly.
    const std::vector<float> reference = DecodedChannel(whole, 0);
    ASSERT_NEAR(static_cast<double>(reference.size()), 44100.0, 2.0);

    std::vector<unsigned char> noise(6000);
    std::uint32_t seed = 12345;
    for (unsigned char& byte : noise)
    {
        // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run. The top
        // byte is used because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    // The fractions bound the decoded length relative to the reference, and a maximum of 0 means
    // that the image must be refused. Half the file may thus give 15435 to 26460 of 44100 samples.
    // The hole's wide range accepts both a decoder that stops there and one that picks up again
    // behind it.
    struct Case { const char* name; std::vector<unsigned char> bytes; double minFraction, maxFraction; };
    std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<unsigned char> holed = good;
    std::fill(holed.begin() + static_cast<std::ptrdiff_t>(holed.size() * 6 / 10),
        holed.begin() + static_cast<std::ptrdiff_t>(holed.size() * 6 / 10 + 400), 0);
    std::vector<unsigned char> headerOnly(good.begin(), good.begin() + 300);
    const Case cases[] = {
        {"noise", noise, 0, 0},
        {"a few bytes", std::vector<unsigned char>(good.begin(), good.begin() + 3), 0, 0},
        {"zeros", std::vector<unsigned char>(8000, 0), 0, 0},
        {"the header frame alone", headerOnly, 0, 0},
        {"cut in half", truncated, 0.35, 0.6},
        {"a hole of zeros at 60 %", holed, 0.55, 1.01},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(1);
        const FMOD_RESULT result = Create(c.bytes, &sound, FMOD_SOUND_TYPE_MPEG);
        if (c.maxFraction == 0)
        {
            EXPECT_EQ(result, FMOD_ERR_FORMAT);
            EXPECT_EQ(sound, nullptr);
            continue;
        }
        ASSERT_EQ(result, FMOD_OK);
        const std::vector<float> decoded = DecodedChannel(sound, 0);
        EXPECT_GE(decoded.size(), reference.size() * c.minFraction);
        EXPECT_LE(decoded.size(), reference.size() * c.maxFraction);
        // What came before the damage is the sound as it was encoded.
        const std::size_t intact = static_cast<std::size_t>(reference.size() * 0.3);
        ASSERT_GE(decoded.size(), intact);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(intact), reference.begin()));
    }
}

TEST_F(SoundFixture, UserSoundsRefuseInvalidParameters)
{
    struct Case { int channels; int frequency; unsigned int length; FMOD_SOUND_FORMAT format; };
    // The columns are channels, frequency, length in bytes and format. All rows but the last
    // depart in one field from 1, 44100, 400, 5; the last pairs two channels with a length of only
    // 4 bytes.
    const Case cases[] = {{0, 44100, 400, 5}, {9, 44100, 400, 5}, {1, 0, 400, 5}, {1, -5, 400, 5}, {1, 44100, 0, 5}, {1, 44100, 400, 9}, {2, 44100, 4, 5}};
    for (const Case& c : cases)
    {
        FMOD_CREATESOUNDEXINFO info{};
        info.numchannels = c.channels;
        info.defaultfrequency = c.frequency;
        info.length = c.length;
        info.format = c.format;
        FMOD::Sound* sound = nullptr;
        // FMOD_OPENUSER has no file or image behind it, so the name is null and the info alone
        // describes the sound.
        EXPECT_EQ(system->createSound(nullptr, FMOD_OPENUSER, &info, &sound), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(sound, nullptr);
    }
}
}  // namespace
