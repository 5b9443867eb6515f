#pragma once

// Sorts 32-bit keys by answering their order (ranks: indices into the keys), four byte passes from
// the least significant byte. Sorting is stable, and the ranks of one sort are the starting order
// of the next, so sorting by several keys in turn (least significant key first) orders by all of
// them. Signed keys: negative ones come first.

#include <cstdint>
#include <vector>

class RadixSort
{
public:
    // Sorts `count` signed keys; answers the ranks, valid until the next sort.
    const std::uint32_t* Sort(const std::int32_t* keys, std::uint32_t count);
    // Sorts keys as unsigned values.
    const std::uint32_t* SortUnsigned(const std::uint32_t* keys, std::uint32_t count);
    const std::uint32_t* GetRanks() const { return m_Ranks.data(); }
    // Forgets the order kept from the last sort.
    void ResetRanks() { m_Ranks.clear(); }

private:
    const std::uint32_t* SortKeys(const std::uint32_t* keys, std::uint32_t count, bool signedKeys);

    std::uint32_t m_Histogram[4][256];
    std::uint32_t m_Offsets[256];
    std::vector<std::uint32_t> m_Ranks;
    std::vector<std::uint32_t> m_Ranks2;
};
