/*
 * Sorts 32-bit keys without moving them: the result lists key indices in ascending key order.
 * SortKeys runs up to four counting passes, lowest byte first, swapping two rank arrays. The ranks
 * stay between calls, so sorting equally many, little changed keys starts from the last order,
 * which also decides between equal keys. The returned pointer belongs to the sorter and holds
 * until the next sort.
 */
#include "Runtime/Meshes/RadixSort.h"

#include <cstring>
#include <numeric>

const std::uint32_t* RadixSort::Sort(const std::int32_t* keys, std::uint32_t count)
{
    return SortKeys(reinterpret_cast<const std::uint32_t*>(keys), count, true);
}

const std::uint32_t* RadixSort::SortUnsigned(const std::uint32_t* keys, std::uint32_t count)
{
    return SortKeys(keys, count, false);
}

const std::uint32_t* RadixSort::SortKeys(const std::uint32_t* keys, std::uint32_t count, bool signedKeys)
{
    // A new count starts from the identity order.
    if (m_Ranks.size() != count)
    {
        m_Ranks.resize(count);
        std::iota(m_Ranks.begin(), m_Ranks.end(), 0u);
    }
    m_Ranks2.resize(count);
    if (count == 0)
        return m_Ranks.data();

    // Histograms of all four bytes in one walk, and whether the keys already lie in order.
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    // Checked in the order of the previous ranks, so unchanged keys return after this one walk.
    bool sorted = true;
    auto ordered = [signedKeys](std::uint32_t a, std::uint32_t b) {
        return signedKeys ? std::int32_t(a) <= std::int32_t(b) : a <= b;
    };
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t key = keys[m_Ranks[i]];
        if (i > 0 && !ordered(keys[m_Ranks[i - 1]], key))
            sorted = false;
        m_Histogram[0][key & 0xFF]++;
        m_Histogram[1][(key >> 8) & 0xFF]++;
        m_Histogram[2][(key >> 16) & 0xFF]++;
        m_Histogram[3][key >> 24]++;
    }
    if (sorted)
        return m_Ranks.data();

    for (int pass = 0; pass < 4; ++pass)
    {
        const std::uint32_t* histogram = m_Histogram[pass];
        const std::uint32_t firstByte = (keys[m_Ranks[0]] >> (8 * pass)) & 0xFF;
        // Reordering does not alter the counts, so one key is enough to test: if all keys are
        // below 256 and not negative, only the first pass moves anything.
        if (histogram[firstByte] == count)
            continue; // every key has the same byte here
        if (pass == 3 && signedKeys)
        {
            // Negative keys (top byte 128..255) go first.
            std::uint32_t offset = 0;
            for (int b = 128; b < 256; ++b)
            {
                m_Offsets[b] = offset;
                offset += histogram[b];
            }
            for (int b = 0; b < 128; ++b)
            {
                m_Offsets[b] = offset;
                offset += histogram[b];
            }
        }
        else
        {
            std::uint32_t offset = 0;
            for (int b = 0; b < 256; ++b)
            {
                // Running sums give each byte value its first slot: counts 2, 0, 3 give offsets 0,
                // 2, 2.
                m_Offsets[b] = offset;
                offset += histogram[b];
            }
        }
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint32_t index = m_Ranks[i];
            const std::uint32_t byte = (keys[index] >> (8 * pass)) & 0xFF;
            // Walking in rank order keeps equal bytes in their earlier order, which the later
            // passes depend on.
            m_Ranks2[m_Offsets[byte]++] = index;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return m_Ranks.data();
}
