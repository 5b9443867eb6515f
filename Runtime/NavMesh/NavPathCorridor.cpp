/*
 * Maintains the polygon path an agent follows, the walls near it, a hashed grid of item boxes and
 * a queue of path searches run in slices. The corridor keeps a position in its first polygon and a
 * target in its last; when either end moves or a shortcut is found, a surface walk, ray or short
 * search returns polygons that a merge function splices into the stored path. The four classes do
 * not call one another, but corridor and queue both record the mesh change stamp, with zero
 * meaning that the path cannot be trusted. Init has to succeed before a corridor, grid or queue
 * holds anything, as storage is fixed there and later overflow is cut off.
 */
#include "Runtime/NavMesh/NavPathCorridor.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMath.h"

using namespace nav;

// ---------------------------------------------------------------------------------------------
// Merges. Each finds the polygon the path and the visited list share furthest along, then splices;
// with nothing in common the path stays as it is.

namespace
{
// The common polygon: the path searched from its end (or from its start), and for it the last
// (or the first) matching entry of the visited list. False when they share none.
bool FindCommonPolygon(const NavPolyRef* path, int npath, const NavPolyRef* visited, int nvisited, bool fromPathEnd,
    int& furthestPath, int& furthestVisited)
{
    // Both stay -1 until a match, which is what the return value tests.
    furthestPath = furthestVisited = -1;
    // The outer loop ends at the first path polygon that has a match, so the search direction
    // alone decides which common polygon wins.
    for (int k = 0; k < npath && furthestPath < 0; ++k)
    {
        const int i = fromPathEnd ? npath - 1 - k : k;
        // The visited list is scanned backwards in both modes. With the break its last match is
        // kept; without it later hits overwrite earlier ones, leaving the first match.
        for (int j = nvisited - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                if (fromPathEnd)
                    break;
            }
    }
    return furthestPath >= 0;
}
}  // namespace

// Used when the position moved: visited runs from the old start to the new one, so it is written
// in reverse to make the newest polygon the head. With path {A,B,C,D} and visited {A,X}, the
// common polygon is A and the result is {X,A,B,C,D}. With visited {A,B,C}, the common polygon is C
// and the result shrinks to {C,D}.
int MergeCorridorStartMoved(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, npath, visited, nvisited, true, furthestPath, furthestVisited))
        return npath;
    // The visited polygons after the common one, newest first, then the rest of the path.
    const int req = nvisited - furthestVisited;
    // The common polygon is already counted in req, so the kept tail starts one past it; starting
    // at it would store it twice.
    const int orig = furthestPath + 1 < npath ? furthestPath + 1 : npath;
    int size = npath - orig > 0 ? npath - orig : 0;
    // Overflow is taken from the far end of the path. If req alone exceeds maxPath, size goes
    // negative, no tail is moved and the copy loop stops at maxPath.
    if (req + size > maxPath)
        size = maxPath - req;
    // The tail has to move before the head is written, since the new head may cover the tail's old
    // place. The ranges can overlap, hence memmove.
    if (size > 0)
        std::memmove(path + req, path + orig, size * sizeof(NavPolyRef));
    for (int i = 0; i < req && i < maxPath; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return (req < maxPath ? req : maxPath) + (size > 0 ? size : 0);
}

// Used when the target moved: the path is kept up to and including the common polygon and the
// visited polygons after it are appended. Path {A,B,C} with visited {C,D} gives {A,B,C,D}; with
// visited {C,B} the first path polygon in common is B, nothing follows it, and the result is
// {A,B}.
int MergeCorridorEndMoved(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, npath, visited, nvisited, false, furthestPath, furthestVisited))
        return npath;
    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    int count = nvisited - vpos;
    // No room left makes count zero or less, and the path then ends at the common polygon.
    if (count > maxPath - ppos)
        count = maxPath - ppos;
    if (count > 0)
        std::memcpy(path + ppos, visited + vpos, count * sizeof(NavPolyRef));
    return ppos + (count > 0 ? count : 0);
}

// Unlike the start-moved merge, visited here begins at the current start and is copied in its own
// order. Path {A,B,C,D,E} with visited {A,X,D} shares D furthest along, so req is 2, the tail
// {D,E} moves to index 2 and the result is {A,X,D,E}.
int MergeCorridorStartShortcut(NavPolyRef* path, int npath, int maxPath, const NavPolyRef* visited, int nvisited)
{
    int furthestPath, furthestVisited;
    if (!FindCommonPolygon(path, npath, visited, nvisited, true, furthestPath, furthestVisited))
        return npath;
    // The shortcut up to the common polygon, then the path from it.
    const int req = furthestVisited;
    // A match at the first visited entry leaves nothing to put in front of it, so the path is not
    // touched.
    if (req <= 0)
        return npath;
    // The common polygon comes from the path this time, because req stops short of it.
    const int orig = furthestPath;
    int size = npath - orig > 0 ? npath - orig : 0;
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, size * sizeof(NavPolyRef));
    for (int i = 0; i < req && i < maxPath; ++i)
        path[i] = visited[i];
    return (req < maxPath ? req : maxPath) + (size > 0 ? size : 0);
}

// ---------------------------------------------------------------------------------------------
// Corridor

NavPathCorridor::NavPathCorridor() : m_Mesh(nullptr), m_Path(nullptr), m_NPath(0), m_MaxPath(0), m_Flags(0), m_Stamp(0)
{
    Set(m_Pos, 0, 0, 0);
    Set(m_Target, 0, 0, 0);
}

NavPathCorridor::~NavPathCorridor() { Free(); }

// Releases the path storage and sets the capacity to zero, which keeps Reset and SetCorridor from
// writing through the null pointer. The mesh is not owned and is left alone.
void NavPathCorridor::Free()
{
    ORVEL_FREE(kMemNavigation, m_Path);
    m_Path = nullptr;
    m_NPath = 0;
    m_MaxPath = 0;
}

// Can be called again: the old storage goes first, so a failed call leaves a corridor with no
// capacity. After success the path is still empty until Reset or SetCorridor fills it.
bool NavPathCorridor::Init(int maxPath, const NavMeshData* mesh)
{
    Free();
    m_Mesh = mesh;
    if (maxPath <= 0)
        return false;
    m_Path = (NavPolyRef*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavPolyRef) * maxPath);
    if (!m_Path)
        return false;
    m_NPath = 0;
    m_MaxPath = maxPath;
    m_Flags = kValid;
    m_Stamp = mesh ? mesh->GetChangeStamp() : 0;
    return true;
}

// Starts over with a corridor of one polygon whose position and target coincide, and takes the
// mesh's present stamp so the corridor counts as fresh.
void NavPathCorridor::Reset(NavPolyRef ref, const float* pos)
{
    Copy(m_Pos, pos);
    Copy(m_Target, pos);
    if (m_MaxPath > 0)
    {
        m_Path[0] = ref;
        m_NPath = 1;
    }
    m_Flags = kValid;
    m_Stamp = m_Mesh ? m_Mesh->GetChangeStamp() : 0;
}

// Replaces path and target but not the position, so path should begin at the polygon the position
// is in. A path longer than the capacity loses its far end; an empty one clears the valid flag.
// The stamp is not touched, so IsStale keeps answering for the mesh state recorded earlier.
void NavPathCorridor::SetCorridor(const float* target, const NavPolyRef* path, int npath, bool partial)
{
    Copy(m_Target, target);
    if (npath > m_MaxPath)
        npath = m_MaxPath;
    // With memmove, path may point into m_Path itself.
    if (npath > 0)
        std::memmove(m_Path, path, sizeof(NavPolyRef) * npath);
    m_NPath = npath > 0 ? npath : 0;
    m_Flags = (npath > 0 ? kValid : 0) | (partial ? kPartial : 0);
}

// Collapses the corridor to its last polygon, keeping the rule that the first polygon belongs to
// the position.
void NavPathCorridor::SnapToTarget()
{
    Copy(m_Pos, m_Target);
    if (m_NPath > 0)
    {
        m_Path[0] = m_Path[m_NPath - 1];
        m_NPath = 1;
    }
}

// A zero stamp is stale whatever the mesh reports. The queue uses the same value for invalidated
// requests.
bool NavPathCorridor::IsStale() const
{
    return m_Stamp == 0 || !m_Mesh || m_Stamp != m_Mesh->GetChangeStamp();
}

// Returns how many corners were written, at most maxCorners. The three output arrays run in
// parallel, with three floats per corner in cornerVerts, so each removal has to shift all of them.
int NavPathCorridor::FindCorners(float* cornerVerts, unsigned char* cornerFlags, NavPolyRef* cornerPolys,
    int maxCorners, const NavMeshQuery* query, const NavQueryFilter* /*filter*/) const
{
    if (!m_NPath || maxCorners <= 0)
        return 0;
    int ncorners = 0;
    query->FindStraightPath(m_Pos, m_Target, m_Path, m_NPath, cornerVerts, cornerFlags, cornerPolys, &ncorners,
        maxCorners);
    // Drop corners at the position itself (unless they are off-mesh connections).
    while (ncorners > 0)
    {
        // Compares squared distances on the ground plane, so a corner within 0.01 units is dropped
        // even if its height differs. Steering towards such a corner would give no usable
        // direction.
        if ((cornerFlags[0] & kStraightPathOffMeshConnection) || Dist2DSqr(&cornerVerts[0], m_Pos) > Sqr(0.01f))
            break;
        // The count is lowered first, so it is also the number of entries left to shift down.
        ncorners--;
        if (ncorners)
        {
            std::memmove(cornerFlags, cornerFlags + 1, ncorners);
            std::memmove(cornerPolys, cornerPolys + 1, sizeof(NavPolyRef) * ncorners);
            std::memmove(cornerVerts, cornerVerts + 3, sizeof(float) * 3 * ncorners);
        }
    }
    // Nothing past the first off-mesh connection.
    for (int i = 0; i < ncorners; ++i)
        if (cornerFlags[i] & kStraightPathOffMeshConnection)
        {
            // The connection itself stays as the last corner, so the caller can see where the link
            // begins.
            ncorners = i + 1;
            break;
        }
    return ncorners;
}

// Casts a ray from the position through next and, if it gets through, replaces the start of the
// path by the polygons the ray crossed.
void NavPathCorridor::OptimizePathVisibility(const float* next, float pathOptimizationRange,
    const NavMeshQuery* query, const NavQueryFilter* filter)
{
    if (!m_NPath)
        return;
    const float dist = Dist2D(m_Pos, next);
    // A next point on top of the position gives the ray no direction.
    if (dist < 0.01f)
        return;
    float delta[3], goal[3];
    Sub(delta, next, m_Pos);
    // Stretches the ray to about the full range. With a range of 30 and next 2 units away the
    // factor is 30 / 2.01, so the goal lies about 29.85 units out. With next 40 units away the
    // factor is 1 and the goal is next itself.
    Mad(goal, m_Pos, delta, pathOptimizationRange / Min(dist + 0.01f, pathOptimizationRange));
    const int kMaxRes = 32;
    NavPolyRef res[kMaxRes];
    float t, norm[3];
    int nres = 0;
    query->Raycast(m_Path[0], m_Pos, goal, filter, &t, nullptr, norm, res, &nres, kMaxRes);
    // A blocked ray proves no shortcut, so t must be almost 1. A single result is just the polygon
    // the agent is in and would change nothing.
    if (nres > 1 && t > 0.99f)
        m_NPath = MergeCorridorStartShortcut(m_Path, m_NPath, m_MaxPath, res, nres);
}

// Runs a short search between the corridor's ends to find a better start of the path, for cases a
// straight ray cannot solve. It uses the query's sliced search state, so the query must not have
// another sliced search under way. True means a result was merged, not that the path became
// different.
bool NavPathCorridor::OptimizePathTopology(NavMeshQuery* query, const NavQueryFilter* filter)
{
    // With fewer than three polygons there is nothing between the ends to replace.
    if (m_NPath < 3)
        return false;
    const int kMaxIter = 8, kMaxRes = 8;
    NavPolyRef res[kMaxRes];
    int nres = 0;
    query->InitSlicedFindPath(m_Path[0], m_Path[m_NPath - 1], m_Pos, m_Target, filter);
    query->UpdateSlicedFindPath(kMaxIter, nullptr);
    // Eight iterations may stop short of the target, so the partial finish is given the current
    // path to work with. The merge then needs a polygon common to both and keeps the old path
    // beyond it.
    const NavStatus status = query->FinalizeSlicedFindPathPartial(m_Path, m_NPath, res, &nres, kMaxRes);
    if (NavStatusSucceed(status) && nres > 0)
    {
        m_NPath = MergeCorridorStartShortcut(m_Path, m_NPath, m_MaxPath, res, nres);
        return true;
    }
    return false;
}

// Moves the corridor past the link: with path {A,B,L,C,D} and link L, refs becomes {B,L}, the path
// becomes {C,D} and the position jumps to endPos. On false the path and position are unchanged.
bool NavPathCorridor::MoveOverOffMeshConnection(NavPolyRef offMeshConRef, NavPolyRef* refs, float* startPos,
    float* endPos, const NavMeshQuery* query)
{
    // The corridor continues with the polygon after the link.
    int index = -1;
    for (int i = 0; i < m_NPath; ++i)
        if (m_Path[i] == offMeshConRef)
        {
            index = i;
            break;
        }
    // A link that is absent or last in the path is refused, since dropping it would leave no
    // polygon to continue in.
    if (index < 0 || index + 1 >= m_NPath)
        return false;
    // The end points are asked for relative to the polygon the agent comes from, which tells the
    // query the direction of travel; it is 0 if the link heads the path.
    const NavPolyRef previous = index > 0 ? m_Path[index - 1] : 0;
    const NavMeshData* mesh = query->GetAttachedNavMesh();
    if (!mesh || NavStatusFailed(mesh->GetOffMeshConnectionPolyEndPoints(previous, offMeshConRef, startPos, endPos)))
        return false;
    const int drop = index + 1;
    std::memmove(m_Path, m_Path + drop, sizeof(NavPolyRef) * (m_NPath - drop));
    m_NPath -= drop;
    refs[0] = previous;
    refs[1] = offMeshConRef;
    Copy(m_Pos, endPos);
    return true;
}

// Slides the position along the surface towards newPos, so it can stop short at a wall, and
// carries the start of the path with it. A failed walk clears the valid flag and keeps the old
// position and path.
void NavPathCorridor::MovePosition(const float* newPos, NavMeshQuery* query, const NavQueryFilter* filter)
{
    if (!m_NPath)
        return;
    // Height is ignored here: a change in y alone is no move.
    if (m_Pos[0] == newPos[0] && m_Pos[2] == newPos[2])
        return;
    float result[3];
    const int kMaxVisited = 16;
    NavPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const NavStatus status =
        query->MoveAlongSurface(m_Path[0], m_Pos, newPos, filter, result, visited, &nvisited, kMaxVisited);
    if (NavStatusFailed(status))
    {
        SetValid(false);
        return;
    }
    // The merge has to precede the height lookup, because it puts the polygon the walk ended in at
    // m_Path[0].
    m_NPath = MergeCorridorStartMoved(m_Path, m_NPath, m_MaxPath, visited, nvisited);
    // Seeded with the old height, which remains if the lookup writes none.
    float h = m_Pos[1];
    query->GetPolyHeight(m_Path[0], result, &h);
    result[1] = h;
    Copy(m_Pos, result);
}

// Counterpart of MovePosition for the far end: the walk starts in the last polygon and its result
// is appended or trimmed there. The target keeps the height the walk returned.
void NavPathCorridor::MoveTargetPosition(const float* newTarget, NavMeshQuery* query, const NavQueryFilter* filter)
{
    if (!m_NPath)
        return;
    float result[3];
    const int kMaxVisited = 16;
    NavPolyRef visited[kMaxVisited];
    int nvisited = 0;
    const NavStatus status = query->MoveAlongSurface(m_Path[m_NPath - 1], m_Target, newTarget, filter, result, visited,
        &nvisited, kMaxVisited);
    if (NavStatusFailed(status))
    {
        SetValid(false);
        return;
    }
    m_NPath = MergeCorridorEndMoved(m_Path, m_NPath, m_MaxPath, visited, nvisited);
    Copy(m_Target, result);
}

// ---------------------------------------------------------------------------------------------
// Local boundary

void NavLocalBoundary::Reset()
{
    // Puts the center far from any real position, so the emptied boundary does not pass for one
    // built nearby.
    Set(m_Center, FLT_MAX, FLT_MAX, FLT_MAX);
    m_SegmentCount = 0;
}

// Inserts in ascending order of dist, so that when the array is full the farthest segment is the
// one lost.
void NavLocalBoundary::AddSegment(float dist, const float* s)
{
    Segment* seg = nullptr;
    if (!m_SegmentCount)
        seg = &m_Segments[0];
    else if (dist >= m_Segments[m_SegmentCount - 1].d)
    {
        if (m_SegmentCount >= kMaxLocalSegs)
            return;
        seg = &m_Segments[m_SegmentCount];
    }
    else
    {
        int i = 0;
        for (; i < m_SegmentCount; ++i)
            if (dist <= m_Segments[i].d)
                break;
        const int tgt = i + 1;
        // Limits the shift to what fits. If the limit were 8 with 8 stored and i were 2, n would
        // be min(6, 5) = 5, so the eighth entry is overwritten instead of pushed past the end.
        const int n = Min(m_SegmentCount - i, kMaxLocalSegs - tgt);
        if (n > 0)
            std::memmove(&m_Segments[tgt], &m_Segments[i], sizeof(Segment) * n);
        seg = &m_Segments[i];
    }
    seg->d = dist;
    std::memcpy(seg->s, s, sizeof(float) * 6);
    // When full, the insertion replaced an entry and the count stays.
    if (m_SegmentCount < kMaxLocalSegs)
        m_SegmentCount++;
}

// Rebuilds the boundary from the polygons around pos. A zero ref means there is no polygon to
// start from and empties it.
void NavLocalBoundary::Update(NavPolyRef ref, const float* pos, float collisionQueryRange, NavMeshQuery* query,
    const NavQueryFilter* filter)
{
    if (!ref)
    {
        Reset();
        return;
    }
    Copy(m_Center, pos);
    m_SegmentCount = 0;
    NavPolyRef polys[kMaxLocalPolys];
    int npolys = 0;
    query->FindLocalNeighbourhood(ref, pos, collisionQueryRange, filter, polys, nullptr, &npolys, kMaxLocalPolys);
    float segs[kMaxSegsPerPoly * 6];
    NavPolyRef refs[kMaxSegsPerPoly];
    const NavMeshData* mesh = query->GetAttachedNavMesh();
    const float rangeSqr = Sqr(collisionQueryRange);
    for (int j = 0; j < npolys; ++j)
    {
        int nsegs = 0;
        query->GetPolyWallSegments(polys[j], filter, segs, refs, &nsegs, kMaxSegsPerPoly);
        for (int k = 0; k < nsegs; ++k)
        {
            // A nonzero ref names the polygon across the edge. Such an edge still counts as a wall
            // if the filter rejects that polygon or the ref no longer resolves.
            if (refs[k])
            {
                const NavMeshTile* tile;
                const NavPoly* poly;
                if (NavStatusSucceed(mesh->GetTileAndPolyByRef(refs[k], &tile, &poly)) && filter->PassFilter(*poly))
                    continue;  // a portal to a polygon the agent may enter
            }
            const float* s = &segs[k * 6];
            float tseg;
            const float distSqr = DistancePtSegSqr2D(pos, s, s + 3, tseg);
            if (distSqr > rangeSqr)
                continue;
            // The stored distance is squared, which gives the same order without a root.
            AddSegment(distSqr, s);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Proximity grid

NavProximityGrid::NavProximityGrid()
    : m_MaxItems(0), m_InvCellSizeX(1), m_InvCellSizeZ(1), m_Pool(nullptr), m_PoolHead(0), m_PoolSize(0),
      m_Buckets(nullptr), m_BucketsSize(0)
{
    // Inverted bounds: the first item replaces all four, and a query on an empty grid gets a
    // minimum above its maximum and loops over nothing.
    m_Bounds[0] = m_Bounds[1] = 65535;
    m_Bounds[2] = m_Bounds[3] = -65535;
}

NavProximityGrid::~NavProximityGrid()
{
    ORVEL_FREE(kMemNavigation, m_Pool);
    ORVEL_FREE(kMemNavigation, m_Buckets);
}

// maxItems counts cell entries, not items: a box over 2 by 2 cells uses four. It must stay below
// 0xFFFF, because entries are linked by 16-bit index and that value ends a chain.
bool NavProximityGrid::Init(int maxItems)
{
    if (maxItems <= 0 || maxItems >= 0xFFFF)
        return false;
    // The bucket count must be a power of two for the mask in HashPos2; 100 items give 128
    // buckets.
    const int buckets = (int)NextPow2((std::uint32_t)maxItems);
    Item* pool = (Item*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(Item) * maxItems);
    std::uint16_t* bucketArray = (std::uint16_t*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(std::uint16_t) * buckets);
    // The old arrays are released after both allocations succeed, so a failure leaves the grid as
    // it was.
    if (!pool || !bucketArray)
    {
        ORVEL_FREE(kMemNavigation, pool);
        ORVEL_FREE(kMemNavigation, bucketArray);
        return false;
    }
    ORVEL_FREE(kMemNavigation, m_Pool);
    ORVEL_FREE(kMemNavigation, m_Buckets);
    m_Pool = pool;
    m_Buckets = bucketArray;
    m_PoolSize = maxItems;
    m_MaxItems = maxItems;
    m_BucketsSize = buckets;
    m_InvCellSizeX = m_InvCellSizeZ = 1.0f;
    Clear(1.0f, 1.0f);
    return true;
}

// Empties the grid and sets the cell size, which must not be zero. Items have to be added again
// afterwards, as their cells depend on the size.
void NavProximityGrid::Clear(float cellSizeX, float cellSizeZ)
{
    // Filling with 0xFF bytes sets each 16-bit bucket to 0xFFFF, the end of chain mark.
    if (m_Buckets)
        std::memset(m_Buckets, 0xFF, sizeof(std::uint16_t) * m_BucketsSize);
    m_PoolHead = 0;
    m_Bounds[0] = m_Bounds[1] = 65535;
    m_Bounds[2] = m_Bounds[3] = -65535;
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

namespace
{
int HashPos2(int x, int z, int n)
{
    // Unsigned arithmetic lets negative cells wrap in a defined way. Different cells can land in
    // one bucket, so readers must compare x and z as well.
    return (int)((((std::uint32_t)x * 73856093u) ^ ((std::uint32_t)z * 19349663u)) & (std::uint32_t)(n - 1));
}

// Cell of a coordinate, clamped to what a 16-bit cell index holds (positions far outside the world
// stay in the outermost cells instead of overflowing the conversion).
int CellOf(float value, float inverseSize)
{
    // Floor rather than truncation keeps cells equally wide around zero: with an inverse size of
    // 0.5, 7.5 falls in cell 3 and -0.5 in cell -1, not 0.
    const float cell = std::floor(value * inverseSize);
    // Written as a negated comparison so that NaN also ends up here instead of reaching the
    // integer conversion.
    if (!(cell > -32000.0f))
        return -32000;
    if (cell > 32000.0f)
        return 32000;
    return (int)cell;
}
}  // namespace

// Links one entry into each cell the box touches, both ends included. When the pool runs out, the
// remaining cells of the box are skipped without notice.
void NavProximityGrid::AddItem(std::uint16_t id, float minx, float minz, float maxx, float maxz)
{
    if (!m_Pool)
        return;
    const int iminx = CellOf(minx, m_InvCellSizeX), iminz = CellOf(minz, m_InvCellSizeZ);
    const int imaxx = CellOf(maxx, m_InvCellSizeX), imaxz = CellOf(maxz, m_InvCellSizeZ);
    m_Bounds[0] = iminx < m_Bounds[0] ? iminx : m_Bounds[0];
    m_Bounds[1] = iminz < m_Bounds[1] ? iminz : m_Bounds[1];
    m_Bounds[2] = imaxx > m_Bounds[2] ? imaxx : m_Bounds[2];
    m_Bounds[3] = imaxz > m_Bounds[3] ? imaxz : m_Bounds[3];
    for (int z = iminz; z <= imaxz; ++z)
        for (int x = iminx; x <= imaxx; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            const int h = HashPos2(x, z, m_BucketsSize);
            const std::uint16_t idx = (std::uint16_t)m_PoolHead++;
            Item& item = m_Pool[idx];
            item.x = (std::int16_t)x;
            item.z = (std::int16_t)z;
            item.id = id;
            // New entries go to the head of the chain, so a bucket lists the latest addition
            // first.
            item.next = m_Buckets[h];
            m_Buckets[h] = idx;
        }
}

// Collects ids whose cells overlap the queried cells. This is a coarse test: the boxes themselves
// need not touch. A result of maxIds can mean that more were found than fit.
int NavProximityGrid::QueryItems(float minx, float minz, float maxx, float maxz, std::uint16_t* ids, int maxIds) const
{
    if (!m_Pool)
        return 0;
    int iminx = CellOf(minx, m_InvCellSizeX), iminz = CellOf(minz, m_InvCellSizeZ);
    int imaxx = CellOf(maxx, m_InvCellSizeX), imaxz = CellOf(maxz, m_InvCellSizeZ);
    // Clipping to the occupied bounds avoids walking empty cells when the queried box is large.
    iminx = iminx > m_Bounds[0] ? iminx : m_Bounds[0];
    iminz = iminz > m_Bounds[1] ? iminz : m_Bounds[1];
    imaxx = imaxx < m_Bounds[2] ? imaxx : m_Bounds[2];
    imaxz = imaxz < m_Bounds[3] ? imaxz : m_Bounds[3];
    int n = 0;
    for (int z = iminz; z <= imaxz; ++z)
        for (int x = iminx; x <= imaxx; ++x)
        {
            const int h = HashPos2(x, z, m_BucketsSize);
            for (std::uint16_t idx = m_Buckets[h]; idx != 0xFFFF; idx = m_Pool[idx].next)
            {
                const Item& item = m_Pool[idx];
                if (item.x != x || item.z != z)
                    continue;
                // An item spanning several cells is met once per cell, so each id is checked
                // against those already collected.
                bool seen = false;
                for (int k = 0; k < n; ++k)
                    if (ids[k] == item.id)
                    {
                        seen = true;
                        break;
                    }
                if (seen)
                    continue;
                if (n >= maxIds)
                    return n;
                ids[n++] = item.id;
            }
        }
    return n;
}

// Counts the entries of one cell without removing duplicate ids. Needs a grid that Init has set
// up.
int NavProximityGrid::GetItemCountAt(int x, int z) const
{
    int n = 0;
    const int h = HashPos2(x, z, m_BucketsSize);
    for (std::uint16_t idx = m_Buckets[h]; idx != 0xFFFF; idx = m_Pool[idx].next)
        if (m_Pool[idx].x == x && m_Pool[idx].z == z)
            n++;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Path queue

NavPathQueue::NavPathQueue() : m_NextHandle(1), m_MaxPathSize(0), m_QueueHead(0), m_NavQuery(nullptr), m_Mesh(nullptr)
{
    // A ref of 0 marks a free slot, which is why handles start at 1.
    for (int i = 0; i < kMaxQueue; ++i)
    {
        m_Queue[i].ref = 0;
        m_Queue[i].path = nullptr;
    }
}

NavPathQueue::~NavPathQueue() { Purge(); }

void NavPathQueue::Purge()
{
    ORVEL_DELETE(m_NavQuery, kMemNavigation);
    m_NavQuery = nullptr;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        ORVEL_FREE(kMemNavigation, m_Queue[i].path);
        m_Queue[i].path = nullptr;
        m_Queue[i].ref = 0;
    }
}

// Gives every slot its own path buffer, so results can wait there while other searches run. The
// queue has its own query because an unfinished search lives in it between updates.
bool NavPathQueue::Init(int maxPathSize, int maxSearchNodeCount, const NavMeshData* mesh)
{
    Purge();
    m_Mesh = mesh;
    m_NavQuery = ORVEL_NEW(NavMeshQuery, kMemNavigation)();
    if (NavStatusFailed(m_NavQuery->Init(mesh, maxSearchNodeCount)))
        return false;
    m_MaxPathSize = maxPathSize;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        m_Queue[i].ref = 0;
        m_Queue[i].status = 0;
        m_Queue[i].npath = 0;
        m_Queue[i].path = (NavPolyRef*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavPolyRef) * m_MaxPathSize);
        if (!m_Queue[i].path)
            return false;
    }
    m_QueueHead = 0;
    m_NextHandle = 1;
    return true;
}

// Spends up to maxIterations search steps over the slots, one search at a time. With 100 steps, a
// first search taking 60 leaves 40 for the second; if that is not enough, the next call resumes
// it.
void NavPathQueue::Update(int maxIterations)
{
    if (!m_NavQuery)
        return;
    int iterLeft = maxIterations;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        PathQuery& q = m_Queue[m_QueueHead % kMaxQueue];
        if (q.ref == 0)
        {
            m_QueueHead++;
            continue;
        }
        // A finished request waits to be collected. Its age counts visits by this loop, and once
        // past the limit the slot is freed and the result is lost.
        if (NavStatusFailed(q.status) || NavStatusSucceed(q.status))
        {
            q.keepAlive++;
            if (q.keepAlive > kMaxKeepAlive)
            {
                q.ref = 0;
                q.status = 0;
            }
            m_QueueHead++;
            continue;
        }
        if (q.status == 0)
        {
            // The search is given the filter stored in the slot, which stays in place over later
            // updates.
            q.status = m_NavQuery->InitSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            // Taken when the search starts, so a mesh change during it leaves the result with an
            // outdated stamp. A request invalidated while waiting keeps zero.
            q.stamp = m_Mesh && !q.invalidated ? m_Mesh->GetChangeStamp() : 0;
        }
        if (NavStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_NavQuery->UpdateSlicedFindPath(iterLeft, &iters);
            iterLeft -= iters;
        }
        // Finalizing in the same pass matters: on the next visit a succeeded status is treated as
        // a finished result.
        if (NavStatusSucceed(q.status))
            q.status = m_NavQuery->FinalizeSlicedFindPath(q.path, &q.npath, m_MaxPathSize);
        // Leaves the head on this slot. Moving on would let another request start its search in
        // the shared query and discard this one's progress.
        if (iterLeft <= 0)
            break;
        m_QueueHead++;
    }
}

// Stores a request without searching yet; status 0 marks it as waiting for Update. Returns 0 when
// no slot is free.
NavPathQueueRef NavPathQueue::Request(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
    const float* endPos, const NavQueryFilter* filter)
{
    int slot = -1;
    for (int i = 0; i < kMaxQueue; ++i)
        if (m_Queue[i].ref == 0 && m_Queue[i].path)
        {
            slot = i;
            break;
        }
    if (slot == -1)
        return 0;
    const NavPathQueueRef ref = m_NextHandle++;
    // Skips 0 when the counter wraps, since it means no request.
    if (m_NextHandle == 0)
        m_NextHandle = 1;
    PathQuery& q = m_Queue[slot];
    q.ref = ref;
    Copy(q.startPos, startPos);
    q.startRef = startRef;
    Copy(q.endPos, endPos);
    q.endRef = endRef;
    q.status = 0;
    q.npath = 0;
    q.keepAlive = 0;
    q.stamp = 0;
    q.invalidated = false;
    // Copied, so the caller's filter need not outlive this call.
    q.filter = *filter;
    return ref;
}

// Returns 0 for a request still waiting, and failure for an unknown, expired or already collected
// handle.
NavStatus NavPathQueue::GetRequestStatus(NavPathQueueRef ref) const
{
    for (int i = 0; i < kMaxQueue; ++i)
        if (ref != 0 && m_Queue[i].ref == ref)
            return m_Queue[i].status;
    return kNavFailure;
}

// Hands the result over once: the slot is freed whatever its status, so the caller should wait
// until GetRequestStatus reports an end. A path longer than maxPath is cut at its far end. For an
// unknown handle stamp is not written.
NavStatus NavPathQueue::GetPathResult(NavPathQueueRef ref, NavPolyRef* path, int* pathSize, std::uint32_t* stamp,
    int maxPath)
{
    for (int i = 0; i < kMaxQueue; ++i)
    {
        PathQuery& q = m_Queue[i];
        if (ref == 0 || q.ref != ref)
            continue;
        q.ref = 0;
        const NavStatus status = q.status;
        q.status = 0;
        const int n = q.npath < maxPath ? q.npath : maxPath;
        if (n > 0)
            std::memcpy(path, q.path, sizeof(NavPolyRef) * n);
        *pathSize = n > 0 ? n : 0;
        if (stamp)
            *stamp = q.stamp;
        return status;
    }
    *pathSize = 0;
    return kNavFailure;
}

// Marks a waiting or running request as outdated without stopping it; its path still arrives, with
// stamp 0. Finished requests keep the stamp from the start of their search.
void NavPathQueue::Invalidate(NavPathQueueRef ref)
{
    for (int i = 0; i < kMaxQueue; ++i)
        if (ref != 0 && m_Queue[i].ref == ref && (NavStatusInProgress(m_Queue[i].status) || m_Queue[i].status == 0))
        {
            m_Queue[i].stamp = 0;
            // The flag is needed besides the zero stamp, because Update sets the stamp when a
            // waiting search begins.
            m_Queue[i].invalidated = true;
        }
}
