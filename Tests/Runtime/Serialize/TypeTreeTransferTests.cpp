/*
 * Builds type trees by running a type's own Transfer method through a TypeTreeTransfer, then
 * compares the nodes with tables of expected type, index, size, flags and offset. A root node is
 * opened by hand, each transferred field adds a node below it, and the root is closed again before
 * the tree is read. The same Transfer method also writes the bytes that some tests compare, so
 * tree and data are checked against one description. Offsets are measured from the live object,
 * which makes the tables independent of the compiler's layout.
 */
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

#include "Runtime/BaseClasses/PPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Stands in for the pointed-to class: its name is what makes the link's node type read
    // PPtr<GameObject>.
    struct FakeGameObject
    {
        static const char* GetClassStringStatic() { return "GameObject"; }
    };

    // Transfers like Behaviour: the component's game-object link, then the enabled byte.
    class TransferTestBehaviour
    {
    public:
        virtual ~TransferTestBehaviour() {}
        static const char* GetTypeString() { return "Behaviour"; }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // A copy within memory leaves the link out, which also moves the number of every later
            // field down by one.
            if (!transfer.IsInMemoryCopy())
                transfer.Transfer(m_GameObject, "m_GameObject", kHiddenField | kStrongReference | kGameObjectLink);
            transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField | kShowAsCheckBox);
            // Pads the written data to a multiple of four after the single enabled byte; the node
            // sizes do not include this padding.
            transfer.Align();
        }

        void BuildTypeTree(TypeTree& tree, UInt32 flags)
        {
            TypeTreeTransfer transfer(tree, flags, this, sizeof(*this));
            // The root has no field around it to open it, so it is begun here at offset 0 and must
            // be matched by the EndTransfer below.
            transfer.BeginTransfer("Base", GetTypeString(), reinterpret_cast<char*>(this), 0);
            Transfer(transfer);
            transfer.EndTransfer();
        }

        // Distance in bytes from the start of the object, the same measure the tree keeps in
        // m_ByteOffset.
        SInt32 OffsetOf(const void* field) const
        {
            return SInt32(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
        }

        PPtr<FakeGameObject> m_GameObject;
        UInt8 m_Enabled = 1;
    };

    // One row of an expected tree. The path is made of field names joined by slashes, with an
    // empty path for the root. A size of -1 marks a node of variable length, and an offset of -1
    // one without a fixed place in the object.
    struct ExpectedNode
    {
        const char* path;
        const char* type;
        SInt32 index;
        SInt32 byteSize;
        UInt32 metaFlags;
        SInt32 byteOffset;
    };

    // Looks at the listed nodes only, so an extra node goes unnoticed unless the caller also
    // compares CountNodes. A missing node ends the check at that row, because the null pointer
    // could not be read.
    void ExpectNodes(const TypeTree& tree, const std::vector<ExpectedNode>& expected)
    {
        for (const ExpectedNode& e : expected)
        {
            SCOPED_TRACE(e.path);
            const TypeTree* node = FindTypeTreeNode(tree, e.path);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->m_Type.View(), e.type);
            EXPECT_EQ(node->m_Index, e.index);
            EXPECT_EQ(node->m_ByteSize, e.byteSize);
            EXPECT_EQ(node->m_MetaFlag, e.metaFlags);
            EXPECT_EQ(node->m_ByteOffset, e.byteOffset);
        }
    }

    // Counts the node itself and everything below it, so a tree without children gives 1.
    int CountNodes(const TypeTree& tree)
    {
        int count = 1;
        for (const TypeTree& child : tree.m_Children)
            count += CountNodes(child);
        return count;
    }
}

TEST(TypeTreeTransfer, BehaviourTree)
{
    TransferTestBehaviour behaviour;
    TypeTree tree;
    behaviour.BuildTypeTree(tree, 0);
    EXPECT_EQ(tree.m_Name.View(), "Base");
    EXPECT_EQ(tree.m_Father, nullptr);
    // The root's 9 bytes are the link's two 4-byte integers plus the enabled byte.
    ExpectNodes(tree, {
        {"", "Behaviour", 0, 9, 0x8000, 0},
        {"m_GameObject", "PPtr<GameObject>", 1, 8, 0x10041, behaviour.OffsetOf(&behaviour.m_GameObject)},
        {"m_GameObject/m_FileID", "SInt32", 2, 4, 0x10041, -1},
        {"m_GameObject/m_PathID", "SInt32", 3, 4, 0x10041, -1},
        {"m_Enabled", "UInt8", 4, 1, 0x4101, behaviour.OffsetOf(&behaviour.m_Enabled)},
    });
    EXPECT_EQ(CountNodes(tree), 5);
    EXPECT_EQ(tree.m_Children.front().m_Father, &tree);

    behaviour.m_GameObject.SetInstanceID(-12);
    dynamic_array<UInt8> buffer = WriteToBuffer(behaviour);
    // The instance ID -12 fills the first integer as F4 FF FF FF, low byte first, and the second
    // is 0. The enabled byte then gets three bytes of padding, 12 bytes in all.
    EXPECT_EQ(ToBytes(buffer), (std::vector<UInt8>{0xF4, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(TypeTreeTransfer, BehaviourTreeForInMemoryCopies)
{
    TransferTestBehaviour behaviour;
    TypeTree tree;
    behaviour.BuildTypeTree(tree, kInMemoryObjectCopy);
    ExpectNodes(tree, {
        {"", "Behaviour", 0, 1, 0x8000, 0},
        {"m_Enabled", "UInt8", 1, 1, 0x4101, behaviour.OffsetOf(&behaviour.m_Enabled)},
    });
    EXPECT_EQ(CountNodes(tree), 2);
    // One enabled byte and three of padding.
    EXPECT_EQ(WriteToBuffer(behaviour, kInMemoryObjectCopy).size(), 4u);
}

namespace
{
    // Fields of 1, 2 and 8 bytes: the tree gives their sum, 11, and leaves out the gaps the
    // compiler puts between them in memory.
    struct Scalars
    {
        bool a = false;
        UInt16 b = 0;
        double c = 0;
        DECLARE_TRANSFER_TYPE(Scalars)
        {
            transfer.Transfer(a, "a");
            transfer.Transfer(b, "b");
            transfer.Transfer(c, "c");
        }
    };

    // Puts the different node shapes into one tree: a nested structure, an array, a string, a
    // local value, an unnumbered field and a blob.
    struct Mixed
    {
        Scalars scalars;
        std::vector<SInt32> values;
        std::string name;
        SInt32 hidden = 0;
        SInt32 after = 0;
        DECLARE_TRANSFER_TYPE(Mixed)
        {
            transfer.Align(); // before any field: changes nothing
            transfer.Transfer(scalars, "scalars");
            transfer.Transfer(values, "values");
            transfer.Transfer(name, "name");
            // Sets the version of the enclosing structure's node, here the root, even though
            // several fields have already been transferred.
            transfer.SetVersion(3);
            // A local variable lies outside the object, so its node is expected to have offset -1.
            SInt32 temporary = 0;
            transfer.Transfer(temporary, "temporary");
            transfer.Transfer(hidden, "hidden", kDontNumberInTypeTree);
            transfer.Transfer(after, "after");
            unsigned size = 0;
            // The size and the bytes of a blob are transferred by two calls that belong together;
            // BuildMixed checks that no second half is still pending.
            transfer.TransferTypeless(&size, "blob");
            transfer.TransferTypelessData(size, nullptr);
        }
    };

    TypeTree BuildMixed(Mixed& mixed, UInt32 flags)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(tree, flags, &mixed, sizeof(mixed));
        transfer.BeginTransfer("Base", "Mixed", reinterpret_cast<char*>(&mixed), 0);
        mixed.Transfer(transfer);
        transfer.EndTransfer();
        // After the root is ended no node may still be open, which shows that each begun transfer
        // was also ended.
        EXPECT_EQ(transfer.GetActiveNode(), nullptr);
        EXPECT_FALSE(transfer.IsTypelessDataPending());
        return tree;
    }
}

TEST(TypeTreeTransfer, NodesOfStructuresArraysStringsAndBlobs)
{
    Mixed mixed;
    TypeTree tree = BuildMixed(mixed, 0);
    const auto offset = [&](const void* p) { return SInt32(static_cast<const char*>(p) - reinterpret_cast<const char*>(&mixed)); };
    // One child of variable length makes its parents variable too: the array in values gives -1
    // for values and for the root, while scalars keeps its 11. Array nodes and their elements have
    // offset -1, because the elements are not stored inside the object itself.
    ExpectNodes(tree, {
        {"", "Mixed", 0, -1, 0x8000, 0},
        {"scalars", "Scalars", 1, 11, 0, offset(&mixed.scalars)},
        {"scalars/a", "bool", 2, 1, 0, offset(&mixed.scalars.a)},
        {"scalars/b", "UInt16", 3, 2, 0, offset(&mixed.scalars.b)},
        {"scalars/c", "double", 4, 8, 0, offset(&mixed.scalars.c)},
        {"values", "vector", 5, -1, 0, offset(&mixed.values)},
        {"values/Array", "Array", 6, -1, 0, -1},
        {"values/Array/size", "SInt32", 7, 4, 0, -1},
        {"values/Array/data", "SInt32", 8, 4, 0, -1},
        {"name", "string", 9, -1, 0x8000, offset(&mixed.name)},
        {"name/Array", "Array", 10, -1, 0x4001, -1},
        {"name/Array/size", "SInt32", 11, 4, 0x1, -1},
        {"name/Array/data", "char", 12, 1, 0x1, -1},
        {"temporary", "SInt32", 13, 4, 0, -1},
        {"hidden", "SInt32", 14, 4, 0x1000, offset(&mixed.hidden)},
        {"after", "SInt32", 15, 4, 0, offset(&mixed.after)},
        {"blob", "TypelessData", 16, -1, 0x4000, -1},
        {"blob/size", "SInt32", 17, 4, 0, -1},
        {"blob/data", "UInt8", 18, 1, 0, -1},
    });
    EXPECT_EQ(tree.m_Version, 3);
    EXPECT_EQ(FindTypeTreeNode(tree, "values/Array")->m_IsArray, 1);
    EXPECT_EQ(FindTypeTreeNode(tree, "values")->m_IsArray, 0);
}

TEST(TypeTreeTransfer, UnnumberedFieldsTakeNoIndex)
{
    Mixed mixed;
    TypeTree tree = BuildMixed(mixed, kSkipUnnumberedFields);
    EXPECT_EQ(FindTypeTreeNode(tree, "hidden")->m_Index, -1);
    // temporary holds 13 and hidden takes no number, so after gets 14 where the numbered tree gave
    // it 15.
    EXPECT_EQ(FindTypeTreeNode(tree, "after")->m_Index, 14) << "the next field takes the number";
}

TEST(TypeTreeTransfer, CopiesKeepTheirOwnFathers)
{
    Mixed mixed;
    TypeTree tree = BuildMixed(mixed, 0);
    TypeTree copy = tree;
    EXPECT_EQ(TypeTreeToString(copy), TypeTreeToString(tree));
    const TypeTree* data = FindTypeTreeNode(copy, "name/Array/data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Father, FindTypeTreeNode(copy, "name/Array"));
    // Three steps up from data pass through Array and name to the root, which must be the copy's
    // own and not that of the source tree.
    EXPECT_EQ(data->m_Father->m_Father->m_Father, &copy);
}
