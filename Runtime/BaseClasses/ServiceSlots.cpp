#include "Runtime/BaseClasses/ServiceSlots.h"

namespace
{
    INavMeshManager* g_NavMeshManager = nullptr;
    IHeightQueryProvider* const g_HeightQueryProvider = nullptr;
    int g_ActiveColorSpace = kUninitializedColorSpace;
}

INavMeshManager* GetNavMeshManager()
{
    return g_NavMeshManager;
}

void SetNavMeshManager(INavMeshManager* manager)
{
    g_NavMeshManager = manager;
}

IHeightQueryProvider* GetHeightQueryProvider()
{
    return g_HeightQueryProvider;
}

int GetActiveColorSpace()
{
    return g_ActiveColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    g_ActiveColorSpace = colorSpace;
}
