// The draw-call batcher over mesh renderers on a headless ES 2.0 device: which draws it queues,
// when a group is flushed, and that every queued draw reaches the device exactly once.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

using namespace meshtest;

namespace
{
// A renderer of a kind without a group draw: counts its direct draws.
class CountingRenderer : public BaseRenderer
{
public:
    CountingRenderer() : BaseRenderer(kRendererParticle) {}
    void Render(int, const VertexChannelBindings&) override { ++renders; }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    int renders = 0;
};

class DrawCallBatcherTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Mesh = NewMesh();
        SetGeometry(*m_Mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
        for (int i = 0; i < 3; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Batched", "Transform", "MeshFilter", "MeshRenderer",
                static_cast<const char*>(nullptr));
            go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
            m_Objects.push_back(go);
        }
        m_Positions.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_OtherPositions.Bind(kVertexChannelVertex, kVertexInputVertex);
        m_ColorsOnly.Bind(kVertexChannelColor, kVertexInputColor);
        m_Identity.SetIdentity();
        Device().GetFrameStats().ClearCounters();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        DestroySingleObject(m_Mesh);
        gltest::GLES20DeviceTest::TearDown();
    }

    MeshRenderer& Renderer(int i) { return *m_Objects[std::size_t(i)]->QueryComponent<MeshRenderer>(); }
    int DrawCalls() { return Device().GetFrameStats().counters.drawCalls; }

    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
    VertexChannelBindings m_Positions, m_OtherPositions, m_ColorsOnly;
    Matrix4x4f m_Identity;
};
} // namespace

TEST_F(DrawCallBatcherTest, MeshRenderersWithOneBindingAreQueuedAndFlushedOnce)
{
    DrawCallBatcher batcher;
    for (int i = 0; i < 3; ++i)
        batcher.Add(Renderer(i), 0, m_Positions, m_Identity, 0);
    EXPECT_EQ(batcher.GetQueuedCount(), 3u);
    EXPECT_EQ(DrawCalls(), 0);
    batcher.Flush();
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    // Three small quads of one pass: one dynamic batch.
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(Device().GetFrameStats().counters.batchedDrawCalls, 3);
    batcher.Flush();
    EXPECT_EQ(DrawCalls(), 1);
}

TEST_F(DrawCallBatcherTest, ADrawThatCannotBeQueuedGoesOutAfterTheWaitingGroup)
{
    DrawCallBatcher batcher;
    batcher.Add(Renderer(0), 0, m_Positions, m_Identity, 0);
    batcher.Add(Renderer(1), 0, m_Positions, m_Identity, 0);
    EXPECT_EQ(DrawCalls(), 0);
    // Texture coordinates generated from positions: the same bindings cannot be queued now.
    Device().SetTexMatrix(0, 2, kTexGenObject, true, nullptr);
    ASSERT_TRUE(Device().AnyTexGenNeedsPosition());
    batcher.Add(Renderer(2), 0, m_Positions, m_Identity, 0);
    // The waiting pair went first (as one batch), then the immediate draw.
    EXPECT_EQ(DrawCalls(), 2);
    EXPECT_EQ(Device().GetFrameStats().counters.batches, 1);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    Device().SetTexMatrix(0, 2, 0, true, nullptr);
}

TEST_F(DrawCallBatcherTest, OtherBindingsOrAnotherKindFlushTheGroupFirst)
{
    DrawCallBatcher batcher;
    batcher.Add(Renderer(0), 0, m_Positions, m_Identity, 0);
    batcher.Add(Renderer(1), 0, m_OtherPositions, m_Identity, 0);
    EXPECT_EQ(DrawCalls(), 1);
    EXPECT_EQ(batcher.GetQueuedCount(), 1u);

    // A renderer kind without a group draw is drawn at once, after the group went out.
    CountingRenderer other;
    batcher.Add(other, 0, m_OtherPositions, m_Identity, 0);
    EXPECT_EQ(DrawCalls(), 2);
    EXPECT_EQ(other.renders, 1);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    batcher.Flush();
    EXPECT_EQ(other.renders, 1);
}

TEST_F(DrawCallBatcherTest, BindingsWithoutAPositionInputAreDrawnAtOnce)
{
    DrawCallBatcher batcher;
    batcher.Add(Renderer(0), 0, m_ColorsOnly, m_Identity, 0);
    EXPECT_EQ(batcher.GetQueuedCount(), 0u);
    EXPECT_EQ(DrawCalls(), 1);
}
