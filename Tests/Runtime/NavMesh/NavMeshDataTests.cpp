// The mesh: references, the checked tile entry, nearest polygon, closest points, heights, the
// height query and the off-mesh connection states.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/NavMesh/NavMeshTestUtility.h"

using namespace NavTest;

namespace
{
// Where the arrays of a tile's bytes start.
struct Offsets
{
    // Each array starts where the one before it ends, so the sums must follow the order in which
    // the tile stores its arrays. Vertices and detail vertices take 12 bytes each and a detail
    // triangle takes 8. The counts come from the header, so this must be given an unspoiled tile
    // that holds at least a whole header.
    explicit Offsets(const std::vector<unsigned char>& bytes)
    {
        // The header is copied out, so the counts stay as they were when a case later spoils a
        // copy of the bytes.
        std::memcpy(&h, bytes.data(), sizeof(h));
        polys = sizeof(NavMeshTileHeader);
        verts = polys + sizeof(NavPoly) * h.polyCount;
        links = verts + 12 * h.vertCount;
        details = links + sizeof(NavLink) * h.linkCount;
        detailVerts = details + sizeof(NavPolyDetail) * h.detailMeshCount;
        detailTris = detailVerts + 12 * h.detailVertCount;
        tree = detailTris + 8 * h.detailTriCount;
    }
    NavMeshTileHeader h;
    size_t polys, verts, links, details, detailVerts, detailTris, tree;
};

// The pointer goes straight into the vector's storage and the offset is not checked. It stays
// usable only until the vector is resized or destroyed, and the caller must pick an offset where a
// T really lies.
template<class T>
T* At(std::vector<unsigned char>& bytes, size_t offset)
{
    return reinterpret_cast<T*>(bytes.data() + offset);
}

// One way to break a good tile, paired with the text that the refusal must log. The size is passed
// apart from the bytes, so a case can misstate the length without touching the vector.
struct HostileCase
{
    const char* check;
    std::function<void(std::vector<unsigned char>&, int& size)> spoil;
};
}  // namespace

TEST(NavMeshData, PolygonReferencesAreValidOnlyForLiveTilesAndPolygons)
{
    MeshDesc desc = TwoSquares(false);
    desc.maxTiles = 6;  // three tile bits: indices 6 and 7 fit the reference but not the mesh
    MeshAndQuery m(desc);
    ASSERT_TRUE(m.mesh);
    // The base is the reference of the tile's polygon 0, and the polygon index sits in the lowest
    // bits. Setting bit 0 therefore gives polygon 1, and base | 2 names a polygon that the two
    // squares do not have.
    const NavPolyRef base = m.mesh->GetPolyRefBase(m.mesh->GetTile(0));
    EXPECT_EQ(m.Ref(0, 0), base);
    EXPECT_TRUE(m.mesh->IsValidPolyRef(base | 1));
    EXPECT_FALSE(m.mesh->IsValidPolyRef(0));
    EXPECT_FALSE(m.mesh->IsValidPolyRef(base | 2));              // polygon index past the count
    EXPECT_FALSE(m.mesh->IsValidPolyRef(m.mesh->EncodePolyId(1, 5, 0)));  // empty slot
    EXPECT_FALSE(m.mesh->IsValidPolyRef(m.mesh->EncodePolyId(1, 7, 0)));  // tile index past the tiles
    const NavMeshTile* tile;
    const NavPoly* poly;
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.mesh->GetTileAndPolyByRef(base | 2, &tile, &poly));

    // Removing the tile advances its salt and the change stamp: the old references go stale.
    const std::uint32_t stamp = m.mesh->GetChangeStamp();
    ASSERT_TRUE(NavStatusSucceed(m.mesh->RemoveTile(base)));
    EXPECT_NE(stamp, m.mesh->GetChangeStamp());
    EXPECT_FALSE(m.mesh->IsValidPolyRef(base));
    NavPolyRef newBase = 0;
    // The same bytes go back into the same tile slot. Only the salt differs, 2 instead of 1, and
    // that alone keeps the old references from matching the new tile.
    const std::vector<unsigned char>& bytes = m.builder.GetTileBytes(0);
    ASSERT_TRUE(NavStatusSucceed(m.mesh->AddTile(bytes.data(), (int)bytes.size(), &newBase)));
    EXPECT_NE(base, newBase);
    EXPECT_EQ(m.mesh->EncodePolyId(2, 0, 0), newBase);
    EXPECT_FALSE(m.mesh->IsValidPolyRef(base));
    EXPECT_TRUE(m.mesh->IsValidPolyRef(newBase | 1));
}

TEST(NavMeshData, HostileTilesAreRefusedWithTheCheckNamedAndTheMeshUnchanged)
{
    // The tile needs a tree and an off-mesh connection besides its two squares, because the cases
    // below spoil the tree nodes, the connection polygon and the off-mesh range.
    MeshDesc desc = TwoSquares(true);
    desc.tiles[0].offMesh.push_back(OffMeshDesc{ P3{ 0.5f, 0, 0.5f }, P3{ 1.5f, 0, 0.5f } });
    MeshBuilder builder(desc);
    // The built mesh itself is not used again. The test takes the tile's bytes and the mesh
    // parameters from the builder.
    std::unique_ptr<NavMeshData> reference = builder.Build();
    ASSERT_TRUE(reference);
    const std::vector<unsigned char> good = builder.GetTileBytes(0);
    const Offsets o(good);
    // Some texts appear twice because one check can fail in more than one way. With 0x7FFFFFFF
    // vertices of 12 bytes the array would need 25769803764 bytes, which does not fit 32 bits, so
    // the size sum must not wrap. The count of 3 goes to polygon 2, the connection that follows
    // the two squares, where a count that suits a ground polygon is refused.
    const HostileCase cases[] = {
        { "data shorter than the header", [](std::vector<unsigned char>&, int& size) { size = 50; } },
        { "wrong magic", [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->magic = 7; } },
        { "wrong version", [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->version = 99; } },
        { "negative count", [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->linkCount = -1; } },
        { "arrays do not fit the data size", [](std::vector<unsigned char>&, int& size) { size -= 1; } },
        { "arrays do not fit the data size",
            [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->vertCount = 0x7FFFFFFF; } },
        { "vertex index past the vertices",
            [&](std::vector<unsigned char>& b, int&) { At<NavPoly>(b, o.polys)->verts[1] = 999; } },
        { "neighbour index past the polygons",
            [&](std::vector<unsigned char>& b, int&) { At<NavPoly>(b, o.polys)->neis[0] = 40; } },
        { "polygon vertex count", [&](std::vector<unsigned char>& b, int&) { At<NavPoly>(b, o.polys)->vertCount = 7; } },
        { "polygon vertex count",
            [&](std::vector<unsigned char>& b, int&) { At<NavPoly>(b, o.polys + 2 * sizeof(NavPoly))->vertCount = 3; } },
        { "detail index past the detail vertices",
            [&](std::vector<unsigned char>& b, int&) { At<std::uint16_t>(b, o.detailTris)[2] = 300; } },
        { "detail mesh past the detail data",
            [&](std::vector<unsigned char>& b, int&) { At<NavPolyDetail>(b, o.details)->triBase = 1000; } },
        { "link chain leaves the links",
            [&](std::vector<unsigned char>& b, int&) { At<NavPoly>(b, o.polys)->firstLink = 1000; } },
        { "link chain does not end", [&](std::vector<unsigned char>& b, int&) {
             // The polygon's first link is made its own successor. Each index stays in range, so a
             // range check alone would accept it and a walk along the chain would never end.
             const std::uint32_t first = At<NavPoly>(b, o.polys)->firstLink;
             At<NavLink>(b, o.links + first * sizeof(NavLink))->next = first;
         } },
        { "tree escape not moving forward inside the tree",
            [&](std::vector<unsigned char>& b, int&) { At<NavBVNode>(b, o.tree)->i = -1000; } },
        { "tree leaf past the ground polygons",
            [&](std::vector<unsigned char>& b, int&) { At<NavBVNode>(b, o.tree + sizeof(NavBVNode))->i = 2; } },
        { "non-finite bounds",
            [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->bmax[1] = NAN; } },
        { "non-finite vertices", [&](std::vector<unsigned char>& b, int&) { At<float>(b, o.verts)[0] = INFINITY; } },
        { "off-mesh range past the polygons",
            [](std::vector<unsigned char>& b, int&) { At<NavMeshTileHeader>(b, 0)->offMeshBase = 3; } },
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.check);
        // A new mesh for each case keeps one refusal from hiding the effects of another.
        NavMeshData mesh;
        ASSERT_TRUE(NavStatusSucceed(mesh.Init(builder.Params())));
        const std::uint32_t stamp = mesh.GetChangeStamp();
        // Each case spoils its own copy, so the good bytes stay good for the later cases and for
        // the second AddTile.
        std::vector<unsigned char> bytes = good;
        int size = (int)bytes.size();
        c.spoil(bytes, size);
        LogCapture log;
        EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.AddTile(bytes.data(), size));
        // Exactly one message must name the check, so the tile has to be refused by the intended
        // check and not by another that happens to fail as well.
        EXPECT_EQ(1u, log.CountContaining(c.check));
        EXPECT_EQ(stamp, mesh.GetChangeStamp());
        EXPECT_EQ(nullptr, mesh.GetTile(0)->header);
        // The slot is still free for a good tile.
        NavPolyRef base = 0;
        EXPECT_TRUE(NavStatusSucceed(mesh.AddTile(good.data(), (int)good.size(), &base)));
        // Salt 1 shows that the refused tile did not use up the slot: the good tile gets the
        // reference it would have had in an untouched mesh.
        EXPECT_EQ(mesh.EncodePolyId(1, 0, 0), base);
    }
    // More polygons than the polygon bits hold.
    NavMeshParams small = builder.Params();
    // Two squares and one connection make three polygons, one more than this limit. The bytes are
    // the good ones, so only the mesh's parameters can cause the refusal.
    small.maxPolys = 2;
    NavMeshData mesh;
    ASSERT_TRUE(NavStatusSucceed(mesh.Init(small)));
    LogCapture log;
    EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.AddTile(good.data(), (int)good.size()));
    EXPECT_EQ(1u, log.CountContaining("polygon count over the polygon bits"));
}

TEST(NavMeshData, NearestPolygonIsTheSameWithAndWithoutTheTree)
{
    MeshAndQuery withTree(Grid(12, true)), without(Grid(12, false));
    ASSERT_TRUE(withTree.mesh && without.mesh);
    // The points cover cell interiors, positions just outside two borders, the corner (3, 0, 3)
    // shared by four cells, and two points out of reach. At the shared corner both searches must
    // settle the tie in the same way.
    const float points[][3] = { { 0.2f, 0, 0.3f }, { 5.5f, 0.4f, 7.5f }, { 11.9f, 0, 11.9f }, { 12.3f, 0, 6.1f },
        { -0.4f, 0.2f, 3.3f }, { 3.0f, 0, 3.0f }, { 20.0f, 0, 20.0f }, { 6.5f, 3.0f, 6.5f } };
    // Extents reach this far to each side of the point, so the searched box is twice as wide: 12.3
    // still reaches the border at 12.
    const float extents[3] = { 0.5f, 1.0f, 0.5f };
    for (const auto& p : points)
    {
        NavPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        // Finding nothing is also a success. The reference is then 0, so callers must test it and
        // not only the status.
        EXPECT_EQ(kNavSuccess, withTree.query.FindNearestPoly(p, extents, &withTree.filter, &a, pa));
        EXPECT_EQ(kNavSuccess, without.query.FindNearestPoly(p, extents, &without.filter, &b, pb));
        EXPECT_EQ(a, b);
        // The points start without a value, so they are compared only when a polygon was found.
        if (a)
        {
            // The comparison is exact, without a tolerance: the tree may only narrow down the
            // candidates and must not change how the point is worked out.
            EXPECT_TRUE(pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2]);
        }
    }
    // Inside: the point itself at the surface; outside within the extents: the boundary point;
    // beyond the extents or the height: nothing.
    float point[3];
    // Grid polygons are numbered row by row along z, so the cell at x 5, z 5 is 5 * 12 + 5 = 65.
    EXPECT_EQ(withTree.Ref(0, 5 * 12 + 5), withTree.Nearest(5.5f, 0.4f, 5.5f, point));
    EXPECT_FLOAT_EQ(5.5f, point[0]);
    EXPECT_FLOAT_EQ(0.0f, point[1]);
    // At x 12.3 the point is past the last column, so the nearest cell is column 11 of row 6,
    // which is 6 * 12 + 11 = 83.
    EXPECT_EQ(withTree.Ref(0, 6 * 12 + 11), withTree.Nearest(12.3f, 0, 6.1f, point));
    EXPECT_FLOAT_EQ(12.0f, point[0]);
    EXPECT_EQ(0u, withTree.Nearest(20.0f, 0, 20.0f));
    EXPECT_EQ(0u, without.Nearest(20.0f, 0, 20.0f));
    EXPECT_EQ(0u, withTree.Nearest(6.5f, 3.0f, 6.5f));
    // The filter's include mask rules polygons out.
    withTree.filter.m_IncludeFlags = 2;
    EXPECT_EQ(0u, withTree.Nearest(5.5f, 0, 5.5f));
}

TEST(NavMeshData, ClosestPointsAndDetailHeights)
{
    MeshDesc desc;
    TileDesc t;
    PolyDesc raised = Quad(0, 0, 2, 2);
    // The square from 0 to 2 gets an extra detail vertex in its middle at height 1 while its edges
    // stay at 0, so the surface rises like a low pyramid.
    raised.hasCentre = true;
    raised.centreHeight = 1.0f;
    t.polys = { raised, Quad(2, 0, 4, 2) };
    desc.tiles.push_back(t);
    MeshAndQuery m(desc);
    ASSERT_TRUE(m.mesh);
    float h = -1;
    // Only x and z choose the place on the polygon. The y of 5 must not affect the height that is
    // found.
    const float centre[3] = { 1, 5, 1 };
    EXPECT_EQ(kNavSuccess, m.query.GetPolyHeight(m.Ref(0, 0), centre, &h));
    EXPECT_FLOAT_EQ(1.0f, h);
    // Halfway between the edge at x 0, height 0, and the centre at x 1, height 1, the interpolated
    // height is 0.5.
    const float halfway[3] = { 0.5f, 0, 1 };
    EXPECT_EQ(kNavSuccess, m.query.GetPolyHeight(m.Ref(0, 0), halfway, &h));
    EXPECT_FLOAT_EQ(0.5f, h);
    const float outside[3] = { -1, 0, 1 };
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.query.GetPolyHeight(m.Ref(0, 0), outside, &h));
    EXPECT_EQ(kNavFailure | kNavInvalidParam, m.query.GetPolyHeight(0, centre, &h));

    float closest[3];
    // GetPolyHeight refuses this outside point, while the closest point query first moves it to
    // the edge at x 0 and takes the height there.
    EXPECT_EQ(kNavSuccess, m.query.ClosestPointOnPoly(m.Ref(0, 0), outside, closest));
    EXPECT_FLOAT_EQ(0.0f, closest[0]);
    EXPECT_FLOAT_EQ(1.0f, closest[2]);
    EXPECT_FLOAT_EQ(0.0f, closest[1]);  // the edge's detail height
    const float inside[3] = { 1, 5, 1 };
    EXPECT_EQ(kNavSuccess, m.query.ClosestPointOnPoly(m.Ref(0, 0), inside, closest));
    EXPECT_FLOAT_EQ(1.0f, closest[1]);
    EXPECT_EQ(kNavSuccess, m.query.ClosestPointOnPolyBoundary(m.Ref(0, 0), inside, closest));
    EXPECT_FLOAT_EQ(5.0f, closest[1]);  // inside: the point itself
    // The point lies past both the x and the z side of the square from (2, 0) to (4, 2), so the
    // result is the corner (4, 2) and not a point inside an edge.
    const float beyond[3] = { 9, 0, 3 };
    EXPECT_EQ(kNavSuccess, m.query.ClosestPointOnPolyBoundary(m.Ref(0, 1), beyond, closest));
    EXPECT_FLOAT_EQ(4.0f, closest[0]);
    EXPECT_FLOAT_EQ(2.0f, closest[2]);
}

TEST(NavMeshData, LayeredTileTakesTheHighestDetailHeightAndTheHeightQueryTheNearest)
{
    // Both tiles have a floor at height 0 and a bridge at height 2 over the same spot. Only the
    // flag differs, and it decides whether a height lookup stops at the first triangle or compares
    // them all.
    MeshAndQuery plain(LayeredTile(false)), layered(LayeredTile(true));
    ASSERT_TRUE(plain.mesh && layered.mesh);
    const float p[3] = { 2, 0, 2 };
    float h;
    ASSERT_EQ(kNavSuccess, plain.query.GetPolyHeight(plain.Ref(0, 0), p, &h));
    EXPECT_FLOAT_EQ(0.0f, h);  // the first containing triangle
    ASSERT_EQ(kNavSuccess, layered.query.GetPolyHeight(layered.Ref(0, 0), p, &h));
    EXPECT_FLOAT_EQ(2.0f, h);  // the highest

    HeightMeshQuery heights;
    // The offset is stored 5 percent larger than given, 0.4 * 1.05 = 0.42. It is added to a
    // point's y before the distances to the surfaces are compared.
    heights.Init(nullptr, &layered.query, 0.4f);
    heights.SetHeightProviderForTests(nullptr);
    EXPECT_FLOAT_EQ(0.42f, heights.GetVerticalOffset());
    ASSERT_EQ(kNavSuccess, heights.GetHeight(layered.Ref(0, 0), p, h));
    EXPECT_FLOAT_EQ(0.0f, h);  // nearest to 0.42
    // The raised height is 1.8 + 0.42 = 2.22, which is 0.22 from the bridge and 2.22 from the
    // floor, so the bridge wins.
    const float onBridge[3] = { 2, 1.8f, 2 };
    ASSERT_EQ(kNavSuccess, heights.GetHeight(layered.Ref(0, 0), onBridge, h));
    EXPECT_FLOAT_EQ(2.0f, h);
    // Outside the polygon the status is a failure, yet the output still receives the point's own
    // y. A caller that ignores the status keeps the height it had.
    const float away[3] = { 9, 1.5f, 9 };
    EXPECT_EQ(kNavFailure, heights.GetHeight(layered.Ref(0, 0), away, h));
    EXPECT_FLOAT_EQ(1.5f, h);  // unchanged point height
    // Installed in the query, it answers the ground heights.
    layered.query.SetHeightQuery(&heights);
    // The same call gave 2 before the height query was installed. Now it gives 0, since the
    // nearest surface replaces the highest.
    ASSERT_EQ(kNavSuccess, layered.query.GetPolyHeight(layered.Ref(0, 0), p, &h));
    EXPECT_FLOAT_EQ(0.0f, h);
    // The slot's provider is empty in this player.
    EXPECT_EQ(nullptr, GetHeightQueryProvider());
}

TEST(NavMeshData, OffMeshConnectionStatesAndEndPointsInTravelOrder)
{
    MeshAndQuery m(Islands(false));
    ASSERT_TRUE(m.mesh);
    const NavPolyRef a = m.Ref(0, 0), b = m.Ref(0, 1), link = m.Ref(0, 3);
    // This puts the connections into their starting state, free and usable. The later call shows
    // that it also clears an occupied mark.
    m.mesh->InitOffMeshConnectionStates();
    EXPECT_TRUE(m.mesh->IsOffMeshConnectionUsable(link));
    EXPECT_FALSE(m.mesh->IsOffMeshConnectionUsable(a));
    EXPECT_TRUE(NavStatusSucceed(m.mesh->SetOffMeshConnectionOccupied(link, true)));
    EXPECT_FALSE(m.mesh->IsOffMeshConnectionUsable(link));
    const NavMeshTile* tile;
    const NavPoly* poly;
    ASSERT_TRUE(NavStatusSucceed(m.mesh->GetTileAndPolyByRef(link, &tile, &poly)));
    EXPECT_TRUE(m.filter.PassFilter(*poly));  // occupied still passes; only activation counts
    // Only connections have an occupied state, so setting it on a ground polygon must fail.
    EXPECT_TRUE(NavStatusFailed(m.mesh->SetOffMeshConnectionOccupied(a, true)));
    m.mesh->InitOffMeshConnectionStates();
    EXPECT_TRUE(m.mesh->IsOffMeshConnectionUsable(link));

    float start[3], end[3];
    // The first argument is the polygon the traveller comes from. Coming from a, the start is the
    // end at 1.8; coming from b, the two ends are swapped.
    ASSERT_EQ(kNavSuccess, m.mesh->GetOffMeshConnectionPolyEndPoints(a, link, start, end));
    EXPECT_FLOAT_EQ(1.8f, start[0]);
    EXPECT_FLOAT_EQ(4.2f, end[0]);
    ASSERT_EQ(kNavSuccess, m.mesh->GetOffMeshConnectionPolyEndPoints(b, link, start, end));
    EXPECT_FLOAT_EQ(4.2f, start[0]);
    EXPECT_FLOAT_EQ(1.8f, end[0]);
    EXPECT_EQ(kNavFailure, m.mesh->GetOffMeshConnectionPolyEndPoints(a, b, start, end));
    // The closest point of a connection is its nearer end; its height interpolates the ends.
    float closest[3];
    // At x 4 the point is 0.2 from the end at 4.2 and 2.2 from the end at 1.8.
    const float nearB[3] = { 4, 0, 1 };
    ASSERT_EQ(kNavSuccess, m.query.ClosestPointOnPoly(link, nearB, closest));
    EXPECT_FLOAT_EQ(4.2f, closest[0]);
}

TEST(NavMeshData, NearestPolygonStaysBoundedForFarPointsHugeBoxesAndExtremeTrees)
{
    MeshAndQuery m(TileGrid());
    ASSERT_TRUE(m.mesh);
    // With extents of 1e30 the box spans far more tile locations than could ever be visited one by
    // one. The search must be limited to the locations in use or this test would not finish.
    const float huge[3] = { 1e30f, 1e30f, 1e30f };
    const float centre[3] = { 5, 0, 5 };
    NavPolyRef ref = 0;
    float point[3];
    // Only the locations that hold tiles are searched.
    EXPECT_EQ(kNavSuccess, m.query.FindNearestPoly(centre, huge, &m.filter, &ref, point));
    EXPECT_EQ(m.Ref(0, 0), ref);
    // These values are close to the largest float. A tile location worked out from them does not
    // fit an integer, so it must be bounded before it is converted.
    const float far[3] = { 3e38f, 0, -3e38f }, extents[3] = { 1, 1, 1 };
    EXPECT_EQ(kNavSuccess, m.query.FindNearestPoly(far, extents, &m.filter, &ref, point));
    EXPECT_EQ(0u, ref);
    // Comparisons with NaN are false, so limits that rely on them can let it through. The expected
    // result is a plain miss: success with reference 0.
    const float nan[3] = { NAN, 0, NAN };
    EXPECT_EQ(kNavSuccess, m.query.FindNearestPoly(nan, extents, &m.filter, &ref, point));
    EXPECT_EQ(0u, ref);
    // A tree whose quantisation factor is enormous still answers.
    MeshBuilder builder(TwoSquares(true));
    std::unique_ptr<NavMeshData> reference = builder.Build();
    std::vector<unsigned char> bytes = builder.GetTileBytes(0);
    // The factor is finite, so AddTile accepts the tile, but a scaled coordinate such as 0.5 *
    // 1e38 is far beyond the integer range of the tree's nodes.
    reinterpret_cast<NavMeshTileHeader*>(bytes.data())->bvQuantFactor = 1e38f;
    NavMeshData mesh;
    ASSERT_TRUE(NavStatusSucceed(mesh.Init(builder.Params())));
    ASSERT_TRUE(NavStatusSucceed(mesh.AddTile(bytes.data(), (int)bytes.size())));
    NavMeshQuery query;
    query.Init(&mesh, 64);
    const float inside[3] = { 0.5f, 0, 0.5f };
    // Only the status is checked. With such a factor the tree may or may not lead to the square,
    // so the reference is left open.
    EXPECT_EQ(kNavSuccess, query.FindNearestPoly(inside, extents, &m.filter, &ref, point));
}
