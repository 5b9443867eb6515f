/*
 * Carries mixed audio from a writing thread to the SDL audio device through a ring of float
 * frames. The writer appends with DeviceOutput::write, and SDL's audio thread calls Callback,
 * which drains the ring or fills in silence. Both sides meet only under the ring's
 * priority-inheriting lock, which also guards its counters. The two output settings are merely
 * stored here for others to read.
 */
#include "External/FMOD/FMODDeviceOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace FMOD
{
namespace
{
std::atomic<bool> gDeviceOutput{false};
std::mutex gWavOutputMutex;
std::string gWavOutput;
// The device asks for this many frames at a time; the ring primes with two of them.
const int kDeviceFrames = 512;
// A minimum: open takes the larger of this and the requested queue, so 4096 gives 8192 and 16384
// stays 16384.
const std::size_t kRingFrames = 8192;
}  // namespace

InheritingMutex::InheritingMutex(bool recursive)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (recursive)
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    // The attributes are needed only during initialisation; destroying them does not affect the
    // mutex.
    pthread_mutexattr_destroy(&attributes);
}

InheritingMutex::~InheritingMutex() { pthread_mutex_destroy(&m_Mutex); }
void InheritingMutex::lock() { pthread_mutex_lock(&m_Mutex); }
// False means the lock was not taken, so the caller must not unlock.
bool InheritingMutex::try_lock() { return pthread_mutex_trylock(&m_Mutex) == 0; }
void InheritingMutex::unlock() { pthread_mutex_unlock(&m_Mutex); }

void SetAudioDeviceOutput(bool on) { gDeviceOutput = on; }
bool IsAudioDeviceOutputOn() { return gDeviceOutput; }

void SetAudioWavOutput(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gWavOutputMutex);
    gWavOutput = path;
}

std::string AudioWavOutput()
{
    std::lock_guard<std::mutex> lock(gWavOutputMutex);
    // Returns a copy made under the lock, so a later SetAudioWavOutput cannot change the string in
    // the caller's hands.
    return gWavOutput;
}

// Capacity is at least 1, which keeps the modulo in read and write defined, and prime is at most
// the capacity, or playback could never start. The initialisers repeat the clamping of the
// parameters because m_Samples is declared, and so initialised, before the members that hold the
// clamped values.
SampleRing::SampleRing(std::size_t capacity, std::size_t prime, int channels)
    : m_Samples(std::max<std::size_t>(capacity, 1) * static_cast<std::size_t>(std::max(channels, 1)), 0.0f),
      m_Capacity(std::max<std::size_t>(capacity, 1)),
      m_Prime(std::min(prime, std::max<std::size_t>(capacity, 1))),
      m_Channels(std::max(channels, 1))
{
}

std::size_t SampleRing::write(const float* samples, std::size_t frames)
{
    std::lock_guard<InheritingMutex> lock(m_Mutex);
    const std::size_t take = std::min(frames, m_Capacity - m_Count);
    for (std::size_t i = 0; i < take; ++i)
    {
        // Wraps at the end of the storage: with capacity 8192, start 8000 and count 100, the frame
        // at i = 92 lands at index 0.
        const std::size_t at = (m_Start + m_Count + i) % m_Capacity;
        std::copy_n(samples + i * m_Channels, m_Channels, m_Samples.begin() + static_cast<std::ptrdiff_t>(at * m_Channels));
    }
    m_Count += take;
    m_Dropped += frames - take;
    return take;
}

// With prime 1024 and reads of 512, 1023 buffered frames yield silence and stay queued. At 1024
// two reads play everything; the third finds nothing, counts 512 silent frames and returns the
// ring to priming.
void SampleRing::read(float* out, std::size_t frames)
{
    std::lock_guard<InheritingMutex> lock(m_Mutex);
    if (!m_Playing && m_Count >= m_Prime)
        m_Playing = true;
    const std::size_t take = m_Playing ? std::min(frames, m_Count) : 0;
    for (std::size_t i = 0; i < take; ++i)
    {
        const std::size_t at = (m_Start + i) % m_Capacity;
        std::copy_n(m_Samples.begin() + static_cast<std::ptrdiff_t>(at * m_Channels), m_Channels, out + i * m_Channels);
    }
    m_Start = (m_Start + take) % m_Capacity;
    m_Count -= take;
    std::fill(out + take * m_Channels, out + frames * m_Channels, 0.0f);
    if (take < frames)
    {
        m_Silent += frames - take;
        m_Playing = false;
    }
    m_Taken.notify_all();
}

void SampleRing::waitForRoom(std::size_t frames, std::chrono::milliseconds timeout) const
{
    std::unique_lock<InheritingMutex> lock(m_Mutex);
    // The wait releases the lock, so read can take frames meanwhile, and the condition is tested
    // again after each wake-up.
    m_Taken.wait_for(lock, timeout, [&] { return m_Count <= frames; });
}

std::size_t SampleRing::buffered() const
{
    std::lock_guard<InheritingMutex> lock(m_Mutex);
    return m_Count;
}

unsigned long long SampleRing::droppedFrames() const
{
    std::lock_guard<InheritingMutex> lock(m_Mutex);
    return m_Dropped;
}

unsigned long long SampleRing::silentFrames() const
{
    std::lock_guard<InheritingMutex> lock(m_Mutex);
    return m_Silent;
}

DeviceOutput::DeviceOutput(unsigned device, std::size_t capacity, std::size_t prime, int channels)
    : m_Device(device), m_Channels(channels), m_Ring(capacity, prime, channels)
{
}

std::unique_ptr<DeviceOutput> DeviceOutput::open(int rate, int channels, std::size_t queued)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        std::fprintf(stderr, "FMOD: no audio device: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<DeviceOutput> output(new DeviceOutput(0, std::max(kRingFrames, queued), 2 * kDeviceFrames, channels));
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = kDeviceFrames;
    wanted.callback = &DeviceOutput::Callback;
    // The ring must exist before the device opens, because the callback reaches it through this
    // pointer; moving the unique_ptr out on return leaves the object's address unchanged.
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // No change allowed: the window system converts whatever the device wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
    {
        std::fprintf(stderr, "FMOD: the audio device does not open: %s\n", SDL_GetError());
        // m_Device is still 0, so the destructor will skip its clean-up and the subsystem has to
        // be released here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_Device = device;
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return output;
}

DeviceOutput::~DeviceOutput()
{
    if (m_Device == 0)
        return;
    // Closing stops the callback before the ring, a member, is destroyed after this body.
    SDL_CloseAudioDevice(m_Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceOutput::Callback(void* self, unsigned char* stream, int bytes)
{
    DeviceOutput& output = *static_cast<DeviceOutput*>(self);
    // SDL counts bytes: 4096 of stereo float are 4096 / (4 x 2) = 512 frames.
    const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * static_cast<std::size_t>(output.m_Channels));
    output.m_Ring.read(reinterpret_cast<float*>(stream), frames);
}
}  // namespace FMOD
