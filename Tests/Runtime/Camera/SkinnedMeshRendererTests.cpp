// The skinned mesh renderer on the headless ES 2.0 context: a two-bone strip drawn by a camera
// follows its bones (pixels), the skinning pass and its device calls (counted), preparation
// failures and their messages, baking, bounds that follow bones and blend-shape weights, and the
// stored form.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace meshtest;

namespace
{
// A vertical strip over x in [-w, w]: rows at the given heights, two vertices each; the rows up to
// `splitRow` follow bone 0, the others bone 1, whose bind pose is the inverse of a translation to
// `boneHeight`.
Mesh* NewStrip(float w, const std::vector<float>& rows, int splitRow, float boneHeight)
{
    // Each row gives a left vertex 2r and a right one 2r + 1, so row 2 of a three-row strip holds
    // vertices 4 and 5. The tests pick vertices by these numbers, so changing the order here
    // changes what they measure.
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions;
    for (float y : rows)
    {
        positions.emplace_back(-w, y, 0.0f);
        positions.emplace_back(w, y, 0.0f);
    }
    mesh->SetVertices(positions.data(), std::uint32_t(positions.size()));
    std::vector<Vector3f> normals(positions.size(), Vector3f(0, 0, -1));
    mesh->SetNormals(normals.data(), std::uint32_t(normals.size()));
    std::vector<std::int32_t> triangles;
    for (int r = 0; r + 1 < int(rows.size()); ++r)
    {
        const int a = r * 2;
        // Both triangles of a segment run clockwise as seen from -z, the side the normals point
        // to.
        triangles.insert(triangles.end(), { a, a + 2, a + 1, a + 1, a + 2, a + 3 });
    }
    mesh->SetTriangles(triangles.data(), std::uint32_t(triangles.size()), 0);
    // Sizing the vector zeroes every influence, so the other weights are 0 and each vertex follows
    // exactly one bone. With a split row of 1, vertices 0 to 3 go to bone 0 and vertices 4 and 5
    // to bone 1; the segment between rows 1 and 2 therefore stretches from one bone to the other.
    std::vector<BoneInfluence> skin(positions.size());
    for (std::size_t i = 0; i < skin.size(); ++i)
    {
        skin[i].weight[0] = 1.0f;
        skin[i].boneIndex[0] = int(i / 2) <= splitRow ? 0 : 1;
    }
    EXPECT_TRUE(mesh->SetBoneWeights(skin.data(), std::uint32_t(skin.size())));
    Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    // With boneHeight 1, a vertex at y 2 becomes y 1 relative to bone 1, and the bone standing at
    // y 1 puts it back at 2. The strip keeps its modelled shape as long as the bone is where this
    // pose expects it.
    poses[1].SetPosition(Vector3f(0, -boneHeight, 0));
    mesh->SetBindPoses(poses, 2);
    return mesh;
}

// Holds plain pointers and destroys nothing: the game objects go into the tracking list given to
// NewRig, and the fixture that owns the list must outlive the rig. Bone looks the transform up on
// each call and dereferences it unchecked, so it needs a rig that NewRig has filled.
struct Rig
{
    GameObject* object = nullptr;
    GameObject* bones[2] = {};
    SkinnedMeshRenderer* renderer = nullptr;
    Transform& Bone(int i) { return *bones[i]->QueryComponent<Transform>(); }
};

// A renderer game object with two bone objects (bone 1 at the height, bone 0 at the origin).
Rig NewRig(Mesh& mesh, float boneHeight, std::vector<GameObject*>& track)
{
    Rig rig;
    rig.object = CreateGameObjectWithComponents("Skinned", "Transform", "SkinnedMeshRenderer", static_cast<const char*>(nullptr));
    track.push_back(rig.object);
    for (int i = 0; i < 2; ++i)
    {
        rig.bones[i] = NewGameObjectWithTransform(i == 0 ? "Bone0" : "Bone1");
        track.push_back(rig.bones[i]);
    }
    // The height must be the one the mesh was built with. Then bone 1 times its bind pose is the
    // identity, and the rig starts in the rest pose.
    rig.Bone(1).SetPosition(Vector3f(0, boneHeight, 0));
    rig.renderer = rig.object->QueryComponent<SkinnedMeshRenderer>();
    rig.renderer->SetMesh(&mesh);
    // The order of this list gives the bone indices stored in the mesh their meaning: index 0 is
    // the origin bone, index 1 the raised one.
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(&rig.Bone(0)));
    bones.push_back(PPtr<Transform>(&rig.Bone(1)));
    rig.renderer->SetBones(bones);
    // Any quality but zero is the renderer's own; zero would make the result depend on the quality
    // settings, which only one test installs.
    rig.renderer->SetQuality(1);
    return rig;
}

// Copies the whole position channel to return one element. The index is not checked, so it must be
// below the mesh's vertex count.
Vector3f PositionOf(const Mesh& mesh, int vertex)
{
    std::vector<Vector3f> positions;
    mesh.GetChannel(kVertexChannelVertex, positions);
    return positions[std::size_t(vertex)];
}

// Culling is off so that a triangle shows whichever way it turns: the quarter turn in the first
// pixel test reverses the winding of one of the two upper triangles.
const char kRedTwoSided[] = "Shader \"Test/Red Two Sided\" { SubShader { Pass { Cull Off Color (1,0,0,1) } } }";

// Sets up a camera and one red strip in its rest pose, so that each test only has to move bones
// and read pixels. The rig's objects join the base fixture's list, while the mesh belongs to this
// class and is destroyed here.
class SkinnedPixelsTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the check is
        // needed to stop here before objects are made on a context that failed to start.
        if (HasFatalFailure())
            return;
        MakeCamera();
        // Rows at -16, -4 and 8: the lower segment follows bone 0, the upper one bone 1 at -4.
        m_Mesh = NewStrip(4.0f, { -16.0f, -4.0f, 8.0f }, 1, -4.0f);
        m_Rig = NewRig(*m_Mesh, -4.0f, m_Objects);
        Material* red = Material::CreateForShader(NewShader(kRedTwoSided), 0);
        m_Rig.renderer->SetMaterialCount(1);
        m_Rig.renderer->SetMaterialAt(red, 0);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Mesh);
        scenetest::CameraSceneFixture<>::TearDown();
    }
    // World units map one to one to pixels, with the world origin at pixel (32, 24): IsRed(0, 4)
    // reads pixel (32, 28). A different camera or target size would need new offsets.
    bool IsRed(int worldX, int worldY) { return Near(Read(32 + worldX, 24 + worldY), { 255, 0, 0 }); }
    bool IsBlack(int worldX, int worldY) { return Near(Read(32 + worldX, 24 + worldY), { 0, 0, 0 }); }

    Mesh* m_Mesh = nullptr;
    Rig m_Rig;
};
} // namespace

TEST_F(SkinnedPixelsTest, ATwoBoneStripMovesItsPixelsWhenOneBoneRotates)
{
    // No skinning pass precedes this frame. Culling makes the renderer visible, which puts it in
    // the skin list, and its first draw then skins it on the spot.
    scenetest::RunFrame();
    EXPECT_TRUE(IsRed(0, 4)) << "upper segment " << Describe(Read(32, 28));
    EXPECT_TRUE(IsRed(0, -10)) << "lower segment";
    EXPECT_TRUE(IsBlack(-9, -4)) << "left of the strip";

    // A quarter turn of bone 1 folds the upper segment to the left, around (0, -4); the player
    // loop's skinning pass runs before the frame is drawn.
    EXPECT_TRUE(m_Rig.renderer->IsInSkinList()) << "seen by the camera";
    // Only the top row turns, because the row at y -4 hangs on bone 0. Its corners (-4, 8) and (4,
    // 8) go to (-12, -8) and (-12, 0), so the upper segment becomes a wedge pointing left. At x -9
    // the wedge covers y -7.25 to -0.75, which includes the probe at -4, and nothing is left at
    // (0, 4).
    m_Rig.Bone(1).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    // A renderer that is already skinned draws its last result again, so turning a bone needs this
    // pass before the new pose can show.
    SkinnedMeshRenderer::SkinAllRenderers(true, nullptr);
    scenetest::RunFrame();
    EXPECT_TRUE(IsBlack(0, 4)) << Describe(Read(32, 28));
    EXPECT_TRUE(IsRed(-9, -4)) << Describe(Read(23, 20));
    EXPECT_TRUE(IsRed(0, -10)) << "bone 0 did not move";

    // Back upright.
    m_Rig.Bone(1).SetRotation(Quaternionf::identity());
    SkinnedMeshRenderer::SkinAllRenderers(true, nullptr);
    scenetest::RunFrame();
    EXPECT_TRUE(IsRed(0, 4)) << Describe(Read(32, 28));
    EXPECT_TRUE(IsBlack(-9, -4)) << Describe(Read(23, 20));
}

TEST_F(SkinnedPixelsTest, OffscreenBoundsFollowTheBonesAndDriveCulling)
{
    // With this set, the world bounds are computed from the current bones, so moving a bone is
    // enough to change what culling sees.
    m_Rig.renderer->SetUpdateWhenOffscreen(true);
    scenetest::RunFrame();
    scenetest::RunFrame();
    EXPECT_TRUE(m_Rig.renderer->IsVisibleForSkinning());
    m_Rig.renderer->UpdateTransformInfo();
    AABB bounds = m_Rig.renderer->GetTransformInfo().worldAABB;
    // The strip reaches from y -16 to y 8, which gives the centre (-16 + 8) / 2 = -4 and the half
    // height 12.
    EXPECT_NEAR(bounds.GetCenter().y, -4.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetExtent().y, 12.0f, 1e-4f);

    // Both bones far to the right: the bounds go with them and the camera no longer sees it.
    m_Rig.Bone(0).SetPosition(Vector3f(200, 0, 0));
    // Bone 1 keeps its height of -4, so the whole strip shifts by 200 along x without changing
    // shape and its centre lands on x 200.
    m_Rig.Bone(1).SetPosition(Vector3f(200, -4, 0));
    m_Rig.renderer->UpdateTransformInfo();
    bounds = m_Rig.renderer->GetTransformInfo().worldAABB;
    EXPECT_NEAR(bounds.GetCenter().x, 200.0f, 1e-3f);
    scenetest::RunFrame();
    scenetest::RunFrame();
    EXPECT_FALSE(m_Rig.renderer->IsVisibleForSkinning());
    // Updating offscreen keeps the bounds current but does not hold a place in the skin list: once
    // culling finds the renderer out of view, it leaves the list as any other would.
    EXPECT_FALSE(m_Rig.renderer->IsInSkinList());
    EXPECT_TRUE(IsBlack(0, 4));
}

namespace
{
// Tallies of the device's skinning calls since the last reset. They live outside the device so
// that a test can clear them halfway through, and the fixture must clear them because they outlast
// a single test.
struct SkinCounts
{
    int begins = 0;
    int lastBeginCount = 0;
    int queued = 0;
    int waits = 0;
};
SkinCounts gSkin;

// Counts the skinning calls and passes each one on to the real ES 2.0 device, so the vertices are
// still skinned and the tests can check results as well as counts.
class CountingSkinDevice : public GfxDeviceGLES20
{
public:
    void BeginSkinJobs(std::int32_t count) override
    {
        ++gSkin.begins;
        gSkin.lastBeginCount = count;
        GfxDeviceGLES20::BeginSkinJobs(count);
    }
    bool QueueSkinJob(SkinJob& job, VBO* destination) override
    {
        // The base call comes first because only jobs the device accepts are counted; a refused
        // job returns false and leaves the tally as it was.
        const bool queued = GfxDeviceGLES20::QueueSkinJob(job, destination);
        gSkin.queued += queued ? 1 : 0;
        return queued;
    }
    void WaitSkinJobs() override
    {
        ++gSkin.waits;
        GfxDeviceGLES20::WaitSkinJobs();
    }
};

// Runs skinning without a camera: the tests call RendererBecameVisible, the pass and Render
// themselves, so the device counts come from those calls and not from culling. Meshes and game
// objects made through the helpers are destroyed in TearDown.
class SkinPassTest : public gltest::GLContextTest
{
protected:
    void SetUp() override
    {
        scenetest::StartRenderingClasses();
        gltest::GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        // Filling in the capabilities needs the current context made by the base SetUp, and it is
        // done before the device is created and installed.
        InitGLES20Caps(GetGraphicsCaps());
        m_Device = ORVEL_NEW(CountingSkinDevice, kMemGfxDevice)();
        InstallGfxDevice(m_Device);
        gSkin = SkinCounts();
        m_Bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
    }
    void TearDown() override
    {
        // The renderers go before the meshes they point to, and both go while the device is still
        // installed.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        // The device is uninstalled before it is deleted, so the global pointer never names a dead
        // device, and it is deleted while the GL context still exists.
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(m_Device, kMemGfxDevice);
        gltest::GLContextTest::TearDown();
    }
    // Rows at y 0, 1 and 2, with bone 1 at rest at y 1. Only vertices 4 and 5 follow bone 1, so
    // raising that bone by d raises those two by d and leaves vertices 0 to 3 alone. The expected
    // heights in these tests all follow from this.
    Mesh* Strip()
    {
        m_Meshes.push_back(NewStrip(1.0f, { 0.0f, 1.0f, 2.0f }, 1, 1.0f));
        return m_Meshes.back();
    }
    // The height 1 matches the bind pose built by Strip; meshes from elsewhere may have no bind
    // poses at all.
    Rig MakeRig(Mesh& mesh) { return NewRig(mesh, 1.0f, m_Objects); }

    CountingSkinDevice* m_Device = nullptr;
    VertexChannelBindings m_Bindings;
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(SkinPassTest, VisibleRenderersAreSkinnedInOneGroupAndOthersCostNothing)
{
    Mesh* mesh = Strip();
    std::vector<Rig> rigs;
    for (int i = 0; i < 5; ++i)
        rigs.push_back(MakeRig(*mesh));
    // Nobody visible: the pass does not call the device.
    SkinnedMeshRenderer::SkinAllRenderers(true, nullptr);
    // An empty list has to end the pass before BeginSkinJobs, so a scene with nothing to skin does
    // not pay for a batch.
    EXPECT_EQ(gSkin.begins, 0);
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinListCount(), 0);

    for (int i = 0; i < 4; ++i)
        rigs[std::size_t(i)].renderer->RendererBecameVisible();
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinListCount(), 4);
    std::vector<SkinnedMeshRenderer*> skinned;
    // The optional vector receives the renderers that were skinned, in the order in which they
    // joined the list.
    SkinnedMeshRenderer::SkinAllRenderers(true, &skinned);
    // Four renderers share one begin announcing 4 jobs, four queued jobs and a single wait. A
    // begin or wait per renderer would still give the right vertices, so only these counts show
    // that the work is grouped.
    EXPECT_EQ(gSkin.begins, 1);
    EXPECT_EQ(gSkin.lastBeginCount, 4);
    EXPECT_EQ(gSkin.queued, 4);
    EXPECT_EQ(gSkin.waits, 1);
    ASSERT_EQ(skinned.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(skinned[std::size_t(i)], rigs[std::size_t(i)].renderer) << "list order";
        EXPECT_NE(rigs[std::size_t(i)].renderer->GetSkinVBO(), nullptr);
    }
    EXPECT_EQ(rigs[4].renderer->GetSkinVBO(), nullptr) << "the invisible one";

    // The cloth pass has no renderers here.
    SkinnedMeshRenderer::SkinAllRenderers(false, &skinned);
    EXPECT_EQ(gSkin.begins, 1);

    // Invisible again: out of the list; a disabled renderer leaves it too.
    rigs[0].renderer->RendererBecameInvisible();
    rigs[1].renderer->SetEnabled(false);
    rigs[1].renderer->UpdateSceneRegistration();
    // Of the four listed renderers, one left by becoming invisible and one by being disabled. The
    // second was never told that it is invisible, so the registration update alone must take it
    // off the list.
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinListCount(), 2);
}

TEST_F(SkinPassTest, ARendererIsSkinnedByItsFirstDrawAfterBecomingVisible)
{
    Rig rig = MakeRig(*Strip());
    rig.renderer->RendererBecameVisible();
    // No pass has run since the renderer became visible, so this draw has no skinned vertices to
    // use and must make them itself. Without that, a renderer entering the view would have nothing
    // to show until the next pass.
    rig.renderer->Render(0, m_Bindings);
    EXPECT_EQ(gSkin.begins, 1) << "skinned at once, in a batch of its own";
    EXPECT_EQ(gSkin.lastBeginCount, 1);
    EXPECT_EQ(gSkin.queued, 1);
    rig.renderer->Render(0, m_Bindings);
    EXPECT_EQ(gSkin.begins, 1) << "already skinned";
    // A mesh change skins again at the next draw.
    rig.renderer->OnMeshModified();
    rig.renderer->Render(0, m_Bindings);
    EXPECT_EQ(gSkin.begins, 2);
}

TEST_F(SkinPassTest, PreparationFailuresAndTheirMessages)
{
    // One way to upset the preparation, the message it must log once, and whether skinning goes
    // ahead all the same. The first two cases stop the job; the last one only warns.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&, Rig&)> setUp;
        const char* message;
        bool skins;
    };
    const Case cases[] = {
        { "fewer bind poses than bones",
            [](Mesh& mesh, Rig&) { mesh.SetBindPoses(&Matrix4x4f::identity, 1); },
            "Number of bind poses doesn't match number of bones in skinned mesh.", false },
        { "largest bone index equal to the bone count",
            [](Mesh& mesh, Rig&) {
                std::vector<BoneInfluence> skin(mesh.GetSkin().begin(), mesh.GetSkin().end());
                // Two bones allow the indices 0 and 1, so an index of 2 would read past the
                // matrices. The check covers every stored index, not just those with a weight,
                // because a kernel may fetch a matrix before multiplying by zero.
                skin[0].boneIndex[1] = 2;  // a zero weight still names a bone
                mesh.SetBoneWeights(skin.data(), std::uint32_t(skin.size()));
            },
            "Number of bind poses doesn't match number of bones in skinned mesh.", false },
        { "a colour in the skinned stream",
            [](Mesh& mesh, Rig&) {
                std::vector<ColorRGBA> white(mesh.GetVertexCount(), ColorRGBA(255, 255, 255, 255));
                mesh.SetColors32(white.data(), std::uint32_t(white.size()));
                // Reformatting with these streams puts the colour next to the positions and
                // normals. Three channels set three bits, which is the 7 in the expected message.
                mesh.FormatVertices(mesh.GetVertexCount(), mesh.GetAvailableChannels(), VertexStreamsStatic, VertexFormatsFloat);
            },
            "Skinned mesh stream should contain only positions, normals and tangents. channelMask was 7", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Strip();
        Rig rig = MakeRig(*mesh);
        c.setUp(*mesh, rig);
        // Capturing starts after the case has changed the mesh, so only messages from the
        // preparation itself are counted.
        LogCapture log;
        EXPECT_EQ(rig.renderer->SkinImmediate(kVertexChannelMaskVertex), c.skins);
        EXPECT_EQ(log.CountContaining(c.message), 1u) << Joined(log);
        EXPECT_EQ(gSkin.queued, c.skins ? 1 : 0);
        // Clears the counts for the next case and also for the bake below. The last case bakes
        // after this reset, and the test still ends with zero begins, so baking must not go
        // through the device's skin jobs.
        gSkin = SkinCounts();
        if (c.skins)
        {
            // The portable kernel skins the wider stream: bone 1 moved up by 3.
            rig.Bone(1).SetPosition(Vector3f(0, 4, 0));
            Mesh* baked = Strip();
            rig.renderer->BakeMesh(*baked);
            // Vertex 5 rests at y 2, one above bone 1, so with the bone at 4 it lands on 5. Vertex
            // 0 hangs on bone 0 and stays at 0.
            EXPECT_NEAR(PositionOf(*baked, 5).y, 5.0f, 1e-5f);
            EXPECT_NEAR(PositionOf(*baked, 0).y, 0.0f, 1e-5f);
        }
    }

    // A mesh with neither skin nor blend shapes draws nothing, with its message on every draw.
    Mesh* plain = NewMesh();
    m_Meshes.push_back(plain);
    SetGeometry(*plain, ColoredQuad(), { { 0, 1, 2 } });
    Rig rig = MakeRig(*plain);
    LogCapture log;
    rig.renderer->Render(0, m_Bindings);
    rig.renderer->Render(0, m_Bindings);
    EXPECT_EQ(log.CountContaining("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."), 2u);
    EXPECT_EQ(gSkin.begins, 0);
}

TEST_F(SkinPassTest, QualityZeroFollowsTheQualityLevel)
{
    Rig rig = MakeRig(*Strip());
    QualitySettings* quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
    // The object is made directly rather than through a scene, so it gets its instance ID here
    // before it is installed as a manager.
    AllocateAndRegisterInstanceID(quality);
    quality->Reset();
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    rig.renderer->SetQuality(0);
    for (int weights : { 1, 2, 4 })
    {
        // The setting is changed in place in the current level, with no call to the renderer. Each
        // UpdateTransformInfo must therefore read it afresh; a cached value would fail on the
        // second turn of the loop.
        quality->m_QualitySettings[std::size_t(quality->GetCurrentIndex())].blendWeights = weights;
        rig.renderer->UpdateTransformInfo();
        // Blended bones may scale normals: the device normalises them for anything but one bone.
        EXPECT_EQ((rig.renderer->GetTransformInfo().transformType & Transform::kNonUniformScale) != 0, weights != 1) << weights;
    }
    // The context slot is cleared before the object is destroyed, so neither TearDown nor a later
    // test can reach it through a dangling pointer.
    SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

TEST_F(SkinPassTest, BakeMeshGivesTheSkinnedVerticesAndTheBoneBounds)
{
    Mesh* mesh = Strip();
    Rig rig = MakeRig(*mesh);
    // Renderer and bones all stand at x 10, so the skinned vertices lie at world x 9 and 11.
    // Taking away the renderer's own position gives -1 and 1 again, which shows that the baked
    // mesh is in the renderer's space.
    rig.object->QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    rig.Bone(0).SetPosition(Vector3f(10, 0, 0));
    rig.Bone(1).SetPosition(Vector3f(10, 3, 0));  // bone 1 two units above its bind pose
    // The target starts out as a skinned strip itself, so the empty skin below proves that the
    // bake clears old data and not merely that none was there.
    Mesh* target = Strip();
    rig.renderer->BakeMesh(*target);
    EXPECT_TRUE(target->GetSkin().empty()) << "a baked mesh has no skin";
    EXPECT_NEAR(PositionOf(*target, 0).x, -1.0f, 1e-5f) << "relative to the renderer's own transform";
    EXPECT_NEAR(PositionOf(*target, 3).y, 1.0f, 1e-5f) << "bone 0's rows stay";
    // Row 2 rests at y 2 and bone 1 stands at 3 instead of 1, so the row goes to 4. The baked
    // bounds then run from 0 to 4, not over the 0 to 2 of the source mesh.
    EXPECT_NEAR(PositionOf(*target, 4).y, 4.0f, 1e-5f) << "bone 1's row moved up";
    EXPECT_EQ(target->GetIndexBuffer().size(), mesh->GetIndexBuffer().size());
    const AABB bounds = target->GetLocalAABB();
    EXPECT_NEAR(bounds.GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, 4.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().x, 1.0f, 1e-5f);

    // Into its own mesh: refused, the mesh untouched.
    LogCapture log;
    rig.renderer->BakeMesh(*mesh);
    EXPECT_EQ(log.CountContaining("Cannot bake a SkinnedMeshRenderer into its own mesh"), 1u) << Joined(log);
    // All six vertices keep their influences and vertex 5 its height of 2, so the refusal must
    // come before anything is written to the target.
    EXPECT_EQ(mesh->GetSkin().size(), 6u);
    EXPECT_NEAR(PositionOf(*mesh, 5).y, 2.0f, 1e-6f);
}

TEST_F(SkinPassTest, BonesOverAMeshWithoutSkinCopyTheStream)
{
    Mesh* mesh = NewMesh();
    m_Meshes.push_back(mesh);
    SetGeometry(*mesh, ColoredQuad(2.0f), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex);
    MeshBlendShape shape;
    shape.name = "bulge";
    shape.aabbMaxDelta = Vector3f(0, 0, 3);
    // The shape moves no vertices; it is there because a renderer turns down a mesh that has
    // neither skin nor blend shapes.
    mesh->GetShapes().push_back(shape);
    mesh->UpdateVertexFormat();
    Rig rig = MakeRig(*mesh);  // two bones, but the mesh has no bone influences
    // Far enough away that any use of the bone matrices would show plainly in the baked positions.
    rig.Bone(0).SetPosition(Vector3f(50, 0, 0));
    LogCapture log;
    EXPECT_TRUE(rig.renderer->SkinImmediate(kVertexChannelMaskVertex));
    // Two bones over a mesh without influences are accepted silently, unlike a skinned mesh whose
    // bind poses do not match its bones.
    EXPECT_EQ(log.Count(), 0u) << Joined(log);
    Mesh* baked = Strip();
    rig.renderer->BakeMesh(*baked);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Magnitude(PositionOf(*baked, i) - PositionOf(*mesh, i)), 0.0f, 1e-6f) << "copied, not moved";
}

TEST_F(SkinPassTest, BlendShapeWeightsGrowTheBoundsAndRefuseIndicesOutside)
{
    Mesh* mesh = NewMesh();
    m_Meshes.push_back(mesh);
    SetGeometry(*mesh, ColoredQuad(1.0f), { { 0, 1, 2 } }, kVertexChannelMaskVertex);
    MeshBlendShape shape;
    shape.name = "grow";
    shape.aabbMinDelta = Vector3f(-2, 0, 0);
    shape.aabbMaxDelta = Vector3f(0, 4, 0);
    mesh->GetShapes().push_back(shape);
    mesh->UpdateVertexFormat();
    GameObject* go = CreateGameObjectWithComponents("Shapes", "Transform", "SkinnedMeshRenderer", static_cast<const char*>(nullptr));
    m_Objects.push_back(go);
    SkinnedMeshRenderer& renderer = *go->QueryComponent<SkinnedMeshRenderer>();
    renderer.SetMesh(mesh);
    // A fatal check, because the rest of the test uses weight 0.
    ASSERT_EQ(renderer.GetBlendShapeWeightCount(), 1);
    EXPECT_EQ(SkinnedMeshRendererGetBlendShapeWeightCount(renderer), 1);

    AABB before = renderer.GetLocalBounds();
    EXPECT_NEAR(before.GetExtent().x, 1.0f, 1e-6f) << "the mesh's bounds without bones";
    SkinnedMeshRendererSetBlendShapeWeight(renderer, 0, 0.5f);
    renderer.UpdateTransformInfo();
    const AABB grown = renderer.GetTransformInfo().localAABB;
    // Weight 0.5 adds half of each delta to the quad's bounds of -1 to 1: the minimum x becomes -1
    // - 1 = -2 and the maximum y 1 + 2 = 3. The maximum x has no delta and stays at 1.
    EXPECT_NEAR(grown.GetMin().x, -2.0f, 1e-6f);
    EXPECT_NEAR(grown.GetMax().y, 3.0f, 1e-6f);
    EXPECT_NEAR(grown.GetMax().x, 1.0f, 1e-6f);

    // Explicit bounds stop following the mesh, and are still grown by the weights.
    renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)));
    renderer.UpdateTransformInfo();
    EXPECT_FALSE(renderer.IsAABBDirty());
    // The given box ends at y 5 and the weight of 0.5 still adds half of the 4, so the result is
    // 7. The weights are applied on top of the stored bounds and never written into them.
    EXPECT_NEAR(renderer.GetTransformInfo().localAABB.GetMax().y, 7.0f, 1e-6f);

    LogCapture log;
    // With one shape, 0 is the only valid index. The tests take the first index past the end and a
    // negative one, since a check of the upper limit alone would let -1 through.
    renderer.SetBlendShapeWeight(1, 1.0f);
    renderer.SetBlendShapeWeight(-1, 1.0f);
    EXPECT_EQ(log.CountContaining("Array index (1) is out of bounds (size=1)"), 1u) << Joined(log);
    EXPECT_EQ(log.CountContaining("Array index (-1) is out of bounds (size=1)"), 1u) << Joined(log);
    EXPECT_EQ(renderer.GetBlendShapeWeight(0), 0.5f);
}

TEST_F(SkinPassTest, TheStoredFormRoundTripsThroughTheWriter)
{
    Mesh* mesh = Strip();
    Rig rig = MakeRig(*mesh);
    rig.renderer->SetQuality(2);
    rig.renderer->SetUpdateWhenOffscreen(true);
    rig.renderer->SetRootBone(PPtr<Transform>(&rig.Bone(1)));
    rig.renderer->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*rig.renderer, bytes);

    GameObject* go = CreateGameObjectWithComponents("Copy", "Transform", "SkinnedMeshRenderer", static_cast<const char*>(nullptr));
    m_Objects.push_back(go);
    SkinnedMeshRenderer& copy = *go->QueryComponent<SkinnedMeshRenderer>();
    // References are stored as instance IDs, so the copy shares the mesh and bones of the original
    // and the comparisons below can go by ID.
    ReadObjectFromBuffer(copy, bytes);
    EXPECT_EQ(copy.GetQuality(), 2);
    EXPECT_TRUE(copy.GetUpdateWhenOffscreen());
    EXPECT_EQ(copy.GetMesh(), mesh);
    ASSERT_EQ(copy.GetBones().size(), 2u);
    EXPECT_EQ(copy.GetBones()[1].GetInstanceID(), rig.Bone(1).GetInstanceID());
    EXPECT_EQ(copy.GetRootBone().GetInstanceID(), rig.Bone(1).GetInstanceID());
    // Explicit bounds clear the dirty flag. The flag must be stored with them, or the copy would
    // replace the bounds with computed ones.
    EXPECT_FALSE(copy.IsAABBDirty());
    dynamic_array<UInt8> again(kMemTempAlloc);
    WriteObjectToBuffer(copy, again);
    // Writing the copy again catches fields the checks above do not name. The sizes are compared
    // first, because std::equal would otherwise read past the end of a shorter second buffer.
    EXPECT_TRUE(bytes.size() == again.size() && std::equal(bytes.begin(), bytes.end(), again.begin()));

    TypeTree tree;
    BuildTypeTree(*rig.renderer, tree);
    EXPECT_EQ(tree.m_Version, 2);
    // These names are part of the stored format: renaming a field in the code would leave existing
    // data without a match, even though the round trip above would still pass.
    for (const char* field : { "m_Materials", "m_Quality", "m_UpdateWhenOffscreen", "m_Mesh", "m_Bones", "m_RootBone", "m_AABB", "m_DirtyAABB" })
        EXPECT_NE(FindTypeTreeChild(tree, field), nullptr) << field;
    EXPECT_EQ(std::string(FindTypeTreeChild(tree, "m_Quality")->m_Type.c_str()), "int");
}
