/*
 * Runs a script's audio callback as an FMOD DSP. The constructor makes the DSP with the filter
 * object as its user data; on the mixer, the read callback gets that pointer back, copies the
 * block into a reused managed array, calls the script method and copies the array to the output.
 * The script component drives the filter through an untyped handle: create, set bypass, destroy.
 * The DSP can be absent while no audio system is running, so callers fetch it through
 * GetOrCreateDSP, which tries again.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/LogAssert.h"

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* behaviour)
    : m_ScriptDomain(nullptr), m_DSP(nullptr), m_Behaviour(behaviour), m_PlayingSource(nullptr)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter() { Cleanup(); }

// The domain is recorded even when no system is running. In that case m_DSP stays null, which is
// what makes a later GetOrCreateDSP call Init again.
void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    m_ScriptDomain = GetCurrentScriptingDomain();
    if (system == nullptr || !system->isInitialized())
        return;
    // The empty braces zero the whole description, so the fields not set below reach the kit as
    // null callbacks and zero values.
    FMOD_DSP_DESCRIPTION description{};
    description.read = &AudioCustomFilter::ReadCallback;
    description.userdata = this;
    const FMOD_RESULT result = system->createDSP(&description, &m_DSP);
    if (result != FMOD_OK)
    {
        LogAudioKitError(result);
        m_DSP = nullptr;
        return;
    }
    m_DSP->setBypass(true);
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

// The order matters: the source that plays this DSP as its main channel is stopped and told to
// forget it while the DSP still exists, and only then is the DSP released.
void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
    {
        AudioSource* source = m_PlayingSource;
        // Cleared before Stop, so code reached from there that asks for the playing source finds
        // none.
        m_PlayingSource = nullptr;
        source->Stop(true);
        source->ForgetPlayingDSP();
    }
    // The system may already be gone (its close released every DSP with it).
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->GetFMODSystem() != nullptr && manager->GetFMODSystem()->isInitialized())
        LogAudioKitError(m_DSP->release());
    // Reset even when the release was skipped, so a second Cleanup returns at its first test and
    // GetOrCreateDSP can build a new DSP.
    m_DSP = nullptr;
}

FMOD_RESULT AudioCustomFilter::ReadCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned int frames,
    int inChannels, int outChannels)
{
    (void)outChannels;
    // Samples are interleaved: 1024 frames of 2 channels make 2048 floats, or 8192 bytes to copy.
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(inChannels);
    // The block passes unchanged unless the script hands a result back.
    std::memcpy(out, in, count * sizeof(float));

    void* userData = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&userData) != FMOD_OK)
        return FMOD_OK;
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData);
    MonoBehaviour* behaviour = filter != nullptr ? filter->m_Behaviour : nullptr;
    if (behaviour == nullptr || !behaviour->GetEnabled())
        return FMOD_OK;

    // The mixer thread must be attached to the managed runtime before it touches managed objects;
    // the scratch buffers also refuse to make a new array on an unattached thread.
    ScriptingThreadAttachScope attach(filter->m_ScriptDomain);
    AudioManager* manager = GetAudioManagerPtr();
    AudioScratchBuffers* buffers = manager != nullptr ? manager->GetScratchBuffers() : nullptr;
    MonoObject* instance = behaviour->GetInstance();
    ScriptingMethod* method = behaviour->GetMethod(kAudioFilterReadMethod);
    if (buffers == nullptr || instance == nullptr || method == nullptr)
        return FMOD_OK;
    // The array is looked up by its length and used again for later blocks of that length, so it
    // still holds old samples until the copy below fills it.
    MonoArray* array = buffers->GetFilterArray(static_cast<unsigned int>(count));
    if (array == nullptr)
        return FMOD_OK;
    float* samples = reinterpret_cast<float*>(mono_array_addr_with_size(array, sizeof(float), 0));
    std::memcpy(samples, in, count * sizeof(float));

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    // The exception is taken back here instead, so that it can be logged with the instance ID of
    // the script.
    invocation.logException = false;
    invocation.arguments.PushArray(array);
    invocation.arguments.PushInt(inChannels);
    MonoObject* exception = nullptr;
    invocation.InvokeWithException(&exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour->GetInstanceID());
        // Leaves before the copy back: whatever the script wrote into the array before it threw is
        // dropped, and the output keeps the input copied at the start.
        return FMOD_OK;
    }
    std::memcpy(out, samples, count * sizeof(float));
    return FMOD_OK;
}

AudioCustomFilter* GetAudioCustomFilter(MonoBehaviour& behaviour, bool create)
{
    return static_cast<AudioCustomFilter*>(create ? behaviour.GetOrCreateAudioFilter() : behaviour.GetAudioFilter());
}

// ---- Entry points of the script component -------------------------------------------------------

void* AudioCustomFilterCreate(Behaviour& behaviour)
{
    MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(&behaviour);
    if (script == nullptr)
        return nullptr;
    return new AudioCustomFilter(script);
}

void AudioCustomFilterSetBypass(void* filter, bool bypass)
{
    if (filter == nullptr)
        return;
    AudioCustomFilter& custom = *static_cast<AudioCustomFilter*>(filter);
    FMOD::DSP* dsp = custom.GetOrCreateDSP();
    if (dsp == nullptr)
        return;
    dsp->setBypass(bypass);
    // A script entering its managers may be new on its game object (its "OnDidAddComponent" came
    // before the script was bound): the listener or source there places its filters again.
    GameObject* gameObject = custom.GetBehaviour() != nullptr ? custom.GetBehaviour()->GetGameObjectPtr() : nullptr;
    if (bypass || gameObject == nullptr)
        return;
    // A listener that is not yet in the manager's list is skipped, because its AddToManager places
    // the filters itself.
    if (AudioListener* listener = static_cast<AudioListener*>(gameObject->QueryComponentExactClassID(ClassID(AudioListener))))
        if (listener->IsAddedToManager())
            listener->ApplyFilters();
    if (AudioSource* source = static_cast<AudioSource*>(gameObject->QueryComponentExactClassID(ClassID(AudioSource))))
        source->ApplyFilters();
}

void AudioCustomFilterDestroy(void* filter) { delete static_cast<AudioCustomFilter*>(filter); }
