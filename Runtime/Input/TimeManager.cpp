#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Utility.h"

namespace
{
    const float kNominalFrameTime = 0.02f;
    const float kMinimumFrameTime = 1e-5f;
    const float kMinimumFixedTimestep = 1e-4f;
    const float kMaximumFixedTimestep = 10.0f;
    const float kMaximumTimeScale = 100.0f;

    TimeManager::RealtimeSource gRealtimeSource = nullptr;

    void ClearTimeHolder(TimeManager::TimeHolder& holder)
    {
        std::memset(&holder, 0, sizeof(holder));
    }
}

float CalcInvDeltaTime(float dt)
{
    return dt > kMinimumFrameTime ? 1.0f / dt : 1.0f;
}

void TimeManager::SetRealtimeSource(RealtimeSource source)
{
    gRealtimeSource = source;
}

double TimeManager::GetRealtimeSinceStartup()
{
    return gRealtimeSource != nullptr ? gRealtimeSource() : GetTimeSinceStartup();
}

TimeManager::TimeManager(MemLabelId label)
    : GlobalGameManager(label)
{
    ClearTimeHolder(m_FixedTime);
    ClearTimeHolder(m_DynamicTime);
    ClearTimeHolder(m_ActiveTime);
    m_FixedTime.m_DeltaTime = kNominalFrameTime;
    m_FixedTime.m_SmoothDeltaTime = kNominalFrameTime;
    m_TimeScale = 1.0f;
    m_MaximumTimestep = 1.0f / 3.0f;
    ResetTime();
}

void TimeManager::ResetTime()
{
    m_DynamicTime.m_CurFrameTime = 0.0;
    m_DynamicTime.m_LastFrameTime = 0.0;
    m_DynamicTime.m_DeltaTime = kNominalFrameTime;
    m_DynamicTime.m_InvDeltaTime = 1.0f / kNominalFrameTime;
    m_DynamicTime.m_SmoothDeltaTime = 0.0f;
    m_DynamicTime.m_SmoothingWeight = 0.0f;

    m_FixedTime.m_CurFrameTime = 0.0;
    m_FixedTime.m_LastFrameTime = 0.0;
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;

    m_ActiveTime = m_DynamicTime;

    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = GetRealtimeSinceStartup();
    m_RealZeroTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::AdvanceDynamicTime(double time, bool rebaseZeroTime)
{
    TimeHolder& t = m_DynamicTime;
    t.m_LastFrameTime = t.m_CurFrameTime;
    t.m_CurFrameTime = time;
    t.m_DeltaTime = (float)(t.m_CurFrameTime - t.m_LastFrameTime);
    t.m_InvDeltaTime = CalcInvDeltaTime(t.m_DeltaTime);

    // Exponential smoothing with a bias correction, so the first value after a restart is the
    // delta itself.
    t.m_SmoothingWeight = t.m_SmoothingWeight * 0.8f + 0.2f;
    const float alpha = 0.2f / t.m_SmoothingWeight;
    t.m_SmoothDeltaTime = t.m_DeltaTime * alpha + (1.0f - alpha) * t.m_SmoothDeltaTime;

    m_ActiveTime = t;
    if (rebaseZeroTime)
        m_ZeroTime = GetRealtimeSinceStartup() - t.m_CurFrameTime;
}

void TimeManager::SetTime(double seconds)
{
    AdvanceDynamicTime(seconds, true);
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    const double current = m_DynamicTime.m_CurFrameTime;
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        SetTime(current + (double)(m_TimeScale * kNominalFrameTime));
        m_DynamicTime.m_SmoothingWeight = 0.0f;
        m_ActiveTime.m_SmoothingWeight = 0.0f;
        return;
    }

    const double now = GetRealtimeSinceStartup() - m_ZeroTime;
    const double elapsed = now - current;
    if (elapsed > (double)m_MaximumTimestep)
        SetTime(current + (double)(m_MaximumTimestep * m_TimeScale));
    else if (elapsed < (double)kMinimumFrameTime)
        SetTime(current + (double)(kMinimumFrameTime * m_TimeScale));
    else if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
        AdvanceDynamicTime(now, false);
    else
        SetTime(current + elapsed * (double)m_TimeScale);
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.m_CurFrameTime + (double)m_FixedTime.m_DeltaTime;
    if (m_DynamicTime.m_CurFrameTime < next && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_InsideFixedStep = false;
        return false;
    }

    m_InsideFixedStep = true;
    m_FixedTime.m_LastFrameTime = m_FixedTime.m_CurFrameTime;
    if (!m_FirstFixedFrameAfterReset)
        m_FixedTime.m_CurFrameTime = next;
    m_ActiveTime = m_FixedTime;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.m_CurFrameTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::ResetTimeAfterPause()
{
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // Written so that NaN fails the test too.
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::SetFixedDeltaTime(float dt)
{
    m_FixedTime.m_DeltaTime = dt;
    CheckConsistency();
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::SetMaximumDeltaTime(float dt)
{
    m_MaximumTimestep = dt;
    CheckConsistency();
}

double TimeManager::GetRealtime() const
{
    return GetRealtimeSinceStartup() - m_RealZeroTime;
}

void TimeManager::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    m_FixedTime.m_InvDeltaTime = 1.0f / m_FixedTime.m_DeltaTime;
    m_FixedTime.m_SmoothDeltaTime = m_FixedTime.m_DeltaTime;
}

void TimeManager::CheckConsistency()
{
    float& fixed = m_FixedTime.m_DeltaTime;
    // NaN becomes the lower bound as well.
    if (!(fixed >= kMinimumFixedTimestep))
        fixed = kMinimumFixedTimestep;
    if (fixed > kMaximumFixedTimestep)
        fixed = kMaximumFixedTimestep;
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.m_DeltaTime, "Fixed Timestep", kDebugOnlyField);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kDebugOnlyField);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kDebugOnlyField);
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

Object* TimeManager::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<TimeManager>(label);
}

void TimeManager::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(TimeManager), sizeof(TimeManager), &TimeManager::CreateInstance);
}

void RegisterClass_TimeManager()
{
    RegisterClassCallbacks(ClassID(TimeManager), &TimeManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(TimeManager);
