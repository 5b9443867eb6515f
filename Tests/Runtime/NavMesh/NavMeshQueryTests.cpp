// Path search and traversal: sliced A*, finalisation, the funnel, the surface walk, the two ray
// casts and the wall segments.

#include <gtest/gtest.h>

#include <functional>

#include <cmath>

#include "Tests/Runtime/NavMesh/NavMeshTestUtility.h"

using namespace NavTest;

namespace
{
// The two ends lie in opposite legs of the U at the same z. The straight line between them leaves
// the mesh from x = 1 to x = 4, so a route has to go down to z = 5 and back up.
const float kUStart[3] = { 0.5f, 0, 0.5f };
const float kUEnd[3] = { 4.5f, 0, 0.5f };
}

// The sequence of expanded nodes must not depend on how the work is cut up. A search run with one
// huge budget gives the reference, and the same search in small slices has to return exactly that
// list.
TEST(NavMeshQuery, SlicedSearchGivesTheSamePathInSlicesOfAnySize)
{
    MeshAndQuery m(Grid(10, true));
    ASSERT_TRUE(m.mesh);
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 8.5f, 0, 9.5f };
    const NavPolyRef start = m.Nearest(s[0], s[1], s[2]), end = m.Nearest(e[0], e[1], e[2]);
    NavStatus whole;
    const std::vector<NavPolyRef> reference = m.FindPath(start, end, s, e, 100000, &whole);
    EXPECT_EQ(kNavSuccess, whole);
    // Quads link only across a full shared edge, not at corners, so cell (0, 0) to cell (8, 9)
    // takes at least 8 + 9 = 17 steps, or 18 polygons. The bound of 10 is looser than that and
    // just shows that the path is no trivial one.
    ASSERT_GE(reference.size(), 10u);
    EXPECT_EQ(start, reference.front());
    EXPECT_EQ(end, reference.back());
    // A slice of 1 suspends the search after every single step, the hardest case for state that
    // has to survive between calls. 50 lets it run on for long stretches.
    for (int slice : { 1, 2, 3, 7, 50 })
    {
        NavStatus status;
        EXPECT_EQ(reference, m.FindPath(start, end, s, e, slice, &status)) << slice;
        EXPECT_EQ(kNavSuccess, status);
    }
    // Start and end in one polygon: success at init and a one-polygon path.
    const float t[3] = { 0.6f, 0, 0.6f };
    EXPECT_EQ(kNavSuccess, m.query.InitSlicedFindPath(start, start, s, t, &m.filter));
    EXPECT_EQ(std::vector<NavPolyRef>{ start }, m.FindPath(start, start, s, t));
    // Invalid ends.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.query.InitSlicedFindPath(0, end, s, e, &m.filter));
    // Zero is the null reference. This one is non-zero but names no polygon of the grid, so the
    // check has to look the reference up and not merely compare it with zero.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.query.InitSlicedFindPath(start, end + 5000, s, e, &m.filter));
}

// A search node is placed on the portal through which its polygon was entered: the start is
// projected onto the portal and held between 5 % and 95 % of its length. The three searches cover
// the low clamp, the high clamp and a portal too short to be worth interpolating.
TEST(NavMeshQuery, SearchNodesStandInsideTheirPortals)
{
    MeshDesc desc;
    TileDesc t;
    // A long portal (x = 1, z 0..10) and, apart, a tiny one (z = 21, x 0..0.005).
    t.polys = { Quad(0, 0, 1, 10), Quad(1, 0, 2, 10), Quad(0, 20, 0.005f, 21), Quad(0, 21, 0.005f, 22) };
    // The tiny portal is 0.005 long, which is 50 times the builder's weld tolerance of 1e-4. Its
    // two ends therefore stay separate vertices and a real, if very short, edge remains.
    desc.tiles.push_back(t);
    MeshAndQuery m(desc);
    ASSERT_TRUE(m.mesh);
    const float s[3] = { 0.5f, 0, -20.0f };  // projects below the portal: clamped to 5 %
    const float e[3] = { 1.5f, 0, 5.0f };
    const NavPolyRef a = m.Ref(0, 0), b = m.Ref(0, 1), c = m.Ref(0, 2);
    // The returned path is ignored. What matters is the node that the search leaves behind, so it
    // has to be read before the next FindPath replaces it.
    m.FindPath(a, b, s, e);
    const NavNode* nodeB = m.query.FindSearchNode(b);
    ASSERT_NE(nullptr, nodeB);
    EXPECT_FLOAT_EQ(1.0f, nodeB->pos[0]);
    EXPECT_NEAR(0.5f, nodeB->pos[2], 1e-5f);  // 5 % of 10
    const float s2[3] = { 0.5f, 0, 30.0f };
    m.FindPath(a, b, s2, e);
    EXPECT_NEAR(9.5f, m.query.FindSearchNode(b)->pos[2], 1e-5f);  // 95 %
    const NavPolyRef d = m.Ref(0, 3);
    const float s3[3] = { 0.004f, 0, 20.5f }, e3[3] = { 0.002f, 0, 21.5f };
    m.FindPath(c, d, s3, e3);
    const NavNode* nodeC = m.query.FindSearchNode(d);
    ASSERT_NE(nullptr, nodeC);
    float left[3], right[3];
    unsigned char ft, tt;
    // The query itself is asked which end of the portal is the left one, so the expectation does
    // not depend on the winding the builder gives the quads.
    ASSERT_EQ(kNavSuccess, m.query.GetPortalPoints(c, d, left, right, ft, tt));
    EXPECT_FLOAT_EQ(left[0], nodeC->pos[0]);  // a portal under 0.01: the left point
    EXPECT_FLOAT_EQ(left[2], nodeC->pos[2]);
}

// Two routes lead from polygon 0 to polygon 2: straight through polygon 1, or round by 3, 4 and 5.
// The table varies only polygon 1 and the filter, so a change of route comes from the area cost or
// the mask.
TEST(NavMeshQuery, AreaCostsTheMaskAndALinksOwnCostChooseTheRoute)
{
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 3.5f, 0, 0.5f };
    // One row per filter set-up. The area and flags go into the mesh, the cost and include mask
    // into the filter, and direct says whether the short route must win.
    struct Case
    {
        const char* name;
        int area;
        std::uint32_t flags;
        float areaTwoCost;
        std::uint32_t include;
        bool direct;
    } cases[] = {
        { "plain area, cost 1", 0, 1, 1.0f, 0xFFFFFFFFu, true },
        { "Jump at cost 1", 2, 1, 1.0f, 0xFFFFFFFFu, true },
        { "Jump at cost 2", 2, 1, 2.0f, 0xFFFFFFFFu, false },
        { "excluded by the mask", 0, 2, 1.0f, 1u, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshAndQuery m(AreaRoutes(c.area, c.flags));
        ASSERT_TRUE(m.mesh);
        // Only area 2 is repriced. In the last row the cost stays at 1 and the mask alone decides:
        // flags 2 and mask 1 share no bit, so polygon 1 may not be entered.
        m.filter.m_AreaCost[2] = c.areaTwoCost;
        m.filter.m_IncludeFlags = c.include;
        const std::vector<NavPolyRef> path = m.FindPath(m.Ref(0, 0), m.Ref(0, 2), s, e);
        // The extra parentheses around the expected vectors are needed: the preprocessor does not
        // treat braces as grouping and would split the list at its commas into several macro
        // arguments.
        if (c.direct)
            EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(0, 0), m.Ref(0, 1), m.Ref(0, 2) }), path);
        else
            EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(0, 0), m.Ref(0, 3), m.Ref(0, 4), m.Ref(0, 5), m.Ref(0, 2) }), path);
    }
    // An off-mesh link with its own cost: cheap, it is taken; costly, the bridge is.
    for (float linkCost : { 1.0f, 10.0f })
    {
        // The geometry is the same in both rounds and only the link's cost differs, 1 against 10.
        // Off-mesh polygons are numbered after the ground polygons, so with six ground polygons in
        // the tile the link is number 6.
        MeshAndQuery m(Islands(true, linkCost));
        ASSERT_TRUE(m.mesh);
        const NavPolyRef link = m.Ref(0, 6);
        m.mesh->InitOffMeshConnectionStates();
        m.mesh->SetOffMeshConnectionUseOwnCost(link, true);
        const float a[3] = { 1, 0, 1 }, b[3] = { 5, 0, 1 };
        const std::vector<NavPolyRef> path = m.FindPath(m.Ref(0, 0), m.Ref(0, 1), a, b);
        if (linkCost == 1.0f)
            EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(0, 0), link, m.Ref(0, 1) }), path);
        else
            EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(0, 0), m.Ref(0, 3), m.Ref(0, 4), m.Ref(0, 5), m.Ref(0, 1) }),
                path);
    }
}

// Running out of places to go, out of nodes and out of buffer are three different outcomes, all of
// them successes with a detail bit. The caller gets a usable path in each case and must read the
// bits to learn that it is not the whole one.
TEST(NavMeshQuery, UnreachableEndsGivePartialPathsAndSmallPoolsRunOut)
{
    MeshAndQuery m(Islands(false));
    ASSERT_TRUE(m.mesh);
    m.mesh->InitOffMeshConnectionStates();
    const float a[3] = { 1, 0, 1 }, c[3] = { 11, 0, 1 };
    NavStatus status;
    const std::vector<NavPolyRef> path = m.FindPath(m.Ref(0, 0), m.Ref(0, 2), a, c, 1000, &status);
    EXPECT_EQ(kNavSuccess | kNavPartialResult, status);
    // The nearest the search came to island C: island B, across the link.
    EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(0, 0), m.Ref(0, 3), m.Ref(0, 1) }), path);

    // Sixteen nodes for a row of 100 polygons. Each polygon on the way takes one node, so the pool
    // is used up by polygons 0 to 15, and the best partial path is those 16, ending at polygon 15.
    MeshAndQuery snake(Snake(100), 16);
    ASSERT_TRUE(snake.mesh);
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 99.5f, 0, 0.5f };
    const std::vector<NavPolyRef> cut = snake.FindPath(snake.Ref(0, 0), snake.Ref(0, 99), s, e, 1000, &status);
    EXPECT_TRUE(NavStatusSucceed(status));
    EXPECT_TRUE(NavStatusDetail(status, kNavOutOfNodes));
    EXPECT_TRUE(NavStatusDetail(status, kNavPartialResult));
    EXPECT_EQ(16u, cut.size());
    EXPECT_EQ(snake.Ref(0, 15), cut.back());
    // A short buffer.
    snake.query.Init(snake.mesh.get(), 2048);
    // With 2048 nodes the search itself reaches polygon 99, and only the output of 10 entries is
    // too small. The exact comparison below therefore also shows that the partial-result bit is
    // not set.
    snake.query.InitSlicedFindPath(snake.Ref(0, 0), snake.Ref(0, 99), s, e, &snake.filter);
    snake.query.UpdateSlicedFindPath(100000, nullptr);
    NavPolyRef buffer[10];
    int n = 0;
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, snake.query.FinalizeSlicedFindPath(buffer, &n, 10));
    EXPECT_EQ(10, n);
}

// Every way the search state is cleared leaves it failed: a later step or finalisation reports
// failure, never a status that is neither success nor failure.
TEST(NavMeshQuery, AClearedSearchStateIsFailure)
{
    MeshAndQuery m(Snake(30));
    ASSERT_TRUE(m.mesh);
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 29.5f, 0, 0.5f };
    NavPolyRef path[32];
    int n = -1;
    // An old path that the partial case can match: both polygons lie at the start of the snake,
    // where three steps are enough to give them nodes.
    const NavPolyRef old[] = { m.Ref(0, 0), m.Ref(0, 1) };
    // The lambdas capture by reference and run one after another on the same query object, so each
    // starts from the cleared state the one before it left. They also share path and n.
    const struct
    {
        const char* how;
        std::function<void()> clear;
    } cases[] = {
        { "a new query", [&] { m.query.Init(m.mesh.get(), 2048); } },
        { "a whole path finalised", [&] {
              m.query.InitSlicedFindPath(m.Ref(0, 0), m.Ref(0, 29), s, e, &m.filter);
              m.query.UpdateSlicedFindPath(100000, nullptr);
              EXPECT_EQ(kNavSuccess, m.query.FinalizeSlicedFindPath(path, &n, 32));
          } },
        { "a failed search finalised", [&] {
              m.query.InitSlicedFindPath(0, m.Ref(0, 29), s, e, &m.filter);
              // Init failed with the invalid-parameter detail, but finalisation reports the bare
              // failure bit. The comparison is exact, so a detail bit carried over would be
              // noticed.
              EXPECT_EQ(kNavFailure, m.query.FinalizeSlicedFindPath(path, &n, 32));
          } },
        { "a partial path finalised", [&] {
              m.query.InitSlicedFindPath(m.Ref(0, 0), m.Ref(0, 29), s, e, &m.filter);
              // Three steps cannot cross 30 polygons, so the search is still under way when it is
              // finalised.
              m.query.UpdateSlicedFindPath(3, nullptr);
              EXPECT_TRUE(NavStatusSucceed(m.query.FinalizeSlicedFindPathPartial(old, 2, path, &n, 32)));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        c.clear();
        // Starts at -1, so that the 0 expected below can only come from the call, which has to
        // write the count even when it fails.
        int done = -1;
        EXPECT_EQ(kNavFailure, m.query.UpdateSlicedFindPath(10, &done));
        EXPECT_EQ(0, done);
        EXPECT_EQ(kNavFailure, m.query.FinalizeSlicedFindPath(path, &n, 32));
        EXPECT_EQ(0, n);
    }
}

// Partial finalisation looks among the polygons of an older path for the last one the search has
// given a node, and returns the chain from the start to it. Without such a polygon there is
// nothing to return, and the count must be zero.
TEST(NavMeshQuery, PartialFinalisationFailsWhenNoOldPolygonWasReached)
{
    MeshAndQuery m(Snake(30));
    ASSERT_TRUE(m.mesh);
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 29.5f, 0, 0.5f };
    ASSERT_EQ(kNavInProgress, m.query.InitSlicedFindPath(m.Ref(0, 0), m.Ref(0, 29), s, e, &m.filter));
    m.query.UpdateSlicedFindPath(3, nullptr);
    NavPolyRef path[8];
    int n = -1;
    // Both polygons lie far beyond what three steps from polygon 0 can reach, so neither has a
    // node.
    const NavPolyRef far[] = { m.Ref(0, 20), m.Ref(0, 21) };
    EXPECT_EQ(kNavFailure, m.query.FinalizeSlicedFindPathPartial(far, 2, path, &n, 8));
    EXPECT_EQ(0, n);
    // Reached: the chain to the furthest old polygon that has a node.
    ASSERT_EQ(kNavInProgress, m.query.InitSlicedFindPath(m.Ref(0, 0), m.Ref(0, 29), s, e, &m.filter));
    m.query.UpdateSlicedFindPath(3, nullptr);
    // Polygon 25 has no node after three steps but polygon 2 has, so the result is 0, 1, 2. The
    // unreached tail of the old path is skipped and is no reason to fail.
    const NavPolyRef old[] = { m.Ref(0, 0), m.Ref(0, 1), m.Ref(0, 2), m.Ref(0, 25) };
    EXPECT_EQ(kNavSuccess | kNavPartialResult, m.query.FinalizeSlicedFindPathPartial(old, 4, path, &n, 8));
    ASSERT_EQ(3, n);
    EXPECT_EQ(m.Ref(0, 2), path[2]);
    EXPECT_EQ(kNavFailure, m.query.FinalizeSlicedFindPathPartial(old, 0, path, &n, 8));
}

// The funnel pulls a string through the portals of a polygon path and keeps a point only where it
// bends. The checks cover a plain corridor, an end outside the last polygon, a full buffer, a path
// with a gap, a null reference and an off-mesh link.
TEST(NavMeshQuery, FunnelCornersAndFlags)
{
    MeshAndQuery m(UCorridor());
    ASSERT_TRUE(m.mesh);
    const std::vector<NavPolyRef> path = m.FindPath(m.Ref(0, 0), m.Ref(0, 4), kUStart, kUEnd);
    ASSERT_EQ(5u, path.size());
    float points[8 * 3];
    unsigned char flags[8];
    NavPolyRef refs[8];
    int n = 0;
    ASSERT_EQ(kNavSuccess,
        m.query.FindStraightPath(kUStart, kUEnd, path.data(), (int)path.size(), points, flags, refs, &n, 8));
    ASSERT_EQ(4, n);
    // Start, the two inner corners of the U, end; the ends are the given points (not clamped).
    const float expected[4][2] = { { 0.5f, 0.5f }, { 1, 5 }, { 4, 5 }, { 4.5f, 0.5f } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(expected[i][0], points[i * 3 + 0]) << i;
        EXPECT_FLOAT_EQ(expected[i][1], points[i * 3 + 2]) << i;
    }
    EXPECT_EQ(kStraightPathStart, flags[0]);
    EXPECT_EQ(0, flags[1]);
    EXPECT_EQ(0, flags[2]);
    EXPECT_EQ(kStraightPathEnd, flags[3]);
    // A point carries the reference of the polygon that is entered there. Nothing is entered at
    // the end, so the last reference is 0.
    EXPECT_EQ(path[0], refs[0]);
    EXPECT_EQ(0u, refs[3]);
    const float offMesh[3] = { 0.5f, 0, 20 };
    ASSERT_EQ(kNavSuccess,
        m.query.FindStraightPath(kUStart, offMesh, path.data(), 1, points, flags, refs, &n, 8));
    EXPECT_EQ(2, n);
    EXPECT_FLOAT_EQ(20.0f, points[5]);  // unclamped end
    // A full buffer.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall,
        m.query.FindStraightPath(kUStart, kUEnd, path.data(), (int)path.size(), points, flags, refs, &n, 2));
    EXPECT_EQ(2, n);
    // A broken path ends at the boundary point of the last good polygon.
    const NavPolyRef broken[] = { path[0], path[1], path[3] };
    ASSERT_EQ(kNavSuccess, m.query.FindStraightPath(kUStart, kUEnd, broken, 3, points, flags, refs, &n, 8));
    EXPECT_EQ(path[1], refs[n - 1]);
    EXPECT_EQ(0, flags[n - 1]);
    EXPECT_FLOAT_EQ(1.0f, points[(n - 1) * 3 + 0]);
    const NavPolyRef none[] = { 0 };
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.query.FindStraightPath(kUStart, kUEnd, none, 1, points, flags, refs, &n, 8));

    // Over an off-mesh link: its start corner carries the off-mesh flag and its reference.
    MeshAndQuery islands(Islands(false));
    islands.mesh->InitOffMeshConnectionStates();
    const float a[3] = { 1, 0, 1.5f }, b[3] = { 5, 0, 1.5f };
    const std::vector<NavPolyRef> over = islands.FindPath(islands.Ref(0, 0), islands.Ref(0, 1), a, b);
    ASSERT_EQ(3u, over.size());
    // Four points are expected: the start, the link's start at x = 1.8, its landing at x = 4.2 and
    // the end. Points are stored as x, y, z, so index 3 is the x of the second point and 6 that of
    // the third.
    ASSERT_EQ(kNavSuccess, islands.query.FindStraightPath(a, b, over.data(), 3, points, flags, refs, &n, 8));
    ASSERT_EQ(4, n);
    EXPECT_EQ(kStraightPathOffMeshConnection, flags[1]);
    EXPECT_EQ(islands.Ref(0, 3), refs[1]);
    EXPECT_FLOAT_EQ(1.8f, points[3]);
    EXPECT_FLOAT_EQ(4.2f, points[6]);
}

// The walk slides along walls, unlike a ray cast. The straight line to the target meets the wall x
// = 1 at z = 0.5 + 1.5 * 0.125 = 0.69, but the point of the leg nearest the target (4.5, 2) is (1,
// 2), and that is what must come back.
TEST(NavMeshQuery, MoveAlongSurfaceStopsAtTheWallPointNearestTheTarget)
{
    MeshAndQuery m(UCorridor());
    ASSERT_TRUE(m.mesh);
    float result[3];
    NavPolyRef visited[16];
    int n = 0;
    // From the left leg straight towards the right leg: the wall at x = 1.
    const float target[3] = { 4.5f, 0, 2.0f };
    ASSERT_EQ(kNavSuccess, m.query.MoveAlongSurface(m.Ref(0, 0), kUStart, target, &m.filter, result, visited, &n, 16));
    EXPECT_FLOAT_EQ(1.0f, result[0]);
    EXPECT_FLOAT_EQ(2.0f, result[2]);
    EXPECT_EQ(1, n);
    EXPECT_EQ(m.Ref(0, 0), visited[0]);
    // Down into the bottom: reached, with the polygons visited in order.
    const float bottom[3] = { 2.0f, 0, 5.5f };
    const float low[3] = { 0.5f, 0, 4.5f };
    ASSERT_EQ(kNavSuccess, m.query.MoveAlongSurface(m.Ref(0, 0), low, bottom, &m.filter, result, visited, &n, 16));
    EXPECT_FLOAT_EQ(2.0f, result[0]);
    EXPECT_FLOAT_EQ(5.5f, result[2]);
    ASSERT_EQ(3, n);
    EXPECT_EQ(m.Ref(0, 2), visited[2]);
    // A short visited list does not shorten the walk: the call still succeeds and just keeps the
    // first two polygons.
    ASSERT_EQ(kNavSuccess | kNavBufferTooSmall,
        m.query.MoveAlongSurface(m.Ref(0, 0), low, bottom, &m.filter, result, visited, &n, 2));
    EXPECT_EQ(2, n);
    EXPECT_EQ(kNavFailure | kNavInvalidParam,
        m.query.MoveAlongSurface(0, low, bottom, &m.filter, result, visited, &n, 16));
    // An empty mask refuses every polygon, the start included. The reference is still valid, so
    // this is a plain failure without the invalid-parameter bit.
    NavQueryFilter none;
    none.m_IncludeFlags = 0;
    EXPECT_EQ(kNavFailure, m.query.MoveAlongSurface(m.Ref(0, 0), low, bottom, &none, result, visited, &n, 16));
}

// The two ray casts report a free path differently: Raycast sets t to FLT_MAX, RaycastWithCost
// sets it to 1. A caller that changes from one to the other has to change its test for a hit as
// well.
TEST(NavMeshQuery, RaycastsReportTheWallTheNormalAndTheCost)
{
    MeshAndQuery m(UCorridor());
    ASSERT_TRUE(m.mesh);
    float t, hit[3], normal[3];
    NavPolyRef visited[8];
    int n;
    const float across[3] = { 4.5f, 0, 0.5f };
    ASSERT_EQ(kNavSuccess, m.query.Raycast(m.Ref(0, 0), kUStart, across, &m.filter, &t, hit, normal, visited, &n, 8));
    EXPECT_FLOAT_EQ(0.125f, t);  // x = 1 of 0.5 .. 4.5
    EXPECT_FLOAT_EQ(1.0f, hit[0]);
    EXPECT_FLOAT_EQ(0.0f, hit[1]);
    EXPECT_NEAR(-1.0f, normal[0], 1e-6f);  // facing back to the start
    EXPECT_NEAR(0.0f, normal[2], 1e-6f);
    EXPECT_EQ(1, n);
    const float down[3] = { 0.5f, 0, 5.5f };
    ASSERT_EQ(kNavSuccess, m.query.Raycast(m.Ref(0, 0), kUStart, down, &m.filter, &t, hit, normal, visited, &n, 8));
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(2, n);

    // The costed ray: t = 1, no normal and the cost when the end is reached; blocking flags when
    // a polygon is refused.
    MeshAndQuery routes(AreaRoutes(2, 4));
    // The ray runs 3 units, from x = 0.5 to 3.5, and 2 of them lie in area 2. At a cost of 3 for
    // that area the total is 0.5 + 6 + 0.5 = 7.
    routes.filter.m_AreaCost[2] = 3.0f;
    const float s[3] = { 0.5f, 0, 0.5f }, e[3] = { 3.5f, 0, 0.5f };
    std::uint32_t blocking;
    float cost;
    ASSERT_EQ(kNavSuccess, routes.query.RaycastWithCost(routes.Ref(0, 0), s, e, &routes.filter, &t, normal, &blocking, &cost));
    EXPECT_FLOAT_EQ(1.0f, t);
    EXPECT_EQ(0.0f, normal[0]);
    EXPECT_EQ(0u, blocking);
    EXPECT_NEAR(0.5f + 2.0f * 3.0f + 0.5f, cost, 1e-4f);
    // Polygon 1 has flags 4, which mask 1 does not admit. The ray stops at its near edge after 0.5
    // of 3 units, so t is 1/6, the cost covers only the stretch travelled, and blocking holds the
    // flags of the refused polygon.
    routes.filter.m_IncludeFlags = 1;
    ASSERT_EQ(kNavSuccess, routes.query.RaycastWithCost(routes.Ref(0, 0), s, e, &routes.filter, &t, normal, &blocking, &cost));
    EXPECT_EQ(4u, blocking);
    EXPECT_NEAR(1.0f / 6.0f, t, 1e-5f);
    EXPECT_NEAR(0.5f, cost, 1e-5f);
    // Into a wall: the normalised edge normal.
    const float up[3] = { 0.5f, 0, 3.0f };
    ASSERT_EQ(kNavSuccess, routes.query.RaycastWithCost(routes.Ref(0, 0), s, up, &routes.filter, &t, normal, &blocking, &cost));
    // The wall stands at z = 1.2: the ray covers 0.7 of its 2.5 units before it, so t is 0.28.
    EXPECT_NEAR(0.7f / 2.5f, t, 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(normal[2]), 1e-5f);
}

// The right edge of tile 2 spans z 10..20, but its neighbour covers only z 10..15. A ray at z = 12
// passes, while one at z = 18 meets the same edge where it is a wall, halfway along at x = 10.
TEST(NavMeshQuery, RaycastCrossesAPartialTilePortalOnlyInsideIt)
{
    MeshAndQuery m(TileGrid());
    ASSERT_TRUE(m.mesh);
    float t, hit[3], normal[3];
    NavPolyRef visited[8];
    int n;
    const float from[3] = { 5, 0, 12 }, inside[3] = { 15, 0, 12 };
    ASSERT_EQ(kNavSuccess, m.query.Raycast(m.Ref(2, 0), from, inside, &m.filter, &t, hit, normal, visited, &n, 8));
    EXPECT_EQ(FLT_MAX, t);
    EXPECT_EQ(m.Ref(3, 0), visited[1]);
    const float high[3] = { 5, 0, 18 }, beyond[3] = { 15, 0, 18 };
    ASSERT_EQ(kNavSuccess, m.query.Raycast(m.Ref(2, 0), high, beyond, &m.filter, &t, hit, normal, visited, &n, 8));
    EXPECT_FLOAT_EQ(0.5f, t);
    EXPECT_EQ(1, n);
    // The path search crosses tiles through the portal, and a node on it stays inside it.
    const float start[3] = { 5, 0, 18 }, end[3] = { 15, 0, 12 };
    const std::vector<NavPolyRef> path = m.FindPath(m.Ref(2, 0), m.Ref(3, 0), start, end);
    EXPECT_EQ((std::vector<NavPolyRef>{ m.Ref(2, 0), m.Ref(3, 0) }), path);
    // The start at z = 18 would project onto the shared edge beyond the portal's end at 15, so the
    // bounds below hold only if the node is clamped to the overlap and not to the whole edge.
    const NavNode* node = m.query.FindSearchNode(m.Ref(3, 0));
    ASSERT_NE(nullptr, node);
    EXPECT_LE(node->pos[2], 15.0f);
    EXPECT_GE(node->pos[2], 10.0f);
}

TEST(NavMeshQuery, WallSegmentsAndTheLocalNeighbourhood)
{
    MeshAndQuery m(TileGrid());
    ASSERT_TRUE(m.mesh);
    float segs[16 * 6];
    NavPolyRef refs[16];
    int n = 0;
    // Top-left tile: walls on its left and top edges, the full portal below and the partial one
    // on its right (portal z 10..15, wall z 15..20).
    ASSERT_EQ(kNavSuccess, m.query.GetPolyWallSegments(m.Ref(2, 0), &m.filter, segs, refs, &n, 16));
    // A non-zero reference marks a portal to that polygon, zero a wall. The partly open right edge
    // yields one of each, which makes five segments for a polygon with four edges.
    int walls = 0, portals = 0;
    for (int i = 0; i < n; ++i)
        (refs[i] ? portals : walls)++;
    EXPECT_EQ(2, portals);
    EXPECT_EQ(3, walls);
    // Without a reference array there is no way to mark portals, so only the three walls are
    // returned.
    ASSERT_EQ(kNavSuccess, m.query.GetPolyWallSegments(m.Ref(2, 0), &m.filter, segs, nullptr, &n, 16));
    EXPECT_EQ(3, n);
    // A segment is six floats, its two end points. The part of the right edge above the portal is
    // found by x = 10 at both ends, and fmin and fmax make the check independent of its direction.
    // Portal ends are stored in steps of 1/255 of the edge, about 0.04 here, hence the tolerance.
    bool sawUpperRight = false;
    for (int i = 0; i < n; ++i)
        if (segs[i * 6] == 10.0f && segs[i * 6 + 3] == 10.0f)
        {
            EXPECT_NEAR(15.0f, std::fmin(segs[i * 6 + 2], segs[i * 6 + 5]), 0.05f);  // 127/255 of the edge
            EXPECT_FLOAT_EQ(20.0f, std::fmax(segs[i * 6 + 2], segs[i * 6 + 5]));
            sawUpperRight = true;
        }
    EXPECT_TRUE(sawUpperRight);
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, m.query.GetPolyWallSegments(m.Ref(2, 0), &m.filter, segs, refs, &n, 2));

    NavPolyRef result[8], parents[8];
    // The centre is about 1.41 from the corner (10, 10) where the four tiles meet, so a radius of
    // 3 touches all of them. The first result is the start polygon, which has no parent.
    const float centre[3] = { 9, 0, 11 };
    ASSERT_EQ(kNavSuccess, m.query.FindLocalNeighbourhood(m.Ref(2, 0), centre, 3.0f, &m.filter, result, parents, &n, 8));
    EXPECT_EQ(4, n);  // itself, the tile below, the partial neighbour and the tile below that
    EXPECT_EQ(0u, parents[0]);
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall,
        m.query.FindLocalNeighbourhood(m.Ref(2, 0), centre, 3.0f, &m.filter, result, parents, &n, 2));
}
