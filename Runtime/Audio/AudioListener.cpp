/*
 * Feeds the position, velocity and orientation of a game object to the audio manager, and hangs
 * that object's script filters on the manager's effect group. The manager calls both Update and
 * FixedUpdate on the listeners in its list; the first call settles which of the two does the work,
 * so the position is sampled once per step of the clock that moves the object. Filters are placed
 * when the listener enters the manager, when a component is added, and when the audio system is
 * reloaded.
 */
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/Audio/AudioClassRegistrations.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Scales the vector to length 1, so (0, 0, 2) becomes (0, 0, 1). A vector of length 1e-5 or less
// gives zero instead of a division by almost nothing, which a transform scaled to zero could
// otherwise cause.
FMOD_VECTOR UnitOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    if (length > 1e-5f)
        return {v.x / length, v.y / length, v.z / length};
    return {0.0f, 0.0f, 0.0f};
}

// The added component may be a script with a filter, so the whole set is placed again.
void OnListenerDidAddComponent(Object* receiver, int, MessagePayload&) { static_cast<AudioListener*>(receiver)->ApplyFilters(); }
}

// Update mode 0 means not decided yet; the game object may not be attached this early, so the
// choice waits for the first update.
AudioListener::AudioListener(MemLabelId label)
    : AudioBehaviour(label), m_LastPosition(0.0f, 0.0f, 0.0f), m_VelocityUpdateMode(0), m_Node(this)
{
}

// Unlinks the node so that the manager's list does not keep pointing at a destroyed listener.
AudioListener::~AudioListener() { m_Node.RemoveFromList(); }

// The last position is seeded from the transform first. Otherwise a listener appearing at x = 100
// would seem to have travelled there from the origin in one step, giving a huge velocity and a
// burst of Doppler shift.
void AudioListener::AddToManager()
{
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(m_Node);
    ApplyFilters();
}

void AudioListener::RemoveFromManager() { m_Node.RemoveFromList(); }

// Mode 2 reports from here, once a frame, and mode 1 from FixedUpdate. The mode is settled once
// and then kept, so a rigid body added later changes nothing until SetVelocityUpdateMode sets it
// back to 0.
void AudioListener::Update()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const TimeManager* time = GetTimeManager();
    // Distance moved times the inverse time step: 0.5 units at 50 steps per second is 25 units per
    // second. Without a time manager the velocity is zero.
    const Vector3f velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    const FMOD_VECTOR up = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    const FMOD_VECTOR forward = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    manager->SetListenerAttributes({position.x, position.y, position.z}, {velocity.x, velocity.y, velocity.z}, up, forward);
    m_LastPosition = position;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    if (manager == nullptr || manager->GetFXIgnoreVolGroup() == nullptr || gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        AudioCustomFilter* filter = script != nullptr ? GetAudioCustomFilter(*script, true) : nullptr;
        FMOD::DSP* dsp = filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
        if (dsp == nullptr)
            continue;
        // Taken out of its present place before it is added, since this method runs repeatedly and
        // the DSP may still be connected from an earlier call.
        LogAudioKitError(dsp->remove());
        LogAudioKitError(manager->GetFXIgnoreVolGroup()->addDSP(dsp, nullptr));
    }
}

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

Object* AudioListener::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<AudioListener>(label);
}

void AudioListener::RegisterClassRecord()
{
    // The base class record is registered first when it is absent, so the order in which the two
    // classes are registered does not matter.
    if (ClassIDToClassRecord(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClassRecord();
    RegisterClassWithBases(ClassID(AudioListener), sizeof(AudioListener), &AudioListener::CreateInstance);
}

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(ClassID(AudioListener), kDidAddComponent, &OnListenerDidAddComponent, kMessageKindNone);
}

void RegisterClass_AudioListener()
{
    RegisterClassCallbacks(ClassID(AudioListener), &AudioListener::RegisterClassRecord, &AudioListener::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AudioListener);
