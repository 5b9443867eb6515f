/*
 * Checks the cached reader and writer together with the memory sources and sinks under them. A
 * source hands out its data block by block through LockBlock and UnlockBlock, or copies a range
 * directly, and the stream decides which to use. CountingSource records both kinds of access, so
 * the tests see how the bytes were fetched as well as what they were. The remaining tests cover
 * reads past an object's range or past the source, and the sizes around a window boundary.
 */
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include "Runtime/Serialize/CachedStreamReader.h"
#include "Runtime/Serialize/CachedStreamWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace
{
    // A memory source with small blocks that records how it is used.
    class CountingSource : public CacheReaderBase
    {
    public:
        // Byte i holds the value i, so whatever was read can be compared with Sequence for the
        // same position.
        CountingSource(std::size_t length, std::size_t blockSize) : m_Data(length), m_BlockSize(blockSize)
        {
            for (std::size_t i = 0; i < length; ++i)
                m_Data[i] = UInt8(i);
        }
        void ReadRange(void* buffer, std::size_t position, std::size_t size) override
        {
            // Recorded before the copy. There is no range check, so the stream must ask only for
            // bytes that exist.
            ranges.push_back({position, size});
            std::memcpy(buffer, m_Data.data() + position, size);
        }
        void LockBlock(std::size_t index, unsigned char** begin, unsigned char** end) override
        {
            locks.push_back(index);
            // Counted even for a block past the end, so each LockBlock needs its UnlockBlock,
            // whether or not it gave out memory.
            ++locked;
            const std::size_t start = index * m_BlockSize;
            // A block past the data gives an empty window of two null pointers. The last block
            // before that may be shorter than the rest.
            if (start >= m_Data.size())
            {
                *begin = *end = nullptr;
                return;
            }
            *begin = m_Data.data() + start;
            *end = *begin + std::min(m_BlockSize, m_Data.size() - start);
        }
        void UnlockBlock(std::size_t) override { --locked; }
        std::size_t GetBlockSize() const override { return m_BlockSize; }
        std::string GetSourceName() const override { return "counting"; }
        std::size_t GetLength() const override { return m_Data.size(); }
        void* GetAddressOfMemory() override { return m_Data.data(); }

        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        std::vector<std::size_t> locks;
        int locked = 0;

    private:
        std::vector<UInt8> m_Data;
        std::size_t m_BlockSize;
    };

    // The values wrap after 255, so longer sequences repeat every 256 bytes.
    std::vector<UInt8> Sequence(std::size_t from, std::size_t count)
    {
        std::vector<UInt8> out(count);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = UInt8(from + i);
        return out;
    }
}

TEST(CachedStreamReader, ReadsAcrossBlockBoundaries)
{
    struct Case
    {
        const char* name;
        std::size_t start;      // where the reader is opened
        std::size_t skip;       // bytes consumed before the read
        std::size_t size;       // the read
        std::vector<std::pair<std::size_t, std::size_t>> ranges; // whole blocks copied directly
        std::vector<std::size_t> locks;                           // blocks locked, in order
    };
    // First row: bytes 6 to 25 are 10 from block 0 and 10 from block 1. Second row: the read
    // starts at 16, the start of block 1, so blocks 1 to 3 are copied as one range of 48 bytes and
    // only byte 64 needs a lock, on block 4. The skip locks nothing, as block 0 was locked on
    // opening. The last row ends at 16 without locking block 1 ahead of need.
    const std::vector<Case> cases = {
        {"20 bytes from 10 before a boundary take 10 from each block", 6, 0, 20, {}, {0, 1}},
        {"3 whole blocks and 1 byte: blocks directly, the byte through the cache", 0, 16, 49, {{16, 48}}, {0, 4}},
        {"a read inside one block", 3, 2, 7, {}, {0}},
        {"a read ending exactly at a block end", 0, 4, 12, {}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingSource source(128, 16);
        CachedStreamReader reader;
        reader.InitRead(source, c.start, 128 - c.start);
        reader.Skip(c.skip);
        std::vector<UInt8> out(c.size);
        reader.Read(out.data(), out.size());
        EXPECT_EQ(out, Sequence(c.start + c.skip, c.size));
        EXPECT_EQ(reader.GetPosition(), c.start + c.skip + c.size);
        EXPECT_EQ(source.ranges, c.ranges);
        EXPECT_EQ(source.locks, c.locks);
        // The reader holds its current block until End, so the lock count can reach zero only
        // after this call.
        reader.End();
        EXPECT_EQ(source.locked, 0) << "every lock is released";
    }
}

TEST(CachedStreamReader, PastTheRangeLogsOnceAndYieldsZeros)
{
    // The source holds 64 bytes but the object owns only [0, 7).
    CountingSource source(64, 16);
    LogCapture log;
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(source, 0, 7);

    // The starting values are not zero, so the zeros checked below must have been written by the
    // reader.
    SInt32 first = -1;
    SInt32 second = -1;
    UInt8 third = 0xFF;
    SInt32 fourth = -1;
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second"); // ends one byte after the range
    transfer.Transfer(third, "third");   // would still be inside the cached block
    transfer.Transfer(fourth, "fourth");

    // Bytes 0, 1, 2, 3 with the lowest first. This read lies inside the range and is not affected
    // by the later failure.
    EXPECT_EQ(first, 0x03020100);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(fourth, 0);
    // The second read would end at 8 in a range of 7 and is reported. The two reads after it fail
    // as well but add no message.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.GetMessages()[0],
        "The file 'counting' is corrupted! Remove it and launch orvel again!\n[Position out of bounds! 8 > 7]");
    EXPECT_GT(transfer.EndReading(), 7u) << "the position shows the overrun to the caller's size check";
    EXPECT_EQ(log.Count(), 1u);
}

TEST(CachedStreamReader, PastTheSourceLogsWithTheSourceLength)
{
    const UInt8 bytes[6] = {1, 2, 3, 4, 5, 6};
    LogCapture log;
    MemoryCacheReader source(bytes, sizeof(bytes));
    CachedStreamReader reader;
    reader.InitRead(source, 0, 100); // the range claims more than the source has
    UInt8 out[8];
    // The fill pattern shows that a failed read clears the whole buffer, including the 6 bytes
    // that the source could have supplied.
    std::memset(out, 0xAA, sizeof(out));
    reader.Read(out, 8);
    EXPECT_EQ(std::vector<UInt8>(out, out + 8), std::vector<UInt8>(8, 0));
    ASSERT_EQ(log.Count(), 1u);
    // The limit in the message is the source's 6 bytes and not the 100 that the range claimed.
    EXPECT_NE(log.GetMessages()[0].find("[Position out of bounds! 8 > 6]"), std::string::npos);
    // After the failure, skipping, aligning and reading all stay silent.
    reader.Skip(3);
    reader.Align();
    reader.Read(out, 1);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(CachedStreamReader, OpeningBeyondTheSourceIsCorruption)
{
    const UInt8 bytes[4] = {1, 2, 3, 4};
    LogCapture log;
    MemoryCacheReader source(bytes, sizeof(bytes));
    CachedStreamReader reader;
    // Position 12 lies beyond a source of 4 bytes. The bad position is reported once, and the read
    // that follows gives 0 without a second message.
    reader.InitRead(source, 12, 4);
    SInt32 value = -1;
    reader.Read(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(log.CountContaining("Position out of bounds! 12 > 4"), 1u);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(MemoryCacheReader, HandsOutWindowsOf256Bytes)
{
    std::vector<UInt8> data(300, 1);
    MemoryCacheReader reader(data.data(), data.size());
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    reader.LockBlock(0, &begin, &end);
    EXPECT_EQ(end - begin, 256);
    reader.LockBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 44);
    reader.LockBlock(2, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    // The lock on block 2 gave out no memory but still counts, so three unlocks are needed.
    EXPECT_EQ(reader.GetLockCount(), 3);
    for (int i = 0; i < 3; ++i)
        reader.UnlockBlock(i);
    EXPECT_EQ(reader.GetLockCount(), 0);
    EXPECT_EQ(reader.GetAddressOfMemory(), data.data());
}

TEST(MemoryCacheWriter, HoldsExactlyWhatWasWritten)
{
    // The sizes cover nothing at all, one byte less than a 256-byte window, exactly one window,
    // and several windows with a rest.
    for (std::size_t size : {0u, 1u, 255u, 256u, 300u, 1000u})
    {
        SCOPED_TRACE(size);
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter sink(buffer);
        CachedStreamWriter writer;
        writer.InitWrite(sink);
        std::vector<UInt8> data = Sequence(0, size);
        // In uneven pieces, so writes cross the windows at every offset.
        for (std::size_t at = 0; at < size;)
        {
            // Pieces start as 1, 2, 4, 8 bytes and later vary between 1 and 97. Each has at least
            // one byte, so the loop ends, and the minimum keeps the last piece inside the data.
            const std::size_t piece = std::min<std::size_t>(size - at, 1 + at % 97);
            writer.Write(data.data() + at, piece);
            at += piece;
        }
        // The buffer is compared only after this call. It must then have the exact size written,
        // not one rounded up to whole windows, and no window may still be locked.
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(ToBytes(buffer), data);
        EXPECT_EQ(sink.GetLockCount(), 0);
    }
}

TEST(MemoryCacheWriter, RefusesToHandOutItsMemory)
{
    dynamic_array<UInt8> buffer(kMemSerialization);
    MemoryCacheWriter sink(buffer);
    LogCapture log;
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    EXPECT_FALSE(sink.IsContiguousMemory());
    // The refused address is reported once, and asking whether the memory is contiguous adds no
    // such message.
    EXPECT_EQ(log.CountContaining("GetAddressOfMemory called on CacheWriterBase which does not support it"), 1u);
}

TEST(MemoryCacherReadBlocks, ReadsTheCallersBlocksAndClampsTheLast)
{
    std::vector<UInt8> a = Sequence(0, 8);
    std::vector<UInt8> b = Sequence(8, 8);
    unsigned char* blocks[2] = {a.data(), b.data()};
    // The blocks are used where they are and not copied, as the address check below shows, so a
    // and b must outlive the source. The 13 bytes leave 5 for the second block, although b holds
    // 8.
    MemoryCacherReadBlocks source(blocks, 13, 8);
    EXPECT_EQ(source.GetSourceName(), "none");
    EXPECT_EQ(source.GetAddressOfMemory(), a.data());

    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    source.LockBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 5);

    std::vector<UInt8> range(10);
    // Takes positions 3 to 7 from the first block and 8 to 12 from the second, which ends exactly
    // at the last valid byte.
    source.ReadRange(range.data(), 3, 10);
    EXPECT_EQ(range, Sequence(3, 10));

    CachedStreamReader reader;
    reader.InitRead(source, 0, 13);
    std::vector<UInt8> all(13);
    reader.Read(all.data(), all.size());
    EXPECT_EQ(all, Sequence(0, 13));
    // End returns the final position, which here equals the length of the source.
    EXPECT_EQ(reader.End(), 13u);
}
