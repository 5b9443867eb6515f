// Clips: their stored form, the kit calls they make (the create log), sample access in every
// stored format, script-made clips and the inputs they refuse.

#include <cstring>
#include <limits>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Tests/External/FMOD/MpegEncode.h"
#include "Tests/Runtime/Audio/AudioSceneFixture.h"

namespace
{
using namespace audiotest;

// Serialises the clip through a binary write transfer and returns a copy of the bytes, so the
// result outlives the engine buffer. CompleteWriting comes before the buffer is read; if it fails,
// the test is marked failed but the bytes are still returned.
std::vector<UInt8> WriteClip(AudioClip& clip)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer;
    transfer.SetCachedWriter(writer);
    clip.TransferWrite(transfer);
    EXPECT_TRUE(transfer.CompleteWriting());
    return std::vector<UInt8>(buffer.begin(), buffer.end());
}

// Copies the four bytes out instead of casting the pointer, so any offset works whatever its
// alignment. The value is taken in the host's byte order, and the caller must make sure that
// offset + 4 lies inside the vector.
SInt32 Int32At(const std::vector<UInt8>& bytes, std::size_t offset)
{
    SInt32 value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Pins the byte layout of a stored clip, then reads the same bytes into a second clip to show that
// the reading side agrees with the writing side.
TEST_F(AudioSceneTest, StoredFormHoldsTheCodesAndTheBytes)
{
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(clip);
    const unsigned char data[5] = {1, 2, 3, 4, 5};
    clip->SetStoredData(data, sizeof(data), FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, AudioClip::kCompressedInMemory, false, true);
    const std::vector<UInt8> bytes = WriteClip(*clip);
    // After the name: two SInt32, two bytes and padding, the stream mode, the byte count, the
    // bytes and padding.
    const std::size_t tail = 4 + 4 + 4 + 4 + 4 + 5 + 3;
    // The sum is 28 bytes. This must hold before the subtraction below, which would otherwise wrap
    // round to a huge offset.
    ASSERT_GE(bytes.size(), tail);
    // Fields are located from the end, so the length of the name in front of them does not matter.
    const std::size_t at = bytes.size() - tail;
    EXPECT_EQ(Int32At(bytes, at), FMOD_SOUND_FORMAT_PCM16);
    EXPECT_EQ(Int32At(bytes, at + 4), FMOD_SOUND_TYPE_WAV);
    EXPECT_EQ(bytes[at + 8], 0);  // m_3D
    EXPECT_EQ(bytes[at + 9], 1);  // m_UseHardware
    // The two flag bytes at 8 and 9 are followed by two bytes of padding, which puts the next
    // integer at 12.
    EXPECT_EQ(Int32At(bytes, at + 12), AudioClip::kCompressedInMemory);
    EXPECT_EQ(Int32At(bytes, at + 16), 5);
    EXPECT_EQ(bytes[at + 20], 1);
    // The data starts at 20, so 24 is the fifth and last byte; three bytes of padding then bring
    // the total to 28.
    EXPECT_EQ(bytes[at + 24], 5);

    AudioClip* copy = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(copy);
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, bytes.size());
    copy->TransferRead(transfer);
    // The end position equals the full size only if the read consumed the padding as well as the
    // fields.
    EXPECT_EQ(transfer.EndReading(), bytes.size());
    EXPECT_EQ(copy->GetType(), FMOD_SOUND_TYPE_WAV);
    EXPECT_EQ(copy->GetStreamMode(), AudioClip::kCompressedInMemory);
    EXPECT_TRUE(copy->HasStoredBytes());
}

// Builds the streamed form by hand: a clip without data is written, its tail is patched, and the
// result is read back with a resource image attached.
TEST_F(AudioSceneTest, StreamedClipReadWithAResourceImageTakesSizeAndOffsetIntoItsFile)
{
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(clip);
    clip->SetStoredData(nullptr, 0, FMOD_SOUND_TYPE_WAV, FMOD_SOUND_FORMAT_PCM16, AudioClip::kStreamFromDisc, true);
    std::vector<UInt8> bytes = WriteClip(*clip);
    // The empty byte count is replaced by the size and the offset in the resource file.
    bytes.resize(bytes.size() - 4);
    // The size goes in before the offset, four bytes each, so the patched form is four bytes
    // longer than the one WriteClip gave.
    for (SInt32 value : {SInt32(1234), SInt32(96)})
    {
        UInt8 word[4];
        std::memcpy(word, &value, 4);
        bytes.insert(bytes.end(), word, word + 4);
    }
    const std::string path = TempPath("clip.resS");
    // Nothing is ever written to this path; the image only supplies the name that the clip is
    // expected to take over.
    ResourceImage image(path, true);
    AudioClip* copy = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(copy);
    MemoryCacheReader reader(bytes.data(), bytes.size());
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(reader, 0, bytes.size());
    // The image has to be attached before TransferRead, because the clip takes its resource path
    // from it during the read.
    transfer.SetResourceImage(kStreamingResourceImage, &image);
    copy->TransferRead(transfer);
    EXPECT_EQ(transfer.EndReading(), bytes.size());
    EXPECT_EQ(std::string(copy->GetStreamedResourcePath().c_str()), path);
    EXPECT_EQ(copy->GetStreamedResourceSize(), 1234);
    EXPECT_EQ(copy->GetStreamedResourceOffset(), 96);
    EXPECT_EQ(copy->CalculateMode() & FMOD_CREATESTREAM, unsigned(FMOD_CREATESTREAM));
    // The file does not exist: no sound, the kit's error kept, nothing logged.
    EXPECT_FALSE(copy->LoadSound());
    EXPECT_EQ(manager->GetLastError(), FMOD_ERR_FILE_NOTFOUND);
    EXPECT_EQ(log.Count(), 0u);
}

// Checks the mode twice for each case: as CalculateMode returns it, and as it arrives in the kit's
// create log when the sound is loaded.
TEST_F(AudioSceneTest, ModeBitsAndCreateInfoReachTheKit)
{
    struct Case { int stream; int type; FMOD_MODE expected; };
    // Bits common to all the cases. FMOD_2D belongs here because each clip below is stored with
    // its 3D flag false.
    const FMOD_MODE base = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | FMOD_2D;
    const Case cases[] = {
        {AudioClip::kDecompressOnLoad, FMOD_SOUND_TYPE_WAV, base | FMOD_OPENMEMORY},
        {AudioClip::kCompressedInMemory, FMOD_SOUND_TYPE_WAV, base | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE},
        {AudioClip::kCompressedInMemory, FMOD_SOUND_TYPE_MPEG,
            base | FMOD_OPENMEMORY | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_ACCURATETIME},
        {AudioClip::kCompressedInMemory, FMOD_SOUND_TYPE_RAW, base | FMOD_OPENMEMORY | FMOD_CREATESTREAM},
    };
    // The same WAV bytes serve all the cases, including those labelled MPEG and RAW. Only the
    // request made to the kit is examined, so the result of LoadSound is ignored.
    const std::vector<unsigned char> wav = MakeWav(Cosine(440, 0.5, 441), 1, 44100, 16);
    for (const Case& c : cases)
    {
        AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
        clips.push_back(clip);
        clip->SetStoredData(wav.data(), wav.size(), c.type, FMOD_SOUND_FORMAT_PCM16, c.stream, false);
        EXPECT_EQ(clip->CalculateMode(), c.expected) << c.stream << "/" << c.type;
        // The log grows across the cases and one load may add more than one entry. The size taken
        // before the load is therefore the index of that load's first request.
        const std::size_t before = manager->GetFMODSystem()->getCreateSoundLog().size();
        clip->LoadSound();
        const auto& log = manager->GetFMODSystem()->getCreateSoundLog();
        // Guards the indexing below: without a new entry, log[before] would be past the end.
        ASSERT_GT(log.size(), before);
        EXPECT_EQ(log[before].mode, c.expected);
        EXPECT_EQ(log[before].length, wav.size());
        EXPECT_EQ(log[before].format, FMOD_SOUND_FORMAT_PCM16);
    }
}

// Follows a streamed MPEG clip through both decoder attempts when its data is not audio, and
// checks that the failure is kept as the manager's last error instead of being logged.
TEST_F(AudioSceneTest, StreamedMPEGIsOfferedToTheHardwareDecoderThenAsMPEGAndGarbageFailsBoth)
{
    const std::string path = TempPath("music.resS");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::vector<unsigned char> garbage(4096, 0x5A);
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(clip);
    clip->SetStoredData(nullptr, 0, FMOD_SOUND_TYPE_MPEG, 0, AudioClip::kStreamFromDisc, false);
    // Offset 0 and size 4096 cover the whole file, so the failure comes from the content and not
    // from the range.
    clip->SetStreamedResource(EngineString(path.c_str()), 0, 4096);
    EXPECT_FALSE(clip->LoadSound());
    const auto& created = manager->GetFMODSystem()->getCreateSoundLog();
    // One LoadSound makes two create calls: the first suggests the AudioQueue type, and its format
    // error leads to a second one that suggests MPEG.
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].suggestedType, FMOD_SOUND_TYPE_AUDIOQUEUE);
    EXPECT_EQ(created[1].suggestedType, FMOD_SOUND_TYPE_MPEG);
    EXPECT_EQ(created[0].result, FMOD_ERR_FORMAT);
    EXPECT_EQ(created[1].result, FMOD_ERR_FORMAT);
    EXPECT_EQ(created[1].fileOffset, 0u);
    EXPECT_EQ(created[1].name, path);
    EXPECT_EQ(manager->GetLastError(), FMOD_ERR_FORMAT);
    EXPECT_EQ(std::string(manager->GetLastErrorString().c_str()), "Unsupported file or audio format.");
    EXPECT_EQ(log.Count(), 0u);
    // A resource past the end of its file gives no sound either.
    clip->SetStreamedResource(EngineString(path.c_str()), 4000, 200);
    // The range would end at 4000 + 200 = 4200, beyond the 4096 bytes in the file.
    EXPECT_FALSE(clip->LoadSound());
    std::remove(path.c_str());
}

// Loads real MPEG data once from a file and once from memory, compares the create requests of the
// two routes, then plays both and measures what was mixed.
TEST_F(AudioSceneTest, MpegClipsDecodeInSoftwareAfterTheHardwareDecoderRefusesAndPlay)
{
    // Half a second at 44100 Hz, used both as the length of each tone and as the amount mixed for
    // it.
    const int kFrames = 22050;
    const std::vector<unsigned char> streamedTone = EncodeMp3(Cosine(440, 0.5, kFrames), 1, 44100);
    const std::vector<unsigned char> memoryTone = EncodeMp3(Cosine(660, 0.5, kFrames), 1, 44100);
    // The streamed clip lies at an offset inside its resource file.
    const std::string path = TempPath("tone.resS");
    // The first 100 bytes are filler and not part of the tone; the offset of 100 given to
    // SetStreamedResource skips them.
    std::vector<unsigned char> file(100 + streamedTone.size(), 0xEE);
    std::copy(streamedTone.begin(), streamedTone.end(), file.begin() + 100);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    AudioClip* streamed = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(streamed);
    streamed->SetStoredData(nullptr, 0, FMOD_SOUND_TYPE_MPEG, 0, AudioClip::kStreamFromDisc, false);
    streamed->SetStreamedResource(EngineString(path.c_str()), 100, static_cast<SInt32>(streamedTone.size()));
    ASSERT_TRUE(streamed->LoadSound());
    // This is a reference to the kit's live log, so the third entry shows up in it after the
    // second clip loads, without fetching it again.
    const auto& created = manager->GetFMODSystem()->getCreateSoundLog();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].suggestedType, FMOD_SOUND_TYPE_AUDIOQUEUE);
    EXPECT_EQ(created[0].result, FMOD_ERR_FORMAT);
    EXPECT_EQ(created[1].suggestedType, FMOD_SOUND_TYPE_MPEG);
    EXPECT_EQ(created[1].result, FMOD_OK);

    // Kept compressed in memory: no stream, so the MPEG decoder is asked at once.
    AudioClip* inMemory = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(inMemory);
    inMemory->SetStoredData(memoryTone.data(), memoryTone.size(), FMOD_SOUND_TYPE_MPEG, 0, AudioClip::kCompressedInMemory, false);
    ASSERT_TRUE(inMemory->LoadSound());
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[2].suggestedType, FMOD_SOUND_TYPE_MPEG);
    for (AudioClip* clip : {streamed, inMemory})
    {
        EXPECT_EQ(clip->GetFrequency(), 44100);
        EXPECT_EQ(clip->GetChannelCount(), 1);
        // Encoding and decoding may shift the length slightly, so two frames of difference are
        // accepted.
        EXPECT_NEAR(static_cast<double>(clip->GetSampleCount()), kFrames, 2.0);
    }
    EXPECT_EQ(log.Count(), 0u);

    // Played one after the other, each is heard at its pitch and level.
    Source(streamed)->Play();
    Frame();
    Mix(kFrames);
    Source(inMemory)->Play();
    Frame();
    Mix(kFrames);
    const StereoWav wav = Finish();
    // The streamed clip's file stays in place until the mixing is over.
    std::remove(path.c_str());
    // Two runs of 22050 frames give 44100: the 440 Hz tone fills the first half and the 660 Hz
    // tone the second.
    ASSERT_EQ(wav.left.size(), std::size_t(2 * kFrames));
    struct Half { std::size_t begin; double frequency; };
    for (const Half& half : {Half{0, 440.0}, Half{std::size_t(kFrames), 660.0}})
    {
        SCOPED_TRACE(half.frequency);
        // Leaves out 2000 frames at both ends of a half, so start, stop and codec edges do not
        // disturb the measurement. The windows are 2000 to 20050 and 24050 to 42100.
        const std::size_t begin = half.begin + 2000, end = half.begin + kFrames - 2000;
        // A cosine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
        EXPECT_NEAR(Rms(wav.left, begin, end), 0.5 / std::sqrt(2.0), 0.03);
        // A tone crosses zero twice per period, hence the factor 0.5. Over 18050 frames, 440 Hz
        // gives about 360 crossings, and 360 * 0.5 * 44100 / 18050 is about 439.8 Hz.
        EXPECT_NEAR(ZeroCrossings(wav.left, begin, end) * 0.5 * 44100.0 / double(end - begin), half.frequency, half.frequency * 0.02);
    }
}

// Writes floats into a clip and reads them back, once per sample format, to pin the scaling and
// clamping of each.
TEST_F(AudioSceneTest, SetDataThenGetDataInEveryStoredFormat)
{
    // The member one is what 1.0 reads back as. Signed integer formats reach -1.0 exactly but stop
    // one step short of +1.0, so 8 bits give 127/128.
    struct Case { int bits; int format; float one; };
    const Case cases[] = {
        {8, FMOD_SOUND_FORMAT_PCM8, 127.0f / 128.0f},
        {16, FMOD_SOUND_FORMAT_PCM16, 32767.0f / 32768.0f},
        {24, FMOD_SOUND_FORMAT_PCM24, 8388607.0f / 8388608.0f},
        {32, FMOD_SOUND_FORMAT_PCMFLOAT, 1.0f},
    };
    // Three stereo frames. 0.5 and -0.25 are exact in all four formats (64/128 and -32/128 in 8
    // bits), and 2.0 is deliberately out of range.
    const float written[] = {1.0f, -1.0f, 0.5f, -0.25f, 0.0f, 2.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        AudioClip* clip = WavClip(std::vector<float>(200, 0.0f), 2, false, 0, c.bits);
        ASSERT_EQ(clip->GetFormat(), c.format);
        // The count and the offset are in frames, so 3 frames of two channels use all six floats.
        clip->SetData(written, 3, 10);
        float read[6] = {};
        clip->GetData(read, 3, 10);
        EXPECT_FLOAT_EQ(read[0], c.one);
        EXPECT_FLOAT_EQ(read[1], -1.0f);
        EXPECT_FLOAT_EQ(read[2], 0.5f);
        EXPECT_FLOAT_EQ(read[3], -0.25f);
        EXPECT_FLOAT_EQ(read[4], 0.0f);
        // Integer formats clamp 2.0 to their largest value, while the float format stores it
        // unchanged.
        EXPECT_FLOAT_EQ(read[5], c.format == FMOD_SOUND_FORMAT_PCMFLOAT ? 2.0f : c.one);
    }
    EXPECT_EQ(log.Count(), 0u);
}

// Covers integer PCM of 32 bits, which the table of formats in the previous test does not include.
TEST_F(AudioSceneTest, ThirtyTwoBitIntegerSamplesKeepTheirSign)
{
    // A 32-bit integer WAV: positive samples read positive and write back unchanged.
    const std::vector<unsigned char> wav = MakeWav({0.5f, -0.5f}, 1, 44100, 32, 1);
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(clip);
    clip->SetStoredData(wav.data(), wav.size(), FMOD_SOUND_TYPE_WAV, 0, 0, false);
    // The format was passed as 0 above; after this call the clip reports PCM32, so the format
    // comes from the WAV data.
    clip->AwakeAfterLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(clip->GetFormat(), FMOD_SOUND_FORMAT_PCM32);
    float read[2];
    clip->GetData(read, 2, 0);
    EXPECT_NEAR(read[0], 0.5f, 1e-6);
    EXPECT_NEAR(read[1], -0.5f, 1e-6);
    // 1.0 is the edge case: scaled to 32 bits it lies just above the largest integer, and a value
    // that wrapped would read back near -1.0.
    const float written[2] = {0.25f, 1.0f};
    clip->SetData(written, 2, 0);
    clip->GetData(read, 2, 0);
    EXPECT_NEAR(read[0], 0.25f, 1e-6);
    EXPECT_NEAR(read[1], 1.0f, 1e-6);
}

// Separates three situations: a read that runs over the end wraps, an offset outside the clip is
// refused, and a count larger than the clip is cut down with a message.
TEST_F(AudioSceneTest, GetDataWrapsPastTheEndAndRefusesOffsetsOutside)
{
    // Dividing by 128 keeps each value exact in a float and different from the others, so a wrong
    // index shows up as a wrong value.
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i)
        ramp[static_cast<std::size_t>(i)] = i / 128.0f;
    AudioClip* clip = WavClip(ramp, 1, false, 0, 32);
    float read[10];
    // Ten samples from 95 are samples 95 to 99 followed by 0 to 4.
    clip->GetData(read, 10, 95);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(read[i], ((95 + i) % 100) / 128.0f) << i;

    // The nines are a marker: if they survive, the refused calls wrote nothing to the start of the
    // buffer.
    float untouched[4] = {9, 9, 9, 9};
    // The valid offsets are 0 to 99, so 100 is the first one outside. This call and the next log
    // one entry each, which gives the count of 2.
    clip->GetData(untouched, 4, 100);
    clip->GetData(untouched, 4, -1);
    EXPECT_EQ(untouched[0], 9.0f);
    EXPECT_EQ(log.Count(), 2u);

    // 150 samples against a clip of 100. GetData reports how many it copied (100), SetData how
    // many it dropped (50).
    float tooMany[150];
    clip->GetData(tooMany, 150, 0);
    EXPECT_EQ(log.CountContaining("Data longer than the AudioClip: tone. 100 sample(s) copied"), 1u);
    clip->SetData(tooMany, 150, 0);
    EXPECT_EQ(log.CountContaining("Data too long to fit the audioclip: tone. 50 sample(s) discarded"), 1u);
}

// A refused clip must stay empty, with no sound and zero length, and must leave an
// invalid-parameter error in the manager.
TEST_F(AudioSceneTest, ScriptClipRefusesSizesItCannotHold)
{
    struct Case { int frames, channels, frequency; };
    // The first six cases each have one zero or negative argument. The last two are about size:
    // the largest int times two channels overflows an int, and 0x40000000 frames of four bytes are
    // 2^32 bytes, which no longer fits in 32 bits.
    const Case cases[] = {{0, 1, 44100}, {-5, 1, 44100}, {100, 0, 44100}, {100, -2, 44100}, {100, 1, 0},
        {100, 1, -1}, {std::numeric_limits<int>::max(), 2, 44100}, {0x40000000, 1, 44100}};
    for (const Case& c : cases)
    {
        AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
        clips.push_back(clip);
        EXPECT_FALSE(clip->InitFromScript(EngineString("made"), c.frames, c.channels, c.frequency, false, false))
            << c.frames << " " << c.channels << " " << c.frequency;
        EXPECT_EQ(clip->GetSound(), nullptr);
        EXPECT_EQ(clip->GetLength(), 0.0);
        EXPECT_EQ(clip->GetSampleCount(), 0u);
        EXPECT_EQ(manager->GetLastError(), FMOD_ERR_INVALID_PARAM);
    }
    AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
    clips.push_back(clip);
    // The valid counterpart: 22050 frames at 22050 Hz last one second. The two channels do not
    // double the sample count, which is per channel.
    EXPECT_TRUE(clip->InitFromScript(EngineString("made"), 22050, 2, 22050, false, false));
    EXPECT_EQ(clip->GetSampleCount(), 22050u);
    EXPECT_NEAR(clip->GetLength(), 1.0, 1e-3);
    EXPECT_EQ(clip->GetChannelCount(), 2);
    EXPECT_EQ(clip->GetBitsPerSample(), 32);
    EXPECT_FALSE(clip->IsStream());
}
}  // namespace
