// Levels of detail: the manager's selection as a table of cameras and groups, the fades culling
// hands the render loops, and LOD groups on live game objects deciding what a camera draws.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Tests/Runtime/Camera/BatchingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace batchtest;

namespace
{
// A square of half size 2 at the origin, one colour.
std::vector<meshtest::Vertex> Square(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // The corners run counter-clockwise with x right and y up. The tests' index list 0, 2, 1, 0,
    // 3, 2 turns them into two triangles wound the other way, clockwise for the cameras placed at
    // negative z.
    return { { { -2, -2, 0 }, { r, g, b, 255 }, { 0, 0 } }, { { 2, -2, 0 }, { r, g, b, 255 }, { 1, 0 } },
        { { 2, 2, 0 }, { r, g, b, 255 }, { 1, 1 } }, { { -2, 2, 0 }, { r, g, b, 255 }, { 0, 1 } } };
}

// Without renderers a level still has a threshold, which is enough for tests that only read masks.
// A level that has to draw something needs its renderers listed here.
LODGroup::LOD Level(float height, std::vector<Renderer*> renderers = {})
{
    LODGroup::LOD lod;
    lod.screenRelativeHeight = height;
    for (Renderer* renderer : renderers)
        lod.renderers.push_back(LODGroup::LODRenderer{ PPtr<Renderer>(renderer) });
    return lod;
}

CullingParameters Perspective(const Vector3f& position, float fov = 60.0f)
{
    CullingParameters parameters = {};
    parameters.lodCameraPosition = position;
    parameters.lodFieldOfView = fov;
    return parameters;
}

// The fixture works on the one manager that GetLODGroupManager returns, so bias and maximum level
// are set to neutral values before and after each test. Otherwise a bias of 2 left by one test
// could shift the thresholds of the next.
class LODTest : public SceneDrawTest
{
protected:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked here before the manager is used.
        if (HasFatalFailure())
            return;
        ASSERT_NE(GetLODGroupManager(), nullptr);
        Manager().SetLODBias(1.0f);
        Manager().SetMaximumLOD(0);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed fatally, so the manager may be null at
        // this point.
        if (GetLODGroupManager() != nullptr)
        {
            Manager().SetLODBias(1.0f);
            Manager().SetMaximumLOD(0);
        }
        SceneDrawTest::TearDown();
    }
    LODGroupManager& Manager() { return *GetLODGroupManager(); }

    // Size and position are in place before the levels arrive. A level's threshold is size /
    // height, so size 10 with height 0.6 gives 16.7. The game object goes into m_Objects, and the
    // returned reference is good only as long as that object lives.
    LODGroup& MakeGroup(const std::vector<LODGroup::LOD>& lods, float size = 1.0f, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents("Group", "Transform", "LODGroup", static_cast<const char*>(nullptr));
        m_Objects.push_back(go);
        go->QueryComponent<Transform>()->SetPosition(position);
        LODGroup& group = *go->QueryComponent<LODGroup>();
        group.SetSize(size);
        group.SetLODs(lods);
        return group;
    }
    // Bit i of the mask stands for level i, so 4 means level 2 alone and 3 means levels 0 and 1
    // together. The call selects anew for the given camera, and GetFade afterwards answers for
    // that same camera, so read fades after this call. The group must hold a slot: the index is -1
    // once its object is deactivated.
    std::uint8_t MaskOf(const LODGroup& group, const CullingParameters& parameters)
    {
        return Manager().CalculateLODMasks(parameters)[group.GetLODGroupIndex()];
    }
    // The scene handle leads to a node only after the renderer has entered the scene, so a test
    // has to run a frame first.
    const SceneNode& NodeOf(GameObject& go)
    {
        return GetRendererScene().GetNode(go.QueryComponent<MeshRenderer>()->GetSceneHandle());
    }
};

const std::vector<LODGroup::LOD> kDefaults = { Level(0.6f), Level(0.3f), Level(0.1f) };
} // namespace

// The value compared with the thresholds is distance times 1.1547. At 5 units that is 5.77,
// between 3.333 and 10, so level 2 and mask 4. At 10 units it is 11.5, past the last threshold,
// until bias 2 brings the group back to level 2. A maximum level of 1 rules out level 0 but leaves
// coarser levels alone.
TEST_F(LODTest, TheSelectionTable)
{
    struct Case
    {
        const char* what;
        float distance;
        float bias;
        int maximumLOD;
        std::uint8_t mask;
    };
    // Size 1, fov 60: 2 tan 30 = 1.1547; thresholds 1.667, 3.333 and 10.
    const Case cases[] = {
        { "10 units: beyond the last threshold", 10.0f, 1.0f, 0, 0 },
        { "5 units: level 2", 5.0f, 1.0f, 0, 4 },
        { "2.5 units: level 1", 2.5f, 1.0f, 0, 2 },
        { "1 unit: level 0", 1.0f, 1.0f, 0, 1 },
        { "bias 2 at 10 units: level 2 again", 10.0f, 2.0f, 0, 4 },
        { "maximum level 1 close up: level 1", 1.0f, 1.0f, 1, 2 },
        { "maximum level 1 at 5 units: level 2", 5.0f, 1.0f, 1, 4 },
    };
    LODGroup& group = MakeGroup(kDefaults);
    // Slot 0 is never given to an enabled group; it stands for selecting nothing.
    ASSERT_GE(group.GetLODGroupIndex(), 1);
    const LODGroupRecord& record = Manager().GetRecord(group.GetLODGroupIndex());
    EXPECT_NEAR(record.distances[0], 1.6667f, 1e-3f);
    // The limit is kept squared: the last threshold is 1 / 0.1 = 10, hence 100.
    EXPECT_NEAR(record.maxDistanceSqr, 100.0f, 1e-3f);
    for (const Case& c : cases)
    {
        Manager().SetLODBias(c.bias);
        Manager().SetMaximumLOD(c.maximumLOD);
        EXPECT_EQ(MaskOf(group, Perspective(Vector3f(0, 0, -c.distance))), c.mask) << c.what;
        // A level selected on its own has fade 1, and no selection has fade 0. This relies on
        // MaskOf having just run for the same case.
        EXPECT_EQ(Manager().GetFade(group.GetLODGroupIndex()), c.mask != 0 ? 1.0f : 0.0f) << c.what;
    }
}

TEST_F(LODTest, TransitionsCrossFadeAndOrthographicCamerasIgnoreDistance)
{
    LODGroup& group = MakeGroup(kDefaults);
    // The fade lies on the near side of the first threshold: scaled distances from 1.333 to 1.667,
    // or about 1.15 to 1.44 units from the camera. Closer in, level 0 is alone; further out, level
    // 1 is.
    group.SetScreenRelativeTransitionHeight(0.1f);
    // Fade distance: 1 / 0.5 - 1 / 0.6 = 0.333; at 1.5 units sqrt(D) = 1.732, r = 1.667 - 1.732 < 0:
    // level 1; at 1.3 units sqrt(D) = 1.501, r = 0.166 < 0.333: levels 0 and 1 at fade 0.5.
    EXPECT_NEAR(Manager().GetRecord(group.GetLODGroupIndex()).fadeDistance, 0.3333f, 1e-3f);
    EXPECT_EQ(MaskOf(group, Perspective(Vector3f(0, 0, -1.3f))), 3);
    const float fade = Manager().GetFade(group.GetLODGroupIndex());
    EXPECT_NEAR(fade, (1.6667f - 1.3f * 1.1547f) / 0.3333f, 1e-2f);
    // The fade of each side of the pair, and of a renderer in both.
    EXPECT_FLOAT_EQ(Manager().GetLODFade(group.GetLODGroupIndex(), 1), fade);
    // The finer level takes the fade and the coarser one the remainder, so the two always add up
    // to 1.
    EXPECT_FLOAT_EQ(Manager().GetLODFade(group.GetLODGroupIndex(), 2), 1.0f - fade);
    EXPECT_FLOAT_EQ(Manager().GetLODFade(group.GetLODGroupIndex(), 3), kLODFadeFullyVisible);
    // Mask 0 is a renderer that belongs to no level, and it must not be faded by the group.
    EXPECT_FLOAT_EQ(Manager().GetLODFade(group.GetLODGroupIndex(), 0), kLODFadeFullyVisible);

    group.SetScreenRelativeTransitionHeight(0.000001f);
    EXPECT_EQ(Manager().GetRecord(group.GetLODGroupIndex()).fadeDistance, 0.0f) << "not above 0.00001: no fade";
    // The camera that gave mask 3 above now gives level 0 alone, since 1.501 is still below 1.667.
    EXPECT_EQ(MaskOf(group, Perspective(Vector3f(0, 0, -1.3f))), 1);

    CullingParameters orthographic = {};
    orthographic.isOrthographic = true;
    orthographic.lodOrthoSize = 0.5f; // F = 1 < 1.667: level 0 however far away
    orthographic.lodCameraPosition = Vector3f(0, 0, -1000);
    EXPECT_EQ(MaskOf(group, orthographic), 1);
    orthographic.lodOrthoSize = 4.0f; // F = 8 < 10: level 2
    EXPECT_EQ(MaskOf(group, orthographic), 4);
}

TEST_F(LODTest, AGroupWithoutLevelsSelectsNothingAndSlotZeroNeverDoes)
{
    LODGroup& empty = MakeGroup({});
    ASSERT_GE(empty.GetLODGroupIndex(), 1);
    EXPECT_EQ(Manager().GetRecord(empty.GetLODGroupIndex()).maxDistanceSqr, 0.0f);
    // The camera sits on the group, so the distance 0 equals the limit 0, and even that must not
    // select a level.
    EXPECT_EQ(MaskOf(empty, Perspective(Vector3f(0, 0, 0))), 0);
    EXPECT_EQ(Manager().CalculateLODMasks(Perspective(Vector3f(0, 0, 0)))[0], 0);
}

TEST_F(LODTest, AZeroOrInvalidBiasIsRefusedAndTheBiasStays)
{
    // The bias starts at 2, not the neutral 1, so that a refusal which fell back to 1 would show.
    Manager().SetLODBias(2.0f);
    // NaN makes every ordered comparison false, so a plain "bias <= 0" check would let it through,
    // and infinity is positive. Both need a check of their own.
    for (float bias : { 0.0f, -1.0f, std::nanf(""), INFINITY })
    {
        // A fresh log for each value ties the single message to that value.
        gltest::LogMessages log;
        LODGroupManagerSetLODBias(Manager(), bias);
        EXPECT_EQ(Manager().GetLODBias(), 2.0f) << bias;
        EXPECT_EQ(log.Count(), 1u) << bias;
    }
    LODGroup& group = MakeGroup(kDefaults);
    // With bias 1 this camera would get mask 0, so mask 4 shows that the selection still uses bias
    // 2.
    EXPECT_EQ(MaskOf(group, Perspective(Vector3f(0, 0, -10))), 4) << "the groups are still selected";
}

TEST_F(LODTest, OnlyTheSelectedLevelIsDrawnAndItsFadeReachesTheVisibleRecord)
{
    Camera& camera = MakeCamera(0.0f, Vector3f(0, 0, -10));
    Material& material = VertexColorMaterial();
    GameObject& red = MakeRenderer(MakeMesh(Square(255, 0, 0), { { 0, 2, 1, 0, 3, 2 } }), material);
    // Both squares cover the same place, so the colour of the centre pixel tells which level was
    // drawn.
    GameObject& green = MakeRenderer(MakeMesh(Square(0, 255, 0), { { 0, 2, 1, 0, 3, 2 } }), material);
    LODGroup& group = MakeGroup({ Level(0.6f, { red.QueryComponent<MeshRenderer>() }),
                                    Level(0.3f, { green.QueryComponent<MeshRenderer>() }) },
        10.0f);
    // Size 10: thresholds 16.7 and 33.3. At 10 units D = 133 < 278: level 0.
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 255, 0, 0 })) << Describe(Read(32, 24));
    ASSERT_EQ(camera.GetVisibleNodes().size(), 1u);
    EXPECT_FLOAT_EQ(camera.GetVisibleNodes()[0].lodFade, kLODFadeFullyVisible);

    // 25 x 1.1547 = 28.9 lies between 16.7 and 33.3, so level 1. The 40 units below give 46.2,
    // past the last threshold.
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -25));
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_TRUE(Near(Read(32, 24), { 0, 255, 0 })) << Describe(Read(32, 24));

    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -40));
    EXPECT_EQ(RenderFrame(), 0) << "beyond the last level: nothing";
    EXPECT_TRUE(Near(Read(32, 24), { 0, 0, 0 })) << Describe(Read(32, 24));

    // A cross-fade puts both levels' renderers in the visible list with their fades.
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -14));
    group.SetScreenRelativeTransitionHeight(0.2f);
    // Culling fills the visible list during the frame, so the new position and transition height
    // show up only after this call. 14 x 1.1547 = 16.17 is just short of 16.67, inside the fade.
    RenderFrame();
    ASSERT_EQ(camera.GetVisibleNodes().size(), 2u);
    const float fade = Manager().GetFade(group.GetLODGroupIndex());
    EXPECT_GT(fade, 0.0f);
    EXPECT_LT(fade, 1.0f);
    for (const VisibleRendererNode& node : camera.GetVisibleNodes())
    {
        const bool isRed = node.renderer == static_cast<BaseRenderer*>(red.QueryComponent<MeshRenderer>());
        EXPECT_FLOAT_EQ(node.lodFade, isRed ? fade : 1.0f - fade);
    }

    // A disabled group parks its renderers at slot 0: nothing of it is drawn.
    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(RenderFrame(), 0);
    group.SetEnabled(true);
    // The camera still stands in the cross-fade, so both levels may draw and the exact count is
    // left open.
    EXPECT_GE(RenderFrame(), 1);
}

TEST_F(LODTest, ARendererInTwoGroupsStaysWithTheFirst)
{
    Material& material = VertexColorMaterial();
    GameObject& shared = MakeRenderer(MakeMesh(Square(255, 0, 0), { { 0, 2, 1, 0, 3, 2 } }), material);
    shared.SetName("Shared");
    MeshRenderer* renderer = shared.QueryComponent<MeshRenderer>();
    LODGroup& first = MakeGroup({ Level(0.5f, { renderer }) });
    first.GetGameObject().SetName("First");
    gltest::LogMessages log;
    // The object gets its name at creation because the warning, which quotes it, is raised while
    // SetLODs registers the renderer.
    GameObject* go = CreateGameObjectWithComponents("Second", "Transform", "LODGroup", static_cast<const char*>(nullptr));
    m_Objects.push_back(go);
    LODGroup& second = *go->QueryComponent<LODGroup>();
    second.SetLODs({ Level(0.5f, { renderer }) });
    EXPECT_TRUE(log.Contains("Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First').")) << log.Count();
    EXPECT_EQ(renderer->GetLODGroup(), &first);
    // The refused renderer must not stay in the second group's cache, or both groups would claim
    // it.
    EXPECT_TRUE(second.GetCachedRenderers().empty());
}

TEST_F(LODTest, RemovingAGroupRewritesTheMovedGroupsIndexInItsRenderersNodes)
{
    Material& material = VertexColorMaterial();
    Mesh& mesh = MakeMesh(Square(255, 0, 0), { { 0, 2, 1, 0, 3, 2 } });
    std::vector<GameObject*> renderers;
    std::vector<LODGroup*> groups;
    for (int i = 0; i < 3; ++i)
    {
        renderers.push_back(&MakeRenderer(mesh, material, Vector3f(float(i), 0, 0)));
        groups.push_back(&MakeGroup({ Level(0.5f, { renderers.back()->QueryComponent<MeshRenderer>() }) }));
    }
    scenetest::RunFrame(); // the renderers enter the scene
    const int firstIndex = groups[0]->GetLODGroupIndex();
    const int lastIndex = groups[2]->GetLODGroupIndex();
    // The slots must be consecutive so that the third group is the last one, which is the one that
    // moves when a slot is freed.
    ASSERT_EQ(lastIndex, firstIndex + 2);
    EXPECT_EQ(NodeOf(*renderers[2]).lodGroupIndex, lastIndex);
    EXPECT_EQ(NodeOf(*renderers[2]).lodMask, 1u);

    // Deactivating gives the slot up, and the index becomes -1; disabling the component gives 0
    // instead. With slots 1, 2 and 3, removing 1 moves 3 into it and leaves 2 alone.
    groups[0]->GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(groups[0]->GetLODGroupIndex(), -1);
    EXPECT_EQ(groups[2]->GetLODGroupIndex(), firstIndex) << "the last group moved into the freed slot";
    // A node left with the old index would look up its mask in a slot that no longer belongs to
    // its group.
    EXPECT_EQ(NodeOf(*renderers[2]).lodGroupIndex, firstIndex);
    EXPECT_EQ(NodeOf(*renderers[0]).lodMask, 0u) << "the removed group's renderer is in no group";
    EXPECT_EQ(renderers[0]->QueryComponent<MeshRenderer>()->GetLODGroup(), nullptr);
}

TEST_F(LODTest, AScaleChangeRecomputesTheThresholdsAndAMoveOnlyThePoint)
{
    LODGroup& group = MakeGroup(kDefaults);
    Transform& transform = *group.GetGameObject().QueryComponent<Transform>();
    // The largest axis, 3, scales the size: 3 / 0.1 = 30 for the last threshold.
    transform.SetLocalScale(Vector3f(1, 3, 2));
    const LODGroupRecord& record = Manager().GetRecord(group.GetLODGroupIndex());
    EXPECT_NEAR(record.distances[2], 30.0f, 1e-4f) << "the largest axis of the scale";
    transform.SetPosition(Vector3f(4, 0, 0));
    EXPECT_FLOAT_EQ(Manager().GetRecord(group.GetLODGroupIndex()).worldReferencePoint.x, 4.0f);
    EXPECT_NEAR(Manager().GetRecord(group.GetLODGroupIndex()).distances[2], 30.0f, 1e-4f);
}

TEST_F(LODTest, TheConsistencyCheckKeepsEightLevelsAndScriptResetGivesThreeDefaults)
{
    std::vector<LODGroup::LOD> many;
    // The heights fall steadily from 1/2 to 1/11, so the order is valid and only the number of
    // levels is at issue.
    for (int i = 0; i < 10; ++i)
        many.push_back(Level(1.0f / float(i + 2)));
    LODGroup& group = MakeGroup(many);
    EXPECT_EQ(group.GetLODs().size(), 8u);
    group.Reset();
    group.CallScriptReset();
    ASSERT_EQ(group.GetLODs().size(), 3u);
    EXPECT_FLOAT_EQ(group.GetLODs()[0].screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.3f);
    EXPECT_FLOAT_EQ(group.GetLODs()[2].screenRelativeHeight, 0.1f);
}
