/*
 * Stores names as tagged words backed either by a shared table of common strings or by private
 * heap blocks. Assign searches the table first and allocates only when the text is not there;
 * Release reads the low bit to tell the two apart and frees only heap blocks. The table is created
 * under a mutex and published through an atomic pointer, so later lookups reach it without
 * locking.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
typedef dynamic_array<char*> CommonStringTable;

std::atomic<CommonStringTable*> s_CommonStrings{nullptr};
std::mutex s_CommonStringsCreation;

char* CopyText(std::string_view text, MemLabelId label)
{
    char* copy = static_cast<char*>(LabeledMalloc(text.size() + 1, 16, label, 0, __FILE__, __LINE__));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void AppendToTable(CommonStringTable& table, const char* text)
{
    if (char* copy = CopyText(text, kMemStaticString))
        table.push_back(copy);
}

CommonStringTable& GetCommonStrings()
{
    CommonStringTable* table = s_CommonStrings.load(std::memory_order_acquire);
    if (table == nullptr)
    {
        InitializeConstantStrings();
        table = s_CommonStrings.load(std::memory_order_acquire);
    }
    return *table;
}

// For a block at 0x1000 the characters start at 0x1004 and the word is 0x1005; clearing the tag
// and stepping back 4 gives 0x1000 again. Only words with the low bit set may be passed in.
volatile std::int32_t* HeaderOf(std::uintptr_t word)
{
    // The characters start 4 bytes into the block, right after the header.
    return reinterpret_cast<volatile std::int32_t*>((word & ~std::uintptr_t(1)) - 4);
}

const char kEmptyText[] = "";
} // namespace

void InitializeConstantStrings()
{
    std::lock_guard<std::mutex> lock(s_CommonStringsCreation);
    // A second caller that waited on the mutex finds the table already published and must not
    // build another.
    if (s_CommonStrings.load(std::memory_order_relaxed) != nullptr)
        return;
    CommonStringTable* table = ORVEL_NEW(CommonStringTable, kMemString)(kMemDynamicArray);
    // The empty text has to go in first, because the default constructor takes entry 0 as its
    // value.
    AppendToTable(*table, "");
    AppendToTable(*table, "TextMesh");
    s_CommonStrings.store(table, std::memory_order_release);
}

// Frees the texts before the table that lists them. Common words still held point at freed
// characters afterwards and must not be read, though releasing them touches no memory.
void CleanupConstantStrings()
{
    std::lock_guard<std::mutex> lock(s_CommonStringsCreation);
    CommonStringTable* table = s_CommonStrings.exchange(nullptr, std::memory_order_acq_rel);
    if (table == nullptr)
        return;
    for (char* text : *table)
        LabeledFree(text, kMemStaticString);
    ORVEL_DELETE(table, kMemString);
}

void AddCommonString(const char* text)
{
    AppendToTable(GetCommonStrings(), text ? text : "");
}

const char* FindCommonString(std::string_view text)
{
    // A linear search in insertion order, so if a text was added twice the earlier copy is
    // returned.
    for (const char* entry : GetCommonStrings())
        if (text == entry)
            return entry;
    return nullptr;
}

std::size_t GetCommonStringCount()
{
    return GetCommonStrings().size();
}

ConstantString::ConstantString()
{
    const CommonStringTable& table = GetCommonStrings();
    m_Buffer = reinterpret_cast<std::uintptr_t>(table.empty() ? kEmptyText : table[0]);
}

// The source is left with word 0, so its destructor frees nothing. The self check matters because
// Release would otherwise clear the very word about to be taken.
ConstantString& ConstantString::operator=(ConstantString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_Buffer = other.m_Buffer;
        other.m_Buffer = 0;
    }
    return *this;
}

void ConstantString::Assign(const char* text, MemLabelId label)
{
    Assign(std::string_view(text ? text : ""), label);
}

void ConstantString::Assign(std::string_view text, MemLabelId label)
{
    // The new word is made before the old one is given up: text may be our own characters.
    std::uintptr_t word;
    if (const char* common = FindCommonString(text))
        word = reinterpret_cast<std::uintptr_t>(common);
    else
    {
        // The extra 5 bytes are the 4-byte header and the terminator, so "Rock" takes 9. The
        // 16-byte alignment makes the character address even, leaving the low bit free for the
        // tag.
        char* block = static_cast<char*>(LabeledMalloc(text.size() + 5, 16, label, 0, "", 79));
        if (block == nullptr)
        {
            // Out of memory (already reported): fall back to the empty name.
            Release();
            ConstantString empty;
            *this = std::move(empty);
            return;
        }
        const std::uint32_t header = (std::uint32_t(label) << 16) | 1u;
        std::memcpy(block, &header, 4);
        std::memcpy(block + 4, text.data(), text.size());
        block[4 + text.size()] = '\0';
        word = reinterpret_cast<std::uintptr_t>(block + 4) + 1;
    }
    Release();
    m_Buffer = word;
}

void ConstantString::Release()
{
    const std::uintptr_t word = m_Buffer;
    m_Buffer = 0;
    if ((word & 1) == 0)
        return;
    volatile std::int32_t* header = HeaderOf(word);
    const std::uint32_t after = std::uint32_t(AtomicAdd(header, -1));
    // With label 5 the header starts as 0x00050001; the decrement gives 0x00050000, whose low half
    // is 0, and the upper half still supplies the label for the free.
    if ((after & 0xFFFF) == 0)
        LabeledFree(const_cast<std::int32_t*>(header), MemLabelId(after >> 16));
}

std::uint32_t ConstantString::GetHeapHeader() const
{
    if ((m_Buffer & 1) == 0)
        return 0;
    return std::uint32_t(AtomicLoad(HeaderOf(m_Buffer)));
}
