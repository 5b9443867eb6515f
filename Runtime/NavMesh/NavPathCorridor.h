#pragma once
// The support structures of the crowd: the path corridor (an agent's polygon path with its position
// and target kept on the mesh as both move), the local boundary (nearby walls cached for avoidance),
// the proximity grid (which agents are near a rectangle, rebuilt every frame) and the path queue (at
// most 8 sliced searches sharing one iteration budget per frame).
//
// The corridor remembers the mesh's change stamp at planning time, so a path planned before the
// mesh changed reports itself stale; the queue copies each request's filter, so a request stays
// well defined when its agent changes or leaves. Main thread only; all storage is made at Init.

#include <cstdint>

#include "Runtime/NavMesh/NavMeshQuery.h"

// The three splices of a polygon path with a list of visited polygons.
int MergeCorridorStartMoved(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited);
int MergeCorridorEndMoved(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited);
int MergeCorridorStartShortcut(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited);

class NavPathCorridor
{
public:
    enum { kValid = 0x1, kPartial = 0x2 };

    NavPathCorridor();
    ~NavPathCorridor();
    NavPathCorridor(const NavPathCorridor&) = delete;
    NavPathCorridor& operator=(const NavPathCorridor&) = delete;

    bool Init(int maxPath, const NavMeshData* mesh);
    void Free();
    void Reset(NavPolyRef ref, const float* pos);
    void SetCorridor(const float* target, const NavPolyRef* path, int npath, bool partial);
    void SnapToTarget();

    int FindCorners(float* cornerVerts, unsigned char* cornerFlags, NavPolyRef* cornerPolys, int maxCorners,
        const NavMeshQuery* query, const NavQueryFilter* filter) const;
    void OptimizePathVisibility(const float* next, float pathOptimizationRange, const NavMeshQuery* query,
        const NavQueryFilter* filter);
    bool OptimizePathTopology(NavMeshQuery* query, const NavQueryFilter* filter);
    bool MoveOverOffMeshConnection(NavPolyRef offMeshConRef, NavPolyRef* refs, float* startPos, float* endPos,
        const NavMeshQuery* query);
    void MovePosition(const float* newPos, NavMeshQuery* query, const NavQueryFilter* filter);
    void MoveTargetPosition(const float* newTarget, NavMeshQuery* query, const NavQueryFilter* filter);

    void SetValid(bool valid) { m_Flags = valid ? (m_Flags | kValid) : (m_Flags & ~kValid); }
    bool IsValid() const { return (m_Flags & kValid) != 0; }
    bool IsPartial() const { return (m_Flags & kPartial) != 0; }
    void MarkStale() { m_Stamp = 0; }
    void SetStamp(std::uint32_t stamp) { m_Stamp = stamp; }
    std::uint32_t GetStamp() const { return m_Stamp; }
    bool IsStale() const;

    const float* GetPos() const { return m_Pos; }
    const float* GetTarget() const { return m_Target; }
    NavPolyRef GetFirstPoly() const { return m_NPath ? m_Path[0] : 0; }
    NavPolyRef GetLastPoly() const { return m_NPath ? m_Path[m_NPath - 1] : 0; }
    const NavPolyRef* GetPath() const { return m_Path; }
    int GetPathCount() const { return m_NPath; }
    int GetMaxPath() const { return m_MaxPath; }
    unsigned char GetFlags() const { return m_Flags; }

private:
    float m_Pos[3];
    float m_Target[3];
    const NavMeshData* m_Mesh;
    NavPolyRef* m_Path;
    int m_NPath;
    int m_MaxPath;
    unsigned char m_Flags;
    std::uint32_t m_Stamp;
};

class NavLocalBoundary
{
public:
    enum { kMaxLocalSegs = 8, kMaxLocalPolys = 16, kMaxSegsPerPoly = 18 };

    NavLocalBoundary() { Reset(); }
    void Reset();
    void Update(NavPolyRef ref, const float* pos, float collisionQueryRange, NavMeshQuery* query,
        const NavQueryFilter* filter);
    const float* GetCenter() const { return m_Center; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const float* GetSegment(int i) const { return m_Segments[i].s; }

private:
    struct Segment
    {
        float s[6];
        float d;
    };
    void AddSegment(float dist, const float* s);

    float m_Center[3];
    Segment m_Segments[kMaxLocalSegs];
    int m_SegmentCount;
};

class NavProximityGrid
{
public:
    NavProximityGrid();
    ~NavProximityGrid();
    NavProximityGrid(const NavProximityGrid&) = delete;
    NavProximityGrid& operator=(const NavProximityGrid&) = delete;

    bool Init(int maxItems);
    void Clear(float cellSizeX, float cellSizeZ);
    void AddItem(std::uint16_t id, float minx, float minz, float maxx, float maxz);
    int QueryItems(float minx, float minz, float maxx, float maxz, std::uint16_t* ids, int maxIds) const;
    int GetItemCountAt(int x, int z) const;
    int GetPoolUsed() const { return m_PoolHead; }
    int GetPoolCapacity() const { return m_PoolSize; }
    int GetMaxItems() const { return m_MaxItems; }

private:
    struct Item
    {
        std::uint16_t id;
        std::uint16_t next;
        std::int16_t x, z;
    };
    int m_MaxItems;
    float m_InvCellSizeX;
    float m_InvCellSizeZ;
    Item* m_Pool;
    int m_PoolHead;
    int m_PoolSize;
    std::uint16_t* m_Buckets;
    int m_BucketsSize;
    int m_Bounds[4];
};

typedef std::uint32_t NavPathQueueRef;

class NavPathQueue
{
public:
    enum { kMaxQueue = 8, kMaxKeepAlive = 2 };

    NavPathQueue();
    ~NavPathQueue();
    NavPathQueue(const NavPathQueue&) = delete;
    NavPathQueue& operator=(const NavPathQueue&) = delete;

    bool Init(int maxPathSize, int maxSearchNodeCount, const NavMeshData* mesh);
    void Update(int maxIterations);
    NavPathQueueRef Request(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
        const NavQueryFilter* filter);
    NavStatus GetRequestStatus(NavPathQueueRef ref) const;
    NavStatus GetPathResult(NavPathQueueRef ref, NavPolyRef* path, int* pathSize, std::uint32_t* stamp, int maxPath);
    void Invalidate(NavPathQueueRef ref);
    const NavMeshQuery* GetNavQuery() const { return m_NavQuery; }
    // The next handle to be given out (for tests of the wrap).
    void SetNextHandleForTests(NavPathQueueRef next) { m_NextHandle = next; }

private:
    struct PathQuery
    {
        NavPathQueueRef ref;
        float startPos[3], endPos[3];
        NavPolyRef startRef, endRef;
        NavPolyRef* path;
        int npath;
        NavStatus status;
        int keepAlive;
        std::uint32_t stamp;
        bool invalidated;
        NavQueryFilter filter;
    };
    void Purge();

    PathQuery m_Queue[kMaxQueue];
    NavPathQueueRef m_NextHandle;
    int m_MaxPathSize;
    int m_QueueHead;
    NavMeshQuery* m_NavQuery;
    const NavMeshData* m_Mesh;
};
