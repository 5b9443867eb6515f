/*
 * Checks the order in which FreeIndexList hands out indices and that it rejects bad releases with
 * a log line, leaving its state as it was.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/FreeIndexList.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

namespace
{
TEST(FreeIndexList, HandsOutFromOneAndReusesTheLastReleasedFirst)
{
    FreeIndexList list(kMemGeometry);
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    list.Release(1);
    list.Release(3);
    // Released indices come back newest first, 3 and then 1; a new index, 4, is made only once
    // none are left.
    EXPECT_EQ(list.Allocate(), 3);
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 4);
    // Indices 1 to 4 give five entries because slot 0 is counted too, though it is not handed out.
    EXPECT_EQ(list.GetEntryCount(), 5u);
}

TEST(FreeIndexList, RefusesIndicesThatAreNotHandedOut)
{
    FreeIndexList list(kMemGeometry);
    const int a = list.Allocate();
    list.Release(a);
    ConsoleCapture console;
    list.Release(a); // twice: would hand the index out twice
    list.Release(0);
    list.Release(57);
    EXPECT_TRUE(console.Contains("not in use"));
    // Had the second release been accepted, the next two calls would both return a; instead a
    // comes once and then 2.
    EXPECT_EQ(list.Allocate(), a);
    EXPECT_EQ(list.Allocate(), 2);
}
} // namespace
