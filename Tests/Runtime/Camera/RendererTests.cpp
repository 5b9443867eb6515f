// The renderer base: lightmap index, the checked material slots, subset-index repair, the stored
// form, and the render transform of statically batched renderers.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

using namespace scenetest;

// Supplies renderers that are tracked for tear-down but only queued for the scene, since these
// tests look at the component and seldom need a frame.
class RendererTest : public SceneTest
{
protected:
    TestRenderer& Make()
    {
        return RendererOf(Track(NewRendererObject("R", Vector3f(0, 0, 0), false)));
    }
};

TEST_F(RendererTest, LightmapIndex)
{
    struct Case
    {
        int set;
        int read;
        bool lightmapped;
        std::size_t errors;
    };
    // The stored form keeps the index in a UInt8, so 256 does not fit. 254 is kept and read back
    // but does not count as lightmapped. One renderer runs through all cases in order: 256 follows
    // 254 and must read -1, so a refused index resets the old value instead of leaving it.
    const Case cases[] = { { -1, -1, false, 0 }, { 0, 0, true, 0 }, { 253, 253, true, 0 }, { 254, 254, false, 0 },
        { 256, -1, false, 1 }, { -7, -1, false, 1 } };
    TestRenderer& renderer = Make();
    for (const Case& c : cases)
    {
        // A new capture for each case, so an error from one case is not counted in the next.
        LogCapture log;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.read) << c.set;
        EXPECT_EQ(renderer.IsLightmapped(), c.lightmapped) << c.set;
        EXPECT_EQ(log.CountContaining("Lightmap index must be less than 256"), c.errors) << c.set;
    }
}

TEST_F(RendererTest, SetMaterialAtRefusesAnIndexBeyondTheList)
{
    TestRenderer& renderer = Make();
    renderer.SetMaterialCount(2);
    // The slot stores an instance ID, so any object's ID will do for testing the range, even one
    // that is not a material.
    GameObject& other = Track(*NewGameObjectWithTransform("Other"));
    LogCapture log;
    EXPECT_TRUE(renderer.SetMaterialAt(PPtr<Material>(other.GetInstanceID(), 0), 1));
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), other.GetInstanceID());
    EXPECT_FALSE(renderer.SetMaterialAt(PPtr<Material>(other.GetInstanceID(), 0), 2));
    EXPECT_FALSE(renderer.SetMaterialAt(PPtr<Material>(other.GetInstanceID(), 0), -1));
    // One error each for 2, which is one past the end, and for -1.
    EXPECT_EQ(log.CountContaining("Material index is out of range"), 2u);
    // A refused index does not grow the list, unlike GetMaterialInstance.
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    // The entry point used by the layers below does the same.
    RendererSetMaterialAt(renderer, other.GetInstanceID(), 5);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    // A slot naming an object of another class resolves to no material.
    EXPECT_EQ(renderer.GetMaterial(1).GetObjectIfLoaded(), nullptr);
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    TestRenderer& renderer = Make();
    renderer.SetMaterialCount(2);
    const UInt32 indices[] = { 7, 9 };
    renderer.SetSubsetIndices(indices, 2);
    // Added slots get their own position as subset index: 7 and 9 stay, and slots 2 and 3 become 2
    // and 3.
    renderer.SetMaterialCount(4);
    EXPECT_EQ(std::vector<UInt32>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()),
        (std::vector<UInt32>{ 7, 9, 2, 3 }));
    // Shrinking cuts from the end, so slot 0 keeps its 7.
    renderer.SetMaterialCount(1);
    EXPECT_EQ(std::vector<UInt32>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()),
        (std::vector<UInt32>{ 7 }));
    EXPECT_EQ(renderer.GetSubsetIndex(0), 7);
    renderer.ClearSubsetIndices();
    // With the table cleared, slot 0 reads as subset 0 again and not as the 7 it had.
    EXPECT_EQ(renderer.GetSubsetIndex(0), 0);
}

TEST_F(RendererTest, StaticallyBatchedRendererWithoutRootUsesTheIdentityTransform)
{
    GameObject& object = Track(NewRendererObject("R", Vector3f(5, 6, 7), false));
    TestRenderer& renderer = RendererOf(object);
    renderer.UpdateTransformInfo();
    // Without subset indices the renderer uses its own transform; this is the state the second
    // half is compared with.
    EXPECT_EQ(renderer.GetTransformInfo().worldMatrix.GetPosition(), Vector3f(5, 6, 7));
    // The list needs a slot before the index is set, since the subset indices follow the material
    // count.
    renderer.SetMaterialCount(1);
    const UInt32 indices[] = { 0 };
    renderer.SetSubsetIndices(indices, 1);
    // If this were null, the comparison below could pass by matching null with null.
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);
    EXPECT_EQ(renderer.GetRenderTransform(), Renderer::GetIdentityTransform());
    // The matrix is held in the transform information, so it is refreshed before being read. The
    // object itself still stands at (5, 6, 7).
    renderer.UpdateTransformInfo();
    EXPECT_TRUE(MatricesApproximatelyEqual(renderer.GetTransformInfo().worldMatrix, Matrix4x4f::identity));
}

TEST_F(RendererTest, StoredFormFieldsInOrder)
{
    TestRenderer& renderer = Make();
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &renderer, sizeof(TestRenderer));
    // Describes the renderer's stored fields as a tree, whose children appear in the order they
    // are transferred.
    renderer.TransferTypeTree(transfer);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.View()) + " " + std::string(child.m_Type.View()));
    // Order and type count as much as the names: adding, renaming or moving a stored field changes
    // the layout and must fail here.
    const std::vector<std::string> expected = { "m_GameObject PPtr<GameObject>", "m_Enabled bool",
        "m_CastShadows bool", "m_ReceiveShadows bool", "m_LightmapIndex UInt8", "m_LightmapTilingOffset Vector4f",
        "m_Materials vector", "m_SubsetIndices vector", "m_StaticBatchRoot PPtr<Transform>", "m_UseLightProbes bool",
        "m_LightProbeAnchor PPtr<Transform>" };
    EXPECT_EQ(names, expected);
}

TEST_F(RendererTest, WorldBoundsFollowTheTransformLazily)
{
    GameObject& object = Track(NewRendererObject("R", Vector3f(1, 0, 0), false));
    TestRenderer& renderer = RendererOf(object);
    AABB bounds;
    renderer.GetWorldBounds(bounds);
    EXPECT_EQ(bounds.GetCenter(), Vector3f(1, 0, 0));
    // Reading the bounds brought them up to date and cleared the dirty flag.
    EXPECT_FALSE(renderer.IsTransformDirty());
    static_cast<Transform*>(object.QueryComponentExactClassID(ClassID(Transform)))->SetPosition(Vector3f(3, 0, 0));
    // Moving only marks the renderer; the new bounds are computed by the next read.
    EXPECT_TRUE(renderer.IsTransformDirty());
    renderer.GetWorldBounds(bounds);
    EXPECT_EQ(bounds.GetCenter(), Vector3f(3, 0, 0));
    EXPECT_TRUE(GetRendererWorldBounds(bounds, object));
    GameObject& empty = Track(*NewGameObjectWithTransform("Empty"));
    EXPECT_FALSE(GetRendererWorldBounds(bounds, empty));
    // Without a renderer the output is reset, so the centre (3, 0, 0) from the previous call does
    // not linger for a caller that ignores the result.
    EXPECT_EQ(bounds, AABB::zero);
}

TEST_F(RendererTest, MaterialInstanceGrowsTheListAndIsKept)
{
    TestRenderer& renderer = Make();
    renderer.SetMaterialCount(1);
    // Index 3 in a list of one slot: the list grows to 4, and the slots skipped on the way, 1 and
    // 2, name no material.
    Material* instance = renderer.GetMaterialInstance(3, true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetMaterial(1).GetInstanceID(), 0);
    EXPECT_EQ(renderer.GetMaterial(2).GetInstanceID(), 0);
    EXPECT_EQ(renderer.GetMaterial(3).GetObject(), instance);
    // A second request must return the instance already in the slot, not make another one.
    EXPECT_EQ(renderer.GetMaterialInstance(3, true), instance);
    // Tear-down destroys tracked game objects only, so the material has to be destroyed here.
    DestroySingleObject(instance);
}

TEST_F(RendererTest, ColliderBoundsInTheGameObjectsLocalSpace)
{
    GameObject& object = Track(NewRendererObject("R", Vector3f(4, 0, 0), false));
    Transform* transform = static_cast<Transform*>(object.QueryComponentExactClassID(ClassID(Transform)));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    AABB local;
    // In the world the box has centre 4 and extent 0.5 * 2 = 1. Taken back into the object's
    // space, the centre is 0 and the extent 1 / 2 = 0.5, so position and scale both cancel out.
    ASSERT_TRUE(CalculateLocalBoundsForCollider(object, local));
    EXPECT_NEAR(local.GetCenter().x, 0.0f, 1e-5f);
    EXPECT_NEAR(local.GetExtent().x, 0.5f, 1e-5f);
    GameObject& empty = Track(*NewGameObjectWithTransform("Empty"));
    EXPECT_FALSE(CalculateLocalBoundsForCollider(empty, local));
    EXPECT_EQ(local, AABB::zero);
}
