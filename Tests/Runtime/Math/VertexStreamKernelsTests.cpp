/*
 * Runs the kernels that transform and pack interleaved vertices and compares their output with a
 * reference written field by field. A kernel is addressed by row and column: the row says whether
 * normals and tangents are written, and the column is the number of 4-byte words copied unchanged
 * between normal and tangent. Generated vertices pass through one helper that sets up the kernel's
 * pointers, for the vector and scalar tables alike. Later tests check single matrix effects and
 * the rules for columns and strides.
 */
#include "Runtime/Math/VertexStreamKernels.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestUtility.h"

namespace
{
using MathTest::BitsEqual;
using MathTest::GuardedBuffer;

// One interleaved source vertex: position, normal, colour, two texture-coordinate sets, tangent
// and 8 bytes of other data, so the stride is larger than any kernel reads.
struct SourceVertex
{
    // Every field is made of 4-byte values, so there is no padding and the stride is 68 bytes.
    // Colour, uv0 and uv1 must stay adjacent and in this order, because the extra run is copied as
    // one block starting at the colour or at uv0.
    float position[3];
    float normal[3];
    std::uint32_t color;
    float uv0[2];
    float uv1[2];
    float tangent[4];
    float other[2];
};
const int kSourceStride = int(sizeof(SourceVertex));

std::vector<SourceVertex> MakeSource(int count, std::uint32_t seed)
{
    MathTest::Random random(seed);
    std::vector<SourceVertex> vertices(count);
    for (SourceVertex& v : vertices)
    {
        // Fills the whole vertex as floats first; the colour and the tangent's w are then
        // overwritten, so the order matters.
        random.Fill(reinterpret_cast<float*>(&v), sizeof(v) / 4, -50.0f, 50.0f);
        // Gives odd values up to 0xffffffff. Some of these bit patterns are NaN when read as a
        // float, so the colour has to come through as plain bits.
        v.color = std::uint32_t(random.Int(0, 0x7fffffff)) * 2u + 1u;
        v.tangent[3] = random.Int(0, 1) ? 1.0f : -1.0f;
    }
    return vertices;
}

// The packed vertices the kernel of (row, column) must write, element by element.
// The first `count` vertices of the source are used.
std::vector<std::uint8_t> ReferenceStream(const std::vector<SourceVertex>& source, int count, const Matrix4x4f& m, int row, int column)
{
    // The stride comes from the function that the last test pins to known values.
    const int stride = TransformVertexStreamDestinationStride(row, column);
    std::vector<std::uint8_t> out(std::size_t(count) * stride);
    std::uint8_t* dst = out.data();
    const float* e = m.m_Data;
    for (int i = 0; i < count; ++i)
    {
        const SourceVertex& v = source[i];
        float p[3];
        for (int r = 0; r < 3; ++r)
        {
            // The sum starts from the translation and then adds x, y and z in turn. The comparison
            // is bitwise, so this order of rounding is part of the expected result.
            float sum = e[12 + r] + e[r] * v.position[0];
            sum = sum + e[4 + r] * v.position[1];
            p[r] = sum + e[8 + r] * v.position[2];
        }
        std::memcpy(dst, p, 12);
        dst += 12;
        // Row 0 writes positions, row 1 adds normals, and row 2 adds normals and tangents.
        if (row >= 1)
        {
            float n[3];
            for (int r = 0; r < 3; ++r)
                n[r] = (e[r] * v.normal[0] + e[4 + r] * v.normal[1]) + e[8 + r] * v.normal[2];
            std::memcpy(dst, n, 12);
            dst += 12;
        }
        // The extra run starts at the colour for odd columns and at the first texture
        // coordinates for even ones.
        const std::uint8_t* extra = reinterpret_cast<const std::uint8_t*>(column % 2 ? static_cast<const void*>(&v.color)
                                                                                     : static_cast<const void*>(v.uv0));
        // Column 1 copies the colour, 2 copies uv0, 3 the colour and uv0, 4 both uv sets, and 5
        // all three, which is 20 bytes. Column 0 copies nothing.
        std::memcpy(dst, extra, 4 * column);
        dst += 4 * column;
        if (row == 2)
        {
            float t[4];
            for (int r = 0; r < 3; ++r)
                t[r] = (e[r] * v.tangent[0] + e[4 + r] * v.tangent[1]) + e[8 + r] * v.tangent[2];
            // The handedness sign is copied without being transformed.
            t[3] = v.tangent[3];
            std::memcpy(dst, t, 16);
            dst += 16;
        }
    }
    return out;
}

void RunKernel(TransformVertexStreamFunc kernel, const std::vector<SourceVertex>& source, int count, int column,
               const Matrix4x4f& m, void* destination)
{
    // Needs at least one vertex in the source, even for a count of 0, because the pointers are
    // taken from the first one.
    const SourceVertex& first = source.front();
    const char* begin = reinterpret_cast<const char*>(&first);
    const void* extra = column % 2 ? static_cast<const void*>(&first.color) : static_cast<const void*>(first.uv0);
    // The extra run and the tangent are passed as addresses inside the first vertex, and the end
    // pointer is one past the last vertex to process.
    kernel(begin, begin + std::size_t(count) * kSourceStride, extra, m, destination, kSourceStride, first.tangent);
}
} // namespace

TEST(VertexStreamKernels, EveryKernelPacksAndTransformsExactly)
{
    MathTest::Random random(9);
    Matrix4x4f m;
    random.Fill(m.m_Data, 16, -4.0f, 4.0f);
    for (int count : {0, 1, 23})
    {
        // The additional vertex keeps the source from being empty when the count is 0.
        const std::vector<SourceVertex> source = MakeSource(count + 1, 40 + count);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 6; ++column)
            {
                SCOPED_TRACE(testing::Message() << "row " << row << " column " << column << " count " << count);
                const std::vector<std::uint8_t> expected = ReferenceStream(source, count, m, row, column);
                for (const auto* table : {&TransformVertexStreamTable, &TransformVertexStreamTableScalar})
                {
                    // The buffer starts 4 bytes off its alignment and has exactly the packed size,
                    // so the guards catch any write beyond it.
                    GuardedBuffer out(expected.size(), 4);
                    RunKernel((*table)[row][column], source, count, column, m, out.data());
                    EXPECT_EQ(0u, out.GuardDamage());
                    EXPECT_TRUE(BitsEqual(out.data(), expected.data(), expected.size()));
                }
            }
        }
    }
}

TEST(VertexStreamKernels, MatrixEffectsOnChannels)
{
    const std::vector<SourceVertex> source = MakeSource(3, 77);
    // Mirrors the output of row 2, column 5: 12 + 12 + 20 + 16 = 60 bytes without padding, so an
    // array of these matches the packed stream.
    struct Layout
    {
        float position[3], normal[3];
        std::uint32_t color;
        float uv0[2], uv1[2];
        float tangent[4];
    };
    Layout out[3];

    // Identity: the channels packed in order position, normal, extra run, tangent.
    RunKernel(TransformVertexStreamTable[2][5], source, 3, 5, Matrix4x4f::identity, out);
    for (int i = 0; i < 3; ++i)
    {
        // Compares 44 bytes from the position onwards: position and normal (24), colour (4) and
        // both uv sets (16).
        EXPECT_TRUE(BitsEqual(out[i].position, source[i].position, 24 + 4 + 16));
        EXPECT_TRUE(BitsEqual(out[i].tangent, source[i].tangent, 16));
    }

    // Translation moves positions only.
    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 2, 3));
    RunKernel(TransformVertexStreamTable[2][5], source, 3, 5, t, out);
    for (int i = 0; i < 3; ++i)
    {
        // Exact equality works because the identity part contributes only the coordinate itself
        // and zeros, leaving a single rounded addition.
        EXPECT_EQ(source[i].position[0] + 1.0f, out[i].position[0]);
        EXPECT_EQ(source[i].position[2] + 3.0f, out[i].position[2]);
        EXPECT_TRUE(BitsEqual(out[i].normal, source[i].normal, 12));
        EXPECT_TRUE(BitsEqual(out[i].tangent, source[i].tangent, 16));
    }

    // A uniform scale scales normals and tangents too (they are not renormalised); w stays.
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 2, 2));
    RunKernel(TransformVertexStreamTable[2][5], source, 3, 5, s, out);
    for (int i = 0; i < 3; ++i)
    {
        // Doubling a float is exact, so no tolerance is needed.
        EXPECT_EQ(source[i].normal[1] * 2.0f, out[i].normal[1]);
        EXPECT_EQ(source[i].tangent[0] * 2.0f, out[i].tangent[0]);
        EXPECT_EQ(source[i].tangent[3], out[i].tangent[3]);
    }
}

TEST(VertexStreamKernels, ColumnAndStrideRules)
{
    // The colour counts 1 and each uv set 2. A colour with only the second set is refused with -1,
    // although its sum would be 3: in the vertex above, uv0 lies between them, so they are not one
    // continuous run.
    EXPECT_EQ(0, TransformVertexStreamColumn(false, false, false));
    EXPECT_EQ(1, TransformVertexStreamColumn(true, false, false));
    EXPECT_EQ(2, TransformVertexStreamColumn(false, true, false));
    EXPECT_EQ(2, TransformVertexStreamColumn(false, false, true));
    EXPECT_EQ(3, TransformVertexStreamColumn(true, true, false));
    EXPECT_EQ(4, TransformVertexStreamColumn(false, true, true));
    EXPECT_EQ(5, TransformVertexStreamColumn(true, true, true));
    EXPECT_EQ(-1, TransformVertexStreamColumn(true, false, true));
    EXPECT_EQ(12, TransformVertexStreamDestinationStride(0, 0));
    // The widest vertex: 12 for the position, 12 for the normal, 20 for the extra run and 16 for
    // the tangent.
    EXPECT_EQ(60, TransformVertexStreamDestinationStride(2, 5));
}
