/*
 * Hands out reusable positive indices, threading the free ones as a linked list through the same
 * array that marks the used ones, so the index released last is allocated next.
 */
#include "Runtime/Utilities/FreeIndexList.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

FreeIndexList::FreeIndexList(MemLabelId label) : m_Entries(label), m_FirstFree(1)
{
    m_Entries.push_back(kInUse); // entry 0 is never handed out
}

std::int32_t FreeIndexList::Allocate()
{
    if (std::size_t(m_FirstFree) == m_Entries.size())
    {
        const std::size_t before = m_Entries.size();
        // With three entries and m_FirstFree at 3, entry 3 is added holding 4; taking index 3 then
        // leaves m_FirstFree equal to the new size.
        m_Entries.push_back(m_FirstFree + 1);
        if (m_Entries.size() == before)
            return 0; // out of memory, already reported
    }
    const std::int32_t index = m_FirstFree;
    m_FirstFree = m_Entries[index];
    m_Entries[index] = kInUse;
    return index;
}

void FreeIndexList::Release(std::int32_t index)
{
    if (index <= 0 || std::size_t(index) >= m_Entries.size() || m_Entries[index] != kInUse)
    {
        ErrorString(FormatString("Releasing index %d that is not in use", int(index)));
        return;
    }
    m_Entries[index] = m_FirstFree;
    m_FirstFree = index;
}
