// The mesh filter and mesh renderer on live game objects: the mesh handed over in either order of
// adding the components, the baked copy under non-uniform scale and its release, rebuilds after
// mesh changes, a destroyed mesh, and references of the wrong class.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

using namespace meshtest;

namespace
{
// Position of vertex i of the mesh.
Vector3f VertexPosition(const Mesh& mesh, int i)
{
    const VertexData& data = mesh.GetVertexData();
    Vector3f v;
    std::memcpy(&v, data.GetChannelPointer(kVertexChannelVertex) + std::size_t(i) * data.GetChannelStride(kVertexChannelVertex), 12);
    return v;
}

class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        m_Mesh = NewMesh();
        SetGeometry(*m_Mesh, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        DestroySingleObject(m_Mesh);
    }

    GameObject& Make(const char* first, const char* second)
    {
        GameObject* go = CreateGameObjectWithComponents("Renderer Test", "Transform", first, second,
            static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        return *go;
    }

    static MeshRenderer& RendererOf(GameObject& go) { return *go.QueryComponent<MeshRenderer>(); }
    static MeshFilter& FilterOf(GameObject& go) { return *go.QueryComponent<MeshFilter>(); }

    Mesh* m_Mesh = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(MeshRendererTest, TheFilterHandsItsMeshToTheRendererInEitherOrder)
{
    GameObject& filterFirst = Make("MeshFilter", "MeshRenderer");
    FilterOf(filterFirst).SetSharedMesh(m_Mesh);
    EXPECT_EQ(RendererOf(filterFirst).GetCachedMesh(), m_Mesh);

    // A renderer added after the filter named its mesh receives it at once.
    GameObject* late = CreateGameObjectWithComponents("Late", "Transform", "MeshFilter", static_cast<const char*>(nullptr));
    m_Objects.push_back(late);
    FilterOf(*late).SetSharedMesh(m_Mesh);
    AddComponentByClassName(*late, "MeshRenderer");
    ASSERT_NE(late->QueryComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(RendererOf(*late).GetCachedMesh(), m_Mesh);
    EXPECT_EQ(RendererOf(*late).GetMeshID(), m_Mesh->GetMeshID());

    // The entry point the primitives use; a reference of the wrong class resolves to none.
    MeshFilterSetSharedMesh(FilterOf(*late), late->GetInstanceID());
    EXPECT_EQ(RendererOf(*late).GetCachedMesh(), nullptr);
    EXPECT_EQ(RendererOf(*late).GetMeshForRendering(), nullptr);
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsABakedCopyFreedAtUniformScale)
{
    GameObject& go = Make("MeshFilter", "MeshRenderer");
    FilterOf(go).SetSharedMesh(m_Mesh);
    MeshRenderer& renderer = RendererOf(go);
    Transform& transform = *go.QueryComponent<Transform>();

    EXPECT_EQ(renderer.GetMeshForRendering(), m_Mesh);
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);

    transform.SetLocalScale(Vector3f(1, 2, 1));
    Mesh* baked = renderer.GetMeshForRendering();
    ASSERT_NE(baked, nullptr);
    ASSERT_NE(baked, m_Mesh);
    EXPECT_EQ(baked->GetHideFlags(), 13);
    // The copy is twice as tall and stays the same copy while nothing changes.
    EXPECT_NEAR(VertexPosition(*baked, 2).y, 1.0f, 1e-6f);
    EXPECT_NEAR(VertexPosition(*baked, 2).x, 0.5f, 1e-6f);
    EXPECT_EQ(renderer.GetMeshForRendering(), baked);

    // A change of the shared mesh rebuilds the copy at the next draw, scale unchanged.
    SetGeometry(*m_Mesh, ColoredQuad(1.0f), { { 0, 1, 2, 0, 2, 3 } });
    Mesh* rebuilt = renderer.GetMeshForRendering();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NEAR(VertexPosition(*rebuilt, 2).y, 2.0f, 1e-6f);

    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer.GetMeshForRendering(), m_Mesh);
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);
}

TEST_F(MeshRendererTest, ADestroyedMeshIsForgottenWithoutTouchingItsList)
{
    GameObject& go = Make("MeshFilter", "MeshRenderer");
    Mesh* mesh = NewMesh();
    SetGeometry(*mesh, ColoredQuad(), { { 0, 1, 2 } });
    FilterOf(go).SetSharedMesh(mesh);
    ASSERT_EQ(RendererOf(go).GetCachedMesh(), mesh);
    DestroySingleObject(mesh);
    EXPECT_EQ(RendererOf(go).GetCachedMesh(), nullptr);
    EXPECT_EQ(RendererOf(go).GetMeshForRendering(), nullptr);
    EXPECT_EQ(RendererOf(go).GetMeshID(), 0);
}
