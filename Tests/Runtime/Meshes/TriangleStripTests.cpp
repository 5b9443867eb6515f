// Triangle strips: strip to list with its winding and degenerate rules, and the stripifier's
// strips, its failure on non-manifold input and the round trip on random manifold meshes.

#include "Runtime/Meshes/RadixSort.h"
#include "Runtime/Meshes/TriangleStripifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

namespace
{
    using Indices = std::vector<std::int32_t>;

    TEST(TriangleStrip, StripToTrianglesKeepsWindingAndSkipsDegeneratePositions)
    {
        struct Case
        {
            std::vector<std::uint16_t> strip;
            Indices triangles;
        };
        // Position i of a strip reads entries i, i + 1 and i + 2, and at odd i the first two swap
        // so that all triangles face the same way: { 0, 1, 2, 3 } gives (0, 1, 2), then (1, 2, 3)
        // written as (2, 1, 3). A position with a repeated index yields no triangle but still
        // counts for parity. In { 0, 1, 2, 2, 3, 4 } positions 1 and 2 are dropped, and position 3
        // is odd, so (2, 3, 4) comes out as (3, 2, 4).
        const Case cases[] = {
            { { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 } },
            { { 0, 1, 2, 2, 3, 4 }, { 0, 1, 2, 3, 2, 4 } },
            { { 0, 1 }, {} },
            { {}, {} },
            { { 5, 5, 5 }, {} },
            { { 2, 0, 1, 1, 5, 5, 5, 3, 4 }, { 2, 0, 1, 5, 3, 4 } },
        };
        for (const Case& c : cases)
        {
            const int length = int(c.strip.size());
            // An ASSERT rather than an EXPECT: the output buffers below are sized from the
            // expected list, so a count that disagrees has to stop the test before a conversion
            // writes more than they hold.
            ASSERT_EQ(int(c.triangles.size()) / 3, CountStripTriangles(c.strip.data(), length));
            std::vector<std::uint16_t> out16(c.triangles.size());
            StripToTriangles(c.strip.data(), length, out16.data());
            EXPECT_EQ(c.triangles, Indices(out16.begin(), out16.end()));
            std::vector<std::uint32_t> out32(c.triangles.size());
            StripToTriangles16To32(c.strip.data(), length, out32.data());
            EXPECT_EQ(c.triangles, Indices(out32.begin(), out32.end()));
            const std::vector<std::uint32_t> wide(c.strip.begin(), c.strip.end());
            EXPECT_EQ(int(c.triangles.size()) / 3, CountStripTriangles32(wide.data(), length));
            // Clears the result of the 16-bit source, which is the same list; otherwise a 32-bit
            // conversion that wrote nothing would still pass.
            std::fill(out32.begin(), out32.end(), 0u);
            StripToTriangles32(wide.data(), length, out32.data());
            EXPECT_EQ(c.triangles, Indices(out32.begin(), out32.end()));

            // The three 9s stand for indices of an earlier strip: both append functions must add
            // after them and leave them as they are.
            Indices appended = { 9, 9, 9 };
            AppendStrip16AsTriangles(c.strip.data(), length, appended);
            Indices expected = { 9, 9, 9 };
            expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
            EXPECT_EQ(expected, appended);
            const Indices signedStrip(c.strip.begin(), c.strip.end());
            appended = { 9, 9, 9 };
            AppendStripAsTriangles(signedStrip.data(), length, appended);
            EXPECT_EQ(expected, appended);
        }
    }

    std::vector<std::uint32_t> Strip(const Indices& triangles, bool* ok = nullptr)
    {
        // The 77 is a leftover the builder has to discard: the callers compare the whole strip, or
        // expect it empty after a failure, so a builder that appended or returned early without
        // clearing would be caught.
        std::vector<std::uint32_t> strip = { 77 };
        const bool built = BuildTriangleStrip(triangles.data(), int(triangles.size()), strip);
        if (ok)
            *ok = built;
        return strip;
    }

    TEST(TriangleStrip, StripifierStripsAsStated)
    {
        struct Case
        {
            Indices triangles;
            std::vector<std::uint32_t> strip;
        };
        // The strips may start a triangle at another vertex but keep its winding: (0, 1, 2)
        // becomes 2, 0, 1. Separate strips are joined by repeated indices. In the third case 1 is
        // doubled and 5 tripled, which puts 5, 3, 4 at position 6; with one 5 fewer it would start
        // at the odd position 5 and come out flipped.
        const Case cases[] = {
            { { 0, 1, 2 }, { 2, 0, 1 } },
            { { 0, 1, 2, 2, 1, 3 }, { 3, 2, 1, 0 } },
            { { 0, 1, 2, 3, 4, 5 }, { 2, 0, 1, 1, 5, 5, 5, 3, 4 } },
            // A remainder beyond whole triangles is ignored.
            { { 0, 1, 2, 7 }, { 2, 0, 1 } },
        };
        for (const Case& c : cases)
        {
            bool ok = false;
            EXPECT_EQ(c.strip, Strip(c.triangles, &ok));
            EXPECT_TRUE(ok);
        }
    }

    TEST(TriangleStrip, NonManifoldOrEmptyInputFails)
    {
        // Set to the opposite of the expected result before each call, so a stale value can't pass
        // for an answer.
        bool ok = true;
        // Three triangles on the edge (0, 1).
        EXPECT_TRUE(Strip({ 0, 1, 2, 1, 0, 3, 0, 1, 4 }, &ok).empty());
        EXPECT_FALSE(ok);
        ok = true;
        EXPECT_TRUE(Strip({}, &ok).empty());
        EXPECT_FALSE(ok);
        ok = true;
        // Two indices make no whole triangle, so this counts as empty input.
        EXPECT_TRUE(Strip({ 0, 1 }, &ok).empty());
        EXPECT_FALSE(ok);
    }

    // Each triangle rotated so that its smallest index comes first: the same oriented triangle
    // gives the same key whatever vertex a list starts it with.
    std::vector<std::array<std::int32_t, 3>> OrientedSet(const Indices& triangles)
    {
        std::vector<std::array<std::int32_t, 3>> set;
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            std::array<std::int32_t, 3> tri = { triangles[t], triangles[t + 1], triangles[t + 2] };
            // (2, 0, 1) becomes (0, 1, 2), while the flipped (0, 2, 1) stays as it is, so a
            // triangle with reversed winding doesn't match. Sorting the three indices instead
            // would hide that.
            std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
            set.push_back(tri);
        }
        // Triangle order doesn't matter to the comparison, but repeats do: this is a sorted vector
        // that keeps duplicates, so a triangle emitted twice makes two lists differ.
        std::sort(set.begin(), set.end());
        return set;
    }

    // A random manifold mesh: a subset of the cells of a grid, each split along a random
    // diagonal, vertices renumbered at random and the triangles shuffled.
    Indices RandomGridMesh(std::mt19937& random, int width, int height)
    {
        std::vector<int> label((width + 1) * (height + 1));
        std::iota(label.begin(), label.end(), 0);
        std::shuffle(label.begin(), label.end(), random);
        auto vertex = [&](int x, int y) { return label[y * (width + 1) + x]; };
        std::vector<std::array<std::int32_t, 3>> triangles;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Leaves out about one cell in five, which makes holes and separate pieces. A
                // small grid can lose all its cells, so callers must expect an empty list.
                if (random() % 5 == 0)
                    continue;
                const int a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1), d = vertex(x, y + 1);
                // Both splits wind along a, b, c, d, so the two triangles walk their common
                // diagonal in opposite directions, as do neighbouring cells along a shared side.
                // An edge thus never has more than two triangles, which the stripifier requires.
                if (random() & 1)
                {
                    triangles.push_back({ a, b, c });
                    triangles.push_back({ a, c, d });
                }
                else
                {
                    triangles.push_back({ a, b, d });
                    triangles.push_back({ b, c, d });
                }
            }
        std::shuffle(triangles.begin(), triangles.end(), random);
        Indices list;
        for (const auto& t : triangles)
        {
            // Starts the triangle at any of its vertices but keeps the cyclic order, so the
            // winding survives.
            const int start = int(random() % 3);
            for (int k = 0; k < 3; ++k)
                list.push_back(t[std::size_t((start + k) % 3)]);
        }
        return list;
    }

    TEST(TriangleStrip, ListToStripToListKeepsTheOrientedTriangles)
    {
        std::mt19937 random(20261216);
        for (int round = 0; round < 60; ++round)
        {
            const Indices list = RandomGridMesh(random, 1 + int(random() % 12), 1 + int(random() % 12));
            // The stripifier reports failure for an empty list, which would trip the ASSERT below.
            if (list.empty())
                continue;
            bool ok = false;
            const std::vector<std::uint32_t> strip = Strip(list, &ok);
            ASSERT_TRUE(ok) << "round " << round;
            const Indices signedStrip(strip.begin(), strip.end());
            Indices back;
            AppendStripAsTriangles(signedStrip.data(), int(signedStrip.size()), back);
            ASSERT_EQ(OrientedSet(list), OrientedSet(back)) << "round " << round;
        }
        // A closed surface: the six faces of a cube, two triangles each.
        const Indices cube = { 0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                               1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7 };
        // Each edge here belongs to exactly two triangles, so there is no border for a strip to
        // start from. The success flag isn't asked for: a failure leaves the strip empty, and the
        // comparison below then fails.
        const std::vector<std::uint32_t> strip = Strip(cube);
        const Indices signedStrip(strip.begin(), strip.end());
        Indices back;
        AppendStripAsTriangles(signedStrip.data(), int(signedStrip.size()), back);
        EXPECT_EQ(OrientedSet(cube), OrientedSet(back));
    }

    TEST(TriangleStrip, RadixSortIsStableAcrossSortsAndPutsNegativeKeysFirst)
    {
        RadixSort sorter;
        const std::int32_t keys[] = { 5, -1, 300, -70000, 5, 0, 1 << 20, -1 };
        const std::uint32_t* ranks = sorter.Sort(keys, 8);
        const std::vector<std::uint32_t> order(ranks, ranks + 8);
        // The result lists original positions in sorted order, not the keys. The two -1 keys at 1
        // and 7 and the two 5s at 0 and 4 keep their input order. Compared as plain unsigned
        // numbers, the negative keys would come last.
        EXPECT_EQ((std::vector<std::uint32_t>{ 3, 1, 7, 5, 0, 4, 2, 6 }), order);

        // Sorting by a second key keeps the first order among equal second keys.
        RadixSort twoKeys;
        const std::uint32_t minor[] = { 3, 1, 2, 0 };
        const std::uint32_t major[] = { 1, 0, 1, 0 };
        // The less important key goes first, and the same sorter must do both sorts, because the
        // second starts from the order left by the first. That order is 3, 1, 2, 0; the major key
        // 0 then picks 3, 1 and the key 1 picks 2, 0. A fresh stable sort by the major key alone
        // would give 1, 3, 0, 2.
        twoKeys.SortUnsigned(minor, 4);
        const std::uint32_t* both = twoKeys.SortUnsigned(major, 4);
        EXPECT_EQ((std::vector<std::uint32_t>{ 3, 1, 2, 0 }), std::vector<std::uint32_t>(both, both + 4));
    }
}
