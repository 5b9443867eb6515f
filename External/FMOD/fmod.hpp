#pragma once
// Our layer for the audio kit: the system, sounds, channels, channel groups and DSP units the engine
// calls, under the kit's names, handles, mode bits and result codes, over a software mixer of our
// own. It links nothing of the engine.
//
// The mixer runs on a thread of its own, the "FMOD mixer thread", from init to close; DSP read
// callbacks and the PCM reads of user streams run there. With the audio device on (see
// FMODDeviceOutput.h) it mixes ahead of the device from the first System::update on. Without it
// (no sound, the WAV writer, or no device) System::update hands it the frames elapsed on an output
// clock the engine sets and waits for them, so the output follows the engine's clock exactly;
// System::mixFrames mixes on the calling thread (tests). System::update itself mixes nothing: it
// works out each 3D channel's gain, pan and Doppler factor (the roll-off callback runs there) and
// hands over. Every call that touches what the mixer reads waits for the block in progress.
// Summation order
// is fixed (channels by slot, groups in the order they were added, DSPs in addDSP order) and
// resample positions are doubles, so two runs of the same calls give byte-identical output. The
// mixer clock (getDSPClock) counts every frame mixed, also while everything is paused.
//
// Documented choices of the layer:
// - Output: 44 100 Hz stereo float. Output types: 0 auto (mixes and discards; there is no device
//   here), 2 no sound (mixes and discards), 3 WAV writer (stereo, 44 100 Hz, 32-bit float, written
//   to the path given by setWavWriterPath before init).
// - Pan law (linear balance): for pan p, left gain = min(1, 1 - p), right gain = min(1, 1 + p). Pan 0
//   keeps a mono sound's level in both channels; pan +1 silences the left, -1 the right.
// - 3D: gain = 1 + panLevel x (rolloff - 1), rolloff from the roll-off callback (or the mode's
//   built-in curve without one); position pan = panLevel x (1 - spread/360) x the x of the direction
//   to the source along listener 0's right vector (right = up x forward); Doppler factor =
//   (c + dopplerScale x dopplerLevel x vListener.u) / (c + dopplerScale x dopplerLevel x vSource.u),
//   u the unit vector from listener to source, speed of sound c = 340 m/s, clamped to [0.1, 10].
// - Sound-type codes (the data-folder builder writes these): 0 unknown, 13 MPEG (no decoder is built
//   in here: creating one answers 25), 16 raw PCM, 19 user (PCM callback), 20 WAV, 24 the platform's
//   hardware decoder (absent here: answers 25).
// - Limits: at most 4096 channels in init, 8 channels per sound, sample rates 1..192 000 Hz, user
//   stream blocks of at most 16 384 bytes.
// - Channel handles carry a slot and a generation: a channel ends at the end of a non-looping
//   sound, on stop, when it is stolen (all slots busy: the lowest priority, then the oldest, is
//   taken) or when its stream sound is played again; every later call on it answers 36.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef int FMOD_RESULT;
typedef unsigned int FMOD_MODE;

enum : FMOD_RESULT
{
    FMOD_OK = 0,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INITIALIZED = 33,
    FMOD_ERR_INVALID_HANDLE = 36,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_INVALID_POSITION = 38,
    FMOD_ERR_MEMORY = 43,
    FMOD_ERR_NOTREADY = 50,
    FMOD_ERR_UNINITIALIZED = 68,
    FMOD_ERR_UNSUPPORTED = 69,
};

// The kit's standard text of a result code.
const char* FMOD_ErrorString(FMOD_RESULT result);

enum : FMOD_MODE
{
    FMOD_DEFAULT = 0x0,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_LOOP_BIDI = 0x4,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_HARDWARE = 0x20,
    FMOD_SOFTWARE = 0x40,
    FMOD_CREATESTREAM = 0x80,
    FMOD_CREATESAMPLE = 0x100,
    FMOD_CREATECOMPRESSEDSAMPLE = 0x200,
    FMOD_OPENUSER = 0x400,
    FMOD_OPENMEMORY = 0x800,
    FMOD_OPENRAW = 0x1000,
    FMOD_ACCURATETIME = 0x4000,
    FMOD_MPEGSEARCH = 0x8000,
    FMOD_3D_LOGROLLOFF = 0x100000,
    FMOD_3D_LINEARROLLOFF = 0x200000,
    FMOD_UNICODE = 0x1000000,
    FMOD_3D_CUSTOMROLLOFF = 0x4000000,
    FMOD_OPENMEMORY_POINT = 0x10000000,
};

typedef int FMOD_SOUND_TYPE;
enum : FMOD_SOUND_TYPE
{
    FMOD_SOUND_TYPE_UNKNOWN = 0,
    FMOD_SOUND_TYPE_MPEG = 13,
    FMOD_SOUND_TYPE_RAW = 16,
    FMOD_SOUND_TYPE_USER = 19,
    FMOD_SOUND_TYPE_WAV = 20,
    FMOD_SOUND_TYPE_AUDIOQUEUE = 24,
};

typedef int FMOD_SOUND_FORMAT;
enum : FMOD_SOUND_FORMAT
{
    FMOD_SOUND_FORMAT_NONE = 0,
    FMOD_SOUND_FORMAT_PCM8 = 1,
    FMOD_SOUND_FORMAT_PCM16 = 2,
    FMOD_SOUND_FORMAT_PCM24 = 3,
    FMOD_SOUND_FORMAT_PCM32 = 4,
    FMOD_SOUND_FORMAT_PCMFLOAT = 5,
};

typedef int FMOD_OUTPUTTYPE;
enum : FMOD_OUTPUTTYPE
{
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
    FMOD_OUTPUTTYPE_WAVWRITER = 3,
};

typedef int FMOD_SPEAKERMODE;
enum : FMOD_SPEAKERMODE
{
    FMOD_SPEAKERMODE_RAW = 0,
    FMOD_SPEAKERMODE_MONO = 1,
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SPEAKERMODE_SRS5_1_MATRIX = 7,
};

typedef int FMOD_CAPS;
typedef unsigned int FMOD_TIMEUNIT;
enum : FMOD_TIMEUNIT
{
    FMOD_TIMEUNIT_MS = 1,
    FMOD_TIMEUNIT_PCM = 2,
    FMOD_TIMEUNIT_PCMBYTES = 4,
    FMOD_TIMEUNIT_RAWBYTES = 8,
};

typedef int FMOD_DELAYTYPE;
enum : FMOD_DELAYTYPE
{
    FMOD_DELAYTYPE_END_MS = 0,
    FMOD_DELAYTYPE_DSPCLOCK_START = 1,
    FMOD_DELAYTYPE_DSPCLOCK_END = 2,
};

typedef int FMOD_CHANNELINDEX;
enum : FMOD_CHANNELINDEX
{
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2,
};

typedef unsigned int FMOD_MEMORY_TYPE;
enum : FMOD_MEMORY_TYPE
{
    FMOD_MEMORY_ALL = 0xFFFFFFFF,
};

typedef unsigned int FMOD_INITFLAGS;
enum : FMOD_INITFLAGS
{
    FMOD_INIT_NORMAL = 0,
    FMOD_INIT_ENABLE_PROFILE = 0x20,
};

typedef int FMOD_SYSTEM_CALLBACKTYPE;
enum : FMOD_SYSTEM_CALLBACKTYPE
{
    FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED = 0,
};

struct FMOD_VECTOR
{
    float x, y, z;
};

namespace FMOD
{
class System;
class Sound;
class Channel;
class ChannelGroup;
class DSP;
}
typedef FMOD::System FMOD_SYSTEM;
typedef FMOD::Sound FMOD_SOUND;
typedef FMOD::Channel FMOD_CHANNEL;
typedef FMOD::DSP FMOD_DSP;

typedef void* (*FMOD_MEMORY_ALLOCCALLBACK)(unsigned int size, FMOD_MEMORY_TYPE type, const char* sourceString);
typedef void* (*FMOD_MEMORY_REALLOCCALLBACK)(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type,
    const char* sourceString);
typedef void (*FMOD_MEMORY_FREECALLBACK)(void* pointer, FMOD_MEMORY_TYPE type, const char* sourceString);

typedef FMOD_RESULT (*FMOD_SYSTEM_CALLBACK)(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commandData1,
    void* commandData2);
// Gain of a 3D channel at a distance.
typedef float (*FMOD_3D_ROLLOFFCALLBACK)(FMOD_CHANNEL* channel, float distance);
typedef FMOD_RESULT (*FMOD_SOUND_PCMREADCALLBACK)(FMOD_SOUND* sound, void* data, unsigned int dataLength);
typedef FMOD_RESULT (*FMOD_SOUND_PCMSETPOSCALLBACK)(FMOD_SOUND* sound, int subsound, unsigned int position,
    FMOD_TIMEUNIT unit);

struct FMOD_DSP_STATE
{
    FMOD_DSP* instance;
    void* plugindata;
};
typedef FMOD_RESULT (*FMOD_DSP_READCALLBACK)(FMOD_DSP_STATE* state, float* inBuffer, float* outBuffer,
    unsigned int length, int inChannels, int outChannels);

struct FMOD_DSP_DESCRIPTION
{
    char name[32];
    unsigned int version;
    int channels;  // 0: as many as its input (the output's for a generator)
    FMOD_DSP_READCALLBACK read;
    void* userdata;
};

struct FMOD_CREATESOUNDEXINFO
{
    int cbsize;
    unsigned int length;  // bytes of the data (memory), of the file part (path) or of a user sound
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    unsigned int decodebuffersize;
    FMOD_SOUND_PCMREADCALLBACK pcmreadcallback;
    FMOD_SOUND_PCMSETPOSCALLBACK pcmsetposcallback;
    FMOD_SOUND_TYPE suggestedsoundtype;
    void* userdata;
    int audioqueuepolicy;  // 0 hardware decoder or software, 1 software only
};

// The platform's audio-session settings passed to System::init as its extra driver data.
struct FMOD_IPHONE_EXTRADRIVERDATA
{
    int sessionCategory;
    bool forceSpeakerOutput;
    bool forceMixWithOthers;
};

struct FMOD_REVERB_CHANNELPROPERTIES
{
    int Direct;
    int Room;
    unsigned int Flags;
    FMOD_DSP* ConnectionPoint;
};

namespace FMOD
{
struct SystemData;
struct SoundData;
struct GroupData;
struct DSPData;

FMOD_RESULT Memory_Initialize(void* poolMemory, int poolLength, FMOD_MEMORY_ALLOCCALLBACK allocate,
    FMOD_MEMORY_REALLOCCALLBACK reallocate, FMOD_MEMORY_FREECALLBACK release, FMOD_MEMORY_TYPE typeFlags);
FMOD_RESULT Debug_SetLevel(unsigned int level);
FMOD_RESULT System_Create(System** system);

// What the test hooks report of a channel.
struct ChannelInfo
{
    int slot;
    unsigned int generation;
    Sound* sound;
    DSP* dsp;
    ChannelGroup* group;
    bool paused;
    double position;  // PCM frames
    float volume;
    float frequency;
    float pan;
    int priority;
};

// One call of System::createSound, for the create log.
struct CreateSoundRecord
{
    std::string name;  // the path (UTF-8), or empty from memory or user sounds
    FMOD_MODE mode;
    FMOD_SOUND_TYPE suggestedType;
    FMOD_SOUND_FORMAT format;
    unsigned int length;
    unsigned int fileOffset;
    int channels;
    int frequency;
    FMOD_RESULT result;
};

class System
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* count);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriverCaps(int driver, FMOD_CAPS* caps, int* minFrequency, int* maxFrequency,
        FMOD_SPEAKERMODE* speakerMode);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setDSPBufferSize(unsigned int length, int count);
    FMOD_RESULT getDSPBufferSize(unsigned int* length, int* count);
    FMOD_RESULT getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format, int* outputChannels,
        int* maxInputChannels, int* resampleMethod, int* bits);
    FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
    FMOD_RESULT close();
    FMOD_RESULT setStreamBufferSize(unsigned int size, FMOD_TIMEUNIT unit);
    FMOD_RESULT getStreamBufferSize(unsigned int* size, FMOD_TIMEUNIT* unit);
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    FMOD_RESULT get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
        FMOD_VECTOR* forward, FMOD_VECTOR* up);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    // From a path (UTF-8, or UTF-16 with FMOD_UNICODE), from memory (FMOD_OPENMEMORY[_POINT]) or a user
    // sound (FMOD_OPENUSER).
    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound);
    FMOD_RESULT createStream(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    FMOD_RESULT playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX index, DSP* dsp, bool paused, Channel** channel);
    FMOD_RESULT getDSPClock(unsigned int* high, unsigned int* low);
    FMOD_RESULT getChannelsPlaying(int* count);
    FMOD_RESULT update();

    // ---- The layer's own hooks (the engine's clock and tests) --------------------------------------
    // The output clock in seconds; without the audio device, update has the frames elapsed on it
    // since init mixed.
    FMOD_RESULT setOutputClock(double seconds);
    // Mixes exactly this many frames now (tests).
    FMOD_RESULT mixFrames(unsigned int frames);
    // The same on the layer's mixer thread ("FMOD mixer thread"), returning when it is done: DSP
    // and PCM callbacks run on that thread.
    FMOD_RESULT mixFramesOnMixerThread(unsigned int frames);
    FMOD_RESULT setWavWriterPath(const char* path);
    // The last frames mixed to the output (kept for tests; up to the capacity asked, 0 keeps none).
    FMOD_RESULT setOutputCapture(unsigned int frames);
    const std::vector<float>& getOutputCapture() const;
    // The frames mixed for the audio device that it has not taken yet (0 without the device).
    unsigned int getOutputQueued() const;
    void setDrivers(int count, FMOD_CAPS caps, FMOD_SPEAKERMODE speakerMode);
    void setSpeakerModeRefused(bool refused);
    FMOD_RESULT fireDeviceListChanged();
    std::vector<ChannelInfo> getChannelInfos() const;
    const std::vector<CreateSoundRecord>& getCreateSoundLog() const;
    unsigned long long getDSPClock64() const;
    bool isInitialized() const;

    SystemData* data();
    const SystemData* data() const;

private:
    friend FMOD_RESULT System_Create(System** system);
    System();
    ~System();
    SystemData* m_Data;
};

class Sound
{
public:
    FMOD_RESULT release();
    FMOD_RESULT lock(unsigned int offset, unsigned int length, void** pointer1, void** pointer2,
        unsigned int* length1, unsigned int* length2);
    FMOD_RESULT unlock(void* pointer1, void* pointer2, unsigned int length1, unsigned int length2);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    FMOD_RESULT getMemoryInfo(unsigned int memoryBits, unsigned int eventMemoryBits, unsigned int* used,
        unsigned int* details);
    FMOD_RESULT getSystemObject(System** system);

    SoundData* data() { return m_Data; }

private:
    friend struct SystemData;
    friend class System;
    explicit Sound(SoundData* data) : m_Data(data) {}
    ~Sound() = default;
    SoundData* m_Data;
};

// A handle: the slot and generation of a playing channel. Handles stay valid objects until the
// system is released; a handle whose channel has ended answers 36.
class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT getPan(float* pan);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setPosition(unsigned int position, FMOD_TIMEUNIT unit);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, FMOD_VECTOR* velocity);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT get3DMinMaxDistance(float* minDistance, float* maxDistance);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);
    FMOD_RESULT getIndex(int* index);

private:
    friend struct SystemData;
    friend class System;
    Channel(SystemData* system, int slot, unsigned int generation) : m_System(system), m_Slot(slot), m_Generation(generation) {}
    struct Voice* Live() const;
    SystemData* m_System;
    int m_Slot;
    unsigned int m_Generation;
};

class ChannelGroup
{
public:
    FMOD_RESULT release();
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT addGroup(ChannelGroup* child);
    FMOD_RESULT getParentGroup(ChannelGroup** parent);
    FMOD_RESULT getNumGroups(int* count);
    FMOD_RESULT getGroup(int index, ChannelGroup** group);
    FMOD_RESULT getDSPHead(DSP** dsp);
    FMOD_RESULT addDSP(DSP* dsp, void** connection);
    FMOD_RESULT getName(char* name, int length);
    FMOD_RESULT getNumChannels(int* count);

    GroupData* data() { return m_Data; }
    // The group's DSP chain in processing order (tests).
    std::vector<DSP*> getDSPChain() const;

private:
    friend struct SystemData;
    friend class System;
    explicit ChannelGroup(GroupData* data) : m_Data(data) {}
    ~ChannelGroup() = default;
    GroupData* m_Data;
};

class DSP
{
public:
    FMOD_RESULT release();
    FMOD_RESULT disconnectAll(bool inputs, bool outputs);
    FMOD_RESULT remove();
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    FMOD_RESULT setUserData(void* userData);
    FMOD_RESULT getUserData(void** userData);

    DSPData* data() { return m_Data; }

private:
    friend struct SystemData;
    friend class System;
    explicit DSP(DSPData* data) : m_Data(data) {}
    ~DSP() = default;
    DSPData* m_Data;
};
}  // namespace FMOD
