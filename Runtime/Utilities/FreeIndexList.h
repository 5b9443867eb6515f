#pragma once
// A list of reusable indices: Allocate hands out the lowest never-used index or, first, the one
// released last. Indices start at 1 (entry 0 is reserved), so 0 can mean "none" to the owner.
// The mesh code numbers its meshes with one.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class FreeIndexList
{
public:
    explicit FreeIndexList(MemLabelId label);

    std::int32_t Allocate();
    // Gives an index back. An index that is not currently handed out (0, out of range, or
    // released already) is refused with an error and changes nothing.
    void Release(std::int32_t index);

    // Number of entries, the reserved one included.
    std::size_t GetEntryCount() const { return m_Entries.size(); }

private:
    // A free entry holds the index of the next free one; an entry in use holds kInUse.
    enum { kInUse = -1 };
    dynamic_array<std::int32_t> m_Entries;
    std::int32_t m_FirstFree;
};
