// A primitive made by CreatePrimitive from the built-in resource file: its filter holds the
// built-in cube, its renderer the default diffuse material, and a camera draws it with that
// material (the shader found under "Diffuse", lit by the ambient alone).

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/CreatePrimitive.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/BuiltinPrimitiveFile.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

using namespace shadertest;

namespace
{
// SetUp brings up the rendering classes, the asset support and the built-in resources in that
// order, so a test can call CreatePrimitive at once. TearDown works back from the scene objects to
// the base fixture.
class PrimitiveDrawTest : public AssetTest
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        AssetTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // tested here before more is built on it.
        if (HasFatalFailure())
            return;
        // The file has to be written before InitializeResources runs below.
        m_File.Write();
        if (HasFatalFailure())
            return;
        GetBuiltinResourceManager().InitializeResources();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
    }
    void TearDown() override
    {
        // The objects go before the resource manager is cleared, because the cube's renderer
        // refers to the built-in mesh and material.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        GetBuiltinResourceManager().Clear();
        m_File.Close();
        AssetTest::TearDown();
    }

    meshtest::BuiltinPrimitiveFile m_File;
    std::vector<GameObject*> m_Objects;
};
} // namespace

TEST_F(PrimitiveDrawTest, ACubeFromCreatePrimitiveDrawsWithTheDefaultDiffuseMaterial)
{
    // The default diffuse material's shader: a vertex-lit pass showing the ambient times white.
    NewMappedShader("Diffuse", "Shader \"Diffuse\" { SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } "
        "Material { Diffuse (1,1,1,1) Ambient (1,1,1,1) } Lighting On } } }");
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::Produce(ClassID(RenderSettings), 0, kMemManager, kCreateObjectDefault));
    settings->Reset();
    // The three channels differ on purpose: halved they are 0.2, 0.4 and 0.3, or 51, 102 and 76.5
    // of 255, so swapped channels would show.
    settings->SetAmbientLight(ColorRGBAf(0.4f, 0.8f, 0.6f, 1.0f));
    SetManagerInContext(ManagerContext::kRenderSettings, settings);

    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    // Registered right after the null check, so TearDown destroys the cube even if a later ASSERT
    // leaves the test early.
    m_Objects.push_back(cube);
    cube->QueryComponent<Transform>()->SetLocalScale(Vector3f(16, 16, 16));
    MeshRenderer& renderer = *cube->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer.GetCachedMesh(), nullptr);
    EXPECT_STREQ(renderer.GetCachedMesh()->GetName(), "Cube.fbx");
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0).GetObject(), Material::GetDefaultDiffuse());

    GameObject* cameraObject =
        CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
    m_Objects.push_back(cameraObject);
    cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetOrthographic(true);
    // This is half the view height: 48 units over 48 pixel rows make one unit one pixel, with the
    // origin at the centre of the window.
    camera.SetOrthographicSize(24.0f);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));

    // Cleared just before the frame so the count below covers this frame alone.
    Device().GetFrameStats().ClearCounters();
    scenetest::RunFrame();
    EXPECT_EQ(Device().GetFrameStats().counters.drawCalls, 1);
    // Half the ambient, as the device's fixed-function lighting takes it.
    EXPECT_TRUE(Near(Read(32, 24), { 51, 102, 77 })) << Describe(Read(32, 24));
    EXPECT_TRUE(Near(Read(2, 2), { 0, 0, 0 })) << Describe(Read(2, 2));

    // The context must let go of the settings before they are destroyed, or it would keep a
    // dangling pointer.
    SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
    DestroySingleObject(settings);
}
