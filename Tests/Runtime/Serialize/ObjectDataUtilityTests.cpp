// Copying object data, type-tree queries and the reference collector.

#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

using namespace PersistentTest;

namespace
{
    class ObjectDataTest : public PersistentTestBase {};
}

TEST_F(ObjectDataTest, CopyObjectDataCopiesFieldsOnlyBetweenObjectsOfOneClass)
{
    TestAsset* source = MakeAsset("source", 4);
    source->numbers = {1, 2};
    TestAsset* destination = MakeAsset("destination", 9);
    CopyObjectData(*source, *destination);
    EXPECT_EQ(destination->text, "source");
    EXPECT_EQ(destination->numbers, (std::vector<SInt32>{1, 2}));
    // The copy also awakes the destination, in the mode used for objects instantiated or created
    // from code.
    EXPECT_EQ(destination->lastAwakeMode, int(kInstantiateOrCreateFromCodeAwakeFromLoad));

    BuildSettings* other = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject,
        kCreateObjectDefault));
    ASSERT_NE(other, nullptr);
    LogCapture log;
    CopyObjectData(*source, *other);
    EXPECT_EQ(log.CountContaining("Source and Destination Types do not match"), 1u);
    // The version is still the one BuildSettings was produced with, so the refused copy changed
    // nothing.
    EXPECT_EQ(other->m_Version, "1.6.0");
    DestroySingleObject(other);
}

TEST_F(ObjectDataTest, TypeTreeQueriesFollowDottedPathsAndIgnoreOffsets)
{
    TestAsset* asset = MakeAsset("tree");
    TypeTree tree;
    BuildTypeTree(*asset, tree);
    EXPECT_STREQ(tree.m_Type.c_str(), "TestAsset");
    const TypeTree* fileID = FindTypeTreeChild(tree, "m_Strong.m_FileID");
    ASSERT_NE(fileID, nullptr);
    EXPECT_STREQ(fileID->m_Type.c_str(), "SInt32");
    // Each step between dots has to match a whole name: leaving out the dot finds nothing, and
    // neither does a mere beginning of a name.
    EXPECT_EQ(FindTypeTreeChild(tree, "m_Strongm_FileID"), nullptr);
    EXPECT_EQ(FindTypeTreeChild(tree, "m_Stron"), nullptr);
    const TypeTree* value = FindTypeTreeChild(tree, "m_Value");
    ASSERT_NE(value, nullptr);
    EXPECT_GE(value->m_ByteOffset, 0);

    TypeTree copy;
    copy.m_ByteOffset = 1234;
    CopyTypeTree(copy, tree);
    EXPECT_EQ(copy.m_ByteOffset, 1234) << "the destination keeps its own offset";
    EXPECT_TRUE(IsTypeTreeEqual(copy, tree));
    // Offsets do not count in the comparison, at the root or in a child, while the version set
    // next does.
    copy.m_Children.front().m_ByteOffset = 99;
    EXPECT_TRUE(IsTypeTreeEqual(copy, tree));
    copy.m_Children.front().m_Version = 5;
    EXPECT_FALSE(IsTypeTreeEqual(copy, tree));
}

TEST_F(ObjectDataTest, CollectorFollowsStrongReferencesThroughCyclesOnce)
{
    TestAsset* a = MakeAsset("a");
    TestAsset* b = MakeAsset("b");
    TestAsset* c = MakeAsset("c");
    TestAsset* weakOnly = MakeAsset("weak");
    // The strong references form the ring a, b, c and back to a, so the collector has to stop at
    // an object it already has. The weak reference from a is not followed, and a itself belongs to
    // the result.
    a->strong = b;
    b->strong = c;
    c->strong = a;
    a->weak = weakOnly;
    std::set<SInt32> ids;
    CollectReferencedObjects(*a, ids);
    EXPECT_EQ(ids, (std::set<SInt32>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));
}
