/*
 * Welds in one pass, compacting the vertex array in place while a chained hash table finds earlier
 * equal positions. A bucket's head is its newest unique vertex and next leads to older ones, all
 * as indices into the compacted part. The triangle indices are rewritten last, through remap, and
 * only if something merged.
 */
#include "Runtime/Misc/VertexWelding.h"

#include <cstring>

namespace
{
    inline uint32_t FloatBits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    inline uint32_t PositionHash(const Vector3f& p)
    {
        // The multipliers are odd, so a coordinate's sign bit affects only bit 31, which the mask
        // clears. 0.0 and -0.0 compare equal and so share a bucket.
        const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
        return h ^ (h >> 22) ^ (h >> 12);
    }

    inline uint32_t BucketCountFor(uint32_t count)
    {
        // A power of two lets count - 1 serve as the mask: 5 vertices give 8 buckets, mask 7.
        uint32_t buckets = 1;
        while (buckets < count)
            buckets <<= 1;
        return buckets;
    }
}

bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
    dynamic_array<int32_t>& remap)
{
    const uint32_t count = (uint32_t)vertices.size();
    remap.resize_uninitialized(count);

    const uint32_t bucketCount = BucketCountFor(count);
    const uint32_t mask = bucketCount - 1;
    dynamic_array<int32_t> heads(kMemTempAlloc);
    dynamic_array<int32_t> next(kMemTempAlloc);
    heads.resize_initialized(bucketCount, -1);
    next.resize_initialized(count, -1);

    uint32_t unique = 0;
    for (uint32_t j = 0; j < count; ++j)
    {
        const Vector3f p = vertices[j];
        const uint32_t bucket = PositionHash(p) & mask;
        int32_t match = -1;
        for (int32_t k = heads[bucket]; k != -1; k = next[k])
        {
            const Vector3f& q = vertices[k];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
            {
                match = k;
                break;
            }
        }
        if (match != -1)
        {
            remap[j] = match;
            continue;
        }
        remap[j] = (int32_t)unique;
        // unique never exceeds j, so no unread vertex is overwritten. Positions A, B, A, C give
        // remap 0, 1, 0, 2, with C moving from slot 3 to 2.
        vertices[unique] = p;
        next[unique] = heads[bucket];
        heads[bucket] = (int32_t)unique;
        ++unique;
    }

    if (unique == count)
        return false;

    vertices.resize_uninitialized(unique);
    for (uint16_t& index : indices)
        if (index < count)
            index = (uint16_t)remap[index];
    return true;
}
