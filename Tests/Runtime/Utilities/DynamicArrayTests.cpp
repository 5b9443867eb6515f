/*
 * Tests a growable array through its growth policy, edits in the middle, borrowed storage and
 * element lifetimes. Capacities are compared exactly, as they show whether growth doubled, fitted
 * the request or was skipped. Storage lent by the caller is used in place until the array has to
 * grow or reserve, and then copied. A type that counts its live instances reveals missed or
 * repeated destructor calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/dynamic_array.h"

namespace
{
TEST(DynamicArray, PushBackDoublesFromOneAndRangesGrowExactly)
{
    dynamic_array<int> values;
    EXPECT_EQ(values.get_memory_label(), kMemDynamicArray);
    const std::size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        values.push_back(i);
        EXPECT_EQ(values.capacity(), expected[i]) << "after " << i + 1 << " elements";
    }
    const int more[] = {100, 101, 102, 103, 104, 105, 106, 107, 108};
    values.append(more, more + 9);
    // Nine elements plus nine make exactly 18; doubling from 16 would have given 32.
    EXPECT_EQ(values.capacity(), 18u);
    // A smaller request does not shrink the array.
    values.reserve(5);
    EXPECT_EQ(values.capacity(), 18u);
    values.clear();
    EXPECT_EQ(values.size(), 0u);
    EXPECT_EQ(values.capacity(), 18u);
}

TEST(DynamicArray, InsertAndEraseMoveTheElementsBehind)
{
    dynamic_array<int> values{1, 2, 6};
    const int middle[] = {3, 4, 5};
    // {1, 2, 6} becomes {1, 2, 3, 4, 5, 6}, and the 0 put in front then makes each value equal its
    // index.
    values.insert(values.begin() + 2, middle, middle + 3);
    values.insert(values.begin(), 0);
    ASSERT_EQ(values.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(values[i], i);
    // The end is exclusive: indices 1 to 3 go, leaving {0, 4, 5, 6}.
    values.erase(values.begin() + 1, values.begin() + 4);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[3], 6);

    // A range taken from the array itself.
    values.insert(values.begin(), values.begin(), values.end());
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[4], 0);
    EXPECT_EQ(values[7], 6);
    // The argument refers to an element of the array itself, so it must stay readable if this push
    // reallocates.
    values.push_back(values[0]);
    EXPECT_EQ(values.back(), 0);
}

TEST(DynamicArray, BorrowedStorageIsCopiedOutBeforeGrowingAndNeverWritten)
{
    int borrowed[3] = {7, 8, 9};
    {
        dynamic_array<int> values(kMemAudio);
        values.assign_external(borrowed, borrowed + 3);
        EXPECT_FALSE(values.owns_data());
        EXPECT_EQ(values.data(), borrowed);
        EXPECT_EQ(values.capacity(), 3u);
        values[0] = 70; // element access writes in place
        values.push_back(10);
        EXPECT_TRUE(values.owns_data());
        EXPECT_NE(values.data(), borrowed);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(values[0], 70);
        EXPECT_EQ(values[3], 10);
        values[1] = 80;
        EXPECT_EQ(values.get_memory_label(), kMemAudio);
    }
    EXPECT_EQ(borrowed[1], 8); // the copy is the array's own; destruction left ours alone

    dynamic_array<int> reserved;
    reserved.assign_external(borrowed, borrowed + 3);
    reserved.reserve(2); // enough room, but the storage is not ours
    EXPECT_TRUE(reserved.owns_data());
    EXPECT_EQ(reserved[2], 9);
}

// Each constructor, the move constructor included, adds one and the destructor takes one away. A
// moved-from element therefore still has to be destroyed for the count to balance.
struct Counted
{
    static int live;
    std::string text;
    Counted() : text("default") { ++live; }
    explicit Counted(const char* t) : text(t) { ++live; }
    Counted(const Counted& o) : text(o.text) { ++live; }
    Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() { --live; }
};
int Counted::live = 0;

TEST(DynamicArray, ConstructsAndDestroysElementsThatAreNotPlain)
{
    {
        dynamic_array<Counted> items;
        for (int i = 0; i < 5; ++i)
            items.emplace_back_checked(i % 2 ? "odd" : "even");
        const Counted extra[2] = {Counted("x"), Counted("y")};
        // The five items become even, x, y, odd, even, odd, even. Erasing the first leaves six
        // starting with x, and the resize adds two built by the default constructor.
        items.insert(items.begin() + 1, extra, extra + 2);
        items.erase(items.begin());
        items.resize_initialized(8);
        EXPECT_EQ(items[0].text, "x");
        EXPECT_EQ(items[2].text, "odd");
        EXPECT_EQ(items[7].text, "default");
        // Eight in the array plus the two in extra.
        EXPECT_EQ(Counted::live, 8 + 2);
        dynamic_array<Counted> copy = items;
        EXPECT_EQ(copy[1].text, "y");
        items.pop_back();
        // Seven left in items, eight in the copy and two in extra.
        EXPECT_EQ(Counted::live, 7 + 8 + 2);
    }
    EXPECT_EQ(Counted::live, 0);
}
} // namespace
