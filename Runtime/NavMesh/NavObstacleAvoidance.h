#pragma once
// Sampled velocity obstacles: scores candidate velocities around an agent's desired velocity
// against moving circles (neighbours, obstacles) and nearby wall segments and keeps the cheapest.
// Every circle carries a responsibility weight: the velocity tested against it is the candidate
// minus the agent's velocity moved towards the circle's by that weight (0 = the other keeps going
// as the agent does, 1 = the other is an obstacle that will not avoid). With nothing to avoid the
// desired velocity is returned as it is and no sample is scored.
//
// The query is filled and run per agent by the crowd on the main thread; it allocates only at Init.

class NavObstacleAvoidanceDebugData;

struct NavObstacleAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float weightGoal;
    float horizTime;
    unsigned char gridSize;
    unsigned char adaptiveDivs;
    unsigned char adaptiveRings;
    unsigned char adaptiveDepth;
};

struct NavObstacleCircle
{
    float p[3];
    float vel[3];
    float rad;
    float weight;
    float dvel[3];
    float dp[3];
    float np[3];
};

struct NavObstacleSegment
{
    float p[3];
    float q[3];
    bool touch;
};

class NavObstacleAvoidanceDebugData
{
public:
    NavObstacleAvoidanceDebugData();
    ~NavObstacleAvoidanceDebugData();
    bool Init(int maxSamples);
    void Reset() { m_SampleCount = 0; }
    void AddSample(const float* vel, float sampleSize, float penalty, float desiredPenalty, float currentPenalty,
        float sidePenalty, float impactPenalty);
    int GetSampleCount() const { return m_SampleCount; }
    const float* GetSampleVelocity(int i) const { return &m_Vel[i * 3]; }
    float GetSampleSize(int i) const { return m_Size[i]; }
    float GetSamplePenalty(int i) const { return m_Penalty[i]; }
    float GetSampleDesiredVelocityPenalty(int i) const { return m_DesiredPenalty[i]; }
    float GetSampleCurrentVelocityPenalty(int i) const { return m_CurrentPenalty[i]; }
    float GetSampleSidePenalty(int i) const { return m_SidePenalty[i]; }
    float GetSampleTimeOfImpactPenalty(int i) const { return m_ImpactPenalty[i]; }

private:
    void Free();
    int m_SampleCount;
    int m_MaxSamples;
    float* m_Vel;
    float* m_Size;
    float* m_Penalty;
    float* m_DesiredPenalty;
    float* m_CurrentPenalty;
    float* m_SidePenalty;
    float* m_ImpactPenalty;
};

class NavObstacleAvoidanceQuery
{
public:
    NavObstacleAvoidanceQuery();
    ~NavObstacleAvoidanceQuery();
    NavObstacleAvoidanceQuery(const NavObstacleAvoidanceQuery&) = delete;
    NavObstacleAvoidanceQuery& operator=(const NavObstacleAvoidanceQuery&) = delete;

    bool Init(int maxCircles, int maxSegments);
    void Reset() { m_CircleCount = m_SegmentCount = 0; }
    void AddCircle(const float* pos, float radius, float weight, const float* vel, const float* desiredVel);
    void AddSegment(const float* p, const float* q);

    int SampleVelocityGrid(const float* pos, float radius, float maxSpeed, const float* vel, const float* desiredVel,
        const float* goal, float* newVel, const NavObstacleAvoidanceParams* params,
        NavObstacleAvoidanceDebugData* debug = nullptr);
    int SampleVelocityAdaptive(const float* pos, float radius, float maxSpeed, const float* vel,
        const float* desiredVel, const float* goal, float* newVel, const NavObstacleAvoidanceParams* params,
        NavObstacleAvoidanceDebugData* debug = nullptr);

    int GetCircleCount() const { return m_CircleCount; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const NavObstacleCircle* GetCircle(int i) const { return &m_Circles[i]; }
    const NavObstacleSegment* GetSegment(int i) const { return &m_Segments[i]; }

    // The score of one candidate after Prepare (exposed for tests of the penalty terms).
    float ProcessSample(const float* vcand, float cs, const float* pos, float rad, const float* vel, const float* dvel,
        const float* goal, NavObstacleAvoidanceDebugData* debug);
    // Starts a sampling: false (with newVel set) when the samplers return at once.
    bool BeginSampling(const float* pos, float maxSpeed, const float* desiredVel, float* newVel,
        const NavObstacleAvoidanceParams* params, NavObstacleAvoidanceDebugData* debug);

private:
    void Prepare(const float* pos, const float* desiredVel);

    NavObstacleAvoidanceParams m_Params;
    float m_InvHorizTime;
    float m_InvVmax;
    int m_MaxCircles;
    int m_CircleCount;
    NavObstacleCircle* m_Circles;
    int m_MaxSegments;
    int m_SegmentCount;
    NavObstacleSegment* m_Segments;
};
