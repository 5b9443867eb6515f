#pragma once
// The shared vocabulary of navigation: status words, polygon references, the query filter and the
// flat records of a navigation-mesh tile exactly as they are laid out in the tile's bytes. The tile
// data is produced outside navigation (the NavMesh asset carries it); NavMeshData only checks it
// when a tile is added and then reads it in place, so these layouts are fixed and their sizes are
// asserted below.

#include <cstdint>

typedef std::uint32_t NavStatus;
typedef std::uint32_t NavPolyRef;

enum : NavStatus
{
    kNavFailure = 0x80000000u,
    kNavSuccess = 0x40000000u,
    kNavInProgress = 0x20000000u,
    kNavStatusDetailMask = 0x0FFFFFFFu,
    kNavOutOfMemory = 0x4u,
    kNavInvalidParam = 0x8u,
    kNavBufferTooSmall = 0x10u,
    kNavOutOfNodes = 0x20u,
    kNavPartialResult = 0x40u
};

inline bool NavStatusSucceed(NavStatus status) { return (status & kNavSuccess) != 0; }
inline bool NavStatusFailed(NavStatus status) { return (status & kNavFailure) != 0; }
inline bool NavStatusInProgress(NavStatus status) { return (status & kNavInProgress) != 0; }
inline bool NavStatusDetail(NavStatus status, NavStatus detail) { return (status & detail) != 0; }

enum
{
    kNavMaxVertsPerPoly = 6,
    kNavAreaCount = 32,
    kNavExternalLink = 0x8000,
    kNavInternalLinkSide = 0xFF,
    kNavPolyTypeGround = 0,
    kNavPolyTypeOffMeshConnection = 1
};
inline constexpr std::uint32_t kNavNullLink = 0xFFFFFFFFu;
// Magic word and format version of the tile header (words the queries do not read).
inline constexpr std::int32_t kNavTileMagic = 'O' << 24 | 'N' << 16 | 'A' << 8 | 'V';
inline constexpr std::int32_t kNavTileVersion = 1;

// Off-mesh connection state, kept in vertex slot 4 of the connection's polygon.
enum
{
    kOffMeshActivated = 0x1,
    kOffMeshOccupied = 0x2,
    kOffMeshUseOwnCost = 0x8
};

// Straight-path point flags.
enum
{
    kStraightPathStart = 0x1,
    kStraightPathEnd = 0x2,
    kStraightPathOffMeshConnection = 0x4
};

// Tile header, 104 bytes. The queries read tile x and y, the polygon, tree and off-mesh counts,
// the first off-mesh polygon, the flags byte, the agent radius and climb, the bounds and the tree
// quantisation; the other words carry the magic, the version and the counts that size the arrays.
struct NavMeshTileHeader
{
    std::int32_t magic;
    std::int32_t version;
    std::int32_t x;
    std::int32_t y;
    std::int32_t layer;
    std::uint32_t userId;
    std::int32_t polyCount;
    std::int32_t vertCount;
    std::int32_t linkCount;
    std::int32_t detailMeshCount;
    std::int32_t detailVertCount;
    std::int32_t detailTriCount;
    std::int32_t bvNodeCount;
    std::int32_t offMeshConCount;
    std::int32_t offMeshBase;
    std::uint8_t flags;  // bit 0: layered heights
    std::uint8_t padding[3];
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

enum { kTileLayeredHeights = 0x1 };

struct NavPoly
{
    std::uint32_t firstLink;
    std::uint16_t verts[kNavMaxVertsPerPoly];
    std::uint16_t neis[kNavMaxVertsPerPoly];
    std::uint32_t flags;
    std::uint8_t vertCount;
    std::uint8_t areaAndType;
    std::uint8_t padding[2];

    int GetArea() const { return areaAndType & 0x3F; }
    int GetType() const { return areaAndType >> 6; }
    bool IsOffMeshConnection() const { return GetType() == kNavPolyTypeOffMeshConnection; }
    std::uint16_t GetOffMeshState() const { return verts[4]; }
};

struct NavLink
{
    NavPolyRef ref;
    std::uint32_t next;
    std::uint8_t edge;
    std::uint8_t side;
    std::uint8_t bmin;
    std::uint8_t bmax;
};

struct NavPolyDetail
{
    std::uint32_t vertBase;
    std::uint32_t triBase;
    std::uint16_t vertCount;
    std::uint16_t triCount;
};

struct NavBVNode
{
    std::uint16_t bmin[3];
    std::uint16_t bmax[3];
    std::int32_t i;
};

struct NavOffMeshConnection
{
    float pos[6];
    float radius;
    float cost;  // per unit of distance, used when the polygon's state has kOffMeshUseOwnCost
    std::uint16_t poly;
    std::uint8_t flags;
    std::uint8_t side;
    std::uint32_t userId;
};

static_assert(sizeof(NavMeshTileHeader) == 104, "tile header layout");
static_assert(sizeof(NavPoly) == 36, "polygon layout");
static_assert(sizeof(NavLink) == 12, "link layout");
static_assert(sizeof(NavPolyDetail) == 12, "detail mesh layout");
static_assert(sizeof(NavBVNode) == 16, "tree node layout");
static_assert(sizeof(NavOffMeshConnection) == 40, "off-mesh connection layout");

// One tile slot of the mesh. The pointers point into the tile's own copy of its bytes.
struct NavMeshTile
{
    std::uint32_t salt;
    std::uint32_t linksFreeList;
    NavMeshTileHeader* header;
    NavPoly* polys;
    float* verts;
    NavLink* links;
    NavPolyDetail* detailMeshes;
    float* detailVerts;
    std::uint16_t* detailTris;  // 4 per triangle
    NavBVNode* bvTree;          // null: the tile has no tree
    NavOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
    NavMeshTile* next;
};

// What a polygon costs and whether it may be entered: 32 area costs per unit of distance and the
// include mask tested against the polygon flags.
struct NavQueryFilter
{
    float m_AreaCost[kNavAreaCount];
    std::uint32_t m_IncludeFlags;

    NavQueryFilter() : m_IncludeFlags(0xFFFFFFFFu)
    {
        for (int i = 0; i < kNavAreaCount; ++i)
            m_AreaCost[i] = 1.0f;
    }

    bool PassFilter(const NavPoly& poly) const
    {
        if ((poly.flags & m_IncludeFlags) == 0)
            return false;
        return !poly.IsOffMeshConnection() || (poly.GetOffMeshState() & kOffMeshActivated) != 0;
    }

    // Cost per unit of distance inside the polygon.
    float GetCostFactor(const NavMeshTile& tile, const NavPoly& poly) const;
    float GetCost(const float* a, const float* b, const NavMeshTile& tile, const NavPoly& poly) const;
};
