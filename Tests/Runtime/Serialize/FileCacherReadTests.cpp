/*
 * Checks the reading side of serialization against small files whose bytes are known in advance. A
 * fixture makes a temporary folder, writes the files there and removes them afterwards, so the
 * expected result of a read follows from its offset. The first tests read through FileCacherRead,
 * by locked block, by range or through a stream reader. The later ones build a ResourceImage, and
 * some keep object bytes in memory and let BinaryReadTransfer fetch array contents from an image
 * registered and selected beforehand. Failing reads are judged twice: by what is left in the
 * destination and by the messages LogCapture counted.
 */
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // gtest builds a new fixture object for each test, so m_Folder and m_Files start out empty and
    // no test sees the files of another.
    class SerializeFileTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the X characters in place, so the pattern has to be a writable
            // array and not a pointer to a literal. A failed ASSERT in SetUp keeps the test body
            // from running.
            char pattern[] = "/tmp/orvel-serialize-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
        }
        void TearDown() override
        {
            // rmdir removes a folder only when it is empty, so the files go first. A file made
            // without WriteFile is not in the list and would keep the folder alive.
            for (const std::string& file : m_Files)
                std::remove(file.c_str());
            rmdir(m_Folder.c_str());
        }
        // Registers the path for TearDown and returns it. The file is closed before the return, so
        // its bytes are flushed by the time a test opens it.
        std::string WriteFile(const char* name, const std::vector<UInt8>& bytes)
        {
            const std::string path = m_Folder + "/" + name;
            FILE* file = std::fopen(path.c_str(), "wb");
            EXPECT_NE(file, nullptr);
            // data() of an empty vector may be null, so nothing is passed to fwrite then and the
            // file stays at length zero.
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            m_Files.push_back(path);
            return path;
        }
        // Byte i is (i * 7 + 1) modulo 256: 1, 8, 15, and 694 - 512 = 182 for byte 99. The step of
        // 7 runs through all 256 values before repeating, so a read that is a few bytes off gives
        // different data. The first zero comes at index 73, so in the files of 10 and 40 bytes a
        // zero can come only from filling.
        static std::vector<UInt8> Sequence(std::size_t count)
        {
            std::vector<UInt8> out(count);
            for (std::size_t i = 0; i < count; ++i)
                out[i] = UInt8(i * 7 + 1);
            return out;
        }

        std::string m_Folder;
        std::vector<std::string> m_Files;
    };
}

TEST_F(SerializeFileTest, FileCacherReadsBlocksOnDemand)
{
    const std::vector<UInt8> bytes = Sequence(100);
    // Blocks of 32 bytes cut the 100 bytes into blocks 0 to 3, the last one starting at 96. A full
    // read touches four blocks while the cache may keep two, so it has to evict on the way.
    FileCacherRead cacher(WriteFile("blocks", bytes), 32, 2);
    ASSERT_TRUE(cacher.IsOpen());
    EXPECT_EQ(cacher.GetLength(), 100u);

    CachedStreamReader reader;
    reader.InitRead(cacher, 0, 100);
    std::vector<UInt8> all(100);
    // The first read stops at byte 30, inside block 0; the second starts there and crosses the
    // block boundaries at 32, 64 and 96.
    reader.Read(all.data(), 30);
    reader.Read(all.data() + 30, 70);
    EXPECT_EQ(all, bytes);
    // The maximum does not bind blocks that are locked, so the count is taken after the reader has
    // ended.
    reader.End();
    EXPECT_LE(cacher.GetCachedBlockCount(), 2u);

    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockBlock(3, &begin, &end);
    EXPECT_EQ(end - begin, 4) << "the last block holds the file's last 4 bytes";
    EXPECT_EQ(begin[3], bytes[99]);
    cacher.UnlockBlock(3);
}

// Every read is taken at its own position, whatever was read before it: blocks from the end
// back to the start, and ranges between them, give the file's bytes at those places.
TEST_F(SerializeFileTest, FileCacherReadsEachBlockAndRangeAtItsPositionInAnyOrder)
{
    const std::vector<UInt8> bytes = Sequence(1000);
    FileCacherRead cacher(WriteFile("order", bytes), 64, 2);
    ASSERT_EQ(cacher.GetLength(), 1000u);
    // Testing before the decrement lets the unsigned index run from 15 down to 0. 1000 bytes in
    // blocks of 64 give 16 blocks, the last with 1000 - 960 = 40 bytes.
    for (std::size_t index = 16; index-- > 0;)
    {
        unsigned char* begin = nullptr;
        unsigned char* end = nullptr;
        cacher.LockBlock(index, &begin, &end);
        const std::size_t expected = index == 15 ? 1000 - 15 * 64 : 64;
        ASSERT_EQ(std::size_t(end - begin), expected) << "block " << index;
        EXPECT_EQ(std::vector<UInt8>(begin, end),
            std::vector<UInt8>(bytes.begin() + std::ptrdiff_t(index * 64), bytes.begin() + std::ptrdiff_t(index * 64 + expected)))
            << "block " << index;
        cacher.UnlockBlock(index);
        // The positions jump about: 20 for block 15, then 859, then 798. The modulus keeps them
        // below 900, so 77 bytes always end inside the file, and being longer than a block the
        // range always spans at least two of them.
        const std::size_t at = (index * 61 + 5) % 900;
        std::vector<UInt8> range(77);
        cacher.ReadRange(range.data(), at, range.size());
        EXPECT_EQ(range, std::vector<UInt8>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 77)))
            << "range at " << at;
    }
}

// A process started with its standard input closed gives the first file it opens the first
// descriptor, 0: that file is read like any other.
TEST_F(SerializeFileTest, FileCacherReadsAFileHeldOnTheFirstDescriptor)
{
    const std::vector<UInt8> bytes = Sequence(100);
    const std::string path = WriteFile("first", bytes);
    // Keeps the real standard input on another descriptor so that it can be put back. The file was
    // written and closed before this, so it does not take the freed number itself.
    const int input = dup(0);
    ASSERT_GE(input, 0);
    // Opening a file takes the lowest free descriptor, which is now 0.
    close(0);
    std::vector<UInt8> read(100);
    {
        // The scope ends the cacher before dup2 restores descriptor 0, since dup2 closes whatever
        // that number still holds. The check inside is an EXPECT: an ASSERT would leave the test
        // with standard input still closed.
        FileCacherRead cacher(path, 32, 2);
        EXPECT_EQ(cacher.GetLength(), 100u);
        cacher.ReadRange(read.data(), 0, read.size());
    }
    dup2(input, 0);
    close(input);
    EXPECT_EQ(read, bytes);
}

TEST_F(SerializeFileTest, FileCacherKeepsLockedBlocksAndEvictsTheOldest)
{
    // 128 bytes make four blocks of 32, and two may stay cached. The bytes do not matter here, so
    // each lock overwrites the same begin and end.
    FileCacherRead cacher(WriteFile("lru", Sequence(128)), 32, 2);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockBlock(0, &begin, &end);
    cacher.LockBlock(1, &begin, &end);
    cacher.LockBlock(2, &begin, &end);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 3u) << "nothing is evicted while every block is locked";

    cacher.UnlockBlock(1);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2u) << "over the maximum: the unlocked block goes";
    // Two cached blocks are at the maximum and not over it, so these two unlocks evict nothing.
    cacher.UnlockBlock(0);
    cacher.UnlockBlock(2);
    // Blocks 0 and 2 are cached and unlocked; 0 was used longer ago, so locking 3 evicts it.
    cacher.LockBlock(3, &begin, &end);
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_TRUE(cacher.IsBlockCached(2));
    EXPECT_TRUE(cacher.IsBlockCached(3));
    cacher.UnlockBlock(3);
    EXPECT_EQ(cacher.GetCachedBlockCount(), 2u);
}

TEST_F(SerializeFileTest, FileThatCannotBeOpenedFailsTheReadCleanly)
{
    // Capturing starts before the cacher is built, because its constructor logs the failed open.
    LogCapture log;
    const std::string path = m_Folder + "/missing";
    FileCacherRead cacher(path, 32, 2);
    EXPECT_FALSE(cacher.IsOpen());
    EXPECT_EQ(log.CountContaining("Could not open file " + path + " for read"), 1u);
    EXPECT_EQ(cacher.GetLength(), 0u);

    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    cacher.LockBlock(0, &begin, &end);
    EXPECT_EQ(begin, end) << "no block is handed out without its bytes";
    cacher.UnlockBlock(0);

    // An object read from it: one corruption message, zeros, no crash.
    BinaryReadTransfer transfer;
    transfer.SetCachedReader(cacher, 0, 16);
    // Starting from -1 shows that the failing read writes zeros and does not just leave the values
    // alone.
    SInt32 values[4] = {-1, -1, -1, -1};
    for (SInt32& value : values)
        transfer.Transfer(value, "value");
    transfer.EndReading();
    for (SInt32 value : values)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(log.CountContaining("is corrupted!"), 1u);
    // The two messages are the failed open and the corruption, so locking and unlocking block 0
    // logged nothing, and four failing values gave one message together.
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(SerializeFileTest, FileCacherReadRangeOutsideTheFileIsZeroAndLogged)
{
    const std::vector<UInt8> bytes = Sequence(10);
    FileCacherRead cacher(WriteFile("range", bytes), 32, 2);
    LogCapture log;
    // The filler 0xAA is neither file data nor zero, so a byte that ReadRange skipped would show.
    std::vector<UInt8> out(16, 0xAA);
    // From position 4 the 10-byte file has 6 bytes left and 16 are asked for: 6 come from the
    // file, the other 10 are zeroed, and the logged condition is 10 - 4 < 16.
    cacher.ReadRange(out.data(), 4, 16);
    EXPECT_EQ(std::vector<UInt8>(out.begin(), out.begin() + 6), std::vector<UInt8>(bytes.begin() + 4, bytes.end()));
    EXPECT_EQ(std::vector<UInt8>(out.begin() + 6, out.end()), std::vector<UInt8>(10, 0));
    EXPECT_EQ(log.CountContaining("m_FileSize - position < size"), 1u);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SerializeFileTest, ResourceImageLoadsWholeOrKeepsOnlyItsPath)
{
    const std::vector<UInt8> bytes = Sequence(40);
    const std::string path = WriteFile("image.res", bytes);
    LogCapture log;

    ResourceImage whole(path, false);
    ASSERT_EQ(whole.GetSize(), 40u);
    EXPECT_EQ(std::vector<UInt8>(whole.GetData(), whole.GetData() + 40), bytes);
    EXPECT_TRUE(whole.IsComplete());

    // With true the image keeps the path and no data; with false, as above, the constructor loads
    // the whole file.
    ResourceImage streamed(path, true);
    EXPECT_EQ(streamed.GetData(), nullptr);
    EXPECT_EQ(streamed.GetPath(), path);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(SerializeFileTest, ShortResourceImageReadIsZeroFilledAndLogged)
{
    const std::vector<UInt8> bytes = Sequence(10);
    const std::string path = WriteFile("short.res", bytes);
    LogCapture log;
    // The cast selects the constructor that takes an expected size; an int converts to the bool
    // flag just as readily.
    ResourceImage image(path, std::size_t(32)); // the file was 32 bytes when it was found
    EXPECT_FALSE(image.IsComplete());
    EXPECT_EQ(log.CountContaining("Resource image couldn't be loaded completely"), 1u);
    // The size is the expected one, not the number of bytes read: 10 from the file and 22 zeros.
    ASSERT_EQ(image.GetSize(), 32u);
    EXPECT_EQ(std::vector<UInt8>(image.GetData(), image.GetData() + 10), bytes);
    EXPECT_EQ(std::vector<UInt8>(image.GetData() + 10, image.GetData() + 32), std::vector<UInt8>(22, 0));
}

namespace
{
    struct ImageArrays
    {
        std::vector<float> inMemory;
        std::vector<UInt8> streamed;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // A selection is used up by the next array, after which the reader is back at
            // kResourceImageNotSelected, so each array needs its own call right before it. With an
            // image selected, the object data holds a size and an offset in place of the elements.
            transfer.SetActiveResourceImage(kResourceImage);
            transfer.Transfer(inMemory, "inMemory");
            transfer.SetActiveResourceImage(kStreamingResourceImage);
            transfer.Transfer(streamed, "streamed");
        }
    };
}

TEST_F(SerializeFileTest, ArraysSelectedIntoResourceImagesReadSizeAndOffset)
{
    // The floats fill bytes 8 to 15 behind eight zero bytes, so a read that ignored the offset
    // would give zeros.
    std::vector<UInt8> imageBytes(16, 0);
    const float values[2] = {2.5f, -1.0f};
    std::memcpy(imageBytes.data() + 8, values, sizeof(values));
    ResourceImage image(WriteFile("data.res", imageBytes), false);
    // No data.resS is written: an image of this kind is asked for its path only.
    ResourceImage streamedImage(m_Folder + "/data.resS", true);

    // Object data: (size 8, offset 8) for the in-memory array, (size 100, offset 4096) streamed.
    const UInt8 object[16] = {8, 0, 0, 0, 8, 0, 0, 0, 100, 0, 0, 0, 0, 0x10, 0, 0};
    // The words are little-endian: the last four bytes 0, 0x10, 0, 0 make 0x1000 = 4096.
    MemoryCacheReader source(object, sizeof(object));
    BinaryReadTransfer transfer;
    transfer.SetResourceImage(kResourceImage, &image);
    transfer.SetResourceImage(kStreamingResourceImage, &streamedImage);
    transfer.SetCachedReader(source, 0, sizeof(object));
    ImageArrays arrays;
    LogCapture log;
    arrays.Transfer(transfer);
    // Two pairs of 4-byte words make 16; the floats come from the image and do not count.
    EXPECT_EQ(transfer.EndReading(), 16u);
    EXPECT_EQ(arrays.inMemory, (std::vector<float>{2.5f, -1.0f}));
    // Streamed bytes are not loaded by the transfer. The array stays empty and GetStreamingInfo
    // tells where they lie.
    EXPECT_TRUE(arrays.streamed.empty());
    EXPECT_EQ(transfer.GetStreamingInfo().offset, 4096u);
    EXPECT_EQ(transfer.GetStreamingInfo().size, 100u);
    EXPECT_EQ(transfer.GetStreamingInfo().path, m_Folder + "/data.resS");
    EXPECT_EQ(transfer.GetActiveResourceImage(), kResourceImageNotSelected);
    EXPECT_EQ(log.Count(), 0u);
}

namespace
{
    // A reference as the object model declares one: the reader sees only the identifier.
    struct ImageRef
    {
        SInt32 id = 0;
        SInt32 GetInstanceID() const { return id; }
        void SetInstanceID(SInt32 value) { id = value; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
    };
}

TEST_F(SerializeFileTest, AnArrayOfReferencesSelectedIntoAnImageReadsItsCountOfStoredReferencesFromIt)
{
    // Three stored references (identifier, second word) from byte 4 of the image.
    const SInt32 stored[7] = {0, 11, 0, -12, 0, 13, 0};
    // Seven 4-byte words are 28 bytes. Behind the first word the three references take 8 bytes
    // each and end exactly at the image's end.
    std::vector<UInt8> imageBytes(sizeof(stored));
    std::memcpy(imageBytes.data(), stored, sizeof(stored));
    ResourceImage image(WriteFile("refs.res", imageBytes), false);

    struct Case
    {
        const char* name;
        // A count and an offset, both little-endian. The count is in references, whereas for the
        // float array above the first word is a size in bytes.
        UInt8 object[8];
        std::vector<SInt32> expected;
        const char* message;
    };
    // From byte 4 there are 24 bytes: three references fit exactly, four would need 32. 0xffffffff
    // references would need more bytes than 32 bits can count. Offset 29 lies behind the end at 28
    // and is reported with a different message.
    const Case cases[] = {
        {"three from byte 4", {3, 0, 0, 0, 4, 0, 0, 0}, {11, -12, 13}, nullptr},
        {"none", {0, 0, 0, 0, 4, 0, 0, 0}, {}, nullptr},
        {"more than the image holds", {4, 0, 0, 0, 4, 0, 0, 0}, {}, "is too small for the data stored in it"},
        {"a count no image could hold", {0xff, 0xff, 0xff, 0xff, 4, 0, 0, 0}, {}, "is too small for the data stored in it"},
        {"offset past the image's end", {1, 0, 0, 0, 29, 0, 0, 0}, {}, "couldn't be loaded!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryCacheReader source(c.object, sizeof(c.object));
        BinaryReadTransfer transfer;
        transfer.SetResourceImage(kResourceImage, &image);
        transfer.SetCachedReader(source, 0, sizeof(c.object));
        dynamic_array<ImageRef> refs(kMemDynamicArray);
        // Two entries are there beforehand, so the empty results below prove that the read clears
        // the array.
        refs.resize_initialized(2);
        LogCapture log;
        transfer.SetActiveResourceImage(kResourceImage);
        transfer.Transfer(refs, "refs");
        EXPECT_EQ(transfer.EndReading(), 8u) << "only the count and the offset are read inline";
        EXPECT_EQ(transfer.GetActiveResourceImage(), kResourceImageNotSelected);
        std::vector<SInt32> ids;
        for (const ImageRef& r : refs)
            ids.push_back(r.id);
        EXPECT_EQ(ids, c.expected);
        EXPECT_EQ(log.Count(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(log.CountContaining(c.message), 1u);
        }
    }
}

TEST_F(SerializeFileTest, ResourceImageReferencesOutsideTheImageReadNothing)
{
    ResourceImage image(WriteFile("small.res", Sequence(8)), false);
    struct Case
    {
        const char* name;
        UInt8 object[8];
        ResourceImage* image;
        const char* message;
    };
    // In the 8-byte image a size of 8 from offset 4 would end at 12, and offset 9 is already
    // behind the end. The last case registers a null image under the selected slot.
    const Case cases[] = {
        {"size past the image's end", {8, 0, 0, 0, 4, 0, 0, 0}, &image, "is too small for the data stored in it"},
        {"offset past the image's end", {4, 0, 0, 0, 9, 0, 0, 0}, &image, "couldn't be loaded!"},
        {"no image for the selection", {4, 0, 0, 0, 0, 0, 0, 0}, nullptr, "couldn't be loaded!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryCacheReader source(c.object, sizeof(c.object));
        BinaryReadTransfer transfer;
        transfer.SetResourceImage(kResourceImage, c.image);
        transfer.SetCachedReader(source, 0, sizeof(c.object));
        // The one old value must be gone after the failed read, not left standing.
        std::vector<float> values = {1.0f};
        LogCapture log;
        transfer.SetActiveResourceImage(kResourceImage);
        transfer.Transfer(values, "values");
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        EXPECT_EQ(log.Count(), 1u);
    }
}
