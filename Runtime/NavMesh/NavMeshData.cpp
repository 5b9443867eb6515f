/*
 * Keeps navigation mesh tiles in a fixed table of slots and hands out 32-bit references to their
 * polygons. AddTile measures and checks a byte block, points a NavMeshTile into its own copy and
 * hangs the slot in a hash bucket chosen by tile x and y; RemoveTile unlinks the slot and advances
 * its salt. A slot's next pointer serves the free list while the slot is empty and a bucket chain
 * while it is occupied. Init has to succeed before tiles can be added, since it sets the bit
 * widths by which references are packed.
 */
#include "Runtime/NavMesh/NavMeshData.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMath.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace nav;

// The polygon must be an element of tile.polys, because its index comes from pointer subtraction:
// with offMeshBase 40, polygon 42 reads connection record 2. CheckTile ties the connection type to
// the off-mesh range, which keeps that index inside the records.
float NavQueryFilter::GetCostFactor(const NavMeshTile& tile, const NavPoly& poly) const
{
    if (poly.IsOffMeshConnection() && (poly.GetOffMeshState() & kOffMeshUseOwnCost) != 0)
    {
        const int index = (int)(&poly - tile.polys) - tile.header->offMeshBase;
        return tile.offMeshCons[index].cost;
    }
    // The mask keeps the index below kNavAreaCount whatever area value the tile data carries.
    return m_AreaCost[poly.GetArea() & (kNavAreaCount - 1)];
}

float NavQueryFilter::GetCost(const float* a, const float* b, const NavMeshTile& tile, const NavPoly& poly) const
{
    return Dist(a, b) * GetCostFactor(tile, poly);
}

namespace
{
// The lookup hash on signed tile coordinates, in unsigned (wrapping) arithmetic.
int ComputeTileHash(int x, int y, int mask)
{
    const std::uint32_t h1 = 0x8da6b343u, h2 = 0xd8163841u;
    // Converting to unsigned makes negative coordinates wrap instead of overflowing a signed int.
    // With mask 31, tile (1, 0) falls in bucket 3, (0, 1) in bucket 1 and (-1, 0) in bucket 29.
    const std::uint32_t n = h1 * (std::uint32_t)x + h2 * (std::uint32_t)y;
    return (int)(n & (std::uint32_t)mask);
}

// A shift of 32 or more gives 0.
std::uint32_t ShiftLeft(std::uint32_t value, std::uint32_t bits) { return bits >= 32 ? 0u : value << bits; }
std::uint32_t ShiftRight(std::uint32_t value, std::uint32_t bits) { return bits >= 32 ? 0u : value >> bits; }
// The full width is a separate case because shifting a 32-bit value by 32 is undefined in C++.
// LowMask(10) is 1023 and LowMask(0) is 0.
std::uint32_t LowMask(std::uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

// Returns nothing, so callers join it to their result with a comma: the message is logged first,
// then the value after the comma is returned.
void RefuseTile(const char* check)
{
    ErrorString(std::string("Navigation mesh tile refused: ") + check);
}

bool AllFinite(const float* values, long long count)
{
    for (long long i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Byte offsets from the start of the block, in 64 bits so that huge counts cannot wrap to a small
// total before the comparison with the data size.
struct TileLayout
{
    long long polys, verts, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
};

// Checks everything the queries index through; the block is already copied and aligned.
bool CheckTile(const NavMeshTile& tile, std::uint32_t polyBits)
{
    const NavMeshTileHeader& h = *tile.header;
    for (int p = 0; p < h.polyCount; ++p)
    {
        const NavPoly& poly = tile.polys[p];
        const bool offMesh = poly.IsOffMeshConnection();
        const bool inOffMeshRange = p >= h.offMeshBase && p < h.offMeshBase + h.offMeshConCount;
        if (poly.GetType() > kNavPolyTypeOffMeshConnection || offMesh != inOffMeshRange)
            return RefuseTile("polygon type does not match the off-mesh range"), false;
        // A connection has just its two end points, a ground polygon at least three corners. The
        // upper bound must hold before the loop below indexes verts and neis by vertCount.
        if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > kNavMaxVertsPerPoly))
            return RefuseTile("polygon vertex count"), false;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            if (poly.verts[v] >= h.vertCount)
                return RefuseTile("vertex index past the vertices"), false;
            // Inner neighbours are stored as index plus one, with zero for none: in a tile of 5
            // polygons the value 5 names polygon 4 and passes, while 6 is refused. Values with the
            // external bit are not polygon indices and skip the test.
            const std::uint16_t nei = poly.neis[v];
            if (nei != 0 && (nei & kNavExternalLink) == 0 && nei - 1 >= h.polyCount)
                return RefuseTile("neighbour index past the polygons"), false;
        }
        // Link chain: inside the links and ending within as many steps as there are links.
        int steps = 0;
        for (std::uint32_t l = poly.firstLink; l != kNavNullLink; l = tile.links[l].next)
        {
            // Has to come before the loop steps to links[l].next, which would otherwise read
            // outside the array.
            if (l >= (std::uint32_t)h.linkCount)
                return RefuseTile("link chain leaves the links"), false;
            // A chain without repeats visits at most linkCount links, so one step more proves a
            // cycle. With 3 links the fourth step refuses the tile.
            if (++steps > h.linkCount)
                return RefuseTile("link chain does not end"), false;
            // Edge 0xFF marks a link into an off-mesh connection, which crosses no edge.
            if (tile.links[l].edge >= poly.vertCount && tile.links[l].edge != 0xFF)
                return RefuseTile("link edge past the polygon's edges"), false;
        }
        if (!offMesh)
        {
            if (p >= h.detailMeshCount)
                return RefuseTile("polygon without a detail mesh"), false;
            const NavPolyDetail& pd = tile.detailMeshes[p];
            // The sums are widened so that a large base plus its count cannot wrap back under the
            // limit.
            if ((long long)pd.vertBase + pd.vertCount > h.detailVertCount ||
                (long long)pd.triBase + pd.triCount > h.detailTriCount)
                return RefuseTile("detail mesh past the detail data"), false;
            for (int t = 0; t < pd.triCount; ++t)
            {
                // A triangle takes four 16-bit values, of which the first three are corner
                // indices. They number the polygon's vertices and its detail vertices together:
                // with 4 and 2 of them, 0 to 5 pass.
                const std::uint16_t* tri = &tile.detailTris[(pd.triBase + t) * 4];
                for (int k = 0; k < 3; ++k)
                    if (tri[k] >= poly.vertCount + pd.vertCount)
                        return RefuseTile("detail index past the detail vertices"), false;
            }
        }
    }
    // The polygon index must fit its field in a reference. The limit is the rounded-up power of
    // two, so a mesh set up for 1000 polygons per tile accepts 1024.
    if ((std::uint64_t)h.polyCount > (1ull << (polyBits < 32 ? polyBits : 32)))
        return RefuseTile("polygon count over the polygon bits"), false;
    for (int n = 0; n < h.bvNodeCount; ++n)
    {
        const NavBVNode& node = tile.bvTree[n];
        // A node with i of zero or more is a leaf; a negative i is the distance to skip forward.
        // Node 2 with i = -3 leads to 5, which a tree of 5 nodes accepts as its end. INT32_MIN is
        // refused before the negation, which would overflow. Forward-only steps guarantee that a
        // walk ends.
        if (node.i >= 0)
        {
            if (node.i >= h.polyCount || tile.polys[node.i].IsOffMeshConnection())
                return RefuseTile("tree leaf past the ground polygons"), false;
        }
        else if (node.i == INT32_MIN || -node.i < 1 || (long long)n - node.i > h.bvNodeCount)
            return RefuseTile("tree escape not moving forward inside the tree"), false;
    }
    return true;
}
}  // namespace

NavMeshData::NavMeshData()
    : m_TileWidth(0), m_TileHeight(0), m_MaxTiles(0), m_TileLookupSize(0), m_TileLookupMask(0), m_PosLookup(nullptr),
      m_NextFree(nullptr), m_Tiles(nullptr), m_SaltBits(0), m_TileBits(0), m_PolyBits(0), m_ChangeStamp(1)
{
    m_Origin[0] = m_Origin[1] = m_Origin[2] = 0.0f;
}

NavMeshData::~NavMeshData() { Clear(); }

void NavMeshData::Clear()
{
    // The tile blocks go first, as their pointers live in the table freed after the loop.
    // Resetting m_MaxTiles to 0 makes a repeated call loop over nothing.
    for (int i = 0; i < m_MaxTiles; ++i)
        if (m_Tiles[i].data)
            ORVEL_FREE(kMemNavigation, m_Tiles[i].data);
    ORVEL_FREE(kMemNavigation, m_Tiles);
    ORVEL_FREE(kMemNavigation, m_PosLookup);
    m_Tiles = nullptr;
    m_PosLookup = nullptr;
    m_NextFree = nullptr;
    m_MaxTiles = 0;
}

NavStatus NavMeshData::Init(const NavMeshParams& params)
{
    // The negated comparisons also refuse NaN sizes. Bad parameters return before Clear and keep
    // the present tiles, whereas running out of memory further down leaves the mesh empty.
    if (params.maxTiles <= 0 || params.maxPolys <= 0 || !IsFinite3(params.origin) ||
        !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f) || !std::isfinite(params.tileWidth) ||
        !std::isfinite(params.tileHeight))
        return kNavFailure | kNavInvalidParam;
    // With 100 tiles and 1000 polygons the counts round up to 128 and 1024, giving 7 tile bits and
    // 10 polygon bits, which leaves 15 for the salt. The limit of 31 below reserves at least one
    // salt bit.
    const std::uint32_t tileBits = Log2(NextPow2((std::uint32_t)params.maxTiles));
    const std::uint32_t polyBits = Log2(NextPow2((std::uint32_t)params.maxPolys));
    if (tileBits + polyBits > 31)
        return kNavFailure | kNavInvalidParam;
    Clear();
    Copy(m_Origin, params.origin);
    m_TileWidth = params.tileWidth;
    m_TileHeight = params.tileHeight;
    // About one bucket per four tiles, as a power of two so that size minus one works as a mask:
    // 100 tiles give 25, rounded up to 32. Fewer than four tiles divide to 0, hence the minimum of
    // one.
    m_TileLookupSize = (int)NextPow2((std::uint32_t)params.maxTiles / 4);
    if (m_TileLookupSize == 0)
        m_TileLookupSize = 1;
    m_TileLookupMask = m_TileLookupSize - 1;
    m_Tiles = (NavMeshTile*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavMeshTile) * params.maxTiles);
    m_PosLookup = (NavMeshTile**)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavMeshTile*) * m_TileLookupSize);
    if (!m_Tiles || !m_PosLookup)
    {
        ORVEL_FREE(kMemNavigation, m_Tiles);
        ORVEL_FREE(kMemNavigation, m_PosLookup);
        m_Tiles = nullptr;
        m_PosLookup = nullptr;
        return kNavFailure | kNavOutOfMemory;
    }
    m_MaxTiles = params.maxTiles;
    std::memset(m_Tiles, 0, sizeof(NavMeshTile) * m_MaxTiles);
    std::memset(m_PosLookup, 0, sizeof(NavMeshTile*) * m_TileLookupSize);
    m_NextFree = nullptr;
    // Built from the last slot backwards, so slot 0 heads the free list and a fresh mesh fills its
    // slots in ascending order. Salts start at 1 because a zero salt would let slot 0, polygon 0
    // encode as the null reference.
    for (int i = m_MaxTiles - 1; i >= 0; --i)
    {
        m_Tiles[i].salt = 1;
        m_Tiles[i].next = m_NextFree;
        m_NextFree = &m_Tiles[i];
    }
    m_TileBits = tileBits;
    m_PolyBits = polyBits;
    m_SaltBits = 32 - tileBits - polyBits;
    if (m_SaltBits > 31)
        m_SaltBits = 31;
    // The stamp skips 0 when it wraps, here and in AddTile and RemoveTile, so the mesh does not
    // report 0 as a stamp.
    ++m_ChangeStamp;
    if (m_ChangeStamp == 0)
        m_ChangeStamp = 1;
    return kNavSuccess;
}

NavStatus NavMeshData::AddTile(const void* data, int dataSize, NavPolyRef* baseRef)
{
    if (baseRef)
        *baseRef = 0;
    if (!m_Tiles)
        return RefuseTile("the mesh has no tile table"), kNavFailure | kNavInvalidParam;
    if (!data || dataSize < (int)sizeof(NavMeshTileHeader))
        return RefuseTile("data shorter than the header"), kNavFailure | kNavInvalidParam;
    NavMeshTileHeader h;
    // The header is copied out because the caller's pointer need not be aligned for it.
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != kNavTileMagic)
        return RefuseTile("wrong magic"), kNavFailure | kNavInvalidParam;
    if (h.version != kNavTileVersion)
        return RefuseTile("wrong version"), kNavFailure | kNavInvalidParam;
    // Signs are tested before the sizes are added up, since a negative count would shrink the
    // layout and let the later arrays overlap the earlier ones.
    if (h.polyCount < 0 || h.vertCount < 0 || h.linkCount < 0 || h.detailMeshCount < 0 || h.detailVertCount < 0 ||
        h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount < 0 || h.offMeshBase < 0)
        return RefuseTile("negative count"), kNavFailure | kNavInvalidParam;
    if ((long long)h.offMeshBase + h.offMeshConCount > h.polyCount)
        return RefuseTile("off-mesh range past the polygons"), kNavFailure | kNavInvalidParam;
    if (!IsFinite3(h.bmin) || !IsFinite3(h.bmax) || !std::isfinite(h.bvQuantFactor) ||
        !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
        return RefuseTile("non-finite bounds"), kNavFailure | kNavInvalidParam;
    if (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0.0f))
        return RefuseTile("tree without a quantisation factor"), kNavFailure | kNavInvalidParam;
    // Sizes in 64 bits, before any allocation.
    TileLayout layout;
    // The arrays follow one another in this fixed order without padding. A vertex is three floats,
    // 12 bytes, and a detail triangle four 16-bit values, 8 bytes; 10 vertices thus put the links
    // 120 bytes after verts.
    layout.polys = sizeof(NavMeshTileHeader);
    layout.verts = layout.polys + (long long)sizeof(NavPoly) * h.polyCount;
    layout.links = layout.verts + 12ll * h.vertCount;
    layout.detailMeshes = layout.links + (long long)sizeof(NavLink) * h.linkCount;
    layout.detailVerts = layout.detailMeshes + (long long)sizeof(NavPolyDetail) * h.detailMeshCount;
    layout.detailTris = layout.detailVerts + 12ll * h.detailVertCount;
    layout.bvTree = layout.detailTris + 8ll * h.detailTriCount;
    layout.offMeshCons = layout.bvTree + (long long)sizeof(NavBVNode) * h.bvNodeCount;
    layout.end = layout.offMeshCons + (long long)sizeof(NavOffMeshConnection) * h.offMeshConCount;
    // Must pass before pointers are set into the copy. A block longer than its arrays is accepted
    // and copied whole.
    if (layout.end > dataSize)
        return RefuseTile("arrays do not fit the data size"), kNavFailure | kNavInvalidParam;
    // Tiles may share x and y as long as their layers differ; they then sit in the same bucket.
    for (NavMeshTile* t = m_PosLookup[ComputeTileHash(h.x, h.y, m_TileLookupMask)]; t; t = t->next)
        if (t->header->x == h.x && t->header->y == h.y && t->header->layer == h.layer)
            return RefuseTile("a tile is already at this location"), kNavFailure | kNavInvalidParam;
    if (!m_NextFree)
        return RefuseTile("no free tile slot"), kNavFailure | kNavOutOfMemory;

    unsigned char* copy = (unsigned char*)ORVEL_MALLOC_NULL(kMemNavigation, dataSize);
    if (!copy)
        return kNavFailure | kNavOutOfMemory;
    std::memcpy(copy, data, dataSize);
    // The tile is assembled outside the table and checked there, so a refusal has just the copy to
    // free and no slot, bucket or stamp to restore.
    NavMeshTile candidate = {};
    candidate.header = (NavMeshTileHeader*)copy;
    candidate.polys = (NavPoly*)(copy + layout.polys);
    candidate.verts = (float*)(copy + layout.verts);
    candidate.links = (NavLink*)(copy + layout.links);
    candidate.detailMeshes = (NavPolyDetail*)(copy + layout.detailMeshes);
    candidate.detailVerts = (float*)(copy + layout.detailVerts);
    candidate.detailTris = (std::uint16_t*)(copy + layout.detailTris);
    candidate.bvTree = h.bvNodeCount > 0 ? (NavBVNode*)(copy + layout.bvTree) : nullptr;
    candidate.offMeshCons = (NavOffMeshConnection*)(copy + layout.offMeshCons);
    if (!AllFinite(candidate.verts, 3ll * h.vertCount) || !AllFinite(candidate.detailVerts, 3ll * h.detailVertCount))
    {
        ORVEL_FREE(kMemNavigation, copy);
        return RefuseTile("non-finite vertices"), kNavFailure | kNavInvalidParam;
    }
    if (!CheckTile(candidate, m_PolyBits))
    {
        ORVEL_FREE(kMemNavigation, copy);
        return kNavFailure | kNavInvalidParam;
    }

    // The slot's next and salt are read before the candidate overwrites them. Losing next would
    // drop the rest of the free list, and losing the salt would let references to an earlier tile
    // in this slot match again.
    NavMeshTile* tile = m_NextFree;
    m_NextFree = tile->next;
    const std::uint32_t salt = tile->salt;
    *tile = candidate;
    tile->salt = salt;
    tile->linksFreeList = kNavNullLink;
    tile->data = copy;
    tile->dataSize = dataSize;
    tile->flags = 1;  // owns its copy
    const int bucket = ComputeTileHash(h.x, h.y, m_TileLookupMask);
    tile->next = m_PosLookup[bucket];
    m_PosLookup[bucket] = tile;
    if (++m_ChangeStamp == 0)
        m_ChangeStamp = 1;
    if (baseRef)
        *baseRef = GetPolyRefBase(tile);
    return kNavSuccess;
}

NavStatus NavMeshData::RemoveTile(NavPolyRef ref)
{
    if (!m_Tiles || ref == 0)
        return kNavFailure | kNavInvalidParam;
    std::uint32_t salt, tileIndex, poly;
    // The polygon part is decoded but not tested, as the tile is identified by slot and salt
    // alone.
    DecodePolyId(ref, salt, tileIndex, poly);
    if (tileIndex >= (std::uint32_t)m_MaxTiles)
        return kNavFailure | kNavInvalidParam;
    NavMeshTile* tile = &m_Tiles[tileIndex];
    if (tile->salt != salt || !tile->header)
        return kNavFailure | kNavInvalidParam;
    // The header lies inside tile->data, so the bucket must be worked out and the slot unlinked
    // before that memory is freed.
    const int bucket = ComputeTileHash(tile->header->x, tile->header->y, m_TileLookupMask);
    NavMeshTile* previous = nullptr;
    for (NavMeshTile* t = m_PosLookup[bucket]; t; previous = t, t = t->next)
    {
        if (t == tile)
        {
            if (previous)
                previous->next = t->next;
            else
                m_PosLookup[bucket] = t->next;
            break;
        }
    }
    ORVEL_FREE(kMemNavigation, tile->data);
    // The null header is what marks a slot as empty to the scans and reference checks. Salt and
    // next are wiped too and are set again below.
    std::memset(tile, 0, sizeof(*tile));
    // The salt stays within its field and skips 0: with 3 salt bits, 7 is followed by 1.
    std::uint32_t nextSalt = (salt + 1) & LowMask(m_SaltBits);
    if (nextSalt == 0)
        nextSalt = 1;
    tile->salt = nextSalt;
    // The freed slot goes to the front of the list, so the next AddTile reuses it.
    tile->next = m_NextFree;
    m_NextFree = tile;
    if (++m_ChangeStamp == 0)
        m_ChangeStamp = 1;
    return kNavSuccess;
}

NavPolyRef NavMeshData::EncodePolyId(std::uint32_t salt, std::uint32_t tile, std::uint32_t poly) const
{
    // From the top down the fields are salt, tile and polygon. With 7 tile bits and 10 polygon
    // bits, salt 1, tile 3 and polygon 5 give 131072 + 3072 + 5 = 134149. The polygon index is not
    // masked, so it must already fit its bits.
    return ShiftLeft(salt, m_PolyBits + m_TileBits) | ShiftLeft(tile, m_PolyBits) | poly;
}

void NavMeshData::DecodePolyId(NavPolyRef ref, std::uint32_t& salt, std::uint32_t& tile, std::uint32_t& poly) const
{
    salt = ShiftRight(ref, m_PolyBits + m_TileBits) & LowMask(m_SaltBits);
    tile = ShiftRight(ref, m_PolyBits) & LowMask(m_TileBits);
    poly = ref & LowMask(m_PolyBits);
}

std::uint32_t NavMeshData::DecodePolyIdTile(NavPolyRef ref) const
{
    return ShiftRight(ref, m_PolyBits) & LowMask(m_TileBits);
}

std::uint32_t NavMeshData::DecodePolyIdPoly(NavPolyRef ref) const { return ref & LowMask(m_PolyBits); }

bool NavMeshData::IsValidPolyRef(NavPolyRef ref) const
{
    if (ref == 0 || !m_Tiles)
        return false;
    std::uint32_t salt, tile, poly;
    DecodePolyId(ref, salt, tile, poly);
    if (tile >= (std::uint32_t)m_MaxTiles)
        return false;
    const NavMeshTile& t = m_Tiles[tile];
    // The header test has to precede the polygon count, because an empty slot has a salt but no
    // header.
    return t.salt == salt && t.header != nullptr && poly < (std::uint32_t)t.header->polyCount;
}

NavStatus NavMeshData::GetTileAndPolyByRef(NavPolyRef ref, const NavMeshTile** tile, const NavPoly** poly) const
{
    // On failure the two outputs are left unwritten, so callers must test the status before they
    // use them.
    if (!IsValidPolyRef(ref))
        return kNavFailure | kNavInvalidParam;
    const NavMeshTile* t = &m_Tiles[DecodePolyIdTile(ref)];
    *tile = t;
    *poly = &t->polys[DecodePolyIdPoly(ref)];
    return kNavSuccess;
}

bool NavMeshData::GetTileAndPolyByRefUnsafe(NavPolyRef ref, const NavMeshTile** tile, const NavPoly** poly) const
{
    return NavStatusSucceed(GetTileAndPolyByRef(ref, tile, poly));
}

NavMeshTile* NavMeshData::GetTileMutable(NavPolyRef ref, NavPoly** poly)
{
    if (!IsValidPolyRef(ref))
        return nullptr;
    NavMeshTile* t = &m_Tiles[DecodePolyIdTile(ref)];
    *poly = &t->polys[DecodePolyIdPoly(ref)];
    return t;
}

NavPolyRef NavMeshData::GetPolyRefBase(const NavMeshTile* tile) const
{
    if (!tile)
        return 0;
    // The slot index comes from pointer subtraction, so the tile must be an element of m_Tiles.
    // Polygon bits are zero here, and adding a polygon's index to the base gives that polygon's
    // reference.
    return EncodePolyId(tile->salt, (std::uint32_t)(tile - m_Tiles), 0);
}

namespace
{
int TileCoordinate(float value)
{
    // Whole numbers up to 2^24 are exact in a float and fit an int, so the cast below cannot
    // overflow. The negated comparison also sends NaN to the lower limit.
    const float limit = 16777216.0f;
    if (!(value > -limit))
        return -16777216;
    if (value > limit)
        return 16777216;
    return (int)std::floor(value);
}
}  // namespace

void NavMeshData::CalcTileLoc(const float* pos, int& tx, int& ty) const
{
    // The second tile coordinate comes from z, not y. Rounding is downwards: with origin 0 and
    // width 10, x = -0.5 falls in tile -1, where truncation would give 0.
    tx = TileCoordinate((pos[0] - m_Origin[0]) / m_TileWidth);
    ty = TileCoordinate((pos[2] - m_Origin[2]) / m_TileHeight);
}

bool NavMeshData::GetTileLocationRange(int& minX, int& minY, int& maxX, int& maxY) const
{
    bool any = false;
    for (int i = 0; i < m_MaxTiles; ++i)
    {
        const NavMeshTileHeader* h = m_Tiles[i].header;
        if (!h)
            continue;
        // The first tile found seeds the four limits through the any flag. Without tiles the
        // outputs stay unwritten.
        if (!any || h->x < minX) minX = h->x;
        if (!any || h->y < minY) minY = h->y;
        if (!any || h->x > maxX) maxX = h->x;
        if (!any || h->y > maxY) maxY = h->y;
        any = true;
    }
    return any;
}

int NavMeshData::GetTilesAt(int x, int y, const NavMeshTile** tiles, int maxTiles) const
{
    if (!m_PosLookup)
        return 0;
    int n = 0;
    for (const NavMeshTile* t = m_PosLookup[ComputeTileHash(x, y, m_TileLookupMask)]; t; t = t->next)
    {
        // Different coordinates can share a bucket, so x and y are compared again. Layers are not,
        // so stacked tiles are all candidates; matches beyond maxTiles are dropped and the result
        // counts those written.
        if (t->header && t->header->x == x && t->header->y == y)
        {
            if (n < maxTiles)
                tiles[n++] = t;
        }
    }
    return n;
}

const NavMeshTile* NavMeshData::GetTile(int i) const
{
    return i >= 0 && i < m_MaxTiles ? &m_Tiles[i] : nullptr;
}

NavStatus NavMeshData::GetOffMeshConnectionPolyEndPoints(NavPolyRef previous, NavPolyRef link, float* start,
    float* end) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    if (NavStatusFailed(GetTileAndPolyByRef(link, &tile, &poly)) || !poly->IsOffMeshConnection())
        return kNavFailure;
    // The end points are returned in travel order. If the link on edge 0 leads to the previous
    // polygon, travel runs from vertex 0 to vertex 1; if it leads elsewhere, the two are swapped.
    // Without a link on edge 0 the stored order stands.
    int index0 = 0, index1 = 1;
    for (std::uint32_t l = poly->firstLink; l != kNavNullLink; l = tile->links[l].next)
    {
        if (tile->links[l].edge == 0)
        {
            if (tile->links[l].ref != previous)
            {
                index0 = 1;
                index1 = 0;
            }
            break;
        }
    }
    Copy(start, &tile->verts[poly->verts[index0] * 3]);
    Copy(end, &tile->verts[poly->verts[index1] * 3]);
    return kNavSuccess;
}

void NavMeshData::InitOffMeshConnectionStates()
{
    for (int i = 0; i < m_MaxTiles; ++i)
    {
        NavMeshTile& tile = m_Tiles[i];
        if (!tile.header)
            continue;
        // The state word is verts[4], which a connection's two vertices leave free. Plain
        // assignment also drops the occupied and own-cost bits, so those must be set after this
        // call.
        for (int p = 0; p < tile.header->polyCount; ++p)
            if (tile.polys[p].IsOffMeshConnection())
                tile.polys[p].verts[4] = kOffMeshActivated;
    }
}

bool NavMeshData::IsOffMeshConnectionUsable(NavPolyRef ref) const
{
    const NavMeshTile* tile;
    const NavPoly* poly;
    // The status test comes first and short-circuits, since poly is unset when the reference is
    // invalid.
    if (NavStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)) || !poly->IsOffMeshConnection())
        return false;
    const std::uint16_t state = poly->GetOffMeshState();
    return (state & kOffMeshActivated) != 0 && (state & kOffMeshOccupied) == 0;
}

NavStatus NavMeshData::SetOffMeshConnectionOccupied(NavPolyRef ref, bool occupied)
{
    NavPoly* poly;
    if (!GetTileMutable(ref, &poly) || !poly->IsOffMeshConnection())
        return kNavFailure | kNavInvalidParam;
    // Changes one bit and keeps the others. The change stamp does not move, so occupying a
    // connection does not mark planned paths as stale.
    poly->verts[4] = occupied ? (poly->verts[4] | kOffMeshOccupied) : (poly->verts[4] & ~kOffMeshOccupied);
    return kNavSuccess;
}

NavStatus NavMeshData::SetOffMeshConnectionUseOwnCost(NavPolyRef ref, bool useOwnCost)
{
    NavPoly* poly;
    if (!GetTileMutable(ref, &poly) || !poly->IsOffMeshConnection())
        return kNavFailure | kNavInvalidParam;
    // GetCostFactor reads this bit on its next call, so a change affects later cost queries
    // without re-adding the tile.
    poly->verts[4] = useOwnCost ? (poly->verts[4] | kOffMeshUseOwnCost) : (poly->verts[4] & ~kOffMeshUseOwnCost);
    return kNavSuccess;
}
