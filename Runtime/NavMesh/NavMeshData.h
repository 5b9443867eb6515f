#pragma once
// The tiled navigation mesh as the queries read it. Tiles arrive as byte blocks (inside the NavMesh
// asset, or from the tests' builder): AddTile checks every count, index, link chain and tree escape
// of a block before it keeps a copy, so no query reads outside a tile or loops on hostile data;
// RemoveTile frees the slot, advances its salt (so references into the old tile become invalid)
// and the change stamp (so planned paths know they are stale).
//
// A polygon reference packs (salt, tile index, polygon index) into 32 bits; the widths follow from
// the maximum tile and polygon counts given to Init. Main thread only; nothing is locked.
// The mesh only writes the off-mesh connection state words of its tiles after they are added.

#include "Runtime/NavMesh/NavMeshTypes.h"

struct NavMeshParams
{
    float origin[3];
    float tileWidth;
    float tileHeight;
    int maxTiles;
    int maxPolys;  // per tile
};

class NavMeshData
{
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    NavStatus Init(const NavMeshParams& params);

    // Checks the block and adds a copy of it in the first free slot; the base reference of the
    // new tile goes to baseRef. Refused blocks log the check that failed and leave the mesh as it
    // was (failure | invalid parameter; failure | out of memory when the copy cannot be made).
    NavStatus AddTile(const void* data, int dataSize, NavPolyRef* baseRef = nullptr);
    // Removes the tile holding the reference's polygons (any reference into the tile).
    NavStatus RemoveTile(NavPolyRef ref);

    // References.
    NavPolyRef EncodePolyId(std::uint32_t salt, std::uint32_t tile, std::uint32_t poly) const;
    void DecodePolyId(NavPolyRef ref, std::uint32_t& salt, std::uint32_t& tile, std::uint32_t& poly) const;
    std::uint32_t DecodePolyIdTile(NavPolyRef ref) const;
    std::uint32_t DecodePolyIdPoly(NavPolyRef ref) const;
    bool IsValidPolyRef(NavPolyRef ref) const;
    NavStatus GetTileAndPolyByRef(NavPolyRef ref, const NavMeshTile** tile, const NavPoly** poly) const;
    // The search variant: the caller has a reference it got from the mesh this frame. It still
    // checks the indices, so a stale or hostile link can only fail, never read out of bounds.
    bool GetTileAndPolyByRefUnsafe(NavPolyRef ref, const NavMeshTile** tile, const NavPoly** poly) const;
    NavPolyRef GetPolyRefBase(const NavMeshTile* tile) const;

    // The tile location of a point (held to +-2^24 so far-away points stay representable).
    void CalcTileLoc(const float* pos, int& tx, int& ty) const;
    // The smallest and largest tile x and y of the tiles present; false without tiles.
    bool GetTileLocationRange(int& minX, int& minY, int& maxX, int& maxY) const;
    int GetTilesAt(int x, int y, const NavMeshTile** tiles, int maxTiles) const;
    const NavMeshTile* GetTile(int i) const;
    int GetMaxTiles() const { return m_MaxTiles; }

    // Off-mesh connection states.
    NavStatus GetOffMeshConnectionPolyEndPoints(NavPolyRef previous, NavPolyRef link, float* start, float* end) const;
    void InitOffMeshConnectionStates();
    bool IsOffMeshConnectionUsable(NavPolyRef ref) const;
    NavStatus SetOffMeshConnectionOccupied(NavPolyRef ref, bool occupied);
    // Sets or clears the use-own-cost bit (the asset's owner decides which connections use it).
    NavStatus SetOffMeshConnectionUseOwnCost(NavPolyRef ref, bool useOwnCost);

    // Non-null once the mesh holds its tile table; LoadNavMesh refuses a mesh without it.
    const void* GetDataPointer() const { return m_Tiles; }
    std::uint32_t GetChangeStamp() const { return m_ChangeStamp; }
    const float* GetOrigin() const { return m_Origin; }

private:
    NavMeshTile* GetTileMutable(NavPolyRef ref, NavPoly** poly);
    void Clear();

    float m_Origin[3];
    float m_TileWidth;
    float m_TileHeight;
    int m_MaxTiles;
    int m_TileLookupSize;
    int m_TileLookupMask;
    NavMeshTile** m_PosLookup;
    NavMeshTile* m_NextFree;
    NavMeshTile* m_Tiles;
    std::uint32_t m_SaltBits;
    std::uint32_t m_TileBits;
    std::uint32_t m_PolyBits;
    std::uint32_t m_ChangeStamp;
};
