#pragma once
// Path questions over one NavMeshData: nearest polygon, closest points and heights; the sliced A*
// search and its finalisation; the funnel (straight path); the surface walk; two ray casts; the
// local neighbourhood and the wall segments of a polygon.
//
// All search memory comes from pools sized at Init (a 64-node pool for the local walks, the main
// pool for A*); a search that runs the main pool out goes on without the extra nodes and reports
// out of nodes. The query never allocates while it answers. Main thread only.
//
// Orders the method leaves open and this implementation fixes: links are followed in list order;
// MoveAlongSurface examines edges from 0 upwards and its queue is first in, first out; the funnel
// restarts from the new apex's portal after every apex.

#include <cstdint>

#include "Runtime/NavMesh/NavMeshData.h"

class NavHeightQuery
{
public:
    virtual ~NavHeightQuery() {}
    virtual NavStatus GetHeight(NavPolyRef polygon, const float* position, float& height) = 0;
};

struct NavNode
{
    float pos[3];
    float cost;
    float total;
    std::uint32_t parentAndFlags;  // parent node index + 1 in bits 0-29, open bit 30, closed bit 31
    NavPolyRef id;

    enum : std::uint32_t { kParentMask = 0x3FFFFFFFu, kOpen = 0x40000000u, kClosed = 0x80000000u };
    std::uint32_t GetParent() const { return parentAndFlags & kParentMask; }
    void SetParent(std::uint32_t parent) { parentAndFlags = (parentAndFlags & ~kParentMask) | (parent & kParentMask); }
    std::uint32_t GetFlags() const { return parentAndFlags & ~kParentMask; }
    void SetFlags(std::uint32_t flags) { parentAndFlags = (parentAndFlags & kParentMask) | flags; }
};

class NavNodePool
{
public:
    NavNodePool() : m_Nodes(nullptr), m_First(nullptr), m_Next(nullptr), m_MaxNodes(0), m_HashSize(0), m_NodeCount(0) {}
    ~NavNodePool();
    bool Init(int maxNodes, int hashSize);
    void Clear();
    NavNode* GetNode(NavPolyRef id);  // null when the pool is full
    NavNode* FindNode(NavPolyRef id);
    std::uint32_t GetNodeIdx(const NavNode* node) const { return node ? (std::uint32_t)(node - m_Nodes) + 1 : 0; }
    NavNode* GetNodeAtIdx(std::uint32_t idx) { return idx ? &m_Nodes[idx - 1] : nullptr; }
    int GetNodeCount() const { return m_NodeCount; }
    int GetMaxNodes() const { return m_MaxNodes; }

private:
    NavNode* m_Nodes;
    std::uint16_t* m_First;
    std::uint16_t* m_Next;
    int m_MaxNodes;
    int m_HashSize;
    int m_NodeCount;
};

// Min-heap of nodes by total.
class NavNodeQueue
{
public:
    NavNodeQueue() : m_Heap(nullptr), m_Capacity(0), m_Size(0) {}
    ~NavNodeQueue();
    bool Init(int capacity);
    void Clear() { m_Size = 0; }
    bool Empty() const { return m_Size == 0; }
    void Push(NavNode* node);
    NavNode* Pop();
    void Modify(NavNode* node);

private:
    void BubbleUp(int i, NavNode* node);
    void TrickleDown(int i, NavNode* node);
    NavNode** m_Heap;
    int m_Capacity;
    int m_Size;
};

// Hash of a polygon reference into a power-of-two bucket count (unsigned arithmetic).
std::uint32_t NavHashRef(NavPolyRef a);

class NavMeshQuery
{
public:
    NavMeshQuery();
    ~NavMeshQuery();
    NavMeshQuery(const NavMeshQuery&) = delete;
    NavMeshQuery& operator=(const NavMeshQuery&) = delete;

    NavStatus Init(const NavMeshData* mesh, int maxNodes);
    const NavMeshData* GetAttachedNavMesh() const { return m_Mesh; }
    void SetHeightQuery(NavHeightQuery* heightQuery) { m_HeightQuery = heightQuery; }
    NavHeightQuery* GetHeightQuery() const { return m_HeightQuery; }

    // Polygon and height queries.
    NavStatus FindNearestPoly(const float* center, const float* extents, const NavQueryFilter* filter,
        NavPolyRef* nearestRef, float* nearestPoint) const;
    int QueryPolygonsInTile(const NavMeshTile* tile, const float* qmin, const float* qmax, NavPolyRef* polys,
        int maxPolys) const;
    NavStatus ClosestPointOnPoly(NavPolyRef ref, const float* pos, float* closest) const;
    NavStatus ClosestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* closest) const;
    NavStatus GetPolyHeight(NavPolyRef ref, const float* pos, float* height) const;

    // Sliced A*.
    NavStatus InitSlicedFindPath(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
        const NavQueryFilter* filter);
    NavStatus UpdateSlicedFindPath(int maxIterations, int* doneIterations);
    NavStatus FinalizeSlicedFindPath(NavPolyRef* path, int* pathCount, int maxPath);
    NavStatus FinalizeSlicedFindPathPartial(const NavPolyRef* existing, int existingSize, NavPolyRef* path,
        int* pathCount, int maxPath);

    NavStatus GetPortalPoints(NavPolyRef from, NavPolyRef to, float* left, float* right, unsigned char& fromType,
        unsigned char& toType) const;
    NavStatus FindStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path, int pathSize,
        float* straightPath, unsigned char* straightPathFlags, NavPolyRef* straightPathRefs, int* straightPathCount,
        int maxStraightPath) const;
    NavStatus MoveAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
        const NavQueryFilter* filter, float* resultPos, NavPolyRef* visited, int* visitedCount, int maxVisitedSize);
    NavStatus Raycast(NavPolyRef startRef, const float* startPos, const float* endPos, const NavQueryFilter* filter,
        float* t, float* hitPosition, float* hitNormal, NavPolyRef* path, int* pathCount, int maxPath) const;
    NavStatus RaycastWithCost(NavPolyRef startRef, const float* startPos, const float* endPos,
        const NavQueryFilter* filter, float* t, float* hitNormal, std::uint32_t* blockingFlags, float* cost) const;
    NavStatus FindLocalNeighbourhood(NavPolyRef startRef, const float* centerPos, float radius,
        const NavQueryFilter* filter, NavPolyRef* resultRef, NavPolyRef* resultParent, int* resultCount, int maxResult);
    NavStatus GetPolyWallSegments(NavPolyRef ref, const NavQueryFilter* filter, float* segmentVerts,
        NavPolyRef* segmentRefs, int* segmentCount, int maxSegments) const;

    bool IsValidPolyRef(NavPolyRef ref, const NavQueryFilter* filter) const;
    // Nodes of the main pool (the last search); for tests and diagnostics.
    const NavNodePool* GetNodePool() const { return m_NodePool; }
    NavNode* FindSearchNode(NavPolyRef ref) { return m_NodePool ? m_NodePool->FindNode(ref) : nullptr; }

private:
    void ClosestPointOnPolyInTile(const NavMeshTile* tile, const NavPoly* poly, const float* pos, float* closest) const;
    bool GetPolyHeightInTile(const NavMeshTile* tile, const NavPoly* poly, const float* pos, float& height) const;
    NavStatus GetPortalPoints(NavPolyRef from, const NavPoly* fromPoly, const NavMeshTile* fromTile, NavPolyRef to,
        const NavPoly* toPoly, const NavMeshTile* toTile, float* left, float* right) const;
    NavStatus AppendVertex(const float* pos, unsigned char flags, NavPolyRef ref, float* straightPath,
        unsigned char* straightPathFlags, NavPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const;

    struct SlicedState
    {
        NavStatus status;
        NavNode* lastBestNode;
        float lastBestNodeCost;
        NavPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const NavQueryFilter* filter;
    };
    // A cleared search state reports failure: nothing is searched until the next init.
    void ClearSlicedState();

    const NavMeshData* m_Mesh;
    NavHeightQuery* m_HeightQuery;
    SlicedState m_Query;
    NavNodePool* m_TinyNodePool;
    NavNodePool* m_NodePool;
    NavNodeQueue* m_OpenList;
};

// Heights from the scene's height mesh (the detail triangles nearest the raised point) and from
// the process-wide height provider, for the instances of the scene's height-mesh record.
struct NavHeightMeshInstance
{
    int heightSourceInstanceID;  // the PPtr of the height-providing object
};

struct NavHeightMeshRecord
{
    const NavHeightMeshInstance* instances;
    int count;
};

class IHeightQueryProvider;

class HeightMeshQuery : public NavHeightQuery
{
public:
    HeightMeshQuery() : m_Query(nullptr), m_VerticalOffset(0.0f), m_Provider(nullptr), m_HasProvider(false)
    {
        m_Record.instances = nullptr;
        m_Record.count = 0;
    }
    void Init(const NavHeightMeshRecord* record, const NavMeshQuery* query, float climb);
    void SetHeightMeshRecord(const NavHeightMeshRecord* record);
    void SetQuery(const NavMeshQuery* query) { m_Query = query; }
    void SetVerticalOffset(float offset) { m_VerticalOffset = offset; }
    float GetVerticalOffset() const { return m_VerticalOffset; }
    // Replaces the provider of the process-wide slot (which is null in this player).
    void SetHeightProviderForTests(IHeightQueryProvider* provider)
    {
        m_Provider = provider;
        m_HasProvider = true;
    }
    NavStatus GetHeight(NavPolyRef polygon, const float* position, float& height) override;

private:
    const NavMeshQuery* m_Query;
    NavHeightMeshRecord m_Record;
    float m_VerticalOffset;
    IHeightQueryProvider* m_Provider;
    bool m_HasProvider;
};
