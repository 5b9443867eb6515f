#pragma once
// The mixer's state behind the layer's handles. Only the layer's own sources include this header.
//
// Voices (the slots channel handles name) are a flat array walked in slot order each block: that
// order is the summation order, which keeps the output identical from run to run. Samples stay in
// the sound's stored format and are converted as they are read; the alternative, converting every
// sound to float on creation, lost because Sound::lock must hand out the stored bytes.

#include "External/FMOD/FMODDeviceOutput.h"
#include "External/FMOD/fmod.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace FMOD
{
// Memory of the layer's sample data goes through the callbacks of Memory_Initialize.
void* LayerAllocate(std::size_t size);
void LayerFree(void* pointer);

// What a WAV file holds (the parsed header and where its whole frames lie).
struct WaveInfo
{
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bits = 0;
    int frequency = 0;
    std::size_t dataOffset = 0;
    std::size_t frames = 0;
};
// Parses a RIFF WAVE image; FMOD_ERR_FORMAT for anything it cannot play, never reading outside it.
FMOD_RESULT ParseWave(const unsigned char* data, std::size_t size, WaveInfo& info);

// MPEG audio decoded whole: interleaved signed 16-bit samples.
struct MpegAudio
{
    int channels = 0;
    int frequency = 0;
    std::vector<std::int16_t> samples;
};
// Decodes an MPEG audio image; FMOD_ERR_FORMAT when not one frame decodes. Damaged or truncated
// data gives the frames that decode before the damage.
FMOD_RESULT DecodeMpeg(const unsigned char* data, std::size_t size, MpegAudio& audio);

// The mode with each family of bits (loop, 2D/3D, roll-off) that the request names replaced.
FMOD_MODE MergeModeBits(FMOD_MODE current, FMOD_MODE requested);

// Bytes per sample of a PCM format; 0 for an unknown one.
int BytesPerSample(FMOD_SOUND_FORMAT format);
// One stored sample as a float in [-1, 1).
float ReadSample(const unsigned char* sample, FMOD_SOUND_FORMAT format);

// The same, with the format known where it is read: the mixer's block loops read a sound's
// samples through these, ReadSample through the same (one conversion of each format).
template <FMOD_SOUND_FORMAT Format>
inline float ReadSampleAs(const unsigned char* p)
{
    if constexpr (Format == FMOD_SOUND_FORMAT_PCM8)
        return static_cast<signed char>(p[0]) * (1.0f / 128.0f);
    else if constexpr (Format == FMOD_SOUND_FORMAT_PCM16)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
    else if constexpr (Format == FMOD_SOUND_FORMAT_PCM24)
    {
        const std::uint32_t bits = (p[0] << 8) | (p[1] << 16) | (std::uint32_t(p[2]) << 24);
        const std::int32_t value = static_cast<std::int32_t>(bits) >> 8;
        return static_cast<float>(value * (1.0 / 8388608.0));
    }
    else if constexpr (Format == FMOD_SOUND_FORMAT_PCM32)
    {
        const std::uint32_t bits = p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
        return static_cast<float>(static_cast<std::int32_t>(bits) * (1.0 / 2147483648.0));
    }
    else
    {
        static_assert(Format == FMOD_SOUND_FORMAT_PCMFLOAT, "a PCM format");
        float value;
        std::memcpy(&value, p, 4);
        return value;
    }
}

struct SoundData
{
    SystemData* system = nullptr;
    Sound* handle = nullptr;
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bits = 0;
    float frequency = 44100.0f;
    unsigned int frames = 0;
    FMOD_MODE mode = 0;
    void* userData = nullptr;
    unsigned char* bytes = nullptr;  // frames x channels x bytes per sample, through LayerAllocate
    std::size_t byteCount = 0;
    bool stream = false;
    // User sounds: the read callback, and for streams how many whole frames it has filled so far.
    FMOD_SOUND_PCMREADCALLBACK read = nullptr;
    unsigned int streamFilledFrames = 0;
    // A stream plays on one channel at a time: the live one, to end when it is played again.
    int streamSlot = -1;
    unsigned int streamGeneration = 0;

    std::size_t FrameBytes() const { return static_cast<std::size_t>(channels) * BytesPerSample(format); }
};

struct DSPData
{
    SystemData* system = nullptr;
    DSP* handle = nullptr;
    FMOD_DSP_DESCRIPTION description{};
    FMOD_DSP_STATE state{};
    bool bypass = false;
    void* userData = nullptr;
    GroupData* group = nullptr;   // the group whose chain holds it
    GroupData* headOf = nullptr;  // the group it heads (head units process nothing)
};

struct GroupData
{
    SystemData* system = nullptr;
    ChannelGroup* handle = nullptr;
    std::string name;
    float volume = 1.0f;
    GroupData* parent = nullptr;
    bool connected = true;  // false after its head's outputs were disconnected, until addGroup
    std::vector<GroupData*> children;
    DSPData* head = nullptr;
    std::vector<DSPData*> chain;  // in addDSP order
    // The group's own block of the mix, and the input and output of its DSP units (the generated
    // output of its DSP channels uses them too): sized for the largest block when the group is
    // made, so mixing allocates nothing.
    std::vector<float> mix, dspInput, dspOutput;
    void ReserveBlock(std::size_t samples);
    // The slots of its playing voices in this block, first and last (-1: none), linked through
    // the system's voiceNext.
    int firstVoice = -1;
    int lastVoice = -1;
};

struct Voice
{
    bool live = false;
    unsigned int generation = 0;
    unsigned long long order = 0;  // play sequence, for stealing the oldest
    Channel* handle = nullptr;     // the handle of this play
    SoundData* sound = nullptr;
    DSPData* dsp = nullptr;
    GroupData* group = nullptr;
    FMOD_MODE mode = 0;
    bool paused = false;
    bool mute = false;
    double position = 0.0;  // PCM frames of the sound
    float volume = 1.0f;
    float frequency = 44100.0f;
    float pan = 0.0f;
    int priority = 128;
    unsigned long long startClock = 0;
    unsigned long long endClock = 0;
    void* userData = nullptr;
    FMOD_REVERB_CHANNELPROPERTIES reverb{0, 0, 0, nullptr};
    FMOD_VECTOR position3D{0, 0, 0};
    FMOD_VECTOR velocity3D{0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float spread = 0.0f;
    float panLevel = 1.0f;
    float dopplerLevel = 1.0f;
    // What the last update made of its 3D settings: the gain, the pan and the Doppler factor the
    // mixer applies. A voice that no update has placed yet is held, silent, until one does: the
    // sounds a frame starts begin together at its update, with everything the frame set on them
    // after starting them (a volume set just after a play never sounds late on the mixer thread).
    bool placed = false;
    float gain3D = 1.0f;
    float pan3D = 0.0f;
    double doppler = 1.0;
};

// The channel handles of a system: one per play, which callers may keep as long as they like.
// They are placed one after another in a stretch of reserved address space (16 M handles); a page
// of the stretch whose handles all name ended plays is given back to the system, after which it
// reads as zeros, a handle of no system, which every call refuses as it refused the ended play.
// So the memory held is the pages with a live play on them, however many plays there were. After
// 16 M plays the stretch is used again from its start, skipping the pages still held (a handle
// kept that long may then name a later play). Where the stretch cannot be reserved, the handles
// go into a list that keeps them all.
struct ChannelHandlePages
{
    static constexpr std::size_t kStretchBytes = std::size_t(1) << 28;
    ChannelHandlePages() = default;
    ChannelHandlePages(const ChannelHandlePages&) = delete;
    ChannelHandlePages& operator=(const ChannelHandlePages&) = delete;
    ~ChannelHandlePages();
    unsigned char* stretch = nullptr;
    bool reserveTried = false;
    std::size_t next = 0;                       // the next handle's byte offset in the stretch
    std::size_t pageBytes = 4096;
    std::vector<std::size_t> heldPages;         // byte offsets of pages handed out and not given back
    std::deque<Channel> list;                   // without a stretch
};

struct SystemData
{
    System* handle = nullptr;
    bool initialized = false;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    int driverCount = 1;
    int driver = 0;
    FMOD_CAPS driverCaps = 0;
    FMOD_SPEAKERMODE driverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD_SPEAKERMODE speakerMode = FMOD_SPEAKERMODE_STEREO;
    bool refuseSpeakerMode = false;
    unsigned int dspBufferLength = 1024;
    int dspBufferCount = 4;
    unsigned int streamBufferSize = 16384;
    FMOD_TIMEUNIT streamBufferUnit = FMOD_TIMEUNIT_RAWBYTES;
    FMOD_SYSTEM_CALLBACK callback = nullptr;
    FMOD_3D_ROLLOFFCALLBACK rolloff = nullptr;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    FMOD_VECTOR listenerPosition{0, 0, 0};
    FMOD_VECTOR listenerVelocity{0, 0, 0};
    FMOD_VECTOR listenerForward{0, 0, 1};
    FMOD_VECTOR listenerUp{0, 1, 0};

    std::atomic<unsigned long long> clock{0};  // frames mixed since init
    double outputClock = 0.0;      // seconds, set by the engine
    unsigned long long playOrder = 0;

    GroupData* master = nullptr;
    std::vector<std::unique_ptr<GroupData>> groups;
    std::vector<std::unique_ptr<DSPData>> dsps;
    std::vector<std::unique_ptr<SoundData>> sounds;
    std::vector<Voice> voices;
    std::vector<int> voiceNext;  // per slot: the next slot of its group's voices in the block
    ChannelHandlePages channelHandles;

    std::string wavPath;
    std::FILE* wavFile = nullptr;
    // The speakers, for the autodetected output while the host has the device output on.
    std::unique_ptr<DeviceOutput> device;
    unsigned long long wavFrames = 0;
    std::vector<float> capture;
    std::size_t captureCapacity = 0;
    std::vector<CreateSoundRecord> createLog;

    GroupData* NewGroup(const char* name);
    DSPData* NewDSP(const FMOD_DSP_DESCRIPTION* description);
    SoundData* NewSound();
    void ReleaseSound(SoundData* sound);
    void ReleaseGroup(GroupData* group);
    void ReleaseDSP(DSPData* dsp);
    // A new handle for the slot's present play; gives back the handle pages of ended plays.
    Channel* HandleFor(int slot);
    // Starts a fresh play in the slot (its generation kept), in the master group.
    Voice& StartVoice(int slot, bool paused);
    void EndVoice(Voice& voice);
    int TakeSlot();
    void Mix(unsigned int frames);
    // Mixes one block into the master group's buffer and returns it (frames x 2 samples).
    const float* MixBlock(unsigned int frames);
    // Mixes the group's block into its buffer; false when the block is silence and was left
    // unwritten.
    bool MixGroup(GroupData& group, unsigned int frames);
    void MixVoice(Voice& voice, GroupData& group, unsigned int frames);
    // The 3D gain, pan and Doppler factor of every live 3D voice, from its settings and listener 0
    // (the roll-off callback runs here, on the caller's thread). Under mixMutex.
    void PlaceVoices();
    void FillUserStream(SoundData& sound, unsigned int framesNeeded);
    void WriteWavHeader();
    void CloseOutput();

    // Held while a block is mixed and by every call that reads or changes what the mixer reads
    // (channels, groups, DSP units, the listener), so the mixer thread and the caller's thread take
    // turns block by block (recursive: callbacks inside a block may call the layer).
    RecursiveInheritingMutex mixMutex;

    // The mixer thread ("FMOD mixer thread"), from init to close. With the speakers it mixes ahead
    // of them on its own from the first update on, keeping up to dspBufferLength x dspBufferCount
    // frames queued for the device. Without them update mixes the frames elapsed on the output
    // clock before it returns, so every run mixes the same blocks and the output keeps its bytes:
    // on the calling thread, which then never waits for another, unless the mix calls out of the
    // layer (a DSP unit's read callback, a user stream's), whose callbacks run on the mixer
    // thread: then update hands it the frames and waits.
    // The hand-over's lock lends the mixer thread's priority to a holder the machine has
    // descheduled, as mixMutex does; once the thread mixes ahead, the caller's update reads only
    // the atomic flag, so the running mixer never waits on the main thread for it.
    std::thread mixerThread;
    InheritingMutex mixerMutex;  // guards the three below
    std::condition_variable_any mixerWake, mixerDone;
    bool mixerStopping = false;
    std::atomic<bool> mixerAhead{false};    // mixing ahead of the speakers (set by the first update)
    unsigned long long mixerRequested = 0;  // frames handed over and not yet mixed
    void StartMixerThread();
    void StopMixerThread();
    void MixerThreadLoop();
    // Mixes the frames on the mixer thread and returns when they are mixed (on the calling thread
    // when it is the mixer thread, or when there is none).
    void MixOnMixerThread(unsigned long long frames);
    // Mixes the frames on the calling thread, in blocks.
    void MixHere(unsigned long long frames);
    // Whether mixing would run a callback (an unbypassed DSP unit's read, a playing user stream's
    // read). Under mixMutex.
    bool MixCallsOut() const;
    void StartMixingAhead();
};
}  // namespace FMOD
