// The serialized-file reader's refusals, the writer's round trips and a two-file load with
// references across the files.

#include "Runtime/Serialize/SerializedFile.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

#include <cstring>

using namespace PersistentTest;

namespace
{
    // Field positions in a file the writer made with at least one object.
    enum
    {
        kVersionStringAt = 20,       // "4.2.2f1\0"
        kPlatformAt = 28,
        kTypeTreeFlagAt = 32,
        kObjectCountAt = 40,
        kFirstRecordAt = 44,         // local ID, byte start, byte size, type ID, class ID, removed
    };

    void PutWord(std::vector<UInt8>& bytes, std::size_t at, UInt32 value, bool bigEndian = false)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = UInt8(bigEndian ? value >> (24 - 8 * i) : value >> (8 * i));
    }
    UInt32 GetWord(const std::vector<UInt8>& bytes, std::size_t at)
    {
        UInt32 value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    // Opens bytes as a file handed over from memory.
    bool OpenFromMemory(std::vector<UInt8>& bytes, SerializedFile& file)
    {
        static std::vector<unsigned char*> blocks;
        blocks.clear();
        for (std::size_t at = 0; at < bytes.size() || at == 0; at += kSerializedFileMemoryBlockSize)
            blocks.push_back(bytes.data() + at);
        return file.InitializeFromMemory("memory", blocks.data(), bytes.size(), 0, kSerializedFileLoadFromSerializedFile);
    }

    class SerializedFileTest : public PersistentTestBase
    {
    protected:
        // A file of two objects, the second referring to the first.
        std::vector<UInt8> TwoObjectFile()
        {
            TestAsset* a = MakeAsset("first", 11);
            TestAsset* b = MakeAsset("second", 22);
            b->strong = a;
            b->numbers = {1, 2, 3};
            SerializedFileWriter writer("two.assets");
            writer.AddObject(*a, 1);
            writer.AddObject(*b, 2);
            dynamic_array<UInt8> bytes(kMemSerialization);
            EXPECT_TRUE(writer.WriteToBuffer(bytes));
            DestroyAll();
            return ToBytes(bytes);
        }
    };
}

TEST_F(SerializedFileTest, HeaderAndMetadataRefusals)
{
    const std::vector<UInt8> good = TwoObjectFile();
    {
        std::vector<UInt8> copy = good;
        SerializedFile file;
        LogCapture log;
        ASSERT_TRUE(OpenFromMemory(copy, file));
        EXPECT_EQ(log.Count(), 0u);
        ASSERT_EQ(file.GetObjectTable().size(), 2u);
        EXPECT_EQ(file.GetTargetPlatform(), 9);
        for (const SerializedObjectRecord& record : file.GetObjectTable())
            EXPECT_EQ(record.byteStart % 8, 0) << "objects start at multiples of 8";
    }

    struct Case
    {
        const char* name;
        std::function<void(std::vector<UInt8>&)> damage;
        const char* message;   // null: refused without a message
        std::string problem = {};  // why the header was refused (empty: the header was read)
    };
    const std::size_t secondRecord = kFirstRecordAt + 20;
    const std::string notOurs = "its header is not one of a serialized file this player reads ";
    const Case cases[] = {
        {"19 bytes", [](std::vector<UInt8>& b) { b.resize(19); }, nullptr, "it holds 19 bytes, fewer than a header's 20"},
        {"metadata size all ones", [](std::vector<UInt8>& b) { PutWord(b, 0, 0xFFFFFFFFu, true); }, nullptr, notOurs + "(format 9)"},
        {"version 1", [](std::vector<UInt8>& b) { PutWord(b, 8, 1, true); }, nullptr, notOurs + "(format 1)"},
        {"version 10", [](std::vector<UInt8>& b) { PutWord(b, 8, 10, true); }, nullptr, notOurs + "(format 10)"},
        // The older layout keeps the byte order and the metadata at the end; a size of 0 would
        // name the (size - 1) bytes after the end of the file.
        {"version 8 with metadata size 0",
            [](std::vector<UInt8>& b) {
                PutWord(b, 8, 8, true);
                PutWord(b, 0, 0, true);
            },
            nullptr, "its header gives no metadata"},
        {"version 8 with metadata size past the file",
            [](std::vector<UInt8>& b) {
                PutWord(b, 8, 8, true);
                PutWord(b, 0, UInt32(b.size() + 1), true);
            },
            nullptr, "its header gives more metadata than the file holds"},
        {"file size past the stream", [](std::vector<UInt8>& b) { PutWord(b, 4, UInt32(b.size() + 1), true); }, nullptr,
            "it is truncated: it holds " + std::to_string(good.size()) + " bytes where its header gives " + std::to_string(good.size() + 1)},
        {"data offset past the file size", [](std::vector<UInt8>& b) { PutWord(b, 12, UInt32(b.size() + 1), true); }, nullptr,
            "its header places the data beyond the end of the file"},
        {"byte order 2", [](std::vector<UInt8>& b) { b[16] = 2; }, nullptr, "its header gives an unknown byte order"},
        {"big-endian data", [](std::vector<UInt8>& b) { b[16] = 1; }, "big-endian"},
        {"build target 13", [](std::vector<UInt8>& b) { PutWord(b, kPlatformAt, 13); }, "File's Build target is: 13\n"},
        {"version string", [](std::vector<UInt8>& b) { b[kVersionStringAt + 6] = '2'; },
            "Expected version: 4.2.2f1. Actual version: 4.2.2f2."},
        {"version text after a newline", [](std::vector<UInt8>& b) { std::memcpy(&b[kVersionStringAt], "abcde\n2", 7); },
            "Invalid serialized file version"},
        {"type trees", [](std::vector<UInt8>& b) { PutWord(b, kTypeTreeFlagAt, 1); }, "contains typetrees"},
        // The flag is 0 or 1: bits flipped in it are a damaged header, not a file with type trees.
        {"type-tree flag with bits flipped", [](std::vector<UInt8>& b) { PutWord(b, kTypeTreeFlagAt, 0x5A3C0100); },
            "because it is corrupted"},
        {"object count beyond the metadata", [](std::vector<UInt8>& b) { PutWord(b, kObjectCountAt, 0x7FFFFFFF); },
            "because it is corrupted"},
        {"negative object count", [](std::vector<UInt8>& b) { PutWord(b, kObjectCountAt, 0xFFFFFFFFu); },
            "because it is corrupted"},
        {"external count beyond the metadata",
            [=](std::vector<UInt8>& b) { PutWord(b, secondRecord + 20, 0x10000000); }, "because it is corrupted"},
        {"object one byte past the data",
            [=](std::vector<UInt8>& b) {
                const UInt32 dataOffset = (UInt32(b[12]) << 24) | (UInt32(b[13]) << 16) | (UInt32(b[14]) << 8) | b[15];
                const UInt32 start = GetWord(b, secondRecord + 4) + dataOffset;
                PutWord(b, secondRecord + 8, UInt32(b.size()) - start + 1);
            },
            "because it is corrupted"},
        {"negative byte start", [=](std::vector<UInt8>& b) { PutWord(b, secondRecord + 4, 0x80000000u); },
            "because it is corrupted"},
        {"metadata cut inside the version string", [](std::vector<UInt8>& b) { PutWord(b, 0, 3, true); },
            "because it is corrupted"},
    };
    for (const Case& c : cases)
    {
        std::vector<UInt8> bytes = good;
        c.damage(bytes);
        SerializedFile file;
        LogCapture log;
        EXPECT_FALSE(OpenFromMemory(bytes, file)) << c.name;
        EXPECT_EQ(file.GetHeaderProblem(), c.problem) << c.name;
        if (c.message == nullptr)
        {
            EXPECT_EQ(log.Count(), 0u) << c.name;
        }
        else
        {
            EXPECT_EQ(log.CountContaining(c.message), 1u) << c.name;
            // Only a file that says it holds type trees is called one.
            const std::size_t typeTrees = std::string(c.message) == "contains typetrees" ? 1u : 0u;
            EXPECT_EQ(log.CountContaining("typetrees"), typeTrees) << c.name;
        }
    }
}

TEST_F(SerializedFileTest, VersionCheckAcceptsTheNewlineFormAndFilesWithoutObjects)
{
    std::vector<UInt8> bytes = TwoObjectFile();
    std::memcpy(&bytes[kVersionStringAt], "abcde\n1", 7);
    SerializedFile newlineFile;
    EXPECT_TRUE(OpenFromMemory(bytes, newlineFile));

    SerializedFileWriter writer("empty.assets");
    dynamic_array<UInt8> empty(kMemSerialization);
    ASSERT_TRUE(writer.WriteToBuffer(empty));
    std::vector<UInt8> emptyBytes = ToBytes(empty);
    emptyBytes[kVersionStringAt + 6] = '2';
    SerializedFile emptyFile;
    LogCapture log;
    EXPECT_TRUE(OpenFromMemory(emptyBytes, emptyFile));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(emptyFile.GetHighestLocalID(), 0);
}

TEST_F(SerializedFileTest, ObjectsAreReadWithTheByteCountCheckAndRemovedOnesAreNot)
{
    std::vector<UInt8> bytes = TwoObjectFile();
    // The first object claims four bytes more than its data holds (still inside the file).
    PutWord(bytes, kFirstRecordAt + 8, GetWord(bytes, kFirstRecordAt + 8) + 4);
    SerializedFile file;
    ASSERT_TRUE(OpenFromMemory(bytes, file));

    Object* object = nullptr;
    {
        LogCapture log;
        file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(log.CountContaining("Mismatched serialization in the builtin class 'TestAsset'."), 1u);
    }
    EXPECT_EQ(static_cast<TestAsset*>(object)->value, 11);
    EXPECT_EQ(static_cast<TestAsset*>(object)->text, "first");
    EXPECT_TRUE(object->IsPersistent());

    EXPECT_TRUE(file.IsAvailable(2));
    EXPECT_TRUE(file.MarkRemoved(2));
    EXPECT_FALSE(file.IsAvailable(2));
    EXPECT_FALSE(file.MarkRemoved(7));
    EXPECT_FALSE(file.IsAvailable(7));
    Object* removed = nullptr;
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, removed);
    EXPECT_EQ(removed, nullptr);
    std::vector<SInt32> ids;
    file.GetAllLocalIDs(ids);
    EXPECT_EQ(ids, std::vector<SInt32>{1});
}

TEST_F(SerializedFileTest, TwoFilesLoadWithReferencesAcrossThemAndWriteBackToTheSameBytes)
{
    TestAsset* a = MakeAsset("a", 1);
    TestAsset* b = MakeAsset("b", 2);
    TestAsset* shared = MakeAsset("shared", 3);
    a->strong = b;
    a->weak = shared;
    a->numbers = {5, 6, 7, 8, 9};
    shared->strong = a;
    // Every object has its identity before either file is written.
    SerializedFileWriter mainWriter("mainData");
    SerializedFileWriter sharedWriter("sharedassets0.assets");
    ASSERT_TRUE(mainWriter.AddObject(*b, 2));
    ASSERT_TRUE(mainWriter.AddObject(*a, 1));
    ASSERT_TRUE(sharedWriter.AddObject(*shared, 1));
    ASSERT_TRUE(mainWriter.WriteToFile("mainData"));
    ASSERT_TRUE(sharedWriter.WriteToFile("sharedassets0.assets"));
    DestroyAll();

    const std::vector<UInt8> mainBytes = ReadBytes(folder / "mainData");
    const std::string text(mainBytes.begin(), mainBytes.end());
    EXPECT_NE(text.find(std::string("\0sharedassets0.assets\0", 22)), std::string::npos)
        << "the external reference is the data-folder name";
    EXPECT_EQ(text.find(folder.Path()), std::string::npos);

    TestAsset* loadedA = Load("mainData", 1);
    ASSERT_NE(loadedA, nullptr);
    EXPECT_EQ(loadedA->GetInstanceID(), 2) << "the first file-backed ID";
    EXPECT_EQ(loadedA->lastAwakeMode, int(kDidLoadFromDisk));
    EXPECT_EQ(loadedA->numbers, (std::vector<SInt32>{5, 6, 7, 8, 9}));
    TestAsset* loadedB = dynamic_cast<TestAsset*>(loadedA->strong.GetObject());
    TestAsset* loadedShared = dynamic_cast<TestAsset*>(loadedA->weak.GetObject());
    ASSERT_NE(loadedB, nullptr);
    ASSERT_NE(loadedShared, nullptr);
    EXPECT_EQ(loadedB->text, "b");
    EXPECT_EQ(loadedShared->text, "shared");
    EXPECT_EQ(loadedShared->strong.GetObject(), loadedA) << "the reference back into mainData";
    EXPECT_EQ(manager->GetInstanceIDFromPathAndLocalID("SHAREDASSETS0.assets", 1), loadedShared->GetInstanceID());

    // Written again under another name, the same objects give the same bytes.
    ASSERT_TRUE(Write("mainData-copy", {{loadedA, 1}, {loadedB, 2}}));
    EXPECT_EQ(ReadBytes(folder / "mainData-copy"), mainBytes);
}

// A file handed over inside a larger stream (as the files of a downloaded bundle are) is read at
// its base; one the stream holds a byte short of its header's size is refused as truncated, not
// read on into the zeros past the stream's end.
TEST_F(SerializedFileTest, AFileAtABaseOffsetIsReadThereAndRefusedWhenCutShort)
{
    const std::vector<UInt8> good = TwoObjectFile();
    const std::size_t base = 100;
    std::vector<UInt8> stream(base, 0xEE);
    for (UInt8 byte : good)
        stream.push_back(byte);
    ASSERT_LT(stream.size(), std::size_t(kSerializedFileMemoryBlockSize)) << "the stream is one block";
    unsigned char* blocks[] = {stream.data()};

    struct Case
    {
        const char* name;
        std::size_t length;
        std::string problem;
    };
    const Case cases[] = {
        {"whole", stream.size(), ""},
        {"one byte short", stream.size() - 1,
            "it is truncated: it holds " + std::to_string(good.size() - 1) + " bytes where its header gives " +
                std::to_string(good.size())},
    };
    for (const Case& c : cases)
    {
        SerializedFile file;
        LogCapture log;
        EXPECT_EQ(file.InitializeFromMemory("memory", blocks, c.length, UInt32(base), kSerializedFileLoadFromSerializedFile),
            c.problem.empty()) << c.name;
        EXPECT_EQ(file.GetHeaderProblem(), c.problem) << c.name;
        EXPECT_EQ(log.Count(), 0u) << c.name;
        if (!c.problem.empty())
            continue;
        ASSERT_EQ(file.GetObjectTable().size(), 2u);
        Object* object = nullptr;
        file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(static_cast<TestAsset*>(object)->text, "second") << "the object's data is read at the base";
        EXPECT_EQ(static_cast<TestAsset*>(object)->numbers, (std::vector<SInt32>{1, 2, 3}));
        EXPECT_EQ(log.Count(), 0u);
    }
}

// An object whose read ran past its stored bytes is remembered as refused, by instance ID, so that
// what uses it says nothing more about the damage; a clean read of the same object takes the mark
// off, and no other object carries it.
TEST_F(SerializedFileTest, AnObjectReadPastItsBytesIsRefusedUntilItIsReadCleanly)
{
    std::vector<UInt8> good = TwoObjectFile();
    std::vector<UInt8> damaged = good;
    // The first object claims four bytes fewer than its data: its read runs past them.
    PutWord(damaged, kFirstRecordAt + 8, GetWord(damaged, kFirstRecordAt + 8) - 4);
    SerializedFile damagedFile;
    ASSERT_TRUE(OpenFromMemory(damaged, damagedFile));
    Object* object = nullptr;
    Object* other = nullptr;
    {
        LogCapture log;
        damagedFile.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
        damagedFile.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, other);
        EXPECT_EQ(log.CountContaining("is corrupted!"), 1u);
    }
    ASSERT_NE(object, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(IsStoredDataRefused(object->GetInstanceID()));
    EXPECT_FALSE(IsStoredDataRefused(other->GetInstanceID()));

    SerializedFile goodFile;
    ASSERT_TRUE(OpenFromMemory(good, goodFile));
    goodFile.ReadObject(1, object->GetInstanceID(), kCreateObjectDefault, true, nullptr, object);
    EXPECT_FALSE(IsStoredDataRefused(object->GetInstanceID()));
    EXPECT_EQ(static_cast<TestAsset*>(object)->text, "first");
}
