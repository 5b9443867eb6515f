#pragma once
// The world-collision cache of one particle system: planes found by raycasts, kept under the
// space cell and the main direction of the probe that found them, so particles passing through
// the same cell later in the same direction collide without a raycast of their own. Cells are
// four times taller than wide. Entries are never removed; the cache only grows while its system
// lives. Planes are kept in world space, so a system that moves afterwards still finds them where
// the colliders are.
//
// Used by one system's update job at a time; nothing is locked.

#include <cstdint>
#include <unordered_map>

#include "Runtime/Math/Vector3.h"

struct CollisionCellEntry
{
    Vector3f normal;
    float distance;  // the plane n.p + d = 0, world space
    std::int32_t colliderInstanceID;
    std::int32_t bodyInstanceID;
};

class CollisionCellGrid
{
public:
    static constexpr float kDefaultCellSize = 0.5f;

    // The key of a segment starting at `start` heading along `direction`, for cells of `cellSize`
    // (which the caller has checked is positive and finite).
    static std::uint64_t Key(const Vector3f& start, const Vector3f& direction, float cellSize);
    // The direction code mixed into the key: 0/1 for +x/-x, 2/3 for y, 4/5 for z, ties to x then y.
    static std::uint32_t DirectionCode(const Vector3f& direction);

    void Insert(std::uint64_t key, const CollisionCellEntry& entry) { m_Cells[key] = entry; }
    const CollisionCellEntry* Lookup(std::uint64_t key) const
    {
        const auto found = m_Cells.find(key);
        return found != m_Cells.end() ? &found->second : nullptr;
    }
    std::size_t GetSize() const { return m_Cells.size(); }
    void Clear() { m_Cells.clear(); }

private:
    std::unordered_map<std::uint64_t, CollisionCellEntry> m_Cells;
};
