/*
 * Gives managed tests an audio manager of their own and measures of the sound it mixed.
 * RegisterAudioProbes comes first: it stores the clock that Start installs and binds the calls by
 * name. Start builds the manager and asks its FMOD system to keep the output; Update, Mix or
 * MixOnMixerThread then move it forward, and the measuring calls read one channel of that capture.
 * They share gManager, and while it is null they do nothing, answer 0 or measure an empty capture.
 */
#include "Tests/Managed/Runner/AudioProbes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/External/FMOD/WavMeasure.h"

namespace
{
// Eight seconds at 44100 Hz, the rate of the tone clips: 352800 frames.
const unsigned int kCaptureFrames = 44100 * 8;

AudioManager* gManager = nullptr;
double (*gClock)() = nullptr;
std::size_t gCaptureStart = 0;  // frames of the capture before the current measure began

// A second Start without a Stop first destroys the earlier manager, so at most one is alive. The
// clock is installed before the new manager wakes, and the manager is in the context by then too.
void Probe_Start()
{
    StopAudioProbes();
    if (gClock != nullptr)
        TimeManager::SetRealtimeSource(gClock);
    gManager = NewObjectWithLabel<AudioManager>(kMemManager);
    AllocateAndRegisterInstanceID(gManager);
    gManager->Reset();
    SetManagerInContext(ManagerContext::kAudioManager, gManager);
    gManager->AwakeAfterLoad(kDefaultAwakeFromLoad);
    // Asked for only after AwakeAfterLoad, and skipped when the manager has no FMOD system.
    if (gManager->GetFMODSystem() != nullptr)
        gManager->GetFMODSystem()->setOutputCapture(kCaptureFrames);
    gCaptureStart = 0;
}

void Probe_Update()
{
    if (gManager != nullptr)
        gManager->Update();
}

// Mixes an exact number of frames whatever the clock says. The test for a positive count matters
// because of the cast: -1 would become 4294967295 frames.
void Probe_Mix(int frames)
{
    if (gManager != nullptr && frames > 0)
        gManager->GetFMODSystem()->mixFrames(static_cast<unsigned int>(frames));
}

void Probe_MixOnMixerThread(int frames)
{
    if (gManager != nullptr && frames > 0)
        gManager->GetFMODSystem()->mixFramesOnMixerThread(static_cast<unsigned int>(frames));
}

void Probe_SetPaused(MonoBoolean paused)
{
    if (gManager != nullptr)
        gManager->SetPause(paused != 0);
}

std::int64_t Probe_MixerClock() { return gManager != nullptr ? static_cast<std::int64_t>(gManager->GetDSPClock()) : 0; }

// Picks one channel out of the interleaved stereo capture: channel 0 takes the samples 0, 2, 4 and
// channel 1 takes 1, 3, 5. An index in the result is therefore a frame number, which is what
// `begin` and `end` of the measures count.
std::vector<float> CapturedChannel(int channel)
{
    std::vector<float> samples;
    if (gManager == nullptr)
        return samples;
    const std::vector<float>& capture = gManager->GetFMODSystem()->getOutputCapture();
    for (std::size_t i = static_cast<std::size_t>(channel); i < capture.size(); i += 2)
        samples.push_back(capture[i]);
    return samples;
}

double Probe_Rms(int channel, int begin, int end) { return wavtest::Rms(CapturedChannel(channel), static_cast<std::size_t>(begin), static_cast<std::size_t>(end)); }
int Probe_FirstSounding(int channel) { return static_cast<int>(wavtest::FirstSounding(CapturedChannel(channel))); }
int Probe_LastSounding(int channel) { return static_cast<int>(wavtest::LastSounding(CapturedChannel(channel))); }
int Probe_LongestSilentRun(int channel, int begin, int end)
{
    return static_cast<int>(wavtest::LongestSilentRun(CapturedChannel(channel), static_cast<std::size_t>(begin), static_cast<std::size_t>(end)));
}
int Probe_ZeroCrossings(int channel, int begin, int end)
{
    return wavtest::ZeroCrossings(CapturedChannel(channel), static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
}

// A decoded 16-bit WAV clip of a cosine tone.
MonoObject* Probe_ToneClip(float seconds, float amplitude, float frequency, int channels)
{
    const int frames = static_cast<int>(seconds * 44100.0f);
    std::vector<float> samples(static_cast<std::size_t>(frames * channels));
    // Each channel gets the same value. A cosine begins at its peak, so frame 0 already holds the
    // full amplitude; at 441 Hz one period is 100 frames.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(i * channels + c)] =
                static_cast<float>(amplitude * std::cos(2.0 * M_PI * frequency * i / 44100.0));
    const std::vector<unsigned char> wav = wavtest::MakeWav(samples, channels, 44100, 16);
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemBaseObject);
    AllocateAndRegisterInstanceID(clip);
    clip->SetName("tone");
    clip->SetStoredData(wav.data(), wav.size(), FMOD_SOUND_TYPE_WAV, 0, AudioClip::kDecompressOnLoad, false);
    clip->AwakeAfterLoad(kDefaultAwakeFromLoad);
    return GetManagedWrapper(clip);
}

int Probe_LastError() { return gManager != nullptr ? gManager->GetLastError() : 0; }
}  // namespace

// Also bound as the managed Stop. The context lets go of the manager before it is destroyed, so it
// holds no dangling pointer, and the null set at the end makes a repeated call harmless.
void StopAudioProbes()
{
    if (gManager == nullptr)
        return;
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(gManager);
    gManager = nullptr;
}

void RegisterAudioProbes(double (*clock)())
{
    gClock = clock;
    struct Call { const char* name; const void* function; };
    const Call calls[] = {
        {"OrvelEngineTests.AudioProbe::Start", reinterpret_cast<const void*>(&Probe_Start)},
        {"OrvelEngineTests.AudioProbe::Stop", reinterpret_cast<const void*>(&StopAudioProbes)},
        {"OrvelEngineTests.AudioProbe::Update", reinterpret_cast<const void*>(&Probe_Update)},
        {"OrvelEngineTests.AudioProbe::Mix", reinterpret_cast<const void*>(&Probe_Mix)},
        {"OrvelEngineTests.AudioProbe::MixOnMixerThread", reinterpret_cast<const void*>(&Probe_MixOnMixerThread)},
        {"OrvelEngineTests.AudioProbe::SetPaused", reinterpret_cast<const void*>(&Probe_SetPaused)},
        {"OrvelEngineTests.AudioProbe::MixerClock", reinterpret_cast<const void*>(&Probe_MixerClock)},
        {"OrvelEngineTests.AudioProbe::Rms", reinterpret_cast<const void*>(&Probe_Rms)},
        {"OrvelEngineTests.AudioProbe::FirstSounding", reinterpret_cast<const void*>(&Probe_FirstSounding)},
        {"OrvelEngineTests.AudioProbe::LastSounding", reinterpret_cast<const void*>(&Probe_LastSounding)},
        {"OrvelEngineTests.AudioProbe::ZeroCrossings", reinterpret_cast<const void*>(&Probe_ZeroCrossings)},
        {"OrvelEngineTests.AudioProbe::LongestSilentRun", reinterpret_cast<const void*>(&Probe_LongestSilentRun)},
        {"OrvelEngineTests.AudioProbe::ToneClip", reinterpret_cast<const void*>(&Probe_ToneClip)},
        {"OrvelEngineTests.AudioProbe::LastError", reinterpret_cast<const void*>(&Probe_LastError)},
    };
    // The casts to a plain pointer hide the signatures from the compiler: a changed parameter or
    // return type must be changed in the managed declaration as well.
    for (const Call& call : calls)
        mono_add_internal_call(call.name, call.function);
}
