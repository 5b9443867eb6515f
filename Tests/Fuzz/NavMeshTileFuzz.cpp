// Navigation tiles from hostile bytes. The first byte picks the form: below 0x80 a tile from the
// tests' builder (one of a few meshes) patched with (offset, value) pairs from the rest of the
// input, so the mutations reach past the header; otherwise the rest of the input as it is. The
// tile entry checks what it is given; whatever it accepts is walked by the nearest-polygon, path,
// funnel, surface-walk, ray-cast, wall and neighbourhood queries, which must stay inside the tile
// and end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/NavMeshQuery.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/NavMesh/NavMeshTestBuilder.h"

using namespace NavTest;

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

MeshDesc BaseMesh(int which)
{
    MeshDesc m;
    TileDesc t;
    switch (which % 3)
    {
    case 0:
        t.polys = { Quad(0, 0, 1, 1), Quad(1, 0, 2, 1), Quad(0, 1, 1, 2) };
        t.tree = true;
        break;
    case 1:
        t.polys = { Quad(0, 0, 2, 2), Quad(4, 0, 6, 2) };
        t.offMesh.push_back(OffMeshDesc{ P3{ 1.8f, 0, 1 }, P3{ 4.2f, 0, 1 } });
        break;
    default:
    {
        PolyDesc raised = Quad(0, 0, 3, 3);
        raised.hasCentre = true;
        raised.centreHeight = 0.5f;
        t.polys = { raised, Quad(3, 0, 6, 3) };
        t.headerFlags = kTileLayeredHeights;
        t.tree = true;
        break;
    }
    }
    m.tiles.push_back(t);
    return m;
}

const std::vector<unsigned char>& BaseTile(int which)
{
    static std::vector<unsigned char> tiles[3];
    std::vector<unsigned char>& tile = tiles[which % 3];
    if (tile.empty())
    {
        MeshBuilder builder(BaseMesh(which));
        NavMeshData mesh;
        mesh.Init(builder.Params());
        tile = builder.TileBytes(mesh, 0);
    }
    return tile;
}

void RunQueries(NavMeshData& mesh, NavPolyRef base, int polyCount)
{
    NavMeshQuery query;
    if (NavStatusFailed(query.Init(&mesh, 256)))
        return;
    NavQueryFilter filter;
    const float extents[3] = { 2, 2, 2 };
    const float points[][3] = { { 0.5f, 0, 0.5f }, { 5, 0, 1 }, { 1.5f, 0.2f, 1.5f }, { -3, 0, 7 } };
    NavPolyRef refs[4];
    float nearest[4][3];
    for (int i = 0; i < 4; ++i)
        query.FindNearestPoly(points[i], extents, &filter, &refs[i], nearest[i]);
    const int n = polyCount < 8 ? polyCount : 8;
    for (int a = 0; a < n; ++a)
    {
        const NavPolyRef start = base | (NavPolyRef)a;
        const NavPolyRef end = base | (NavPolyRef)((a + 1) % (n > 0 ? n : 1));
        const float* s = points[a % 4];
        const float* e = points[(a + 1) % 4];
        NavStatus status = query.InitSlicedFindPath(start, end, s, e, &filter);
        for (int guard = 0; NavStatusInProgress(status) && guard < 64; ++guard)
            status = query.UpdateSlicedFindPath(16, nullptr);
        NavPolyRef path[64];
        int count = 0;
        query.FinalizeSlicedFindPath(path, &count, 64);
        float straight[16 * 3];
        unsigned char flags[16];
        NavPolyRef straightRefs[16];
        int ns = 0;
        if (count > 0)
            query.FindStraightPath(s, e, path, count, straight, flags, straightRefs, &ns, 16);
        float t, hit[3], normal[3], cost, result[3];
        std::uint32_t blocking;
        NavPolyRef visited[16];
        int nv = 0;
        query.Raycast(start, s, e, &filter, &t, hit, normal, visited, &nv, 16);
        query.RaycastWithCost(start, s, e, &filter, &t, normal, &blocking, &cost);
        query.MoveAlongSurface(start, s, e, &filter, result, visited, &nv, 16);
        float segs[18 * 6];
        NavPolyRef segRefs[18];
        int nseg = 0;
        query.GetPolyWallSegments(start, &filter, segs, segRefs, &nseg, 18);
        NavPolyRef around[16], parents[16];
        int na = 0;
        query.FindLocalNeighbourhood(start, s, 3.0f, &filter, around, parents, &na, 16);
        float h;
        query.GetPolyHeight(start, s, &h);
        query.ClosestPointOnPoly(start, e, result);
        float ps[3], pe[3];
        mesh.GetOffMeshConnectionPolyEndPoints(start, end, ps, pe);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = false;
    if (!quiet)
    {
        SetLogCallback(&Quiet, true);
        SetConsoleCallback(&QuietConsole);
        quiet = true;
    }
    if (size < 1)
        return 0;
    std::vector<unsigned char> bytes;
    if (data[0] < 0x80)
    {
        bytes = BaseTile(data[0]);
        for (std::size_t i = 1; i + 2 < size; i += 3)
        {
            const std::size_t offset = ((std::size_t)data[i] | ((std::size_t)data[i + 1] << 8)) % bytes.size();
            bytes[offset] = data[i + 2];
        }
    }
    else
        bytes.assign(data + 1, data + size);
    MeshBuilder builder(BaseMesh(0));
    NavMeshData mesh;
    if (NavStatusFailed(mesh.Init(builder.Params())))
        return 0;
    NavPolyRef base = 0;
    if (NavStatusFailed(mesh.AddTile(bytes.data(), (int)bytes.size(), &base)))
        return 0;
    mesh.InitOffMeshConnectionStates();
    RunQueries(mesh, base, mesh.GetTile(0)->header->polyCount);
    mesh.RemoveTile(base);
    return 0;
}
