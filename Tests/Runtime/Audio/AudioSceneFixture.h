#pragma once
// A scene for audio tests: the audio manager writing the kit's WAV output, clips made from WAV
// images written by code, sources and listeners on game objects, and frames stepped by hand (the
// real-time clock stands still, so only mixFrames mixes).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/External/FMOD/WavMeasure.h"

namespace audiotest
{
using namespace wavtest;

inline std::string& WavPath()
{
    static std::string path;
    return path;
}
inline void UseWavOutput(FMOD::System& system)
{
    system.setOutput(FMOD_OUTPUTTYPE_WAVWRITER);
    system.setWavWriterPath(WavPath().c_str());
}
inline double StillClock() { return 10.0; }

// A mono cosine (non-zero on its first frame, so the first sounding frame is the first played).
inline std::vector<float> Cosine(double frequency, double amplitude, int frames, int rate = 44100)
{
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::cos(2.0 * M_PI * frequency * i / rate));
    return samples;
}

class AudioSceneTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        StartEngineClassesOnce();
        TimeManager::SetRealtimeSource(&StillClock);
        static int serial = 0;
        WavPath() = TempPath("scene" + std::to_string(++serial) + ".wav");
        AudioManager::SetSystemCreatedHook(&UseWavOutput);
        manager = ProduceObject<AudioManager>(kMemManager);
        manager->Reset();
        SetManagerInContext(ManagerContext::kAudioManager, manager);
        manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(manager->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        DestroyScene();
        AudioManager::SetSystemCreatedHook(nullptr);
        TimeManager::SetRealtimeSource(nullptr);
        std::remove(WavPath().c_str());
    }
    void DestroyScene()
    {
        StopManager();
        for (GameObject* gameObject : gameObjects)
            DestroyObjectWithChecks(gameObject, true);
        gameObjects.clear();
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        clips.clear();
    }
    void StopManager()
    {
        if (manager == nullptr)
            return;
        SetManagerInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
        manager = nullptr;
    }

    // A clip of a WAV image (16-bit unless told otherwise) of the samples.
    AudioClip* WavClip(const std::vector<float>& samples, int channels = 1, bool is3D = false, int stream = 0, int bits = 16,
        int type = FMOD_SOUND_TYPE_WAV)
    {
        const std::vector<unsigned char> wav = MakeWav(samples, channels, 44100, bits, bits == 32 ? 3 : 1);
        AudioClip* clip = ProduceObject<AudioClip>(kMemBaseObject);
        clip->SetName("tone");
        clip->SetStoredData(wav.data(), wav.size(), type, 0, stream, is3D);
        clip->AwakeAfterLoad(kDefaultAwakeFromLoad);
        clips.push_back(clip);
        return clip;
    }
    AudioClip* Tone(double seconds, double amplitude = 0.5, double frequency = 440.0, bool is3D = false, int stream = 0)
    {
        return WavClip(Cosine(frequency, amplitude, static_cast<int>(seconds * 44100)), 1, is3D, stream);
    }
    GameObject* Object(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = NewGameObjectWithTransform(name);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        gameObjects.push_back(gameObject);
        return gameObject;
    }
    // A source on a new game object, its clip set; playOnAwake off unless asked.
    AudioSource* Source(AudioClip* clip, const Vector3f& position = Vector3f(0, 0, 0), bool playOnAwake = false)
    {
        GameObject* gameObject = Object("source", position);
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*gameObject, ClassID(AudioSource)));
        source->SetEnabled(false);
        source->SetPlayOnAwake(playOnAwake);
        source->SetAudioClip(clip);
        source->SetEnabled(true);
        return source;
    }
    AudioListener* Listener(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = Object("listener", position);
        return static_cast<AudioListener*>(AddComponent(*gameObject, ClassID(AudioListener)));
    }
    // One engine frame's audio update (scheduled starts, listeners, sources), mixing nothing.
    void Frame() { manager->Update(); }
    void Mix(unsigned int frames) { ASSERT_EQ(manager->GetFMODSystem()->mixFrames(frames), FMOD_OK); }
    std::uint64_t Clock() const { return manager->GetDSPClock(); }
    // Closes the WAV and reads it back.
    StereoWav Finish()
    {
        StopManager();
        return ReadStereoWav(WavPath());
    }

    AudioManager* manager = nullptr;
    std::vector<GameObject*> gameObjects;
    std::vector<AudioClip*> clips;
    LogCapture log;
};
}  // namespace audiotest
