/*
 * Runs PPtrRemapTransfer over a nest of structs that hold references directly, in a member struct,
 * in a vector and as map values. For each reference the transfer hands the old ID and the meta
 * flags in force to a functor, which records them and answers from a table; the answer is stored
 * only if the transfer was built to write back. A last test reads a reference from raw bytes, with
 * and without the flag for serialized files.
 */
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // A class name is all that PPtr needs from its target in these tests; no object is ever
    // created.
    struct FakeTarget
    {
        static const char* GetClassStringStatic() { return "Object"; }
    };
    typedef PPtr<FakeTarget> Ref;

    // Records every call and maps IDs by a table (unknown IDs stay).
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        SInt32 GenerateInstanceID(SInt32 oldInstanceID, UInt32 metaFlags) override
        {
            // The call is recorded before the lookup, so IDs without a table entry show up too.
            calls.push_back({oldInstanceID, metaFlags});
            auto it = table.find(oldInstanceID);
            return it == table.end() ? oldInstanceID : it->second;
        }
        std::map<SInt32, SInt32> table;
        std::vector<std::pair<SInt32, UInt32>> calls;
    };

    struct Part
    {
        Ref inner;
        SInt32 plain = 0;
        DECLARE_TRANSFER_TYPE(Part)
        {
            transfer.Transfer(plain, "plain");
            transfer.Transfer(inner, "inner", kDebugOnlyField);
        }
    };

    struct Holder
    {
        // The number, the text and the floats hold no references and must cause no functor call.
        SInt32 number = 7;
        std::string text = "text";
        std::vector<float> floats = {1, 2};
        Ref single;
        Part part;
        std::vector<Ref> many;
        std::map<SInt32, Ref> byKey;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(number, "number");
            transfer.Transfer(text, "text");
            transfer.Transfer(floats, "floats");
            transfer.Transfer(single, "single", kStrongReference);
            transfer.Transfer(part, "part", kHiddenField);
            transfer.Transfer(many, "many", kGameObjectLink);
            transfer.Transfer(byKey, "byKey");
        }
    };

    // Gives each reference an ID of its own, so a recorded call tells which member it came from.
    Holder MakeHolder()
    {
        Holder h;
        h.single.SetInstanceID(-12);
        h.part.inner.SetInstanceID(-14);
        h.many = {Ref(-16, 0), Ref(-18, 0)};
        h.byKey[5] = Ref(-20, 0);
        return h;
    }
}

TEST(PPtrRemapTransfer, VisitsEveryReferenceWithTheMetaFlagsInForce)
{
    Holder holder = MakeHolder();
    RecordingFunctor functor;
    // -16 is left out of the table, so the first element of many must come back unchanged.
    functor.table = {{-12, 2}, {-14, 4}, {-18, 6}, {-20, 8}};
    PPtrRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    holder.Transfer(transfer);

    // The calls follow the order of the members. Flags add up on the way in: the reference inside
    // part has its own flag and that of part. Elements of many take over the vector's flag, and
    // byKey was transferred without one.
    const std::vector<std::pair<SInt32, UInt32>> expected = {
        {-12, kStrongReference},
        {-14, kHiddenField | kDebugOnlyField},
        {-16, kGameObjectLink},
        {-18, kGameObjectLink},
        {-20, 0},
    };
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(holder.single.GetInstanceID(), 2);
    EXPECT_EQ(holder.part.inner.GetInstanceID(), 4);
    EXPECT_EQ(holder.many[0].GetInstanceID(), -16);
    EXPECT_EQ(holder.many[1].GetInstanceID(), 6);
    EXPECT_EQ(holder.byKey[5].GetInstanceID(), 8);
    EXPECT_EQ(holder.number, 7);
    EXPECT_EQ(transfer.GetMetaFlags(), 0u) << "every push was popped";
}

TEST(PPtrRemapTransfer, WithoutWriteBackOnlyLooks)
{
    Holder holder = MakeHolder();
    RecordingFunctor functor;
    functor.table = {{-12, 2}, {-14, 4}};
    PPtrRemapTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    holder.Transfer(transfer);
    // The functor is still asked about all five references; just its answers are dropped.
    EXPECT_EQ(functor.calls.size(), 5u);
    EXPECT_EQ(holder.single.GetInstanceID(), -12);
    EXPECT_EQ(holder.part.inner.GetInstanceID(), -14);
}

TEST(PPtrRemapTransfer, MetaFlagStackOrsPushedFlags)
{
    PPtrRemapTransfer transfer(0, true);
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
    transfer.PushMetaFlag(0x40);
    transfer.PushMetaFlag(0x1);
    EXPECT_EQ(transfer.GetMetaFlags(), 0x41u);
    // Popping takes back the latest push alone: 0x40 | 0x1 = 0x41 becomes 0x40 again.
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0x40u);
    transfer.PopMetaFlag();
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

TEST(ObjectReferences, FileReferencesIntoNoFileReadAsNoObject)
{
    // No persistent manager exists in this build: every stored reference names no file.
    ASSERT_EQ(GetPersistentManagerPtr(), nullptr);
    const UInt8 stored[8] = {1, 0, 0, 0, 7, 0, 0, 0}; // (file ID 1, path ID 7)
    // The ID starts at -40, so the 0 expected below must have been written by the read.
    Ref read(-40, 0);
    // The field refers to read itself, which is why each result can be checked there.
    OneField<Ref> one{read};
    EXPECT_EQ(ReadFromBytes(one, stored, sizeof(stored), kReadWriteFromSerializedFile), 8u);
    EXPECT_EQ(read.GetInstanceID(), 0);

    EXPECT_EQ(ReadFromBytes(one, stored, sizeof(stored), 0), 8u);
    EXPECT_EQ(read.GetInstanceID(), 1) << "without file references the first word is the instance ID";
}
