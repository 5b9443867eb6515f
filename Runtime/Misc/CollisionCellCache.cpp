/*
 * Remembers collision planes by quantised position and main travel direction, so that nearby
 * queries can reuse them. Insert and Lookup both go through Key, which hashes the cell and mixes
 * in the direction. The cell size is not part of the key, so both must be given the same size to
 * meet at the same entry.
 */
#include "Runtime/Misc/CollisionCellCache.h"

#include <cmath>

#include "Runtime/Utilities/Hash.h"

namespace
{
    const uint64_t kCellHashSeed = (uint64_t)0xDEADBEEFu << 32 | 0x186726FEu;
}

uint64_t CollisionCellCache::HashCell(const Vector3f& cell)
{
    const float bytes[3] = { cell.x, cell.y, cell.z };
    return HashBytes64(bytes, sizeof(bytes), kCellHashSeed);
}

// The zero vector ties on all axes and yields 1. For (0.5, -2, 2) y ties with z and wins, giving
// 3.
int CollisionCellCache::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

// With s = 0.5, (1.2, 3.0, -0.1) falls in cell (2, 1, -1). Rounding down rather than towards zero
// keeps the cells on both sides of zero apart; s must be above zero.
Vector3f CollisionCellCache::CellOf(const Vector3f& p, float s)
{
    return Vector3f(std::floor(p.x / s), std::floor(p.y / (4.0f * s)), std::floor(p.z / s));
}

uint64_t CollisionCellCache::Key(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    // The index is at most 5 and changes just the low three bits, so the six directions of one
    // cell get distinct keys.
    return HashCell(CellOf(position, cellSize)) ^ (uint64_t)DirectionIndex(direction);
}

CollisionCellCache::CollisionCellCache(MemLabelId label)
    : m_Map(0, KeyHash(), std::equal_to<uint64_t>(), LabelAllocator<std::pair<const uint64_t, Entry> >(label))
{
    // dense_hash_map needs its empty key before the first insertion, and a deleted key that
    // differs from it.
    m_Map.set_empty_key(HashCell(Vector3f(3.4028235e38f, 8.507059e37f, 3.4028235e38f)));
    m_Map.set_deleted_key(HashCell(Vector3f(1.1754944e-38f, 2.938736e-39f, 1.1754944e-38f)));
}

bool CollisionCellCache::Insert(const Vector3f& position, const Vector3f& direction, const Plane& plane,
    int32_t a, int32_t b, float cellSize)
{
    // The result is true even for a reserved key, so it does not promise that Lookup will find the
    // entry.
    const uint64_t key = Key(position, direction, cellSize);
    // A key equal to one of the map's reserved keys cannot be stored; such a cell is simply not
    // cached.
    if (key == m_Map.empty_key() || key == m_Map.deleted_key())
        return true;
    Entry& entry = m_Map[key];
    entry.plane = plane;
    entry.a = a;
    entry.b = b;
    return true;
}

bool CollisionCellCache::Lookup(const Vector3f& position, const Vector3f& direction, Plane& plane,
    int32_t& a, int32_t& b, float cellSize) const
{
    const uint64_t key = Key(position, direction, cellSize);
    if (key == m_Map.empty_key() || key == m_Map.deleted_key())
        return false;
    Map::const_iterator it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    plane = it->second.plane;
    a = it->second.a;
    b = it->second.b;
    return true;
}
