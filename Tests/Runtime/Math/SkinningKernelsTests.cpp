/*
 * Runs the skinning kernels over generated vertex streams and compares their output bit for bit
 * with a plain reference blend. A table row picks the two forms of a kernel and its vertex layout,
 * the fixture builds poses, vertices and influences to suit, and the reference gives the bytes
 * that both forms must write. Further tests use small hand-worked numbers, check which kernel is
 * selected for a bone count and channel set, and check that an unknown bone count leaves the
 * destination alone.
 */
#include "Runtime/Math/SkinningKernels.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestUtility.h"

namespace
{
using MathTest::BitsEqual;
using MathTest::GuardedBuffer;

// Ties a kernel's two forms to the data they read: bones selects the influence array, and the two
// flags set the vertex stride.
struct KernelCase
{
    const char* name;
    SkinVerticesKernel vectorForm;
    SkinVerticesKernel scalarForm;
    int bones;
    bool normal;
    bool tangent;
};

// The order matters: the last test takes entry 4, the two-bone kernel with normals, by its index.
// No row has tangents without normals, which lets the reference keep tangents at a fixed offset.
const KernelCase kKernels[] = {
    {"1Bone", SkinVertices1Bone, SkinVertices1BoneScalar, 1, false, false},
    {"1BoneNormal", SkinVertices1BoneNormal, SkinVertices1BoneNormalScalar, 1, true, false},
    {"1BoneNormalTangent", SkinVertices1BoneNormalTangent, SkinVertices1BoneNormalTangentScalar, 1, true, true},
    {"2Bones", SkinVertices2Bones, SkinVertices2BonesScalar, 2, false, false},
    {"2BonesNormal", SkinVertices2BonesNormal, SkinVertices2BonesNormalScalar, 2, true, false},
    {"2BonesNormalTangent", SkinVertices2BonesNormalTangent, SkinVertices2BonesNormalTangentScalar, 2, true, true},
    {"4Bones", SkinVertices4Bones, SkinVertices4BonesScalar, 4, false, false},
    {"4BonesNormal", SkinVertices4BonesNormal, SkinVertices4BonesNormalScalar, 4, true, false},
    {"4BonesNormalTangent", SkinVertices4BonesNormalTangent, SkinVertices4BonesNormalTangentScalar, 4, true, true},
};

// Bytes per packed vertex, the same for source and output: 12 for a position, 24 with a normal, 40
// with a tangent as well, since a tangent has four floats.
int StrideOf(const KernelCase& k)
{
    return 12 + (k.normal ? 12 : 0) + (k.tangent ? 16 : 0);
}

// A skinning job's inputs: 16-byte aligned poses, a packed source stream and influences of the
// kernel's kind, with every index in range.
struct SkinFixture
{
    static const int kBoneCount = 12;
    alignas(16) Matrix4x4f poses[kBoneCount];
    std::vector<float> source;
    std::vector<std::int32_t> indices1;
    std::vector<BoneInfluence2> influences2;
    std::vector<BoneInfluence> influences4;
    int vertexCount;

    // The same arguments reproduce the same data. A count of zero is valid and leaves the vectors
    // empty.
    SkinFixture(int count, int floatsPerVertex, std::uint32_t seed) : vertexCount(count)
    {
        MathTest::Random random(seed);
        // All 16 elements are random, the bottom row included. The reference output does not
        // depend on that row, so a kernel that let it leak into a result would not match.
        for (Matrix4x4f& m : poses)
            random.Fill(m.m_Data, 16, -3.0f, 3.0f);
        source.resize(std::size_t(count) * floatsPerVertex);
        random.Fill(source.data(), source.size(), -100.0f, 100.0f);
        for (int i = 0; i < count; ++i)
        {
            indices1.push_back(random.Int(0, kBoneCount - 1));
            BoneInfluence2 b2;
            BoneInfluence b4;
            for (int k = 0; k < 2; ++k)
            {
                // Weights are drawn independently and need not add up to 1. Two weights of 0.9 and
                // 0.8 must be used as they are, so a kernel that normalised them would fail the
                // comparison.
                b2.weight[k] = random.Range(0.0f, 1.0f);
                b2.boneIndex[k] = random.Int(0, kBoneCount - 1);
            }
            for (int k = 0; k < 4; ++k)
            {
                b4.weight[k] = random.Range(0.0f, 1.0f);
                b4.boneIndex[k] = random.Int(0, kBoneCount - 1);
            }
            influences2.push_back(b2);
            influences4.push_back(b4);
        }
    }

    // Hands out the array as the untyped pointer the kernels take. Counts other than 1 and 2 get
    // the four-bone array. The pointer belongs to the fixture and is good for as long as the
    // fixture lives.
    const void* Influences(int bones) const
    {
        return bones == 1 ? static_cast<const void*>(indices1.data())
             : bones == 2 ? static_cast<const void*>(influences2.data())
                          : static_cast<const void*>(influences4.data());
    }
};

// The blend and transforms written out element by element, independently of the kernels.
std::vector<float> ReferenceSkin(const SkinFixture& f, const KernelCase& k)
{
    const int floats = StrideOf(k) / 4;
    std::vector<float> out(std::size_t(f.vertexCount) * floats);
    for (int v = 0; v < f.vertexCount; ++v)
    {
        // The blended matrix, stored by columns: elements 0 to 2, 4 to 6 and 8 to 10 are the axes,
        // and 12 to 14 the translation.
        float s[16];
        for (int e = 0; e < 16; ++e)
        {
            if (k.bones == 1)
                s[e] = f.poses[f.indices1[v]].m_Data[e];
            else if (k.bones == 2)
            {
                const BoneInfluence2& b = f.influences2[v];
                s[e] = f.poses[b.boneIndex[0]].m_Data[e] * b.weight[0] + f.poses[b.boneIndex[1]].m_Data[e] * b.weight[1];
            }
            else
            {
                const BoneInfluence& b = f.influences4[v];
                // The order of additions is part of the expected result. Float addition is not
                // associative: 1e8 + 1 - 1e8 gives 0 from left to right, but 1 if the large terms
                // cancel first. Another grouping could change the last bits and fail the bitwise
                // comparison.
                float sum = f.poses[b.boneIndex[0]].m_Data[e] * b.weight[0] + f.poses[b.boneIndex[1]].m_Data[e] * b.weight[1];
                sum = sum + f.poses[b.boneIndex[2]].m_Data[e] * b.weight[2];
                sum = sum + f.poses[b.boneIndex[3]].m_Data[e] * b.weight[3];
                s[e] = sum;
            }
        }
        const float* in = &f.source[std::size_t(v) * floats];
        float* o = &out[std::size_t(v) * floats];
        for (int r = 0; r < 3; ++r)
        {
            // The translation is added last, and to positions only; normals and tangents are
            // directions and leave it out.
            o[r] = ((s[r] * in[0] + s[4 + r] * in[1]) + s[8 + r] * in[2]) + s[12 + r];
            if (k.normal)
                o[3 + r] = (s[r] * in[3] + s[4 + r] * in[4]) + s[8 + r] * in[5];
            // Floats 0 to 2 are the position, 3 to 5 the normal and 6 to 9 the tangent.
            if (k.tangent)
                o[6 + r] = (s[r] * in[6] + s[4 + r] * in[7]) + s[8 + r] * in[8];
        }
        // The fourth tangent component holds a handedness sign, not a direction, so it bypasses
        // the matrix.
        if (k.tangent)
            o[9] = in[9];
    }
    return out;
}
} // namespace

TEST(SkinningKernels, BothFormsMatchTheBlendAndWriteExactlyTheStream)
{
    // Counts 0, 1 and a count that is not a multiple of anything the kernels might unroll by;
    // the destination sits 4 bytes off a 16-byte boundary.
    for (int count : {0, 1, 2, 37})
    {
        for (const KernelCase& k : kKernels)
        {
            SCOPED_TRACE(testing::Message() << k.name << " count " << count);
            const int stride = StrideOf(k);
            SkinFixture f(count, stride / 4, 100 + count);
            const std::vector<float> expected = ReferenceSkin(f, k);
            const char* begin = reinterpret_cast<const char*>(f.source.data());
            for (SkinVerticesKernel kernel : {k.vectorForm, k.scalarForm})
            {
                // Each form gets a fresh buffer of exactly the stream's size, so a write just past
                // either end shows up as guard damage.
                GuardedBuffer out(std::size_t(count) * stride, 4);
                // The end pointer is one past the last vertex and carries the count. For a count
                // of 0 it equals begin, and nothing may be written.
                kernel(f.poses, begin, begin + std::size_t(count) * stride, f.Influences(k.bones), out.data());
                EXPECT_EQ(0u, out.GuardDamage());
                EXPECT_TRUE(BitsEqual(out.data(), expected.data(), out.size()));
            }
        }
    }
}

TEST(SkinningKernels, WeightsAreUsedAsStoredAndTangentWIsCopied)
{
    // Two bones of the same matrix with weights 0.25 and 0.25 give half the transform,
    // translation included; a scaled matrix scales normals and tangents; w keeps its sign.
    alignas(16) Matrix4x4f poses[2];
    // The matrix sends (1, 2, 3) to (6, 12, 18). The weights add up to 0.5, which halves this to
    // (3, 6, 9); normalised weights would give the full value.
    poses[0].SetScale(Vector3f(2, 2, 2));
    poses[0].SetPosition(Vector3f(4, 8, 12));
    poses[1] = poses[0];
    // One packed vertex: position (1, 2, 3), normal (0, 1, 0), tangent (1, 0, 0) and w = -1.
    const float source[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1};
    const BoneInfluence2 influence = {{0.25f, 0.25f}, {0, 1}};
    float out[10];
    SkinVertices2BonesNormalTangent(poses, source, source + 10, &influence, out);
    const float expected[10] = {(2 + 4) * 0.5f, (4 + 8) * 0.5f, (6 + 12) * 0.5f, 0, 1, 0, 1, 0, 0, -1};
    // These small values and powers of two are exact in float, so a bitwise comparison is fair.
    // For w, the -1 must not be halved to -0.5.
    EXPECT_TRUE(BitsEqual(out, expected, sizeof(out)));

    alignas(16) Matrix4x4f scaled;
    scaled.SetScale(Vector3f(3, 3, 3));
    // A one-bone influence is a bare index with no weight, so the matrix applies in full.
    const std::int32_t bone = 0;
    SkinVertices1BoneNormalTangent(&scaled, source, source + 10, &bone, out);
    const float expectedScaled[10] = {3, 6, 9, 0, 3, 0, 3, 0, 0, -1};
    EXPECT_TRUE(BitsEqual(out, expectedScaled, sizeof(out)));
}

TEST(SkinningKernels, SelectionFollowsBonesAndChannels)
{
    struct Case
    {
        int bones;
        bool normals, tangents;
        // The kernel's address, or null where the combination must find none.
        SkinVerticesKernel expected;
    };
    const Case cases[] = {
        {1, false, false, SkinVertices1Bone},
        {1, true, false, SkinVertices1BoneNormal},
        {2, true, true, SkinVertices2BonesNormalTangent},
        {4, false, false, SkinVertices4Bones},
        {4, true, true, SkinVertices4BonesNormalTangent},
        {4, false, true, nullptr},   // tangents without normals have no kernel
        {0, false, false, nullptr},
        {3, true, false, nullptr},
        {8, true, true, nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, GetSkinningKernel(c.bones, c.normals, c.tangents))
            << c.bones << " bones, normals " << c.normals << ", tangents " << c.tangents;
    }
    // The scalar lookup is a separate function and must return the scalar form for the same
    // request.
    EXPECT_EQ(SkinVertices2BonesNormalScalar, GetSkinningKernelScalar(2, true, false));
}

TEST(SkinningKernels, UnknownBoneCountIsRefusedWithoutWriting)
{
    // Six floats per vertex, a position and a normal, make the 24-byte stride used below.
    SkinFixture f(5, 6, 7);
    const char* begin = reinterpret_cast<const char*>(f.source.data());
    for (int bones : {0, 3, 5, -1})
    {
        GuardedBuffer out(5 * 24);
        // The known fill makes a stray write visible in the byte loop below.
        std::memset(out.data(), 0x5A, out.size());
        // The influences are real four-bone data, the largest kind, so a kernel run by mistake
        // would have valid input and be caught by what it writes.
        EXPECT_FALSE(SkinVerticesWithKernel(bones, true, false, f.poses, begin, begin + 5 * 24,
                                            f.Influences(4), out.data()));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(0x5A, out.data()[i]) << bones << " bones wrote byte " << i;
        EXPECT_EQ(0u, out.GuardDamage());
    }

    // A known count runs the kernel.
    GuardedBuffer out(5 * 24);
    EXPECT_TRUE(SkinVerticesWithKernel(2, true, false, f.poses, begin, begin + 5 * 24, f.Influences(2), out.data()));
    // Entry 4 describes two bones with normals and must agree with the arguments of the call
    // above.
    const std::vector<float> expected = ReferenceSkin(f, kKernels[4]);
    EXPECT_TRUE(BitsEqual(out.data(), expected.data(), out.size()));
}
