/*
 * Checks the binary stored form from three sides: a round trip through a structure with many kinds
 * of field, a table of exact bytes, and damaged or boundary input. The test structures list their
 * fields in one Transfer template that serves both directions, so the order of the calls is the
 * stored order. LogCapture counts messages, which lets a test demand silence for good data and
 * exactly one report for corrupt data. The readers also return how far they got, so a field read
 * with the wrong width shows up even when its value looks right.
 */
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include "Runtime/Utilities/EngineString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
    // A reference field as the object model declares them: the family sees only the ID.
    struct TestRef
    {
        SInt32 id = 0;
        static const char* GetTypeString() { return "PPtr<Object>"; }
        SInt32 GetInstanceID() const { return id; }
        void SetInstanceID(SInt32 value) { id = value; }
        // Hands the whole reference to the transfer, which decides how the ID is stored. The
        // layout table below shows that the bytes depend on the flags.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
        bool operator==(const TestRef& other) const { return id == other.id; }
    };

    // Takes at least 8 bytes when stored: 2 for a, 2 for b and 4 for the count of names. The tests
    // on structure arrays count on this figure, so a new field here changes their numbers.
    struct Nested
    {
        SInt16 a = 0;
        UInt16 b = 0;
        std::vector<std::string> names;
        DECLARE_TRANSFER_TYPE(Nested)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
            transfer.Transfer(names, "names");
        }
        bool operator==(const Nested& o) const { return a == o.a && b == o.b && names == o.names; }
    };

    // The negative value shows that the sign survives storage as a 32-bit integer.
    enum TestEnum : SInt32 { kEnumA = 3, kEnumB = -7 };

    // One field of every kind the families handle.
    struct AllKinds
    {
        bool flag = false;
        UInt8 byte = 0;
        SInt32 integer = 0;
        UInt32 unsignedInteger = 0;
        float real = 0;
        double precise = 0;
        unsigned long long wide = 0;
        TestEnum enumeration = kEnumA;
        std::string text;
        EngineString engineText;
        std::vector<SInt32> integers;
        std::vector<UInt8> bytes;
        dynamic_array<float> floats;
        std::vector<Nested> nested;
        std::map<std::string, SInt32> table;
        std::multimap<SInt32, std::string> multi;
        std::pair<SInt32, std::string> couple;
        TestRef reference;
        std::vector<TestRef> references;
        std::vector<UInt8> blob;

        DECLARE_TRANSFER_TYPE(AllKinds)
        {
            transfer.Transfer(flag, "flag");
            transfer.Transfer(byte, "byte");
            // The bool and the byte fill two bytes, so this adds two of padding and the integer
            // starts at offset 4.
            transfer.Align();
            transfer.Transfer(integer, "integer");
            transfer.Transfer(unsignedInteger, "unsignedInteger");
            transfer.Transfer(real, "real");
            transfer.Transfer(precise, "precise");
            transfer.Transfer(wide, "wide");
            transfer.Transfer(enumeration, "enumeration");
            transfer.Transfer(text, "text");
            transfer.Transfer(engineText, "engineText");
            transfer.Transfer(integers, "integers");
            transfer.Transfer(bytes, "bytes");
            transfer.Transfer(floats, "floats");
            transfer.Transfer(nested, "nested");
            transfer.Transfer(table, "table");
            transfer.Transfer(multi, "multi");
            transfer.Transfer(couple, "couple");
            transfer.Transfer(reference, "reference");
            transfer.Transfer(references, "references");
            // The count is stored ahead of the bytes. When reading, TransferTypeless replaces it
            // with the stored one, and the blob must be resized before TransferTypelessData fills
            // its memory. When writing, the blob keeps its size.
            unsigned size = unsigned(blob.size());
            transfer.TransferTypeless(&size, "blob");
            if (transfer.IsReading())
                blob.resize(size);
            transfer.TransferTypelessData(size, blob.data());
        }
    };

    // Gives each field of AllKinds a value other than its default, so a field that the reader
    // skipped cannot compare equal by chance.
    AllKinds MakeFilled()
    {
        AllKinds v;
        v.flag = true;
        v.byte = 0xAB;
        v.integer = -123456;
        v.unsignedInteger = 0xDEADBEEF;
        v.real = 1.5f;
        v.precise = -2.25e100;
        v.wide = 0x0102030405060708ull;
        v.enumeration = kEnumB;
        v.text = "hello";
        v.engineText = "engine";
        v.integers = {1, -2, 3};
        v.bytes = {9, 8, 7, 6, 5};
        v.floats.push_back(0.5f);
        v.floats.push_back(-4.0f);
        v.nested.resize(2);
        v.nested[0].a = -5;
        // The lengths 1, 0 and 2 need 3, 0 and 2 bytes of padding, so the names cover an empty
        // string between two padded ones.
        v.nested[0].names = {"x", "", "yz"};
        v.nested[1].b = 65535;
        v.table = {{"b", 2}, {"a", 1}};
        // The multimap sorts key 0 to the front and keeps "first" before "second" under key 1.
        // That order must come back after reading.
        v.multi = {{1, "first"}, {1, "second"}, {0, "zero"}};
        v.couple = {42, "answer"};
        v.reference.id = -12;
        v.references = {TestRef{-14}, TestRef{0}};
        v.blob = {1, 2, 3, 4, 5, 6, 7};
        return v;
    }
}

TEST(BinaryTransfer, EveryFieldKindSurvivesAWriteAndARead)
{
    AllKinds source = MakeFilled();
    dynamic_array<UInt8> buffer = WriteToBuffer(source);
    // The 7-byte blob comes last, so the size is a multiple of 4 only if its one byte of padding
    // was written.
    ASSERT_EQ(buffer.size() % 4, 0u) << "the body ends aligned";

    LogCapture log;
    AllKinds copy;
    // The reader must use up exactly what the writer produced. A smaller or larger figure would
    // mean that the two sides disagree about some field's width or padding.
    EXPECT_EQ(ReadFromBuffer(copy, buffer), buffer.size());
    EXPECT_EQ(log.Count(), 0u);

    EXPECT_EQ(copy.flag, source.flag);
    EXPECT_EQ(copy.byte, source.byte);
    EXPECT_EQ(copy.integer, source.integer);
    EXPECT_EQ(copy.unsignedInteger, source.unsignedInteger);
    EXPECT_EQ(copy.real, source.real);
    EXPECT_EQ(copy.precise, source.precise);
    EXPECT_EQ(copy.wide, source.wide);
    EXPECT_EQ(copy.enumeration, source.enumeration);
    EXPECT_EQ(copy.text, source.text);
    EXPECT_EQ(copy.engineText, source.engineText.View());
    EXPECT_EQ(copy.integers, source.integers);
    EXPECT_EQ(copy.bytes, source.bytes);
    EXPECT_EQ(std::vector<float>(copy.floats.begin(), copy.floats.end()),
        std::vector<float>(source.floats.begin(), source.floats.end()));
    EXPECT_EQ(copy.nested, source.nested);
    EXPECT_EQ(copy.table, source.table);
    EXPECT_EQ(copy.multi, source.multi) << "equal keys keep their stored order";
    EXPECT_EQ(copy.couple, source.couple);
    EXPECT_EQ(copy.reference, source.reference);
    EXPECT_EQ(copy.references, source.references);
    EXPECT_EQ(copy.blob, source.blob);
}

namespace
{
    // A body given as a function, for the layout table below.
    struct Body
    {
        // A std::function needs one fixed parameter type, so each direction has its own.
        std::function<void(BinaryWriteTransfer&)> write;
        std::function<void(BinaryReadTransfer&)> read;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The choice has to be made at compile time: with a plain if, both calls would be
            // compiled for each transfer type, and write does not accept a reader.
            if constexpr (TransferFunction::IsWriting())
                write(transfer);
            else
                read(transfer);
        }
    };

    // Wraps one generic lambda for both directions. When reading, its local variables already hold
    // the expected values and are then dropped, so such a case checks the bytes written and the
    // number read, but not the values read. Cases that must check values build a Body by hand.
    template<class F>
    Body Both(F f)
    {
        return Body{[f](BinaryWriteTransfer& t) { f(t); }, [f](BinaryReadTransfer& t) { f(t); }};
    }
}

// The stored layout: little-endian, natural sizes, padding only where the body aligns.
TEST(BinaryTransfer, LayoutIsLittleEndianWithAlignmentOnlyWhereAsked)
{
    struct Case
    {
        const char* name;
        Body body;
        // Passed to both the write and the read, since a reference is stored differently with file
        // references.
        UInt32 flags;
        std::vector<UInt8> bytes;
    };
    // Two rows traced: the strings "a" and "bc" give the count 2, then length 1 with one character
    // and 3 padding bytes, then length 2 with two characters and 2 padding bytes, 20 bytes in all.
    // The reference -12 is 0xFFFFFFF4, stored as F4 FF FF FF and followed by four zero bytes. With
    // file references the same ID belongs to no file and is stored as zeros, so reading replaces
    // the 5 that was there with 0.
    const std::vector<Case> cases = {
        {"three bytes then Align",
            Both([](auto& t) { UInt8 a = 1, b = 2, c = 3; t.Transfer(a, "a"); t.Transfer(b, "b"); t.Transfer(c, "c"); t.Align(); }),
            0, {1, 2, 3, 0}},
        {"no Align, no padding",
            Both([](auto& t) { UInt8 a = 1; SInt16 s = 0x0203; t.Transfer(a, "a"); t.Transfer(s, "s"); }),
            0, {1, 3, 2}},
        {"byte order of SInt32, UInt16, float",
            Both([](auto& t) { SInt32 i = 0x01020304; UInt16 u = 0xA1B2; float f = 1.0f; t.Transfer(i, "i"); t.Transfer(u, "u"); t.Transfer(f, "f"); }),
            0, {4, 3, 2, 1, 0xB2, 0xA1, 0, 0, 0x80, 0x3F}},
        {"empty string is four zero bytes",
            Both([](auto& t) { std::string s; t.Transfer(s, "s"); }),
            0, {0, 0, 0, 0}},
        {"string is length, characters, padding",
            Both([](auto& t) { std::string s = "abcde"; t.Transfer(s, "s"); }),
            0, {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
        {"vector of strings aligns after each string",
            Both([](auto& t) { std::vector<std::string> v = {"a", "bc"}; t.Transfer(v, "v"); }),
            0, {2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 'b', 'c', 0, 0}},
        {"byte array aligns after its data",
            Both([](auto& t) { std::vector<UInt8> v = {7, 8, 9}; t.Transfer(v, "v"); }),
            0, {3, 0, 0, 0, 7, 8, 9, 0}},
        {"array of SInt16 does not align",
            Both([](auto& t) { std::vector<SInt16> v = {-1}; t.Transfer(v, "v"); }),
            0, {1, 0, 0, 0, 0xFF, 0xFF}},
        {"empty typeless blob is its count only",
            Both([](auto& t) { unsigned n = 0; t.TransferTypeless(&n, "blob"); t.TransferTypelessData(n, nullptr); }),
            0, {0, 0, 0, 0}},
        {"typeless blob is count, bytes, padding",
            Body{[](BinaryWriteTransfer& t) { unsigned n = 2; UInt8 d[2] = {5, 6}; t.TransferTypeless(&n, "blob"); t.TransferTypelessData(n, d); },
                 [](BinaryReadTransfer& t) { unsigned n = 0; t.TransferTypeless(&n, "blob"); UInt8 d[2] = {}; t.TransferTypelessData(n, d);
                     // The array starts zeroed and the count starts at 0, so these values can only
                     // have come from the stored bytes.
                     EXPECT_EQ(n, 2u); EXPECT_EQ(d[0], 5); EXPECT_EQ(d[1], 6); }},
            0, {2, 0, 0, 0, 5, 6, 0, 0}},
        {"reference to 0 with file references",
            Both([](auto& t) { TestRef r; t.Transfer(r, "r"); }),
            kReadWriteFromSerializedFile, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"reference to 0 without file references",
            Both([](auto& t) { TestRef r; t.Transfer(r, "r"); }),
            0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"reference without file references stores the instance ID",
            Body{[](BinaryWriteTransfer& t) { TestRef r{-12}; t.Transfer(r, "r"); },
                 [](BinaryReadTransfer& t) { TestRef r; t.Transfer(r, "r"); EXPECT_EQ(r.id, -12); }},
            0, {0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"reference into no file with file references is (0, 0)",
            Body{[](BinaryWriteTransfer& t) { TestRef r{-12}; t.Transfer(r, "r"); },
                 [](BinaryReadTransfer& t) { TestRef r{5}; t.Transfer(r, "r"); EXPECT_EQ(r.id, 0); }},
            kReadWriteFromSerializedFile, {0, 0, 0, 0, 0, 0, 0, 0}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table is const while Body::Transfer is not, so the case is copied first.
        Body body = c.body;
        dynamic_array<UInt8> buffer = WriteToBuffer(body, c.flags);
        EXPECT_EQ(ToBytes(buffer), c.bytes);
        LogCapture log;
        EXPECT_EQ(ReadFromBuffer(body, buffer, c.flags), c.bytes.size()) << "reading consumes what was written";
        EXPECT_EQ(log.Count(), 0u);
    }
}

TEST(BinaryTransfer, AlignFollowsTheAbsoluteStreamPosition)
{
    // An object that starts 2 bytes into its source: one byte then Align ends at position 4.
    const UInt8 data[8] = {0xEE, 0xEE, 0x11, 0xEE, 0x22, 0, 0, 0};
    MemoryCacheReader reader(data, sizeof(data));
    BinaryReadTransfer transfer;
    // The object starts at position 2. Its first byte ends at 3 and Align moves to 4, where 0x22
    // lies. Alignment counted from the object's start would move to 6 and read 0. The result of
    // EndReading, 5, is likewise a position in the source and not a length.
    transfer.SetCachedReader(reader, 2, 6);
    UInt8 first = 0;
    UInt8 second = 0;
    transfer.Transfer(first, "first");
    transfer.Align();
    transfer.Transfer(second, "second");
    EXPECT_EQ(first, 0x11);
    EXPECT_EQ(second, 0x22);
    EXPECT_EQ(transfer.EndReading(), 5u);
}

// Counts read from the data never make the reader allocate more than the data can hold.
TEST(BinaryTransfer, CountsBeyondTheRemainingBytesAreCorruptionAndReadNothing)
{
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
        std::function<std::size_t(BinaryReadTransfer&)> read; // returns the element count it got
    };
    // Each count asks for more than follows it: 0x7FFFFFFF floats with 4 bytes left, -2 elements,
    // 9 characters with 2 left, 0x00100000 structures with 4 bytes left, 65535 map entries with
    // none, and 64 blob bytes with 1 left. The blob case starts n at 7, so a result of 0 proves
    // that the refused count was cleared and not merely left alone.
    const std::vector<Case> cases = {
        {"huge float array", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4},
            [](BinaryReadTransfer& t) { std::vector<float> v; t.Transfer(v, "v"); return v.size(); }},
        {"negative count", {0xFE, 0xFF, 0xFF, 0xFF},
            [](BinaryReadTransfer& t) { dynamic_array<SInt32> v; t.Transfer(v, "v"); return v.size(); }},
        {"string longer than the data", {9, 0, 0, 0, 'a', 'b'},
            [](BinaryReadTransfer& t) { std::string s; t.Transfer(s, "s"); return s.size(); }},
        {"count of structures above the byte count", {0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0},
            [](BinaryReadTransfer& t) { std::vector<Nested> v; t.Transfer(v, "v"); return v.size(); }},
        {"map count", {0xFF, 0xFF, 0x00, 0x00},
            [](BinaryReadTransfer& t) { std::map<SInt32, SInt32> m; t.Transfer(m, "m"); return m.size(); }},
        {"typeless blob", {0x40, 0, 0, 0, 1},
            [](BinaryReadTransfer& t) { unsigned n = 7; t.TransferTypeless(&n, "b"); t.TransferTypelessData(n, nullptr); return std::size_t(n); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        MemoryCacheReader reader(c.bytes.data(), c.bytes.size());
        BinaryReadTransfer transfer;
        transfer.SetCachedReader(reader, 0, c.bytes.size());
        EXPECT_EQ(c.read(transfer), 0u);
        // A refused count also puts the reader past its end, so the damage stays visible to the
        // caller after the field.
        EXPECT_TRUE(transfer.GetCachedReader().IsPastEnd());
        // One report for each damaged field, however many elements the count claimed.
        EXPECT_EQ(log.CountContaining("is corrupted!"), 1u);
    }
}

TEST(BinaryTransfer, AnExactCountAtTheEndOfTheDataIsAccepted)
{
    // The count 2 needs 8 bytes and exactly 8 follow. This is the largest count that the limit
    // allows, so a check that was off by one would refuse it.
    const UInt8 bytes[12] = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    LogCapture log;
    std::vector<SInt32> v;
    // The holder refers to v and does not copy it, which is why v can be compared after the read.
    OneField<std::vector<SInt32>> holder{v};
    EXPECT_EQ(ReadFromBytes(holder, bytes, sizeof(bytes)), 12u);
    EXPECT_EQ(v, (std::vector<SInt32>{1, 2}));
    EXPECT_EQ(log.Count(), 0u);
}

TEST(BinaryTransfer, StructureArraysGrowOnlyWithTheBytesRead)
{
    // A count of 1000 with 1000 bytes behind it: each element takes at least 8 of them, so the
    // data runs out after 125 elements and the array stops there.
    std::vector<UInt8> bytes(4 + 1000, 0);
    // 0x03E8 is 1000, stored with the low byte first. It does not exceed the 1000 bytes that
    // follow, so the count itself is accepted and only reading the elements reveals the shortage.
    bytes[0] = 0xE8;
    bytes[1] = 0x03;
    LogCapture log;
    std::vector<Nested> v;
    OneField<std::vector<Nested>> holder{v};
    ReadFromBytes(holder, bytes.data(), bytes.size());
    // Both 125 and 126 pass, so the test leaves open whether the element whose read ran out of
    // data stays in the array.
    EXPECT_LE(v.size(), 126u);
    EXPECT_GE(v.size(), 125u);
    EXPECT_EQ(log.CountContaining("is corrupted!"), 1u);

    // Elements already in the array are read in place.
    const UInt8 two[20] = {2, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 3, 0, 4, 0, 0, 0, 0, 0};
    // Five elements shrink to the stored two. The 20 bytes are the count and two elements of 8
    // bytes each, both with an empty list of names.
    std::vector<Nested> existing(5);
    OneField<std::vector<Nested>> again{existing};
    EXPECT_EQ(ReadFromBytes(again, two, sizeof(two)), sizeof(two));
    ASSERT_EQ(existing.size(), 2u);
    EXPECT_EQ(existing[1].a, 3);
    EXPECT_EQ(existing[1].b, 4);
}
