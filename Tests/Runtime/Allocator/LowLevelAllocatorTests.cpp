#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
    // Resident bytes of this process, or 0 when the system does not say.
    size_t ResidentBytes()
    {
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr)
            return 0;
        unsigned long sizePages = 0, residentPages = 0;
        const int read = std::fscanf(statm, "%lu %lu", &sizePages, &residentPages);
        std::fclose(statm);
        return read == 2 ? size_t(residentPages) * size_t(sysconf(_SC_PAGESIZE)) : 0;
    }

    // The process's memory on large pages, in bytes, or -1 when the system does not say.
    long LargePageBytes()
    {
        FILE* rollup = std::fopen("/proc/self/smaps_rollup", "r");
        if (rollup == nullptr)
            return -1;
        char line[256];
        long kilobytes = -1;
        while (std::fgets(line, sizeof(line), rollup) != nullptr)
            if (std::strncmp(line, "AnonHugePages:", 14) == 0)
                kilobytes = std::atol(line + 14);
        std::fclose(rollup);
        return kilobytes < 0 ? -1 : kilobytes * 1024;
    }

    // Why large pages cannot be had here, or empty: the system offers them to a process that
    // asks, and has free ones now (free blocks of 2 MB or more in its free lists).
    std::string NoLargePages()
    {
        FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (setting == nullptr)
            return "the system has no large pages for processes";
        char text[128] = {};
        const bool read = std::fgets(text, sizeof(text), setting) != nullptr;
        std::fclose(setting);
        if (!read || std::strstr(text, "[never]") != nullptr)
            return "large pages are turned off";
        FILE* buddies = std::fopen("/proc/buddyinfo", "r");
        if (buddies == nullptr)
            return "the system does not say what it has free";
        long freeLargeBlocks = 0;
        char line[512];
        while (std::fgets(line, sizeof(line), buddies) != nullptr)
        {
            // "Node 0, zone Normal c0 c1 ... c10": free blocks of 2^order pages.
            std::vector<long> counts;
            for (char* word = std::strtok(line, " \n"); word != nullptr; word = std::strtok(nullptr, " \n"))
                if (word[0] >= '0' && word[0] <= '9' && std::strchr(word, ',') == nullptr)
                    counts.push_back(std::atol(word));
            for (size_t order = 9; order < counts.size(); ++order)
                freeLargeBlocks += counts[order];
        }
        std::fclose(buddies);
        return freeLargeBlocks < 16 ? "the system has almost no free large pages now" : "";
    }

    struct ReserveRun
    {
        bool reserved = false;
        size_t residentAfterReserve = 0;    // growth of the resident set by the reserve
        size_t residentAfterAllocating = 0; // growth by the allocations after it
    };

    // On a thread of its own (a heap nobody has grown yet): reserves, then allocates and touches
    // `allocateBytes` in blocks of the sizes objects of a level have.
    ReserveRun ReserveThenAllocate(size_t reserveBytes, size_t allocateBytes)
    {
        ReserveRun run;
        std::thread thread([&] {
            std::vector<void*> blocks;
            blocks.reserve(allocateBytes / 48 + 1);
            const size_t start = ResidentBytes();
            run.reserved = LowLevelAllocator::ReserveThreadHeap(reserveBytes);
            LowLevelAllocator::WaitForThreadHeapReserves();
            const size_t reservedAt = ResidentBytes();
            const size_t sizes[] = { 48, 96, 200, 320 };
            size_t allocated = 0;
            for (size_t i = 0; allocated < allocateBytes; ++i)
            {
                const size_t size = sizes[i % 4];
                void* block = LowLevelAllocator::Malloc(size);
                if (block == nullptr)
                    break;
                std::memset(block, 0x5a, size);
                blocks.push_back(block);
                allocated += size + LowLevelAllocator::kHeaderSize;
            }
            const size_t allocatedAt = ResidentBytes();
            run.residentAfterReserve = reservedAt > start ? reservedAt - start : 0;
            run.residentAfterAllocating = allocatedAt > reservedAt ? allocatedAt - reservedAt : 0;
            for (void* block : blocks)
            {
                EXPECT_EQ(0x5a, *static_cast<unsigned char*>(block));
                LowLevelAllocator::Free(block);
            }
        });
        thread.join();
        return run;
    }
}

TEST(LowLevelAllocator, ThreadHeapReserveServesTheNextAllocationsWithoutNewPages)
{
    const size_t kMB = 1024 * 1024;
    const ReserveRun run = ReserveThenAllocate(6 * kMB, 4 * kMB);
    ASSERT_TRUE(run.reserved);
    if (ResidentBytes() == 0)
        GTEST_SKIP() << "the system does not report resident memory";
    // 4 MB of small blocks written after the reserve are carved from memory it made resident:
    // a reserve that only reserved address space would fault them in here (4 MB and more).
    EXPECT_LT(run.residentAfterAllocating, 1 * kMB);
    // The reserve holds no more than it was asked for.
    EXPECT_LE(run.residentAfterReserve, 7 * kMB);
}

TEST(LowLevelAllocator, ThreadHeapReserveSizes)
{
    const size_t kMB = 1024 * 1024;
    struct Case
    {
        size_t bytes;
        bool reserved;
        size_t maxResident;   // growth of the resident set at most
    };
    const Case cases[] = {
        { 0, true, kMB },                    // nothing asked, nothing held
        { 1, true, kMB },                    // one chunk
        { 2 * kMB, true, 3 * kMB },
        { size_t(-1), false, kMB },          // refused at once, nothing taken
        { size_t(512) * kMB, false, kMB },   // beyond what one call reserves
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const ReserveRun run = ReserveThenAllocate(c.bytes, 0);
        EXPECT_EQ(c.reserved, run.reserved);
        if (ResidentBytes() == 0)
            continue;
        EXPECT_LE(run.residentAfterReserve, c.maxResident);
    }
}

TEST(LowLevelAllocator, RetainedFreedMemoryServesTheNextLargeBlocksWithoutNewPages)
{
    ASSERT_TRUE(LowLevelAllocator::RetainFreedMemory());
    if (ResidentBytes() == 0)
        GTEST_SKIP() << "the system does not report resident memory";
    const size_t kMB = 1024 * 1024;
    // On the test's own thread, whose heap grows at its end as the engine's main thread's does:
    // blocks of the sizes a level's textures and buffers have (above the size the system heap
    // maps apart by default), written, freed, and the same again. After the first round the heap
    // holds all of them as free memory; by default that memory goes back to the system, and the
    // second round faults every page in anew (nearly 12 MB).
    const size_t sizes[] = { 1 * kMB, 512 * 1024, 8 * kMB, 256 * 1024, 2 * kMB };
    size_t growth[2] = { 0, 0 };
    for (size_t& roundGrowth : growth)
    {
        const size_t start = ResidentBytes();
        std::vector<void*> blocks;
        for (size_t size : sizes)
        {
            void* block = LowLevelAllocator::Malloc(size);
            ASSERT_NE(nullptr, block);
            std::memset(block, 0x5a, size);
            blocks.push_back(block);
        }
        const size_t end = ResidentBytes();
        for (void* block : blocks)
            LowLevelAllocator::Free(block);
        roundGrowth = end > start ? end - start : 0;
    }
    EXPECT_LT(growth[1], 1 * kMB) << "first round " << growth[0] << " bytes";
}

TEST(LowLevelAllocator, ThreadHeapReserveIsOnLargePagesOnceTheHeapKeepsLargeBlocks)
{
    const std::string noLargePages = NoLargePages();
    if (!noLargePages.empty() || LargePageBytes() < 0)
        GTEST_SKIP() << (noLargePages.empty() ? "the system does not report large pages" : noLargePages);
    ASSERT_TRUE(LowLevelAllocator::RetainFreedMemory());
    const long kMB = 1024 * 1024;
    long largeAfter = 0;
    size_t damaged = 0;
    std::thread thread([&] {
        ASSERT_TRUE(LowLevelAllocator::ReserveThreadHeap(size_t(24) * kMB));
        // Blocks carved from the reserve and written while its large pages are still being made
        // resident keep what was written into them.
        std::vector<unsigned char*> blocks;
        for (size_t i = 0; i < 40000; ++i)
        {
            unsigned char* block = static_cast<unsigned char*>(LowLevelAllocator::Malloc(200));
            ASSERT_NE(nullptr, block);
            std::memset(block, int(i & 0xff), 200);
            blocks.push_back(block);
        }
        LowLevelAllocator::WaitForThreadHeapReserves();
        largeAfter = LargePageBytes();
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t byte = 0; byte < 200; ++byte)
                if (blocks[i][byte] != (i & 0xff))
                {
                    ++damaged;
                    break;
                }
        // Memory written over under the blocks has taken the heap's headers with it: such blocks
        // are left where they are rather than handed back to a heap that would abort.
        if (damaged == 0)
            for (unsigned char* block : blocks)
                LowLevelAllocator::Free(block);
    });
    thread.join();
    EXPECT_EQ(0u, damaged);
    // 24 MB (chunks of 16 and 8 MB) hold about ten whole large pages away from the heap's
    // headers; the blocks written early may keep the first few on ordinary pages. Nothing else in
    // the process asks for large pages, and a reserve that reuses a heap an earlier reserve left
    // free finds that one's large pages.
    EXPECT_GE(largeAfter, 8 * kMB);
}

namespace
{
    // The flags the system keeps for the mapping that holds address, from /proc/self/smaps
    // ("VmFlags: rd wr mr ... hg"), or empty when it does not say.
    std::string MappingFlags(const void* address)
    {
        FILE* smaps = std::fopen("/proc/self/smaps", "r");
        if (smaps == nullptr)
            return std::string();
        const unsigned long at = reinterpret_cast<unsigned long>(address);
        char line[512];
        bool inside = false;
        std::string flags;
        while (std::fgets(line, sizeof(line), smaps) != nullptr)
        {
            unsigned long begin = 0, end = 0;
            if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2 && std::strchr(line, '-') < std::strchr(line, ' '))
                inside = begin <= at && at < end;
            else if (inside && std::strncmp(line, "VmFlags:", 8) == 0)
            {
                flags = line + 8;
                break;
            }
        }
        std::fclose(smaps);
        return flags;
    }
}

// A table for large pages is whole large pages, aligned to one and marked for large pages before
// anything is written to it (so its first writes fault in large pages), and all of it is usable.
TEST(LowLevelAllocator, LargePagesAreWholeAlignedAndAskedForAsLargePages)
{
    const size_t kLarge = LowLevelAllocator::kLargePageSize;
    EXPECT_EQ(size_t(2) * 1024 * 1024, kLarge);
    EXPECT_EQ(nullptr, LowLevelAllocator::AllocateLargePages(0));
    for (size_t bytes : { kLarge, kLarge + 1, 3 * kLarge - 16 })
    {
        unsigned char* block = static_cast<unsigned char*>(LowLevelAllocator::AllocateLargePages(bytes));
        ASSERT_NE(nullptr, block) << bytes;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % kLarge) << bytes;
        const size_t whole = (bytes + kLarge - 1) / kLarge * kLarge;
        const std::string flags = MappingFlags(block);
        if (!flags.empty() && NoLargePages() != "the system has no large pages for processes")
        {
            EXPECT_NE(std::string::npos, flags.find(" hg")) << bytes << " bytes: " << flags;
        }
        std::memset(block, 0x3c, whole);
        EXPECT_EQ(0x3c, block[0]);
        EXPECT_EQ(0x3c, block[whole - 1]);
        LowLevelAllocator::FreeLargePages(block, bytes);
        if (!flags.empty())
        {
            EXPECT_TRUE(MappingFlags(block + whole - 1).empty()) << bytes << " bytes: the whole block is given back";
        }
    }
}
