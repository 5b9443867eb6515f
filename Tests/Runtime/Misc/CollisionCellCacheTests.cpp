/*
 * Checks a cache that stores a plane and two integers per grid cell and main direction. A position
 * and a cell size choose the cell, and the dominant axis with its sign chooses one of six
 * directions. Insert and Lookup must therefore be given the same cell size to meet at the same
 * entry.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/CollisionCellCache.h"

namespace
{
    // Ties go to x, then y: (1, 1, 0) gives 0 and (0.5, 1, -1) gives 2. The zero vector is a tie
    // won by x, and since its x is not positive it gives 1.
    TEST(CollisionCellCache, DirectionIndexPrefersXThenY)
    {
        struct Case { Vector3f d; int index; };
        const Case cases[] = {
            { Vector3f(1, 0, 0), 0 }, { Vector3f(-1, 0, 0), 1 }, { Vector3f(0, 2, 1), 2 }, { Vector3f(0, -2, 1), 3 },
            { Vector3f(0, 0, 1), 4 }, { Vector3f(0, 0, -1), 5 }, { Vector3f(1, 1, 0), 0 }, { Vector3f(-1, 1, 0), 1 },
            { Vector3f(0.5f, 1, -1), 2 }, { Vector3f(0.5f, -1, 1), 3 }, { Vector3f(0, 0, 0), 1 },
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.index, CollisionCellCache::DirectionIndex(c.d)) << c.d.x << " " << c.d.y << " " << c.d.z;
    }

    TEST(CollisionCellCache, EntriesAreSharedPerCellAndDirection)
    {
        CollisionCellCache cache;
        const Plane plane(0, 1, 0, -2);
        // With size 1 a cell is 4 high, so y 3.9 and 0.1 share a cell while 4.1 lies in the next.
        EXPECT_TRUE(cache.Insert(Vector3f(0.5f, 3.9f, 0.5f), Vector3f(0, -1, 0.2f), plane, 7, 9, 1.0f));

        Plane found(9, 9, 9, 9);
        int32_t a = -1, b = -1;
        // Same cell (cells are four times taller), same main direction.
        EXPECT_TRUE(cache.Lookup(Vector3f(0.1f, 0.1f, 0.9f), Vector3f(0.1f, -3, 0), found, a, b, 1.0f));
        EXPECT_EQ(-2.0f, found.distance);
        EXPECT_EQ(1.0f, found.normal.y);
        EXPECT_EQ(7, a);
        EXPECT_EQ(9, b);

        // Opposite direction, or the next cell up: no entry, outputs untouched.
        a = b = -1;
        EXPECT_FALSE(cache.Lookup(Vector3f(0.5f, 0.1f, 0.5f), Vector3f(0, 1, 0), found, a, b, 1.0f));
        EXPECT_FALSE(cache.Lookup(Vector3f(0.5f, 4.1f, 0.5f), Vector3f(0, -1, 0), found, a, b, 1.0f));
        EXPECT_EQ(-1, a);
        EXPECT_EQ(-1, b);

        // A second insert under the same key replaces the entry.
        cache.Insert(Vector3f(0.5f, 2.0f, 0.5f), Vector3f(0, -1, 0), Plane(1, 0, 0, 5), 1, 2, 1.0f);
        EXPECT_EQ(1u, cache.GetSize());
        EXPECT_TRUE(cache.Lookup(Vector3f(0.5f, 3.9f, 0.5f), Vector3f(0, -1, 0), found, a, b, 1.0f));
        EXPECT_EQ(5.0f, found.distance);
        EXPECT_EQ(1, a);
        EXPECT_EQ(2, b);
    }

    TEST(CollisionCellCache, ManyCellsStayRetrievable)
    {
        CollisionCellCache cache;
        // Steps of 0.5 with cell size 0.5 give each i its own cell; the 0.1 added on lookup stays
        // inside it.
        for (int i = 0; i < 2000; ++i)
            cache.Insert(Vector3f((float)i * 0.5f, 0, 0), Vector3f(1, 0, 0), Plane(0, 0, 1, (float)i), i, -i, 0.5f);
        EXPECT_EQ(2000u, cache.GetSize());
        for (int i = 0; i < 2000; i += 37)
        {
            Plane found;
            int32_t a = 0, b = 0;
            ASSERT_TRUE(cache.Lookup(Vector3f((float)i * 0.5f + 0.1f, 0.3f, 0.2f), Vector3f(1, 0.5f, 0), found, a, b, 0.5f));
            EXPECT_EQ(i, a);
            EXPECT_EQ((float)i, found.distance);
        }
    }
}
