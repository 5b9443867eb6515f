// Scene membership through the pending list, visibility transitions, deferred removals and the
// occlusion mapping of the renderer scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "External/Umbra/Umbra.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

using namespace scenetest;

namespace
{
    // Entries are compared whole, so another object's "Out:OnBecameVisible" does not count for
    // "R:OnBecameVisible".
    int CountInLog(const std::string& entry)
    {
        int count = 0;
        // Adds the comparison result itself, 1 for a match and 0 otherwise.
        for (const std::string& line : MessageLog())
            count += line == entry;
        return count;
    }

    // Plugs into AddEvent: the counter's own address travels as userData, so a static callback can
    // find the instance to count in.
    struct EventCounter
    {
        int codes[3] = { 0, 0, 0 };
        static void Callback(void* userData, Object*, int code)
        {
            EventCounter* counter = static_cast<EventCounter*>(userData);
            // Codes index the array directly, so those outside 0 to 2 are dropped rather than
            // written past its end.
            if (code >= 0 && code < 3)
                ++counter->codes[code];
        }
    };

    // Looks through the list left by the camera's last cull and compares addresses only, reading
    // nothing from the renderer. The answer therefore changes when the camera culls again, not
    // when the scene changes.
    bool IsVisibleTo(Camera& camera, const BaseRenderer& renderer)
    {
        for (const VisibleRendererNode& node : camera.GetVisibleNodes())
            if (node.renderer == &renderer)
                return true;
        return false;
    }
}

class RendererSceneTest : public SceneTest
{
};

TEST_F(RendererSceneTest, MembershipFollowsThePendingList)
{
    GameObject& object = Track(NewRendererObject("A", Vector3f(0, 0, 0)));
    TestRenderer& renderer = RendererOf(object);
    // Added from code: queued, not in the scene before the frame's update.
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsPendingSceneUpdate());
    UpdateAllRenderers();
    // Stops the test on failure, because the handle is used as a node index on the next line.
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).renderer, &renderer);

    // Disabled and enabled again inside one frame: out at once, back only through the list.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    UpdateAllRenderers();
    EXPECT_TRUE(renderer.IsInScene());

    // Deactivating the game object removes it.
    object.SetActiveRecursively(false);
    EXPECT_FALSE(renderer.IsInScene());
    // Being out of the scene is not enough: the renderer must be off the pending list too, or the
    // next update would still have an inactive object's renderer queued.
    EXPECT_FALSE(renderer.IsPendingSceneUpdate());
}

TEST_F(RendererSceneTest, EnabledAndDisabledInOneFrameNeverEntersTheScene)
{
    GameObject& object = Track(NewRendererObject("A", Vector3f(0, 0, 0)));
    TestRenderer& renderer = RendererOf(object);
    // Taken while the renderer is only queued, so it is not included. The later check is relative
    // to this count and does not assume an empty table.
    const int nodesBefore = GetRendererScene().GetNodeCount();
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    // Off, on, off, all before the update: the last state must win, although the renderer was
    // queued when it was created and enabled again in between.
    renderer.SetEnabled(false);
    UpdateAllRenderers();
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(GetRendererScene().GetNodeCount(), nodesBefore);
}

TEST_F(RendererSceneTest, RemovingAMiddleNodeMovesTheLastIntoTheHole)
{
    GameObject& a = Track(NewRendererObject("A", Vector3f(0, 0, 0), false));
    GameObject& b = Track(NewRendererObject("B", Vector3f(0, 0, 0), false));
    GameObject& c = Track(NewRendererObject("C", Vector3f(0, 0, 0), false));
    UpdateAllRenderers();
    const int handleA = RendererOf(a).GetSceneHandle();
    const int handleB = RendererOf(b).GetSceneHandle();
    const int handleC = RendererOf(c).GetSceneHandle();
    ASSERT_NE(handleA, -1);
    // The order of the three handles is not assumed. The smallest of three distinct handles has at
    // least two nodes above it, so removing it must move a node. With handles 0, 1 and 2 the hole
    // is 0 and the node at 2 moves into it, leaving a count of 2.
    const int hole = std::min({ handleA, handleB, handleC });
    TestRenderer& first = hole == handleA ? RendererOf(a) : hole == handleB ? RendererOf(b) : RendererOf(c);
    // Serves twice: as the index of the last node now, and as the node count expected after one
    // removal.
    const int last = GetRendererScene().GetNodeCount() - 1;
    BaseRenderer* lastRenderer = GetRendererScene().GetNode(last).renderer;
    // The scene is not locked and has no pending removal, so the node leaves within this call.
    first.SetEnabled(false);
    EXPECT_EQ(GetRendererScene().GetNodeCount(), last);
    EXPECT_EQ(GetRendererScene().GetNode(hole).renderer, lastRenderer);
    // The moved renderer must learn its new index, otherwise its own later removal would name a
    // slot that is gone or belongs to another renderer. The cast relies on the last node being one
    // of the fixture's test renderers.
    EXPECT_EQ(static_cast<TestRenderer*>(lastRenderer)->GetSceneHandle(), hole);

    LogCapture log;
    // The node count is one past the last valid handle, the nearest invalid value. Such a handle
    // is refused with null and one logged error, and no node is touched.
    EXPECT_EQ(GetRendererScene().RemoveRenderer(GetRendererScene().GetNodeCount()), nullptr);
    EXPECT_EQ(log.CountContaining("Invalid SceneHandle"), 1u);
}

TEST_F(RendererSceneTest, OneBecameVisiblePerTransitionAcrossTwoCameras)
{
    // Both cameras stand at the same place and see the origin; they differ only in depth, so each
    // frame culls the same renderer twice.
    Track(*NewCamera("Cam1", Vector3f(0, 0, -10), 5.0f, 0.0f).GetGameObjectPtr());
    Track(*NewCamera("Cam2", Vector3f(0, 0, -10), 5.0f, 1.0f).GetGameObjectPtr());
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0)));

    RunFrame();
    // Two culls found the renderer in this frame, yet one message is sent: visibility belongs to
    // the renderer, not to a pair of renderer and camera.
    EXPECT_EQ(CountInLog("R:OnBecameVisible"), 1);
    EXPECT_TRUE(RendererOf(object).IsVisible());
    RunFrame();
    EXPECT_EQ(CountInLog("R:OnBecameVisible"), 1);
    EXPECT_EQ(CountInLog("R:OnBecameInvisible"), 0);

    // Moved out of every frustum: invisible only at the start of the frame after the last one
    // that saw it.
    static_cast<Transform*>(object.QueryComponentExactClassID(ClassID(Transform)))->SetPosition(Vector3f(500, 0, 0));
    // RunFrame sends visibility changes before its cameras cull. At the start of this frame the
    // last cull on record is still the one that saw the object, so nothing is sent. The cameras
    // then miss it, and the next RunFrame reports that.
    RunFrame();
    EXPECT_EQ(CountInLog("R:OnBecameInvisible"), 0);
    RunFrame();
    EXPECT_EQ(CountInLog("R:OnBecameInvisible"), 1);
    EXPECT_FALSE(RendererOf(object).IsVisible());
    // A renderer that stays out of view must not be reported again.
    RunFrame();
    EXPECT_EQ(CountInLog("R:OnBecameInvisible"), 1);

}

TEST_F(RendererSceneTest, DisablingAVisibleRendererSendsOneInvisibleAndTwoEvents)
{
    Track(*NewCamera("Cam", Vector3f(0, 0, -10), 5.0f).GetGameObjectPtr());
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0)));
    RunFrame();
    ASSERT_TRUE(RendererOf(object).IsVisible());
    EventCounter events;
    // Registered after the frame that made the renderer visible, so the counter sees only what
    // disabling causes.
    RendererOf(object).AddEvent(&EventCounter::Callback, &events);
    RendererOf(object).SetEnabled(false);
    EXPECT_EQ(CountInLog("R:OnBecameInvisible"), 1);
    // The message log and the event callback are separate channels: one disable gives one log
    // entry but two calls with the invisible code. A listener must therefore accept the event
    // twice.
    EXPECT_EQ(events.codes[kBecameInvisibleEvent], 2);
}

TEST_F(RendererSceneTest, ZeroScaleObjectGetsAnInfiniteInverseScale)
{
    Track(*NewCamera("Cam", Vector3f(0, 0, -10), 5.0f).GetGameObjectPtr());
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0), false));
    static_cast<Transform*>(object.QueryComponentExactClassID(ClassID(Transform)))->SetLocalScale(Vector3f(0, 0, 0));
    // A whole frame runs with the zero scale first, so updating, culling and rendering all meet
    // the degenerate transform.
    RunFrame();
    TestRenderer& renderer = RendererOf(object);
    renderer.UpdateTransformInfo();
    // A scale of 0 has no finite inverse. Code reading invScale must be ready for a value that is
    // not finite.
    EXPECT_FALSE(std::isfinite(renderer.GetTransformInfo().invScale));
}

// Removals made from culling callbacks wait until the camera has rendered; the waiting node
// forgets its renderer at once, so a renderer destroyed meanwhile is never called, and a later
// removal outside the lock does not move a node under a handle that is still to be removed.
TEST_F(RendererSceneTest, RemovalsFromCallbacksAreDeferredAndForgetTheirRenderer)
{
    Camera& camera = NewCamera("Cam", Vector3f(0, 0, -10), 5.0f);
    Track(*camera.GetGameObjectPtr());
    GameObject& watcher = Track(NewRendererObject("Watcher", Vector3f(0, 0, 0)));
    // Held by pointer and not tracked, because the hook destroys it during the frame and then
    // nulls the pointer.
    GameObject* victim = &NewRendererObject("Victim", Vector3f(1, 0, 0), false);
    GameObject& mover = Track(NewRendererObject("Mover", Vector3f(-1, 0, 0), false));
    GameObject& last = Track(NewRendererObject("Last", Vector3f(2, 0, 0), false));
    UpdateAllRenderers();
    TestRenderer* victimRenderer = &RendererOf(*victim);
    // Read in advance: the checks inside the hook need the slot's index after the renderer that
    // knew it has been destroyed.
    const int victimHandle = victimRenderer->GetSceneHandle();

    // Stays -1 if the hook never gets to its checks, which the assertion after the frame turns
    // into a failure. Without it the test could pass with no callback made.
    int nodesDuringCallback = -1;
    MessageHook() = [&](GameObject& gameObject, const std::string& message) {
        // Reacts to the watcher's message alone, and only once: after the first run the null
        // victim ends later calls here.
        if (&gameObject != &watcher || message != "OnWillRenderObject" || victim == nullptr)
            return;
        RendererScene& scene = GetRendererScene();
        // This runs inside a callback of the camera's pass, while the scene is locked. Destroying
        // the object can therefore only mark its node, not move others under the pass that is
        // using them.
        Destroy(*victim);
        victim = nullptr;
        nodesDuringCallback = scene.GetNodeCount();
        // Deferred: the slot stays, without its renderer.
        EXPECT_EQ(scene.GetNode(victimHandle).renderer, nullptr);
        EXPECT_TRUE(scene.GetNode(victimHandle).pendingRemoval);
    };
    RunFrame();
    // The hook refers to this function's locals, so it is cleared before the assertion below,
    // which leaves the function when it fails.
    MessageHook() = nullptr;
    ASSERT_GE(nodesDuringCallback, 0);
    EXPECT_FALSE(IsVisibleTo(camera, *victimRenderer));

    // The camera pass applied the removal; every remaining renderer's handle names itself.
    RendererScene& scene = GetRendererScene();
    EXPECT_FALSE(scene.HasPendingRemovals());
    for (GameObject* object : { &watcher, &mover, &last })
    {
        TestRenderer& renderer = RendererOf(*object);
        ASSERT_TRUE(renderer.IsInScene());
        // Filling the victim's slot may have moved another node, so each survivor is checked in
        // both directions. If Watcher, Victim, Mover and Last held 0 to 3, Last would now have to
        // sit at 1 and its handle say 1.
        EXPECT_EQ(scene.GetNode(renderer.GetSceneHandle()).renderer, &renderer);
    }
    // The next frame's visibility pass and bounds refresh run over the table without the victim.
    static_cast<Transform*>(mover.QueryComponentExactClassID(ClassID(Transform)))->SetPosition(Vector3f(-2, 0, 0));
    // The new position makes the mover's bounds stale, so this frame has to reach its node through
    // the table as it is after the removal.
    RunFrame();
    EXPECT_TRUE(IsVisibleTo(camera, RendererOf(mover)));
}

TEST_F(RendererSceneTest, UnlockedRemovalWhileOneIsPendingIsDeferredToo)
{
    GameObject& a = Track(NewRendererObject("A", Vector3f(0, 0, 0), false));
    GameObject& b = Track(NewRendererObject("B", Vector3f(0, 0, 0), false));
    GameObject& c = Track(NewRendererObject("C", Vector3f(0, 0, 0), false));
    UpdateAllRenderers();
    RendererScene& scene = GetRendererScene();
    const int count = scene.GetNodeCount();
    // Takes the lock by hand, so the state during a camera pass can be set up without a camera.
    scene.SetLocked(true);
    RendererOf(a).SetEnabled(false);
    // Unlocking does not apply the waiting removal; that takes ApplyPendingRemovals. Were B
    // removed at once in between, the last node would move: with A waiting at 2 and B at 0, A's
    // node would go to 0 and the handle 2 still to be removed would name nothing.
    scene.SetLocked(false);
    // Not locked, but a removal is pending: this one waits as well, so nothing moves yet.
    RendererOf(b).SetEnabled(false);
    // Both renderers are disabled, yet both slots still count.
    EXPECT_EQ(scene.GetNodeCount(), count);
    EXPECT_EQ(scene.GetNode(RendererOf(c).GetSceneHandle()).renderer, &RendererOf(c));
    scene.ApplyPendingRemovals();
    // Both removals are applied together. C may have changed its slot, so it is looked up by its
    // current handle and not by one saved earlier.
    EXPECT_EQ(scene.GetNodeCount(), count - 2);
    EXPECT_EQ(scene.GetNode(RendererOf(c).GetSceneHandle()).renderer, &RendererOf(c));
}

TEST_F(RendererSceneTest, RendererDisabledFromBecameVisibleLeavesTheSameCull)
{
    Camera& camera = NewCamera("Cam", Vector3f(0, 0, -10), 5.0f);
    Track(*camera.GetGameObjectPtr());
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0)));
    // The message arrives while the camera is culling, after the renderer has been found visible
    // but before the frame is done with it.
    MessageHook() = [&](GameObject& gameObject, const std::string& message) {
        if (&gameObject == &object && message == "OnBecameVisible")
            RendererOf(object).SetEnabled(false);
    };
    RunFrame();
    MessageHook() = nullptr;
    // The finished list must not keep the renderer, or the camera would go on to draw one that has
    // been disabled.
    EXPECT_FALSE(IsVisibleTo(camera, RendererOf(object)));
    EXPECT_FALSE(RendererOf(object).IsInScene());
    // The removal was requested during the cull and must be applied by the end of the same frame,
    // without waiting for a second one.
    EXPECT_FALSE(GetRendererScene().HasPendingRemovals());
}

TEST_F(RendererSceneTest, LayerCullDistances)
{
    struct Case
    {
        bool spherical;
        float distance;  // for layer 3
        float z;         // renderer depth in front of the camera
        bool visible;
    };
    const Case cases[] = {
        { false, 0.0f, 90.0f, true },    // 0: up to the far plane
        { false, 20.0f, 15.0f, true },
        { false, 20.0f, 30.0f, false },
        { true, 0.0f, 90.0f, true },     // 0: no limit
        { true, 20.0f, 15.0f, true },
        { true, 20.0f, 30.0f, false },
    };
    // A size of 0 leaves the camera in perspective mode, at the origin, looking along +z. The
    // object stays on the view axis, where depth and straight distance are equal, so planar and
    // spherical culling must give the same answers.
    Camera& camera = NewCamera("Cam", Vector3f(0, 0, 0), 0.0f);
    Track(*camera.GetGameObjectPtr());
    // Lies beyond the farthest case: the box at 90 ends at 90.5, so the far plane hides nothing
    // here and only the layer distance decides.
    camera.SetFar(100.0f);
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0), false));
    object.SetLayer(3);
    // The box reaches 0.5 each way: at 15 it spans 14.5 to 15.5 and at 30 it spans 29.5 to 30.5.
    // Neither touches the limit of 20, so the results do not depend on how a box across the limit
    // is treated.
    for (const Case& c : cases)
    {
        // Zero-initialised, so every layer but 3 has no distance of its own.
        float distances[kLayerCount] = {};
        distances[3] = c.distance;
        camera.SetLayerCullDistances(distances);
        camera.SetLayerCullSpherical(c.spherical);
        static_cast<Transform*>(object.QueryComponentExactClassID(ClassID(Transform)))->SetPosition(Vector3f(0, 0, c.z));
        RunFrame();
        EXPECT_EQ(IsVisibleTo(camera, RendererOf(object)), c.visible)
            << (c.spherical ? "spherical " : "planar ") << c.distance << " at " << c.z;
    }
}

TEST_F(RendererSceneTest, CullingMaskAndFrustum)
{
    Camera& camera = NewCamera("Cam", Vector3f(0, 0, -10), 5.0f);
    Track(*camera.GetGameObjectPtr());
    GameObject& inside = Track(NewRendererObject("In", Vector3f(0, 0, 0), false));
    GameObject& outside = Track(NewRendererObject("Out", Vector3f(50, 0, 0), false));
    // Placed where the camera can see it, so that only its layer can keep it out of the list.
    GameObject& hidden = Track(NewRendererObject("Hidden", Vector3f(0, 1, 0), false));
    hidden.SetLayer(8);
    // Every bit but bit 8 is set, so layer 8 alone is masked out.
    camera.SetCullingMask(~(1u << 8));
    RunFrame();
    EXPECT_TRUE(IsVisibleTo(camera, RendererOf(inside)));
    EXPECT_FALSE(IsVisibleTo(camera, RendererOf(outside)));
    EXPECT_FALSE(IsVisibleTo(camera, RendererOf(hidden)));
    // The visible node carries the renderer's transform information.
    ASSERT_EQ(camera.GetVisibleNodes().size(), 1u);
    EXPECT_EQ(camera.GetVisibleNodes()[0].transformInfo.worldAABB.GetCenter(), Vector3f(0, 0, 0));
    // With no layer bit set even the object in the middle of the view must go, and the list from
    // the previous frame must not survive.
    camera.SetCullingMask(0);
    RunFrame();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
}

// A double of the kit's occlusion data: object i stands for the renderer at user index
// userIndices[i].
class OcclusionDataDouble : public Umbra::OcclusionData
{
public:
    explicit OcclusionDataDouble(std::vector<int> userIndices) : m_UserIndices(std::move(userIndices)) {}
    // The double carries no blob: it has no bytes and no gates, only the mapping from objects to
    // user indices.
    std::size_t GetSize() const override { return 0; }
    const std::uint8_t* GetBytes() const override { return nullptr; }
    int GetObjectCount() const override { return int(m_UserIndices.size()); }
    // The index is not checked; callers must stay below GetObjectCount.
    int GetObjectUserIndex(int objectIndex) const override { return m_UserIndices[std::size_t(objectIndex)]; }
    int GetGateCount() const override { return 0; }
    int GetGateUserIndex(int) const override { return 0; }

private:
    std::vector<int> m_UserIndices;
};

TEST_F(RendererSceneTest, OcclusionSetupGivesEveryObjectANodeAtItsIndex)
{
    Camera& camera = NewCamera("Cam", Vector3f(0, 0, -10), 5.0f);
    Track(*camera.GetGameObjectPtr());
    GameObject& r0 = Track(NewRendererObject("S0", Vector3f(0, 0, 0), false));
    GameObject& r1 = Track(NewRendererObject("S1", Vector3f(1, 0, 0), false));
    GameObject& dynamic = Track(NewRendererObject("D", Vector3f(-1, 0, 0), false));
    // All three renderers enter the scene as ordinary nodes first, so the setup has to move them
    // to their places and correct their handles.
    UpdateAllRenderers();

    SceneSettings* settings = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings), 0, kMemBaseObject,
        kCreateObjectDefault));
    // The setup is given no settings object, so it has to be installed in the context before the
    // scene is asked to set up.
    SetManagerInContext(ManagerContext::kSceneSettings, settings);
    // Pushed in reverse on purpose: S1 is user 0 and S0 is user 1. A mapping that confused object
    // indices with user indices would put them in the wrong slots.
    settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(&RendererOf(r1)));
    settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(&RendererOf(r0)));
    // Objects: 0 -> user 1 (S0), 1 -> user 7 (beyond the list: an empty node), 2 -> user 0 (S1).
    settings->SetOcclusionData(new OcclusionDataDouble({ 1, 7, 0 }));
    RendererScene& scene = GetRendererScene();
    scene.SetupOcclusionDataIfDirty();
    ASSERT_TRUE(scene.HasOcclusionQuery());
    // Counts occlusion objects, not renderers: the empty slot of object 1 is included.
    EXPECT_EQ(scene.GetStaticCount(), 3);
    EXPECT_EQ(RendererOf(r0).GetSceneHandle(), 0);
    // The empty node has to stay, because a static node's index is its occlusion object's index.
    // Without it S1 would slide from 2 to 1 and be taken for object 1.
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(RendererOf(r1).GetSceneHandle(), 2);
    const int dynamicHandle = RendererOf(dynamic).GetSceneHandle();
    // Nodes of renderers that are not in the occlusion data come after the static ones, so here
    // they start at 3.
    EXPECT_GE(dynamicHandle, 3);
    EXPECT_EQ(scene.GetNode(dynamicHandle).renderer, &RendererOf(dynamic));

    // Culling through the kit's layer answers what the frustum answers.
    camera.CullDefault();
    EXPECT_TRUE(IsVisibleTo(camera, RendererOf(r0)));
    EXPECT_TRUE(IsVisibleTo(camera, RendererOf(r1)));
    EXPECT_TRUE(IsVisibleTo(camera, RendererOf(dynamic)));

    // A static renderer that leaves keeps its slot empty; dropping the data removes empty slots.
    RendererOf(r0).SetEnabled(false);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);
    // Taken out of the context before it is destroyed, so the context never points to a dead
    // object.
    SetManagerInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(settings);
    scene.SetupOcclusionDataIfDirty();
    EXPECT_FALSE(scene.HasOcclusionQuery());
    // Two slots were empty, 0 after S0 left and 1 from the start. Both must be closed, since
    // without occlusion data no index has to be kept free.
    for (int i = 0; i < scene.GetNodeCount(); ++i)
        EXPECT_NE(scene.GetNode(i).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(RendererOf(r1).GetSceneHandle()).renderer, &RendererOf(r1));
}

TEST(OcclusionLayer, AcceptsNoBlob)
{
    const std::uint8_t bytes[16] = { 1, 2, 3 };
    // The answer for this blob is null, so code that loads occlusion data has to handle getting
    // none.
    EXPECT_EQ(Umbra::LoadOcclusionData(bytes, sizeof(bytes)), nullptr);
}
