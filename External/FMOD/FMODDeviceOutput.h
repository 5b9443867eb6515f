#pragma once
// The speakers: the mixer's output handed to the desktop's audio device. The mixer still mixes
// only inside System::update, for the time elapsed on the engine's clock; each mixed block goes
// into a small ring that the device's own thread drains. The device plays nothing until the ring
// holds a little (after opening and after every underrun), so one late frame costs one gap of
// silence rather than a crackle every callback; a full ring drops what does not fit, so the frame
// never waits for the device.
//
// The device output is off unless the host turns it on (the desktop player in a window, or asked
// for): headless runs keep the silent autodetected output and the WAV writer, and mix the same
// bytes with the device on or off.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace FMOD
{
// With `on`, a system initialised afterwards with the autodetected output plays through the
// audio device (when one opens; else it stays silent, with a logged line).
void SetAudioDeviceOutput(bool on);
bool IsAudioDeviceOutputOn();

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
    unsigned long long droppedFrames() const;
    unsigned long long silentFrames() const;

private:
    mutable std::mutex m_Mutex;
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
    // Null, with a logged line, when no device opens.
    static std::unique_ptr<DeviceOutput> open(int rate, int channels);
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
