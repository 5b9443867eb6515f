/*
 * Checks that welding merges vertices with equal positions in place. WeldVertexArray shortens the
 * vertex array, rewrites the indices and fills a table from old to new vertex numbers; its result
 * tells whether something was merged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Misc/VertexWelding.h"

namespace
{
    dynamic_array<Vector3f> Positions(std::initializer_list<Vector3f> values) { return dynamic_array<Vector3f>(values); }

    TEST(VertexWelding, SharedPositionsBecomeOneVertex)
    {
        const Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
        dynamic_array<Vector3f> vertices = Positions({ a, b, a, c });
        dynamic_array<uint16_t> indices({ 0, 1, 2, 2, 3, 0 });
        dynamic_array<int32_t> remap;
        EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
        ASSERT_EQ(3u, vertices.size());
        EXPECT_EQ(a.x, vertices[0].x);
        EXPECT_EQ(b.x, vertices[1].x);
        EXPECT_EQ(c.x, vertices[2].x);
        // Vertices keep the order in which they first appear: a, b, a, c gives 0, 1, 0, 2. An
        // index is replaced through this table, so old index 3, which meant c, becomes 2.
        EXPECT_EQ((std::vector<int32_t>{ 0, 1, 0, 2 }), std::vector<int32_t>(remap.begin(), remap.end()));
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 0, 0, 2, 0 }), std::vector<uint16_t>(indices.begin(), indices.end()));
    }

    TEST(VertexWelding, DistinctOrEmptyInputIsUntouched)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case { dynamic_array<Vector3f> vertices; };
        Case cases[] = {
            { Positions({}) },
            { Positions({ Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) }) },
            { Positions({ Vector3f(nan, 0, 0), Vector3f(nan, 0, 0) }) }, // NaN never matches
        };
        for (Case& c : cases)
        {
            const size_t count = c.vertices.size();
            dynamic_array<uint16_t> indices({ 0, 0, 0 });
            dynamic_array<int32_t> remap;
            // With nothing merged the table is still filled, and maps a vertex to itself.
            EXPECT_FALSE(WeldVertexArray(c.vertices, indices, remap));
            EXPECT_EQ(count, c.vertices.size());
            ASSERT_EQ(count, remap.size());
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ((int32_t)i, remap[i]);
        }
    }

    TEST(VertexWelding, ManyVerticesWeldAcrossBuckets)
    {
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> indices;
        for (int i = 0; i < 3000; ++i)
        {
            // Halving a whole number of this size is exact in a float, so the three copies of a
            // position are equal. Vertex 2345 lies at (345, 172.5, -1), like vertices 345 and
            // 1345, and must end up with index 345.
            vertices.push_back(Vector3f((float)(i % 1000), 0.5f * (float)(i % 1000), -1.0f));
            indices.push_back((uint16_t)i);
        }
        dynamic_array<int32_t> remap;
        EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
        ASSERT_EQ(1000u, vertices.size());
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(i % 1000, indices[i]) << i;
    }
}
