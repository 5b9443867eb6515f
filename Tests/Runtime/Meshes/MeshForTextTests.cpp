// The text mesh the font code fills: created hidden and dynamic, set from interleaved vertices.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshForText.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

using namespace meshtest;

// The checks fall into three steps: what creation alone sets, what one MeshSetTextGeometry call
// leaves behind, and raw reads of the vertex memory.
TEST(MeshForText, CreatedHiddenDynamicAndFilledFromInterleavedVertices)
{
    EnsureEngine();
    Object* object = CreateMeshForText();
    ASSERT_NE(object, nullptr);
    Mesh& mesh = *static_cast<Mesh*>(object);
    EXPECT_EQ(mesh.GetClassID(), 43);
    EXPECT_EQ(mesh.GetHideFlags(), 13);
    EXPECT_TRUE(mesh.IsDynamic());
    EXPECT_NE(mesh.GetInstanceID(), 0);

    const std::vector<Vertex> quad = ColoredQuad();
    const std::uint16_t first[6] = { 0, 1, 2, 0, 2, 3 };
    // The middle list is null with a count of 0. The third reuses the first array but hands over
    // only 3 of its 6 indices.
    const std::uint16_t* lists[3] = { first, nullptr, first };
    const int counts[3] = { 6, 0, 3 };
    const float bounds[6] = { -0.5f, -0.5f, 0, 0.5f, 0.5f, 0 };
    MeshSetTextGeometry(mesh, quad.data(), 4, lists, counts, 3, bounds);
    // 13 is binary 1101, so three channels are present.
    EXPECT_EQ(mesh.GetAvailableChannels(), 13u);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    ASSERT_EQ(mesh.GetSubMeshes().size(), 3u);
    EXPECT_EQ(mesh.GetSubMeshes()[1].indexCount, 0u) << "an empty list leaves its sub-mesh empty";
    // Six 16-bit indices lie before it, and the empty list adds none: 6 * 2 + 0 = 12.
    EXPECT_EQ(mesh.GetSubMeshes()[2].firstByte, 12u);
    EXPECT_EQ(mesh.GetSubMeshes()[2].vertexCount, 3u);
    EXPECT_EQ(mesh.GetLocalAABB().GetExtent(), Vector3f(0.5f, 0.5f, 0));
    const VertexData& data = mesh.GetVertexData();
    std::uint8_t color[4];
    // One stride past the channel's start is the colour of vertex 1.
    std::memcpy(color, data.GetChannelPointer(kVertexChannelColor) + std::size_t(data.GetChannelStride(kVertexChannelColor)), 4);
    EXPECT_EQ(color[1], 255);
    EXPECT_EQ(color[0], 0);
    // Two strides in is the uv of vertex 2.
    const float* uv = reinterpret_cast<const float*>(data.GetChannelPointer(kVertexChannelTexCoord0) + 2 * data.GetChannelStride(kVertexChannelTexCoord0));
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_TRUE(mesh.GetVerticesDirty());
    DestroySingleObject(&mesh);
}
