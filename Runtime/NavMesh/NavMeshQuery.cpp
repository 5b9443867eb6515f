/*
 * Answers spatial questions on a tiled polygon mesh: nearest polygon, height, path, surface walk,
 * ray cast and nearby walls. A path search is started by InitSlicedFindPath, advanced in steps by
 * UpdateSlicedFindPath and turned into a polygon list by one of the finalize calls;
 * FindStraightPath then pulls that list into corner points. The sliced search keeps its nodes in
 * the large pool, while the surface walk and the neighbourhood search clear and refill the tiny
 * pool, so these two can run between slices. The height query at the end can replace the plain
 * detail mesh lookup.
 */
#include "Runtime/NavMesh/NavMeshQuery.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMath.h"

using namespace nav;

// ---------------------------------------------------------------------------------------------
// Node pool and open list

std::uint32_t NavHashRef(NavPolyRef a)
{
    // Mixes the bits of the reference so that neighbouring polygon indices spread over the
    // buckets, which are picked from the low bits.
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

NavNodePool::~NavNodePool()
{
    ORVEL_FREE(kMemNavigation, m_Nodes);
    ORVEL_FREE(kMemNavigation, m_First);
    ORVEL_FREE(kMemNavigation, m_Next);
}

// Allocates the nodes and a chained hash table over them. hashSize must be a power of two, because
// the lookups mask with hashSize - 1 instead of dividing.
bool NavNodePool::Init(int maxNodes, int hashSize)
{
    // Chains store 16-bit node indices and 0xFFFF marks their end, so the node count has to stay
    // below it.
    if (maxNodes <= 0 || maxNodes >= 0xFFFF || hashSize <= 0)
        return false;
    m_Nodes = (NavNode*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavNode) * maxNodes);
    m_Next = (std::uint16_t*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(std::uint16_t) * maxNodes);
    m_First = (std::uint16_t*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(std::uint16_t) * hashSize);
    if (!m_Nodes || !m_Next || !m_First)
        return false;
    m_MaxNodes = maxNodes;
    m_HashSize = hashSize;
    // Filling the bytes with 0xFF makes each 16-bit entry 0xFFFF, the end marker.
    std::memset(m_First, 0xFF, sizeof(std::uint16_t) * m_HashSize);
    std::memset(m_Next, 0xFF, sizeof(std::uint16_t) * m_MaxNodes);
    m_NodeCount = 0;
    return true;
}

// Resetting the bucket heads is enough to forget the nodes: GetNode writes a node's m_Next entry
// before it becomes reachable again. Node pointers taken earlier refer to slots that will be
// reused.
void NavNodePool::Clear()
{
    std::memset(m_First, 0xFF, sizeof(std::uint16_t) * m_HashSize);
    m_NodeCount = 0;
}

// Looks up without creating, which lets a caller ask whether the search has touched a polygon.
NavNode* NavNodePool::FindNode(NavPolyRef id)
{
    const std::uint32_t bucket = NavHashRef(id) & (std::uint32_t)(m_HashSize - 1);
    for (std::uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    return nullptr;
}

// Finds the node of a polygon or creates it with zero flags. Searches use the zero flags to tell a
// first visit from a later one, so a polygon has at most one node.
NavNode* NavNodePool::GetNode(NavPolyRef id)
{
    const std::uint32_t bucket = NavHashRef(id) & (std::uint32_t)(m_HashSize - 1);
    for (std::uint16_t i = m_First[bucket]; i != 0xFFFF; i = m_Next[i])
        if (m_Nodes[i].id == id)
            return &m_Nodes[i];
    // A full pool gives null, and callers treat that neighbour as unreachable instead of stopping.
    if (m_NodeCount >= m_MaxNodes)
        return nullptr;
    const std::uint16_t i = (std::uint16_t)m_NodeCount++;
    NavNode* node = &m_Nodes[i];
    node->parentAndFlags = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    node->pos[0] = node->pos[1] = node->pos[2] = 0.0f;
    // The new node goes to the head of its chain; its own link must be set before the bucket
    // points to it.
    m_Next[i] = m_First[bucket];
    m_First[bucket] = i;
    return node;
}

NavNodeQueue::~NavNodeQueue() { ORVEL_FREE(kMemNavigation, m_Heap); }

bool NavNodeQueue::Init(int capacity)
{
    // One slot more than the capacity, which matches Push: it still accepts a node when the size
    // equals the capacity.
    m_Heap = (NavNode**)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavNode*) * (capacity + 1));
    if (!m_Heap)
        return false;
    m_Capacity = capacity;
    m_Size = 0;
    return true;
}

// Moves a hole up from i until the parent's total is no larger, then drops the node into it. The
// parent of index 4 is (4 - 1) / 2 = 1.
void NavNodeQueue::BubbleUp(int i, NavNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_Heap[parent]->total > node->total)
    {
        m_Heap[i] = m_Heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_Heap[i] = node;
}

// Moves the hole at i down to a leaf, pulling up the cheaper child at each level, and then lets
// BubbleUp find the final place for the node. Comparing with the node on the way down is therefore
// not needed. The children of index 1 are 3 and 4.
void NavNodeQueue::TrickleDown(int i, NavNode* node)
{
    int child = i * 2 + 1;
    while (child < m_Size)
    {
        if (child + 1 < m_Size && m_Heap[child]->total > m_Heap[child + 1]->total)
            child++;
        m_Heap[i] = m_Heap[child];
        i = child;
        child = i * 2 + 1;
    }
    BubbleUp(i, node);
}

void NavNodeQueue::Push(NavNode* node)
{
    // A full heap drops the node without telling the caller.
    if (m_Size > m_Capacity)
        return;
    m_Size++;
    BubbleUp(m_Size - 1, node);
}

// Takes the node with the smallest total. The heap must not be empty; UpdateSlicedFindPath tests
// Empty() before it calls.
NavNode* NavNodeQueue::Pop()
{
    NavNode* result = m_Heap[0];
    m_Size--;
    // The last entry leaves its slot and is placed again from the root, which keeps the array
    // dense.
    if (m_Size > 0)
        TrickleDown(0, m_Heap[m_Size]);
    return result;
}

// Restores the order after a node's total went down. It moves the node towards the root only, so a
// raised total would leave the heap out of order. The search over the array is linear, and a node
// that is not queued is ignored.
void NavNodeQueue::Modify(NavNode* node)
{
    for (int i = 0; i < m_Size; ++i)
    {
        if (m_Heap[i] == node)
        {
            BubbleUp(i, node);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Query set-up

NavMeshQuery::NavMeshQuery()
    : m_Mesh(nullptr), m_HeightQuery(nullptr), m_TinyNodePool(nullptr), m_NodePool(nullptr), m_OpenList(nullptr)
{
    ClearSlicedState();
}

// Failure is the idle state: with no search started, UpdateSlicedFindPath returns it at once and
// the finalize calls refuse.
void NavMeshQuery::ClearSlicedState()
{
    std::memset(&m_Query, 0, sizeof(m_Query));
    m_Query.status = kNavFailure;
}

NavMeshQuery::~NavMeshQuery()
{
    ORVEL_DELETE(m_TinyNodePool, kMemNavigation);
    ORVEL_DELETE(m_NodePool, kMemNavigation);
    ORVEL_DELETE(m_OpenList, kMemNavigation);
}

// Attaches a mesh and prepares the pools; it may be called again on the same object. The sliced
// state is cleared first because it holds a pointer into the node pool, which may be freed below.
NavStatus NavMeshQuery::Init(const NavMeshData* mesh, int maxNodes)
{
    m_Mesh = mesh;
    ClearSlicedState();
    if (maxNodes <= 0 || maxNodes >= 0xFFFF)
        return kNavFailure | kNavInvalidParam;
    // A pool that is already large enough is emptied and kept, so a later call with a smaller
    // maxNodes can leave more nodes than it asked for.
    if (!m_NodePool || m_NodePool->GetMaxNodes() < maxNodes)
    {
        ORVEL_DELETE(m_NodePool, kMemNavigation);
        m_NodePool = ORVEL_NEW(NavNodePool, kMemNavigation)();
        // About four nodes per bucket, rounded up to a power of two for the mask. With maxNodes =
        // 100 this is 25, giving 32 buckets.
        int buckets = (int)NextPow2((std::uint32_t)(maxNodes / 4));
        if (buckets < 1)
            buckets = 1;
        if (!m_NodePool->Init(maxNodes, buckets))
            return kNavFailure | kNavOutOfMemory;
    }
    else
        m_NodePool->Clear();
    if (!m_TinyNodePool)
    {
        m_TinyNodePool = ORVEL_NEW(NavNodePool, kMemNavigation)();
        if (!m_TinyNodePool->Init(64, 32))
            return kNavFailure | kNavOutOfMemory;
    }
    else
        m_TinyNodePool->Clear();
    // Unlike the pools, the open list is built again on each call, sized for the new maxNodes.
    ORVEL_DELETE(m_OpenList, kMemNavigation);
    m_OpenList = ORVEL_NEW(NavNodeQueue, kMemNavigation)();
    if (!m_OpenList->Init(maxNodes))
        return kNavFailure | kNavOutOfMemory;
    return kNavSuccess;
}

// True when the reference resolves in the attached mesh and the filter accepts its polygon. The
// filter must not be null.
bool NavMeshQuery::IsValidPolyRef(NavPolyRef ref, const NavQueryFilter* filter) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter->PassFilter(*poly);
}

namespace
{
// Copies the corners into a flat x, y, z array and returns their count. The caller's buffer needs
// room for kNavMaxVertsPerPoly * 3 floats.
int GatherPolyVerts(const NavMeshTile* tile, const NavPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        Copy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return poly->vertCount;
}

// Detail triangles number the polygon's own corners first and its extra detail vertices after
// them. With 5 corners and vertBase 40, index 3 is corner 3 and index 7 is detail vertex 40 + (7 -
// 5) = 42.
const float* DetailVertex(const NavMeshTile* tile, const NavPoly* poly, const NavPolyDetail& pd, std::uint16_t index)
{
    if (index < poly->vertCount)
        return &tile->verts[poly->verts[index] * 3];
    return &tile->detailVerts[(pd.vertBase + (index - poly->vertCount)) * 3];
}

// The height along an off-mesh connection: its ends weighted by the distances to them.
float OffMeshConnectionHeight(const NavMeshTile* tile, const NavPoly* poly, const float* pos)
{
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    const float* v1 = &tile->verts[poly->verts[1] * 3];
    const float d0 = Dist(pos, v0), d1 = Dist(pos, v1);
    const float sum = d0 + d1;
    // With ends at heights 2 and 6 and distances 1 and 3, the result is 2 + 4 * 0.25 = 3. When
    // both distances are zero the height of the first end is used, avoiding a division by zero.
    return v0[1] + (v1[1] - v0[1]) * (sum > 0.0f ? d0 / sum : 0.0f);
}

// Calls visit(height) for every detail triangle of the ground polygon that holds pos (planar);
// stops when visit returns false.
template<class Visit>
void VisitDetailHeights(const NavMeshTile* tile, const NavPoly* poly, const float* pos, Visit visit)
{
    // Detail meshes run parallel to the polygons, so poly must point into this tile's own array.
    const NavPolyDetail& pd = tile->detailMeshes[poly - tile->polys];
    for (int j = 0; j < pd.triCount; ++j)
    {
        // Triangles are four entries apart; the first three are the corner indices.
        const std::uint16_t* t = &tile->detailTris[(pd.triBase + j) * 4];
        float h;
        if (ClosestHeightPointTriangle(pos, DetailVertex(tile, poly, pd, t[0]), DetailVertex(tile, poly, pd, t[1]),
                DetailVertex(tile, poly, pd, t[2]), h) && !visit(h))
            return;
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Polygon and height queries

bool NavMeshQuery::GetPolyHeightInTile(const NavMeshTile* tile, const NavPoly* poly, const float* pos,
    float& height) const
{
    const bool layered = (tile->header->flags & kTileLayeredHeights) != 0;
    bool found = false;
    // Layers can stack several surfaces under one point, so a layered tile visits the triangles to
    // the end and keeps the highest hit. If hits at 1.0 and 2.5 come in that order, a layered tile
    // gives 2.5 and a plain one 1.0.
    VisitDetailHeights(tile, poly, pos, [&](float h) {
        if (!found || h > height)
            height = h;
        found = true;
        return layered;  // a plain tile answers with the first triangle
    });
    return found;
}

// Picks the height source by polygon kind: the line between the ends for an off-mesh connection,
// otherwise the attached height query, otherwise the detail mesh. Without a height query, a point
// outside the detail triangles fails and leaves *height untouched.
NavStatus NavMeshQuery::GetPolyHeight(NavPolyRef ref, const float* pos, float* height) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    if (poly->IsOffMeshConnection())
    {
        *height = OffMeshConnectionHeight(tile, poly, pos);
        return kNavSuccess;
    }
    // This does not recurse: the height query takes the mesh from its query object and walks the
    // detail triangles itself.
    if (m_HeightQuery)
        return m_HeightQuery->GetHeight(ref, pos, *height);
    float h;
    if (GetPolyHeightInTile(tile, poly, pos, h))
    {
        *height = h;
        return kNavSuccess;
    }
    return kNavFailure | kNavInvalidParam;
}

// Clamps pos to the polygon in plan view and then replaces the height. Inside the outline x and z
// stay as they are; outside, the nearest edge supplies the point. The polygon must belong to the
// attached mesh, because its reference is rebuilt from the tile.
void NavMeshQuery::ClosestPointOnPolyInTile(const NavMeshTile* tile, const NavPoly* poly, const float* pos,
    float* closest) const
{
    float verts[kNavMaxVertsPerPoly * 3], edgeDist[kNavMaxVertsPerPoly], edgeT[kNavMaxVertsPerPoly];
    const int nv = GatherPolyVerts(tile, poly, verts);
    Copy(closest, pos);
    if (!DistancePtPolyEdgesSqr(pos, verts, nv, edgeDist, edgeT))
    {
        float best = edgeDist[0];
        int bestEdge = 0;
        for (int i = 1; i < nv; ++i)
            if (edgeDist[i] < best)
            {
                best = edgeDist[i];
                bestEdge = i;
            }
        // The modulo closes the outline: in a polygon of 5 corners, edge 4 runs from corner 4 back
        // to corner 0.
        Lerp(closest, &verts[bestEdge * 3], &verts[((bestEdge + 1) % nv) * 3], edgeT[bestEdge]);
    }
    // A reference is the tile's base combined with the polygon's index in the tile.
    const NavPolyRef ref = m_Mesh->GetPolyRefBase(tile) | (NavPolyRef)(poly - tile->polys);
    float h;
    if (NavStatusSucceed(GetPolyHeight(ref, closest, &h)))
    {
        closest[1] = h;
        return;
    }
    // If neither the height query nor, on layered tiles, this fan gives a height, closest keeps
    // the y it has, from pos or from the edge.
    if (tile->header->flags & kTileLayeredHeights)
    {
        // Fan the polygon itself from vertex 0.
        for (int i = 2; i < nv; ++i)
            if (ClosestHeightPointTriangle(closest, &verts[0], &verts[(i - 1) * 3], &verts[i * 3], h))
            {
                closest[1] = h;
                return;
            }
    }
}

NavStatus NavMeshQuery::ClosestPointOnPoly(NavPolyRef ref, const float* pos, float* closest) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    if (poly->IsOffMeshConnection())
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        // An off-mesh connection snaps to its nearer end, never to a point between them; on a tie
        // the first end wins.
        Copy(closest, DistSqr(pos, v0) <= DistSqr(pos, v1) ? v0 : v1);
        return kNavSuccess;
    }
    ClosestPointOnPolyInTile(tile, poly, pos, closest);
    return kNavSuccess;
}

// Gives pos unchanged when it lies inside the outline, otherwise the nearest point on the nearest
// edge. No height lookup is made, so y comes from pos or from the edge's own corners.
NavStatus NavMeshQuery::ClosestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* closest) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    float verts[kNavMaxVertsPerPoly * 3], edgeDist[kNavMaxVertsPerPoly], edgeT[kNavMaxVertsPerPoly];
    const int nv = GatherPolyVerts(tile, poly, verts);
    if (DistancePtPolyEdgesSqr(pos, verts, nv, edgeDist, edgeT))
    {
        Copy(closest, pos);
        return kNavSuccess;
    }
    float best = edgeDist[0];
    int bestEdge = 0;
    for (int i = 1; i < nv; ++i)
        if (edgeDist[i] < best)
        {
            best = edgeDist[i];
            bestEdge = i;
        }
    Lerp(closest, &verts[bestEdge * 3], &verts[((bestEdge + 1) % nv) * 3], edgeT[bestEdge]);
    return kNavSuccess;
}

// Collects references of polygons whose bounds meet the box, up to maxPolys; further ones are
// dropped without a sign to the caller. The bounds test is coarse, so callers still have to
// measure the distance.
int NavMeshQuery::QueryPolygonsInTile(const NavMeshTile* tile, const float* qmin, const float* qmax, NavPolyRef* polys,
    int maxPolys) const
{
    const NavPolyRef base = m_Mesh->GetPolyRefBase(tile);
    int n = 0;
    if (tile->bvTree)
    {
        const NavMeshTileHeader& h = *tile->header;
        // A box clear of the tile would collapse onto its border when clamped: nothing is in it.
        if (!OverlapBounds(qmin, qmax, h.bmin, h.bmax))
            return 0;
        // Tree bounds are stored as integers relative to the tile's corner, so the box is
        // converted to the same grid.
        const float factor = h.bvQuantFactor;
        std::uint16_t bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a)
        {
            const float lo = Clamp(qmin[a], h.bmin[a], h.bmax[a]) - h.bmin[a];
            const float hi = Clamp(qmax[a], h.bmin[a], h.bmax[a]) - h.bmin[a];
            // Quantised in float and held to 16 bits before the conversion (a huge factor
            // from a tile must not overflow it).
            const float qlo = Clamp(lo * factor, 0.0f, 65535.0f), qhi = Clamp(hi * factor + 1.0f, 0.0f, 65535.0f);
            // The minimum is rounded down to even and the maximum up to odd, so the converted box
            // does not shrink. With a factor of 10, a low side at 1.5 gives 15 and then 14; a high
            // side at 2.0 gives 21 and stays 21. The self-comparison is false for NaN and turns it
            // into 0 before the conversion.
            bmin[a] = (std::uint16_t)((int)(qlo == qlo ? qlo : 0.0f) & 0xFFFE);
            bmax[a] = (std::uint16_t)((int)(qhi == qhi ? qhi : 0.0f) | 1);
        }
        int i = 0;
        while (i < h.bvNodeCount)
        {
            const NavBVNode* node = &tile->bvTree[i];
            const bool overlap = OverlapQuantBounds(bmin, bmax, node->bmin, node->bmax);
            const bool leaf = node->i >= 0;
            if (leaf && overlap && n < maxPolys)
                polys[n++] = base | (NavPolyRef)node->i;
            // The nodes lie in depth-first order. A leaf or a node that overlaps steps to the next
            // entry; an inner node that misses holds the negated size of its subtree, so -7 skips
            // 7 entries.
            if (overlap || leaf)
                i++;
            else
                i += -node->i;
        }
        return n;
    }
    // Without a tree: the ground polygons whose bounds meet the box.
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const NavPoly* p = &tile->polys[i];
        if (p->IsOffMeshConnection())
            continue;
        float bmin[3], bmax[3];
        Copy(bmin, &tile->verts[p->verts[0] * 3]);
        Copy(bmax, bmin);
        for (int j = 1; j < p->vertCount; ++j)
        {
            Min3(bmin, &tile->verts[p->verts[j] * 3]);
            Max3(bmax, &tile->verts[p->verts[j] * 3]);
        }
        if (OverlapBounds(qmin, qmax, bmin, bmax) && n < maxPolys)
            polys[n++] = base | (NavPolyRef)i;
    }
    return n;
}

// Finds the accepted polygon whose closest point is nearest to center, looking inside center plus
// and minus extents. Finding nothing still counts as success, so callers must test *nearestRef for
// 0.
NavStatus NavMeshQuery::FindNearestPoly(const float* center, const float* extents, const NavQueryFilter* filter,
    NavPolyRef* nearestRef, float* nearestPoint) const
{
    *nearestRef = 0;
    if (!m_Mesh || !m_Mesh->GetDataPointer())
        return kNavSuccess;
    float bmin[3], bmax[3];
    Sub(bmin, center, extents);
    Add(bmax, center, extents);
    int minx, miny, maxx, maxy, cx, cy;
    m_Mesh->CalcTileLoc(bmin, minx, miny);
    m_Mesh->CalcTileLoc(bmax, maxx, maxy);
    m_Mesh->CalcTileLoc(center, cx, cy);
    // Only locations that hold tiles: a huge box must not walk millions of empty locations.
    int tileMinX, tileMinY, tileMaxX, tileMaxY;
    if (!m_Mesh->GetTileLocationRange(tileMinX, tileMinY, tileMaxX, tileMaxY))
        return kNavSuccess;
    // Cuts the search to the occupied locations. Columns -500 to 500 over a mesh that occupies 0
    // to 3 become 0 to 3; a box beside the mesh gives an empty range and the loops do not run.
    minx = minx > tileMinX ? minx : tileMinX;
    miny = miny > tileMinY ? miny : tileMinY;
    maxx = maxx < tileMaxX ? maxx : tileMaxX;
    maxy = maxy < tileMaxY ? maxy : tileMaxY;
    float bestDistSqr = FLT_MAX;
    NavPolyRef best = 0;
    float bestPoint[3] = { center[0], center[1], center[2] };
    const int kMaxTiles = 32;
    const int kMaxPolys = 128;
    const NavMeshTile* tiles[kMaxTiles];
    NavPolyRef polys[kMaxPolys];

    auto searchLocation = [&](int x, int y) {
        const int nt = m_Mesh->GetTilesAt(x, y, tiles, kMaxTiles);
        for (int t = 0; t < nt; ++t)
        {
            const int np = QueryPolygonsInTile(tiles[t], bmin, bmax, polys, kMaxPolys);
            for (int i = 0; i < np; ++i)
            {
                const NavPoly* poly = &tiles[t]->polys[m_Mesh->DecodePolyIdPoly(polys[i])];
                if (!filter->PassFilter(*poly))
                    continue;
                float closest[3];
                ClosestPointOnPolyInTile(tiles[t], poly, center, closest);
                const float d = DistSqr(center, closest);
                // The strict comparison keeps the polygon found first when two are equally near.
                if (d < bestDistSqr)
                {
                    bestDistSqr = d;
                    best = polys[i];
                    Copy(bestPoint, closest);
                }
            }
            // A closer polygon must meet the cube of half-size d around the centre, so the box
            // shrinks to it for the tiles that follow. After a hit at distance 0.5, a box reaching
            // 10 units out is cut to 0.5 per axis.
            if (best)
            {
                const float d = std::sqrt(bestDistSqr);
                for (int a = 0; a < 3; ++a)
                {
                    bmin[a] = Max(bmin[a], center[a] - d);
                    bmax[a] = Min(bmax[a], center[a] + d);
                }
            }
        }
    };
    // The tiles at the centre first (when the centre's location is inside the range), then the rest
    // by rows.
    const bool centerInRange = cx >= minx && cx <= maxx && cy >= miny && cy <= maxy;
    // Starting at the centre tends to find a near polygon early, which makes the later tile
    // queries smaller. The row loop skips this location so that it is not searched twice.
    if (centerInRange)
        searchLocation(cx, cy);
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x)
            if (!(centerInRange && x == cx && y == cy))
                searchLocation(x, y);
    *nearestRef = best;
    // nearestPoint is written on a hit and otherwise keeps the caller's value.
    if (best && nearestPoint)
        Copy(nearestPoint, bestPoint);
    return kNavSuccess;
}

// ---------------------------------------------------------------------------------------------
// Sliced A*

NavStatus NavMeshQuery::InitSlicedFindPath(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
    const float* endPos, const NavQueryFilter* filter)
{
    ClearSlicedState();
    m_Query.startRef = startRef;
    m_Query.endRef = endRef;
    Copy(m_Query.startPos, startPos);
    Copy(m_Query.endPos, endPos);
    m_Query.filter = filter;
    // Bad references are reported as invalid parameters, while a start polygon that the filter
    // rejects is a plain failure. The end polygon is not tested against the filter here; if it is
    // rejected, the search never enters it and ends with a partial path.
    if (!m_Mesh || !m_NodePool || !startRef || !endRef || !m_Mesh->IsValidPolyRef(startRef) ||
        !m_Mesh->IsValidPolyRef(endRef))
        return kNavFailure | kNavInvalidParam;
    if (!IsValidPolyRef(startRef, filter))
        return kNavFailure;
    // No nodes are needed when both ends share a polygon; the finalize calls test for this case
    // too and write the single entry.
    if (startRef == endRef)
    {
        m_Query.status = kNavSuccess;
        return kNavSuccess;
    }
    m_NodePool->Clear();
    m_OpenList->Clear();
    float closest[3];
    // The first estimate is measured from the point of the start polygon nearest to the goal, not
    // from startPos itself.
    ClosestPointOnPoly(startRef, endPos, closest);
    NavNode* start = m_NodePool->GetNode(startRef);
    Copy(start->pos, startPos);
    start->SetParent(0);
    start->cost = 0;
    // The factor just below 1 keeps the estimate slightly under the straight distance: 10 units
    // count as 9.99.
    start->total = Dist(endPos, closest) * 0.999f;
    start->id = startRef;
    start->SetFlags(NavNode::kOpen);
    m_OpenList->Push(start);
    // A search stopped before it gets any nearer to the goal still has the start polygon to
    // return.
    m_Query.lastBestNode = start;
    m_Query.lastBestNodeCost = start->total;
    m_Query.status = kNavInProgress;
    return m_Query.status;
}

// Expands at most maxIterations nodes and returns the status so far, with the count in
// doneIterations when it is given. A search that has finished or failed returns its stored status
// and does no work, so repeated calls are harmless.
NavStatus NavMeshQuery::UpdateSlicedFindPath(int maxIterations, int* doneIterations)
{
    int iterations = 0;
    if (doneIterations)
        *doneIterations = 0;
    if (!NavStatusInProgress(m_Query.status))
        return m_Query.status;
    // The mesh may have changed since the last slice, so both ends are checked again before the
    // search goes on.
    if (!m_Mesh->IsValidPolyRef(m_Query.startRef) || !m_Mesh->IsValidPolyRef(m_Query.endRef))
    {
        m_Query.status = kNavFailure;
        return kNavFailure;
    }
    const NavQueryFilter* filter = m_Query.filter;
    while (iterations < maxIterations && !m_OpenList->Empty())
    {
        iterations++;
        NavNode* bestNode = m_OpenList->Pop();
        // The two flags are exclusive: a node leaving the heap becomes closed, and one that is
        // found again more cheaply goes back to open.
        bestNode->SetFlags((bestNode->GetFlags() & ~NavNode::kOpen) | NavNode::kClosed);
        if (bestNode->id == m_Query.endRef)
        {
            m_Query.lastBestNode = bestNode;
            // Assigning success drops the in-progress bit, while the detail bits, such as running
            // out of nodes, are carried into the result.
            m_Query.status = kNavSuccess | (m_Query.status & kNavStatusDetailMask);
            if (doneIterations)
                *doneIterations = iterations;
            return m_Query.status;
        }
        const NavPolyRef bestRef = bestNode->id;
        const NavMeshTile* bestTile;
        const NavPoly* bestPoly;
        if (!m_Mesh->GetTileAndPolyByRefUnsafe(bestRef, &bestTile, &bestPoly))
        {
            m_Query.status = kNavFailure;
            if (doneIterations)
                *doneIterations = iterations;
            return m_Query.status;
        }
        NavPolyRef parentRef = 0;
        const NavMeshTile* parentTile = nullptr;
        const NavPoly* parentPoly = nullptr;
        if (bestNode->GetParent())
        {
            // Parents are stored as pool indices, where 0 means none, so the start node skips this
            // block.
            parentRef = m_NodePool->GetNodeAtIdx(bestNode->GetParent())->id;
            if (!m_Mesh->GetTileAndPolyByRefUnsafe(parentRef, &parentTile, &parentPoly))
            {
                m_Query.status = kNavFailure;
                if (doneIterations)
                    *doneIterations = iterations;
                return m_Query.status;
            }
        }
        for (std::uint32_t i = bestPoly->firstLink; i != kNavNullLink; i = bestTile->links[i].next)
        {
            const NavPolyRef neighbourRef = bestTile->links[i].ref;
            // Stepping straight back to the parent cannot shorten the path.
            if (!neighbourRef || neighbourRef == parentRef)
                continue;
            const NavMeshTile* neighbourTile;
            const NavPoly* neighbourPoly;
            if (!m_Mesh->GetTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly))
                continue;
            if (!filter->PassFilter(*neighbourPoly))
                continue;
            NavNode* neighbourNode = m_NodePool->GetNode(neighbourRef);
            if (!neighbourNode)
            {
                // The search goes on with the nodes it has; the bit tells the caller that the path
                // may not be the best one.
                m_Query.status |= kNavOutOfNodes;
                continue;
            }
            // The crossing point is set on the first visit and kept, even when a cheaper parent is
            // found later through another edge.
            if (neighbourNode->GetFlags() == 0)
            {
                float left[3], right[3];
                if (NavStatusFailed(GetPortalPoints(bestRef, bestPoly, bestTile, neighbourRef, neighbourPoly,
                        neighbourTile, left, right)))
                {
                    m_Query.status = kNavFailure;
                    if (doneIterations)
                        *doneIterations = iterations;
                    return m_Query.status;
                }
                float lr[3], lp[3];
                Sub(lr, right, left);
                const float lengthSqr = LengthSqr(lr);
                // A portal shorter than 0.01 units has no usable direction, and dividing by its
                // squared length would blow up, so its left end stands for it.
                if (lengthSqr > 0.0001f)
                {
                    Sub(lp, bestNode->pos, left);
                    // Projects the current position on the portal and keeps 5 percent clear of
                    // both ends. On a portal 10 units long, a projection 2 units before the left
                    // end gives t = -0.2, held to 0.05, so the point lies 0.5 units in.
                    const float t = Clamp(Dot(lp, lr) / lengthSqr, 0.05f, 0.95f);
                    Mad(neighbourNode->pos, left, lr, t);
                }
                else
                    Copy(neighbourNode->pos, left);
            }
            // The leg runs across the polygon being expanded, so it is priced by that polygon and
            // not by the one it enters.
            float cost = bestNode->cost + filter->GetCost(bestNode->pos, neighbourNode->pos, *bestTile, *bestPoly);
            float heuristic;
            if (neighbourRef == m_Query.endRef)
            {
                // Entering the goal polygon also pays for the last leg to endPos. The total is
                // then exact and the estimate is zero.
                cost += filter->GetCost(neighbourNode->pos, m_Query.endPos, *neighbourTile, *neighbourPoly);
                heuristic = 0.0f;
            }
            else
                heuristic = Dist(neighbourNode->pos, m_Query.endPos) * 0.999f;
            const float total = cost + heuristic;
            // Remembers the node with the smallest estimate to the goal, whatever its cost so far.
            // If the goal cannot be reached, the path to this node becomes the partial result. The
            // goal's estimate of 0 beats a positive one.
            if (heuristic < m_Query.lastBestNodeCost)
            {
                m_Query.lastBestNodeCost = heuristic;
                m_Query.lastBestNode = neighbourNode;
            }
            // A node seen before is changed just when the new total is lower. Modify depends on
            // this, because it can move a node towards the root and not away from it.
            if ((neighbourNode->GetFlags() & (NavNode::kOpen | NavNode::kClosed)) && total >= neighbourNode->total)
                continue;
            neighbourNode->SetParent(m_NodePool->GetNodeIdx(bestNode));
            neighbourNode->id = neighbourRef;
            neighbourNode->cost = cost;
            neighbourNode->total = total;
            // A closed node that became cheaper is opened again and pushed; one that is still
            // queued just moves within the heap.
            neighbourNode->SetFlags(neighbourNode->GetFlags() & ~NavNode::kClosed);
            if (neighbourNode->GetFlags() & NavNode::kOpen)
                m_OpenList->Modify(neighbourNode);
            else
            {
                neighbourNode->SetFlags(neighbourNode->GetFlags() | NavNode::kOpen);
                m_OpenList->Push(neighbourNode);
            }
        }
    }
    // An exhausted list counts as success even though the goal was not popped.
    // FinalizeSlicedFindPath tells the cases apart by the polygon of the best node.
    if (m_OpenList->Empty())
        m_Query.status = kNavSuccess | (m_Query.status & kNavStatusDetailMask);
    if (doneIterations)
        *doneIterations = iterations;
    return m_Query.status;
}

namespace
{
// Writes the chain ending at node from its start, up to maxPath entries.
NavStatus WriteNodeChain(NavNodePool* pool, NavNode* node, NavPolyRef* path, int* pathCount, int maxPath)
{
    // Reverse the parent links in place, then walk forward.
    NavNode* previous = nullptr;
    NavNode* current = node;
    do
    {
        // Index 0 resolves to null, which ends the walk at the start node. Reversing uses up the
        // parent links, so the search cannot be continued from this pool afterwards.
        NavNode* next = pool->GetNodeAtIdx(current->GetParent());
        current->SetParent(pool->GetNodeIdx(previous));
        previous = current;
        current = next;
    } while (current);
    NavStatus detail = 0;
    int n = 0;
    current = previous;
    while (current)
    {
        // Truncation keeps the part nearest the start: a chain of 5 with maxPath 3 gives the first
        // 3 polygons and the buffer bit.
        if (n >= maxPath)
        {
            detail = kNavBufferTooSmall;
            break;
        }
        path[n++] = current->id;
        current = pool->GetNodeAtIdx(current->GetParent());
    }
    *pathCount = n;
    return detail;
}
}  // namespace

// Writes the polygons from start to goal, or to the nearest polygon found, and ends the search. It
// also accepts a search that is still in progress and then returns the best path so far.
NavStatus NavMeshQuery::FinalizeSlicedFindPath(NavPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (NavStatusFailed(m_Query.status) || maxPath <= 0)
    {
        ClearSlicedState();
        return kNavFailure;
    }
    int n = 0;
    NavStatus detail = 0;
    if (m_Query.startRef == m_Query.endRef)
        path[n++] = m_Query.startRef;
    else
    {
        if (m_Query.lastBestNode->id != m_Query.endRef)
            m_Query.status |= kNavPartialResult;
        detail = WriteNodeChain(m_NodePool, m_Query.lastBestNode, path, &n, maxPath);
    }
    // The detail bits are read before the state is cleared, since clearing resets the status to
    // failure.
    const NavStatus details = (m_Query.status & kNavStatusDetailMask) | detail;
    ClearSlicedState();
    *pathCount = n;
    return kNavSuccess | details;
}

// Builds a path that ends at the last polygon of an existing path which this search has touched.
// This lets a caller join a fresh search to the path it is already following.
NavStatus NavMeshQuery::FinalizeSlicedFindPathPartial(const NavPolyRef* existing, int existingSize, NavPolyRef* path,
    int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (existingSize == 0 || maxPath <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_Query.status))
    {
        ClearSlicedState();
        return kNavFailure;
    }
    int n = 0;
    NavStatus detail = 0;
    if (m_Query.startRef == m_Query.endRef)
        path[n++] = m_Query.startRef;
    else
    {
        NavNode* node = nullptr;
        // Walks from the far end backwards so that the result follows the existing path as far as
        // possible. If the pool holds polygons 1 to 3 of the path 1, 2, 3, 4, 5, the chain ends at
        // polygon 3.
        for (int i = existingSize - 1; i >= 0; --i)
        {
            node = m_NodePool->FindNode(existing[i]);
            if (node)
                break;
        }
        if (!node)
            return kNavFailure;
        if (node->id != m_Query.endRef)
            m_Query.status |= kNavPartialResult;
        detail = WriteNodeChain(m_NodePool, node, path, &n, maxPath);
    }
    const NavStatus details = (m_Query.status & kNavStatusDetailMask) | detail;
    ClearSlicedState();
    *pathCount = n;
    return kNavSuccess | details;
}

// ---------------------------------------------------------------------------------------------
// Portals and the funnel

NavStatus NavMeshQuery::GetPortalPoints(NavPolyRef from, NavPolyRef to, float* left, float* right,
    unsigned char& fromType, unsigned char& toType) const
{
    const NavMeshTile *fromTile, *toTile;
    const NavPoly *fromPoly, *toPoly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_Mesh->GetTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavFailure | kNavInvalidParam;
    fromType = (unsigned char)fromPoly->GetType();
    toType = (unsigned char)toPoly->GetType();
    return GetPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

// Gives the two ends of the opening through which one polygon is left for the next. The pair must
// be joined by a link in the first polygon's list; otherwise the call fails and writes neither
// point.
NavStatus NavMeshQuery::GetPortalPoints(NavPolyRef from, const NavPoly* fromPoly, const NavMeshTile* fromTile,
    NavPolyRef to, const NavPoly* toPoly, const NavMeshTile* toTile, float* left, float* right) const
{
    const NavLink* link = nullptr;
    for (std::uint32_t i = fromPoly->firstLink; i != kNavNullLink; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    if (!link)
        return kNavFailure | kNavInvalidParam;
    if (fromPoly->IsOffMeshConnection())
    {
        // An off-mesh connection is entered or left at a point, so the portal has zero width. The
        // low bit of the link's edge picks which of its two ends is meant.
        const float* v = &fromTile->verts[fromPoly->verts[link->edge & 1] * 3];
        Copy(left, v);
        Copy(right, v);
        return kNavSuccess;
    }
    if (toPoly->IsOffMeshConnection())
    {
        // The end point belongs to the connection, so its own link back to the first polygon is
        // needed to tell which end touches it. Without a link back the portal is refused.
        for (std::uint32_t i = toPoly->firstLink; i != kNavNullLink; i = toTile->links[i].next)
            if (toTile->links[i].ref == from)
            {
                const float* v = &toTile->verts[toPoly->verts[toTile->links[i].edge & 1] * 3];
                Copy(left, v);
                Copy(right, v);
                return kNavSuccess;
            }
        return kNavFailure | kNavInvalidParam;
    }
    // The edge index comes from the tile data and is used to index the corners next, so it is
    // checked first.
    if (link->edge >= fromPoly->vertCount)
        return kNavFailure | kNavInvalidParam;
    const int v0 = fromPoly->verts[link->edge];
    const int v1 = fromPoly->verts[(link->edge + 1) % fromPoly->vertCount];
    const float* e0 = &fromTile->verts[v0 * 3];
    const float* e1 = &fromTile->verts[v1 * 3];
    Copy(left, e0);
    Copy(right, e1);
    // Across a tile border a neighbour may cover just part of the edge, stored in steps of 1/255.
    // For an edge from x = 0 to x = 10, bmin 51 and bmax 204 give 0.2 and 0.8, so the portal runs
    // from 2 to 8.
    if (link->side != kNavInternalLinkSide && (link->bmin != 0 || link->bmax != 255))
    {
        const float s = 1.0f / 255.0f;
        const float tmin = Max(link->bmin * s, 0.0f);
        const float tmax = Min(link->bmax * s, 1.0f);
        Lerp(left, e0, e1, tmin);
        Lerp(right, e0, e1, tmax);
    }
    return kNavSuccess;
}

// Adds one corner, or merges it with the previous one. In-progress means that the caller may go on
// and that a free entry remains; other results mean stop. The flags and reference arrays are
// optional.
NavStatus NavMeshQuery::AppendVertex(const float* pos, unsigned char flags, NavPolyRef ref, float* straightPath,
    unsigned char* straightPathFlags, NavPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const
{
    // A corner at the previous position replaces that entry's flags and reference, so the list has
    // no zero-length steps and the later meaning wins.
    if (*straightPathCount > 0 && Equal(&straightPath[(*straightPathCount - 1) * 3], pos))
    {
        if (straightPathFlags)
            straightPathFlags[*straightPathCount - 1] = flags;
        if (straightPathRefs)
            straightPathRefs[*straightPathCount - 1] = ref;
        return kNavInProgress;
    }
    Copy(&straightPath[(*straightPathCount) * 3], pos);
    if (straightPathFlags)
        straightPathFlags[*straightPathCount] = flags;
    if (straightPathRefs)
        straightPathRefs[*straightPathCount] = ref;
    (*straightPathCount)++;
    // Tested before the space check, so an end point that fills the last entry is not reported as
    // truncated.
    if (flags == kStraightPathEnd)
        return kNavSuccess;
    if (*straightPathCount >= maxStraightPath)
        return kNavSuccess | kNavBufferTooSmall;
    return kNavInProgress;
}

// Turns a polygon path into the corners of the shortest line through its portals, by the funnel
// method. The output starts with startPos, and a corner's reference names the polygon entered
// there, with 0 at the end. endPos is used as given; it is moved to a polygon's boundary only
// where the path is broken.
NavStatus NavMeshQuery::FindStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path,
    int pathSize, float* straightPath, unsigned char* straightPathFlags, NavPolyRef* straightPathRefs,
    int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    if (!m_Mesh || maxStraightPath <= 0 || pathSize <= 0 || !path[0])
        return kNavFailure | kNavInvalidParam;
    NavStatus stat = AppendVertex(startPos, kStraightPathStart, path[0], straightPath, straightPathFlags,
        straightPathRefs, straightPathCount, maxStraightPath);
    if (stat != kNavInProgress)
        return stat;
    float closestEndPos[3];
    Copy(closestEndPos, endPos);
    if (pathSize > 1)
    {
        // The funnel's two sides: 0 the right, 1 the left. A side narrows while its new point
        // stays inside the funnel; when it would cross the other side, that side's point becomes
        // the next apex and the walk restarts from its portal.
        struct FunnelSide
        {
            float point[3];
            NavPolyRef ref;
            unsigned char type;
            int index;
        } sides[2];
        float portalApex[3];
        Copy(portalApex, startPos);
        // The funnel starts collapsed on the apex; a side that equals the apex accepts the next
        // portal point without a crossing test.
        for (FunnelSide& side : sides)
        {
            Copy(side.point, portalApex);
            side.ref = path[0];
            side.type = 0;
            side.index = 0;
        }
        int apexIndex = 0;
        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            unsigned char fromType = 0, toType = 0;
            // The last polygon has no portal after it; in its place the end point acts as a portal
            // of zero width, which forces the funnel to close.
            if (i + 1 < pathSize)
            {
                if (NavStatusFailed(GetPortalPoints(path[i], path[i + 1], left, right, fromType, toType)))
                {
                    // The path is broken here: end at the boundary point of the last good polygon.
                    if (NavStatusFailed(ClosestPointOnPolyBoundary(path[i], endPos, closestEndPos)))
                        return kNavFailure | kNavInvalidParam;
                    stat = AppendVertex(closestEndPos, 0, path[i], straightPath, straightPathFlags, straightPathRefs,
                        straightPathCount, maxStraightPath);
                    // A broken path still counts as success, so the caller gets the corners up to
                    // the break.
                    return kNavSuccess | (stat & kNavBufferTooSmall);
                }
                if (i == 0)
                {
                    float t;
                    // When the start already lies on the first portal, within 0.001 units, that
                    // portal gives no usable direction and is skipped.
                    if (DistancePtSegSqr2D(portalApex, left, right, t) < Sqr(0.001f))
                        continue;
                }
            }
            else
            {
                Copy(left, closestEndPos);
                Copy(right, closestEndPos);
                toType = kNavPolyTypeGround;
            }
            const float* candidates[2] = { right, left };
            bool restarted = false;
            for (int s = 0; s < 2 && !restarted; ++s)
            {
                FunnelSide& side = sides[s];
                const FunnelSide& other = sides[1 - s];
                // The same tests serve both sides by flipping the sign of the area.
                const float sign = s == 0 ? 1.0f : -1.0f;
                // The new point would widen this side, so the side keeps its tighter point.
                if (sign * TriArea2D(portalApex, side.point, candidates[s]) > 0.0f)
                    continue;
                if (Equal(portalApex, side.point) || sign * TriArea2D(portalApex, other.point, candidates[s]) > 0.0f)
                {
                    Copy(side.point, candidates[s]);
                    // Reference 0 marks the end point; it is turned into the end flag when this
                    // point becomes a corner.
                    side.ref = i + 1 < pathSize ? path[i + 1] : 0;
                    side.type = toType;
                    side.index = i;
                    continue;
                }
                // The candidate crossed the opposite side, so the straight line has to bend around
                // that side's point.
                Copy(portalApex, other.point);
                apexIndex = other.index;
                unsigned char flags = 0;
                if (!other.ref)
                    flags = kStraightPathEnd;
                else if (other.type == kNavPolyTypeOffMeshConnection)
                    flags = kStraightPathOffMeshConnection;
                stat = AppendVertex(portalApex, flags, other.ref, straightPath, straightPathFlags, straightPathRefs,
                    straightPathCount, maxStraightPath);
                if (stat != kNavInProgress)
                    return stat;
                // Just the points and indices are reset. Reference and type are overwritten when
                // the collapsed sides take their next portal point.
                for (FunnelSide& reset : sides)
                {
                    Copy(reset.point, portalApex);
                    reset.index = apexIndex;
                }
                // The loop's increment follows, so an apex found at portal 3 resumes the scan at
                // portal 4.
                i = apexIndex;
                restarted = true;
            }
        }
    }
    // If the end coincides with the last corner, AppendVertex turns that corner into the end entry
    // instead of adding another.
    stat = AppendVertex(closestEndPos, kStraightPathEnd, 0, straightPath, straightPathFlags, straightPathRefs,
        straightPathCount, maxStraightPath);
    return kNavSuccess | (stat & kNavBufferTooSmall);
}

// ---------------------------------------------------------------------------------------------
// Surface walk

NavStatus NavMeshQuery::MoveAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
    const NavQueryFilter* filter, float* resultPos, NavPolyRef* visited, int* visitedCount, int maxVisitedSize)
{
    *visitedCount = 0;
    if (!m_Mesh || !m_Mesh->IsValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    if (!IsValidPolyRef(startRef, filter))
        return kNavFailure;
    const int kMaxStack = 48;
    NavNode* stack[kMaxStack];
    int stackSize = 0;
    // The tiny pool's earlier contents are lost here; nodes must not be kept between calls.
    m_TinyNodePool->Clear();
    NavNode* startNode = m_TinyNodePool->GetNode(startRef);
    startNode->SetParent(0);
    startNode->cost = 0;
    startNode->total = 0;
    startNode->id = startRef;
    // Nodes are closed when they are queued, not when they are taken out, so a polygon enters the
    // queue at most once.
    startNode->SetFlags(NavNode::kClosed);
    stack[stackSize++] = startNode;

    float bestPos[3];
    Copy(bestPos, startPos);
    float bestDist = FLT_MAX;
    NavNode* bestNode = startNode;
    float searchPos[3];
    // The search is held to a circle around the middle of the move. Going from x = 0 to x = 4 it
    // is centred at 2 with radius 2.001; the extra 0.001 keeps edges that touch the circle.
    Lerp(searchPos, startPos, endPos, 0.5f);
    const float searchRadSqr = Sqr(Dist(startPos, endPos) / 2.0f + 0.001f);
    float verts[kNavMaxVertsPerPoly * 3];

    while (stackSize)
    {
        // Taking from the front makes this a breadth-first walk, so nearer polygons are handled
        // first.
        NavNode* current = stack[0];
        for (int i = 0; i < stackSize - 1; ++i)
            stack[i] = stack[i + 1];
        stackSize--;
        const NavMeshTile* tile;
        const NavPoly* poly;
        if (!m_Mesh->GetTileAndPolyByRefUnsafe(current->id, &tile, &poly))
            continue;
        const int nv = GatherPolyVerts(tile, poly, verts);
        // The target lies inside this polygon in plan view, so nothing can be closer and the walk
        // ends.
        if (PointInPolygon2D(endPos, verts, nv))
        {
            bestNode = current;
            Copy(bestPos, endPos);
            break;
        }
        for (int j = 0; j < nv; ++j)
        {
            const int kMaxNeis = 8;
            NavPolyRef neis[kMaxNeis];
            int nneis = 0;
            // An edge on the tile border can have several neighbours, found through the links. An
            // inner edge stores its one neighbour directly as index + 1, so that 0 can mean none.
            if (poly->neis[j] & kNavExternalLink)
            {
                for (std::uint32_t k = poly->firstLink; k != kNavNullLink; k = tile->links[k].next)
                {
                    const NavLink& link = tile->links[k];
                    if (link.edge != j || !link.ref)
                        continue;
                    const NavMeshTile* neiTile;
                    const NavPoly* neiPoly;
                    if (!m_Mesh->GetTileAndPolyByRefUnsafe(link.ref, &neiTile, &neiPoly))
                        continue;
                    if (filter->PassFilter(*neiPoly) && nneis < kMaxNeis)
                        neis[nneis++] = link.ref;
                }
            }
            else if (poly->neis[j])
            {
                // A stored value of 8 means polygon 7 of the same tile.
                const NavPolyRef ref = m_Mesh->GetPolyRefBase(tile) | (NavPolyRef)(poly->neis[j] - 1);
                if (filter->PassFilter(tile->polys[poly->neis[j] - 1]))
                    neis[nneis++] = ref;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[((j + 1) % nv) * 3];
            // Neighbours that the filter rejects were not collected, so an edge leading to them
            // acts as a wall too.
            if (!nneis)
            {
                // A wall: the nearest point on it is a candidate result.
                float t;
                const float distSqr = DistancePtSegSqr2D(endPos, vj, vi, t);
                if (distSqr < bestDist)
                {
                    Lerp(bestPos, vj, vi, t);
                    bestDist = distSqr;
                    bestNode = current;
                }
                continue;
            }
            for (int k = 0; k < nneis; ++k)
            {
                // Null means the pool is full; such a neighbour is passed over like one already
                // visited.
                NavNode* neighbourNode = m_TinyNodePool->GetNode(neis[k]);
                if (!neighbourNode || (neighbourNode->GetFlags() & NavNode::kClosed))
                    continue;
                float t;
                // Edges outside the circle are not crossed, which keeps the walk local to the
                // move.
                if (DistancePtSegSqr2D(searchPos, vj, vi, t) > searchRadSqr)
                    continue;
                if (stackSize < kMaxStack)
                {
                    // The parent link is what WriteNodeChain follows to list the polygons between
                    // start and result.
                    neighbourNode->SetParent(m_TinyNodePool->GetNodeIdx(current));
                    neighbourNode->SetFlags(neighbourNode->GetFlags() | NavNode::kClosed);
                    stack[stackSize++] = neighbourNode;
                }
            }
        }
    }
    NavStatus detail = 0;
    int n = 0;
    // If no wall and no containing polygon was found, this is still the start node and the result
    // is startPos.
    if (bestNode)
        detail = WriteNodeChain(m_TinyNodePool, bestNode, visited, &n, maxVisitedSize);
    Copy(resultPos, bestPos);
    *visitedCount = n;
    return kNavSuccess | detail;
}

// ---------------------------------------------------------------------------------------------
// Ray casts

NavStatus NavMeshQuery::Raycast(NavPolyRef startRef, const float* startPos, const float* endPos,
    const NavQueryFilter* filter, float* t, float* hitPosition, float* hitNormal, NavPolyRef* path, int* pathCount,
    int maxPath) const
{
    *t = 0;
    if (hitNormal)
        Set(hitNormal, 0, 0, 0);
    if (pathCount)
        *pathCount = 0;
    if (hitPosition)
        Copy(hitPosition, startPos);
    if (!m_Mesh || !m_Mesh->IsValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    NavPolyRef curRef = startRef;
    float verts[kNavMaxVertsPerPoly * 3];
    int n = 0;
    NavStatus status = kNavSuccess;
    // As the costed cast: a walk that links of hostile tiles keep going round ends after a bound
    // no ray over a sound mesh reaches, with what it found so far.
    int guard = 0;
    for (; curRef && guard < 4096; ++guard)
    {
        const NavMeshTile* tile;
        const NavPoly* poly;
        if (!m_Mesh->GetTileAndPolyByRefUnsafe(curRef, &tile, &poly))
            break;
        const int nv = GatherPolyVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        // The ray misses this polygon altogether, so the cast ends with the t and the path
        // gathered so far.
        if (!IntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax))
        {
            if (pathCount)
                *pathCount = n;
            return status;
        }
        // Rounding at shared edges can give a slightly smaller exit value, so t is kept from going
        // backwards.
        if (tmax > *t)
            *t = tmax;
        if (path)
        {
            // A full path buffer does not stop the cast; the hit is still found and the status
            // reports the cut.
            if (n < maxPath)
                path[n++] = curRef;
            else
                status |= kNavBufferTooSmall;
        }
        // No exit edge means that the ray ends inside this polygon.
        if (segMax == -1)
        {
            *t = FLT_MAX;
            if (hitPosition)
                Copy(hitPosition, endPos);
            if (pathCount)
                *pathCount = n;
            return status;
        }
        NavPolyRef nextRef = 0;
        for (std::uint32_t i = poly->firstLink; i != kNavNullLink; i = tile->links[i].next)
        {
            const NavLink& link = tile->links[i];
            if ((int)link.edge != segMax)
                continue;
            const NavMeshTile* nextTile;
            const NavPoly* nextPoly;
            if (!m_Mesh->GetTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly))
                continue;
            if (nextPoly->IsOffMeshConnection() || !filter->PassFilter(*nextPoly))
                continue;
            // A link that covers the whole edge needs no position test.
            if (link.side == kNavInternalLinkSide || (link.bmin == 0 && link.bmax == 255))
            {
                nextRef = link.ref;
                break;
            }
            const float* left = &verts[link.edge * 3];
            const float* right = &verts[((link.edge + 1) % nv) * 3];
            const float s = 1.0f / 255.0f;
            // Partial links lie on a tile border, which runs along one axis: z for sides 0 and 4,
            // x for sides 2 and 6. Other sides cannot be tested here and are passed over.
            int axis = -1;
            if (link.side == 0 || link.side == 4)
                axis = 2;
            else if (link.side == 2 || link.side == 6)
                axis = 0;
            if (axis < 0)
                continue;
            float lmin = left[axis] + (right[axis] - left[axis]) * (link.bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link.bmax * s);
            // The edge may run against the axis, so the limits are put in order before the
            // comparison.
            if (lmin > lmax)
            {
                const float swap = lmin;
                lmin = lmax;
                lmax = swap;
            }
            // For an edge from z = 0 to z = 10 and a link over 0 to 51, the opening is z = 0 to 2:
            // a ray crossing at 1.5 goes on, and one crossing at 3 tries the next link.
            const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (crossing >= lmin && crossing <= lmax)
            {
                nextRef = link.ref;
                break;
            }
        }
        if (!nextRef)
        {
            // A wall.
            const float* va = &verts[segMax * 3];
            const float* vb = &verts[((segMax + 1) % nv) * 3];
            const float dx = vb[0] - va[0];
            const float dz = vb[2] - va[2];
            if (hitNormal)
            {
                // The edge direction turned by a quarter in the ground plane, with no vertical
                // part.
                Set(hitNormal, dz, 0, -dx);
                Normalize(hitNormal);
            }
            if (hitPosition)
            {
                float dir[3];
                Sub(dir, endPos, startPos);
                Mad(hitPosition, startPos, dir, *t);
                const float edgeLength = std::sqrt(dx * dx + dz * dz);
                if (edgeLength > 0.0f)
                {
                    // The height follows the wall edge and not the ray: the hit is projected on
                    // the edge in plan view. On an edge 4 units long, a hit 1 unit along takes a
                    // quarter of the height difference.
                    const float along = ((hitPosition[0] - va[0]) * dx + (hitPosition[2] - va[2]) * dz) / edgeLength;
                    hitPosition[1] = va[1] + along / edgeLength * (vb[1] - va[1]);
                }
                else
                    hitPosition[1] = va[1];
            }
            if (pathCount)
                *pathCount = n;
            return status;
        }
        curRef = nextRef;
    }
    // Running into the guard is reported as a partial result, so a caller can tell it from a real
    // wall.
    if (curRef && guard >= 4096)
        status |= kNavPartialResult;
    if (pathCount)
        *pathCount = n;
    return status;
}

// Casts like Raycast but also adds up the traversal cost, tests the start polygon against the
// filter and reports the flags of a polygon that blocks. An unobstructed ray gives t = 1 rather
// than FLT_MAX. The output pointers are written without a test, so none may be null.
NavStatus NavMeshQuery::RaycastWithCost(NavPolyRef startRef, const float* startPos, const float* endPos,
    const NavQueryFilter* filter, float* t, float* hitNormal, std::uint32_t* blockingFlags, float* cost) const
{
    *t = 0;
    *cost = 0;
    *blockingFlags = 0;
    Set(hitNormal, 0, 0, 0);
    if (!m_Mesh || !m_Mesh->IsValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    float dir[3];
    Sub(dir, endPos, startPos);
    const float rayLength = Length(dir);
    NavPolyRef curRef = startRef;
    float verts[kNavMaxVertsPerPoly * 3];
    // Each polygon is left at a larger parameter than it was entered; the walk is bounded by the
    // number of polygons it can cross, and a guard stops a degenerate ring.
    for (int guard = 0; curRef && guard < 4096; ++guard)
    {
        const NavMeshTile* tile;
        const NavPoly* poly;
        if (!m_Mesh->GetTileAndPolyByRefUnsafe(curRef, &tile, &poly))
            break;
        // The polygon was entered before the filter is asked, so t and the normal already describe
        // the edge that leads into it.
        if (!filter->PassFilter(*poly))
        {
            *blockingFlags = poly->flags;
            break;
        }
        const int nv = GatherPolyVerts(tile, poly, verts);
        // The exit edge: the smallest crossing beyond the entry where the ray goes from inside to
        // outside (signed side change with tolerance 1e-4).
        float area = 0.0f;
        // Twice the signed area of the outline. Its sign tells the winding, and multiplying by it
        // below makes the inside positive for either direction.
        for (int i = 0, j = nv - 1; i < nv; j = i++)
            area += verts[j * 3 + 0] * verts[i * 3 + 2] - verts[i * 3 + 0] * verts[j * 3 + 2];
        const float orient = area < 0.0f ? -1.0f : 1.0f;
        float best = FLT_MAX;
        int bestEdge = -1;
        for (int j = 0; j < nv; ++j)
        {
            const float* a = &verts[j * 3];
            const float* b = &verts[((j + 1) % nv) * 3];
            const float ex = b[0] - a[0], ez = b[2] - a[2];
            // f0 is the start point's side of the edge and df the change in that value along the
            // whole ray, so the ray crosses at -f0 / df. With f0 = 2 and df = -8 it crosses at
            // 0.25.
            const float f0 = orient * (ex * (startPos[2] - a[2]) - ez * (startPos[0] - a[0]));
            const float df = orient * (ex * dir[2] - ez * dir[0]);
            // Edges that the ray enters by or runs alongside are excluded, which also keeps the
            // division away from zero.
            if (df >= -1e-4f)
                continue;  // not leaving through this edge
            const float crossing = -f0 / df;
            if (crossing > *t - 1e-4f && crossing < best)
            {
                best = crossing;
                bestEdge = j;
            }
        }
        const float enter = *t;
        // A ray that ends inside the polygon is charged up to its end, not up to the edge. With
        // length 10, entry 0.2, exit 0.5 and factor 2, this polygon adds 0.3 * 10 * 2 = 6.
        const float leave = bestEdge < 0 ? 1.0f : Min(best, 1.0f);
        *cost += Max(leave - enter, 0.0f) * rayLength * filter->GetCostFactor(*tile, *poly);
        // An exit this close to the end counts as arriving, so rounding does not report a wall at
        // the target.
        if (bestEdge < 0 || best > 0.9999f)
        {
            *t = 1.0f;
            Set(hitNormal, 0, 0, 0);
            return kNavSuccess;
        }
        *t = best;
        const float* va = &verts[bestEdge * 3];
        const float* vb = &verts[((bestEdge + 1) % nv) * 3];
        // Set before the neighbour is known, so it is ready for a wall here and for a polygon that
        // the filter rejects in the next round. It gets unit length on those exits.
        Set(hitNormal, vb[2] - va[2], 0, -(vb[0] - va[0]));
        NavPolyRef nextRef = 0;
        if (poly->neis[bestEdge] & kNavExternalLink)
        {
            for (std::uint32_t i = poly->firstLink; i != kNavNullLink; i = tile->links[i].next)
                if (tile->links[i].edge == bestEdge && tile->links[i].ref)
                {
                    nextRef = tile->links[i].ref;
                    break;
                }
        }
        else if (poly->neis[bestEdge])
            nextRef = m_Mesh->GetPolyRefBase(tile) | (NavPolyRef)(poly->neis[bestEdge] - 1);
        if (!nextRef)
        {
            Normalize(hitNormal);
            return kNavSuccess;
        }
        curRef = nextRef;
    }
    Normalize(hitNormal);
    return kNavSuccess;
}

// ---------------------------------------------------------------------------------------------
// Neighbourhood and walls

NavStatus NavMeshQuery::FindLocalNeighbourhood(NavPolyRef startRef, const float* centerPos, float radius,
    const NavQueryFilter* filter, NavPolyRef* resultRef, NavPolyRef* resultParent, int* resultCount, int maxResult)
{
    *resultCount = 0;
    if (!m_Mesh || !m_Mesh->IsValidPolyRef(startRef) || maxResult <= 0)
        return kNavFailure | kNavInvalidParam;
    const int kMaxStack = 48;
    NavNode* stack[kMaxStack];
    int stackSize = 0;
    m_TinyNodePool->Clear();
    NavNode* startNode = m_TinyNodePool->GetNode(startRef);
    startNode->SetParent(0);
    startNode->id = startRef;
    startNode->SetFlags(NavNode::kClosed);
    stack[stackSize++] = startNode;
    // Squared once, because the distances below are squared too.
    const float radiusSqr = Sqr(radius);
    float pa[kNavMaxVertsPerPoly * 3], pb[kNavMaxVertsPerPoly * 3];
    NavStatus status = kNavSuccess;
    int n = 0;
    resultRef[n] = startNode->id;
    if (resultParent)
        resultParent[n] = 0;
    ++n;
    while (stackSize)
    {
        NavNode* current = stack[0];
        for (int i = 0; i < stackSize - 1; ++i)
            stack[i] = stack[i + 1];
        stackSize--;
        const NavMeshTile* curTile;
        const NavPoly* curPoly;
        if (!m_Mesh->GetTileAndPolyByRefUnsafe(current->id, &curTile, &curPoly))
            continue;
        for (std::uint32_t i = curPoly->firstLink; i != kNavNullLink; i = curTile->links[i].next)
        {
            const NavPolyRef neighbourRef = curTile->links[i].ref;
            if (!neighbourRef)
                continue;
            NavNode* neighbourNode = m_TinyNodePool->GetNode(neighbourRef);
            if (!neighbourNode || (neighbourNode->GetFlags() & NavNode::kClosed))
                continue;
            const NavMeshTile* neighbourTile;
            const NavPoly* neighbourPoly;
            if (!m_Mesh->GetTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly))
                continue;
            // Off-mesh connections are left out, so the neighbourhood holds walkable ground
            // connected by real edges.
            if (neighbourPoly->IsOffMeshConnection() || !filter->PassFilter(*neighbourPoly))
                continue;
            float va[3], vb[3];
            if (NavStatusFailed(GetPortalPoints(current->id, curPoly, curTile, neighbourRef, neighbourPoly,
                    neighbourTile, va, vb)))
                continue;
            float tseg;
            // The distance is measured to the portal and not to the polygon: a large polygon is
            // taken in when the opening to it is near enough.
            if (DistancePtSegSqr2D(centerPos, va, vb, tseg) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon rejected there is not tried again
            // through another edge.
            neighbourNode->SetFlags(neighbourNode->GetFlags() | NavNode::kClosed);
            neighbourNode->SetParent(m_TinyNodePool->GetNodeIdx(current));
            const int npa = GatherPolyVerts(neighbourTile, neighbourPoly, pa);
            bool overlap = false;
            for (int j = 0; j < n; ++j)
            {
                const NavPolyRef pastRef = resultRef[j];
                bool connected = false;
                // Linked polygons share an edge and would count as touching, so the overlap test
                // is skipped for them.
                for (std::uint32_t k = neighbourPoly->firstLink; k != kNavNullLink; k = neighbourTile->links[k].next)
                    if (neighbourTile->links[k].ref == pastRef)
                    {
                        connected = true;
                        break;
                    }
                if (connected)
                    continue;
                const NavMeshTile* pastTile;
                const NavPoly* pastPoly;
                if (!m_Mesh->GetTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly))
                    continue;
                const int npb = GatherPolyVerts(pastTile, pastPoly, pb);
                // Rejects surfaces that fold over ones already collected, such as the next turn of
                // a spiral stair. Both would claim the same ground in a flat picture of the
                // surroundings.
                if (OverlapPolyPoly2D(pa, npa, pb, npb))
                {
                    overlap = true;
                    break;
                }
            }
            if (overlap)
                continue;
            // When the output is full the walk still goes on; further polygons are dropped and the
            // status says so.
            if (n < maxResult)
            {
                resultRef[n] = neighbourRef;
                if (resultParent)
                    resultParent[n] = current->id;
                ++n;
            }
            else
                status |= kNavBufferTooSmall;
            if (stackSize < kMaxStack)
                stack[stackSize++] = neighbourNode;
        }
    }
    *resultCount = n;
    return status;
}

namespace
{
// A stretch of a polygon edge in steps of 1/255. Reference 0 marks an end sentinel. The limits are
// short because the sentinels use -1 and 256, which do not fit in a byte.
struct SegInterval
{
    NavPolyRef ref;
    short tmin, tmax;
};

// Inserts into a list sorted along the edge, and drops the interval when the list is full. The
// order is right as long as the intervals do not overlap.
void InsertInterval(SegInterval* ints, int& nints, int maxInts, short tmin, short tmax, NavPolyRef ref)
{
    if (nints + 1 > maxInts)
        return;
    int idx = 0;
    // With 0 to 50 and 210 to 255 stored, 100 to 200 passes the first, since 200 > 0, stops at the
    // second, and goes between them.
    while (idx < nints && tmax > ints[idx].tmin)
        idx++;
    for (int i = nints; i > idx; --i)
        ints[i] = ints[i - 1];
    ints[idx].ref = ref;
    ints[idx].tmin = tmin;
    ints[idx].tmax = tmax;
    nints++;
}
}  // namespace

// Lists the polygon's edges that block movement as pairs of end points, six floats per segment.
// Passing segmentRefs also asks for the open parts, stored with the neighbour's reference, while
// walls on the tile border carry 0.
NavStatus NavMeshQuery::GetPolyWallSegments(NavPolyRef ref, const NavQueryFilter* filter, float* segmentVerts,
    NavPolyRef* segmentRefs, int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (!m_Mesh || NavStatusFailed(m_Mesh->GetTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    int n = 0;
    const int kMaxInterval = 16;
    // Two more entries than InsertInterval may fill, for the sentinels added at both ends.
    SegInterval ints[kMaxInterval + 2];
    NavStatus status = kNavSuccess;
    const bool storePortals = segmentRefs != nullptr;
    // Counts just what fits and notes an overflow in the status; the loop over the edges still
    // runs to the end.
    auto store = [&](const float* a, const float* b, NavPolyRef segRef) {
        if (n < maxSegments)
        {
            Copy(&segmentVerts[n * 6], a);
            Copy(&segmentVerts[n * 6 + 3], b);
            if (segmentRefs)
                segmentRefs[n] = segRef;
            n++;
        }
        else
            status |= kNavBufferTooSmall;
    };
    for (int j = 0; j < poly->vertCount; ++j)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3];
        if (poly->neis[j] & kNavExternalLink)
        {
            int nints = 0;
            for (std::uint32_t k = poly->firstLink; k != kNavNullLink; k = tile->links[k].next)
            {
                const NavLink& link = tile->links[k];
                if (link.edge != j || !link.ref)
                    continue;
                const NavMeshTile* neiTile;
                const NavPoly* neiPoly;
                if (!m_Mesh->GetTileAndPolyByRefUnsafe(link.ref, &neiTile, &neiPoly))
                    continue;
                if (filter->PassFilter(*neiPoly))
                    InsertInterval(ints, nints, kMaxInterval, link.bmin, link.bmax, link.ref);
            }
            // Sentinels, then every interval as a portal and every gap as a wall.
            for (int i = nints; i > 0; --i)
                ints[i] = ints[i - 1];
            ints[0].ref = 0;
            ints[0].tmin = -1;
            ints[0].tmax = 0;
            nints++;
            ints[nints].ref = 0;
            ints[nints].tmin = 255;
            ints[nints].tmax = 256;
            nints++;
            // Each interval is compared with the one before it. Links over 0 to 100 and 150 to 255
            // leave one gap, so a wall is stored from 100/255 to 150/255 of the edge. With no
            // usable link the sentinels alone give the gap 0 to 255, the whole edge.
            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref)
                {
                    const float tmin = ints[k].tmin / 255.0f, tmax = ints[k].tmax / 255.0f;
                    float a[3], b[3];
                    Lerp(a, vj, vi, tmin);
                    Lerp(b, vj, vi, tmax);
                    store(a, b, ints[k].ref);
                }
                // Touching intervals have equal limits, so no zero-length wall is stored between
                // them.
                const int imin = ints[k - 1].tmax;
                const int imax = ints[k].tmin;
                if (imin != imax)
                {
                    float a[3], b[3];
                    Lerp(a, vj, vi, imin / 255.0f);
                    Lerp(b, vj, vi, imax / 255.0f);
                    store(a, b, 0);
                }
            }
            continue;
        }
        NavPolyRef neiRef = 0;
        if (poly->neis[j])
        {
            const unsigned idx = poly->neis[j] - 1u;
            neiRef = m_Mesh->GetPolyRefBase(tile) | idx;
            // When just walls are wanted, an edge to an accepted neighbour is open and gives no
            // segment.
            if (!storePortals && filter->PassFilter(tile->polys[idx]))
                continue;
        }
        store(vj, vi, neiRef);
    }
    *segmentCount = n;
    return status;
}

// ---------------------------------------------------------------------------------------------
// Height mesh query

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Math/Vector3.h"

// Stores the query as a plain pointer, and GetHeight reads the mesh through it. It has to be
// replaced with SetQuery before that query goes away.
void HeightMeshQuery::Init(const NavHeightMeshRecord* record, const NavMeshQuery* query, float climb)
{
    SetHeightMeshRecord(record);
    m_Query = query;
    // The probe starts slightly more than one climb step above the position: a climb of 0.4 gives
    // 0.42.
    m_VerticalOffset = climb * 1.05f;
}

void HeightMeshQuery::SetHeightMeshRecord(const NavHeightMeshRecord* record)
{
    if (record)
        m_Record = *record;
    else
    {
        // With no record the count of 0 keeps the loop over the instances from running.
        m_Record.instances = nullptr;
        m_Record.count = 0;
    }
}

// Finds two candidate heights, one from the polygon's detail mesh and one from the height
// provider, and returns the one nearer to a point raised by the vertical offset. The reference is
// looked up in the mesh directly, so it may be stale: the detail candidate is then missing and the
// provider may still answer.
NavStatus HeightMeshQuery::GetHeight(NavPolyRef polygon, const float* position, float& height)
{
    // For a position at y = 1.0 and an offset of 0.42, heights are judged against 1.42. A surface
    // up to one climb step above the position therefore still lies below the probe.
    float q[3] = { position[0], position[1] + m_VerticalOffset, position[2] };
    bool found1 = false;
    float h1 = 0.0f;
    const NavMeshData* mesh = m_Query ? m_Query->GetAttachedNavMesh() : nullptr;
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (mesh && NavStatusSucceed(mesh->GetTileAndPolyByRef(polygon, &tile, &poly)))
    {
        if (poly->IsOffMeshConnection())
        {
            h1 = OffMeshConnectionHeight(tile, poly, q);
            found1 = true;
        }
        else
            VisitDetailHeights(tile, poly, q, [&](float h) {
                // Where several triangles cover the point, the one nearest the probe wins, above
                // or below it. Returning true keeps the visit going through the remaining
                // triangles.
                if (!found1 || std::fabs(h - q[1]) < std::fabs(h1 - q[1]))
                    h1 = h;
                found1 = true;
                return true;
            });
    }
    bool found2 = false;
    float h2 = 0.0f;
    // An explicit provider counts even when it is null, which switches this source off; otherwise
    // the global one is asked for on each call.
    IHeightQueryProvider* provider = m_HasProvider ? m_Provider : GetHeightQueryProvider();
    if (provider)
    {
        const Vector3f point(q[0], q[1], q[2]);
        for (int i = 0; i < m_Record.count; ++i)
        {
            // An instance whose source object no longer resolves is skipped.
            if (!Object::IDToPointer(m_Record.instances[i].heightSourceInstanceID))
                continue;
            float h;
            // Surfaces above the probe are refused, so a roof overhead is not taken for the floor;
            // of the others the highest is kept.
            if (provider->GetHeight(point, h) && h <= q[1] && (!found2 || h > h2))
            {
                h2 = h;
                found2 = true;
            }
        }
    }
    // Detail 1.1 and provider 1.3 against a probe at 1.42 are 0.32 and 0.12 away, so 1.3 is
    // returned. On a tie the provider's height is taken.
    if (found1 && found2)
        height = std::fabs(h1 - q[1]) < std::fabs(h2 - q[1]) ? h1 : h2;
    else if (found1)
        height = h1;
    else if (found2)
        height = h2;
    else
    {
        // The caller's own height is handed back along with the failure, so the output holds a
        // usable number even when the status is ignored.
        height = position[1];
        return kNavFailure;
    }
    return kNavSuccess;
}
