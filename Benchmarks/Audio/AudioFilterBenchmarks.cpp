// A C# pass-through OnAudioFilterRead on one playing source against the same source without it:
// microseconds the script filter adds per 1024-frame block of the mixer. The script is
// EngineBenchmarks.dll (Benchmarks/Scripting/Managed) over the build's engine API.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tests/External/FMOD/WavMeasure.h"

namespace
{
const unsigned int kBlock = 1024;
// 43 blocks of 1024 are 44,032 frames, about one second of sound at 44.1 kHz.
const int kBlocksPerRound = 43;

// Nothing here advances this value, so the frame managers read the same time throughout the run.
double gClock = 10.0;
double ReadClock() { return gClock; }

// Sets up scripting, the audio manager and one looping source, then attaches the script filter and
// switches its DSP on and off to find the cost it adds.
void BM_ScriptFilterPerBlock(benchmark::State& state)
{
    MonoImage* scripts = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
    MonoClass* filterClass = scripts ? mono_class_from_name(scripts, "EngineBenchmarks", "PassThroughFilter") : nullptr;
    if (filterClass == nullptr)
    {
        state.SkipWithError("scripting runtime or the benchmark scripts unavailable");
        return;
    }
    ManagedBenchmark::MakeFrameManagers(&ReadClock);
    AudioManager* manager = NewObjectWithLabel<AudioManager>(kMemManager);
    AllocateAndRegisterInstanceID(manager);
    manager->Reset();
    manager->SetDisableAudio(false);
    // The manager is configured and placed in the context before it awakes, and its FMOD system is
    // fetched only afterwards.
    SetManagerInContext(ManagerContext::kAudioManager, manager);
    manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
    FMOD::System* system = manager->GetFMODSystem();

    const std::vector<unsigned char> wav = wavtest::MakeWav(wavtest::Sine(440.0, 0.5, 44100), 1, 44100, 16);
    AudioClip* clip = NewObjectWithLabel<AudioClip>(kMemBaseObject);
    AllocateAndRegisterInstanceID(clip);
    clip->SetStoredData(wav.data(), wav.size(), FMOD_SOUND_TYPE_WAV, 0, AudioClip::kDecompressOnLoad, false);
    clip->AwakeAfterLoad(kDefaultAwakeFromLoad);
    GameObject* gameObject = NewGameObjectWithTransform("Voice");
    AudioSource* source = static_cast<AudioSource*>(AddComponent(*gameObject, ClassID(AudioSource)));
    source->SetAudioClip(clip);
    // The rounds below mix far more sound than the clip holds. Without looping the source would
    // end, and the later rounds would time an idle mixer.
    source->SetLoop(true);
    source->Play();

    // Mixes one round by calling the mixer directly, so the timing does not depend on an output
    // device asking for blocks.
    const auto mixRound = [system] {
        for (int i = 0; i < kBlocksPerRound; ++i)
            system->mixFrames(kBlock);
    };
    MonoBehaviour* filter =
        static_cast<MonoBehaviour*>(AddComponentInternal(*gameObject, ClassID(MonoBehaviour), CreateMonoScriptForClass(filterClass)));
    source->ApplyFilters();
    // A missing component or filter is carried on as null, so the single check on dsp covers each
    // way the attachment can fail.
    AudioCustomFilter* custom = filter != nullptr ? GetAudioCustomFilter(*filter, false) : nullptr;
    FMOD::DSP* dsp = custom != nullptr ? custom->GetDSP() : nullptr;
    if (dsp == nullptr)
    {
        state.SkipWithError("the script filter did not attach");
        return;
    }
    // This loop gives the benchmark's own reported time, per round of 43 blocks. The per-block
    // counters come from the measurements below.
    for (auto _ : state)
        mixRound();
    // Without and with the filter, alternately (a bypassed DSP is skipped by the mixer), best of each.
    double plainNs = 1e300, filteredNs = 1e300;
    // Alternating the two cases spreads slow drift, such as a change in processor speed, over
    // both. Taking the minimum drops rounds that were disturbed.
    for (int turn = 0; turn < 20; ++turn)
    {
        dsp->setBypass(true);
        plainNs = std::min(plainNs, BestNanoseconds(mixRound, 5) / kBlocksPerRound);
        dsp->setBypass(false);
        filteredNs = std::min(filteredNs, BestNanoseconds(mixRound, 5) / kBlocksPerRound);
    }
    // The filter counts the blocks it was handed.
    int blocks = 0;
    // Mono copies the raw field value to the given address, so the C# field must be a 32-bit
    // integer. If the field is not found, blocks stays 0 and the run is reported as failed.
    if (filter != nullptr && filter->GetInstance() != nullptr)
        if (MonoClassField* field = mono_class_get_field_from_name(filterClass, "blocks"))
            mono_field_get_value(filter->GetInstance(), field, &blocks);
    const bool ran = blocks > 0;

    state.counters["plain_us_per_block"] = plainNs / 1000.0;
    state.counters["filtered_us_per_block"] = filteredNs / 1000.0;
    state.counters["added_us_per_block"] = (filteredNs - plainNs) / 1000.0;
    std::printf("Mixing one source, per %u-frame block: %.2f us plain, %.2f us with a C# pass-through filter "
                "(%.2f us added; the filter ran %d blocks)%s\n",
        kBlock, plainNs / 1000.0, filteredNs / 1000.0, (filteredNs - plainNs) / 1000.0, blocks, ran ? "" : " (the filter did not attach)");
    if (!ran)
        state.SkipWithError("the script filter did not attach");

    // The game object goes first, because its source uses the clip and the manager's system. The
    // context entry is cleared before the manager it points to is destroyed.
    DestroyObjectWithChecks(gameObject, true);
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(manager);
    DestroySingleObject(clip);
}
// A fixed count keeps the library from calling the function repeatedly to find one, which would
// repeat the whole setup.
BENCHMARK(BM_ScriptFilterPerBlock)->Unit(benchmark::kMillisecond)->Iterations(FullOrBrief(5, 1));
}  // namespace

BENCHMARK_MAIN();
