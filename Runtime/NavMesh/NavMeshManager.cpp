/*
 * Ties one crowd to the navigation mesh that is loaded and steps it by frame time. Agents register
 * here whether or not a crowd exists. A load takes them out of the crowd, detaches the height
 * query, purges the storage, builds it anew for the mesh and then enters the registered agents
 * again. An update steps the crowd first and lets the agents copy their results out afterwards.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshQuery.h"

namespace
{
NavMeshManager* gInstance = nullptr;
}

NavMeshManager* GetNavMeshManagerImplementation()
{
    // The slot may be empty or hold another implementation of the interface, so the pointer is
    // handed out just when both agree.
    return gInstance != nullptr && GetNavMeshManager() == gInstance ? gInstance : nullptr;
}

NavMeshManager::NavMeshManager() : m_Crowd(nullptr), m_DebugInfo(nullptr), m_HeightMeshQuery(nullptr), m_Profiler(nullptr)
{
    m_Profiler = ORVEL_NEW(CrowdProfiler, kMemNavigation)();
    gInstance = this;
}

NavMeshManager::~NavMeshManager()
{
    RemoveAllAgentsFromCrowd();
    if (m_DebugInfo)
    {
        // The destructor frees the debug info and its vod, so whoever passes them to SetDebugInfo
        // gives up ownership.
        ORVEL_DELETE(m_DebugInfo->vod, kMemNavigation);
        ORVEL_DELETE(m_DebugInfo, kMemNavigation);
    }
    if (m_Crowd)
    {
        m_Crowd->Purge();
        ORVEL_DELETE(m_Crowd, kMemNavigation);
    }
    ORVEL_DELETE(m_HeightMeshQuery, kMemNavigation);
    ORVEL_DELETE(m_Profiler, kMemNavigation);
    // ForgetManager must not call back into UnregisterAgent: erasing from m_Agents here would
    // invalidate this loop.
    for (NavMeshAgent* agent : m_Agents)
        agent->ForgetManager();
    m_Agents.clear();
    if (gInstance == this)
        gInstance = nullptr;
}

NavMeshQuery* NavMeshManager::GetNavMeshQuery() { return m_Crowd ? m_Crowd->GetNavMeshQuery() : nullptr; }

void NavMeshManager::RemoveAllAgentsFromCrowd()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
}

void NavMeshManager::ReleaseCrowdStorage()
{
    // No agent may keep an index into storage that goes away.
    RemoveAllAgentsFromCrowd();
    // The height query points at the crowd's mesh query, so it is detached before the purge.
    if (m_HeightMeshQuery)
        m_HeightMeshQuery->SetQuery(nullptr);
    if (m_Crowd)
        m_Crowd->Purge();
}

void NavMeshManager::LoadNavMesh(NavMeshData* data, const NavHeightMeshRecord* heightMeshRecord)
{
    NavMeshQuery* current = GetNavMeshQuery();
    // Loading the mesh that is already attached still rebuilds everything, starting from an
    // emptied crowd.
    if (!data || (current && current->GetAttachedNavMesh() == data))
        ReleaseCrowdStorage();
    if (!data)
        return;
    if (!data->GetDataPointer() || !data->GetTile(0) || !data->GetTile(0)->header)
    {
        ReleaseCrowdStorage();
        return;
    }
    const NavMeshTileHeader& header = *data->GetTile(0)->header;
    if (!m_Crowd)
        m_Crowd = ORVEL_NEW(NavCrowd, kMemNavigation)();
    // Init releases whatever storage the crowd holds for the old mesh.
    ReleaseCrowdStorage();
    // A walkable radius of 0.5 passes 5.0 here.
    if (!m_Crowd->Init(4, header.walkableRadius * 10.0f, data, 100))
    {
        m_Crowd->Purge();
        return;
    }
    NavMeshQuery* query = m_Crowd->GetNavMeshQuery();
    const bool hasInstances = heightMeshRecord && heightMeshRecord->count > 0;
    if (hasInstances || (header.flags & kTileLayeredHeights))
    {
        if (!m_HeightMeshQuery)
            m_HeightMeshQuery = ORVEL_NEW(HeightMeshQuery, kMemNavigation)();
        m_HeightMeshQuery->Init(heightMeshRecord, query, header.walkableClimb);
        query->SetHeightQuery(m_HeightMeshQuery);
    }
    else
        query->SetHeightQuery(nullptr);
    data->InitOffMeshConnectionStates();
    // Copied by value, so writing the presets below cannot alter the base they start from. Slot 0
    // keeps the base and presets 0 to 3 go to slots 1 to 4; slot 1, for example, gets 5, 2, 1.
    const NavObstacleAvoidanceParams base = *m_Crowd->GetObstacleAvoidanceParams(0);
    const unsigned char presets[4][3] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    for (int i = 0; i < 4; ++i)
    {
        NavObstacleAvoidanceParams params = base;
        params.adaptiveDivs = presets[i][0];
        params.adaptiveRings = presets[i][1];
        params.adaptiveDepth = presets[i][2];
        m_Crowd->SetObstacleAvoidanceParams(i + 1, params);
    }
    // The release above took the registered agents out of the crowd; without this loop they would
    // stay out.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->AddToCrowd();
}

void NavMeshManager::Update()
{
    if (!m_Crowd || !m_Crowd->GetNavMeshQuery())
        return;
    TimeManager* time = GetTimeManager();
    if (!time)
        return;
    UpdateWithDeltaTime(time->GetDeltaTime());
}

void NavMeshManager::UpdateWithDeltaTime(float deltaTime)
{
    if (!m_Crowd || !m_Crowd->GetNavMeshQuery())
        return;
    if (deltaTime == 0.0f)
        return;
    m_Crowd->Update(deltaTime, m_DebugInfo, m_Profiler);
    // Registered agents may be outside the crowd, marked by index -1, and have nothing to read
    // back.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        if (m_Agents[i]->GetCrowdIndex() != -1)
            m_Agents[i]->UpdateFromCrowd(deltaTime);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent)
{
    if (std::find(m_Agents.begin(), m_Agents.end(), &agent) == m_Agents.end())
        m_Agents.push_back(&agent);
}

// Drops the pointer and keeps the order of the rest; an agent that was not registered changes
// nothing. It does not take the agent out of the crowd.
void NavMeshManager::UnregisterAgent(NavMeshAgent& agent)
{
    m_Agents.erase(std::remove(m_Agents.begin(), m_Agents.end(), &agent), m_Agents.end());
}
