/*
 * Plays one clip: UpdateAnimationTime advances the time, wraps it into the clip's range, fires the
 * events passed on the way and then steps the weight fade, returning true when a fade stopped the
 * state. m_Time runs on unbounded, while m_WrappedTime is the position in the clip. A cursor
 * remembers the next event; calls that jump or reverse time mark it for repositioning, which is
 * also how FireEvents notices that an event function changed the playback. Init comes first, as it
 * sets the range and the clock.
 */
#include "Runtime/Animation/AnimationState.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// floor rounds down for negative offsets too: with start 0 and length 2, -0.5 becomes -0.5 + 2 =
// 1.5.
double WrapLoop(double t, double start, double length)
{
    return start + ((t - start) - std::floor((t - start) / length) * length);
}

// A period is there and back, twice the length. With start 0 and length 2, t = 3 gives r = 3 and 2
// - |3 - 2| = 1.
float WrapPingPong(float t, float start, float length)
{
    const float r = (t - start) - std::floor((t - start) / (length * 2.0f)) * (length * 2.0f);
    return start + (length - std::fabs(r - length));
}
}

AnimationState::AnimationState() : m_ClipListNode(this)
{
}

AnimationState::~AnimationState()
{
    // A script still holding this state's wrapper sees it as null from now on.
    if (m_ManagedHandle != 0)
        ReleaseWrapperViaHandle(m_ManagedHandle);
    m_ManagedHandle = 0;
    m_Clip = nullptr;
    m_Name.clear();
    FreeCurves();
    m_ClipListNode.RemoveFromList();
}

// Looping divides by the length, so an empty or infinite range is played as clamped instead.
// m_WrapMode is kept, so looping resumes once the range allows it.
int AnimationState::EffectiveWrapMode() const
{
    const float length = m_ClipRange.second - m_ClipRange.first;
    if ((m_WrapMode == kWrapModeLoop || m_WrapMode == kWrapModePingPong) && !(length > 0.0f && std::isfinite(length)))
        return kWrapModeClampForever;
    return m_WrapMode;
}

// The range is half open: for 0 to 2, t = 2 returns 2 when clamped but 0 when looped. The default
// mode leaves t unchanged even outside the range.
float WrapTimeByWrapMode(float t, std::pair<float, float> range, int mode)
{
    const float start = range.first;
    const float stop = range.second;
    const float length = stop - start;
    if (t < stop && t >= start)
        return t;
    if (mode == kWrapModeOnce || mode == kWrapModeClampForever)
        return t >= stop ? stop : start;
    if (mode == kWrapModeLoop || mode == kWrapModePingPong)
    {
        if (!(length > 0.0f && std::isfinite(length)) || !std::isfinite(t))
            return start;
        return mode == kWrapModeLoop ? float(WrapLoop(t, start, length)) : WrapPingPong(t, start, length);
    }
    return t;
}

float AnimationState::WrapStateTime(float t) const
{
    return WrapTimeByWrapMode(t, m_ClipRange, m_WrapMode);
}

void AnimationState::UpdateStopTime()
{
    if (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce)
        m_StopTime = m_Speed < 0.0f ? m_ClipRange.first : m_ClipRange.second;
    else
        m_StopTime = m_Speed < 0.0f ? -kInfinity : kInfinity;
}

void AnimationState::Init(const EngineString& name, AnimationClip* clip, double now, int wrapMode, bool isClone)
{
    m_Clip = clip;
    SetFlag(kHasEvents | kIsClone, false);
    SetFlag(kIsClone, isClone);
    if (clip != nullptr)
    {
        m_ClipRange = clip->GetRange();
        clip->GetStateList().push_back(m_ClipListNode);
        m_Name = name;
        SetFlag(kHasEvents, !clip->GetEvents().empty());
    }
    m_BlendMode = kBlend;
    m_Weight = 0.0f;
    m_FadeOutLength = 0.0f;
    m_WrappedTime = 0.0f;
    m_AnimationEventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = now;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1.0f;
    SetFlag(kFading | kEnabled | kStopWhenFaded | kQueuedClone | kAutoFadeOutStarted | kDestroyPending, false);
    SetEventCursor(kEventCursorReposition);

    // Comes after the range and the speed are set, because the wrapped time and the stop time are
    // derived from them.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = WrapStateTime(0.0f);
    SetEventCursor(kEventCursorReposition);
    m_DirtyMask = kRebind | kResortStates;
}

void AnimationState::SetTime(float t)
{
    m_Time = t;
    m_WrappedTime = WrapStateTime(t);
    // Events between the old and the new time are skipped; the next FireEvents searches from the
    // new position.
    SetEventCursor(kEventCursorReposition);
}

void AnimationState::SetWrapMode(int wrapMode)
{
    m_WrapMode = wrapMode;
    m_WrappedTime = WrapStateTime(float(m_Time));
    UpdateStopTime();
}

void AnimationState::SetSpeed(float speed)
{
    // The cursor stands on an event that has already fired, so it must step past it in the clip's
    // new direction, or the event would fire again.
    if (GetEventCursor() == kEventCursorStanding)
    {
        if (speed != 0.0f)
        {
            int direction = speed > 0.0f ? 1 : -1;
            const float length = GetLength();
            if (m_WrapMode == kWrapModePingPong && length > 0.0f)
            {
                // Odd traversals run the clip backwards: with a range of 0 to 2 and m_Time 3 the
                // cycle is 1, so a positive speed moves the cursor down.
                const double cycle = std::floor((m_Time - m_ClipRange.first) / length);
                if (std::fmod(std::fabs(cycle), 2.0) == 1.0)
                    direction = -direction;
            }
            SetEventCursor(kEventCursorReady);
            m_AnimationEventIndex += direction;
        }
    }
    else if (Sign(m_Speed) != Sign(speed))
    {
        SetEventCursor(kEventCursorReposition);
    }
    m_Speed = m_SyncedSpeed = speed;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    if (enabled && !IsEnabled())
    {
        // The clock restarts so that the time spent disabled is not played as one large step.
        if (TimeManager* time = GetTimeManager())
            m_LastGlobalTime = time->GetCurTime();
    }
    SetFlag(kEnabled, enabled);
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    const float speed = length > 0.001f ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // Repeating a fade to the same target does not slow it. Halfway through a 0 to 1 fade of
    // length 1, a repeat would compute 0.5, so the running speed of 1 stays.
    const bool keepRunning = IsFading() && std::fabs(m_FadeTarget - target) < 0.0001f && std::fabs(m_FadeSpeed) > std::fabs(speed);
    if (!keepRunning)
        m_FadeSpeed = speed;
    // A weight already at its target still needs a speed, so that StepFade passes the target,
    // completes and honours stopWhenFaded.
    if (std::fabs(m_FadeSpeed) < 0.0001f)
        m_FadeSpeed = 100000.0f;
    m_FadeTarget = target;
    SetFlag(kFading, true);
    SetFlag(kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::SetWeightImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    SetFlag(kFading | kAutoFadeOutStarted, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

void AnimationState::Stop()
{
    if (IsEnabled() && IsQueuedClone())
        SetFlag(kDestroyPending, true);
    SetFlag(kEnabled, false);
    m_Time = 0.0;
    m_WrappedTime = WrapStateTime(0.0f);
    SetFlag(kFading | kStopWhenFaded, false);
    SetEventCursor(kEventCursorReposition);
}

// Fires events from the cursor up to and including end. reference and base turn an event's clip
// time into the matching m_Time, counting down when mirror is set. True lets the caller go on to
// the next stretch; false means an event function changed the playback, so the rest of the step is
// dropped.
bool AnimationState::FireEvents(float end, bool forward, float reference, double base, bool mirror, Component& owner)
{
    if (m_Clip == nullptr)
        return true;
    const int direction = forward ? 1 : -1;
    if (GetEventCursor() == kEventCursorReposition)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int n = int(events.size());
        int found = -1;
        // Relies on events sorted by time. With events at 0, 0.5 and 1 and the position at 0.5,
        // both directions choose index 1, so an event exactly at the position fires.
        if (forward)
        {
            for (int i = 0; i < n && found < 0; ++i)
                if (events[std::size_t(i)].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = n - 1; i >= 0 && found < 0; --i)
                if (events[std::size_t(i)].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_AnimationEventIndex = found;
            SetEventCursor(kEventCursorReady);
        }
        else
        {
            SetEventCursor(kEventCursorNoEventAhead);
        }
    }
    // Nothing lies ahead of the cursor until something places it again.
    if (GetEventCursor() == kEventCursorNoEventAhead)
        return true;

    const int startSign = Sign(m_SyncedSpeed);
    const float w0 = m_WrappedTime;
    for (;;)
    {
        // The clip is read afresh each step: an event function may have added events or cleared
        // the clip.
        if (m_Clip == nullptr)
            return true;
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int i = m_AnimationEventIndex;
        if (i < 0 || i >= int(events.size()))
            return true;
        const float eventTime = events[std::size_t(i)].time;
        if ((forward && eventTime > end) || (!forward && eventTime < end))
            return true;

        // A copy is dispatched: the event function may change the clip's event list.
        AnimationEvent event = events[std::size_t(i)];
        FireEvent(event, *this, owner);

        if (GetEventCursor() != kEventCursorReposition)
        {
            m_AnimationEventIndex += direction;
            continue;
        }
        // A time set by the event function is left as it is; only a changed speed sign continues
        // below.
        if (Sign(m_SyncedSpeed) == startSign || m_WrappedTime != w0)
            return false;
        // The function reversed the direction without setting a time: stand on the event.
        m_Time = mirror ? base - (eventTime - reference) : base + (eventTime - reference);
        m_WrappedTime = eventTime;
        // At speed zero the cursor stays on the fired event until SetSpeed moves it. After a
        // reversal it goes to the neighbour behind: 3 becomes 2 when the motion was forward.
        if (m_SyncedSpeed == 0.0f)
        {
            SetEventCursor(kEventCursorStanding);
            m_AnimationEventIndex = i;
        }
        else
        {
            SetEventCursor(kEventCursorReady);
            m_AnimationEventIndex = i - direction;
        }
        return false;
    }
}

bool AnimationState::UpdateAnimationTime(double now, Component& owner)
{
    const float dt = float(now - m_LastGlobalTime);
    m_LastGlobalTime = now;
    const float delta = dt * m_SyncedSpeed;
    if (delta == 0.0f)
        return UpdateFading(dt);

    const double oldTime = m_Time;
    m_Time += delta;
    const float w0 = m_WrappedTime;
    const float w = w0 + delta;
    const bool forward = m_SyncedSpeed >= 0.0f;
    const bool fire = HasEvents();
    const float start = m_ClipRange.first;
    const float stop = m_ClipRange.second;
    const float length = stop - start;
    const double T = m_Time;
    float wrapped = w;

    switch (EffectiveWrapMode())
    {
        case kWrapModeDefault:
            wrapped = w;
            if (fire)
                FireEvents(w, forward, start, start, false, owner);
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
            wrapped = float(std::min(std::max(T, double(start)), double(stop)));
            if (fire)
                FireEvents(float(T), forward, start, start, false, owner);
            break;
        case kWrapModeLoop:
            if (w >= stop)
            {
                wrapped = float(WrapLoop(T, start, length));
                // base is the m_Time at which the lap being left began. For a range of 0 to 2, T =
                // 2.5 gives wrapped 0.5 and base 0; the second stretch uses 2.
                const double base = T - (wrapped - start) - length;
                if (fire && FireEvents(stop, forward, start, base, false, owner))
                {
                    SetEventCursor(kEventCursorReady);
                    m_AnimationEventIndex = 0;
                    FireEvents(wrapped, forward, start, base + length, false, owner);
                }
            }
            else if (w < start)
            {
                wrapped = float(WrapLoop(T, start, length));
                // Running backwards, base is the m_Time of the start just crossed: for 0 to 2, T =
                // -0.5 wraps to 1.5 and gives base 0.
                const double base = T + (stop - wrapped);
                if (fire && FireEvents(start, forward, start, base, false, owner))
                {
                    SetEventCursor(kEventCursorReady);
                    m_AnimationEventIndex = m_Clip ? int(m_Clip->GetEvents().size()) - 1 : -1;
                    FireEvents(wrapped, forward, start, base - length, false, owner);
                }
            }
            else
            {
                wrapped = w;
                if (fire)
                    FireEvents(w, forward, start, T - (w - start), false, owner);
            }
            break;
        case kWrapModePingPong:
        {
            wrapped = WrapPingPong(float(T), start, length);
            if (!fire)
                break;
            // Traversals of the range are numbered, and odd ones run from stop to start as time
            // grows. fabs is needed because fmod keeps a negative sign.
            const double c0 = std::floor((oldTime - start) / length);
            const double c1 = std::floor((T - start) / length);
            const bool c1Odd = std::fmod(std::fabs(c1), 2.0) == 1.0;
            const bool clipForward = c1Odd ? !forward : forward;
            if (c0 == c1)
            {
                FireEvents(wrapped, clipForward, start, T - (wrapped - start), false, owner);
            }
            else if (clipForward)
            {
                // The motion turned at the start.
                const double base = forward ? T - (wrapped - start) : T + (wrapped - start);
                // base is the m_Time of the turn: for 0 to 2, T = 4.5 has wrapped 0.5 and base 4.
                // The stretch down to start comes first, then the way up.
                if (FireEvents(start, false, start, base, forward, owner))
                {
                    const AnimationClip::Events* events = m_Clip ? &m_Clip->GetEvents() : nullptr;
                    SetEventCursor(kEventCursorReady);
                    // An event exactly at start was fired by the stretch before the turn, so the
                    // way up begins with the next one.
                    m_AnimationEventIndex = events && !events->empty() && (*events)[0].time == start ? 1 : 0;
                    FireEvents(wrapped, true, stop, base, !forward, owner);
                }
            }
            else
            {
                // The motion turned at the stop.
                const double base = forward ? T - (stop - wrapped) : T + (stop - wrapped);
                if (FireEvents(stop, true, stop, base, !forward, owner))
                {
                    const AnimationClip::Events* events = m_Clip ? &m_Clip->GetEvents() : nullptr;
                    const int last = events ? int(events->size()) - 1 : -1;
                    SetEventCursor(kEventCursorReady);
                    // Likewise for an event exactly at stop; an empty list gives -1, which ends
                    // FireEvents at once.
                    m_AnimationEventIndex = last >= 0 && (*events)[std::size_t(last)].time == stop ? last - 1 : last;
                    FireEvents(wrapped, false, start, base, forward, owner);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            wrapped = w;
            break;
    }

    // An event function that moved the time has already set the position, so the computed one is
    // dropped.
    if (m_WrappedTime == w0)
        m_WrappedTime = wrapped;
    return UpdateFading(dt);
}

// A fade completes on passing its target, or when forced, and the weight is then set to the
// target: 0.9 + 0.2 towards 1 ends at 1. Returns true only when this stopped the state.
bool AnimationState::StepFade(float t, bool force)
{
    m_Weight += m_FadeSpeed * t;
    const bool complete = force || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) || (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    SetFlag(kFading | kAutoFadeOutStarted, false);
    if ((m_Flags & kStopWhenFaded) != 0)
    {
        // Saved before Stop rewinds it, for the last sample set up by PrepareStopSample.
        m_StopSampleTime = m_WrappedTime;
        Stop();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if ((m_Flags & kAutoFadeOutStarted) == 0 && (m_WrapMode == kWrapModeDefault || m_WrapMode == kWrapModeOnce))
    {
        // How far the time is past the point where the fade-out begins: stop time 2, fade-out 0.5
        // and m_Time 1.6 give 0.1.
        const double remaining = m_Speed >= 0.0f ? m_Time - (double(m_StopTime) - m_FadeOutLength)
                                                 : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (remaining > 0.0)
        {
            FadeTo(0.0f, m_FadeOutLength, true);
            // Set after FadeTo, which clears it; it keeps later updates from starting the fade-out
            // again.
            SetFlag(kAutoFadeOutStarted, true);
            stopped = StepFade(float(remaining), m_FadeOutLength == 0.0f) || stopped;
        }
    }
    if (IsFading())
        stopped = StepFade(dt, false) || stopped;
    return stopped;
}

void AnimationState::AllocateCurves(int count)
{
    FreeCurves();
    SetFlag(kOwnsCurves, true);
    // The entries start as null. The state owns only the array, not what the entries point to.
    m_Curves = count > 0 ? new const void*[std::size_t(count)]() : nullptr;
}

// Borrows the array, so other must keep it for as long as this state uses it.
void AnimationState::ShareCurves(const AnimationState& other)
{
    FreeCurves();
    SetFlag(kOwnsCurves, false);
    m_Curves = other.m_Curves;
}

void AnimationState::FreeCurves()
{
    if ((m_Flags & kOwnsCurves) != 0)
        delete[] m_Curves;
    m_Curves = nullptr;
}

// Puts the state back at its stop position with a small weight so that it can be sampled once
// more. RestoreAfterStopSample must follow, as its swap undoes this one. Setting the flag directly
// leaves the clock alone, unlike SetEnabled.
void AnimationState::PrepareStopSample()
{
    std::swap(m_WrappedTime, m_StopSampleTime);
    m_StopSampleWeight = m_Weight;
    m_Weight = 0.0001001f;
    SetFlag(kEnabled, true);
}

void AnimationState::RestoreAfterStopSample()
{
    std::swap(m_WrappedTime, m_StopSampleTime);
    m_Weight = m_StopSampleWeight;
    SetFlag(kEnabled, false);
}

// A clip refreshes the range and event flag of its states; null detaches them from it. Either way
// they are marked for a rebind.
void AnimationState::OnClipChanged(AnimationClip* clip, AnimationStateList& states)
{
    for (AnimationStateListNode* node = states.front(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_ClipRange = clip->GetRange();
            state.SetFlag(kHasEvents, !clip->GetEvents().empty());
        }
        else
        {
            state.m_Clip = nullptr;
            state.SetFlag(kHasEvents, false);
        }
        state.m_DirtyMask |= kRebind;
    }
    if (clip == nullptr)
        states.Reset();
}
