/*
 * Turns the start and direction of a probe into the 64-bit key under which a collision plane is
 * cached. The start becomes three cell indices, these are hashed with a fixed seed, and the
 * direction code is mixed in last.
 */
#include "Runtime/Particles/CollisionCellGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Utilities/Hash.h"

namespace
{
    const std::uint64_t kCellSeed = (std::uint64_t(0xDEADBEEFu) << 32) | std::uint64_t(409413374u);

    // floor(value), clamped to the SInt32 range (NaN as 0) so far-away points still make a key.
    std::int32_t CellIndex(float value)
    {
        const double cell = std::floor(double(value));
        if (std::isnan(cell))
            return 0;
        const double low = double(std::numeric_limits<std::int32_t>::min());
        const double high = double(std::numeric_limits<std::int32_t>::max());
        return std::int32_t(std::min(std::max(cell, low), high));
    }
}

std::uint32_t CollisionCellGrid::DirectionCode(const Vector3f& v)
{
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax >= ay && ax >= az)
        return v.x > 0.0f ? 0u : 1u;
    // Reached when x is not the largest; a zero vector has already returned 1.
    if (ay >= az)
        return v.y > 0.0f ? 2u : 3u;
    return v.z > 0.0f ? 4u : 5u;
}

std::uint64_t CollisionCellGrid::Key(const Vector3f& start, const Vector3f& direction, float cellSize)
{
    // With cellSize 0.5, the start (1.3, 1.3, -0.2) gives the cell (2, 0, -1).
    const std::int32_t cell[3] = { CellIndex(start.x / cellSize), CellIndex(start.y / (4.0f * cellSize)), CellIndex(start.z / cellSize) };
    const std::uint64_t hash = HashBytes64(cell, sizeof(cell), kCellSeed);
    // Codes 0 to 5 alter only the low three bits, so one cell has six distinct keys.
    return hash ^ std::uint64_t(DirectionCode(direction));
}
