/*
 * Turns plain lists of polygons into the byte blocks that NavMeshData::AddTile accepts. A test
 * fills a MeshDesc, often through one of the ready layouts at the end; MeshBuilder copies it and
 * gives its polygons one winding, and Build then initialises a mesh, serialises the tiles and adds
 * them. Links between tiles are worked out from the descriptions alone, so a tile's bytes can name
 * polygons of tiles that have not been added yet. That holds only while tiles go into the mesh in
 * the order of the list, since a tile's index there is used as its slot in the references.
 */
#pragma once
// Builds navigation-mesh tiles for tests and benchmarks, the way an asset's builder would: convex
// polygons (3-6 vertices, area, flags) with welded vertices, internal neighbours and links from
// shared edges, tile-border links with portal ranges (overlap x 255), fan detail meshes (with an
// optional raised centre vertex where a test needs heights), an optional bounding-volume tree and
// off-mesh connections. Tiles land in the mesh's slots in the order they were described (salt 1),
// which is how the builder knows the references its cross-tile links name.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/NavMeshData.h"

namespace NavTest
{
// x, y, z with y as height. The geometry helpers below work in the x/z plane and read only
// elements 0 and 2, except Same, which also compares heights.
typedef std::array<float, 3> P3;

// The outline may be given in either winding, as MeshBuilder turns its own copy. It has to be
// convex, because the detail triangles are plain fans and the containment test checks sides only.
// Of the area, the low six bits are stored, so 0 to 63 survive.
struct PolyDesc
{
    std::vector<P3> verts;
    int area = 0;
    std::uint32_t flags = 1;
    // Takes precedence over hasUpperLayer: if both are set, only the fan around the centre is
    // built.
    bool hasCentre = false;  // an extra detail vertex at the centroid with this height
    float centreHeight = 0.0f;
    bool hasUpperLayer = false;  // a second fan of detail triangles this far above the polygon
    float upperLayerHeight = 0.0f;
};

// A two-point polygon joining places that share no edge. An end that lies over no ground polygon
// of the same tile gets no link, so the connection cannot be used from that side.
struct OffMeshDesc
{
    P3 start;
    P3 end;
    int area = 0;
    std::uint32_t flags = 1;
    float cost = 1.0f;
};

// Vertices are world positions and are not shifted by x and y. The grid position goes into the
// header and decides on which side a link to another tile lies.
struct TileDesc
{
    int x = 0, y = 0;
    std::vector<PolyDesc> polys;
    std::vector<OffMeshDesc> offMesh;
    bool tree = false;
    std::uint8_t headerFlags = 0;
    float radius = 0.5f, climb = 0.4f;
};

struct MeshDesc
{
    float origin[3] = { 0, 0, 0 };
    float tileSize = 100.0f;
    int maxTiles = 8;
    int maxPolys = 4096;
    std::vector<TileDesc> tiles;
};

// With x0 < x1 and z0 < z1 these corners have a positive SignedArea, so MeshBuilder reverses them.
// In the built tile the vertices then run (x0, z1), (x1, z1), (x1, z0), (x0, z0), and edge 0 is
// the one at z1.
inline PolyDesc Quad(float x0, float z0, float x1, float z1, int area = 0, std::uint32_t flags = 1, float y = 0.0f)
{
    PolyDesc p;
    p.verts = { P3{ x0, y, z0 }, P3{ x1, y, z0 }, P3{ x1, y, z1 }, P3{ x0, y, z1 } };
    p.area = area;
    p.flags = flags;
    return p;
}

namespace Detail
{
// The shoelace sum, which is twice the area; callers need only its sign. The unit square (0,0),
// (1,0), (1,1), (0,1) gives +2, and the same corners reversed give -2.
inline float SignedArea(const std::vector<P3>& v)
{
    float a = 0;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
        a += v[j][0] * v[i][2] - v[i][0] * v[j][2];
    return a;
}

// Used both for welding vertices and for matching edges, so corners that weld into one are also
// seen as a shared edge. Height has ten times the tolerance of x and z.
inline bool Same(const P3& a, const P3& b)
{
    return std::fabs(a[0] - b[0]) < 1e-4f && std::fabs(a[1] - b[1]) < 1e-3f && std::fabs(a[2] - b[2]) < 1e-4f;
}

// Parameter of p along a->b (planar) and its distance from the line.
inline void Project(const P3& a, const P3& b, const P3& p, float& t, float& d)
{
    // For a = (0, 0), b = (10, 0) and p = (4, 3) in x/z this gives t = 0.4 and d = 3. t is not
    // clamped, so values outside 0..1 tell that p lies beyond an end. a and b must differ in the
    // plane, or the division is by zero.
    const float ex = b[0] - a[0], ez = b[2] - a[2];
    const float len2 = ex * ex + ez * ez;
    t = ((p[0] - a[0]) * ex + (p[2] - a[2]) * ez) / len2;
    d = std::fabs((p[0] - a[0]) * ez - (p[2] - a[2]) * ex) / std::sqrt(len2);
}

// A ground polygon's box in the tile's quantised units, and the polygon's index.
struct BVItem
{
    std::uint16_t bmin[3], bmax[3];
    int i;
};

// Writes the tree in depth-first order, a parent before its children, so that it can be walked
// without a stack. A leaf holds its polygon index; an inner node holds minus the size of its
// subtree, the distance to jump when its box is missed. Three items make five nodes: the root gets
// -5, and its right child at index 2, with two leaves, gets -3. The range must not be empty, as it
// would recurse without end.
inline void Subdivide(std::vector<BVItem>& items, int imin, int imax, std::vector<NavBVNode>& nodes)
{
    const int inum = imax - imin;
    const int icur = (int)nodes.size();
    nodes.push_back(NavBVNode());
    NavBVNode& node = nodes.back();
    if (inum == 1)
    {
        std::memcpy(node.bmin, items[imin].bmin, sizeof(node.bmin));
        std::memcpy(node.bmax, items[imin].bmax, sizeof(node.bmax));
        node.i = items[imin].i;
        return;
    }
    std::uint16_t bmin[3] = { 0xFFFF, 0xFFFF, 0xFFFF }, bmax[3] = { 0, 0, 0 };
    for (int k = imin; k < imax; ++k)
        for (int a = 0; a < 3; ++a)
        {
            bmin[a] = std::min(bmin[a], items[k].bmin[a]);
            bmax[a] = std::max(bmax[a], items[k].bmax[a]);
        }
    // Splits along the longer of x and z; height is never chosen. Sorting by the lower bound and
    // halving by count keeps the tree balanced however the polygons are spread.
    int axis = 0;
    if (bmax[2] - bmin[2] > bmax[axis] - bmin[axis])
        axis = 2;
    std::sort(items.begin() + imin, items.begin() + imax,
        [axis](const BVItem& l, const BVItem& r) { return l.bmin[axis] < r.bmin[axis]; });
    const int isplit = imin + inum / 2;
    Subdivide(items, imin, isplit, nodes);
    Subdivide(items, isplit, imax, nodes);
    // The node is looked up again by index, because the recursive calls push to the vector and may
    // reallocate it, which leaves the earlier reference dangling.
    NavBVNode& done = nodes[icur];
    std::memcpy(done.bmin, bmin, sizeof(bmin));
    std::memcpy(done.bmax, bmax, sizeof(bmax));
    done.i = -((int)nodes.size() - icur);
}

// Copies the items as raw bytes straight after what is already there, without padding, so T has to
// be trivially copyable. The empty case is skipped because data() may then be null, which memcpy
// does not allow.
template<class T>
void Append(std::vector<unsigned char>& out, const std::vector<T>& items)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T) * items.size());
    if (!items.empty())
        std::memcpy(out.data() + at, items.data(), sizeof(T) * items.size());
}
}  // namespace Detail

// The tiles' bytes, then the mesh they make.
class MeshBuilder
{
public:
    explicit MeshBuilder(const MeshDesc& desc) : m_Desc(desc)
    {
        // Neighbours are found as edges running in opposite directions, which two polygons sharing
        // an edge have only if both turn the same way. With mixed windings the shared edge would
        // run the same way in both, and no link would be made.
        for (TileDesc& tile : m_Desc.tiles)
            for (PolyDesc& p : tile.polys)
                if (Detail::SignedArea(p.verts) > 0)  // the mesh's polygons turn clockwise
                    std::reverse(p.verts.begin(), p.verts.end());
    }

    NavMeshParams Params() const
    {
        NavMeshParams params;
        std::memcpy(params.origin, m_Desc.origin, sizeof(params.origin));
        params.tileWidth = params.tileHeight = m_Desc.tileSize;
        params.maxTiles = m_Desc.maxTiles;
        params.maxPolys = m_Desc.maxPolys;
        return params;
    }

    // A mesh holding every tile (null if any is refused).
    std::unique_ptr<NavMeshData> Build()
    {
        std::unique_ptr<NavMeshData> mesh(new NavMeshData());
        if (NavStatusFailed(mesh->Init(Params())))
            return nullptr;
        // Starting from an empty list lets Build be called again. Init has to come before this
        // loop, because TileBytes asks the mesh to encode the references.
        m_Tiles.clear();
        for (size_t t = 0; t < m_Desc.tiles.size(); ++t)
            m_Tiles.push_back(TileBytes(*mesh, (int)t));
        for (const std::vector<unsigned char>& bytes : m_Tiles)
            if (NavStatusFailed(mesh->AddTile(bytes.data(), (int)bytes.size())))
                return nullptr;
        return mesh;
    }

    // Filled by Build, so valid only after it, for an index of a described tile. The reference
    // refers to the builder's own storage and dies with the builder or at the next Build.
    const std::vector<unsigned char>& GetTileBytes(int i) const { return m_Tiles[i]; }
    const MeshDesc& GetDesc() const { return m_Desc; }

    // The bytes of tile t as it will be in mesh (references use salt 1 and slot = tile index).
    std::vector<unsigned char> TileBytes(const NavMeshData& mesh, int t) const
    {
        const TileDesc& desc = m_Desc.tiles[t];
        std::vector<P3> verts;
        // Returns the index of an equal vertex or adds a new one. The search is linear, and
        // indices are 16 bits wide, so a tile can hold at most 65536 distinct vertices.
        auto weld = [&verts](const P3& v) {
            for (size_t i = 0; i < verts.size(); ++i)
                if (Detail::Same(verts[i], v))
                    return (std::uint16_t)i;
            verts.push_back(v);
            return (std::uint16_t)(verts.size() - 1);
        };
        // Ground polygons come first and off-mesh ones after them, so connection c is polygon
        // groundCount + c. The header's offMeshBase relies on this order.
        const int groundCount = (int)desc.polys.size();
        const int polyCount = groundCount + (int)desc.offMesh.size();
        std::vector<NavPoly> polys(polyCount);
        std::vector<std::vector<NavLink>> polyLinks(polyCount);
        // Zeroing is more than tidiness: a zero in neis means an edge without a neighbour, and the
        // loops below test for it.
        if (!polys.empty())
            std::memset(polys.data(), 0, sizeof(NavPoly) * polys.size());
        for (int i = 0; i < groundCount; ++i)
        {
            const PolyDesc& p = desc.polys[i];
            polys[i].vertCount = (std::uint8_t)p.verts.size();
            polys[i].areaAndType = (std::uint8_t)(p.area & 0x3F);
            polys[i].flags = p.flags;
            for (size_t k = 0; k < p.verts.size(); ++k)
                polys[i].verts[k] = weld(p.verts[k]);
        }
        // Internal neighbours: the polygon sharing an edge in the opposite direction.
        for (int i = 0; i < groundCount; ++i)
        {
            const std::vector<P3>& a = desc.polys[i].verts;
            for (size_t e = 0; e < a.size(); ++e)
            {
                const P3& a0 = a[e];
                const P3& a1 = a[(e + 1) % a.size()];
                // Stops as soon as the edge has a neighbour, so an edge gets at most one internal
                // link. Comparing all pairs makes the time grow with the square of the polygon
                // count.
                for (int j = 0; j < groundCount && !polys[i].neis[e]; ++j)
                {
                    if (j == i)
                        continue;
                    const std::vector<P3>& b = desc.polys[j].verts;
                    for (size_t f = 0; f < b.size(); ++f)
                        if (Detail::Same(a0, b[(f + 1) % b.size()]) && Detail::Same(a1, b[f]))
                        {
                            // The index is stored plus one, since zero means none. In TwoSquares,
                            // edge 1 of polygon 0 runs from (1, 1) to (1, 0) and edge 3 of polygon
                            // 1 runs back, so polygon 0 gets neis[1] = 2 and polygon 1 gets
                            // neis[3] = 1.
                            polys[i].neis[e] = (std::uint16_t)(j + 1);
                            // The zero in second place is the next index, filled in when the lists
                            // are flattened. Side 0xFF marks a link within the tile, and the range
                            // 0..255 means the whole edge is open.
                            polyLinks[i].push_back(NavLink{ Ref(mesh, t, j), 0, (std::uint8_t)e, 0xFF, 0, 255 });
                            break;
                        }
                }
            }
        }
        // Links across tiles: collinear opposite edges that overlap.
        for (int i = 0; i < groundCount; ++i)
        {
            const std::vector<P3>& a = desc.polys[i].verts;
            for (size_t e = 0; e < a.size(); ++e)
            {
                // An edge with a neighbour in its own tile is closed to other tiles. An edge that
                // reaches the loop below may still collect several links, one for each polygon
                // that overlaps part of it.
                if (polys[i].neis[e])
                    continue;
                const P3& a0 = a[e];
                const P3& a1 = a[(e + 1) % a.size()];
                for (size_t u = 0; u < m_Desc.tiles.size(); ++u)
                {
                    if ((int)u == t)
                        continue;
                    const TileDesc& other = m_Desc.tiles[u];
                    for (size_t j = 0; j < other.polys.size(); ++j)
                    {
                        const std::vector<P3>& b = other.polys[j].verts;
                        for (size_t f = 0; f < b.size(); ++f)
                        {
                            const P3& b0 = b[f];
                            const P3& b1 = b[(f + 1) % b.size()];
                            float t0, d0, t1, d1;
                            // The other edge is measured along this one. For an edge from z = 20
                            // to 10 and a neighbour running from 10 to 15, t0 is 1 and t1 is 0.5,
                            // so the overlap is 0.5..1 and is stored as 128..255. An opposite
                            // direction shows as t1 < t0.
                            Detail::Project(a0, a1, b0, t0, d0);
                            Detail::Project(a0, a1, b1, t1, d1);
                            if (d0 > 1e-3f || d1 > 1e-3f || t1 >= t0)
                                continue;  // not collinear or not opposite
                            const float lo = std::max(0.0f, t1), hi = std::min(1.0f, t0);
                            // Edges that merely touch at a corner have an overlap of about zero
                            // and must not become portals.
                            if (hi - lo < 1e-3f)
                                continue;
                            const int dx = other.x - desc.x, dy = other.y - desc.y;
                            // Sides are numbered in steps of two around the tile: 0 towards +x, 2
                            // towards +y of the grid, 4 towards -x and 6 towards -y.
                            std::uint8_t side = 0xFF;
                            if (dx > 0 && dy == 0) side = 0;
                            else if (dx == 0 && dy > 0) side = 2;
                            else if (dx < 0 && dy == 0) side = 4;
                            else if (dx == 0 && dy < 0) side = 6;
                            polys[i].neis[e] = (std::uint16_t)(kNavExternalLink | side);
                            polyLinks[i].push_back(NavLink{ Ref(mesh, (int)u, (int)j), 0, (std::uint8_t)e, side,
                                (std::uint8_t)std::lround(lo * 255.0f), (std::uint8_t)std::lround(hi * 255.0f) });
                        }
                    }
                }
            }
        }
        // Off-mesh connections, linked both ways to the ground polygons under their ends.
        std::vector<NavOffMeshConnection> cons(desc.offMesh.size());
        if (!cons.empty())
            std::memset(cons.data(), 0, sizeof(NavOffMeshConnection) * cons.size());
        for (size_t c = 0; c < desc.offMesh.size(); ++c)
        {
            const OffMeshDesc& o = desc.offMesh[c];
            const int pi = groundCount + (int)c;
            NavPoly& poly = polys[pi];
            poly.vertCount = 2;
            poly.areaAndType = (std::uint8_t)((o.area & 0x3F) | (kNavPolyTypeOffMeshConnection << 6));
            poly.flags = o.flags;
            poly.verts[0] = weld(o.start);
            poly.verts[1] = weld(o.end);
            // A connection uses only vertex slots 0 and 1. Slot 4 carries its state, which starts
            // as activated.
            poly.verts[4] = kOffMeshActivated;
            std::memcpy(cons[c].pos, o.start.data(), 12);
            std::memcpy(cons[c].pos + 3, o.end.data(), 12);
            cons[c].radius = 0.5f;
            cons[c].cost = o.cost;
            cons[c].poly = (std::uint16_t)pi;
            const P3* ends[2] = { &o.start, &o.end };
            for (int end = 0; end < 2; ++end)
            {
                int ground = -1;
                // The first polygon that contains the end wins, so an end on a shared border goes
                // to the one listed first. Only x and z are compared, not the height.
                for (int i = 0; i < groundCount && ground < 0; ++i)
                    if (Contains(desc.polys[i].verts, *ends[end]))
                        ground = i;
                if (ground < 0)
                    continue;
                // The connection's link stores which end it leaves from, 0 or 1, in the edge
                // field. The link back from the ground belongs to no edge and stores 0xFF there.
                polyLinks[pi].push_back(NavLink{ Ref(mesh, t, ground), 0, (std::uint8_t)end, 0xFF, 0, 255 });
                polyLinks[ground].push_back(NavLink{ Ref(mesh, t, pi), 0, 0xFF, 0xFF, 0, 255 });
            }
        }
        std::vector<NavLink> links;
        for (int i = 0; i < polyCount; ++i)
        {
            polys[i].firstLink = kNavNullLink;
            for (size_t k = 0; k < polyLinks[i].size(); ++k)
            {
                NavLink link = polyLinks[i][k];
                // Each link is put in front of its polygon's list, so walking it gives the reverse
                // of the order of creation: links stored at 0, 1 and 2 are visited as 2, 1, 0.
                // Off-mesh links, created last, are therefore met first.
                link.next = polys[i].firstLink;
                polys[i].firstLink = (std::uint32_t)links.size();
                links.push_back(link);
            }
        }
        // Detail meshes: fans over the polygon's vertices, or around a raised centre.
        std::vector<NavPolyDetail> details(groundCount);
        std::vector<P3> detailVerts;
        std::vector<std::uint16_t> detailTris;
        for (int i = 0; i < groundCount; ++i)
        {
            const PolyDesc& p = desc.polys[i];
            const int nv = (int)p.verts.size();
            details[i].vertBase = (std::uint32_t)detailVerts.size();
            // A detail triangle takes four 16-bit values, three corners and a flag word, hence the
            // division by four.
            details[i].triBase = (std::uint32_t)(detailTris.size() / 4);
            if (p.hasCentre)
            {
                // Corner indices below nv mean the polygon's own vertices, and those from nv on
                // the extra detail vertices. The centre is thus number nv, and a quad gives the
                // triangles (0,1,4), (1,2,4), (2,3,4), (3,0,4).
                P3 c{ 0, p.centreHeight, 0 };
                for (const P3& v : p.verts)
                {
                    c[0] += v[0] / nv;
                    c[2] += v[2] / nv;
                }
                detailVerts.push_back(c);
                details[i].vertCount = 1;
                for (int k = 0; k < nv; ++k)
                    detailTris.insert(detailTris.end(),
                        { (std::uint16_t)k, (std::uint16_t)((k + 1) % nv), (std::uint16_t)nv, 0 });
                details[i].triCount = (std::uint16_t)nv;
            }
            else
            {
                details[i].vertCount = 0;
                // A fan from vertex 0 needs no extra vertices; a quad gives (0,1,2) and (0,2,3).
                for (int k = 2; k < nv; ++k)
                    detailTris.insert(detailTris.end(), { 0, (std::uint16_t)(k - 1), (std::uint16_t)k, 0 });
                details[i].triCount = (std::uint16_t)(nv - 2);
                if (p.hasUpperLayer)
                {
                    // The upper layer repeats all the outline's vertices as detail vertices,
                    // numbered from nv. A quad adds the triangles (4,5,6) and (4,6,7), four in all
                    // with the lower fan.
                    for (const P3& v : p.verts)
                        detailVerts.push_back(P3{ v[0], v[1] + p.upperLayerHeight, v[2] });
                    details[i].vertCount = (std::uint16_t)nv;
                    for (int k = 2; k < nv; ++k)
                        detailTris.insert(detailTris.end(),
                            { (std::uint16_t)nv, (std::uint16_t)(nv + k - 1), (std::uint16_t)(nv + k), 0 });
                    details[i].triCount = (std::uint16_t)(2 * (nv - 2));
                }
            }
        }
        NavMeshTileHeader header;
        // What is not set below stays zero, such as the quantisation factor of a tile without a
        // tree.
        std::memset(&header, 0, sizeof(header));
        header.magic = kNavTileMagic;
        header.version = kNavTileVersion;
        header.x = desc.x;
        header.y = desc.y;
        header.polyCount = polyCount;
        header.vertCount = (int)verts.size();
        header.linkCount = (int)links.size();
        header.detailMeshCount = groundCount;
        header.detailVertCount = (int)detailVerts.size();
        header.detailTriCount = (int)(detailTris.size() / 4);
        header.offMeshConCount = (int)desc.offMesh.size();
        header.offMeshBase = groundCount;
        header.flags = desc.headerFlags;
        header.walkableHeight = 2.0f;
        header.walkableRadius = desc.radius;
        header.walkableClimb = desc.climb;
        // The bounds start inside out so that the first vertex sets both. The vertices include the
        // off-mesh ends, and detail vertices are added after them so that raised centres and upper
        // layers fall within the tile.
        for (int a = 0; a < 3; ++a)
        {
            header.bmin[a] = 1e30f;
            header.bmax[a] = -1e30f;
        }
        for (const P3& v : verts)
            for (int a = 0; a < 3; ++a)
            {
                header.bmin[a] = std::min(header.bmin[a], v[a]);
                header.bmax[a] = std::max(header.bmax[a], v[a]);
            }
        for (const P3& v : detailVerts)
            for (int a = 0; a < 3; ++a)
            {
                header.bmin[a] = std::min(header.bmin[a], v[a]);
                header.bmax[a] = std::max(header.bmax[a], v[a]);
            }
        std::vector<NavBVNode> nodes;
        if (desc.tree && groundCount > 0)
        {
            // An extent of at least 1 keeps the factor finite for a tiny tile, and scaling to
            // 30000 leaves room within 16 bits. A 10-unit grid gets the factor 3000, so a quad
            // from x = 3 to 4 becomes 9000..12000.
            float extent = 1.0f;
            for (int a = 0; a < 3; ++a)
                extent = std::max(extent, header.bmax[a] - header.bmin[a]);
            header.bvQuantFactor = 30000.0f / extent;
            std::vector<Detail::BVItem> items(groundCount);
            for (int i = 0; i < groundCount; ++i)
            {
                float lo[3] = { 1e30f, 1e30f, 1e30f }, hi[3] = { -1e30f, -1e30f, -1e30f };
                for (const P3& v : desc.polys[i].verts)
                    for (int a = 0; a < 3; ++a)
                    {
                        lo[a] = std::min(lo[a], v[a]);
                        hi[a] = std::max(hi[a], v[a]);
                    }
                // The raised centre lies outside the outline's height range, so without this a
                // lookup near the peak could miss the polygon's box.
                if (desc.polys[i].hasCentre)
                {
                    lo[1] = std::min(lo[1], desc.polys[i].centreHeight);
                    hi[1] = std::max(hi[1], desc.polys[i].centreHeight);
                }
                for (int a = 0; a < 3; ++a)
                {
                    // Rounding down the minimum and up the maximum makes the stored box enclose
                    // the real one; rounding to nearest could cut off a border.
                    items[i].bmin[a] = (std::uint16_t)std::floor((lo[a] - header.bmin[a]) * header.bvQuantFactor);
                    items[i].bmax[a] = (std::uint16_t)std::ceil((hi[a] - header.bmin[a]) * header.bvQuantFactor);
                }
                items[i].i = i;
            }
            Detail::Subdivide(items, 0, groundCount, nodes);
        }
        header.bvNodeCount = (int)nodes.size();

        std::vector<unsigned char> out(sizeof(header));
        std::memcpy(out.data(), &header, sizeof(header));
        // The sections carry no markers of their own: they are found by this order and the counts
        // in the header, so neither may change alone.
        Detail::Append(out, polys);
        Detail::Append(out, verts);
        Detail::Append(out, links);
        Detail::Append(out, details);
        Detail::Append(out, detailVerts);
        Detail::Append(out, detailTris);
        Detail::Append(out, nodes);
        Detail::Append(out, cons);
        return out;
    }

private:
    static NavPolyRef Ref(const NavMeshData& mesh, int tile, int poly) { return mesh.EncodePolyId(1, tile, poly); }

    static bool Contains(const std::vector<P3>& verts, const P3& p)
    {
        // The point is inside a convex outline if it lies on the same side of all edges, whichever
        // way the outline turns. A point on an edge gives zero, which sets neither flag, so the
        // border counts as inside.
        bool pos = false, neg = false;
        for (size_t i = 0, j = verts.size() - 1; i < verts.size(); j = i++)
        {
            const float s = (verts[i][0] - verts[j][0]) * (p[2] - verts[j][2]) - (verts[i][2] - verts[j][2]) * (p[0] - verts[j][0]);
            if (s > 0) pos = true;
            if (s < 0) neg = true;
        }
        return !(pos && neg);
    }

    // An own copy, since the constructor changes the windings and the caller's description must
    // stay as it was.
    MeshDesc m_Desc;
    std::vector<std::vector<unsigned char>> m_Tiles;
};

// ---------------------------------------------------------------------------------------------
// The meshes of the tests.

// Two unit squares side by side: [0,1]x[0,1] and [1,2]x[0,1].
inline MeshDesc TwoSquares(bool tree)
{
    MeshDesc m;
    TileDesc t;
    t.polys = { Quad(0, 0, 1, 1), Quad(1, 0, 2, 1) };
    t.tree = tree;
    m.tiles.push_back(t);
    return m;
}

// A U corridor, 1 wide: down the left leg (x 0..1, z 0..5), across the bottom (z 5..6), up the
// right leg (x 4..5). Walls everywhere else.
inline MeshDesc UCorridor()
{
    MeshDesc m;
    TileDesc t;
    // Listed in the order of travel, so the path from leg to leg is polygons 0 to 4. The two
    // corner squares are polygons of their own because neighbours within a tile must share a whole
    // edge, not part of one.
    t.polys = { Quad(0, 0, 1, 5), Quad(0, 5, 1, 6), Quad(1, 5, 4, 6), Quad(4, 5, 5, 6), Quad(4, 0, 5, 5) };
    t.tree = true;
    m.tiles.push_back(t);
    return m;
}

// A grid of n x n unit quads starting at (0, 0), in one tile.
inline MeshDesc Grid(int n, bool tree = true, float cell = 1.0f)
{
    MeshDesc m;
    TileDesc t;
    // Row by row, so the quad in column x and row z is polygon z * n + x; in a 10 x 10 grid,
    // column 8 of row 9 is polygon 98.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            t.polys.push_back(Quad(x * cell, z * cell, (x + 1) * cell, (z + 1) * cell));
    t.tree = tree;
    // The defaults suit small meshes only. The limit grows with the polygon count plus a little
    // room, and the tile size is kept larger than the grid so that all of it lies in one tile.
    m.maxPolys = n * n + 8;
    m.tileSize = n * cell + 1.0f;
    m.tiles.push_back(t);
    return m;
}
}  // namespace NavTest
