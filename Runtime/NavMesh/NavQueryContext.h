#pragma once
// The context handed to the crowd update: logging and phase timers, each behind an enabled byte
// that the crowd tests before it calls the timers.

class NavQueryContext
{
public:
    NavQueryContext() : m_LogEnabled(true), m_TimerEnabled(true) {}
    virtual ~NavQueryContext() {}
    virtual void ResetLog() {}
    virtual void Log(int /*category*/, const char* /*message*/, int /*length*/) {}
    virtual void ResetTimers() {}
    virtual void StartTimer(int /*label*/) {}
    virtual void StopTimer(int /*label*/) {}
    virtual int GetAccumulatedTime(int /*label*/) const { return -1; }

    bool m_LogEnabled;
    bool m_TimerEnabled;
};

// Crowd phase timer labels.
enum NavCrowdTimerLabel
{
    kNavTimerVelocityPlanning = 1,
    kNavTimerSampling = 2,
    kNavTimerProximity = 3,
    kNavTimerGrid = 4,
    kNavTimerNeighboursAndBoundaries = 5,
    kNavTimerRequestsAndTopology = 6,
    kNavTimerSteeringAndMovement = 7,
    kNavTimerIntegrationAndCollisions = 8
};
