/*
 * Turns stored bytes, a range of a resource file or script callbacks into FMOD sounds, and starts
 * channels on them. LoadSound opens the data as CalculateMode and FillCreateInfo describe it, then
 * reads the real format back into the clip. Sample sounds share m_Sound between plays, software
 * streams keep a list with one sound for each simultaneous play, and hardware streams are made
 * anew for each play. InitFromScript takes its own path, caching the managed methods before it
 * creates a sound that the PCM callbacks fill. GetData and SetData lock a sample sound and convert
 * its contents to and from floats.
 */
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Audio/AudioClassRegistrations.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Sound types whose compressed data the kit decodes as it plays (kept compressed in memory).
bool IsCompressedSampleType(int type)
{
    // Decides between a compressed sample and a stream for clips kept compressed in memory. Type
    // 0, a type not known yet, is not listed and so opens as a stream.
    static const int kTypes[] = {2, 9, 10, 12, 13, 17, 20, 21, 22};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}
// Types whose length the kit must scan to know exactly.
bool NeedsAccurateTime(int type)
{
    static const int kTypes[] = {10, 12, 13, 17, 21};
    return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

// format must take the name first and then the value as a long long; text beyond 511 characters is
// cut off.
void WarnFormatted(int instanceID, const char* format, const char* name, long long value)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, name, value);
    DebugStringToFile(text, 0, "", 0, LogModeWarning, instanceID);
}

// Stored samples to floats; false for a format with no conversion.
bool SamplesToFloat(const unsigned char* bytes, std::size_t count, int format, float* out)
{
    // count is in samples over all channels, not frames. With a count of 0 the format is never
    // looked at and the result is true.
    for (std::size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
            // Signed 8-bit: -128 becomes -1.0 and 64 becomes 0.5.
            case FMOD_SOUND_FORMAT_PCM8: out[i] = static_cast<signed char>(bytes[i]) * (1.0f / 128.0f); break;
            case FMOD_SOUND_FORMAT_PCM16:
            {
                std::int16_t v;
                // memcpy because the locked bytes need not be aligned for the sample type.
                std::memcpy(&v, bytes + i * 2, 2);
                out[i] = v * (1.0f / 32768.0f);
                break;
            }
            case FMOD_SOUND_FORMAT_PCM24:
            {
                const unsigned char* p = bytes + i * 3;
                // The three little-endian bytes go into the top of a 32-bit word, and the shift
                // back down by 8 extends the sign. FF FF FF becomes FFFFFF00 and then -1.
                const std::int32_t v = static_cast<std::int32_t>((std::uint32_t(p[0]) << 8) | (std::uint32_t(p[1]) << 16) |
                                           (std::uint32_t(p[2]) << 24)) >> 8;
                out[i] = static_cast<float>(v * (1.0 / 8388608.0));
                break;
            }
            case FMOD_SOUND_FORMAT_PCM32:
            {
                std::int32_t v;
                std::memcpy(&v, bytes + i * 4, 4);
                // The product is taken in double, which holds every 32-bit integer exactly, and is
                // rounded to float once at the end.
                out[i] = static_cast<float>(v * (1.0 / 2147483648.0));
                break;
            }
            case FMOD_SOUND_FORMAT_PCMFLOAT: std::memcpy(out + i, bytes + i * 4, 4); break;
            default: return false;
        }
    }
    return true;
}

// value x scale, truncated toward zero and saturated to [low, high]; NaN stores 0.
std::int64_t ScaleAndSaturate(float value, double scale, std::int64_t low, std::int64_t high)
{
    // Tested first because NaN fails both limit comparisons and would reach the integer cast,
    // which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double scaled = std::trunc(static_cast<double>(value) * scale);
    // Both limits are applied before the cast, which is undefined for values out of range. For 16
    // bits, 1.0 scales to 32768 and is stored as 32767, -1.0 gives -32768 and 0.5 gives 16384.
    if (scaled <= static_cast<double>(low))
        return low;
    if (scaled >= static_cast<double>(high))
        return high;
    return static_cast<std::int64_t>(scaled);
}

// The inverse of SamplesToFloat with the same scales. Integer formats saturate, while the float
// format is copied bit for bit, including values beyond 1.0.
bool FloatToSamples(const float* in, std::size_t count, int format, unsigned char* bytes)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        switch (format)
        {
            case FMOD_SOUND_FORMAT_PCM8:
                bytes[i] = static_cast<unsigned char>(static_cast<signed char>(ScaleAndSaturate(in[i], 128.0, -128, 127)));
                break;
            case FMOD_SOUND_FORMAT_PCM16:
            {
                const std::int16_t v = static_cast<std::int16_t>(ScaleAndSaturate(in[i], 32768.0, -32768, 32767));
                std::memcpy(bytes + i * 2, &v, 2);
                break;
            }
            case FMOD_SOUND_FORMAT_PCM24:
            {
                const std::int32_t v = static_cast<std::int32_t>(ScaleAndSaturate(in[i], 8388608.0, -8388608, 8388607));
                unsigned char* p = bytes + i * 3;
                // Lowest byte first, the order in which SamplesToFloat puts them together again.
                p[0] = v & 0xFF;
                p[1] = (v >> 8) & 0xFF;
                p[2] = (v >> 16) & 0xFF;
                break;
            }
            case FMOD_SOUND_FORMAT_PCM32:
            {
                const std::int32_t v = static_cast<std::int32_t>(
                    ScaleAndSaturate(in[i], 2147483648.0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
                std::memcpy(bytes + i * 4, &v, 4);
                break;
            }
            case FMOD_SOUND_FORMAT_PCMFLOAT: std::memcpy(bytes + i * 4, in + i, 4); break;
            default: return false;
        }
    }
    return true;
}

// Fills FMOD's buffer by calling the clip's managed reader. The clip comes from the user data that
// FillCreateInfo stored. Each early exit returns FMOD_OK and leaves data untouched, so a clip
// without a reader does not stop playback with an error.
FMOD_RESULT AudioClipPCMReadCallback(FMOD_SOUND* sound, void* data, unsigned int length)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    AudioClip* clip = static_cast<AudioClip*>(userData);
    if (clip == nullptr || clip->GetReaderMethod() == nullptr)
        return FMOD_OK;
    // FMOD can call from a thread of its own, so the thread is attached to the clip's domain
    // before any managed object is touched.
    ScriptingThreadAttachScope attach(clip->GetScriptDomain());
    AudioManager* manager = GetAudioManagerPtr();
    AudioScratchBuffers* buffers = manager != nullptr ? manager->GetScratchBuffers() : nullptr;
    MonoObject* wrapper = GetManagedWrapper(clip);
    if (buffers == nullptr || wrapper == nullptr)
        return FMOD_OK;
    // length is in bytes and script clips are always 4-byte floats, so 16384 bytes ask for 4096
    // samples over all channels.
    const unsigned int count = length / 4;
    MonoArray* array = buffers->GetReaderArray(count);
    if (array == nullptr)
        return FMOD_OK;
    float* samples = reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0));
    // Cleared before the call so that samples the script does not write play as silence instead of
    // what the array held before.
    std::fill(samples, samples + count, 0.0f);
    ScriptingInvocation invocation(clip->GetReaderMethod());
    invocation.object = wrapper;
    // The exception is caught and logged below against this clip, so the invocation must not log
    // it too.
    invocation.logException = false;
    invocation.arguments.PushArray(array);
    MonoObject* exception = nullptr;
    invocation.InvokeWithException(&exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, clip->GetInstanceID());
        return FMOD_OK;
    }
    // Reached only when the reader returned normally; after an exception nothing of the array goes
    // to FMOD.
    std::memcpy(data, samples, static_cast<std::size_t>(count) * 4);
    return FMOD_OK;
}

// Passes a seek on to the managed clip in the same way as the read callback. An exception is
// logged and FMOD still gets FMOD_OK, so a failing script does not fail the seek.
FMOD_RESULT AudioClipPCMSetPositionCallback(FMOD_SOUND* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    void* userData = nullptr;
    sound->getUserData(&userData);
    AudioClip* clip = static_cast<AudioClip*>(userData);
    if (clip == nullptr || clip->GetSetPositionMethod() == nullptr)
        return FMOD_OK;
    ScriptingThreadAttachScope attach(clip->GetScriptDomain());
    MonoObject* wrapper = GetManagedWrapper(clip);
    if (wrapper == nullptr)
        return FMOD_OK;
    ScriptingInvocation invocation(clip->GetSetPositionMethod());
    invocation.object = wrapper;
    invocation.logException = false;
    invocation.arguments.PushInt(static_cast<std::int32_t>(position));
    MonoObject* exception = nullptr;
    invocation.InvokeWithException(&exception);
    if (exception != nullptr)
        LogManagedException(exception, clip->GetInstanceID());
    return FMOD_OK;
}
}  // namespace

// A type or format of 0 means not known yet; LoadSound fills it in from the created sound.
AudioClip::AudioClip(MemLabelId label)
    : NamedObject(label)
    , m_Frequency(0)
    , m_Type(0)
    , m_Format(0)
    , m_Channels(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_BitsPerSample(0)
    , m_AudioData(kMemAudio)
    , m_Stream(kDecompressOnLoad)
    , m_StreamedResourceOffset(0)
    , m_StreamedResourceSize(0)
    , m_ScriptCreated(false)
    , m_ScriptSampleCount(0)
    , m_ScriptStream(true)
    , m_Sound(nullptr)
    , m_ScriptDomain(nullptr)
    , m_ReaderMethod(nullptr)
    , m_SetPositionMethod(nullptr)
{
}

// The sounds hold this clip as their user data, so they have to go before it does.
AudioClip::~AudioClip() { ReleaseSounds(); }

// Only records the data; a sound already made stays as it is until LoadSound runs. Null bytes
// empty the stored data.
void AudioClip::SetStoredData(const unsigned char* bytes, std::size_t size, int type, int format, int stream, bool is3D,
    bool useHardware)
{
    if (bytes != nullptr)
        m_AudioData.assign(bytes, bytes + size);
    else
        m_AudioData.clear();
    m_Type = type;
    m_Format = format;
    m_Stream = stream;
    m_3D = is3D;
    m_UseHardware = useHardware;
}

// A path that is not empty takes precedence over the stored bytes when the sound is made, and it
// makes the clip a stream.
void AudioClip::SetStreamedResource(const EngineString& path, int offset, int size)
{
    m_StreamedResourcePath = path;
    m_StreamedResourceOffset = offset;
    m_StreamedResourceSize = size;
}

// Script clips are tested first, then streamed resources, then stored bytes; FillCreateInfo and
// CreateSound must keep the same order. The result depends on m_Type, so it can change once
// LoadSound has read the type back.
FMOD_MODE AudioClip::CalculateMode() const
{
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_SOFTWARE | FMOD_MPEGSEARCH | FMOD_3D_CUSTOMROLLOFF | (m_3D ? FMOD_3D : FMOD_2D);
    if (m_ScriptCreated)
        mode |= FMOD_OPENUSER | (m_ScriptStream ? FMOD_MODE(FMOD_CREATESTREAM) : FMOD_MODE(0));
    else if (!m_StreamedResourcePath.empty())
        mode |= FMOD_CREATESTREAM;
    else if (m_Stream == kCompressedInMemory)
        mode |= FMOD_OPENMEMORY | (IsCompressedSampleType(m_Type) ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESTREAM);
    else
        mode |= FMOD_OPENMEMORY;
    if (NeedsAccurateTime(m_Type))
        mode |= FMOD_ACCURATETIME;
    return mode;
}

void AudioClip::FillCreateInfo(FMOD_CREATESOUNDEXINFO& info) const
{
    info = FMOD_CREATESOUNDEXINFO();
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = m_Type;
    info.format = m_Format;
    info.length = static_cast<unsigned int>(m_AudioData.size());
    info.defaultfrequency = m_Frequency;
    info.numchannels = m_Channels;
    // The PCM callbacks find their clip through this pointer.
    info.userdata = const_cast<AudioClip*>(this);
    if (m_ScriptCreated)
    {
        // Length in bytes: 2 channels of 44100 frames give 2 x 44100 x 4 = 352800. The product is
        // taken in 64 bits, and InitFromScript has refused clips for which it would not fit in 32.
        info.length = static_cast<unsigned int>(static_cast<std::uint64_t>(m_Channels) * static_cast<std::uint64_t>(m_ScriptSampleCount) * 4);
        info.pcmreadcallback = &AudioClipPCMReadCallback;
        info.pcmsetposcallback = &AudioClipPCMSetPositionCallback;
    }
    else if (!m_StreamedResourcePath.empty())
    {
        info.length = static_cast<unsigned int>(m_StreamedResourceSize);
        info.fileoffset = static_cast<unsigned int>(m_StreamedResourceOffset);
    }
}

// Makes a sound from whichever source the clip has. It does not store it: the caller owns the
// result and must put it in m_Sound or the instance list. Null without an audio manager, with a
// bad file range or with no stored bytes.
FMOD::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const FMOD_MODE mode = CalculateMode();
    FMOD_CREATESOUNDEXINFO info;
    FillCreateInfo(info);
    if (m_ScriptCreated)
        return manager->CreateSound(GetName(), info, mode, m_UseHardware);
    if (!m_StreamedResourcePath.empty())
    {
        // A resource whose offset or size is negative cannot lie inside its file.
        if (m_StreamedResourceOffset < 0 || m_StreamedResourceSize <= 0)
        {
            manager->SetLastError(FMOD_ERR_FILE_NOTFOUND);
            return nullptr;
        }
        return manager->CreateSound(m_StreamedResourcePath.c_str(), info, mode, m_UseHardware);
    }
    if (m_AudioData.empty())
        return nullptr;
    // With FMOD_OPENMEMORY the name argument is the address of the bytes, not a string.
    FMOD::Sound* sound =
        manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware);
    // Streams keep their bytes, because GetStreamInstance and hardware plays call CreateSound
    // again and need them.
    if ((mode & FMOD_CREATESTREAM) == 0)
    {
        // The kit holds the decoded copy; the stored bytes are dropped whether that worked or not.
        m_AudioData.clear();
        m_AudioData.shrink_to_fit();
    }
    return sound;
}

bool AudioClip::LoadSound()
{
    ReleaseSounds();
    // Taken before the type is read back. A clip kept compressed with type 0 opens as a stream,
    // but could give a compressed-sample mode once its type is known, and the tests below would
    // then misjudge the sound.
    const FMOD_MODE mode = CalculateMode();
    m_Sound = CreateSound();
    if (m_Sound == nullptr)
        return false;
    // The first sound joins the list without a channel, so the first play finds it free, and
    // ReleaseSounds frees it through the list.
    if ((mode & FMOD_CREATESTREAM) && !m_UseHardware)
        m_StreamInstances.push_back({m_Sound, nullptr, 0});
    FMOD_SOUND_TYPE type = 0;
    FMOD_SOUND_FORMAT format = 0;
    int channels = 0, bits = 0;
    m_Sound->getFormat(&type, &format, &channels, &bits);
    // A stored type or format is kept and only an unknown one is filled in, whereas channels,
    // bits, frequency and the 3D flag always follow the sound.
    if (m_Type == 0)
        m_Type = type;
    if (m_Format == 0)
        m_Format = format;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = static_cast<SInt32>(frequency);
    FMOD_MODE soundMode = 0;
    m_Sound->getMode(&soundMode);
    m_3D = (soundMode & FMOD_3D) != 0;
    if (m_UseHardware && (mode & FMOD_CREATESTREAM))
    {
        // Hardware-decoded streams make a fresh sound for every play.
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

// Software streams are released through the list. m_Sound, as LoadSound and GetStreamInstance set
// it, is one of the listed sounds, so releasing it as well would free that sound twice.
void AudioClip::ReleaseSounds()
{
    if (m_StreamInstances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    else
    {
        for (StreamInstance& instance : m_StreamInstances)
        {
            // The channel is stopped while the sound it plays still exists.
            if (instance.channel != nullptr)
                instance.channel->stop();
            instance.sound->release();
        }
        m_StreamInstances.clear();
    }
    m_Sound = nullptr;
}

void AudioClip::Reload()
{
    if (!m_AudioData.empty() || m_ScriptCreated || !m_StreamedResourcePath.empty())
    {
        if (m_ScriptCreated)
        {
            ReleaseSounds();
            m_Sound = CreateSound();
        }
        else
            LoadSound();
        return;
    }
    // CreateSound drops the stored bytes of a sample clip, so such a clip has to be read from disk
    // again before it can make a new sound.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->ReloadFromDisk(this);
}

// Finds a sound for one more simultaneous play, since an FMOD stream can play on only one channel
// at a time. Instances that have stopped are reused first, and a new sound is made only when none
// of them could be started.
FMOD::Channel* AudioClip::GetStreamInstance(AudioSource* source, bool forcePaused)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const SInt32 sourceID = source != nullptr ? source->GetInstanceID() : 0;
    for (StreamInstance& instance : m_StreamInstances)
    {
        // Stays false when isPlaying fails, so an instance whose channel is no longer valid counts
        // as free.
        bool playing = false;
        if (instance.channel != nullptr && instance.channel->isPlaying(&playing) == FMOD_OK && playing)
            continue;
        // m_Sound follows the instance last taken, so the length and mode queries ask that sound.
        m_Sound = instance.sound;
        FMOD::Channel* old = instance.channel;
        const SInt32 oldOwner = instance.sourceID;
        // The entry lets go of its channel before the old owner is told and the sound is played
        // again, so a failed play leaves it free for a later attempt.
        instance.channel = nullptr;
        instance.sourceID = 0;
        // The owner is kept as an ID and looked up here, since the source may be gone by now; ID 0
        // stands for no owner.
        if (old != nullptr && oldOwner != 0)
            if (AudioSource* owner = PPtr<AudioSource>(oldOwner, 0).GetObject())
                owner->OnChannelReused(old);
        FMOD::Channel* channel = manager->PlaySoundPaused(instance.sound, forcePaused);
        // When the play fails, the search goes on with the next free instance.
        if (channel != nullptr)
        {
            instance.channel = channel;
            instance.sourceID = sourceID;
            return channel;
        }
    }
    FMOD::Sound* sound = CreateSound();
    if (sound == nullptr)
        return nullptr;
    m_Sound = sound;
    FMOD::Channel* channel = manager->PlaySoundPaused(sound, forcePaused);
    // Listed even without a channel, so that the sound is released with the clip and can be tried
    // again on the next play.
    m_StreamInstances.push_back({sound, channel, channel != nullptr ? sourceID : 0});
    return channel;
}

// Starts one play and returns its channel, or null. A sample sound can play on many channels at
// once, so m_Sound serves all of its plays.
FMOD::Channel* AudioClip::CreateChannel(AudioSource* source, bool forcePaused)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    // The sound's own mode decides (the type read back from the sound may change what CalculateMode
    // gives); a hardware stream has no sound between plays.
    const bool stream = m_Sound != nullptr ? IsStream() : (CalculateMode() & FMOD_CREATESTREAM) != 0;
    if (!stream)
        channel = manager->PlaySoundPaused(m_Sound, forcePaused);
    else if (m_UseHardware)
    {
        // m_Sound is the only reference to the sound of the previous play, which would be lost if
        // it were overwritten unreleased.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateSound();
        channel = manager->PlaySoundPaused(m_Sound, forcePaused);
    }
    else
        channel = GetStreamInstance(source, forcePaused);
    if (channel != nullptr)
        channel->setMode(m_3D ? FMOD_3D : FMOD_2D);
    return channel;
}

bool AudioClip::InitFromScript(const EngineString& name, int frames, int channels, int frequency, bool is3D, bool stream)
{
    ReleaseSounds();
    m_ScriptCreated = true;
    m_ScriptStream = stream;
    // The read callback counts 4 bytes for each sample, which holds only for this format.
    m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
    m_BitsPerSample = 32;
    SetName(name.c_str());
    // Refused before the kit sees it: sizes that are not positive, or whose bytes do not fit the
    // kit's 32-bit length.
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(channels, 0)) * static_cast<std::uint64_t>(std::max(frames, 0)) * 4;
    // Negative sizes were raised to 0 above so that they cannot turn into huge unsigned values.
    // With 2 channels, 536870912 frames make 4294967296 bytes and are refused; one frame fewer
    // makes 4294967288 and passes.
    if (channels <= 0 || frames <= 0 || frequency <= 0 || bytes > 0xFFFFFFFFull)
    {
        // Zeroed so that the sizes of an earlier clip do not remain on a refused one.
        m_ScriptSampleCount = 0;
        m_Channels = 0;
        m_Frequency = 0;
        m_3D = is3D;
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetLastError(FMOD_ERR_INVALID_PARAM);
        DebugStringToFile("AudioClip.Create: the channel count, sample count and frequency must be positive and the "
                          "clip's size must stay below 4 GB",
            0, "", 0, LogModeWarning, GetInstanceID());
        return false;
    }
    m_ScriptSampleCount = frames;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    // Must come before CreateSound, because FMOD can already call the read callback while it
    // creates the sound.
    CacheScriptCallbacks();
    m_Sound = CreateSound();
    if (m_Sound != nullptr && stream)
        m_StreamInstances.push_back({m_Sound, nullptr, 0});
    // True tells that the sizes were accepted; whether a sound was made shows in m_Sound.
    return true;
}

void AudioClip::CacheScriptCallbacks()
{
    // The PCM callbacks attach their thread to this domain, so it has to be the one in which the
    // clip's managed object lives.
    m_ScriptDomain = GetCurrentScriptingDomain();
    m_ReaderMethod = nullptr;
    m_SetPositionMethod = nullptr;
    MonoManager* mono = GetMonoManagerPtr();
    // Without a managed object both methods stay null and the PCM callbacks return at once.
    if (mono == nullptr || GetCachedScriptingObject() == nullptr)
        return;
    m_ReaderMethod = mono->GetMethodCache().GetMethod("OrvelEngine", "AudioClip", "InvokePCMReaderCallback_Internal");
    m_SetPositionMethod = mono->GetMethodCache().GetMethod("OrvelEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal");
}

// Counts frames, not samples over all channels: one second of stereo at 44100 Hz gives 44100. It
// is 0 without a sound.
unsigned int AudioClip::GetSampleCount() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM);
    return length;
}

// In seconds, from whole milliseconds: 1500 gives 1.5.
double AudioClip::GetLength() const
{
    unsigned int length = 0;
    if (m_Sound != nullptr)
        m_Sound->getLength(&length, FMOD_TIMEUNIT_MS);
    return length / 1000.0;
}

// Asks the sound and not the clip's fields; no sound, or a failed query, counts as not a stream.
bool AudioClip::IsStream() const
{
    FMOD_MODE mode = 0;
    return m_Sound != nullptr && m_Sound->getMode(&mode) == FMOD_OK && (mode & FMOD_CREATESTREAM) != 0;
}

// Checks a request and locks its range for GetData and SetData. frames and offset count frames,
// while the lengths in locked are bytes. After true the caller must unlock with the same pointers
// and lengths; after false nothing is locked.
bool AudioClip::LockFrames(bool writing, int frames, int offset, LockedSamples& locked) const
{
    if (m_Sound == nullptr || frames <= 0 || m_Channels <= 0)
        return false;
    if (IsStream())
    {
        DebugStringToFile(writing ? "Cannot set data on streamed sample" : "Cannot get data from streamed sample", 0, "", 0,
            LogModeError, GetInstanceID());
        return false;
    }
    const unsigned int n = GetSampleCount();
    if (offset < 0 || static_cast<unsigned int>(offset) >= n)
    {
        DebugStringToFile(writing ? "AudioClip.SetData: the offset lies outside the clip; nothing written"
                                  : "AudioClip.GetData: the offset lies outside the clip; nothing copied",
            0, "", 0, LogModeError, GetInstanceID());
        return false;
    }
    // Limits the count to the clip's full length: for 1000 frames, a request for 1500 becomes 1000
    // and a write reports 500 discarded. The offset does not enter here. FMOD wraps a range that
    // passes the end, so offset 800 with 400 frames gives 200 frames in the first part and 200
    // from the start of the clip in the second.
    if (static_cast<unsigned int>(frames) > n)
    {
        if (writing)
            WarnFormatted(GetInstanceID(), "Data too long to fit the audioclip: %s. %lli sample(s) discarded", GetName(),
                static_cast<long long>(frames) - n);
        else
            WarnFormatted(GetInstanceID(), "Data longer than the AudioClip: %s. %lli sample(s) copied", GetName(), n);
        frames = static_cast<int>(n);
    }
    // 16-bit stereo has 2 bytes a sample and 4 a frame, so offset 100 locks from byte 400.
    locked.sampleBytes = static_cast<std::size_t>(m_BitsPerSample / 8);
    const std::size_t frameBytes = static_cast<std::size_t>(m_Channels) * locked.sampleBytes;
    locked.requested = static_cast<unsigned int>(frameBytes * static_cast<std::size_t>(frames));
    const FMOD_RESULT result = m_Sound->lock(static_cast<unsigned int>(frameBytes * static_cast<std::size_t>(offset)),
        locked.requested, &locked.first, &locked.second, &locked.firstLength, &locked.secondLength);
    if (result != FMOD_OK)
    {
        LogAudioKitError(result);
        return false;
    }
    return true;
}

// destination needs room for frames x channels floats, since the channels are interleaved.
void AudioClip::GetData(float* destination, int frames, int offset) const
{
    LockedSamples locked;
    if (destination == nullptr || !LockFrames(false, frames, offset, locked))
        return;
    const std::size_t firstCount = locked.firstLength / locked.sampleBytes;
    // When FMOD locks more than was asked for, nothing is converted, because the extra samples
    // would run past the end of destination.
    if (static_cast<std::size_t>(locked.firstLength) + locked.secondLength > locked.requested)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Array can not hold the number of samples (%d)",
            int(locked.firstLength + locked.secondLength - locked.requested));
        DebugStringToFile(text, 0, "", 0, LogModeWarning, GetInstanceID());
    }
    else if (!SamplesToFloat(static_cast<unsigned char*>(locked.first), firstCount, m_Format, destination) ||
             (locked.second != nullptr && !SamplesToFloat(static_cast<unsigned char*>(locked.second),
                                              locked.secondLength / locked.sampleBytes, m_Format, destination + firstCount)))
        DebugStringToFile("Conversion from this format NOT supported", 0, "", 0, LogModeError, GetInstanceID());
    // Reached on every path after a successful lock, also when the conversion was refused.
    m_Sound->unlock(locked.first, locked.second, locked.firstLength, locked.secondLength);
}

// source holds interleaved floats, frames x channels of them. When the range wraps, the second
// part goes on in source where the first one ended.
void AudioClip::SetData(const float* source, int frames, int offset)
{
    LockedSamples locked;
    if (source == nullptr || !LockFrames(true, frames, offset, locked))
        return;
    const std::size_t firstCount = locked.firstLength / locked.sampleBytes;
    if (!FloatToSamples(source, firstCount, m_Format, static_cast<unsigned char*>(locked.first)) ||
        (locked.second != nullptr && !FloatToSamples(source + firstCount, locked.secondLength / locked.sampleBytes, m_Format,
                                         static_cast<unsigned char*>(locked.second))))
        DebugStringToFile("Conversion to this format NOT supported", 0, "", 0, LogModeError, GetInstanceID());
    // Unlocking is what hands the changed samples back to FMOD.
    m_Sound->unlock(locked.first, locked.second, locked.firstLength, locked.secondLength);
}

// An estimate that depends on how the clip is loaded: the sound's own memory, the system's stream
// buffer size, or the stored bytes. Stored bytes are counted by capacity, which is the memory
// really held.
int AudioClip::GetMemoryUsage() const
{
    int usage = Super::GetMemoryUsage();
    unsigned int soundMemory = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryInfo(FMOD_MEMORY_ALL, 0, &soundMemory, nullptr);
    switch (m_Stream)
    {
        case kDecompressOnLoad: usage += static_cast<int>(soundMemory); break;
        case kStreamFromDisc:
        {
            unsigned int size = 0;
            AudioManager* manager = GetAudioManagerPtr();
            if (manager != nullptr && manager->GetFMODSystem() != nullptr)
                manager->GetFMODSystem()->getStreamBufferSize(&size, nullptr);
            usage += static_cast<int>(size);
            break;
        }
        case kCompressedInMemory:
            if (m_Type == 9 || m_Type == 22)
                usage += static_cast<int>(m_AudioData.capacity());
            else if (m_Type == 14)
                usage += static_cast<int>(m_AudioData.capacity() + soundMemory);
            else
                usage += static_cast<int>(soundMemory);
            break;
        default: break;
    }
    return usage;
}

void AudioClip::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // In this mode the load is left to ThreadAwake. A second LoadSound would release the finished
    // sound and, for a sample clip whose bytes are already dropped, could not make another.
    if ((mode & kDidLoadThreaded) != 0)
        return;
    LoadSound();
}

void AudioClip::ThreadAwake() { LoadSound(); }

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32");
    transfer.TransferWithTypeString(m_Type, "m_Type", "SInt32");
    transfer.Transfer(m_3D, "m_3D");
    transfer.Transfer(m_UseHardware, "m_UseHardware");
    // The two flags take a byte each, so the stream is aligned again before the next integer.
    transfer.Align();
    // Has to be read before the branch below, which tests it.
    transfer.TransferWithTypeString(m_Stream, "m_Stream", "int");
    if constexpr (TransferFunction::IsReading())
    {
        // A streamed clip read with a streaming resource image holds (size, offset) of its bytes
        // inside that image's file instead of the bytes.
        if (m_Stream == kStreamFromDisc)
            if (ResourceImage* image = transfer.GetResourceImage(kStreamingResourceImage))
            {
                // size comes before offset in the stored form, the reverse of the order
                // SetStreamedResource takes them in.
                SInt32 size = 0, offset = 0;
                transfer.Transfer(size, "size");
                transfer.Transfer(offset, "offset");
                SetStreamedResource(EngineString(image->GetPath().c_str()), offset, size);
                // Such data has no byte array after the offset. Without a resource image the clip
                // falls through and reads its bytes as usual.
                return;
            }
    }
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

Object* AudioClip::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<AudioClip>(label);
}

void AudioClip::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(AudioClip), sizeof(AudioClip), &AudioClip::CreateInstance);
}

// Only hands over RegisterClassRecord; the class's size and factory are entered when that callback
// runs.
void RegisterClass_AudioClip()
{
    RegisterClassCallbacks(ClassID(AudioClip), &AudioClip::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AudioClip);
