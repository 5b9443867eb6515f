#pragma once
// The speakers: the mixer's output handed to the desktop's audio device. The layer's mixer thread
// mixes ahead of the device, block by block, into a ring that the device's own thread drains, and
// keeps the ring filled to the kit's DSP buffers (length x count frames) whatever the main thread
// does: a long frame or a scene load does not reach the speakers. The device plays nothing until
// the ring holds a little (after opening and after every underrun), so a starved mixer costs one
// gap of silence rather than a crackle every callback; a full ring drops what does not fit.
//
// The device output is off unless the host turns it on (the desktop player in a window, or asked
// for): headless runs keep the silent autodetected output and the WAV writer, which mix in step
// with the engine's clock, and mix the same bytes with the device on or off.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <pthread.h>
#include <mutex>
#include <string>
#include <vector>

namespace FMOD
{
// A mutex that lends its waiters' priority to its holder (priority inheritance), so the real-time
// mixer thread never waits on a thread the machine's load has descheduled while it holds the
// lock; recursive when asked. Lockable like the standard mutexes.
class InheritingMutex
{
public:
    explicit InheritingMutex(bool recursive = false);
    ~InheritingMutex();
    InheritingMutex(const InheritingMutex&) = delete;
    InheritingMutex& operator=(const InheritingMutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t m_Mutex;
};

// The recursive kind, for the mixer's state.
class RecursiveInheritingMutex : public InheritingMutex
{
public:
    RecursiveInheritingMutex() : InheritingMutex(true) {}
};

// With `on`, a system initialised afterwards with the autodetected output plays through the
// audio device (when one opens; else it stays silent, with a logged line).
void SetAudioDeviceOutput(bool on);
bool IsAudioDeviceOutputOn();

// With a path, a system initialised afterwards with the autodetected output writes its mix to that
// WAV file as the WAV writer does (in step with the engine's clock), in place of the device.
void SetAudioWavOutput(const std::string& path);
std::string AudioWavOutput();

// Interleaved float frames between the mixer (writer) and the device (reader), from two threads.
class SampleRing
{
public:
    // `capacity` frames of `channels` samples; the reader waits for `prime` frames before playing.
    SampleRing(std::size_t capacity, std::size_t prime, int channels);

    // Appends what fits; the frames that do not are dropped. The frames taken.
    std::size_t write(const float* samples, std::size_t frames);
    // Fills `frames` frames: from the ring while it plays, silence for the rest (an underrun,
    // after which the ring primes again).
    void read(float* out, std::size_t frames);

    std::size_t buffered() const;
    std::size_t capacity() const { return m_Capacity; }
    // Returns once the ring holds at most `frames` frames, or after `timeout`.
    void waitForRoom(std::size_t frames, std::chrono::milliseconds timeout) const;
    unsigned long long droppedFrames() const;
    unsigned long long silentFrames() const;

private:
    mutable InheritingMutex m_Mutex;
    mutable std::condition_variable_any m_Taken;
    std::vector<float> m_Samples;
    std::size_t m_Capacity;
    std::size_t m_Prime;
    int m_Channels;
    std::size_t m_Start = 0;
    std::size_t m_Count = 0;
    bool m_Playing = false;
    unsigned long long m_Dropped = 0;
    unsigned long long m_Silent = 0;
};

// The open audio device fed by a ring.
class DeviceOutput
{
public:
    // Null, with a logged line, when no device opens. The ring holds at least `queued` frames.
    static std::unique_ptr<DeviceOutput> open(int rate, int channels, std::size_t queued);
    ~DeviceOutput();
    DeviceOutput(const DeviceOutput&) = delete;
    DeviceOutput& operator=(const DeviceOutput&) = delete;

    void write(const float* samples, std::size_t frames) { m_Ring.write(samples, frames); }
    const SampleRing& ring() const { return m_Ring; }

private:
    DeviceOutput(unsigned device, std::size_t capacity, std::size_t prime, int channels);
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned m_Device = 0;
    int m_Channels;
    SampleRing m_Ring;
};
}  // namespace FMOD
