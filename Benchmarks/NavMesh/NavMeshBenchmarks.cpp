// Navigation figures, each against its baseline in the same run:
//  - sliced A* to completion against a plain Dijkstra (binary heap) over the same polygon graph,
//    with the same node positions and costs, for 1000 fixed start/end pairs on a 4290-polygon
//    mesh with holes (200 pairs on a quarter of the mesh in a brief run, as CTest runs it): time
//    ratio and ratio of nodes expanded;
//  - nearest polygon on a 2025-polygon tile with its tree against without it;
//  - the crowd step for 64 and 256 agents on a 40 x 40 grid, in microseconds per agent per frame,
//    with obstacle avoidance against avoidance type 0.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/NavMesh/NavCrowd.h"
#include "Runtime/NavMesh/NavMath.h"
#include "Runtime/NavMesh/NavMeshQuery.h"
#include "Tests/Runtime/NavMesh/NavMeshTestBuilder.h"

using namespace NavTest;

namespace
{
// Times three navigation tasks against baselines: path search, nearest-polygon lookup and crowd
// stepping. Each benchmark builds a single-tile mesh with the test builder, then runs both
// variants on identical input and accumulates their times separately with a steady clock. The
// generator here is always seeded with constants, so holes, route ends, query points and agent
// positions repeat from run to run. The Dijkstra baseline borrows the query's portal points and
// the filter's costs, and keeps its node array between searches.
struct Lcg
{
    std::uint32_t state;
    std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
    // Drops the low 8 bits and scales the remaining 24 by 2^-24. A float holds any 24-bit integer
    // exactly, so the result is at least 0 and never rounds up to 1.
    float Unit() { return (Next() >> 8) * (1.0f / 16777216.0f); }
};

// n x n unit cells; about one in eight removed (never on the border rows), so routes bend.
MeshDesc HoledGrid(int n, std::vector<int>& cellToPoly)
{
    MeshDesc m;
    TileDesc t;
    Lcg rng{ 12345u };
    // Maps each cell to its polygon's index in the tile. Holes keep -1, which the pair selection
    // relies on to reject them.
    cellToPoly.assign(n * n, -1);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
        {
            // The top three bits are zero in one of eight values. The border tests come first and
            // short-circuit, so border cells draw no number; reordering the conditions would move
            // the holes.
            const bool hole = z > 0 && z < n - 1 && x > 0 && x < n - 1 && (rng.Next() >> 29) == 0;
            if (hole)
                continue;
            cellToPoly[z * n + x] = (int)t.polys.size();
            t.polys.push_back(Quad((float)x, (float)z, (float)x + 1, (float)z + 1));
        }
    t.tree = true;
    m.maxPolys = n * n + 8;
    // Larger than the grid's extent, so all polygons fit in one tile. The Dijkstra search depends
    // on this, as it indexes nodes relative to tile 0.
    m.tileSize = (float)n + 1;
    m.tiles.push_back(t);
    return m;
}

// Dijkstra over the query's polygon graph: node positions on the portals exactly as the A* places
// them (the parent's projection clamped to 5-95 %), the same cost function; stops at the end.
struct DijkstraNode
{
    float pos[3];
    // Cost of the best route found so far; a negative value means the current search hasn't
    // reached the node.
    float cost;
    int parent;
    bool closed;
};

int Dijkstra(const NavMeshData& mesh, const NavMeshQuery& query, const NavQueryFilter& filter, NavPolyRef start,
    NavPolyRef end, const float* startPos, const float* endPos, int polyCount, std::vector<DijkstraNode>& nodes,
    std::vector<int>& touched)
{
    // Resets only the nodes that the previous search reached, so a short search doesn't pay for
    // the whole mesh. The caller must set all costs to -1 before the first search.
    for (int i : touched)
        nodes[i].cost = -1.0f;
    touched.clear();
    typedef std::pair<float, int> Entry;
    // std::greater turns the queue into a min-heap, ordered by cost and then by node index.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const NavPolyRef base = mesh.GetPolyRefBase(mesh.GetTile(0));
    // Within one tile, a reference minus the base is the polygon index. That index addresses the
    // node array and is turned back into a reference with an OR below.
    const int s = (int)(start - base);
    nav::Copy(nodes[s].pos, startPos);
    nodes[s].cost = 0;
    nodes[s].parent = -1;
    nodes[s].closed = false;
    touched.push_back(s);
    open.push(Entry(0.0f, s));
    int expanded = 0;
    (void)polyCount;
    while (!open.empty())
    {
        const Entry top = open.top();
        open.pop();
        DijkstraNode& node = nodes[top.second];
        // The heap can't lower an entry's cost, so improved nodes are pushed again and outdated
        // entries are dropped here. A node pushed at 9 and then at 7 is expanded at 7, and the
        // entry at 9 is skipped.
        if (node.closed || top.first > node.cost)
            continue;
        node.closed = true;
        ++expanded;
        const NavPolyRef ref = base | (NavPolyRef)top.second;
        // Stops when the end is popped, not when it is first reached, since a cheaper route could
        // still turn up before that. The end counts as expanded.
        if (ref == end)
            break;
        const NavMeshTile* tile;
        const NavPoly* poly;
        mesh.GetTileAndPolyByRef(ref, &tile, &poly);
        for (std::uint32_t l = poly->firstLink; l != kNavNullLink; l = tile->links[l].next)
        {
            const NavPolyRef nref = tile->links[l].ref;
            const int ni = (int)(nref - base);
            // Going straight back to the parent can't shorten the route.
            if (node.parent >= 0 && ni == node.parent)
                continue;
            const NavMeshTile* ntile;
            const NavPoly* npoly;
            mesh.GetTileAndPolyByRef(nref, &ntile, &npoly);
            if (!filter.PassFilter(*npoly))
                continue;
            DijkstraNode& next = nodes[ni];
            const bool fresh = next.cost < 0.0f;
            // A node's position is fixed by the first parent to reach it. Later, cheaper parents
            // change its cost and parent but not its position.
            if (fresh)
            {
                float left[3], right[3];
                unsigned char ft, tt;
                query.GetPortalPoints(ref, nref, left, right, ft, tt);
                float lr[3], lp[3];
                nav::Sub(lr, right, left);
                const float lengthSqr = nav::LengthSqr(lr);
                // Guards the division below against a portal of almost no length, for which the
                // left point is used.
                if (lengthSqr > 0.0001f)
                {
                    nav::Sub(lp, node.pos, left);
                    // Projects the parent's position onto the portal and keeps it off the ends.
                    // For a portal from x = 0 to x = 1 and a parent at x = 1.4, the parameter 1.4
                    // is clamped to 0.95, so the node lies at x = 0.95.
                    nav::Mad(next.pos, left, lr, nav::Clamp(nav::Dot(lp, lr) / lengthSqr, 0.05f, 0.95f));
                }
                else
                    nav::Copy(next.pos, left);
                next.closed = false;
                touched.push_back(ni);
            }
            float cost = node.cost + filter.GetCost(node.pos, next.pos, *tile, *poly);
            // Entering the end polygon also adds the leg from the portal to the target point, so
            // its cost covers the whole route and competing entries compare fairly.
            if (nref == end)
                cost += filter.GetCost(next.pos, endPos, *ntile, *npoly);
            if (!fresh && cost >= next.cost)
                continue;
            next.cost = cost;
            next.parent = top.second;
            // A closed node reached at a lower cost is opened again, and counts as expanded once
            // more when popped.
            next.closed = false;
            open.push(Entry(cost, ni));
        }
    }
    return expanded;
}

void BM_SlicedAStarAgainstDijkstra(benchmark::State& state)
{
    // A 70 x 70 grid of cells, holes at random (35 x 35 in a brief run).
    const int n = FullOrBrief(70, 35);
    std::vector<int> cellToPoly;
    MeshBuilder builder(HoledGrid(n, cellToPoly));
    std::unique_ptr<NavMeshData> mesh = builder.Build();
    const int polyCount = (int)builder.GetDesc().tiles[0].polys.size();
    NavMeshQuery query;
    query.Init(mesh.get(), 8192);
    NavQueryFilter filter;
    // 1000 fixed pairs of polygon centres (200 in a brief run).
    const std::size_t pairCount = FullOrBrief<std::size_t>(1000, 200);
    struct Pair
    {
        NavPolyRef start, end;
        float startPos[3], endPos[3];
    };
    std::vector<Pair> pairs;
    Lcg rng{ 777u };
    const NavPolyRef base = mesh->GetPolyRefBase(mesh->GetTile(0));
    // Draws until enough pairs are accepted; a draw that hits a hole, or the same cell twice, is
    // discarded.
    while (pairs.size() < pairCount)
    {
        const int a = cellToPoly[rng.Next() % (n * n)], b = cellToPoly[rng.Next() % (n * n)];
        if (a < 0 || b < 0 || a == b)
            continue;
        Pair p;
        p.start = base | (NavPolyRef)a;
        p.end = base | (NavPolyRef)b;
        const PolyDesc& pa = builder.GetDesc().tiles[0].polys[a];
        const PolyDesc& pb = builder.GetDesc().tiles[0].polys[b];
        // Corners 0 and 2 are diagonally opposite, so their mean is the centre: the cell from (3,
        // 5) to (4, 6) gives (3.5, 5.5).
        nav::Set(p.startPos, (pa.verts[0][0] + pa.verts[2][0]) * 0.5f, 0, (pa.verts[0][2] + pa.verts[2][2]) * 0.5f);
        nav::Set(p.endPos, (pb.verts[0][0] + pb.verts[2][0]) * 0.5f, 0, (pb.verts[0][2] + pb.verts[2][2]) * 0.5f);
        pairs.push_back(p);
    }
    std::vector<DijkstraNode> nodes(polyCount);
    // Dijkstra clears only what its touched list names, and that list is empty on the first call.
    for (DijkstraNode& node : nodes)
        node.cost = -1.0f;
    std::vector<int> touched;
    double astarSeconds = 0, dijkstraSeconds = 0;
    long long astarNodes = 0, dijkstraNodes = 0;
    NavPolyRef path[1024];
    for (auto _ : state)
    {
        auto t0 = std::chrono::steady_clock::now();
        for (const Pair& p : pairs)
        {
            NavStatus status = query.InitSlicedFindPath(p.start, p.end, p.startPos, p.endPos, &filter);
            // Runs the search in slices of up to 64 iterations until it leaves the in-progress
            // state, adding up the work each slice reports.
            while (NavStatusInProgress(status))
            {
                int done = 0;
                status = query.UpdateSlicedFindPath(64, &done);
                astarNodes += done;
            }
            int count = 0;
            // Extracting the path counts towards the A* time. The Dijkstra side has no
            // counterpart, as it stops once the cost is known.
            query.FinalizeSlicedFindPath(path, &count, 1024);
            benchmark::DoNotOptimize(count);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (const Pair& p : pairs)
            dijkstraNodes +=
                Dijkstra(*mesh, query, filter, p.start, p.end, p.startPos, p.endPos, polyCount, nodes, touched);
        auto t2 = std::chrono::steady_clock::now();
        astarSeconds += std::chrono::duration<double>(t1 - t0).count();
        dijkstraSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["polygons"] = polyCount;
    // Scales the times to 1000 pairs: with 200 pairs the factor is 5, so 8 ms is reported as 40
    // ms.
    const double perThousand = 1000.0 / (double)pairCount;
    state.counters["astar_ms_per_1000"] = astarSeconds * 1e3 * perThousand / state.iterations();
    state.counters["dijkstra_ms_per_1000"] = dijkstraSeconds * 1e3 * perThousand / state.iterations();
    state.counters["time_ratio_dijkstra_over_astar"] = dijkstraSeconds / astarSeconds;
    state.counters["nodes_ratio_dijkstra_over_astar"] = (double)dijkstraNodes / (double)astarNodes;
}
BENCHMARK(BM_SlicedAStarAgainstDijkstra)->Unit(benchmark::kMillisecond);

void BM_NearestPolyTreeAgainstNoTree(benchmark::State& state)
{
    // The two meshes have the same 45 x 45 cells and differ only in the tree flag.
    MeshBuilder withTree(Grid(45, true)), without(Grid(45, false));
    std::unique_ptr<NavMeshData> meshTree = withTree.Build(), meshPlain = without.Build();
    NavMeshQuery qTree, qPlain;
    qTree.Init(meshTree.get(), 64);
    qPlain.Init(meshPlain.get(), 64);
    NavQueryFilter filter;
    std::vector<float> points;
    Lcg rng{ 99u };
    // The points are drawn once, before timing, so both queries answer the same 1000 questions.
    for (int i = 0; i < 1000; ++i)
    {
        points.push_back(rng.Unit() * 45.0f);
        points.push_back(rng.Unit() * 0.5f);
        points.push_back(rng.Unit() * 45.0f);
    }
    const float extents[3] = { 1.0f, 1.0f, 1.0f };
    double treeSeconds = 0, plainSeconds = 0;
    for (auto _ : state)
    {
        NavPolyRef ref;
        float nearest[3];
        auto t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < points.size(); i += 3)
        {
            qTree.FindNearestPoly(&points[i], extents, &filter, &ref, nearest);
            benchmark::DoNotOptimize(ref);
        }
        auto t1 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < points.size(); i += 3)
        {
            qPlain.FindNearestPoly(&points[i], extents, &filter, &ref, nearest);
            benchmark::DoNotOptimize(ref);
        }
        auto t2 = std::chrono::steady_clock::now();
        treeSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Seconds become microseconds, divided by the 1000 queries of each iteration: 0.002 s for one
    // iteration is 2 us per query.
    state.counters["tree_us_per_query"] = treeSeconds * 1e6 / (1000.0 * state.iterations());
    state.counters["no_tree_us_per_query"] = plainSeconds * 1e6 / (1000.0 * state.iterations());
    state.counters["speedup_no_tree_over_tree"] = plainSeconds / treeSeconds;
}
BENCHMARK(BM_NearestPolyTreeAgainstNoTree)->Unit(benchmark::kMillisecond);

// One crowd of the given size crossing the grid; returns the seconds of `frames` steps.
double RunCrowd(const NavMeshData& mesh, int agentCount, bool avoidance, int frames)
{
    // Crowd, query and generator are new on each call, so the runs with and without avoidance
    // start from identical agents.
    NavCrowd crowd;
    crowd.Init(4, 0.6f, &mesh, 100);
    NavMeshQuery query;
    query.Init(&mesh, 64);
    NavQueryFilter filter;
    Lcg rng{ 4242u };
    for (int i = 0; i < agentCount; ++i)
    {
        NavCrowdAgentParams p;
        p.radius = 0.3f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.0f;
        p.priority = 49;
        p.updateFlags = kCrowdSeparation | kCrowdOptimizeVisibility | kCrowdOptimizeTopology | kCrowdAutoBraking |
            (avoidance ? kCrowdObstacleAvoidance : 0);
        p.obstacleAvoidanceType = avoidance ? 1 : 0;
        p.walkableMask = 0xFFFFFFFFu;
        const float pos[3] = { 1 + rng.Unit() * 38, 0, 1 + rng.Unit() * 38 };
        const int idx = crowd.AddAgent(pos, p);
        // Mirrors the start through the grid's centre (20, 20): an agent at (5, 10) heads for (35,
        // 30). Routes therefore cross near the middle, where agents meet.
        const float target[3] = { 40 - pos[0], 0, 40 - pos[2] };
        const float ext[3] = { 1, 1, 1 };
        NavPolyRef ref;
        float nearest[3];
        // The move request needs a polygon as well as a point, so the target is first resolved to
        // its nearest polygon.
        query.FindNearestPoly(target, ext, &filter, &ref, nearest);
        crowd.RequestMoveTarget(idx, ref, nearest);
    }
    for (int i = 0; i < 120; ++i)  // paths found (100 search iterations a frame), agents under way
        crowd.Update(1.0f / 30.0f, nullptr, nullptr);
    // The clock starts only after the 120 warm-up steps, which amount to 4 simulated seconds.
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        crowd.Update(1.0f / 30.0f, nullptr, nullptr);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

void BM_CrowdStep(benchmark::State& state)
{
    const int agents = (int)state.range(0);
    MeshBuilder builder(Grid(40, true));
    std::unique_ptr<NavMeshData> mesh = builder.Build();
    const int frames = 30;
    double withSeconds = 0, withoutSeconds = 0;
    for (auto _ : state)
    {
        withSeconds += RunCrowd(*mesh, agents, true, frames);
        withoutSeconds += RunCrowd(*mesh, agents, false, frames);
    }
    // Agent-frames over all iterations: 30 frames with 64 agents make 1920 per iteration.
    const double steps = (double)frames * agents * state.iterations();
    state.counters["avoidance_us_per_agent_frame"] = withSeconds * 1e6 / steps;
    state.counters["type0_us_per_agent_frame"] = withoutSeconds * 1e6 / steps;
    state.counters["ratio_avoidance_over_type0"] = withSeconds / withoutSeconds;
}
BENCHMARK(BM_CrowdStep)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
