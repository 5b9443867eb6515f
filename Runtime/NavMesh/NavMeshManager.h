#pragma once
// The navigation manager: one per process, in the slot of ServiceSlots.h from the navigation
// settings class's initialise callback to its clean-up. It owns the crowd (created on the first
// load), its height query, the profiling context and the list of registered agents, and the
// player loop updates it once per frame.
//
// Loading a different mesh replaces the crowd's storage; every agent is taken out of the crowd
// before that happens (crowd index and target -1), so no agent holds an index into storage that
// was released, and a load that stops part-way leaves no query behind. Main thread only.

#include <vector>

#include "Runtime/NavMesh/INavMeshManager.h"
#include "Runtime/NavMesh/NavCrowd.h"
#include "Runtime/NavMesh/NavQueryContext.h"

class NavMeshAgent;
class HeightMeshQuery;
struct NavHeightMeshRecord;

// The timing context of the crowd: logging and timers enabled, recording nothing.
class CrowdProfiler : public NavQueryContext
{
public:
    CrowdProfiler() {}
    ~CrowdProfiler() override {}
};

class NavMeshManager : public INavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager() override;
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    void Update() override;
    // The crowd step and the agents' write-back for one delta time (Update reads it from the
    // time manager); a delta of exactly 0 moves nothing.
    void UpdateWithDeltaTime(float deltaTime);

    void LoadNavMesh(NavMeshData* data, const NavHeightMeshRecord* heightMeshRecord);
    // The crowd's query, or null when there is no valid navigation mesh.
    NavMeshQuery* GetNavMeshQuery();
    NavCrowd* GetCrowd() { return m_Crowd; }
    HeightMeshQuery* GetHeightMeshQuery() { return m_HeightMeshQuery; }
    CrowdProfiler* GetProfiler() { return m_Profiler; }
    NavCrowdDebugInfo* GetDebugInfo() { return m_DebugInfo; }
    // A debugging client records the avoidance samples of one agent (by its active-list index).
    void SetDebugInfo(NavCrowdDebugInfo* debugInfo) { m_DebugInfo = debugInfo; }

    void RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(NavMeshAgent& agent);
    int GetAgentCount() const { return (int)m_Agents.size(); }
    NavMeshAgent* GetAgent(int i) const { return m_Agents[i]; }

private:
    void RemoveAllAgentsFromCrowd();
    void ReleaseCrowdStorage();

    std::vector<NavMeshAgent*> m_Agents;
    NavCrowd* m_Crowd;
    NavCrowdDebugInfo* m_DebugInfo;
    HeightMeshQuery* m_HeightMeshQuery;
    CrowdProfiler* m_Profiler;
};

// The manager in the slot when it is this class's instance, else null.
NavMeshManager* GetNavMeshManagerImplementation();
