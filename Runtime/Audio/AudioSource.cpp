/*
 * Drives FMOD playback for one game object: a main channel that can be paused, delayed and
 * repositioned, plus one-shot channels that run until they end. Both ways of starting go through
 * ManagerForPlay, build the channel groups, obtain a channel, tag it with user data, push the
 * stored settings with ApplyParameters and only then set its pause state. DoUpdate, reached from
 * Update or FixedUpdate, moves live channels and forgets ended ones. Setters store first and push
 * second, so a value set while nothing plays still reaches the next channel. The source asks the
 * manager to remove it only once neither the main channel nor a one-shot is left.
 */
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Audio/AudioClassRegistrations.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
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
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// UpdateChannel casts whatever this ID finds straight to Rigidbody with static_cast, so the number
// must stay the class ID of Rigidbody.
const int kSourceRigidbodyClassID = 54;

// Kit failures of the source are logged with the kit's text; a channel that ended (36) is not a
// failure the log needs to hear about.
void LogSourceKitError(FMOD_RESULT result)
{
    if (result != FMOD_ERR_INVALID_HANDLE)
        LogAudioKitError(result);
}

FMOD_VECTOR ToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }

// Checked before touching kit objects because a source can be built or destroyed while the manager
// or its FMOD system does not exist.
bool SystemAlive(AudioManager* manager)
{
    return manager != nullptr && manager->GetFMODSystem() != nullptr && manager->GetFMODSystem()->isInitialized();
}

// A curve's value at distance ÷ max distance: the single key's value, or the curve inside its keys.
float CurveAtDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    // -1 marks "no curve"; UpdateChannel tests for a value of at least 0 and otherwise leaves the
    // channel's setting alone.
    if (curve.GetKeyCount() == 0)
        return -1.0f;
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    const float first = curve.GetKey(0).time;
    const float last = curve.GetKey(curve.GetKeyCount() - 1).time;
    // Distance 125 with a maximum of 500 gives 0.25. If the keys run from 0.5 to 1, the clamp
    // below moves that to 0.5, so the curve is not evaluated outside its keys. A maximum of 0
    // reads the curve at 0, clamped the same way.
    const float t = maxDistance > 0.0f ? distance / maxDistance : 0.0f;
    return curve.Evaluate(std::clamp(t, first, last));
}

// A single key acts as a constant, so its value is held to 0..1 here. Curves with more keys keep
// their values; their results are clamped where they are used, in UpdateChannel and
// CalculateRolloff.
void LimitSingleKey(AnimationCurve& curve)
{
    if (curve.GetKeyCount() != 1)
        return;
    Keyframe key = curve.GetKey(0);
    key.value = std::clamp(key.value, 0.0f, 1.0f);
    curve.Assign(&key, &key + 1);
}

void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys) { curve.Assign(keys.begin(), keys.end()); }

// A component added to the game object may be a script with a filter; rebuilding the chain brings
// its DSP into the wet group without waiting for the next Play. Before the groups exist,
// ApplyFilters returns at once.
void OnSourceDidAddComponent(Object* receiver, int, MessagePayload&) { static_cast<AudioSource*>(receiver)->ApplyFilters(); }
}  // namespace

// ---- AudioBehaviour ---------------------------------------------------------------------------------

IMPLEMENT_OBJECT_SERIALIZE(AudioBehaviour)

Object* AudioBehaviour::CreateInstance(MemLabelId, ObjectCreationMode) { return nullptr; }

void AudioBehaviour::RegisterClassRecord()
{
    // The base record has to exist before this class is registered on top of it, so it is
    // registered on demand, whatever order the registrations run in.
    if (ClassIDToClassRecord(ClassID(Behaviour)) == nullptr)
        RegisterClass_Behaviour();
    RegisterClassWithBases(ClassID(AudioBehaviour), sizeof(AudioBehaviour), &AudioBehaviour::CreateInstance);
}

void RegisterClass_AudioBehaviour()
{
    RegisterClassCallbacks(ClassID(AudioBehaviour), &AudioBehaviour::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AudioBehaviour);

// ---- AudioSource ------------------------------------------------------------------------------------

AudioSource::AudioSource(MemLabelId label)
    : AudioBehaviour(label)
    , m_Priority(128)
    , m_DopplerLevel(1.0f)
    , m_MinDistance(1.0f)
    , m_MaxDistance(500.0f)
    , m_Pan2D(0.0f)
    , m_Pitch(1.0f)
    , m_Volume(1.0f)
    , m_RolloffMode(kRolloffLogarithmic)
    , m_Loop(false)
    , m_Mute(false)
    , m_BypassEffects(false)
    , m_BypassListenerEffects(false)
    , m_BypassReverbZones(false)
    , m_IgnoreListenerPause(false)
    , m_PlayingNode(this)
    , m_Channel(nullptr)
    , m_ScheduledNode(this)
    , m_ScheduledTime(0.0)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_IgnoreListenerVolume(false)
    , m_PlayOnAwake(true)
    , m_HasScheduledStart(false)
    , m_HasScheduledEnd(false)
    , m_VelocityUpdateMode(0)
    , m_LastPosition(0.0f, 0.0f, 0.0f)
    , m_SamplePosition(0)
    , m_Paused(true)
    , m_PlayingDSP(nullptr)
{
    SetKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    SetKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    // Without a manager the values are only stored; AwakeAfterLoad pushes them again later.
    if (GetAudioManagerPtr() != nullptr)
        ApplyParameters();
}

AudioSource::~AudioSource()
{
    // A one-shot channel's user data is its record: the channel stops before the record goes, or
    // the mixer's roll-off callback would read it after it was freed.
    const bool systemAlive = SystemAlive(GetAudioManagerPtr());
    for (OneShot* oneShot : m_OneShots)
    {
        if (systemAlive && oneShot->channel != nullptr)
            oneShot->channel->stop();
        // The records belong to the source and are freed even when the FMOD system is already
        // gone; only the kit calls are skipped then.
        delete oneShot;
    }
    m_OneShots.clear();
    if (systemAlive)
    {
        if (m_Channel != nullptr)
            m_Channel->stop();
        ReleaseGroups();
    }
}

// ---- Settings -----------------------------------------------------------------------------------

std::vector<FMOD::Channel*> AudioSource::LiveChannels() const
{
    std::vector<FMOD::Channel*> channels;
    if (m_Channel != nullptr)
        channels.push_back(m_Channel);
    // Records in m_OneShots have a non-null channel, because PlayOneShot discards one whose
    // channel could not be created. The setters that loop over the list rely on this and do not
    // test for null.
    for (const OneShot* oneShot : m_OneShots)
        channels.push_back(oneShot->channel);
    return channels;
}

// A one-shot sounds at the source volume times its own scale: volume 0.5 with scale 0.8 gives 0.4.
// The scale is kept in the record so that later volume changes preserve the ratio.
void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_Channel != nullptr)
        m_Channel->setVolume(m_Volume);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setVolume(m_Volume * oneShot->volumeScale);
}

// Rejects infinity and NaN before anything is stored, so the previous pitch stays in force. Finite
// values are taken as they are; the -3..3 range is applied in CheckConsistency.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        DebugStringToFile("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", 0, "", 0,
            LogModeError, GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        DebugStringToFile("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", 0, "", 0,
            LogModeError, GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    // Pitch is a factor on the sound's own default frequency, so a 44100 Hz clip at pitch 1.5 runs
    // at 66150 Hz. A channel without a sound, such as one playing a filter's DSP, has no such
    // frequency and is skipped.
    auto push = [&](FMOD::Channel* channel) {
        FMOD::Sound* sound = nullptr;
        if (channel == nullptr || channel->getCurrentSound(&sound) != FMOD_OK || sound == nullptr)
            return;
        float frequency = 0.0f;
        sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
        channel->setFrequency(m_Pitch * frequency);
    };
    if (GetAudioClip() != nullptr)
        push(m_Channel);
    for (OneShot* oneShot : m_OneShots)
        push(oneShot->channel);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    for (FMOD::Channel* channel : LiveChannels())
        channel->setPriority(m_Priority);
}

// Does not move the maximum, so the minimum can end up at or above it; CalculateRolloff handles
// that case for the linear mode.
void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    for (FMOD::Channel* channel : LiveChannels())
        channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

// The lower bound is the current minimum, which is why ApplyParameters sets the minimum first.
void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
    for (FMOD::Channel* channel : LiveChannels())
        channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan2D(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    for (FMOD::Channel* channel : LiveChannels())
        channel->setPan(m_Pan2D);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    for (FMOD::Channel* channel : LiveChannels())
        channel->set3DDopplerLevel(m_DopplerLevel);
}

// Only the main channel follows the flag. One-shots are forced to not loop, since a looping one
// would never end and DoUpdate would never free its record.
void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel != nullptr)
        m_Channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setMode(FMOD_LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    for (FMOD::Channel* channel : LiveChannels())
        channel->setMute(mute);
}

AudioClip* AudioSource::GetAudioClip() const { return m_audioClip.GetObject(); }

// Compares instance IDs, so assigning the clip already set does not interrupt playback. A real
// change stops the main channel and the one-shots before the reference is replaced.
void AudioSource::SetAudioClip(AudioClip* clip)
{
    const SInt32 id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_audioClip.GetInstanceID())
        return;
    Stop(true);
    m_audioClip = clip;
}

// Returns a gain from 0 to 1. It runs from the roll-off callback for main and one-shot channels
// alike, and reads only stored settings and the manager's roll-off scale.
float AudioSource::CalculateRolloff(float distance) const
{
    float factor = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches only the part beyond the minimum distance. With minimum 1,
            // distance 4 and scale 2, the distance becomes 1 + 3 * 2 = 7 and the gain 1/7; with
            // scale 1 it would be 1/4.
            if (m_MinDistance < distance && scale != 1.0f)
                distance = m_MinDistance + (distance - m_MinDistance) * scale;
            // Inside the minimum distance the quotient exceeds 1 and the final clamp makes it full
            // volume. The small floor avoids dividing by zero when the listener sits on the
            // source.
            factor = m_MinDistance / std::max(distance, 1e-6f);
            break;
        }
        case kRolloffLinear:
        {
            const float width = m_MaxDistance - m_MinDistance;
            // With minimum 10 and maximum 110, distance 60 gives 50 / 100 = 0.5. A width of zero
            // or less gives full volume instead of a division by zero or an inverted slope.
            factor = width > 0.0f ? (m_MaxDistance - distance) / width : 1.0f;
            break;
        }
        case kRolloffCustom:
            // The curve's time axis is distance divided by the maximum distance; the minimum
            // distance plays no part in this mode.
            factor = m_MaxDistance > 0.0f ? m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance) : 1.0f;
            break;
        default: break;
    }
    return std::clamp(factor, 0.0f, 1.0f);
}

// Pushes the stored settings by calling the setters on their own current values, so each clamp
// runs again. Safe to call with no channel: the setters then only store. Play and PlayOneShot call
// it once the new channel is in m_Channel or m_OneShots, because the setters find channels only
// there.
void AudioSource::ApplyParameters()
{
    if (m_Channel != nullptr)
        m_Channel->set3DConeSettings(360.0f, 360.0f, 1.0f);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan2D(m_Pan2D);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    if (m_Channel != nullptr)
        if (AudioClip* clip = GetAudioClip())
            m_Channel->setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
}

// Brings directly written fields, such as loaded ones, into the ranges the rest of the code
// expects. It changes stored values only; a live channel sees them at the next ApplyParameters.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // Keeps the maximum from lying below the minimum, which the linear roll-off divides by the
    // difference of.
    if (m_MaxDistance < m_MinDistance + 1e-6f)
        m_MaxDistance = m_MinDistance + 1e-6f;
    // The default custom roll-off falls from full volume at the source to silence at the maximum
    // distance. Empty pan level and spread curves become the constants 1 and 0.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
        SetKeys(m_RolloffCustomCurve, {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)});
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetKeys(m_PanLevelCustomCurve, {Keyframe(0.0f, 1.0f)});
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetKeys(m_SpreadCustomCurve, {Keyframe(0.0f, 0.0f)});
    LimitSingleKey(m_RolloffCustomCurve);
    LimitSingleKey(m_PanLevelCustomCurve);
    LimitSingleKey(m_SpreadCustomCurve);
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Pitch = 1.0f;
    m_Volume = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_Pan2D = 0.0f;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_IgnoreListenerPause = false;
    m_Mute = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_PlayOnAwake = true;
    // The curves are emptied here so that CheckConsistency, called last, fills in their defaults;
    // those are thus written down in one place.
    SetKeys(m_RolloffCustomCurve, {});
    SetKeys(m_PanLevelCustomCurve, {});
    SetKeys(m_SpreadCustomCurve, {});
    CheckConsistency();
}

void AudioSource::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    ApplyParameters();
    GameObject* gameObject = GetGameObjectPtr();
    // Seeds the last position when an active object loads, is created or is activated. Otherwise
    // the first velocity would be measured from a stale position: an object at x = 100 compared
    // with the origin over a 0.02 s step would appear to move at 5000 units per second and distort
    // the Doppler effect.
    if (gameObject != nullptr && gameObject->IsActive() &&
        (mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0)
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            m_LastPosition = transform->GetPosition();
    Super::AwakeAfterLoad(mode);
}

// The groups go with deactivation; the next Play or PlayOneShot recreates them through
// SetupGroups.
void AudioSource::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseGroups();
}

// Mode 0 means undecided: the manager is asked once a game object exists, and the answer is kept.
// Mode 2 does the work here and mode 1 in FixedUpdate, so a source is updated from just one of the
// two.
void AudioSource::Update()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0 && GetGameObjectPtr() != nullptr)
        m_VelocityUpdateMode = AudioManager::GetVelocityUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

// Returns false only when the channel is null or its handle is no longer valid. A missing game
// object or transform still returns true, because the channel lives on and just cannot be
// positioned.
bool AudioSource::UpdateChannel(FMOD::Channel* channel)
{
    bool playing = false;
    if (channel == nullptr || channel->isPlaying(&playing) == FMOD_ERR_INVALID_HANDLE)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return true;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity;
    if (Rigidbody* body = static_cast<Rigidbody*>(gameObject->QueryComponentDerivedFrom(kSourceRigidbodyClassID)))
        velocity = body->GetVelocity();
    else
    {
        const TimeManager* time = GetTimeManager();
        // Without a rigidbody the velocity is the distance moved times the inverse time step: 0.5
        // units in a 0.02 s step is 0.5 * 50 = 25 units per second. Without a time manager it is
        // zero.
        velocity = (position - m_LastPosition) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    }
    const FMOD_VECTOR kitPosition = ToKit(position), kitVelocity = ToKit(velocity);
    channel->set3DAttributes(&kitPosition, &kitVelocity);
    AudioManager* manager = GetAudioManagerPtr();
    if (AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr)
    {
        const float distance = Magnitude(position - listener->GetLastPosition());
        const float panLevel = CurveAtDistance(m_PanLevelCustomCurve, distance, m_MaxDistance);
        if (panLevel >= 0.0f)
            channel->set3DPanLevel(std::clamp(panLevel, 0.0f, 1.0f));
        if (GetAudioClip() != nullptr)
        {
            const float spread = CurveAtDistance(m_SpreadCustomCurve, distance, m_MaxDistance);
            if (spread >= 0.0f)
                channel->set3DSpread(std::clamp(spread, 0.0f, 1.0f) * 360.0f);
        }
    }
    m_LastPosition = position;
    return true;
}

// ---- Groups and filters -------------------------------------------------------------------------

FMOD::ChannelGroup* AudioSource::TargetGroup() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_BypassListenerEffects)
        return m_IgnoreListenerVolume ? manager->GetNoFXIgnoreVolGroup() : manager->GetNoFXUseVolGroup();
    return m_IgnoreListenerVolume ? manager->GetFXIgnoreVolGroup() : manager->GetFXUseVolGroup();
}

// Creates missing groups and wires them to match the bypass flags. It can run repeatedly: existing
// groups are reused, so the bypass setters call it to rewire during playback.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!SystemAlive(manager))
        return;
    FMOD::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        LogSourceKitError(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogSourceKitError(system->createChannelGroup("Wet Group", &m_WetGroup));
    FMOD::ChannelGroup* target = TargetGroup();
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    m_DryGroup->getParentGroup(&parent);
    if (m_BypassEffects)
    {
        if (parent != target)
            LogSourceKitError(target->addGroup(m_DryGroup));
        // Moving the dry group away leaves the wet group attached to its target. Cutting the
        // outputs of its head DSP, but not its inputs, takes the filter chain out of the mix while
        // keeping it intact.
        FMOD::DSP* head = nullptr;
        if (m_WetGroup->getDSPHead(&head) == FMOD_OK && head != nullptr)
            LogSourceKitError(head->disconnectAll(false, true));
    }
    else
    {
        if (parent != m_WetGroup)
            LogSourceKitError(m_WetGroup->addGroup(m_DryGroup));
        // Done without a parent check, unlike the dry group: the bypass branch cuts the wet group
        // at its DSP head, and the dry group's parent says nothing about that connection.
        LogSourceKitError(target->addGroup(m_WetGroup));
    }
    // The second value is the reverb room level in hundredths of a decibel: -10000 is -100 dB,
    // which mutes the reverb, while the direct level of 0 leaves the dry sound unchanged.
    const FMOD_REVERB_CHANNELPROPERTIES reverb{0, m_BypassReverbZones ? -10000 : 0, 0, nullptr};
    if (m_Channel != nullptr)
        LogSourceKitError(m_Channel->setReverbProperties(&reverb));
    for (OneShot* oneShot : m_OneShots)
        LogSourceKitError(oneShot->channel->setReverbProperties(&reverb));
}

void AudioSource::ReleaseGroups()
{
    if (SystemAlive(GetAudioManagerPtr()))
    {
        if (m_DryGroup != nullptr)
            LogSourceKitError(m_DryGroup->release());
        if (m_WetGroup != nullptr)
            LogSourceKitError(m_WetGroup->release());
    }
    // Cleared even if the system is gone, so that no stale group is used later; SetupGroups
    // creates new ones on null, and ApplyFilters does nothing without a wet group.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// With create set, scripts get their filter and DSP made if needed; without it, only existing ones
// are found, so teardown creates nothing. Results are appended, so the return value means "found
// something" only if the caller passes an empty vector.
bool AudioSource::GetFilterDSPs(bool create, std::vector<FMOD::DSP*>& out)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        if (script == nullptr)
            continue;
        AudioCustomFilter* filter = GetAudioCustomFilter(*script, create);
        FMOD::DSP* dsp = filter == nullptr ? nullptr : create ? filter->GetOrCreateDSP() : filter->GetDSP();
        if (dsp != nullptr)
            out.push_back(dsp);
    }
    return !out.empty();
}

void AudioSource::RemoveFilterDSPsFromGraph()
{
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(false, dsps);
    for (FMOD::DSP* dsp : dsps)
        LogSourceKitError(dsp->remove());
}

// Rebuilds the script filter chain on the wet group in component order.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(true, dsps);
    for (FMOD::DSP* dsp : dsps)
    {
        // This DSP is the sound source of the main channel, not an effect; moving it into the wet
        // group would pull it out of the channel that plays it.
        if (dsp == m_PlayingDSP)
            continue;
        // Taking the DSP out first lets this run again at each play without inserting the same
        // unit twice.
        LogSourceKitError(dsp->remove());
        LogSourceKitError(m_WetGroup->addDSP(dsp, nullptr));
    }
}

// ---- Playback -----------------------------------------------------------------------------------

bool AudioSource::CanPlay() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

AudioManager* AudioSource::ManagerForPlay() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetDisableAudio())
        return nullptr;
    if (!CanPlay())
    {
        DebugStringToFile("Can not play a disabled audio source", 0, "", 0, LogModeWarning, GetInstanceID());
        return nullptr;
    }
    return manager;
}

// Resumes the existing channel if it is held paused, otherwise replaces it with a new one. A clip
// that is not ready ends the call before the current channel is touched.
void AudioSource::Play(double time)
{
    AudioManager* manager = ManagerForPlay();
    if (manager == nullptr)
        return;
    SetupGroups();
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && !clip->IsReadyToPlay())
        return;
    // With all audio paused, the channel is still set up in full but stays paused, and the source
    // goes to the manager's paused list. Sources that ignore the listener pause start regardless.
    const bool pauseWithAll = manager->IsPaused() && !m_IgnoreListenerPause;
    if (m_Channel != nullptr)
    {
        m_Channel->setChannelGroup(m_DryGroup);
        bool kitPaused = false;
        // A channel still waiting for its start delay is held paused too: playing again restarts it.
        const bool pendingStart = manager->IsScheduled(*this) && !m_Paused && !pauseWithAll;
        if (m_Channel->getPaused(&kitPaused) == FMOD_OK && kitPaused && !pendingStart)
        {
            ApplyParameters();
            m_Channel->setPaused(pauseWithAll);
            manager->MoveSourceToList(*this, pauseWithAll);
            return;
        }
        // One-shots keep sounding when the main channel restarts. If there are none, this also
        // takes the filters out of the graph; ApplyFilters puts them back further down.
        Stop(false);
    }
    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        // With no clip, the first script filter acts as a generator and its DSP is played
        // directly. The remaining filters still process the result in the wet group.
        std::vector<FMOD::DSP*> dsps;
        if (GetFilterDSPs(true, dsps))
        {
            FMOD::DSP* dsp = dsps.front();
            void* userData = nullptr;
            dsp->getUserData(&userData);
            if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
                filter->SetPlayingSource(this);
            // Set before ApplyFilters runs below, which uses it to leave this DSP alone.
            m_PlayingDSP = dsp;
            LogSourceKitError(dsp->remove());
            FMOD::Channel* channel = nullptr;
            // Started paused, so nothing is heard until the group, settings and position are in
            // place.
            const FMOD_RESULT result = manager->GetFMODSystem()->playDSP(FMOD_CHANNEL_FREE, dsp, true, &channel);
            LogSourceKitError(result);
            m_Channel = result == FMOD_OK ? channel : nullptr;
            if (m_Channel != nullptr)
                LogSourceKitError(m_Channel->setMode(FMOD_3D));
        }
    }
    if (m_Channel == nullptr)
        return;
    m_Channel->setChannelGroup(m_DryGroup);
    ApplyFilters();
    // The roll-off callback finds the source through this pointer; a channel without it gets gain
    // 0.
    m_Channel->setUserData(this);
    ApplyParameters();
    UpdateChannel(m_Channel);
    // Starts from the position stored by SetSamplePosition, which may have been called while no
    // channel existed. A filter's DSP has no sample position to set.
    if (clip != nullptr)
        m_Channel->setPosition(static_cast<unsigned int>(m_SamplePosition), FMOD_TIMEUNIT_PCM);
    manager->ScheduleSource(*this, time);
    m_Paused = false;
    // A delayed start keeps the channel paused until the manager has set its delay at its next
    // update; otherwise frames mixed in between would sound before the delay.
    m_Channel->setPaused(pauseWithAll || time != 0.0);
    manager->MoveSourceToList(*this, pauseWithAll);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerForPlay();
    if (manager == nullptr)
        return;
    SetupGroups();
    // The record holds its own volume scale and a pointer back to the source, which
    // GetAudioSourceFromChannel follows.
    OneShot* oneShot = new OneShot{clip.CreateChannel(this), &clip, volumeScale, this};
    ApplyFilters();
    if (oneShot->channel == nullptr)
    {
        delete oneShot;
        return;
    }
    // Heap records are aligned, so the lowest address bit is free to mark the type: a record at
    // 0x1000 is stored as 0x1001. GetAudioSourceFromChannel clears the bit before using the
    // pointer.
    oneShot->channel->setUserData(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(oneShot) | 1u));
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
    {
        const FMOD_VECTOR position = ToKit(transform->GetPosition());
        oneShot->channel->set3DAttributes(&position, nullptr);
    }
    // Has to be in the list before ApplyParameters, which reaches one-shots only through it,
    // volume scale included.
    m_OneShots.push_back(oneShot);
    ApplyParameters();
    const bool pauseWithAll = manager->IsPaused() && !m_IgnoreListenerPause;
    oneShot->channel->setPaused(pauseWithAll);
    manager->MoveSourceToList(*this, pauseWithAll);
}

// Clears the scheduling marks, stops the channel and, if a filter was the generator, detaches its
// DSP and tells the filter it has no playing source. Does nothing harmful when there is no
// channel, so Stop can be called at any time.
void AudioSource::DropMainChannel()
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    if (m_PlayingDSP != nullptr)
    {
        m_PlayingDSP->remove();
        void* userData = nullptr;
        m_PlayingDSP->getUserData(&userData);
        if (AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(userData))
            filter->SetPlayingSource(nullptr);
        m_PlayingDSP = nullptr;
    }
}

void AudioSource::Stop(bool stopOneShots)
{
    DropMainChannel();
    if (stopOneShots)
    {
        for (OneShot* oneShot : m_OneShots)
        {
            oneShot->channel->stop();
            delete oneShot;
        }
        m_OneShots.clear();
    }
    // Remaining one-shots still need the manager's updates, so the source stays registered and its
    // filters stay connected.
    if (!m_OneShots.empty())
        return;
    RemoveFilterDSPsFromGraph();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

// While the source is not marked paused, a live channel counts as playing, even if it is held for
// a start delay or a global pause. When it is marked paused, the kit decides; FMOD reports a
// paused channel as playing, hence the extra test of its pause state.
bool AudioSource::IsPlaying() const
{
    if (m_Channel == nullptr)
        return false;
    bool paused = false;
    if (m_Channel->getPaused(&paused) != FMOD_OK)
        return false;
    if (!m_Paused)
        return true;
    bool playing = false;
    return m_Channel->isPlaying(&playing) == FMOD_OK && playing && !paused;
}

// Falls back to the stored position when there is no channel or the kit cannot answer.
unsigned int AudioSource::GetSamplePosition() const
{
    unsigned int position = 0;
    if (m_Channel != nullptr && m_Channel->getPosition(&position, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        return position;
    return static_cast<unsigned int>(m_SamplePosition);
}

bool AudioSource::SetSamplePosition(unsigned int position)
{
    AudioClip* clip = GetAudioClip();
    // Valid positions run from 0 to the sample count minus 1, so a clip of 44100 samples accepts
    // 44099 and refuses 44100. Without a clip or a loaded sound there is no length to compare
    // with, and the position is accepted.
    if (clip != nullptr && clip->GetSound() != nullptr && position >= clip->GetSampleCount())
    {
        DebugStringToFile("AudioSource.timeSamples: the position lies past the end of the clip; ignored", 0, "", 0,
            LogModeWarning, GetInstanceID());
        return false;
    }
    if (m_Channel != nullptr)
        m_Channel->setPosition(position, FMOD_TIMEUNIT_PCM);
    m_SamplePosition = static_cast<SInt32>(position);
    return true;
}

void AudioSource::PauseOneShots()
{
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPaused(true);
}

// Lifting the pause respects the global one: while the manager is paused, the one-shots stay
// paused unless this source ignores the listener pause.
void AudioSource::ResumeOneShots()
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool paused = manager != nullptr && manager->IsPaused() && !m_IgnoreListenerPause;
    for (OneShot* oneShot : m_OneShots)
        oneShot->channel->setPaused(paused);
}

void AudioSource::ShiftScheduledTimes(std::uint64_t ticks)
{
    if (m_Channel == nullptr)
        return;
    // The kit splits a 64-bit mixer clock into two 32-bit halves. They are joined before adding so
    // that a carry is kept: high 0, low 0xFFFFFFF0 plus 0x20 ticks becomes high 1, low 0x10.
    const auto shift = [&](FMOD_DELAYTYPE type) {
        unsigned int high = 0, low = 0;
        if (m_Channel->getDelay(type, &high, &low) != FMOD_OK)
            return;
        const std::uint64_t clock = ((static_cast<std::uint64_t>(high) << 32) | low) + ticks;
        m_Channel->setDelay(type, static_cast<unsigned int>(clock >> 32), static_cast<unsigned int>(clock & 0xFFFFFFFFu));
    };
    // Only delays marked as set are moved; shifting an unset one would turn it into a real clock
    // time.
    if (m_HasScheduledStart)
        shift(FMOD_DELAYTYPE_DSPCLOCK_START);
    if (m_HasScheduledEnd)
        shift(FMOD_DELAYTYPE_DSPCLOCK_END);
}

void AudioSource::DoUpdate()
{
    if (!CanPlay())
        return;
    // The index advances only past channels that are still playing. Erasing moves the next record
    // into the same slot, so it is examined on the following pass. Paused one-shots count as
    // playing and are kept.
    for (std::size_t i = 0; i < m_OneShots.size();)
    {
        OneShot* oneShot = m_OneShots[i];
        bool playing = false;
        if (oneShot->channel->isPlaying(&playing) == FMOD_OK && playing && UpdateChannel(oneShot->channel))
        {
            ++i;
            continue;
        }
        oneShot->channel->stop();
        delete oneShot;
        m_OneShots.erase(m_OneShots.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (m_Channel == nullptr)
        return;
    bool paused = false;
    // Reading the pause state doubles as the test for a channel that no longer exists.
    if (m_Channel->getPaused(&paused) == FMOD_ERR_INVALID_HANDLE)
    {
        // The channel ended.
        m_HasScheduledStart = m_HasScheduledEnd = false;
        m_Channel = nullptr;
        return;
    }
    if (!paused)
        UpdateChannel(m_Channel);
}

// Forgets whichever playback holds this channel, main or one-shot. A channel that belongs to
// neither changes nothing in the records. If nothing is left, it finishes as Stop does, by
// detaching the filters and leaving the manager.
void AudioSource::OnChannelReused(FMOD::Channel* channel)
{
    if (channel == m_Channel)
        DropMainChannel();
    else
    {
        auto found = std::find_if(m_OneShots.begin(), m_OneShots.end(), [&](OneShot* o) { return o->channel == channel; });
        if (found != m_OneShots.end())
        {
            (*found)->channel->stop();
            delete *found;
            m_OneShots.erase(found);
        }
    }
    if (m_Channel == nullptr && m_OneShots.empty())
    {
        RemoveFilterDSPsFromGraph();
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveSource(*this);
    }
}

// Order matters: playback stops and the filter DSPs leave the graph first, then the filters are
// cleaned up, and the groups that held them are released last.
void AudioSource::Cleanup()
{
    Stop(true);
    if (GameObject* gameObject = GetGameObjectPtr())
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i)))
                if (AudioCustomFilter* filter = GetAudioCustomFilter(*script, false))
                    filter->Cleanup();
    ReleaseGroups();
}

// The IsPlaying test keeps a source that is already sounding from being restarted when it is added
// again.
void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && !IsPlaying() && CanPlay())
        Play(0.0);
}

void AudioSource::RemoveFromManager() { Stop(true); }

AudioSource* GetAudioSourceFromChannel(FMOD::Channel* channel)
{
    void* userData = nullptr;
    if (channel == nullptr || channel->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(userData);
    if (bits & 1u)
        return reinterpret_cast<AudioSource::OneShot*>(bits & ~std::uintptr_t(1))->source;
    return static_cast<AudioSource*>(userData);
}

float AudioRolloffCallback(FMOD_CHANNEL* channel, float distance)
{
    AudioSource* source = GetAudioSourceFromChannel(channel);
    // A channel that cannot be traced to a source is silent.
    return source != nullptr ? source->CalculateRolloff(distance) : 0.0f;
}

// ---- Stored form ----------------------------------------------------------------------------------

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // The order, names and version below define the stored layout, so changing them affects data
    // already saved. The alignment calls follow runs of bools, so that the wider fields after them
    // start on an aligned offset.
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kDebugOnlyField);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.TransferWithTypeString(m_Priority, "Priority", "int");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.TransferWithTypeString(m_RolloffMode, "rolloffMode", "SInt32");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

Object* AudioSource::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<AudioSource>(label);
}

void AudioSource::RegisterClassRecord()
{
    // Registers the base on demand, which in turn registers Behaviour, so the whole chain exists
    // before this class is added.
    if (ClassIDToClassRecord(ClassID(AudioBehaviour)) == nullptr)
        AudioBehaviour::RegisterClassRecord();
    RegisterClassWithBases(ClassID(AudioSource), sizeof(AudioSource), &AudioSource::CreateInstance);
}

void AudioSource::InitializeClass()
{
    RegisterMessageHandler(ClassID(AudioSource), kDidAddComponent, &OnSourceDidAddComponent, kMessageKindNone);
}

void RegisterClass_AudioSource()
{
    RegisterClassCallbacks(ClassID(AudioSource), &AudioSource::RegisterClassRecord, &AudioSource::InitializeClass,
        nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AudioSource);
