// Animators under real cameras on the headless 64 x 48 ES 2.0 device, each frame one PlayerLoop
// at 1/60 s (visibility reports, the Animator passes, the renderers' update and the cameras in
// the loop's order): a cube bound to a skeleton node whose clip slides it along x is drawn, frame
// by frame, where the camera projects the sampled position; and culling by the renderers of the Animator's hierarchy follows what the
// cameras see (a renderer seen poses the hierarchy, one off camera or none at all stops the
// write-back, a renderer seen again poses at once, a destroyed or added renderer counts at once).

#include "Tests/Runtime/Animator/AnimatorTestScene.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

using namespace animator_test;

namespace
{
// Two nodes: the root and "Node1", which its one looping clip slides along x from -16 to 16 over
// a second (no root motion).
struct SlideRig
{
    posarin_test::ConstantBlock block{1 << 20};
    posarin::AvatarConstant* avatar = nullptr;
    posarin::ControllerConstant* controller = nullptr;
    std::vector<std::vector<posarin_test::HostClip>> clips;

    static float X(float t) { return -16.0f + 32.0f * t; }

    SlideRig()
    {
        using namespace posarin;
        using namespace posarin_test;
        std::vector<xform> pose(2);
        avatar = BuildAvatar(block, BuildSkeleton(block, {-1, 0}), BuildSkeletonPose(block, pose), nullptr, {}, -1);
        const ValueArrayConstant* none = nullptr;
        StateSpec slide;
        slide.trees = {BuildBlendTree(block, {Leaf(0, 1)}, none)};
        slide.treePerSet = {0};
        slide.clipsPerSet = {{0}};
        slide.firstSlotPerSet = {0};
        const StateMachineConstant* machine = BuildStateMachine(block, {slide}, {}, 0, 1);
        controller = BuildController(block, {LayerSpec{}}, {machine}, {{kRigParameterX, 0, kFloatType, 0}});
        clips.assign(1, std::vector<HostClip>(1));
        HostClip& host = clips[0][0];
        host.clip = BuildClipMuscle(block,
            TransformCurves([](float t) { return float4(X(t), 0, 0, 0); }, [](float) { return quatIdentity(); }), 1, 60);
        for (SInt32 c = 0; c < 3; ++c)
            host.bindings.push_back({1, c});
        for (SInt32 c = 0; c < 4; ++c)
            host.bindings.push_back({1, 4 + c});
        host.id = 7100;
    }
};

const char kWhiteUnlit[] = "Shader \"Test/White Unlit\" { SubShader { Pass { Cull Off Color (1,1,1,1) } } }";

// A cube of the given side about the origin: six faces of four vertices.
std::vector<meshtest::Vertex> CubeVertices(float side, std::vector<std::uint16_t>& indices)
{
    const float h = side * 0.5f;
    std::vector<meshtest::Vertex> vertices;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
        {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const std::uint16_t first = std::uint16_t(vertices.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                meshtest::Vertex vertex = {{0, 0, 0}, {255, 255, 255, 255}, {0, 0}};
                vertex.position[axis] = sign * h;
                vertex.position[u] = (corner == 1 || corner == 2) ? h : -h;
                vertex.position[v] = corner >= 2 ? h : -h;
                vertices.push_back(vertex);
            }
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
                indices.push_back(std::uint16_t(first + i));
        }
    return vertices;
}

class AnimatorCameraTest : public shadertest::AssetTest
{
protected:
    void SetUp() override
    {
        StartAnimatorTestClasses();
        shadertest::AssetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        loop.Start();
        std::vector<std::uint16_t> indices;
        const std::vector<meshtest::Vertex> vertices = CubeVertices(4.0f, indices);
        cube = meshtest::NewMesh();
        meshtest::SetGeometry(*cube, vertices, {indices});
        white = Material::CreateForShader(NewShader(kWhiteUnlit), 0);
        // 48 units over 48 pixels: one unit a pixel, the origin at pixel (32, 24).
        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        cameraObject->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(24.0f);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        for (RigObject& object : objects)
            object.Destroy();
        assets.Destroy();
        if (cameraObject != nullptr)
            DestroyGameObjectHierarchy(*cameraObject);
        if (loop.time != nullptr)
        {
            RendererSceneSendVisibilityChanges();
            RendererSceneSendVisibilityChanges();
            loop.Stop();
            EXPECT_TRUE(GetAnimatorManager()->GetFrameList().empty());
        }
        if (cube != nullptr)
            DestroySingleObject(cube);
        shadertest::AssetTest::TearDown();
    }

    // The rig's hierarchy with its root at rootPosition, the cube drawn at its node 1 when asked,
    // and the Animator (culling mode as given, no root motion) on the root.
    RigObject& MakeSlider(const Vector3f& rootPosition, SInt32 cullingMode, bool withCube = true)
    {
        if (assets.avatar == nullptr)
            assets.Make(rig, "Slide");
        objects.emplace_back();
        RigObject& object = objects.back();
        object.Make(*rig.avatar->m_AvatarSkeleton.Get(), "Slider");
        object.nodes[0]->SetPosition(rootPosition);
        if (withCube)
            AddCube(*object.nodes[1]->GetGameObjectPtr());
        // The rig has no root-motion node: a generic avatar's root then follows its skeleton's
        // root, which would take the game object back to the origin.
        object.AddAnimator(assets, cullingMode);
        object.animator->SetApplyRootMotion(false);
        return object;
    }
    MeshRenderer& AddCube(GameObject& gameObject)
    {
        static_cast<MeshFilter*>(AddComponent(gameObject, ClassID(MeshFilter)))->SetSharedMesh(cube);
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(AddComponent(gameObject, ClassID(MeshRenderer)));
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAt(white, 0);
        return renderer;
    }
    // One frame of the player loop, 1/60 s on (or, with advance false, a frame of delta 0); the
    // seconds played since the test began, summed as the Animators' states sum them.
    float Frame(bool advance = true)
    {
        lastDelta = loop.Frame(advance);
        played += lastDelta;
        return played;
    }
    // The centre of the lit run of pixel row y, or -1 when the row is dark; width gets its length.
    float LitCentre(int y, int& width)
    {
        std::uint8_t row[64 * 4] = {};
        EXPECT_TRUE(Device().ReadScreenPixels(0, y, 64, 1, row));
        int first = -1;
        int last = -1;
        for (int x = 0; x < 64; ++x)
            if (row[x * 4] > 128)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        width = first < 0 ? 0 : last - first + 1;
        return first < 0 ? -1.0f : 0.5f * float(first + last + 1);
    }

    SlideRig rig;
    RigAssets assets;
    std::deque<RigObject> objects;
    LoopManagers loop;
    float played = 0;
    float lastDelta = 0;
    Mesh* cube = nullptr;
    Material* white = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(AnimatorCameraTest, ACubeOnASlidingNodeIsDrawnWhereTheCameraProjectsTheSampledPosition)
{
    const Vector3f root(3, 0, 0);
    RigObject& slider = MakeSlider(root, Animator::kCullingAlwaysAnimate);
    ASSERT_TRUE(slider.animator->IsBuilt());
    float previous = -1;
    float start = -1;
    for (int f = 1; f <= 40; ++f)
    {
        const float t = Frame();
        const float x = SlideRig::X(t);
        EXPECT_NEAR(x, slider.nodes[1]->GetLocalPosition().x, 1e-3f) << "frame " << f;
        Vector3f screen;
        ASSERT_TRUE(camera->WorldToScreenPoint(root + Vector3f(x, 0, 0), screen));
        int width = 0;
        const float centre = LitCentre(24, width);
        EXPECT_NEAR(screen.x, centre, 0.75f) << "frame " << f << " at t " << t;
        EXPECT_NEAR(4, width, 1) << "frame " << f;
        if (f == 1)
            start = centre;
        EXPECT_GE(centre, previous) << "frame " << f;
        previous = centre;
    }
    // 39 frames of 32 units a second, at one pixel a unit.
    EXPECT_NEAR(32.0f * 39.0f / 60.0f, previous - start, 1.0f);
}

TEST_F(AnimatorCameraTest, CullingTableWithARealCamera)
{
    struct Case
    {
        const char* name;
        SInt32 cullingMode;
        float rootX;  // 0: in view; 100: far off to the right
        bool cube;
        bool written;
    };
    const Case cases[] = {
        {"renderers, seen", Animator::kCullingBasedOnRenderers, 0, true, true},
        {"renderers, off camera", Animator::kCullingBasedOnRenderers, 100, true, false},
        {"renderers, none to watch", Animator::kCullingBasedOnRenderers, 0, false, false},
        {"always, off camera", Animator::kCullingAlwaysAnimate, 100, true, true},
        {"always, nothing to draw", Animator::kCullingAlwaysAnimate, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RigObject& slider = MakeSlider(Vector3f(c.rootX, 0, 0), c.cullingMode, c.cube);
        ASSERT_TRUE(slider.animator->IsBuilt());
        for (int f = 0; f < 10; ++f)
            Frame();
        EXPECT_EQ(c.written, slider.animator->IsVisible());
        const float x = slider.nodes[1]->GetLocalPosition().x;
        if (c.written)
            EXPECT_NE(0.0f, x);
        else
            EXPECT_EQ(0.0f, x) << "never written back";
        EXPECT_EQ(!c.written, slider.animator->GetAvatarMemory()->m_FirstEval);
        slider.Destroy();
    }
}

TEST_F(AnimatorCameraTest, RenderersComingIntoViewGoingAndAddedDecideTheWriteBackAtOnce)
{
    RigObject& slider = MakeSlider(Vector3f(100, 0, 0), Animator::kCullingBasedOnRenderers);
    Transform& node = *slider.nodes[1];
    for (int f = 0; f < 5; ++f)
        Frame();
    EXPECT_FALSE(slider.animator->IsVisible());
    EXPECT_EQ(0.0f, node.GetLocalPosition().x);
    EXPECT_TRUE(slider.animator->GetAvatarMemory()->m_FirstEval) << "the first pass ran, the second never";

    // Into view: the camera sees the cube in this frame and the hierarchy is posed in it. The
    // Animator was never evaluated fully, so the first pass runs once more on the way.
    slider.nodes[0]->SetPosition(Vector3f(0, 0, 0));
    float t = Frame();
    EXPECT_TRUE(slider.animator->IsVisible());
    EXPECT_NEAR(SlideRig::X(t + lastDelta), node.GetLocalPosition().x, 1e-3f);
    EXPECT_FALSE(slider.animator->GetAvatarMemory()->m_FirstEval);
    t = Frame();
    EXPECT_NEAR(SlideRig::X(t + lastDelta), node.GetLocalPosition().x, 1e-3f);

    // Out of view: the next frame's report stops the write-back; back in view, posed at once by
    // the second pass alone.
    slider.nodes[0]->SetPosition(Vector3f(100, 0, 0));
    Frame();
    Frame();
    EXPECT_FALSE(slider.animator->IsVisible());
    const float held = node.GetLocalPosition().x;
    Frame();
    EXPECT_EQ(held, node.GetLocalPosition().x);
    slider.nodes[0]->SetPosition(Vector3f(0, 0, 0));
    t = Frame();
    EXPECT_TRUE(slider.animator->IsVisible());
    EXPECT_NEAR(SlideRig::X(t + lastDelta), node.GetLocalPosition().x, 1e-3f);

    // The seen renderer destroyed: visibility comes from the rest, of which there is none.
    DestroyObjectWithChecks(node.GetGameObject().QueryComponent<MeshRenderer>(), true);
    EXPECT_TRUE(slider.animator->GetVisibilityRenderers().empty());
    EXPECT_FALSE(slider.animator->IsVisible());
    Frame();
    const float frozen = node.GetLocalPosition().x;
    Frame();
    EXPECT_EQ(frozen, node.GetLocalPosition().x);

    // A renderer added to the Animator's own game object is watched from then on; the camera
    // sees it in the next frame.
    AddCube(*slider.root);
    ASSERT_EQ(1u, slider.animator->GetVisibilityRenderers().size());
    EXPECT_EQ(slider.root->QueryComponent<MeshRenderer>(), slider.animator->GetVisibilityRenderers()[0]);
    t = Frame();
    EXPECT_TRUE(slider.animator->IsVisible());
    EXPECT_NEAR(SlideRig::X(t + lastDelta), node.GetLocalPosition().x, 1e-3f);

    // Out and back into view in a frame of delta 0: seen, but nothing is evaluated or written.
    slider.nodes[0]->SetPosition(Vector3f(100, 0, 0));
    Frame();
    Frame();
    ASSERT_FALSE(slider.animator->IsVisible());
    const float still = node.GetLocalPosition().x;
    slider.nodes[0]->SetPosition(Vector3f(0, 0, 0));
    Frame(false);
    EXPECT_TRUE(slider.animator->IsVisible());
    EXPECT_EQ(still, node.GetLocalPosition().x);
}
