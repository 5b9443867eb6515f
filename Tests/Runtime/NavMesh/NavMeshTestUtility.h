#pragma once
// Small helpers shared by the navigation tests: the meshes they walk on and a query over them.

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/NavMesh/NavMeshQuery.h"
#include "Tests/Runtime/NavMesh/NavMeshTestBuilder.h"

namespace NavTest
{
// A mesh with its query (2048 nodes unless said otherwise).
struct MeshAndQuery
{
    explicit MeshAndQuery(const MeshDesc& desc, int maxNodes = 2048) : builder(desc)
    {
        mesh = builder.Build();
        if (mesh)
            query.Init(mesh.get(), maxNodes);
    }
    NavPolyRef Ref(int tile, int poly) const { return mesh->EncodePolyId(1, tile, poly); }
    NavPolyRef Nearest(float x, float y, float z, float* point = nullptr) const
    {
        const float center[3] = { x, y, z }, extents[3] = { 0.5f, 1.0f, 0.5f };
        float p[3];
        NavPolyRef ref = 0;
        query.FindNearestPoly(center, extents, &filter, &ref, point ? point : p);
        return ref;
    }
    // Sliced search run to the end in slices of the given size; the finalised path.
    std::vector<NavPolyRef> FindPath(NavPolyRef start, NavPolyRef end, const float* startPos, const float* endPos,
        int slice = 1000, NavStatus* finalStatus = nullptr, const NavQueryFilter* useFilter = nullptr)
    {
        const NavQueryFilter* f = useFilter ? useFilter : &filter;
        NavStatus status = query.InitSlicedFindPath(start, end, startPos, endPos, f);
        for (int guard = 0; NavStatusInProgress(status) && guard < 100000; ++guard)
            status = query.UpdateSlicedFindPath(slice, nullptr);
        std::vector<NavPolyRef> path(256);
        int n = 0;
        status = query.FinalizeSlicedFindPath(path.data(), &n, (int)path.size());
        if (finalStatus)
            *finalStatus = status;
        path.resize(n);
        return path;
    }

    MeshBuilder builder;
    std::unique_ptr<NavMeshData> mesh;
    NavMeshQuery query;
    NavQueryFilter filter;
};

// Start, middle (area 2 unless said otherwise, 2 long) and end, with a thin bypass row above.
inline MeshDesc AreaRoutes(int middleArea, std::uint32_t middleFlags)
{
    MeshDesc m;
    TileDesc t;
    t.polys = { Quad(0, 0, 1, 1), Quad(1, 0, 3, 1, middleArea, middleFlags), Quad(3, 0, 4, 1),
        Quad(0, 1, 1, 1.2f), Quad(1, 1, 3, 1.2f), Quad(3, 1, 4, 1.2f) };
    m.tiles.push_back(t);
    return m;
}

// Islands A (0..2) and B (4..6) joined by an off-mesh link from (1.8, 1) to (4.2, 1), a disconnected
// island C (10..12) and, optionally, a ground bridge below A and B.
inline MeshDesc Islands(bool bridge, float linkCost = 1.0f)
{
    MeshDesc m;
    TileDesc t;
    t.polys = { Quad(0, 0, 2, 2), Quad(4, 0, 6, 2), Quad(10, 0, 12, 2) };
    if (bridge)
    {
        t.polys.push_back(Quad(0, -1, 2, 0));
        t.polys.push_back(Quad(2, -1, 4, 0));
        t.polys.push_back(Quad(4, -1, 6, 0));
    }
    OffMeshDesc link;
    link.start = P3{ 1.8f, 0, 1 };
    link.end = P3{ 4.2f, 0, 1 };
    link.cost = linkCost;
    t.offMesh.push_back(link);
    m.tiles.push_back(t);
    return m;
}

// Four 10 x 10 tiles; the top-right tile is 5 deep, so its border with the top-left tile is a
// partial portal (z 10..15 of 10..20).
inline MeshDesc TileGrid()
{
    MeshDesc m;
    m.tileSize = 10.0f;
    TileDesc t00, t10, t01, t11;
    t00.x = 0; t00.y = 0; t00.polys = { Quad(0, 0, 10, 10) };
    t10.x = 1; t10.y = 0; t10.polys = { Quad(10, 0, 20, 10) };
    t01.x = 0; t01.y = 1; t01.polys = { Quad(0, 10, 10, 20) };
    t11.x = 1; t11.y = 1; t11.polys = { Quad(10, 10, 20, 15) };
    m.tiles = { t00, t10, t01, t11 };
    return m;
}

// A straight corridor of n unit quads along x.
inline MeshDesc Snake(int n)
{
    MeshDesc m;
    TileDesc t;
    for (int i = 0; i < n; ++i)
        t.polys.push_back(Quad((float)i, 0, (float)i + 1, 1));
    m.tileSize = (float)n + 1;
    m.maxPolys = n + 4;
    m.tiles.push_back(t);
    return m;
}

// A floor quad with a bridge layer 2 above it in its detail mesh; flags bit 0 on request.
inline MeshDesc LayeredTile(bool layeredFlag)
{
    MeshDesc m;
    TileDesc t;
    PolyDesc floor = Quad(0, 0, 4, 4);
    floor.hasUpperLayer = true;
    floor.upperLayerHeight = 2.0f;
    t.polys = { floor };
    t.headerFlags = layeredFlag ? kTileLayeredHeights : 0;
    m.tiles.push_back(t);
    return m;
}
}  // namespace NavTest
