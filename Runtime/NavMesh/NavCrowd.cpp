/*
 * Keeps a pool of crowd agents in parallel arrays that share one slot index, and turns their move
 * requests into polygon corridors on a navigation mesh. Init has to succeed before agents are
 * added; AddAgent then takes a free slot, or enlarges the pool through Grow, and snaps the agent
 * to the mesh. RequestMoveTarget and AdjustMoveTarget only record the wish in a request list, tied
 * to the agent by its index and its requestPending flag. UpdateMoveRequests does the work later:
 * it queues path searches, polls them and joins finished paths to the corridors. Growth moves the
 * agent records, so an index outlives it but a pointer to an agent does not.
 */
#include "Runtime/NavMesh/NavCrowd.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMath.h"

using namespace nav;

namespace
{
// Returns raw memory with no constructors run, so callers clear or construct the elements
// themselves. A count of 0 still asks for one element, which leaves null to mean a failed
// allocation only.
template<class T>
T* AllocateArray(int count)
{
    return (T*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(T) * (count > 0 ? count : 1));
}

// Keeps the type a valid index for the avoidance parameter table: with N entries, a type of N or
// more becomes N - 1. The type is unsigned, so no lower bound is needed.
unsigned char ClampAvoidanceType(unsigned char type)
{
    return type < kCrowdMaxObstacleAvoidanceParams ? type : (unsigned char)(kCrowdMaxObstacleAvoidanceParams - 1);
}
}  // namespace

// Zero counts and null pointers form the empty state that Purge also restores, so Init or the
// destructor can call Purge on a crowd that was never set up.
NavCrowd::NavCrowd()
    : m_MaxAgents(0), m_MaxIterationsPerUpdate(0), m_Agents(nullptr), m_ActiveAgents(nullptr), m_AgentAnims(nullptr),
      m_Filters(nullptr), m_ObstacleQuery(nullptr), m_Grid(nullptr), m_PathResult(nullptr), m_MaxPathResult(0),
      m_ObstacleCapacity(0), m_ObstacleCount(0), m_ObstacleInUse(nullptr), m_Obstacles(nullptr),
      m_VelocitySampleCount(0), m_MoveRequests(nullptr), m_MoveRequestCount(0), m_NavQuery(nullptr), m_Mesh(nullptr)
{
    Set(m_Ext, 0, 0, 0);
    std::memset(m_ObstacleQueryParams, 0, sizeof(m_ObstacleQueryParams));
}

NavCrowd::~NavCrowd() { Purge(); }

// Returns the crowd to its empty state. Init calls it first, so a crowd can be initialised again
// for another mesh; agents, requests and obstacles are lost then.
void NavCrowd::Purge()
{
    // Grow constructs the agents in place inside raw memory, so their destructors have to be
    // called by hand before the block is freed. Slots without an active agent were constructed too
    // and are included.
    for (int i = 0; i < m_MaxAgents; ++i)
        m_Agents[i].~NavCrowdAgent();
    ORVEL_FREE(kMemNavigation, m_Agents);
    ORVEL_FREE(kMemNavigation, m_ActiveAgents);
    ORVEL_FREE(kMemNavigation, m_AgentAnims);
    ORVEL_FREE(kMemNavigation, m_Filters);
    ORVEL_FREE(kMemNavigation, m_MoveRequests);
    ORVEL_FREE(kMemNavigation, m_PathResult);
    ORVEL_FREE(kMemNavigation, m_ObstacleInUse);
    ORVEL_FREE(kMemNavigation, m_Obstacles);
    ORVEL_DELETE(m_Grid, kMemNavigation);
    ORVEL_DELETE(m_ObstacleQuery, kMemNavigation);
    ORVEL_DELETE(m_NavQuery, kMemNavigation);
    m_Agents = nullptr;
    m_ActiveAgents = nullptr;
    m_AgentAnims = nullptr;
    m_Filters = nullptr;
    m_MoveRequests = nullptr;
    m_PathResult = nullptr;
    m_ObstacleInUse = nullptr;
    m_Obstacles = nullptr;
    m_Grid = nullptr;
    m_ObstacleQuery = nullptr;
    m_NavQuery = nullptr;
    m_MaxAgents = 0;
    m_MoveRequestCount = 0;
    m_MaxPathResult = 0;
    m_ObstacleCapacity = 0;
    m_ObstacleCount = 0;
    // The mesh is borrowed, not owned: the pointer is dropped and the mesh itself is left alone.
    m_Mesh = nullptr;
}

// Builds the parts in order of dependence and returns false at the first one that is required and
// cannot be made. An initial capacity of 0 is accepted: Grow then has nothing to do, and the first
// AddAgent creates the slots.
bool NavCrowd::Init(int initialCapacity, float maxAgentRadius, const NavMeshData* mesh, int maxIterationsPerUpdate)
{
    Purge();
    m_Mesh = mesh;
    m_MaxIterationsPerUpdate = maxIterationsPerUpdate;
    // Half-size of the box in which AddAgent looks for the nearest polygon. A largest radius of
    // 0.5 gives 1.0, 0.75, 1.0, so a start position further from the mesh than that is refused.
    Set(m_Ext, maxAgentRadius * 2.0f, maxAgentRadius * 1.5f, maxAgentRadius * 2.0f);

    m_ObstacleQuery = ORVEL_NEW(NavObstacleAvoidanceQuery, kMemNavigation)();
    if (!m_ObstacleQuery->Init(kCrowdMaxNeighbours, NavLocalBoundary::kMaxLocalSegs))
        return false;
    // The entries all start with the same settings; callers make them differ through
    // SetObstacleAvoidanceParams. A later Init overwrites such changes.
    for (int i = 0; i < kCrowdMaxObstacleAvoidanceParams; ++i)
    {
        NavObstacleAvoidanceParams& params = m_ObstacleQueryParams[i];
        std::memset(&params, 0, sizeof(params));
        params.velBias = 0.7f;
        params.weightDesVel = 0.2f;
        params.weightCurVel = 0.1f;
        params.weightSide = 0.8f;
        params.weightToi = 1.0f;
        params.weightGoal = 0.0f;
        params.horizTime = 2.0f;
        params.gridSize = 0;
        params.adaptiveDivs = 7;
        params.adaptiveRings = 3;
        params.adaptiveDepth = 3;
    }
    // One limit serves both the result buffer and the path queue, so a path the queue finishes
    // fits the buffer it is copied into.
    m_MaxPathResult = kCrowdMaxPath;
    m_PathResult = AllocateArray<NavPolyRef>(m_MaxPathResult);
    if (!m_PathResult)
        return false;
    if (!m_PathQueue.Init(m_MaxPathResult, 4096, mesh))
        return false;
    // Has to be settled before Grow runs at the end, because Grow counts the obstacle slots when
    // it sizes the proximity grid.
    m_ObstacleCapacity = 4;
    m_ObstacleInUse = AllocateArray<unsigned char>(m_ObstacleCapacity);
    m_Obstacles = AllocateArray<NavCrowdObstacle>(m_ObstacleCapacity);
    // Missing obstacle storage does not fail Init. The capacity becomes 0, and AddObstacle then
    // finds no slot and returns -1.
    if (!m_ObstacleInUse || !m_Obstacles)
        m_ObstacleCapacity = 0;
    else
        std::memset(m_ObstacleInUse, 0, m_ObstacleCapacity);
    m_NavQuery = ORVEL_NEW(NavMeshQuery, kMemNavigation)();
    if (NavStatusFailed(m_NavQuery->Init(mesh, 512)))
        return false;
    return Grow(initialCapacity);
}

// Raises the number of agent slots; it never shrinks them. Existing agents keep their indices, but
// their addresses change, so pointers from GetAgent, GetEditableAgent or GetActiveAgents must be
// fetched again afterwards.
bool NavCrowd::Grow(int capacity)
{
    if (capacity <= m_MaxAgents)
        return true;
    // The new arrays are all obtained before an old one is touched, so a failed allocation leaves
    // the crowd working at its former capacity.
    NavCrowdAgent* agents = AllocateArray<NavCrowdAgent>(capacity);
    NavMoveRequest* requests = AllocateArray<NavMoveRequest>(capacity);
    NavCrowdOffMeshAnim* anims = AllocateArray<NavCrowdOffMeshAnim>(capacity);
    NavQueryFilter* filters = AllocateArray<NavQueryFilter>(capacity);
    NavCrowdAgent** active = AllocateArray<NavCrowdAgent*>(capacity);
    if (!agents || !requests || !anims || !filters || !active)
    {
        ORVEL_FREE(kMemNavigation, agents);
        ORVEL_FREE(kMemNavigation, requests);
        ORVEL_FREE(kMemNavigation, anims);
        ORVEL_FREE(kMemNavigation, filters);
        ORVEL_FREE(kMemNavigation, active);
        return false;
    }
    // An agent's grid rectangle is never wider than a cell, so it covers at most 2 x 2 cells.
    NavProximityGrid* grid = ORVEL_NEW(NavProximityGrid, kMemNavigation)();
    // With 4 agent slots and 4 obstacle slots this makes room for (4 + 4) * 4 = 32 entries.
    if (grid->Init((capacity + m_ObstacleCapacity) * 4))
    {
        ORVEL_DELETE(m_Grid, kMemNavigation);
        m_Grid = grid;
    }
    else
        ORVEL_DELETE(grid, kMemNavigation);

    // The records move: their corridors keep their path storage.
    if (m_MaxAgents > 0)
    {
        // A byte copy hands each corridor's storage to the new record. The old block is therefore
        // freed below without running destructors, which would release storage the new records
        // still use.
        std::memcpy((void*)agents, (const void*)m_Agents, sizeof(NavCrowdAgent) * m_MaxAgents);
        // Only the requests in use are copied; FindOrAppendRequest clears a record before it is
        // first used. The active agent list is not copied at all.
        std::memcpy((void*)requests, (const void*)m_MoveRequests, sizeof(NavMoveRequest) * m_MoveRequestCount);
        std::memcpy((void*)anims, (const void*)m_AgentAnims, sizeof(NavCrowdOffMeshAnim) * m_MaxAgents);
        std::memcpy((void*)filters, (const void*)m_Filters, sizeof(NavQueryFilter) * m_MaxAgents);
    }
    ORVEL_FREE(kMemNavigation, m_Agents);
    ORVEL_FREE(kMemNavigation, m_MoveRequests);
    ORVEL_FREE(kMemNavigation, m_AgentAnims);
    ORVEL_FREE(kMemNavigation, m_Filters);
    ORVEL_FREE(kMemNavigation, m_ActiveAgents);
    // Only the added slots are set up; the ones below the old capacity hold the records just
    // moved.
    for (int i = m_MaxAgents; i < capacity; ++i)
    {
        std::memset((void*)&agents[i], 0, sizeof(NavCrowdAgent));
        new (&agents[i]) NavCrowdAgent();
        agents[i].boundary.Reset();
        agents[i].active = 0;
        std::memset((void*)&anims[i], 0, sizeof(NavCrowdOffMeshAnim));
        new (&filters[i]) NavQueryFilter();
    }
    m_Agents = agents;
    m_MoveRequests = requests;
    m_AgentAnims = anims;
    m_Filters = filters;
    m_ActiveAgents = active;
    m_MaxAgents = capacity;
    return true;
}

const NavObstacleAvoidanceParams* NavCrowd::GetObstacleAvoidanceParams(int i) const
{
    return i >= 0 && i < kCrowdMaxObstacleAvoidanceParams ? &m_ObstacleQueryParams[i] : nullptr;
}

void NavCrowd::SetObstacleAvoidanceParams(int i, const NavObstacleAvoidanceParams& params)
{
    if (i >= 0 && i < kCrowdMaxObstacleAvoidanceParams)
        m_ObstacleQueryParams[i] = params;
}

// An index inside the pool yields a record even when no agent occupies the slot, so callers that
// care have to check the active flag.
const NavCrowdAgent* NavCrowd::GetAgent(int idx) const
{
    return idx >= 0 && idx < m_MaxAgents ? &m_Agents[idx] : nullptr;
}

NavCrowdAgent* NavCrowd::GetEditableAgent(int idx)
{
    return idx >= 0 && idx < m_MaxAgents ? &m_Agents[idx] : nullptr;
}

const NavQueryFilter* NavCrowd::GetAgentFilter(int idx) const
{
    return idx >= 0 && idx < m_MaxAgents ? &m_Filters[idx] : nullptr;
}

const NavCrowdOffMeshAnim* NavCrowd::GetOffMeshAnim(int idx) const
{
    return idx >= 0 && idx < m_MaxAgents ? &m_AgentAnims[idx] : nullptr;
}

// Returns the slot index that the other methods take, or -1 when the crowd is not initialised,
// memory runs out or no polygon is near enough. The lowest free slot is reused first, so an index
// may later stand for a different agent.
int NavCrowd::AddAgent(const float* pos, const NavCrowdAgentParams& params)
{
    if (!m_NavQuery || !m_Mesh)
        return -1;
    int idx = -1;
    for (int i = 0; i < m_MaxAgents; ++i)
        if (!m_Agents[i].active)
        {
            idx = i;
            break;
        }
    if (idx == -1)
    {
        // The first slot added by growth has the old capacity as its index. A pool of 4 full slots
        // grows to 8 and the new agent gets index 4; an empty pool grows to 4 and it gets index 0.
        const int first = m_MaxAgents;
        if (!Grow(m_MaxAgents > 0 ? m_MaxAgents * 2 : 4))
            return -1;
        idx = first;
    }
    // The search uses a temporary filter with the new agent's mask, so a refused agent leaves the
    // slot's own filter unchanged.
    NavQueryFilter filter;
    filter.m_IncludeFlags = params.walkableMask;
    float nearest[3];
    NavPolyRef ref = 0;
    m_NavQuery->FindNearestPoly(pos, m_Ext, &filter, &ref, nearest);
    if (!ref)
        return -1;
    // Taken only after the possible Grow above, which would have moved the record.
    NavCrowdAgent& agent = m_Agents[idx];
    // RemoveAgent frees the corridor's storage, so a reused slot needs it set up again before
    // Reset can place the agent in it.
    if (!agent.corridor.Init(kCrowdMaxPath, m_Mesh))
        return -1;
    agent.corridor.Reset(ref, nearest);
    agent.boundary.Reset();
    agent.params = params;
    agent.params.obstacleAvoidanceType = ClampAvoidanceType(params.obstacleAvoidanceType);
    m_Filters[idx].m_IncludeFlags = params.walkableMask;
    agent.neiCount = 0;
    agent.cornerCount = 0;
    Set(agent.disp, 0, 0, 0);
    Set(agent.dvel, 0, 0, 0);
    Set(agent.vel, 0, 0, 0);
    Set(agent.nvel, 0, 0, 0);
    Set(agent.avel, 0, 0, 0);
    agent.topologyOptTime = 0;
    agent.desiredSpeed = 0;
    Copy(agent.npos, nearest);
    agent.state = kCrowdAgentStateIdle;
    agent.active = 1;
    agent.stopped = 0;
    agent.braking = 0;
    // A request left over from the slot's former agent may still be listed. With this flag at 0,
    // UpdateMoveRequests discards it instead of steering the new agent.
    agent.requestPending = 0;
    std::memset(&m_AgentAnims[idx], 0, sizeof(NavCrowdOffMeshAnim));
    return idx;
}

void NavCrowd::RemoveAgent(int idx)
{
    if (idx < 0 || idx >= m_MaxAgents || !m_Agents[idx].active)
        return;
    NavCrowdOffMeshAnim& anim = m_AgentAnims[idx];
    NavCrowdAgent& agent = m_Agents[idx];
    // A set polyRef means the agent holds an off-mesh connection. It is released here, otherwise
    // the connection would stay marked as occupied with nobody on it.
    if (anim.polyRef)
    {
        if (m_Mesh)
            const_cast<NavMeshData*>(m_Mesh)->SetOffMeshConnectionOccupied(anim.polyRef, false);
        std::memset(&anim, 0, sizeof(anim));
        agent.state = kCrowdAgentStateWalking;
    }
    // The slot is free from here on. A request of this agent stays listed until UpdateMoveRequests
    // sees the inactive slot and drops it.
    agent.active = 0;
    agent.corridor.Free();
}

NavMoveRequest* NavCrowd::FindRequest(int idx)
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
        if (m_MoveRequests[i].idx == idx)
            return &m_MoveRequests[i];
    return nullptr;
}

// Keeps the list at no more than one request per agent by searching before appending. The new
// state applies only to an appended record; an existing one keeps its state, and the caller
// decides whether to change it.
NavMoveRequest* NavCrowd::FindOrAppendRequest(int idx, unsigned char newState)
{
    if (NavMoveRequest* request = FindRequest(idx))
        return request;
    if (m_MoveRequestCount >= m_MaxAgents)
        return nullptr;
    NavMoveRequest* request = &m_MoveRequests[m_MoveRequestCount++];
    std::memset(request, 0, sizeof(*request));
    request->idx = idx;
    request->state = newState;
    return request;
}

void NavCrowd::UpdateAgentParams(int idx, const NavCrowdAgentParams& params)
{
    if (idx < 0 || idx >= m_MaxAgents)
        return;
    NavCrowdAgent& agent = m_Agents[idx];
    const bool maskChanged = agent.params.walkableMask != params.walkableMask;
    agent.params = params;
    agent.params.obstacleAvoidanceType = ClampAvoidanceType(params.obstacleAvoidanceType);
    if (!maskChanged)
        return;
    // The filter holds its own copy of the mask and has to follow the parameters, since path
    // searches and corridor calls read the filter.
    m_Filters[idx].m_IncludeFlags = params.walkableMask;
    // A route found under the old mask may cross polygons that are now excluded. An agent resting
    // in a single polygon with no corners ahead has no such route, so its corridor is left as it
    // is.
    if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.MarkStale();
    // A search still under way was started with the old mask too, so the queue is told to
    // invalidate it.
    if (agent.requestPending)
        if (NavMoveRequest* request = FindRequest(idx))
            m_PathQueue.Invalidate(request->pathqRef);
}

void NavCrowd::SetAgentAreaCosts(int idx, const float* costs, int count)
{
    if (idx < 0 || idx >= m_MaxAgents || !costs)
        return;
    // Costs beyond the known areas are ignored; a shorter list changes only the first areas and
    // leaves the others at their present cost.
    const int n = count < kNavAreaCount ? count : kNavAreaCount;
    for (int i = 0; i < n; ++i)
        m_Filters[idx].m_AreaCost[i] = costs[i];
}

// Records a new target, replacing the agent's earlier one if that is still pending. True means
// only that the request was accepted; the path is searched for in UpdateMoveRequests, and its
// failure shows up there.
bool NavCrowd::RequestMoveTarget(int idx, NavPolyRef ref, const float* pos)
{
    if (idx < 0 || idx >= m_MaxAgents || !ref)
        return false;
    NavMoveRequest* request = FindOrAppendRequest(idx, kMoveRequestRequesting);
    if (!request)
        return false;
    request->ref = ref;
    Copy(request->pos, pos);
    request->pathqRef = 0;
    request->state = kMoveRequestRequesting;
    // The trail of polygons the target has moved through starts afresh with the target's own
    // polygon. Later adjustments extend it while the search runs.
    request->temp[0] = ref;
    request->ntemp = 1;
    NavCrowdAgent& agent = m_Agents[idx];
    // An agent crossing an off-mesh connection keeps that state; the request waits in the list
    // regardless.
    if (agent.state != kCrowdAgentStateOffMesh)
        agent.state = kCrowdAgentStateWalking;
    agent.requestPending = 1;
    return true;
}

// Moves the target without asking for a new path. With no request pending, the adjusting state
// makes UpdateMoveRequests move the corridor's end directly; with one pending, only the adjusted
// position is noted and the request's state stays.
bool NavCrowd::AdjustMoveTarget(int idx, NavPolyRef ref, const float* pos)
{
    if (idx < 0 || idx >= m_MaxAgents || !ref)
        return false;
    NavMoveRequest* request = FindOrAppendRequest(idx, kMoveRequestAdjusting);
    if (!request)
        return false;
    request->aref = ref;
    Copy(request->apos, pos);
    NavCrowdAgent& agent = m_Agents[idx];
    if (agent.state != kCrowdAgentStateOffMesh)
        agent.state = kCrowdAgentStateWalking;
    agent.requestPending = 1;
    return true;
}

void NavCrowd::SetAgentStopped(int idx, bool stopped)
{
    if (idx >= 0 && idx < m_MaxAgents)
        m_Agents[idx].stopped = stopped ? 1 : 0;
}

// Sums the way from the agent through the corners to the target: 3 to the first corner and 4 on to
// the end gives 7. FLT_MAX marks a bad index or an uninitialised crowd, INFINITY a distance that
// cannot be told at present.
float NavCrowd::GetRemainingDistance(int idx)
{
    if (idx < 0 || idx >= m_MaxAgents || !m_NavQuery)
        return FLT_MAX;
    const NavCrowdAgent& agent = m_Agents[idx];
    if (agent.state == kCrowdAgentStateOffMesh)
        return INFINITY;
    float verts[kCrowdMaxCorners * 3];
    unsigned char flags[kCrowdMaxCorners];
    NavPolyRef polys[kCrowdMaxCorners];
    const int n = agent.corridor.FindCorners(verts, flags, polys, kCrowdMaxCorners, m_NavQuery, &m_Filters[idx]);
    if (n > 0)
    {
        // Only a limited number of corners is fetched. If the last one is not the end of the path,
        // more route follows and the sum would be too short.
        if (!(flags[n - 1] & kStraightPathEnd))
            return INFINITY;
        float distance = Dist(agent.npos, &verts[0]);
        for (int i = 1; i < n; ++i)
            distance += Dist(&verts[(i - 1) * 3], &verts[i * 3]);
        return distance;
    }
    // No corners and a single polygon mean that agent and target share that polygon, so the direct
    // distance is the answer.
    if (agent.corridor.GetPathCount() == 1)
        return Dist(agent.npos, agent.corridor.GetTarget());
    return INFINITY;
}

// Packs pointers to the active agents without gaps, so a position in the output is not a slot
// index. Agents beyond maxAgents are left out.
int NavCrowd::GetActiveAgents(NavCrowdAgent** agents, int maxAgents)
{
    int n = 0;
    for (int i = 0; i < m_MaxAgents; ++i)
    {
        if (!m_Agents[i].active)
            continue;
        if (n < maxAgents)
            agents[n++] = &m_Agents[i];
    }
    return n;
}

int NavCrowd::AddObstacle(const float* pos, const float* vel, float radius, float height)
{
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (!m_ObstacleInUse[i])
        {
            m_ObstacleInUse[i] = 1;
            Copy(m_Obstacles[i].pos, pos);
            Copy(m_Obstacles[i].vel, vel);
            m_Obstacles[i].radius = radius;
            m_Obstacles[i].height = height;
            // The count is one past the highest used slot, not the number of obstacles, so a loop
            // up to it can meet free slots and has to check the in-use flags.
            if (i + 1 > m_ObstacleCount)
                m_ObstacleCount = i + 1;
            return i;
        }
    return -1;
}

void NavCrowd::RemoveObstacle(int i)
{
    if (i < 0 || i >= m_ObstacleCapacity)
        return;
    m_ObstacleInUse[i] = 0;
    // Trims free slots from the end only. With slots 0, 1 and 2 in use, removing 1 leaves the
    // count at 3; removing 2 afterwards brings it down to 1.
    while (m_ObstacleCount > 0 && !m_ObstacleInUse[m_ObstacleCount - 1])
        m_ObstacleCount--;
}

// ---------------------------------------------------------------------------------------------
// Move requests and topology

void NavCrowd::UpdateMoveRequests(float /*dt*/)
{
    const NavMeshData* mesh = m_Mesh;
    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        NavMoveRequest& request = m_MoveRequests[i];
        NavCrowdAgent& agent = m_Agents[request.idx];
        // The agent was removed, or its slot was taken by a new one, since the request was made.
        // Failing the request lets the last loop drop it.
        if (!agent.active || !agent.requestPending)
        {
            request.state = kMoveRequestFailed;
            continue;
        }
        if (request.aref)
        {
            // No search is involved here: the target slides along the corridor's end and the
            // request is finished at once.
            if (request.state == kMoveRequestAdjusting)
            {
                agent.corridor.MoveTargetPosition(request.apos, m_NavQuery, &m_Filters[request.idx]);
                request.state = kMoveRequestDone;
            }
            else
            {
                float result[3];
                const int kMaxVisited = 16;
                NavPolyRef visited[kMaxVisited];
                int nvisited = 0;
                // The path is still to come, so the wanted target itself slides over the mesh from
                // the last polygon of its trail. The polygons passed are merged into the trail, to
                // be joined to the path when it arrives.
                const NavStatus status = m_NavQuery->MoveAlongSurface(request.temp[request.ntemp - 1], request.pos,
                    request.apos, &m_Filters[request.idx], result, visited, &nvisited, kMaxVisited);
                if (NavStatusSucceed(status))
                {
                    request.ntemp =
                        MergeCorridorEndMoved(request.temp, request.ntemp, kCrowdMaxTempPath, visited, nvisited);
                    Copy(request.pos, result);
                }
            }
            request.aref = 0;
            Set(request.apos, 0, 0, 0);
        }
        if (request.state == kMoveRequestRequesting)
        {
            const NavPolyRef* path = agent.corridor.GetPath();
            if (agent.corridor.GetPathCount() <= 0)
                continue;
            request.pathqRef = m_PathQueue.Request(path[0], request.ref, agent.corridor.GetPos(), request.pos,
                &m_Filters[request.idx]);
            // Without a queue reference the request stays in the requesting state and is tried
            // again on the next call.
            if (request.pathqRef)
            {
                // Cuts the corridor to the agent's current polygon, with its own position as
                // target, so the old route is no longer followed while the new one is searched
                // for.
                agent.corridor.SetCorridor(agent.corridor.GetPos(), path, 1, false);
                request.state = kMoveRequestWaitingForPath;
            }
        }
    }

    // Runs between the two loops, so a search queued above can already be polled below in the same
    // call. The iteration limit bounds the search work for one call.
    m_PathQueue.Update(m_MaxIterationsPerUpdate);

    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        NavMoveRequest& request = m_MoveRequests[i];
        NavCrowdAgent& agent = m_Agents[request.idx];
        if (request.state != kMoveRequestWaitingForPath)
            continue;
        NavStatus status = m_PathQueue.GetRequestStatus(request.pathqRef);
        if (NavStatusFailed(status))
        {
            request.state = kMoveRequestFailed;
            agent.corridor.SetValid(false);
            continue;
        }
        // Neither failed nor finished: the request keeps waiting and is polled again on the next
        // call.
        if (!NavStatusSucceed(status))
            continue;
        int nres = 0;
        std::uint32_t stamp = 0;
        status = m_PathQueue.GetPathResult(request.pathqRef, m_PathResult, &nres, &stamp, m_MaxPathResult);
        agent.corridor.SetStamp(stamp);
        bool valid = nres > 0;
        // The target moved during the search, so its trail is merged into the end of the path. A
        // trail of one polygon means that it never moved.
        if (valid && request.ntemp > 1)
            nres = MergeCorridorEndMoved(m_PathResult, nres, m_MaxPathResult, request.temp, request.ntemp);
        const NavPolyRef* path = agent.corridor.GetPath();
        const int npath = agent.corridor.GetPathCount();
        // The search started from the one polygon the corridor was cut to, which is still the last
        // one if the agent has since moved on. A path starting elsewhere cannot be joined.
        if (valid && npath > 0 && m_PathResult[0] != path[npath - 1])
            valid = false;
        if (valid)
        {
            // The older corridor (all but its last polygon) goes in front of the result.
            if (npath > 1)
            {
                // Room for the polygons in front comes first; an overlong path loses its far end,
                // and the target is then pulled back to the last polygon kept.
                if ((npath - 1) + nres > m_MaxPathResult)
                    nres = m_MaxPathResult - (npath - 1);
                // The path shifts up before the front is filled. With corridor B, A and path A, C,
                // D it moves to index 1, then B goes in at 0, giving B, A, C, D. The ranges
                // overlap, hence memmove.
                std::memmove(m_PathResult + npath - 1, m_PathResult, sizeof(NavPolyRef) * nres);
                std::memcpy(m_PathResult, path, sizeof(NavPolyRef) * (npath - 1));
                nres += npath - 1;
            }
            float target[3];
            Copy(target, request.pos);
            // A partial or shortened path, or a target moved meanwhile, can end in another polygon
            // than the one requested. The target is then replaced by the closest point on that
            // last polygon.
            if (m_PathResult[nres - 1] != request.ref)
            {
                if (NavStatusFailed(m_NavQuery->ClosestPointOnPoly(m_PathResult[nres - 1], request.pos, target)))
                    valid = false;
            }
            if (valid)
            {
                agent.corridor.SetCorridor(target, m_PathResult, nres, NavStatusDetail(status, kNavPartialResult));
                agent.corridor.SetStamp(stamp);
                request.state = kMoveRequestDone;
            }
        }
        if (!valid)
            request.state = kMoveRequestFailed;
        (void)mesh;
    }

    // Finished requests leave; the rest keep their order.
    int kept = 0;
    // Compacts the list in place: done, waiting, failed, requesting becomes waiting, requesting.
    // Clearing requestPending tells the agent that nothing is outstanding.
    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        NavMoveRequest& request = m_MoveRequests[i];
        if (request.state == kMoveRequestFailed || request.state == kMoveRequestDone)
        {
            if (request.idx >= 0 && request.idx < m_MaxAgents)
                m_Agents[request.idx].requestPending = 0;
            continue;
        }
        if (kept != i)
            m_MoveRequests[kept] = request;
        kept++;
    }
    m_MoveRequestCount = kept;
}

// Spreads the cost of straightening routes over time by improving at most one corridor per call,
// that of the agent that has waited longest.
void NavCrowd::UpdateTopologyOptimization(NavCrowdAgent** agents, int nagents, float dt)
{
    const float kOptTimeThreshold = 0.5f;
    NavCrowdAgent* best = nullptr;
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent* agent = agents[i];
        // Corridors of fewer than three polygons are passed over, and their waiting time does not
        // advance.
        if (agent->state != kCrowdAgentStateWalking || !(agent->params.updateFlags & kCrowdOptimizeTopology) ||
            agent->corridor.GetPathCount() < 3)
            continue;
        agent->topologyOptTime += dt;
        // With waits of 0.6 and 0.7 the second agent is chosen and starts again from 0, while the
        // first keeps its time and competes on the next call. On a tie the earlier one in the list
        // wins.
        if (agent->topologyOptTime >= kOptTimeThreshold && (!best || agent->topologyOptTime > best->topologyOptTime))
            best = agent;
    }
    if (best)
    {
        // The loop index counts positions in the caller's list, so the filter has to be looked up
        // by the agent's slot index.
        best->corridor.OptimizePathTopology(m_NavQuery, &m_Filters[AgentIndex(best)]);
        best->topologyOptTime = 0;
    }
}
