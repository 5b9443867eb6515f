// Mesh compression: round trips at the three levels within one quantisation step, the weight
// table, constant and signed channels, the UV1-only message, inconsistent records refused before
// the mesh changes, and a mesh stored compressed that loads with its geometry.

#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Tests/Runtime/Meshes/MeshDrawFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>

using namespace meshtest;

namespace
{
// Turns meshes into compressed records and back, and checks what survives. Most tests follow one
// path: a source mesh is built, a record packs it at a level from 1 to 3, and a second mesh is
// decoded from the record and compared channel by channel, with a tolerance derived from the
// record's own ranges and bit sizes. Other tests unpack the stored integers directly, or damage
// copies of a good record to see them refused. The last ones go through serialisation instead: the
// mesh is written with its compression level set, loaded again from the bytes, then compared or
// drawn.
class CompressedMeshTest : public MeshObjectsTest
{
protected:
    // A mesh of `count` vertices with every channel and a four-bone skin, values from the seed.
    Mesh* MakeFull(int count, unsigned seed)
    {
        // A fixed seed makes a failing vertex reproducible, since the same count and seed draw the
        // same sequence of values.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f), unit(0.0f, 1.0f), angle(0.0f, 6.2831853f);
        Mesh* mesh = Make();
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<Vector2f> uv0, uv1;
        std::vector<ColorRGBA> colors;
        for (int i = 0; i < count; ++i)
        {
            positions.emplace_back(coordinate(random), coordinate(random), coordinate(random));
            // b is the z of a point on the unit sphere and a its angle around the axis. With b =
            // 0.6 the radius r is 0.8, so the length is exactly 1 before rounding. The unit length
            // matters because decoding rebuilds z from x and y.
            const float a = angle(random), b = unit(random) * 2.0f - 1.0f;
            const float r = std::sqrt(1.0f - b * b);
            normals.emplace_back(r * std::cos(a), r * std::sin(a), b);
            // This vector has unit length as well, so its z can be rebuilt like the normal's. w
            // alternates between -1 for even and 1 for odd vertices, so both handedness signs are
            // stored.
            tangents.emplace_back(std::sin(a) * r, -std::cos(a) * r, -b, i % 2 ? 1.0f : -1.0f);
            // v runs up to 3 while the other coordinates stay below 1. Both UV sets share one
            // packed vector, so this wider span sets the quantisation step for all of them.
            uv0.emplace_back(unit(random), unit(random) * 3.0f);
            uv1.emplace_back(unit(random), unit(random));
            // The casts wrap at 256, which spreads the channels over the whole byte: vertex 40 has
            // a green of 280 - 256 = 24.
            colors.push_back(ColorRGBA(std::uint8_t(i * 3), std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i)));
        }
        mesh->SetVertices(positions.data(), std::uint32_t(count));
        mesh->SetNormals(normals.data(), std::uint32_t(count));
        mesh->SetTangents(tangents.data(), std::uint32_t(count));
        mesh->SetUV(0, uv0.data(), std::uint32_t(count));
        mesh->SetUV(1, uv1.data(), std::uint32_t(count));
        mesh->SetColors32(colors.data(), std::uint32_t(count));
        std::vector<std::int32_t> triangles;
        // The bound drops an incomplete last triangle. 90 vertices give 30 triangles, and no
        // vertex is shared between two of them.
        for (int i = 0; i + 2 < count; i += 3)
            triangles.insert(triangles.end(), { i, i + 1, i + 2 });
        mesh->SetTriangles(triangles.data(), std::uint32_t(triangles.size()), 0);
        std::vector<BoneInfluence> skin(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            // The weights sum to 1 and fall in order, so the fourth can be left out of the record
            // and recovered as the remainder.
            BoneInfluence& b = skin[std::size_t(i)];
            b.weight[0] = 0.4f;
            b.weight[1] = 0.3f;
            b.weight[2] = 0.2f;
            b.weight[3] = 0.1f;
            // Each vertex gets four different bones out of 0 to 4; vertex 3 gets 3, 4, 0, 1. A
            // skin from here therefore needs five bind poses.
            for (int k = 0; k < 4; ++k)
                b.boneIndex[k] = (i + k) % 5;
        }
        mesh->SetBoneWeights(skin.data(), std::uint32_t(count));
        return mesh;
    }
};

template<class T>
std::vector<T> Channel(const Mesh& mesh, int channel)
{
    std::vector<T> out;
    mesh.GetChannel(channel, out);
    return out;
}

// One quantisation step of the vector's stored range, plus the rounding of single precision at
// the values' magnitude (which 20-bit steps come close to).
float Step(const PackedFloatVector& v)
{
    // The stored values lie between the start and the start plus the range, so the largest
    // magnitude is at one of these two ends.
    const float magnitude = std::max(std::fabs(v.m_Start), std::fabs(v.m_Start + v.m_Range));
    // The bit size must be at least 1, or the divisor is 0. For positions spanning 10 units, 16
    // bits give a step of 10 / 65535, about 0.00015. At 20 bits it is about 0.0000095, and the
    // rounding term for a magnitude of 5 adds 0.0000024, which is no longer negligible.
    return v.m_Range / float((std::uint64_t(1) << v.m_BitSize) - 1) + 4.0f * magnitude * 1.2e-7f;
}
} // namespace

TEST_F(CompressedMeshTest, RoundTripsStayWithinOneQuantisationStepAtEveryLevel)
{
    for (int level : { 1, 2, 3 })
    {
        SCOPED_TRACE(level);
        // Each level gets its own mesh, from seeds 8, 9 and 10.
        Mesh* source = MakeFull(90, 7u + unsigned(level));
        CompressedMesh record;
        record.Compress(*source, level);
        // Indexed by the level itself; entry 0 only fills the place of the level that isn't
        // tested.
        const int positionBits[] = { 0, 20, 16, 10 };
        EXPECT_EQ(record.m_Vertices.m_BitSize, positionBits[level]);
        // Two sets of two coordinates for each vertex, 360 numbers in all.
        EXPECT_EQ(record.m_UV.m_NumItems, 90u * 4) << "UV0 then UV1";
        EXPECT_TRUE(record.m_BindPoses.m_NumItems == 0 && record.m_BindPoses.m_Data.empty());

        Mesh* decoded = Make();
        ASSERT_TRUE(record.Decompress(*decoded));
        // Checked with an assertion that ends the test, because the loop below indexes the decoded
        // channels up to vertex 89.
        ASSERT_EQ(decoded->GetVertexCount(), 90u);
        EXPECT_EQ(decoded->GetAvailableChannels(), source->GetAvailableChannels());
        EXPECT_EQ(decoded->GetIndexBuffer().size(), source->GetIndexBuffer().size());
        EXPECT_TRUE(std::equal(source->GetIndexBuffer().begin(), source->GetIndexBuffer().end(), decoded->GetIndexBuffer().begin()));

        // The tolerances come from the record, so they widen by themselves as the level lowers the
        // bit size.
        const float positionStep = Step(record.m_Vertices), uvStep = Step(record.m_UV);
        const float normalStep = Step(record.m_Normals), tangentStep = Step(record.m_Tangents);
        const auto p0 = Channel<Vector3f>(*source, kVertexChannelVertex), p1 = Channel<Vector3f>(*decoded, kVertexChannelVertex);
        const auto n0 = Channel<Vector3f>(*source, kVertexChannelNormal), n1 = Channel<Vector3f>(*decoded, kVertexChannelNormal);
        const auto t0 = Channel<Vector4f>(*source, kVertexChannelTangent), t1 = Channel<Vector4f>(*decoded, kVertexChannelTangent);
        const auto u0 = Channel<Vector2f>(*source, kVertexChannelTexCoord0), u1 = Channel<Vector2f>(*decoded, kVertexChannelTexCoord0);
        const auto v0 = Channel<Vector2f>(*source, kVertexChannelTexCoord1), v1 = Channel<Vector2f>(*decoded, kVertexChannelTexCoord1);
        std::vector<ColorRGBA> c0, c1;
        source->GetColors32(c0);
        decoded->GetColors32(c1);
        for (std::size_t i = 0; i < 90; ++i)
        {
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::fabs(p0[i][k] - p1[i][k]), positionStep) << "position " << i;
            for (int k = 0; k < 2; ++k)
            {
                ASSERT_LE(std::fabs(u0[i][k] - u1[i][k]), uvStep) << "uv0 " << i;
                ASSERT_LE(std::fabs(v0[i][k] - v1[i][k]), uvStep) << "uv1 " << i;
                // x and y outside the unit circle after quantisation are renormalised in the plane.
                if (n1[i].z != 0.0f)
                {
                    // x and y are stored directly and compared to one step. z isn't compared by
                    // value, because it is derived from them and its error can be much larger near
                    // the rim of the unit circle.
                    ASSERT_LE(std::fabs(n0[i][k] - n1[i][k]), normalStep) << "normal " << i;
                }
                if (t1[i].z != 0.0f)
                {
                    ASSERT_LE(std::fabs(t0[i][k] - t1[i][k]), tangentStep) << "tangent " << i;
                }
            }
            // z comes back from the unit length with its stored sign.
            ASSERT_NEAR(Magnitude(n1[i]), 1.0f, 1e-4f);
            // The sign is read with signbit rather than a comparison because a z of 0 decodes as
            // -0, which compares equal to 0 but still counts as the negative side.
            ASSERT_EQ(!std::signbit(n1[i].z), n0[i].z > 0.0f) << "normal sign " << i;
            // The handedness is a bare sign in the record, so it has to come back exactly, with no
            // tolerance.
            ASSERT_EQ(t1[i].w, t0[i].w) << "handedness " << i;
            // Colours are compared byte for byte at all three levels: the compression loses
            // nothing of an 8-bit channel.
            ASSERT_EQ(std::memcmp(&c0[i], &c1[i], 4), 0) << "colour " << i;
        }
        // Four weights 0.4, 0.3, 0.2, 0.1: 12, 9, 6 stored, the fourth is what remains.
        const BoneInfluence& first = decoded->GetSkin()[0];
        // Weights are stored in units of 1/31, rounded down: 0.4 * 31 = 12.4 gives 12, 0.3 gives 9
        // and 0.2 gives 6. The fourth becomes 31 - 27 = 4, so the decoded weights still sum to 1.
        EXPECT_FLOAT_EQ(first.weight[0], 12.0f / 31.0f);
        EXPECT_FLOAT_EQ(first.weight[1], 9.0f / 31.0f);
        EXPECT_FLOAT_EQ(first.weight[2], 6.0f / 31.0f);
        EXPECT_FLOAT_EQ(first.weight[3], 4.0f / 31.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(first.boneIndex[k], source->GetSkin()[0].boneIndex[k]);
    }
}

// The stored weights of a vertex form a list of varying length. It ends once the sum reaches 31 or
// after three weights, and in the latter case a fourth bone index follows for the remainder. No
// count is stored, so a decoder finds the next vertex only by adding up the weights.
TEST_F(CompressedMeshTest, WeightTable)
{
    struct Case
    {
        const char* name;
        BoneInfluence in;
        // What one vertex contributes to the record, not the contents for the whole mesh.
        std::vector<UInt32> storedWeights, storedIndices;
        float decoded[4];
    };
    // In the second case 0.5 * 31 = 15.5 is cut to 15 and the second weight takes the remaining
    // 16, which closes the list at 31 without a third entry. In the third, 7 + 7 + 7 = 21 leaves
    // 10 for the fourth bone. A vertex without any weight is stored as fully bound to its first
    // bone.
    const Case cases[] = {
        { "one bone", { { 1, 0, 0, 0 }, { 3, 0, 0, 0 } }, { 31 }, { 3 }, { 1, 0, 0, 0 } },
        { "half and half", { { 0.5f, 0.5f, 0, 0 }, { 1, 2, 0, 0 } }, { 15, 16 }, { 1, 2 }, { 15 / 31.0f, 16 / 31.0f, 0, 0 } },
        { "four weights", { { 0.25f, 0.25f, 0.25f, 0.25f }, { 1, 2, 3, 4 } }, { 7, 7, 7 }, { 1, 2, 3, 4 },
            { 7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f } },
        { "all zero", { { 0, 0, 0, 0 }, { 4, 1, 1, 1 } }, { 31 }, { 4 }, { 1, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Make();
        SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
        std::vector<BoneInfluence> skin(4, c.in);
        ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), 4));
        CompressedMesh record;
        record.Compress(*mesh, 2);
        // UnpackInts gets a bare pointer, so the buffers must already have room for the record's
        // item count.
        std::vector<UInt32> weights(record.m_Weights.m_NumItems), indices(record.m_BoneIndices.m_NumItems);
        ASSERT_TRUE(record.m_Weights.UnpackInts(weights.data()));
        ASSERT_TRUE(record.m_BoneIndices.UnpackInts(indices.data()));
        // All four vertices have the same influence, so the totals are four times one vertex's
        // list, and comparing the first run is enough.
        ASSERT_EQ(weights.size(), c.storedWeights.size() * 4);
        ASSERT_EQ(indices.size(), c.storedIndices.size() * 4);
        EXPECT_EQ(std::vector<UInt32>(weights.begin(), weights.begin() + long(c.storedWeights.size())), c.storedWeights);
        EXPECT_EQ(std::vector<UInt32>(indices.begin(), indices.begin() + long(c.storedIndices.size())), c.storedIndices);
        Mesh* decoded = Make();
        ASSERT_TRUE(record.Decompress(*decoded));
        // Reads the last vertex on purpose: its weights are right only if the walk consumed the
        // correct number of entries for the three before it.
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(decoded->GetSkin()[3].weight[k], c.decoded[k]) << k;
    }
}

TEST_F(CompressedMeshTest, ConstantUVsSignsAndTheUV1OnlyMessage)
{
    Mesh* mesh = Make();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex);
    // Identical coordinates give a range of 0, so the start value alone has to carry the result.
    const Vector2f flat[4] = { { 0.25f, 0.25f }, { 0.25f, 0.25f }, { 0.25f, 0.25f }, { 0.25f, 0.25f } };
    mesh->SetUV(0, flat, 4);
    // Two normals have z = 0 and two point along z in opposite directions, which covers both
    // stored signs and the boundary between them.
    const Vector3f normals[4] = { { 1, 0, 0 }, { 0, 0, 1 }, { 0, 0, -1 }, { 0, 1, 0 } };
    mesh->SetNormals(normals, 4);
    CompressedMesh record;
    record.Compress(*mesh, 2);
    EXPECT_EQ(record.m_UV.m_Range, 0.0f);
    EXPECT_EQ(record.m_UV.m_BitSize, 10) << "a range of 0 keeps the level's bits";
    std::vector<UInt32> signs(4);
    ASSERT_TRUE(record.m_NormalSigns.UnpackInts(signs.data()));
    EXPECT_EQ(signs, (std::vector<UInt32>{ 0, 1, 0, 0 })) << "1 only where z is above 0";
    Mesh* decoded = Make();
    ASSERT_TRUE(record.Decompress(*decoded));
    for (const Vector2f& uv : Channel<Vector2f>(*decoded, kVertexChannelTexCoord0))
    {
        // Compared exactly: with a range of 0 nothing is added to the start, and 0.25 is
        // representable in a float.
        EXPECT_EQ(uv.x, 0.25f);
        EXPECT_EQ(uv.y, 0.25f);
    }
    const auto n = Channel<Vector3f>(*decoded, kVertexChannelNormal);
    EXPECT_TRUE(std::signbit(n[0].z) && n[0].z == 0.0f) << "z = 0 stores sign 0 and decodes as -0";
    EXPECT_GT(n[1].z, 0.99f);
    EXPECT_LT(n[2].z, -0.99f);

    // UV1 without UV0: the UVs are dropped with the message, on every compression.
    Mesh* second = Make();
    SetGeometry(*second, ColoredQuad(), { { 0, 1, 2 } }, kVertexChannelMaskVertex);
    second->SetUV(1, flat, 4);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // A new capture for each attempt, so the count of 1 shows that the second compression
        // reports again.
        LogCapture log;
        CompressedMesh uv1Only;
        uv1Only.Compress(*second, 1);
        EXPECT_EQ(log.CountContaining("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                                      "UVs will be dropped."), 1u) << Joined(log);
        EXPECT_EQ(uv1Only.m_UV.m_NumItems, 0u);
    }
}

TEST_F(CompressedMeshTest, InconsistentRecordsAreRefusedBeforeTheMeshChanges)
{
    Mesh* source = MakeFull(12, 3);
    CompressedMesh good;
    good.Compress(*source, 2);
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
    };
    // Each case breaks one relation between the record's parts. The source has 12 vertices, so two
    // more normal items mean 13 normals for 12 positions, and one position item less leaves 35,
    // which isn't a multiple of 3.
    const Case cases[] = {
        { "more normals than vertices", [](CompressedMesh& r) { r.m_Normals.m_NumItems += 2; } },
        { "more colours than vertices", [](CompressedMesh& r) { r.m_Colors.m_NumItems += 1; } },
        { "tangent signs short", [](CompressedMesh& r) { r.m_TangentSigns.m_NumItems -= 1; } },
        { "positions not whole vertices", [](CompressedMesh& r) { r.m_Vertices.m_NumItems -= 1; } },
        { "position bytes short", [](CompressedMesh& r) { r.m_Vertices.m_Data.resize_uninitialized(r.m_Vertices.m_Data.size() / 2); } },
        { "bit size above 32", [](CompressedMesh& r) { r.m_Vertices.m_BitSize = 255; } },
        { "index bit size above 32", [](CompressedMesh& r) { r.m_Triangles.m_BitSize = 200; } },
        { "weight walk past the indices", [](CompressedMesh& r) {
              std::vector<UInt32> indices(r.m_BoneIndices.m_NumItems);
              r.m_BoneIndices.UnpackInts(indices.data());
              // Repacking keeps the item count and the bytes in agreement, so only the walk over
              // the weights can notice that the last bone index is gone.
              indices.pop_back();
              r.m_BoneIndices.PackInts(indices.data(), int(indices.size()));
          } },
        { "weights left over", [](CompressedMesh& r) {
              std::vector<UInt32> weights(r.m_Weights.m_NumItems);
              r.m_Weights.UnpackInts(weights.data());
              // 12 vertices use three weights each; the 37th belongs to no vertex.
              weights.push_back(3);
              r.m_Weights.PackInts(weights.data(), int(weights.size()));
          } },
        { "triangle past the vertices", [](CompressedMesh& r) {
              std::vector<UInt32> triangles(r.m_Triangles.m_NumItems);
              r.m_Triangles.UnpackInts(triangles.data());
              // Valid indices are 0 to 11, so 12 is the first one out of range.
              triangles[1] = 12;
              r.m_Triangles.PackInts(triangles.data(), int(triangles.size()));
          } },
        { "a vertex count no index can address", [](CompressedMesh& r) {
              // With a bit size of 0 the items need no bytes at all, so a check of the data's
              // length can't catch this one. The 70000 vertices have to be refused for exceeding
              // 16-bit indices.
              r.m_Vertices.m_NumItems = 3 * 70000;
              r.m_Vertices.m_BitSize = 0;
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Damages a copy, so the cases don't add up and the good record stays usable for the final
        // check.
        CompressedMesh damaged = good;
        c.damage(damaged);
        Mesh* target = Make();
        SetGeometry(*target, ColoredQuad(), { { 0, 1, 2 } });
        EXPECT_FALSE(damaged.Decompress(*target));
        EXPECT_EQ(target->GetVertexCount(), 4u) << "unchanged";
        // Three indices of two bytes each.
        EXPECT_EQ(target->GetIndexBuffer().size(), 6u);
    }
    // The counterpart to the refusals: it shows that they come from the damage and not from the
    // record the cases started with.
    Mesh* target = Make();
    EXPECT_TRUE(good.Decompress(*target)) << "the undamaged record decodes";
}

TEST_F(CompressedMeshTest, AMeshStoredCompressedLoadsWithItsGeometry)
{
    Mesh* mesh = MakeFull(30, 11);
    mesh->SetName("packed");
    // One pose for each of the bones 0 to 4 that the skin refers to.
    mesh->GetBindPoses().resize_initialized(5, Matrix4x4f::identity);
    mesh->SetMeshCompression(1);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, bytes);
    // The same mesh is written a second time without compression, so the two sizes differ only by
    // the way it is stored.
    mesh->SetMeshCompression(0);
    dynamic_array<UInt8> plain(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, plain);
    EXPECT_LT(bytes.size(), plain.size()) << "the compressed form is the smaller one";

    LogCapture log;
    Mesh* loaded = LoadMesh(bytes);
    m_Objects.push_back(loaded);
    EXPECT_EQ(log.Count(), 0u) << Joined(log);
    EXPECT_EQ(loaded->GetVertexCount(), 30u);
    // 30 vertices, three to a triangle.
    EXPECT_EQ(loaded->GetPrimitiveCount(), 10);
    EXPECT_EQ(loaded->GetSkin().size(), 30u);
    EXPECT_EQ(loaded->GetBindPoses().size(), 5u);
    EXPECT_EQ(loaded->GetAvailableChannels(), mesh->GetAvailableChannels());
    // The source mesh still holds its unquantised positions. At 20 bits over at most 10 units a
    // step is about 0.00001, so the tolerance leaves room for the errors of three axes.
    const auto a = Channel<Vector3f>(*mesh, kVertexChannelVertex), b = Channel<Vector3f>(*loaded, kVertexChannelVertex);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(Magnitude(a[i] - b[i]), 0.0f, 1e-4f) << i;
}

TEST(PackedQuatVector, ComponentsOutsideTheUnitSphereRebuildTheLargestAsZero)
{
    // Header 3 (w largest, positive), then x, y, z at their maximum: each decodes to 1.
    PackedQuatVector stored;
    stored.m_NumItems = 1;
    stored.m_Data.resize_initialized(4, 0);
    // The fields fill the 32 bits exactly: 3 for the header, 9 for x, then 10 each for y and z. x²
    // + y² + z² = 3 would put a negative number under the root for w.
    const UInt32 bits = 3u | (511u << 3) | (1023u << 12) | (1023u << 22);
    std::memcpy(stored.m_Data.data(), &bits, 4);
    Quaternionf q;
    ASSERT_TRUE(stored.UnpackQuats(&q));
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_FLOAT_EQ(q.z, 1.0f);
    EXPECT_EQ(q.w, 0.0f) << "1 - 3 clamped at 0";
}

using CompressedDrawTest = MeshDrawTest;

TEST_F(CompressedDrawTest, AMeshStoredCompressedDrawsItsCornerColours)
{
    Mesh* mesh = NewMesh();
    SetGeometry(*mesh, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } });
    // The coarsest level, with 10 bits for a position.
    mesh->SetMeshCompression(3);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, bytes);
    // The source is gone before the load, so what is drawn can only come from the bytes.
    DestroySingleObject(mesh);
    Mesh* loaded = LoadMesh(bytes);
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    bindings.Bind(kVertexChannelColor, kVertexInputColor);
    DrawMesh(bindings, *loaded, 0);
    // The four reads are at the extremes of 0 to 63 and 0 to 47, one for each corner of the quad,
    // so a swapped vertex or colour shows as a wrong corner.
    EXPECT_TRUE(NearRGB(ReadRGB(0, 0), 255, 0, 0));
    EXPECT_TRUE(NearRGB(ReadRGB(63, 0), 0, 255, 0));
    EXPECT_TRUE(NearRGB(ReadRGB(63, 47), 0, 0, 255));
    EXPECT_TRUE(NearRGB(ReadRGB(0, 47), 255, 255, 255));
    DestroySingleObject(loaded);
}
