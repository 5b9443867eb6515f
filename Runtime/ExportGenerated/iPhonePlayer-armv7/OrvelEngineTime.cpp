// Internal calls of OrvelEngine.Time: the time manager's clocks (zero without a time manager).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Input/TimeManager.h"

static float Time_Get_Custom_PropTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? (float)time->GetCurTime() : 0.0f;
}

static float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? (float)time->GetTimeSinceLevelLoad() : 0.0f;
}

static float Time_Get_Custom_PropDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

static float Time_Get_Custom_PropFixedDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

static float Time_Get_Custom_PropTimeScale()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetTimeScale() : 1.0f;
}

static void Time_Set_Custom_PropTimeScale(float value)
{
    if (TimeManager* time = GetTimeManager())
        time->SetTimeScale(value);
}

static SInt32 Time_Get_Custom_PropFrameCount()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

static float Time_Get_Custom_PropRealtimeSinceStartup()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? (float)time->GetRealtime() : 0.0f;
}

// The same reading at the clock's full precision, for timers that must not lose sub-millisecond
// steps after minutes of play (the float above resolves only tens of microseconds past 300 s).
static double Time_Get_Custom_PropPreciseRealtimeSinceStartup()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetRealtime() : 0.0;
}

static const InternalCallEntry kOrvelEngineTime_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_time", Time_Get_Custom_PropTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_timeSinceLevelLoad", Time_Get_Custom_PropTimeSinceLevelLoad),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_deltaTime", Time_Get_Custom_PropDeltaTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_fixedDeltaTime", Time_Get_Custom_PropFixedDeltaTime),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_timeScale", Time_Get_Custom_PropTimeScale),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::set_timeScale", Time_Set_Custom_PropTimeScale),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_frameCount", Time_Get_Custom_PropFrameCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup),
    ORVEL_INTERNAL_CALL("OrvelEngine.Time::get_preciseRealtimeSinceStartup", Time_Get_Custom_PropPreciseRealtimeSinceStartup),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineTime, kOrvelEngineTime_Calls);
