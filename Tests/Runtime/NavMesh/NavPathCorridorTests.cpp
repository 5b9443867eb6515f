// Corridor, boundary, proximity grid and path queue.

#include <gtest/gtest.h>

#include <set>

#include "Runtime/NavMesh/NavMath.h"
#include "Runtime/NavMesh/NavPathCorridor.h"
#include "Tests/Runtime/NavMesh/NavMeshTestUtility.h"

using namespace NavTest;

TEST(NavPathCorridor, CornersSkipThePositionAndStopAtTheFirstOffMeshLink)
{
    MeshAndQuery m(UCorridor());
    ASSERT_TRUE(m.mesh);
    NavPathCorridor corridor;
    ASSERT_TRUE(corridor.Init(256, m.mesh.get()));
    const float start[3] = { 1.0f, 0, 5.0f };  // on the first inner corner
    corridor.Reset(m.Ref(0, 1), start);
    const float end[3] = { 4.5f, 0, 0.5f };
    const NavPolyRef path[] = { m.Ref(0, 1), m.Ref(0, 2), m.Ref(0, 3), m.Ref(0, 4) };
    corridor.SetCorridor(end, path, 4, false);
    float verts[4 * 3];
    unsigned char flags[4];
    NavPolyRef polys[4];
    const int n = corridor.FindCorners(verts, flags, polys, 4, &m.query, &m.filter);
    ASSERT_GE(n, 1);
    EXPECT_GT(nav::Dist2DSqr(verts, start), 1e-4f);
    EXPECT_FLOAT_EQ(4.0f, verts[0]);

    MeshAndQuery islands(Islands(false));
    islands.mesh->InitOffMeshConnectionStates();
    NavPathCorridor across;
    ASSERT_TRUE(across.Init(256, islands.mesh.get()));
    const float a[3] = { 1, 0, 1.5f }, b[3] = { 5, 0, 0.5f };
    across.Reset(islands.Ref(0, 0), a);
    const NavPolyRef route[] = { islands.Ref(0, 0), islands.Ref(0, 3), islands.Ref(0, 1) };
    across.SetCorridor(b, route, 3, false);
    const int k = across.FindCorners(verts, flags, polys, 4, &islands.query, &islands.filter);
    ASSERT_EQ(1, k);  // cut after the link's corner
    EXPECT_EQ(kStraightPathOffMeshConnection, flags[0]);
    // An off-mesh corner is kept even within 0.01 of the position.
    const float onLink[3] = { 1.795f, 0, 1 };
    across.Reset(islands.Ref(0, 0), onLink);
    across.SetCorridor(b, route, 3, false);
    EXPECT_EQ(1, across.FindCorners(verts, flags, polys, 4, &islands.query, &islands.filter));
    EXPECT_EQ(kStraightPathOffMeshConnection, flags[0]);
    // Moving over the link: the corridor starts past it at the far end.
    NavPolyRef refs[2];
    float s[3], e[3];
    ASSERT_TRUE(across.MoveOverOffMeshConnection(islands.Ref(0, 3), refs, s, e, &islands.query));
    EXPECT_EQ(islands.Ref(0, 0), refs[0]);
    EXPECT_EQ(islands.Ref(0, 1), across.GetFirstPoly());
    EXPECT_FLOAT_EQ(4.2f, across.GetPos()[0]);
    EXPECT_FALSE(across.MoveOverOffMeshConnection(islands.Ref(0, 3), refs, s, e, &islands.query));
}

TEST(NavPathCorridor, MovesMergeVisitedPolygonsAndKeepHeightWhenStill)
{
    MeshAndQuery m(UCorridor());
    ASSERT_TRUE(m.mesh);
    NavPathCorridor corridor;
    ASSERT_TRUE(corridor.Init(256, m.mesh.get()));
    const float start[3] = { 0.5f, 0.3f, 4.5f };
    corridor.Reset(m.Ref(0, 0), start);
    const float end[3] = { 4.5f, 0, 0.5f };
    const NavPolyRef path[] = { m.Ref(0, 0), m.Ref(0, 1), m.Ref(0, 2), m.Ref(0, 3), m.Ref(0, 4) };
    corridor.SetCorridor(end, path, 5, false);
    // Same x and z: not moved, height kept.
    const float same[3] = { 0.5f, 7.0f, 4.5f };
    corridor.MovePosition(same, &m.query, &m.filter);
    EXPECT_FLOAT_EQ(0.3f, corridor.GetPos()[1]);
    // Into the bottom: the path now starts there, with the height of the mesh.
    const float next[3] = { 2.0f, 0.3f, 5.5f };
    corridor.MovePosition(next, &m.query, &m.filter);
    EXPECT_EQ(3, corridor.GetPathCount());
    EXPECT_EQ(m.Ref(0, 2), corridor.GetFirstPoly());
    EXPECT_FLOAT_EQ(0.0f, corridor.GetPos()[1]);
    // The target moves back along the right leg's end into the bottom: the path's end follows.
    const float target[3] = { 3.0f, 0, 5.5f };
    corridor.MoveTargetPosition(target, &m.query, &m.filter);
    EXPECT_EQ(m.Ref(0, 2), corridor.GetLastPoly());
    EXPECT_FLOAT_EQ(3.0f, corridor.GetTarget()[0]);
    // Stamps: a changed mesh makes the corridor stale; so does marking it.
    EXPECT_FALSE(corridor.IsStale());
    corridor.MarkStale();
    EXPECT_TRUE(corridor.IsStale());
    corridor.Reset(m.Ref(0, 0), start);
    EXPECT_FALSE(corridor.IsStale());
    const std::vector<unsigned char>& bytes = m.builder.GetTileBytes(0);
    std::unique_ptr<NavMeshData>& mesh = m.mesh;
    NavMeshTileHeader h;
    std::memcpy(&h, bytes.data(), sizeof(h));
    mesh->RemoveTile(m.Ref(0, 0));
    EXPECT_TRUE(corridor.IsStale());
}

TEST(NavPathCorridor, MergesSpliceAtTheFurthestCommonPolygon)
{
    std::vector<NavPolyRef> path = { 1, 2, 3, 4 };
    const NavPolyRef moved[] = { 1, 2 };
    path.resize(MergeCorridorStartMoved(path.data(), 4, 8, moved, 2));
    EXPECT_EQ((std::vector<NavPolyRef>{ 2, 3, 4 }), path);
    path = { 1, 2, 3 };
    path.resize(8);
    const NavPolyRef offPath[] = { 1, 9 };
    path.resize(MergeCorridorStartMoved(path.data(), 3, 8, offPath, 2));
    EXPECT_EQ((std::vector<NavPolyRef>{ 9, 1, 2, 3 }), path);
    path = { 1, 2, 3 };
    path.resize(8);
    const NavPolyRef extended[] = { 3, 7, 8 };
    path.resize(MergeCorridorEndMoved(path.data(), 3, 8, extended, 3));
    EXPECT_EQ((std::vector<NavPolyRef>{ 1, 2, 3, 7, 8 }), path);
    path = { 1, 2, 3, 4, 5 };
    const NavPolyRef shortcut[] = { 1, 6, 4 };
    path.resize(MergeCorridorStartShortcut(path.data(), 5, 8, shortcut, 3));
    EXPECT_EQ((std::vector<NavPolyRef>{ 1, 6, 4, 5 }), path);
    path = { 1, 2, 3 };
    const NavPolyRef unrelated[] = { 7, 8 };
    EXPECT_EQ(3, MergeCorridorStartShortcut(path.data(), 3, 8, unrelated, 2));
    EXPECT_EQ(3, MergeCorridorStartMoved(path.data(), 3, 8, unrelated, 2));
    EXPECT_EQ((std::vector<NavPolyRef>{ 1, 2, 3 }), path);
}

TEST(NavLocalBoundary, KeepsTheEightNearestWalls)
{
    MeshAndQuery m(Grid(6, true));
    ASSERT_TRUE(m.mesh);
    NavLocalBoundary boundary;
    EXPECT_EQ(FLT_MAX, boundary.GetCenter()[0]);
    const float pos[3] = { 0.5f, 0, 0.5f };
    boundary.Update(m.Ref(0, 0), pos, 4.0f, &m.query, &m.filter);
    ASSERT_EQ(8, boundary.GetSegmentCount());
    EXPECT_FLOAT_EQ(0.5f, boundary.GetCenter()[0]);
    // Sorted by distance; the two walls of the corner cell come first.
    float last = 0.0f;
    for (int i = 0; i < boundary.GetSegmentCount(); ++i)
    {
        const float* s = boundary.GetSegment(i);
        float t;
        const float d = nav::DistancePtSegSqr2D(pos, s, s + 3, t);
        EXPECT_GE(d, last);
        last = d;
        EXPECT_TRUE(s[0] == s[3] ? s[0] == 0.0f : s[2] == 0.0f);  // only the outer walls x = 0, z = 0
    }
    // Portals into polygons the filter refuses are walls.
    NavQueryFilter onlyFirst;
    onlyFirst.m_IncludeFlags = 1;
    MeshDesc desc = Grid(2, true);
    desc.tiles[0].polys[1].flags = 2;
    MeshAndQuery masked(desc);
    boundary.Update(masked.Ref(0, 0), pos, 0.6f, &masked.query, &onlyFirst);
    EXPECT_EQ(3, boundary.GetSegmentCount());  // left, bottom and the refused neighbour's portal
    boundary.Update(0, pos, 2.0f, &masked.query, &onlyFirst);
    EXPECT_EQ(0, boundary.GetSegmentCount());
}

TEST(NavProximityGrid, ReturnsEachIdOnceAndNeverExceedsThePool)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.Init(16));
    grid.Clear(1.0f, 2.0f);
    grid.AddItem(1, 0.2f, 0.2f, 2.8f, 3.8f);  // 3 x 2 cells
    grid.AddItem(2, 5.0f, 5.0f, 5.5f, 5.5f);
    grid.AddItem(3, -1.5f, -1.5f, -0.5f, -0.5f);
    EXPECT_EQ(6 + 1 + 2, grid.GetPoolUsed());
    std::uint16_t ids[8];
    int n = grid.QueryItems(-10, -10, 10, 10, ids, 8);
    EXPECT_EQ(3, n);
    EXPECT_EQ(3u, std::set<std::uint16_t>(ids, ids + n).size());
    n = grid.QueryItems(2.5f, 3.0f, 2.6f, 3.1f, ids, 8);
    ASSERT_EQ(1, n);
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(1, grid.QueryItems(-10, -10, 10, 10, ids, 1));
    // A huge item stops at the pool's capacity.
    grid.Clear(1.0f, 1.0f);
    grid.AddItem(7, 0, 0, 100, 100);
    EXPECT_EQ(16, grid.GetPoolUsed());
    EXPECT_EQ(1, grid.QueryItems(0, 0, 100, 100, ids, 8));
}

TEST(NavPathQueue, HandlesSkipZeroAndUnfetchedResultsAreDropped)
{
    MeshAndQuery m(Snake(20));
    ASSERT_TRUE(m.mesh);
    NavPathQueue queue;
    ASSERT_TRUE(queue.Init(256, 4096, m.mesh.get()));
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 19.5f, 0, 0.5f };
    queue.SetNextHandleForTests(0xFFFFFFFFu);
    const NavPathQueueRef last = queue.Request(m.Ref(0, 0), m.Ref(0, 19), s, e, &m.filter);
    const NavPathQueueRef wrapped = queue.Request(m.Ref(0, 0), m.Ref(0, 19), s, e, &m.filter);
    EXPECT_EQ(0xFFFFFFFFu, last);
    EXPECT_EQ(1u, wrapped);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(0u, queue.Request(m.Ref(0, 0), m.Ref(0, 5), s, e, &m.filter));
    EXPECT_EQ(0u, queue.Request(m.Ref(0, 0), m.Ref(0, 5), s, e, &m.filter));  // all 8 busy
    queue.Update(10000);
    EXPECT_EQ(kNavSuccess, queue.GetRequestStatus(last));
    NavPolyRef path[256];
    int n = 0;
    std::uint32_t stamp = 0;
    EXPECT_EQ(kNavSuccess, queue.GetPathResult(last, path, &n, &stamp, 256));
    EXPECT_EQ(20, n);
    EXPECT_EQ(m.mesh->GetChangeStamp(), stamp);
    EXPECT_EQ(kNavFailure, queue.GetRequestStatus(last));  // fetched: freed
    // Unfetched for three updates: dropped.
    queue.Update(10000);
    queue.Update(10000);
    EXPECT_EQ(kNavSuccess, queue.GetRequestStatus(wrapped));
    queue.Update(10000);
    EXPECT_EQ(kNavFailure, queue.GetRequestStatus(wrapped));
    EXPECT_EQ(kNavFailure, queue.GetPathResult(wrapped, path, &n, &stamp, 256));
    // The iteration budget: a search needing more iterations stays in progress, then completes;
    // an invalidated one reports stamp 0.
    const NavPathQueueRef slow = queue.Request(m.Ref(0, 0), m.Ref(0, 19), s, e, &m.filter);
    queue.Update(5);
    EXPECT_TRUE(NavStatusInProgress(queue.GetRequestStatus(slow)));
    queue.Invalidate(slow);
    queue.Update(10000);
    EXPECT_EQ(kNavSuccess, queue.GetPathResult(slow, path, &n, &stamp, 8));
    EXPECT_EQ(8, n);  // cut to the caller's buffer
    EXPECT_EQ(0u, stamp);
}
