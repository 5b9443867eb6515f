/*
 * Holds the process-wide values behind the accessors; the getters return the stored value
 * directly, without creating anything.
 */
#include "Runtime/BaseClasses/ServiceSlots.h"

namespace
{
    INavMeshManager* gNavMeshManager = nullptr;
    // A const pointer with no setter, so callers must handle null.
    IHeightQueryProvider* const gHeightQueryProvider = nullptr;
    int gActiveColorSpace = kUninitializedColorSpace;
}

INavMeshManager* GetNavMeshManager()
{
    return gNavMeshManager;
}

void SetNavMeshManager(INavMeshManager* manager)
{
    gNavMeshManager = manager;
}

IHeightQueryProvider* GetHeightQueryProvider()
{
    return gHeightQueryProvider;
}

int GetActiveColorSpace()
{
    return gActiveColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    gActiveColorSpace = colorSpace;
}
