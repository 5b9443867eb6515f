#pragma once

// Game time. Once per frame the player loop calls TimeManager::Update, which advances the frame
// (dynamic) time by the real time elapsed, clamped to the maximum allowed timestep and scaled by
// the time scale; then it runs one fixed step for every StepFixedTime call that returns true.
// Readers of the current time see the active record: the fixed record inside a fixed step and
// the frame record otherwise.
//
// Main thread only; other subsystems read the fields without locks during the frame.

#include "Runtime/BaseClasses/GameManager.h"

// 1/dt when dt > 1e-5, else 1.
float CalcInvDeltaTime(float dt);

class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct TimeHolder
    {
        double m_CurFrameTime;
        double m_LastFrameTime;
        float m_DeltaTime;
        float m_SmoothDeltaTime;
        float m_SmoothingWeight;
        float m_InvDeltaTime;
    };

    explicit TimeManager(MemLabelId label);

    // Fixed inverse delta and smoothed delta follow the stored fixed timestep.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // Fixed timestep clamped to 1e-4..10; the maximum allowed timestep raised to it.
    void CheckConsistency() override;
    bool HasNoObjectReferences() const override { return true; }

    // Once per frame, from the player loop.
    virtual void Update();

    // True when a fixed step is due; the active record is then the fixed record.
    bool StepFixedTime();
    // True between a StepFixedTime that started a fixed step and the one that ended the steps.
    bool IsUsingFixedTimeStep() const { return m_InsideFixedStep; }
    // Advances the dynamic record to the given time and re-bases the zero time.
    void SetTime(double seconds);
    // Back to the start state.
    void ResetTime();
    void DidFinishLoadingLevel();
    // The next frame advances by a nominal step instead of the real time spent paused.
    void ResetTimeAfterPause();

    // Refuses values outside 0..100 (and NaN) with an error; the old value stays.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }

    void SetFixedDeltaTime(float dt);
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    void SetMaximumDeltaTime(float dt);
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }

    // What readers of the current time see.
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    const TimeHolder& GetActiveTime() const { return m_ActiveTime; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }
    const TimeHolder& GetFixedTime() const { return m_FixedTime; }

    int GetFrameCount() const { return m_FrameCount; }
    // Counted like the frame count; read by the fonts and GUI code.
    int GetRenderFrameCount() const { return m_RenderFrameCount; }

    // Real seconds since the last reset.
    double GetRealtime() const;

    // The clock real time is read from (seconds since start-up); GetTimeSinceStartup unless
    // replaced, e.g. by a driver that steps frames at a fixed rate. Null restores the default.
    typedef double (*RealtimeSource)();
    static void SetRealtimeSource(RealtimeSource source);
    static double GetRealtimeSinceStartup();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    void AdvanceDynamicTime(double time, bool rebaseZeroTime);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    bool m_InsideFixedStep = false;
    SInt32 m_FrameCount;
    SInt32 m_RenderFrameCount;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    float m_TimeScale;
    float m_MaximumTimestep;
};

void RegisterClass_TimeManager();
