// The loading thread's view of a stored file: its objects by local ID with their class IDs.

#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

using namespace PersistentTest;

namespace
{
    class PersistentManagerListingTest : public PersistentTestBase {};
}

TEST_F(PersistentManagerListingTest, ListsStoredObjectsInFileOrderWithClassIDs)
{
    TestAsset* first = MakeAsset("first");
    TestAsset* second = MakeAsset("second");
    ASSERT_TRUE(Write("listed.assets", { { second, 7 }, { first, 3 } }));
    DestroySingleObject(first);
    DestroySingleObject(second);

    std::vector<SInt32> localIDs = { 99 };
    std::vector<int> classIDs = { 99 };
    ASSERT_TRUE(manager->GetStoredObjectsAtPath("listed.assets", localIDs, classIDs));
    EXPECT_EQ(localIDs, (std::vector<SInt32>{ 3, 7 }));
    EXPECT_EQ(classIDs, (std::vector<int>{ kTestAssetClassID, kTestAssetClassID }));

    // Listing reads nothing into memory.
    std::set<SInt32> loaded;
    manager->GetLoadedInstanceIDsAtPath("listed.assets", loaded);
    EXPECT_TRUE(loaded.empty());

    EXPECT_FALSE(manager->GetStoredObjectsAtPath("missing.assets", localIDs, classIDs));
    EXPECT_TRUE(localIDs.empty());
    EXPECT_TRUE(classIDs.empty());
}
