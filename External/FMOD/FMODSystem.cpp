// The system object, sounds, groups, DSP units and the mixer.

#include "External/FMOD/FMODInternal.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <string_view>
#include <unistd.h>

namespace FMOD
{
namespace
{
// The mixer, the device and the WAV header share this rate, and clocks convert between frames and
// seconds through it: 22050 mixed frames are 0.5 seconds of output clock.
const int kOutputRate = 44100;
const int kOutputChannels = 2;
const int kMaxInitChannels = 4096;
// Upper limit for the DSP block length in frames. A group's buffers hold one stereo block, so they
// reach at most 8192 floats each.
const unsigned int kMaxBlock = 4096;
// Bytes requested from a user sound's read callback in one call; with 4-byte frames that is 4096
// frames.
const unsigned int kUserBlockBytes = 16384;
const float kSpeedOfSound = 340.0f;
// The Doppler ratio is clamped between these two, so a voice's read step is scaled by 0.1 to 10
// however fast the source or listener moves.
const float kMinDoppler = 0.1f;
const float kMaxDoppler = 10.0f;

// The allocate and free callbacks are shared by the whole process and are either both set or both
// null. A block has to be freed by the pair that allocated it, so the pair should not change while
// sound memory is held.
FMOD_MEMORY_ALLOCCALLBACK gAllocate = nullptr;
FMOD_MEMORY_FREECALLBACK gFree = nullptr;

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FMOD_VECTOR Sub(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const FMOD_VECTOR& a) { return std::sqrt(Dot(a, a)); }

// The mode's built-in curve, used when no roll-off callback is set.
float BuiltInRolloff(const Voice& voice, float distance)
{
    // The floor keeps a minimum distance of 0 from making the division at the end 0 / 0.
    const float minDistance = std::max(voice.minDistance, 1e-6f);
    // Inside the minimum distance the level stays full, and past the maximum it stops falling:
    // with 1 and 10, a source at 20 is treated as being at 10.
    const float d = std::clamp(distance, minDistance, voice.maxDistance);
    // Linear fade from 1 at the minimum to 0 at the maximum: with 1 and 11, distance 6 gives 1 -
    // 5/10 = 0.5. Equal distances would divide by zero, so they give full level.
    if (voice.mode & FMOD_3D_LINEARROLLOFF)
        return voice.maxDistance > minDistance ? 1.0f - (d - minDistance) / (voice.maxDistance - minDistance) : 1.0f;
    // Inverse curve: with a minimum of 2, distance 8 gives 0.25. It never reaches 0, as the
    // distance stops growing at the maximum.
    return minDistance / d;
}

// Stores the lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
void PutLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
}  // namespace

// Gets the memory for a sound's samples from the host's callback if one is set, else from malloc.
// The result can be null, which createSound turns into FMOD_ERR_MEMORY.
void* LayerAllocate(std::size_t size)
{
    if (gAllocate != nullptr)
        return gAllocate(static_cast<unsigned int>(size), FMOD_MEMORY_ALL, "");
    return std::malloc(size);
}

void LayerFree(void* pointer)
{
    // A sound without bytes may be released too; returning here keeps a null pointer from reaching
    // the host's callback.
    if (pointer == nullptr)
        return;
    if (gFree != nullptr)
        gFree(pointer, FMOD_MEMORY_ALL, "");
    else
        std::free(pointer);
}

// Installs the host's allocator pair for LayerAllocate and LayerFree. The pool, the reallocate
// callback and the type flags are accepted and ignored.
FMOD_RESULT Memory_Initialize(void* poolMemory, int poolLength, FMOD_MEMORY_ALLOCCALLBACK allocate,
    FMOD_MEMORY_REALLOCCALLBACK reallocate, FMOD_MEMORY_FREECALLBACK release, FMOD_MEMORY_TYPE typeFlags)
{
    (void)poolMemory;
    (void)poolLength;
    (void)reallocate;
    (void)typeFlags;
    // One callback without the other would free memory with the wrong function, so only both or
    // neither pass. Passing two nulls goes back to malloc and free.
    if ((allocate == nullptr) != (release == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    gAllocate = allocate;
    gFree = release;
    return FMOD_OK;
}

FMOD_RESULT Debug_SetLevel(unsigned int level)
{
    (void)level;
    return FMOD_OK;
}

// The new system is not initialized: output, speaker mode and buffer size are set on it first,
// then init is called. The caller gives it back with release.
FMOD_RESULT System_Create(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = new System();
    return FMOD_OK;
}

// ---- System -----------------------------------------------------------------------------------------

System::System() : m_Data(new SystemData) { m_Data->handle = this; }
// The mixer thread works on m_Data, so it has to be joined before the data is deleted. After a
// close the thread is already gone and the stop does nothing.
System::~System()
{
    m_Data->StopMixerThread();
    delete m_Data;
}
SystemData* System::data() { return m_Data; }
const SystemData* System::data() const { return m_Data; }

// Closes the system and deletes the object itself, so the pointer must not be used after this
// call.
FMOD_RESULT System::release()
{
    close();
    delete this;
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    // init opens the output from this setting, so a change afterwards would have no effect on what
    // is already open.
    if (m_Data->initialized)
        return FMOD_ERR_INITIALIZED;
    if (output != FMOD_OUTPUTTYPE_AUTODETECT && output != FMOD_OUTPUTTYPE_NOSOUND && output != FMOD_OUTPUTTYPE_WAVWRITER)
        return FMOD_ERR_INVALID_PARAM;
    m_Data->output = output;
    return FMOD_OK;
}

FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = m_Data->output;
    return FMOD_OK;
}

// The device count applies to the autodetected output; the no-sound and WAV outputs count as one
// driver each.
FMOD_RESULT System::getNumDrivers(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *count = m_Data->output == FMOD_OUTPUTTYPE_AUTODETECT ? m_Data->driverCount : 1;
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *driver = m_Data->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    int count = 0;
    getNumDrivers(&count);
    // The valid range follows the output set at this moment. With a count of 0 no index is
    // accepted.
    if (driver < 0 || driver >= count)
        return FMOD_ERR_INVALID_PARAM;
    m_Data->driver = driver;
    return FMOD_OK;
}

// Each out pointer may be null. Outputs other than the autodetected one have no device behind them
// and report no caps and stereo.
FMOD_RESULT System::getDriverCaps(int driver, FMOD_CAPS* caps, int* minFrequency, int* maxFrequency,
    FMOD_SPEAKERMODE* speakerMode)
{
    int count = 0;
    getNumDrivers(&count);
    if (driver < 0 || driver >= count)
        return FMOD_ERR_INVALID_PARAM;
    const bool device = m_Data->output == FMOD_OUTPUTTYPE_AUTODETECT;
    if (caps)
        *caps = device ? m_Data->driverCaps : 0;
    if (minFrequency)
        *minFrequency = kOutputRate;
    if (maxFrequency)
        *maxFrequency = kOutputRate;
    if (speakerMode)
        *speakerMode = device ? m_Data->driverSpeakerMode : FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode)
{
    if (m_Data->initialized)
        return FMOD_ERR_INITIALIZED;
    // The range test relies on the enum values lying in order from RAW to SRS5_1_MATRIX. When
    // refusal is switched on by setSpeakerModeRefused, stereo is the one mode still accepted.
    if (mode < FMOD_SPEAKERMODE_RAW || mode > FMOD_SPEAKERMODE_SRS5_1_MATRIX ||
        (m_Data->refuseSpeakerMode && mode != FMOD_SPEAKERMODE_STEREO))
        return FMOD_ERR_INVALID_PARAM;
    m_Data->speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_Data->speakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setDSPBufferSize(unsigned int length, int count)
{
    // The block length sizes the group buffers and the mixer thread's queue limit when they are
    // made, so it is fixed once init has run.
    if (m_Data->initialized)
        return FMOD_ERR_INITIALIZED;
    // At least two buffers are needed: the mixer thread keeps length x count frames queued at
    // most, and waits for room of one block within that.
    if (length < 16 || length > kMaxBlock || count < 2)
        return FMOD_ERR_INVALID_PARAM;
    m_Data->dspBufferLength = length;
    m_Data->dspBufferCount = count;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned int* length, int* count)
{
    if (length)
        *length = m_Data->dspBufferLength;
    if (count)
        *count = m_Data->dspBufferCount;
    return FMOD_OK;
}

// The mix format is fixed, so these answers hold before init as well and do not depend on any
// setter.
FMOD_RESULT System::getSoftwareFormat(int* sampleRate, FMOD_SOUND_FORMAT* format, int* outputChannels,
    int* maxInputChannels, int* resampleMethod, int* bits)
{
    if (sampleRate)
        *sampleRate = kOutputRate;
    if (format)
        *format = FMOD_SOUND_FORMAT_PCMFLOAT;
    if (outputChannels)
        *outputChannels = kOutputChannels;
    if (maxInputChannels)
        *maxInputChannels = 8;
    if (resampleMethod)
        *resampleMethod = 1;
    if (bits)
        *bits = 32;
    return FMOD_OK;
}

// Opens the output first, then makes the voices and the master group, and starts the mixer thread
// last. A failure to open the WAV file returns before any of the later steps, with the system
// still uninitialized.
FMOD_RESULT System::init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData)
{
    (void)flags;
    (void)extraDriverData;
    if (m_Data->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > kMaxInitChannels)
        return FMOD_ERR_INVALID_PARAM;
    // The host may send the autodetected output to a WAV file of its own.
    const std::string hostWav = m_Data->output == FMOD_OUTPUTTYPE_AUTODETECT ? AudioWavOutput() : std::string();
    if (m_Data->output == FMOD_OUTPUTTYPE_WAVWRITER || !hostWav.empty())
    {
        // The host's path wins over the one from setWavWriterPath, and the default name is used
        // when both are empty.
        const std::string path = !hostWav.empty() ? hostWav : m_Data->wavPath.empty() ? "fmodoutput.wav" : m_Data->wavPath;
        m_Data->wavFile = std::fopen(path.c_str(), "wb");
        if (m_Data->wavFile == nullptr)
            return FMOD_ERR_FILE_NOTFOUND;
        m_Data->wavFrames = 0;
        // This first header holds a frame count of 0 and reserves the space; CloseOutput writes it
        // again with the real count.
        m_Data->WriteWavHeader();
    }
    else if (m_Data->output == FMOD_OUTPUTTYPE_AUTODETECT && IsAudioDeviceOutputOn())
        m_Data->device = DeviceOutput::open(kOutputRate, kOutputChannels,
            static_cast<std::size_t>(m_Data->dspBufferLength) * static_cast<std::size_t>(m_Data->dspBufferCount));
    // The voice array gets its full size here and is not resized until close, so slot numbers and
    // Voice references stay valid while playing.
    m_Data->voices.assign(static_cast<std::size_t>(maxChannels), Voice());
    m_Data->voiceNext.resize(static_cast<std::size_t>(maxChannels));
    // Every new voice starts in the master group, and mixing begins at it, so it must exist before
    // the thread can mix.
    m_Data->master = m_Data->NewGroup("ChannelGroup master");
    m_Data->clock = 0;
    m_Data->outputClock = 0.0;
    m_Data->initialized = true;
    // Started after the state above is complete, because the thread reads the device, the voices
    // and the groups without waiting for init.
    m_Data->StartMixerThread();
    return FMOD_OK;
}

// Tears down in the reverse sense of init: the thread stops first so nothing mixes while objects
// go away. Calling it on a closed system succeeds without doing anything.
FMOD_RESULT System::close()
{
    SystemData& d = *m_Data;
    if (!d.initialized)
        return FMOD_OK;
    d.StopMixerThread();
    // Comes after the thread has been joined: no block can still be on its way to the device or
    // the WAV file, so the final frame count is settled.
    d.CloseOutput();
    for (Voice& voice : d.voices)
        if (voice.live)
            d.EndVoice(voice);
    for (auto& sound : d.sounds)
        if (sound)
        {
            // The samples came from LayerAllocate and go back the same way. The handle was made
            // with new and is not owned by the data object, so it is deleted here by hand.
            LayerFree(sound->bytes);
            delete sound->handle;
        }
    for (auto& group : d.groups)
        if (group)
            delete group->handle;
    for (auto& dsp : d.dsps)
        if (dsp)
            delete dsp->handle;
    d.sounds.clear();
    d.groups.clear();
    d.dsps.clear();
    d.voices.clear();
    // The master pointed into the groups that were just destroyed; init makes a new one.
    d.master = nullptr;
    d.initialized = false;
    return FMOD_OK;
}

// Both values are stored for getStreamBufferSize to report; a size of 0 and units other than these
// four are refused.
FMOD_RESULT System::setStreamBufferSize(unsigned int size, FMOD_TIMEUNIT unit)
{
    if (size == 0 || (unit != FMOD_TIMEUNIT_MS && unit != FMOD_TIMEUNIT_PCM && unit != FMOD_TIMEUNIT_PCMBYTES &&
                      unit != FMOD_TIMEUNIT_RAWBYTES))
        return FMOD_ERR_INVALID_PARAM;
    m_Data->streamBufferSize = size;
    m_Data->streamBufferUnit = unit;
    return FMOD_OK;
}

FMOD_RESULT System::getStreamBufferSize(unsigned int* size, FMOD_TIMEUNIT* unit)
{
    if (size)
        *size = m_Data->streamBufferSize;
    if (unit)
        *unit = m_Data->streamBufferUnit;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    m_Data->callback = callback;
    return FMOD_OK;
}

// A callback set here replaces the built-in curve for 3D voices. PlaceVoices calls it on the
// thread that called update or one of the mixFrames methods, with the mix lock held; null brings
// the built-in curve back.
FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    m_Data->rolloff = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // The comparisons are written negated so that NaN fails them too. The distance factor must be
    // above 0 because PlaceVoices divides by it.
    if (!(dopplerScale >= 0.0f) || !(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f))
        return FMOD_ERR_INVALID_PARAM;
    // The lock makes the three values change together as seen by PlaceVoices, which runs under the
    // same mutex.
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    m_Data->dopplerScale = dopplerScale;
    m_Data->distanceFactor = distanceFactor;
    m_Data->rolloffScale = rolloffScale;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    if (dopplerScale)
        *dopplerScale = m_Data->dopplerScale;
    if (distanceFactor)
        *distanceFactor = m_Data->distanceFactor;
    if (rolloffScale)
        *rolloffScale = m_Data->rolloffScale;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
    const FMOD_VECTOR* forward, const FMOD_VECTOR* up)
{
    // There is a single listener, so index 0 is the only valid one.
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    // A null argument keeps the stored vector. Running voices hear the change once PlaceVoices
    // runs again, usually in the next update.
    if (position)
        m_Data->listenerPosition = *position;
    if (velocity)
        m_Data->listenerVelocity = *velocity;
    if (forward)
        m_Data->listenerForward = *forward;
    if (up)
        m_Data->listenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::get3DListenerAttributes(int listener, FMOD_VECTOR* position, FMOD_VECTOR* velocity,
    FMOD_VECTOR* forward, FMOD_VECTOR* up)
{
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    if (position)
        *position = m_Data->listenerPosition;
    if (velocity)
        *velocity = m_Data->listenerVelocity;
    if (forward)
        *forward = m_Data->listenerForward;
    if (up)
        *up = m_Data->listenerUp;
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // There is no master before init or after close, so its handle cannot be read then.
    if (!m_Data->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *group = m_Data->master->handle;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Data->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // The mixer thread walks the group tree during a block, so a child may only be linked in while
    // no block is being mixed.
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    GroupData* created = m_Data->NewGroup(name ? name : "");
    // A new group plays into the master until it is added elsewhere.
    created->parent = m_Data->master;
    // Both links have to be set: mixing reaches a group through its parent's child list, while
    // ReleaseGroup finds the parent through the pointer.
    m_Data->master->children.push_back(created);
    *group = created->handle;
    return FMOD_OK;
}

FMOD_RESULT System::createStream(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    // A stream takes the same path as a sample; the added flag marks it as playable by one voice
    // at a time and lets a user sound be filled while it plays.
    return createSound(nameOrData, mode | FMOD_CREATESTREAM, info, sound);
}

namespace
{
// The bytes of a sound's source: memory as given, or the file part read whole.
bool ReadSource(const char* nameOrData, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* info, std::vector<unsigned char>& file,
    const unsigned char*& bytes, std::size_t& size, std::string& path, FMOD_RESULT& result)
{
    if (mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT))
    {
        // Plain memory carries no length of its own, so the caller has to state it.
        if (info == nullptr || info->length == 0)
        {
            result = FMOD_ERR_INVALID_PARAM;
            return false;
        }
        // No copy is made here. The pointer is the caller's memory, and createSound copies the
        // samples out of it before returning.
        bytes = reinterpret_cast<const unsigned char*>(nameOrData);
        size = info->length;
        return true;
    }
    if (mode & FMOD_UNICODE)
    {
        // UTF-16 (little-endian units) to UTF-8.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(nameOrData);
        // The text has no length, so the loop runs until a zero unit; the caller must end the
        // string with one.
        for (std::size_t i = 0;; i += 2)
        {
            // The unit is put together from single bytes, so the text needs no 2-byte alignment
            // and reads the same on any host.
            unsigned int unit = p[i] | (p[i + 1] << 8);
            if (unit == 0)
                break;
            // A high surrogate carries the first half of a character above 0xFFFF. If the string
            // ends right after it, the terminator is read as the low half and refused, so the loop
            // does not run past the end.
            if (unit >= 0xD800 && unit < 0xDC00)
            {
                unsigned int low = p[i + 2] | (p[i + 3] << 8);
                if (low < 0xDC00 || low >= 0xE000)
                {
                    result = FMOD_ERR_INVALID_PARAM;
                    return false;
                }
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                // Skips the low half, in addition to the loop's own step over the high one.
                i += 2;
            }
            if (unit < 0x80)
                path += static_cast<char>(unit);
            else if (unit < 0x800)
            {
                // Two bytes with 5 and 6 payload bits: 0xE9 becomes C3 A9.
                path += static_cast<char>(0xC0 | (unit >> 6));
                path += static_cast<char>(0x80 | (unit & 0x3F));
            }
            else if (unit < 0x10000)
            {
                // Three bytes with 4, 6 and 6 payload bits: 0x20AC becomes E2 82 AC.
                path += static_cast<char>(0xE0 | (unit >> 12));
                path += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (unit & 0x3F));
            }
            else
            {
                // Four bytes with 3, 6, 6 and 6 payload bits: 0x1F600 becomes F0 9F 98 80.
                path += static_cast<char>(0xF0 | (unit >> 18));
                path += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
                path += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
    }
    else
        path = nameOrData;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
    {
        result = FMOD_ERR_FILE_NOTFOUND;
        return false;
    }
    std::fseek(f, 0, SEEK_END);
    const long fileSize = std::ftell(f);
    const std::uint64_t offset = info ? info->fileoffset : 0;
    // Without a stated length the part runs from the offset to the end of the file: 1000 bytes at
    // offset 200 leave 800. An offset past the end leaves 0, which the next check refuses.
    std::uint64_t length = info && info->length ? info->length : (fileSize > 0 ? std::uint64_t(fileSize) - std::min<std::uint64_t>(offset, fileSize) : 0);
    // The sum is taken in 64 bits so that large 32-bit values cannot wrap round and pass. A part
    // of 200 bytes at offset 900 in a 1000-byte file is refused, not shortened.
    if (fileSize < 0 || offset + length > std::uint64_t(fileSize) || length == 0)
    {
        std::fclose(f);
        result = FMOD_ERR_FILE_NOTFOUND;
        return false;
    }
    file.resize(static_cast<std::size_t>(length));
    std::fseek(f, static_cast<long>(offset), SEEK_SET);
    const std::size_t got = std::fread(file.data(), 1, file.size(), f);
    std::fclose(f);
    if (got != file.size())
    {
        result = FMOD_ERR_FILE_NOTFOUND;
        return false;
    }
    // The result points into the caller's vector, which has to stay alive and unchanged until the
    // samples are copied.
    bytes = file.data();
    size = file.size();
    return true;
}
}  // namespace

// Works out the format and the samples in local objects, then copies them into a sound owned by
// the system. Nothing is added to the system before the last possible failure, so the early exits
// have nothing to undo.
FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, Sound** sound)
{
    SystemData& d = *m_Data;
    CreateSoundRecord record{};
    record.mode = mode;
    if (info)
    {
        record.suggestedType = info->suggestedsoundtype;
        record.format = info->format;
        record.length = info->length;
        record.fileOffset = info->fileoffset;
        record.channels = info->numchannels;
        record.frequency = info->defaultfrequency;
    }
    // Every return goes through here, so the log gets one record per call, failed calls included,
    // with the result it gave.
    auto finish = [&](FMOD_RESULT result) {
        record.result = result;
        d.createLog.push_back(record);
        return result;
    };
    if (sound == nullptr)
        return finish(FMOD_ERR_INVALID_PARAM);
    *sound = nullptr;
    if (!d.initialized)
        return finish(FMOD_ERR_UNINITIALIZED);
    // A user sound takes its samples from a callback, so it alone may come without a name or data.
    if (nameOrData == nullptr && !(mode & FMOD_OPENUSER))
        return finish(FMOD_ERR_INVALID_PARAM);

    SoundData parsed;
    parsed.mode = mode;
    parsed.stream = (mode & FMOD_CREATESTREAM) != 0;
    const unsigned char* source = nullptr;
    std::size_t sourceSize = 0;
    // These two own the bytes that source may point into, so they live until the copy near the end
    // of the method.
    std::vector<unsigned char> file;
    MpegAudio mpeg;

    if (mode & FMOD_OPENUSER)
    {
        // Nothing else describes a user sound, so the caller must give channels, rate, format and
        // length. A format with no fixed sample size (0 bytes) cannot be stored.
        if (info == nullptr || info->numchannels < 1 || info->numchannels > 8 || info->defaultfrequency < 1 ||
            BytesPerSample(info->format) == 0 || info->length == 0)
            return finish(FMOD_ERR_INVALID_PARAM);
        parsed.type = FMOD_SOUND_TYPE_USER;
        parsed.format = info->format;
        parsed.channels = info->numchannels;
        parsed.frequency = static_cast<float>(info->defaultfrequency);
        parsed.read = info->pcmreadcallback;
        // The length is in bytes and a partial frame at the end is dropped: 10 bytes of 4-byte
        // frames make 2 frames.
        parsed.frames = static_cast<unsigned int>(info->length / parsed.FrameBytes());
        if (parsed.frames == 0)
            return finish(FMOD_ERR_INVALID_PARAM);
    }
    else
    {
        FMOD_RESULT result = FMOD_OK;
        // The path ends up in the log record even when the file cannot be opened.
        if (!ReadSource(nameOrData, mode, info, file, source, sourceSize, record.name, result))
            return finish(result);
        const FMOD_SOUND_TYPE suggested = info ? info->suggestedsoundtype : FMOD_SOUND_TYPE_UNKNOWN;
        // The platform's hardware decoder is absent here: its type is refused, and the caller's
        // retry as MPEG decodes in software.
        if (suggested == FMOD_SOUND_TYPE_AUDIOQUEUE)
            return finish(FMOD_ERR_FORMAT);
        if (suggested == FMOD_SOUND_TYPE_MPEG)
        {
            // The whole MPEG source is decoded up front into 16-bit samples, also for a stream,
            // and from here on it is handled like any other PCM sound.
            const FMOD_RESULT decoded = DecodeMpeg(source, sourceSize, mpeg);
            if (decoded != FMOD_OK)
                return finish(decoded);
            parsed.type = FMOD_SOUND_TYPE_MPEG;
            parsed.format = FMOD_SOUND_FORMAT_PCM16;
            parsed.channels = mpeg.channels;
            parsed.frequency = static_cast<float>(mpeg.frequency);
            // The decoded samples are interleaved, so they are divided by the channel count: 2304
            // stereo samples are 1152 frames.
            parsed.frames = static_cast<unsigned int>(mpeg.samples.size() / static_cast<std::size_t>(mpeg.channels));
            // From here source means the decoded samples and no longer the encoded input.
            source = reinterpret_cast<const unsigned char*>(mpeg.samples.data());
        }
        else if (mode & FMOD_OPENRAW)
        {
            // Raw data has no header, so its layout must come from the caller. Unlike a user
            // sound, its length comes from the source.
            if (info == nullptr || info->numchannels < 1 || info->numchannels > 8 || info->defaultfrequency < 1 ||
                BytesPerSample(info->format) == 0)
                return finish(FMOD_ERR_INVALID_PARAM);
            parsed.type = FMOD_SOUND_TYPE_RAW;
            parsed.format = info->format;
            parsed.channels = info->numchannels;
            parsed.frequency = static_cast<float>(info->defaultfrequency);
            parsed.frames = static_cast<unsigned int>(sourceSize / parsed.FrameBytes());
        }
        else
        {
            WaveInfo wave;
            if (ParseWave(source, sourceSize, wave) != FMOD_OK)
                return finish(FMOD_ERR_FORMAT);
            parsed.type = FMOD_SOUND_TYPE_WAV;
            parsed.format = wave.format;
            parsed.channels = wave.channels;
            parsed.frequency = static_cast<float>(wave.frequency);
            parsed.frames = static_cast<unsigned int>(wave.frames);
            // Steps over the WAV headers, so the copy below starts at the first sample.
            source += wave.dataOffset;
        }
        if (parsed.frames == 0)
            return finish(FMOD_ERR_FORMAT);
    }
    parsed.bits = BytesPerSample(parsed.format) * 8;
    // Whole frames only, so any leftover bytes of the source are not copied.
    parsed.byteCount = parsed.frames * parsed.FrameBytes();
    parsed.bytes = static_cast<unsigned char*>(LayerAllocate(parsed.byteCount));
    if (parsed.bytes == nullptr)
        return finish(FMOD_ERR_MEMORY);
    // A user sound has no source yet. Zeroed memory makes the frames its callback leaves untouched
    // play as silence.
    if (source != nullptr)
        std::memcpy(parsed.bytes, source, parsed.byteCount);
    else
        std::memset(parsed.bytes, 0, parsed.byteCount);

    SoundData* created = d.NewSound();
    // The assignment that follows overwrites the whole object, including the handle and system
    // that NewSound set, so the handle is kept and both are put back.
    Sound* handle = created->handle;
    *created = parsed;
    created->system = &d;
    created->handle = handle;
    created->userData = info ? info->userdata : nullptr;
    // User streams are left out: Mix fills them a little ahead of the playing position.
    if (created->type == FMOD_SOUND_TYPE_USER && !created->stream && created->read != nullptr)
    {
        // A user sample is filled whole, inside this call.
        d.FillUserStream(*created, created->frames);
    }
    *sound = handle;
    return finish(FMOD_OK);
}

// The unit is only registered here. It produces sound once it is in a group's chain or is played
// with playDSP.
FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (!m_Data->initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    *dsp = m_Data->NewDSP(description)->handle;
    return FMOD_OK;
}

// Claims a voice slot and points it at the sound. The samples are shared and not copied, so a
// sample can play in several voices at once.
FMOD_RESULT System::playSound(FMOD_CHANNELINDEX index, Sound* sound, bool paused, Channel** channel)
{
    SystemData& d = *m_Data;
    if (channel)
        *channel = nullptr;
    if (sound == nullptr || index != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    if (!d.initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<RecursiveInheritingMutex> lock(d.mixMutex);
    SoundData& s = *sound->data();
    // A stream plays in one voice at a time, so a new play ends its previous one. The generation
    // check leaves the slot alone if that play has ended and another sound now uses it.
    if (s.stream && s.streamSlot >= 0)
    {
        Voice& previous = d.voices[static_cast<std::size_t>(s.streamSlot)];
        if (previous.live && previous.generation == s.streamGeneration)
            d.EndVoice(previous);
    }
    // This cannot fail for lack of slots: when all are busy, TakeSlot ends a voice and hands over
    // its slot.
    const int slot = d.TakeSlot();
    Voice& voice = d.StartVoice(slot, paused);
    voice.sound = &s;
    voice.mode = s.mode;
    // The voice starts at the sound's own rate, which MixVoice turns into a read step against the
    // output rate.
    voice.frequency = s.frequency;
    if (s.stream)
    {
        s.streamSlot = slot;
        s.streamGeneration = voice.generation;
    }
    if (channel)
        *channel = voice.handle;
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX index, DSP* dsp, bool paused, Channel** channel)
{
    SystemData& d = *m_Data;
    if (channel)
        *channel = nullptr;
    if (dsp == nullptr || index != FMOD_CHANNEL_FREE)
        return FMOD_ERR_INVALID_PARAM;
    if (!d.initialized)
        return FMOD_ERR_UNINITIALIZED;
    std::lock_guard<RecursiveInheritingMutex> lock(d.mixMutex);
    Voice& voice = d.StartVoice(d.TakeSlot(), paused);
    voice.dsp = dsp->data();
    // A generated voice has no position in space, so PlaceVoices marks it ready without computing
    // any 3D values.
    voice.mode = FMOD_2D;
    voice.frequency = static_cast<float>(kOutputRate);
    if (channel)
        *channel = voice.handle;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned int* high, unsigned int* low)
{
    // The 64-bit frame clock is split in two halves: 0x100000005 gives high 1 and low 5.
    if (high)
        *high = static_cast<unsigned int>(m_Data->clock >> 32);
    if (low)
        *low = static_cast<unsigned int>(m_Data->clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

// The clock counts the frames mixed since init, in whole blocks as Mix finishes them.
unsigned long long System::getDSPClock64() const { return m_Data->clock; }
bool System::isInitialized() const { return m_Data->initialized; }

// Paused voices count too, since they keep their slot.
FMOD_RESULT System::getChannelsPlaying(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    *count = static_cast<int>(std::count_if(m_Data->voices.begin(), m_Data->voices.end(), [](const Voice& v) { return v.live; }));
    return FMOD_OK;
}

// Recomputes the 3D state of the voices and then keeps the output supplied. With a device the
// mixer thread does the mixing; without one, the frames due on the output clock are mixed before
// this returns.
FMOD_RESULT System::update()
{
    SystemData& d = *m_Data;
    if (!d.initialized)
        return FMOD_ERR_UNINITIALIZED;
    // Carries the frame count out of the locked part. MixOnMixerThread waits for the other thread,
    // which needs mixMutex to mix, so waiting with the lock held would never end.
    unsigned long long handOver = 0;
    {
        std::lock_guard<RecursiveInheritingMutex> lock(d.mixMutex);
        d.PlaceVoices();
        if (!d.device)
        {
            // Without the speakers: the frames elapsed on the output clock, mixed here unless the
            // mix calls out of the layer (DSP read or stream callbacks run on the mixer thread).
            const unsigned long long target = static_cast<unsigned long long>(std::floor(d.outputClock * kOutputRate));
            const unsigned long long mixed = d.clock;
            // A clock that was set back mixes nothing until it passes the frames already mixed.
            if (target > mixed)
            {
                if (d.MixCallsOut())
                    handOver = target - mixed;
                else
                    d.MixHere(target - mixed);
            }
        }
    }
    // The speakers take what the mixer thread mixes ahead of them, from this first update on.
    if (d.device)
        d.StartMixingAhead();
    else if (handOver > 0)
        d.MixOnMixerThread(handOver);
    return FMOD_OK;
}

// Sets the time up to which a system without a device should have mixed; the frames themselves are
// mixed by the next update. The negated test refuses NaN as well as negative times.
FMOD_RESULT System::setOutputClock(double seconds)
{
    if (!(seconds >= 0.0))
        return FMOD_ERR_INVALID_PARAM;
    m_Data->outputClock = seconds;
    return FMOD_OK;
}

// Mixes exactly this many frames on the calling thread, whatever the output clock says, and so
// runs DSP and stream callbacks there as well.
FMOD_RESULT System::mixFrames(unsigned int frames)
{
    if (!m_Data->initialized)
        return FMOD_ERR_UNINITIALIZED;
    {
        std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
        m_Data->PlaceVoices();
        m_Data->Mix(frames);
    }
    // The output clock follows, so a later update does not mix these frames again.
    m_Data->outputClock = std::max(m_Data->outputClock, static_cast<double>(m_Data->clock) / kOutputRate);
    return FMOD_OK;
}

FMOD_RESULT System::mixFramesOnMixerThread(unsigned int frames)
{
    if (!m_Data->initialized)
        return FMOD_ERR_UNINITIALIZED;
    {
        // The lock covers the placing alone and is released before the wait below, because the
        // mixer thread has to take it to mix.
        std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
        m_Data->PlaceVoices();
    }
    m_Data->MixOnMixerThread(frames);
    m_Data->outputClock = std::max(m_Data->outputClock, static_cast<double>(m_Data->clock) / kOutputRate);
    return FMOD_OK;
}

// init reads the path, so it must be set earlier. Null or an empty path leaves the default file
// name in use.
FMOD_RESULT System::setWavWriterPath(const char* path)
{
    if (m_Data->initialized)
        return FMOD_ERR_INITIALIZED;
    m_Data->wavPath = path ? path : "";
    return FMOD_OK;
}

FMOD_RESULT System::setOutputCapture(unsigned int frames)
{
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    // Counted in floats, two per frame: 1000 frames need 2000. The capture keeps the first frames
    // mixed after this call and ignores the rest once full; 0 turns it off.
    m_Data->captureCapacity = static_cast<std::size_t>(frames) * kOutputChannels;
    m_Data->capture.clear();
    // Reserved now: filling it while mixing allocates nothing.
    m_Data->capture.reserve(m_Data->captureCapacity);
    return FMOD_OK;
}

// This is the live buffer that Mix appends to and not a copy.
const std::vector<float>& System::getOutputCapture() const { return m_Data->capture; }

// Frames mixed but not yet taken by the device; 0 when no device is open.
unsigned int System::getOutputQueued() const
{
    return m_Data->device ? static_cast<unsigned int>(m_Data->device->ring().buffered()) : 0u;
}

// Sets what the driver queries answer for the autodetected output; the other outputs keep their
// fixed answers.
void System::setDrivers(int count, FMOD_CAPS caps, FMOD_SPEAKERMODE speakerMode)
{
    m_Data->driverCount = count;
    m_Data->driverCaps = caps;
    m_Data->driverSpeakerMode = speakerMode;
}

void System::setSpeakerModeRefused(bool refused) { m_Data->refuseSpeakerMode = refused; }

FMOD_RESULT System::fireDeviceListChanged()
{
    // Without a callback there is nobody to tell, which counts as success; otherwise the
    // callback's own result is returned.
    if (m_Data->callback == nullptr)
        return FMOD_OK;
    return m_Data->callback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
}

// Takes a copy of the live voices under the lock, so one list shows them all at the same moment
// between blocks. The slot number together with the generation identifies one play.
std::vector<ChannelInfo> System::getChannelInfos() const
{
    std::vector<ChannelInfo> infos;
    std::lock_guard<RecursiveInheritingMutex> lock(m_Data->mixMutex);
    for (std::size_t i = 0; i < m_Data->voices.size(); ++i)
    {
        const Voice& v = m_Data->voices[i];
        if (!v.live)
            continue;
        infos.push_back({static_cast<int>(i), v.generation, v.sound ? v.sound->handle : nullptr,
            v.dsp ? v.dsp->handle : nullptr, v.group ? v.group->handle : nullptr, v.paused, v.position, v.volume,
            v.frequency, v.pan, v.priority});
    }
    return infos;
}

const std::vector<CreateSoundRecord>& System::getCreateSoundLog() const { return m_Data->createLog; }

// ---- Objects of the system --------------------------------------------------------------------------

GroupData* SystemData::NewGroup(const char* name)
{
    auto group = std::make_unique<GroupData>();
    group->system = this;
    group->name = name;
    // The handle is a separate object that the group does not own; ReleaseGroup and close delete
    // it.
    group->handle = new ChannelGroup(group.get());
    FMOD_DSP_DESCRIPTION head{};
    // The description starts zeroed and the last byte is left alone, so the name stays terminated.
    std::strncpy(head.name, "ChannelGroup head", sizeof(head.name) - 1);
    // The head unit has no read callback, so it processes nothing. It stands for the group in the
    // DSP interface and leads back to it through headOf.
    group->head = NewDSP(&head);
    group->head->headOf = group.get();
    // Made here so that mixing normally allocates nothing: a block of 1024 frames takes 2048
    // floats per buffer.
    group->ReserveBlock(static_cast<std::size_t>(dspBufferLength) * kOutputChannels);
    groups.push_back(std::move(group));
    // The list holds owning pointers, so this address stays valid when the list grows.
    return groups.back().get();
}

DSPData* SystemData::NewDSP(const FMOD_DSP_DESCRIPTION* description)
{
    auto dsp = std::make_unique<DSPData>();
    dsp->system = this;
    // The description is copied, so the caller's struct may go away after the call.
    dsp->description = *description;
    dsp->userData = description->userdata;
    dsp->handle = new DSP(dsp.get());
    // The read callback receives the state and not the unit, and finds its unit through this
    // field.
    dsp->state.instance = dsp->handle;
    dsps.push_back(std::move(dsp));
    return dsps.back().get();
}

SoundData* SystemData::NewSound()
{
    auto sound = std::make_unique<SoundData>();
    sound->system = this;
    sound->handle = new Sound(sound.get());
    sounds.push_back(std::move(sound));
    return sounds.back().get();
}

// Ends the voices that play the sound before freeing it, all under one lock, so the mixer never
// reads freed samples.
void SystemData::ReleaseSound(SoundData* sound)
{
    std::lock_guard<RecursiveInheritingMutex> lock(mixMutex);
    for (Voice& voice : voices)
        if (voice.live && voice.sound == sound)
            EndVoice(voice);
    LayerFree(sound->bytes);
    delete sound->handle;
    // Erasing the list entry destroys the data object, so it comes after the last use of the
    // pointer's fields.
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const auto& s) { return s.get() == sound; });
    if (it != sounds.end())
        sounds.erase(it);
}

// Voices that play the unit are ended and it is taken out of its group's chain before it is
// destroyed, since the mixer follows both pointers.
void SystemData::ReleaseDSP(DSPData* dsp)
{
    std::lock_guard<RecursiveInheritingMutex> lock(mixMutex);
    for (Voice& voice : voices)
        if (voice.live && voice.dsp == dsp)
            EndVoice(voice);
    if (dsp->group != nullptr)
    {
        auto& chain = dsp->group->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
    }
    delete dsp->handle;
    auto it = std::find_if(dsps.begin(), dsps.end(), [&](const auto& p) { return p.get() == dsp; });
    if (it != dsps.end())
        dsps.erase(it);
}

void SystemData::ReleaseGroup(GroupData* group)
{
    std::lock_guard<RecursiveInheritingMutex> lock(mixMutex);
    // Its channels and child groups play into its parent (the master for a detached group).
    GroupData* target = group->parent ? group->parent : master;
    // The voices go on playing in the new group, from the same position.
    for (Voice& voice : voices)
        if (voice.live && voice.group == group)
            voice.group = target;
    if (group->parent)
    {
        auto& siblings = group->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    for (GroupData* child : group->children)
    {
        child->parent = target;
        target->children.push_back(child);
    }
    // The chained units outlive the group. Clearing the link keeps a later ReleaseDSP from
    // reaching into a group that is gone.
    for (DSPData* dsp : group->chain)
        dsp->group = nullptr;
    // The head was made by NewGroup for this group alone and goes with it. ReleaseDSP takes the
    // mix lock again, which the recursive mutex allows.
    ReleaseDSP(group->head);
    delete group->handle;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; });
    if (it != groups.end())
        groups.erase(it);
}

ChannelHandlePages::~ChannelHandlePages()
{
    // The handles were built in place in this memory and are dropped with the mapping, without a
    // destructor call for each.
    if (stretch != nullptr)
        munmap(stretch, kStretchBytes);
}

// Gives each play its own handle, holding the slot and the generation of that play. Handles are
// laid one after another in a reserved stretch of memory, and a page is used again only when every
// play named in it has ended.
Channel* SystemData::HandleFor(int slot)
{
    ChannelHandlePages& pages = channelHandles;
    const unsigned int generation = voices[static_cast<std::size_t>(slot)].generation;
    if (!pages.reserveTried)
    {
        // Tried once: if the mapping fails, every later call uses the list instead.
        pages.reserveTried = true;
        const long pageBytes = sysconf(_SC_PAGESIZE);
        // Reserves addresses more than memory: the system backs a page when it is first written.
        void* stretch = mmap(nullptr, ChannelHandlePages::kStretchBytes, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // A page must hold a whole number of handles. Otherwise one would straddle two pages, and
        // giving back one page would wipe half of it.
        if (stretch != MAP_FAILED && pageBytes > 0 && std::size_t(pageBytes) % sizeof(Channel) == 0)
        {
            pages.stretch = static_cast<unsigned char*>(stretch);
            pages.pageBytes = std::size_t(pageBytes);
        }
        else if (stretch != MAP_FAILED)
            munmap(stretch, ChannelHandlePages::kStretchBytes);
    }
    if (pages.stretch == nullptr)
    {
        // The caller keeps the pointer, so the list must not move its elements when it grows.
        pages.list.push_back(Channel(this, slot, generation));
        return &pages.list.back();
    }
    // True at the first handle of a page, including the very first call, so the sweep runs once
    // per filled page and not for each play.
    if (pages.next % pages.pageBytes == 0)
    {
        // A fresh page: the earlier ones whose every handle names an ended play go back (their
        // handles then read as zeros, which no call accepts); the new page is one not held.
        const std::size_t perPage = pages.pageBytes / sizeof(Channel);
        auto ended = [&](std::size_t page) {
            const Channel* handles = reinterpret_cast<const Channel*>(pages.stretch + page);
            for (std::size_t i = 0; i < perPage; ++i)
                if (handles[i].Live() != nullptr)
                    return false;
            return true;
        };
        // A page given back is replaced by the last entry, so the index stays where it is to look
        // at the entry just moved in.
        for (std::size_t i = 0; i < pages.heldPages.size();)
            if (ended(pages.heldPages[i]))
            {
                // Returns the memory but keeps the addresses mapped, so an old handle can still be
                // read.
                madvise(pages.stretch + pages.heldPages[i], pages.pageBytes, MADV_DONTNEED);
                pages.heldPages[i] = pages.heldPages.back();
                pages.heldPages.pop_back();
            }
            else
                ++i;
        auto held = [&](std::size_t page) {
            return std::find(pages.heldPages.begin(), pages.heldPages.end(), page) != pages.heldPages.end();
        };
        // At the end of the stretch the search starts over from its beginning.
        pages.next %= ChannelHandlePages::kStretchBytes;
        // The sweep above left only pages with a play still going, so the pages to step over
        // number no more than the voices.
        while (held(pages.next))
            pages.next = (pages.next + pages.pageBytes) % ChannelHandlePages::kStretchBytes;
        pages.heldPages.push_back(pages.next);
    }
    Channel* handle = new (pages.stretch + pages.next) Channel(this, slot, generation);
    pages.next += sizeof(Channel);
    return handle;
}

// Resets a free slot to a fresh voice in the master group; the caller then sets its sound or unit
// and its mode. It must run under the mix lock with a slot from TakeSlot.
Voice& SystemData::StartVoice(int slot, bool paused)
{
    Voice& voice = voices[static_cast<std::size_t>(slot)];
    // The generation has to survive the reset. Starting again from its default would let handles
    // of earlier plays match the new one.
    const unsigned int generation = voice.generation;
    voice = Voice();
    voice.live = true;
    voice.generation = generation;
    // A lower number means an older voice, which TakeSlot uses to choose between equal priorities.
    voice.order = playOrder++;
    voice.group = master;
    voice.paused = paused;
    // HandleFor reads the generation from the slot, so it comes after that has been restored.
    voice.handle = HandleFor(slot);
    return voice;
}

// Replaces a choice only in the families the request mentions: a voice with LOOP_OFF and 2D asked
// for 3D becomes LOOP_OFF and 3D. Requested bits outside these three families are ignored.
FMOD_MODE MergeModeBits(FMOD_MODE current, FMOD_MODE requested)
{
    const FMOD_MODE families[] = {FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI, FMOD_2D | FMOD_3D,
        FMOD_3D_LOGROLLOFF | FMOD_3D_LINEARROLLOFF | FMOD_3D_CUSTOMROLLOFF};
    for (FMOD_MODE family : families)
        if (requested & family)
            current = (current & ~family) | (requested & family);
    return current;
}

void SystemData::EndVoice(Voice& voice)
{
    voice.live = false;
    voice.sound = nullptr;
    voice.dsp = nullptr;
    // Marks every record of this play as out of date, such as a stream's note of its last voice,
    // before the slot is used again.
    ++voice.generation;
}

// Takes the lowest free slot; the order matters beyond this method, since voices are summed in
// slot order.
int SystemData::TakeSlot()
{
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].live)
            return static_cast<int>(i);
    // Every slot is busy: steal the least important (highest priority number), then the oldest.
    std::size_t steal = 0;
    for (std::size_t i = 1; i < voices.size(); ++i)
    {
        const Voice& a = voices[i];
        const Voice& b = voices[steal];
        // With priorities 128, 200, 200 and orders 5, 9, 7, the third slot is chosen: it shares
        // the highest number and is older than the second.
        if (a.priority > b.priority || (a.priority == b.priority && a.order < b.order))
            steal = i;
    }
    EndVoice(voices[steal]);
    return static_cast<int>(steal);
}

// ---- Mixing -------------------------------------------------------------------------------------------

void SystemData::FillUserStream(SoundData& sound, unsigned int framesNeeded)
{
    // Sounds without a callback have all their samples already.
    if (sound.read == nullptr)
        return;
    const std::size_t frameBytes = sound.FrameBytes();
    // One call asks for whole frames only, and for at least one even if a frame were larger than
    // the block.
    const std::size_t blockFrames = std::max<std::size_t>(1, kUserBlockBytes / frameBytes);
    // A user sound is filled once from front to back. A position past the end asks for no more
    // than its last frame, and a loop replays what is stored.
    framesNeeded = std::min(framesNeeded, sound.frames);
    while (sound.streamFilledFrames < framesNeeded)
    {
        // A call asks for a full block unless the sound ends sooner, so it may read past the need:
        // 5000 frames of 4 bytes take two calls and fill 8192.
        const std::size_t count = std::min<std::size_t>(blockFrames, sound.frames - sound.streamFilledFrames);
        const FMOD_RESULT result = sound.read(sound.handle, sound.bytes + sound.streamFilledFrames * frameBytes,
            static_cast<unsigned int>(count * frameBytes));
        // Counted even when the callback reports an error, so that part is not requested again.
        // The loop then stops, and the next block's call goes on after it.
        sound.streamFilledFrames += static_cast<unsigned int>(count);
        if (result != FMOD_OK)
            break;
    }
}

void GroupData::ReserveBlock(std::size_t samples)
{
    // The buffers only grow, and all three together, so checking one is enough. Growing clears
    // them.
    if (mix.size() < samples)
    {
        mix.assign(samples, 0.0f);
        dspInput.assign(samples, 0.0f);
        dspOutput.assign(samples, 0.0f);
    }
}

// Mixes in blocks of at most the DSP buffer length and hands each one to the WAV file, the device
// and the capture. The lock is recursive because update and mixFrames already hold it.
void SystemData::Mix(unsigned int frames)
{
    std::lock_guard<RecursiveInheritingMutex> lock(mixMutex);
    while (frames > 0)
    {
        const unsigned int n = std::min(frames, dspBufferLength);
        // Streams of user sounds are read ahead of the frames this block will take.
        for (Voice& voice : voices)
            if (voice.live && voice.sound && voice.sound->stream && voice.sound->read)
            {
                // Four times the frames the voice's own rate takes in this block, plus two for
                // interpolation: at 44100 with a block of 1024 that is 4098 frames.
                const double ahead = std::fabs(voice.frequency / kOutputRate) * n * 4.0 + 2.0;
                // The limit keeps the value within 32 bits, as converting a larger double would be
                // undefined.
                FillUserStream(*voice.sound, static_cast<unsigned int>(std::min(voice.position + ahead, 4294967295.0)));
            }
        const std::size_t samples = static_cast<std::size_t>(n) * kOutputChannels;
        // Points into the master's buffer, so it has to be used up before the next block is mixed.
        const float* block = MixBlock(n);
        if (wavFile != nullptr)
        {
            std::fwrite(block, sizeof(float), samples, wavFile);
            wavFrames += n;
        }
        if (device)
            device->write(block, n);
        if (capture.size() < captureCapacity)
        {
            // The last block is cut to the room left, so the capture never grows past its reserved
            // size.
            const std::size_t take = std::min(samples, captureCapacity - capture.size());
            capture.insert(capture.end(), block, block + take);
        }
        // Moves on after the block is done: while it is mixed, clock is the number of its first
        // frame, which MixVoice compares start and end clocks with.
        clock += n;
        frames -= n;
    }
}

namespace
{
    // The group buffers never overlap: the sums and the scaling read nothing they write, and the
    // gain stays in a register instead of being read again after every store.
    void AddSamples(float* __restrict out, const float* __restrict in, std::size_t samples)
    {
        for (std::size_t s = 0; s < samples; ++s)
            out[s] += in[s];
    }

    void ScaleSamples(float* __restrict out, float gain, std::size_t samples)
    {
        for (std::size_t s = 0; s < samples; ++s)
            out[s] *= gain;
    }
}

const float* SystemData::MixBlock(unsigned int frames)
{
    // Each group's playing voices, in slot order (the summation order), listed once for the block.
    voiceNext.resize(voices.size());
    // Clears the lists of the last block. A group's voices form a chain of slots: with voices 0, 3
    // and 5, firstVoice is 0, voiceNext leads 0 to 3 to 5, and -1 ends it.
    for (auto& group : groups)
        group->firstVoice = group->lastVoice = -1;
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        GroupData* group = voices[i].live ? voices[i].group : nullptr;
        if (group == nullptr)
            continue;
        const int slot = static_cast<int>(i);
        voiceNext[i] = -1;
        if (group->lastVoice < 0)
            group->firstVoice = slot;
        else
            voiceNext[static_cast<std::size_t>(group->lastVoice)] = slot;
        group->lastVoice = slot;
    }
    if (!MixGroup(*master, frames))
    {
        // Silence: the master's block is still the output, zeros at any volume.
        const std::size_t samples = static_cast<std::size_t>(frames) * kOutputChannels;
        master->ReserveBlock(samples);
        std::fill(master->mix.begin(), master->mix.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
    }
    return master->mix.data();
}

// Sums the group's voices and child groups, runs its DSP chain over the sum and applies its volume
// last. Returns false when nothing was written, in which case the buffer holds old data and must
// not be read.
bool SystemData::MixGroup(GroupData& group, unsigned int frames)
{
    const std::size_t samples = static_cast<std::size_t>(frames) * kOutputChannels;
    // Blocks never exceed the length the buffers were made for; this only guards a group made
    // before a larger length was set.
    group.ReserveBlock(samples);
    float* out = group.mix.data();
    // A group with nothing in it this block (no voice, no DSP unit that runs, no child that
    // sounds) is left unwritten: its block would be zeros, scaled by a volume in [0, 1] and added
    // to its parent's, which changes no bit there.
    bool written = false;
    // Clears the buffer on the first use in this block, so each contributor can simply add to it.
    auto write = [&] {
        if (!written)
            std::fill(out, out + samples, 0.0f);
        written = true;
    };
    if (group.firstVoice >= 0)
        write();
    // Ending a voice leaves voiceNext alone, so the walk can go on from a slot whose voice has
    // just ended.
    for (int slot = group.firstVoice; slot >= 0; slot = voiceNext[static_cast<std::size_t>(slot)])
    {
        // A callback of this block may have ended it, or moved it to another group.
        Voice& voice = voices[static_cast<std::size_t>(slot)];
        if (voice.live && voice.group == &group)
            MixVoice(voice, group, frames);
    }
    for (GroupData* child : group.children)
    {
        // Each group mixes into its own buffer, so the recursion cannot disturb the sum held here.
        if (!child->connected || !MixGroup(*child, frames))
            continue;
        write();
        AddSamples(out, child->mix.data(), samples);
    }
    for (DSPData* dsp : group.chain)
    {
        // Units that do not run are passed over entirely, and the signal goes to the next one
        // unchanged.
        if (dsp->bypass || dsp->description.read == nullptr)
            continue;
        // A unit runs even when the group is otherwise silent, since it may produce sound by
        // itself; it then gets zeros as input.
        write();
        // The unit reads a copy and writes to a second buffer, and its output then replaces the
        // sum. Units therefore work one after another in chain order.
        std::copy(out, out + samples, group.dspInput.begin());
        std::fill(group.dspOutput.begin(), group.dspOutput.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
        dsp->description.read(&dsp->state, group.dspInput.data(), group.dspOutput.data(), frames, kOutputChannels, kOutputChannels);
        std::copy(group.dspOutput.begin(), group.dspOutput.begin() + static_cast<std::ptrdiff_t>(samples), out);
    }
    if (written)
        ScaleSamples(out, group.volume, samples);
    return written;
}

namespace
{
// What a block's loop over one voice needs of its sound, resolved once per block.
struct VoiceRead
{
    const unsigned char* bytes;
    std::size_t frameBytes;
    std::size_t rightOffset;  // bytes from a frame's start to the sample the right side reads
    long long length;         // the sound's frames
    long long readable;       // of which filled (a user stream fills as it plays)
    bool looping;
};

// The stored frame's sample at `offset` bytes in, with the frames past the end read from the
// start when looping and as silence otherwise, and the frames not yet filled as silence.
template <FMOD_SOUND_FORMAT Format>
float SampleAtEdge(const VoiceRead& read, long long frame, std::size_t offset)
{
    // With 100 frames, frame 100 is frame 0 again when looping, so the last frame blends into the
    // first.
    if (frame >= read.length)
    {
        if (!read.looping)
            return 0.0f;
        frame %= read.length;
    }
    if (frame < 0 || frame >= read.readable)
        return 0.0f;
    return ReadSampleAs<Format>(read.bytes + static_cast<std::size_t>(frame) * read.frameBytes + offset);
}

// A looping read position that stepped out of the sound's frames, brought back into them: as
// fmod would, which a step shorter than the sound needs only an exact subtraction or addition for.
inline double WrapPosition(double at, double length)
{
    // With a length of 100, 105.5 becomes 5.5 by subtraction; fmod is needed only from 200
    // upwards.
    if (at >= length)
        return at < 2.0 * length ? at - length : std::fmod(at, length);
    if (at <= -length)
        at = std::fmod(at, length);
    // Going backwards, -0.5 becomes 99.5.
    return at < 0.0 ? at + length : at;
}

// One side's value at a read position between two stored samples, as (s0 + (s1 - s0) x fraction)
// of the samples read as floats. The 8- and 16-bit formats are integers scaled by a power of two:
// their difference is taken in integers and scaled once, which is exact and so the same float.
template <FMOD_SOUND_FORMAT Format>
inline float Interpolate(const unsigned char* sample, std::size_t frameBytes, float fraction)
{
    if constexpr (Format == FMOD_SOUND_FORMAT_PCM16)
    {
        // Copied byte by byte because a sample may lie at an odd address. The difference of two
        // 16-bit values needs 17 bits, which a float holds exactly. For 16384 and 0 at fraction
        // 0.5 the result is 0.5 - 0.5 x 0.5 = 0.25.
        std::int16_t s0, s1;
        std::memcpy(&s0, sample, 2);
        std::memcpy(&s1, sample + frameBytes, 2);
        const float scale = 1.0f / 32768.0f;
        return s0 * scale + static_cast<float>(int(s1) - int(s0)) * scale * fraction;
    }
    else if constexpr (Format == FMOD_SOUND_FORMAT_PCM8)
    {
        // 8-bit samples are signed, with 0 as silence.
        const signed char s0 = static_cast<signed char>(sample[0]), s1 = static_cast<signed char>(sample[frameBytes]);
        const float scale = 1.0f / 128.0f;
        return s0 * scale + static_cast<float>(int(s1) - int(s0)) * scale * fraction;
    }
    else
    {
        const float s0 = ReadSampleAs<Format>(sample), s1 = ReadSampleAs<Format>(sample + frameBytes);
        return s0 + (s1 - s0) * fraction;
    }
}

// The forward run of a 16-bit sound's frames four output frames at a time, for as long as the
// fourth frame's read stays inside the sound's filled frames (below `inside`): the four read
// positions step one after another as one at a time does, and each lane of the vector arithmetic
// is the float arithmetic of Interpolate and the gains, in the same order, so the bytes are the
// same. Leaves `at` and `i` where the frames one at a time go on.
template <bool Stereo>
inline void MixFourFramesAtATime(const unsigned char* bytes, std::size_t frameBytes, std::size_t rightOffset,
    double inside, double& at, double step, float leftGain, float rightGain, float* __restrict out, unsigned int& i,
    unsigned int end)
{
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
    const __m128 left = _mm_set1_ps(leftGain), right = _mm_set1_ps(rightGain);
    auto sample = [&](std::size_t offset) {
        std::int16_t value;
        std::memcpy(&value, bytes + offset, 2);
        return static_cast<int>(value);
    };
    // Needs a position at or above 0 and a step that is not negative, so the fourth position is
    // the farthest of the group and checking it covers all four.
    while (end - i >= 4 && at < inside)
    {
        // Added up one after another and not as multiples of the step, because the rounding would
        // differ from the single-frame loop.
        const double p1 = at + step, p2 = p1 + step, p3 = p2 + step;
        // Returns before anything of this group is written, so the single-frame loop can mix these
        // frames from the same position.
        if (!(p3 < inside))
            return;
        const __m128d low = _mm_set_pd(p1, at), high = _mm_set_pd(p3, p2);
        // Truncation equals the floor here, as the positions are not negative. The results are
        // 32-bit, which the caller ensures by checking the frame count.
        const __m128i lowIndex = _mm_cvttpd_epi32(low), highIndex = _mm_cvttpd_epi32(high);
        // Subtracted as doubles and rounded to float afterwards, as the single-frame code does.
        const __m128 fraction = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(low, _mm_cvtepi32_pd(lowIndex))),
            _mm_cvtpd_ps(_mm_sub_pd(high, _mm_cvtepi32_pd(highIndex))));
        auto frameAt = [&](__m128i index) { return static_cast<std::size_t>(_mm_cvtsi128_si32(index)) * frameBytes; };
        // The shuffle brings the second index to the lowest lane, the only one the conversion
        // reads.
        const std::size_t f0 = frameAt(lowIndex), f1 = frameAt(_mm_shuffle_epi32(lowIndex, 1));
        const std::size_t f2 = frameAt(highIndex), f3 = frameAt(_mm_shuffle_epi32(highIndex, 1));
        auto interpolate = [&](std::size_t offset) {
            // The arguments run from the highest lane to the lowest, so output frame 0 is written
            // last.
            const __m128i s0 =
                _mm_set_epi32(sample(f3 + offset), sample(f2 + offset), sample(f1 + offset), sample(f0 + offset));
            const __m128i s1 = _mm_set_epi32(sample(f3 + offset + frameBytes), sample(f2 + offset + frameBytes),
                sample(f1 + offset + frameBytes), sample(f0 + offset + frameBytes));
            return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(s0), scale),
                _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(s1, s0)), scale), fraction));
        };
        const __m128 leftValues = interpolate(0);
        const __m128 rightValues = Stereo ? interpolate(rightOffset) : leftValues;
        const __m128 l = _mm_mul_ps(leftValues, left), r = _mm_mul_ps(rightValues, right);
        float* frame = out + static_cast<std::size_t>(i) * 2;
        // Interleaves the sides into left 0, right 0, left 1, right 1; the high halves give frames
        // 2 and 3.
        _mm_storeu_ps(frame, _mm_add_ps(_mm_loadu_ps(frame), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(frame + 4, _mm_add_ps(_mm_loadu_ps(frame + 4), _mm_unpackhi_ps(l, r)));
        at = p3 + step;
        i += 4;
    }
#else
    (void)bytes, (void)frameBytes, (void)rightOffset, (void)inside, (void)at, (void)step;
    (void)leftGain, (void)rightGain, (void)out, (void)i, (void)end;
#endif
}

// Mixes output frames [begin, end) of a sound's voice into `out` (stereo), reading at `position`
// and stepping it by `step` per frame, linearly interpolated between the two stored frames around
// it. The inner loops mix the frames whose two reads lie inside the sound's filled frames (the
// position below `inside`), as far as the position stays there; the frame whose next one lies
// past the end (or is not filled yet) takes the edge's rules apart, and a position stepped out of
// the sound wraps (or the voice ends) before the next frame is read. False once a voice that does
// not loop has read past its end (the frames after it are not mixed). The arithmetic and its
// order are those of one frame at a time, so every block length mixes the same bytes.
template <FMOD_SOUND_FORMAT Format, bool Stereo>
bool MixSoundFrames(const VoiceRead& read, double& position, double step, float leftGain, float rightGain,
    float* __restrict out, unsigned int begin, unsigned int end)
{
    const unsigned char* const bytes = read.bytes;
    const std::size_t frameBytes = read.frameBytes;
    const std::size_t rightOffset = read.rightOffset;
    const double length = static_cast<double>(read.length);
    // A position at or past this has its next frame past the filled ones (readable - 1 is whole:
    // below it, the position's floor plus one is below readable).
    const double inside = static_cast<double>(read.readable - 1);
    // Four frames at a time take their frames' indices as 32-bit integers.
    const bool vectorReads = read.readable <= 0x7FFFFFFF;
    double at = position;
    // Call it only with the position in [0, inside): it reads this frame and the next without
    // checking either.
    auto mixFrame = [&](unsigned int i) {
        // The position is never below 0 here: truncation is its floor.
        const long long index = static_cast<long long>(at);
        const float fraction = static_cast<float>(at - static_cast<double>(index));
        const unsigned char* frame = bytes + static_cast<std::size_t>(index) * frameBytes;
        const float left = Interpolate<Format>(frame, frameBytes, fraction);
        const float right = Stereo ? Interpolate<Format>(frame + rightOffset, frameBytes, fraction) : left;
        out[i * 2] += left * leftGain;
        out[i * 2 + 1] += right * rightGain;
    };
    unsigned int i = begin;
    while (i < end)
    {
        // When nothing is filled yet, inside is -1 and every frame takes the edge path, which
        // gives silence while the position moves on.
        if (at >= 0.0 && at < inside)
        {
            // Forwards the position stays at or above 0 and leaves by `inside` (below the end);
            // backwards it stays below `inside` and leaves below 0.
            if (step >= 0.0)
            {
                if constexpr (Format == FMOD_SOUND_FORMAT_PCM16)
                    if (vectorReads)
                        MixFourFramesAtATime<Stereo>(
                            bytes, frameBytes, rightOffset, inside, at, step, leftGain, rightGain, out, i, end);
                // Mixes what the four-frame loop left over, or the whole run for the other
                // formats.
                while (i < end && at < inside)
                {
                    mixFrame(i);
                    at += step;
                    ++i;
                }
            }
            else
                do
                {
                    mixFrame(i);
                    at += step;
                    ++i;
                } while (i < end && at >= 0.0);
        }
        else
        {
            // The frame at the edge: its next frame past the end, or not filled yet.
            const long long index = static_cast<long long>(std::floor(at));
            const float fraction = static_cast<float>(at - static_cast<double>(index));
            const float l0 = SampleAtEdge<Format>(read, index, 0);
            const float l1 = SampleAtEdge<Format>(read, index + 1, 0);
            const float r0 = Stereo ? SampleAtEdge<Format>(read, index, rightOffset) : l0;
            const float r1 = Stereo ? SampleAtEdge<Format>(read, index + 1, rightOffset) : l1;
            out[i * 2] += (l0 + (l1 - l0) * fraction) * leftGain;
            out[i * 2 + 1] += (r0 + (r1 - r0) * fraction) * rightGain;
            at += step;
            ++i;
        }
        // Also catches playing backwards past the start, which ends a voice that does not loop in
        // the same way.
        if (at >= length || at < 0.0)
        {
            if (!read.looping)
            {
                position = at;
                return false;
            }
            at = WrapPosition(at, length);
        }
    }
    position = at;
    return true;
}

using MixSoundFramesFunction =
    bool (*)(const VoiceRead&, double&, double, float, float, float*, unsigned int, unsigned int);

// The width is a template argument, so the choice is made once per block and not for each frame.
template <FMOD_SOUND_FORMAT Format>
MixSoundFramesFunction MixSoundFramesOf(bool stereo)
{
    return stereo ? &MixSoundFrames<Format, true> : &MixSoundFrames<Format, false>;
}

// The block loop for a sound's format and width; null for a format the layer does not store.
MixSoundFramesFunction MixSoundFramesFor(FMOD_SOUND_FORMAT format, bool stereo)
{
    switch (format)
    {
        case FMOD_SOUND_FORMAT_PCM8:
            return MixSoundFramesOf<FMOD_SOUND_FORMAT_PCM8>(stereo);
        case FMOD_SOUND_FORMAT_PCM16:
            return MixSoundFramesOf<FMOD_SOUND_FORMAT_PCM16>(stereo);
        case FMOD_SOUND_FORMAT_PCM24:
            return MixSoundFramesOf<FMOD_SOUND_FORMAT_PCM24>(stereo);
        case FMOD_SOUND_FORMAT_PCM32:
            return MixSoundFramesOf<FMOD_SOUND_FORMAT_PCM32>(stereo);
        case FMOD_SOUND_FORMAT_PCMFLOAT:
            return MixSoundFramesOf<FMOD_SOUND_FORMAT_PCMFLOAT>(stereo);
        default: return nullptr;
    }
}
}  // namespace

// Adds one voice to its group's buffer for this block: the part it sounds in, the gain of each
// side, then either a unit's output or the sound's frames. It may end the voice.
void SystemData::MixVoice(Voice& voice, GroupData& group, unsigned int frames)
{
    // A paused voice keeps its position and its end clock is not looked at. A voice not yet placed
    // waits for PlaceVoices, so a 3D sound is not heard before its gain is known.
    if (voice.paused || !voice.placed)
        return;
    float* out = group.mix.data();
    // The block's frames the voice sounds in, from its start and end clocks: [begin, end), after
    // which it ends when its end clock falls inside the block (or before it).
    const unsigned long long blockStart = clock;
    unsigned int begin = 0, end = frames;
    // An end clock of 0 means no end. For a block of 512 frames from 1000, an end at 1200 leaves
    // frames 0 to 199. An end at exactly 1512 plays the block in full, and the next one ends the
    // voice without a frame.
    const bool endsInBlock = voice.endClock != 0 && voice.endClock < blockStart + frames;
    if (endsInBlock)
        end = voice.endClock > blockStart ? static_cast<unsigned int>(voice.endClock - blockStart) : 0u;
    // A start at 1300 skips the first 300 frames. The limit of a whole block covers starts that
    // lie further ahead.
    if (voice.startClock > blockStart)
        begin = static_cast<unsigned int>(std::min<unsigned long long>(voice.startClock - blockStart, frames));
    // 3D: the gain, position pan and Doppler factor of the last update.
    float gain3D = 1.0f;
    float pan = voice.pan;
    double doppler = 1.0;
    if (voice.mode & FMOD_3D)
    {
        gain3D = voice.gain3D;
        pan = voice.pan3D;
        doppler = voice.doppler;
    }
    pan = std::clamp(pan, -1.0f, 1.0f);
    // A muted voice is still mixed at level 0, so its position moves on and it returns at the
    // right place.
    const float level = voice.mute ? 0.0f : voice.volume * gain3D;
    // This pan lowers the far side and leaves the near one at full level: 0 gives 1 and 1, 0.5
    // gives 0.5 and 1, and -1 gives 1 and 0.
    const float leftGain = level * std::min(1.0f, 1.0f - pan);
    const float rightGain = level * std::min(1.0f, 1.0f + pan);

    if (voice.dsp != nullptr)
    {
        DSPData& dsp = *voice.dsp;
        const std::size_t samples = static_cast<std::size_t>(frames) * kOutputChannels;
        // The group's DSP buffers are free while its channels mix: silence in, the unit's output out.
        float* zero = group.dspInput.data();
        float* generated = group.dspOutput.data();
        std::fill(zero, zero + samples, 0.0f);
        std::fill(generated, generated + samples, 0.0f);
        // The unit is run for the whole block even if the voice starts or ends inside it; the loop
        // below picks the frames that are heard.
        if (!dsp.bypass && dsp.description.read != nullptr)
            dsp.description.read(&dsp.state, zero, generated, frames, kOutputChannels, kOutputChannels);
        for (unsigned int i = begin; i < end; ++i)
        {
            out[i * 2] += generated[i * 2] * leftGain;
            out[i * 2 + 1] += generated[i * 2 + 1] * rightGain;
        }
        if (endsInBlock)
            EndVoice(voice);
        return;
    }

    const SoundData& sound = *voice.sound;
    const MixSoundFramesFunction mixFrames = MixSoundFramesFor(sound.format, sound.channels > 1);
    VoiceRead read;
    read.bytes = sound.bytes;
    read.frameBytes = sound.FrameBytes();
    // The right side reads the second channel, for example 2 bytes into a 16-bit frame. Mono uses
    // the same sample for both sides.
    read.rightOffset = sound.channels > 1 ? static_cast<std::size_t>(BytesPerSample(sound.format)) : 0u;
    read.length = sound.frames;
    // A user stream may be filled only in part so far; the other sounds are complete since
    // createSound.
    read.readable = sound.type == FMOD_SOUND_TYPE_USER && sound.stream ? sound.streamFilledFrames : read.length;
    read.looping = (voice.mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
    // Stored frames per output frame: a 22050 Hz sound without Doppler steps by 0.5, so each of
    // its frames spans two output frames.
    const double step = voice.frequency * doppler / kOutputRate;
    // A start at or after the end leaves no frames to mix. A false result means the sound ran out,
    // so the voice ends whatever its end clock says.
    if (begin < end && mixFrames != nullptr &&
        !mixFrames(read, voice.position, step, leftGain, rightGain, out, begin, end))
    {
        EndVoice(voice);
        return;
    }
    if (endsInBlock)
        EndVoice(voice);
}

// Works out gain, pan and Doppler for the 3D voices from the listener and source vectors. The
// mixer uses these values until the next call, so callers run it before mixing and hold the mix
// lock.
void SystemData::PlaceVoices()
{
    for (Voice& voice : voices)
    {
        if (!voice.live)
            continue;
        if (!(voice.mode & FMOD_3D))
        {
            voice.placed = true;
            continue;
        }
        const FMOD_VECTOR toSource = Sub(voice.position3D, listenerPosition);
        const float distance = Length(toSource) / distanceFactor;
        // A roll-off scale of 0 turns the fading with distance off and skips the callback too.
        float rolloff = rolloffScale == 0.0f ? 1.0f
                                             : (this->rolloff ? this->rolloff(voice.handle, distance) : BuiltInRolloff(voice, distance));
        // The pan level blends between no 3D effect and the full one: a roll-off of 0.25 at level
        // 0.5 gives 0.625.
        voice.gain3D = 1.0f + voice.panLevel * (rolloff - 1.0f);
        // Up (0,1,0) and forward (0,0,1) give right (1,0,0).
        const FMOD_VECTOR right = Cross(listenerUp, listenerForward);
        const float rightLength = Length(right);
        const float sourceLength = Length(toSource);
        float positionPan = 0.0f;
        // The cosine of the angle to the listener's right: 1 straight to the right, 0 ahead or
        // behind. A source at the listener's position, or up parallel to forward, has no direction
        // and stays in the centre.
        if (rightLength > 0.0f && sourceLength > 0.0f)
            positionPan = Dot(toSource, right) / (rightLength * sourceLength);
        // The same blend for the pan. Spread narrows the position's part: 0 keeps it whole, 180
        // halves it, and 360 puts it in the centre.
        voice.pan3D = voice.pan * (1.0f - voice.panLevel) + voice.panLevel * (1.0f - voice.spread / 360.0f) * positionPan;
        voice.doppler = 1.0;
        if (sourceLength > 0.0f && dopplerScale > 0.0f && voice.dopplerLevel > 0.0f)
        {
            // The unit vector from the listener to the source. Along it, a positive listener speed
            // closes in and raises the pitch, while a positive source speed moves away and lowers
            // it: a source leaving at 34 gives 340 / 374, about 0.91.
            const FMOD_VECTOR u{toSource.x / sourceLength, toSource.y / sourceLength, toSource.z / sourceLength};
            const float scale = dopplerScale * voice.dopplerLevel;
            const double listenerSpeed = scale * Dot(listenerVelocity, u);
            const double sourceSpeed = scale * Dot(voice.velocity3D, u);
            voice.doppler = std::clamp((kSpeedOfSound + listenerSpeed) / (kSpeedOfSound + sourceSpeed), double(kMinDoppler), double(kMaxDoppler));
        }
        voice.placed = true;
    }
}

// ---- The mixer thread ----------------------------------------------------------------------------

namespace
{
// A device's mixer must run when the device needs it, however busy the machine: the thread asks
// for a real-time priority (it sleeps between blocks, so it takes little), else a raised one. A
// system that grants neither leaves it as it is. Always true: it is asked once.
bool RaiseMixerPriority()
{
    sched_param parameters{};
    // A few steps above the lowest real-time priority, held to the highest one the system allows.
    parameters.sched_priority = std::min(sched_get_priority_min(SCHED_FIFO) + 4, sched_get_priority_max(SCHED_FIFO));
    // This call returns an error number and not -1. The fallback names the thread's own id,
    // because Linux keeps the nice value per thread; its failure is ignored.
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), -10);
    return true;
}
}  // namespace

void SystemData::StartMixerThread()
{
    // The flags are reset before the thread exists, so no lock is needed. After an earlier close
    // mixerStopping is still true, and the new thread would leave at once.
    mixerStopping = false;
    mixerAhead = false;
    mixerRequested = 0;
    mixerThread = std::thread([this] { MixerThreadLoop(); });
}

void SystemData::StopMixerThread()
{
    // Lets close and the destructor both call this, and does nothing on a system that was never
    // initialized.
    if (!mixerThread.joinable())
        return;
    {
        // Set under the mutex so the change cannot fall between the thread's check and its wait,
        // where the wake-up would be lost.
        std::lock_guard<InheritingMutex> lock(mixerMutex);
        mixerStopping = true;
    }
    mixerWake.notify_all();
    // The thread finishes the block it is in, and any frames requested, before it ends; the caller
    // must not hold a lock it needs for that.
    mixerThread.join();
}

void SystemData::StartMixingAhead()
{
    // update calls this each time, and after the first call this check answers without taking the
    // mutex.
    if (mixerAhead.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard<InheritingMutex> lock(mixerMutex);
        if (mixerAhead)
            return;
        mixerAhead = true;
    }
    mixerWake.notify_all();
}

void SystemData::MixHere(unsigned long long frames)
{
    // Mix takes a 32-bit count, so a larger number is passed on in pieces.
    for (; frames > 0; frames -= std::min<unsigned long long>(frames, 0xFFFFFFFFull))
        Mix(static_cast<unsigned int>(std::min<unsigned long long>(frames, 0xFFFFFFFFull)));
}

// True when mixing would run host code: a unit with a read callback or a live user stream. A unit
// counts even if it is in no chain. The caller holds the mix lock, as the lists must not change
// meanwhile.
bool SystemData::MixCallsOut() const
{
    for (const auto& dsp : dsps)
        if (!dsp->bypass && dsp->description.read != nullptr)
            return true;
    for (const Voice& voice : voices)
        if (voice.live && voice.sound != nullptr && voice.sound->stream && voice.sound->read != nullptr)
            return true;
    return false;
}

void SystemData::MixOnMixerThread(unsigned long long frames)
{
    // On the mixer thread itself, for example inside a callback, waiting for its own work would
    // never end, so the frames are mixed directly.
    if (!mixerThread.joinable() || std::this_thread::get_id() == mixerThread.get_id())
    {
        MixHere(frames);
        return;
    }
    std::unique_lock<InheritingMutex> lock(mixerMutex);
    mixerRequested += frames;
    mixerWake.notify_all();
    // Returns when no requested frames are left, including those other callers added in the
    // meantime. mixMutex must not be held here.
    mixerDone.wait(lock, [&] { return mixerRequested == 0; });
}

void SystemData::MixerThreadLoop()
{
    // The system's thread names hold 15 characters: as much of the kit's name as fits.
    static constexpr std::string_view kName = "FMOD mixer thread";
    // Zeroed and filled up to 15 characters, so it stays terminated; the name reads "FMOD mixer
    // thre".
    char name[16] = {};
    std::memcpy(name, kName.data(), std::min(kName.size(), sizeof(name) - 1));
    pthread_setname_np(pthread_self(), name);
    // Queued for the speakers at most: the kit's DSP buffers, length x count frames.
    const std::size_t ahead = static_cast<std::size_t>(dspBufferLength) * static_cast<std::size_t>(dspBufferCount);
    bool raised = false;
    std::unique_lock<InheritingMutex> lock(mixerMutex);
    for (;;)
    {
        // Requests come before the stop check, so a caller waiting in MixOnMixerThread gets its
        // frames and is woken before the thread ends.
        if (mixerRequested > 0)
        {
            const unsigned int frames = static_cast<unsigned int>(std::min<unsigned long long>(mixerRequested, 0xFFFFFFFFull));
            // Mixing runs without mixerMutex, so requests and the stop can be posted meanwhile and
            // the two mutexes are not held together here.
            lock.unlock();
            Mix(frames);
            lock.lock();
            // Subtracted after the mix and not set to 0, because more frames may have been
            // requested while the mutex was free.
            mixerRequested -= frames;
            if (mixerRequested == 0)
                mixerDone.notify_all();
            continue;
        }
        if (mixerStopping)
            return;
        if (mixerAhead && device)
        {
            // The priority is raised only when there is a device to feed; a system driven by the
            // output clock keeps a normal thread.
            if (!raised)
                raised = RaiseMixerPriority();
            lock.unlock();
            // A block whenever the device's queue has room for one; else wait for the device to
            // take some (or a short while, to look at requests and the stop).
            if (device->ring().buffered() + dspBufferLength <= ahead)
                Mix(dspBufferLength);
            else
                device->ring().waitForRoom(ahead - dspBufferLength, std::chrono::milliseconds(2));
            lock.lock();
            continue;
        }
        // Sleeps until there is something to do. The condition is tested under the mutex, so a
        // request made just before the wait is seen.
        mixerWake.wait(lock, [&] { return mixerStopping || mixerRequested > 0 || (mixerAhead && device); });
    }
}

// Writes the 58-byte header at the start of the file from the current frame count: once with 0 in
// init and once at the end.
void SystemData::WriteWavHeader()
{
    unsigned char header[58] = {};
    // A frame is two 4-byte floats. The size is capped so that adding 50 below still fits in 32
    // bits.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(std::min<unsigned long long>(wavFrames * 8, 0xFFFFFFFFull - 50));
    std::memcpy(header, "RIFF", 4);
    // The size field counts the file without its first 8 bytes, so 58 - 8 = 50 of the header are
    // included.
    PutLE32(header + 4, 50 + dataBytes);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLE32(header + 16, 18);
    header[20] = 3;  // float
    header[22] = kOutputChannels;
    PutLE32(header + 24, kOutputRate);
    // Bytes per second: 44100 x 2 x 4 = 352800.
    PutLE32(header + 28, kOutputRate * kOutputChannels * 4);
    header[32] = kOutputChannels * 4;
    header[34] = 32;
    // cbSize 0 at 36..37
    std::memcpy(header + 38, "fact", 4);
    PutLE32(header + 42, 4);
    // The fact chunk holds the length in frames, not bytes.
    PutLE32(header + 46, static_cast<std::uint32_t>(wavFrames));
    std::memcpy(header + 50, "data", 4);
    PutLE32(header + 54, dataBytes);
    // Goes back over the earlier header and then to the end again, so samples written next are
    // appended after it.
    std::fseek(wavFile, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), wavFile);
    std::fseek(wavFile, 0, SEEK_END);
}

// Closes the device and completes the WAV file. Call it with the mixer thread stopped, since Mix
// writes to both.
void SystemData::CloseOutput()
{
    device.reset();
    if (wavFile == nullptr)
        return;
    // The frame count is known only now, so the header written by init is replaced before the file
    // is closed.
    WriteWavHeader();
    std::fclose(wavFile);
    wavFile = nullptr;
}
}  // namespace FMOD
