#pragma once
// The crowd: many agents moving over one navigation mesh. It owns the agents' records with their
// corridors and wall boundaries, the move requests waiting for paths, the path queue, the
// proximity grid, the avoidance sampler and a few obstacle records; NavMeshManager creates it when
// a mesh loads and steps it once per frame, NavMeshAgent components steer their slots through it.
//
// Agent slots are indices into one growable array: growing copies the records (so no pointer into
// the array survives a Grow) and never shrinks until Purge. Steps visit the active agents in slot
// order, which keeps a scenario's result bit-identical from run to run. Main thread only; nothing
// allocates inside Update except what the path queue keeps per entry.

#include <cstdint>

#include "Runtime/NavMesh/NavObstacleAvoidance.h"
#include "Runtime/NavMesh/NavPathCorridor.h"
#include "Runtime/NavMesh/NavQueryContext.h"

enum
{
    kCrowdMaxNeighbours = 8,
    kCrowdMaxCorners = 4,
    kCrowdMaxObstacleAvoidanceParams = 8,
    kCrowdMaxPath = 256,
    kCrowdMaxTempPath = 32
};

enum NavCrowdUpdateFlags
{
    kCrowdAnticipateTurns = 0x1,
    kCrowdObstacleAvoidance = 0x2,
    kCrowdSeparation = 0x4,
    kCrowdOptimizeVisibility = 0x8,
    kCrowdOptimizeTopology = 0x10,
    kCrowdAutoTraverseOffMeshLink = 0x20,
    kCrowdAutoBraking = 0x40
};

enum NavCrowdAgentState
{
    kCrowdAgentStateIdle = 0,
    kCrowdAgentStateWalking = 1,
    kCrowdAgentStateOffMesh = 2,
    kCrowdAgentStateWaitingOffMesh = 3
};

enum NavMoveRequestState
{
    kMoveRequestFailed = 0,
    kMoveRequestDone = 1,
    kMoveRequestRequesting = 2,
    kMoveRequestWaitingForPath = 3,
    kMoveRequestAdjusting = 4
};

struct NavCrowdNeighbour
{
    int idx;
    float dist;  // time to contact
};

struct NavCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority;  // larger = more important
    unsigned char updateFlags;
    unsigned char obstacleAvoidanceType;
    std::uint32_t walkableMask;
};

struct NavCrowdAgent
{
    NavPathCorridor corridor;
    NavLocalBoundary boundary;
    NavCrowdAgentParams params;
    NavCrowdNeighbour neis[kCrowdMaxNeighbours];
    int neiCount;
    NavPolyRef cornerPolys[kCrowdMaxCorners];
    float cornerVerts[kCrowdMaxCorners * 3];
    unsigned char cornerFlags[kCrowdMaxCorners];
    int cornerCount;
    float npos[3];
    float disp[3];
    float dvel[3];
    float vel[3];
    float nvel[3];
    float avel[3];
    float previousPos[3];  // the position before the last step (for the actual velocity)
    float topologyOptTime;
    float desiredSpeed;
    unsigned char state;
    unsigned char active;
    unsigned char stopped;
    unsigned char braking;
    unsigned char requestPending;
};

struct NavCrowdOffMeshAnim
{
    float initPos[3];
    float startPos[3];
    float endPos[3];
    NavPolyRef polyRef;
    float t;
    float tmax;
};

struct NavMoveRequest
{
    unsigned char state;
    int idx;
    NavPolyRef ref;
    float pos[3];
    NavPathQueueRef pathqRef;
    NavPolyRef aref;
    float apos[3];
    NavPolyRef temp[kCrowdMaxTempPath];
    int ntemp;
};

struct NavCrowdObstacle
{
    float pos[3];
    float vel[3];
    float radius;
    float height;
};

struct NavCrowdDebugInfo
{
    int idx;
    NavObstacleAvoidanceDebugData* vod;
};

class NavCrowd
{
public:
    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    bool Init(int initialCapacity, float maxAgentRadius, const NavMeshData* mesh, int maxIterationsPerUpdate);
    void Purge();

    int AddAgent(const float* pos, const NavCrowdAgentParams& params);
    void RemoveAgent(int idx);
    const NavCrowdAgent* GetAgent(int idx) const;
    NavCrowdAgent* GetEditableAgent(int idx);
    const NavQueryFilter* GetAgentFilter(int idx) const;
    int GetAgentCapacity() const { return m_MaxAgents; }
    void UpdateAgentParams(int idx, const NavCrowdAgentParams& params);
    void SetAgentAreaCosts(int idx, const float* costs, int count);
    bool RequestMoveTarget(int idx, NavPolyRef ref, const float* pos);
    bool AdjustMoveTarget(int idx, NavPolyRef ref, const float* pos);
    void SetAgentStopped(int idx, bool stopped);
    float GetRemainingDistance(int idx);

    const NavObstacleAvoidanceParams* GetObstacleAvoidanceParams(int i) const;
    void SetObstacleAvoidanceParams(int i, const NavObstacleAvoidanceParams& params);
    int GetActiveAgents(NavCrowdAgent** agents, int maxAgents);

    // Obstacle records (fixed capacity); -1 when full.
    int AddObstacle(const float* pos, const float* vel, float radius, float height);
    void RemoveObstacle(int i);
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }

    void Update(float dt, NavCrowdDebugInfo* debug, NavQueryContext* context);

    const float* GetQueryExtents() const { return m_Ext; }
    int GetVelocitySampleCount() const { return m_VelocitySampleCount; }
    int GetMoveRequestCount() const { return m_MoveRequestCount; }
    const NavMoveRequest* GetMoveRequest(int i) const { return i >= 0 && i < m_MoveRequestCount ? &m_MoveRequests[i] : nullptr; }
    const NavProximityGrid* GetGrid() const { return m_Grid; }
    const NavPathQueue* GetPathQueue() const { return &m_PathQueue; }
    const NavMeshQuery* GetNavMeshQuery() const { return m_NavQuery; }
    NavMeshQuery* GetNavMeshQuery() { return m_NavQuery; }
    const NavCrowdOffMeshAnim* GetOffMeshAnim(int idx) const;

private:
    bool Grow(int capacity);
    NavMoveRequest* FindRequest(int idx);
    // The agent's request, or a new zeroed one in the given state (null when the array is full).
    NavMoveRequest* FindOrAppendRequest(int idx, unsigned char newState);
    void UpdateMoveRequests(float dt);
    void UpdateTopologyOptimization(NavCrowdAgent** agents, int nagents, float dt);
    // The phases of Update, in their order (NavCrowdUpdate.cpp).
    void UpdateProximityGrid(NavCrowdAgent** agents, int nagents);
    void UpdateNeighbours(NavCrowdAgent** agents, int nagents);
    void UpdateBoundaries(NavCrowdAgent** agents, int nagents);
    void UpdateCorners(NavCrowdAgent** agents, int nagents);
    void CheckPathValidity(NavCrowdAgent** agents, int nagents);
    void TriggerOffMeshConnections(NavCrowdAgent** agents, int nagents);
    void UpdateSteering(NavCrowdAgent** agents, int nagents, float dt);
    void PlanVelocities(NavCrowdAgent** agents, int nagents, NavCrowdDebugInfo* debug, NavQueryContext* context);
    void IntegrateAndCollide(NavCrowdAgent** agents, int nagents, float dt);
    void UpdateMovement(NavCrowdAgent** agents, int nagents, float dt);
    void FindNeighbours(NavCrowdAgent** agents, int nagents, int activeIndex);
    float DistanceToGoal(const NavCrowdAgent& agent, float range) const;
    int AgentIndex(const NavCrowdAgent* agent) const { return (int)(agent - m_Agents); }
    void StartTimer(NavQueryContext* context, int label) const;
    void StopTimer(NavQueryContext* context, int label) const;

    int m_MaxAgents;
    int m_MaxIterationsPerUpdate;
    NavCrowdAgent* m_Agents;
    NavCrowdAgent** m_ActiveAgents;
    NavCrowdOffMeshAnim* m_AgentAnims;
    NavQueryFilter* m_Filters;
    NavPathQueue m_PathQueue;
    NavObstacleAvoidanceParams m_ObstacleQueryParams[kCrowdMaxObstacleAvoidanceParams];
    NavObstacleAvoidanceQuery* m_ObstacleQuery;
    NavProximityGrid* m_Grid;
    NavPolyRef* m_PathResult;
    int m_MaxPathResult;
    int m_ObstacleCapacity;
    int m_ObstacleCount;
    unsigned char* m_ObstacleInUse;
    NavCrowdObstacle* m_Obstacles;
    float m_Ext[3];
    int m_VelocitySampleCount;
    NavMoveRequest* m_MoveRequests;
    int m_MoveRequestCount;
    NavMeshQuery* m_NavQuery;
    const NavMeshData* m_Mesh;
};
