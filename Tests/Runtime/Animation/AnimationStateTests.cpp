/*
 * Plays clips against a hand-driven clock and checks wrapped times, fades, stopping and the order
 * in which animation events reach scripts. Event calls arrive in a free function that writes to
 * the global journal gEvents and may run a test's action, which lets a test change the playing
 * state from inside an event. AnimationStateTest owns one clip, one game object with two script
 * doubles and one state; Play must come before Advance unless the test sets up the state itself.
 * The manager tests at the end put recording clients in the frame and fixed lists and check who is
 * updated, and with which time.
 */
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Stands for a script component (class 114) in the event dispatch.
class ScriptStandIn : public Component
{
public:
    explicit ScriptStandIn(MemLabelId label) : Component(label) {}
    // The class ID makes dispatch treat this component as a script. The event function below
    // relies on that, as it casts the component it receives to this type without a check.
    int GetClassID() const override { return ClassID(MonoBehaviour); }
    std::string name;
};

struct EventJournal
{
    std::vector<std::string> calls;
    // Runs inside the event function, with the firing state.
    std::function<void(const AnimationEvent&, AnimationState&)> action;
};
// Global because the event function is a free function and cannot reach the fixture. SetUp
// replaces it, so neither calls nor an action carry over between tests.
EventJournal gEvents;
}

// The scripting host's side of event dispatch, as a test double: records script and function.
void MonoBehaviourFireAnimationEvent(Component& behaviour, AnimationEvent& event)
{
    // The call is recorded before the action runs, so the journal is complete even when the action
    // alters the state or its clip list.
    gEvents.calls.push_back(static_cast<ScriptStandIn&>(behaviour).name + ":" + event.functionName.c_str());
    // The action runs in the first script only, as one event function would.
    if (gEvents.action && event.stateSender != nullptr && static_cast<ScriptStandIn&>(behaviour).name == "first")
        gEvents.action(event, *event.stateSender);
}

namespace
{
class AnimationStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, as the objects below are created from these classes.
        AnimationTest::EnsureEngineClasses();
        gEvents = EventJournal();
        clip = AnimationTest::MakeObject<AnimationClip>();
        gameObject = ProduceObject<GameObject>();
        gameObject->Reset();
        for (const char* name : {"first", "second"})
        {
            ScriptStandIn* script = NewObjectWithLabel<ScriptStandIn>(kMemBaseObject);
            AllocateAndRegisterInstanceID(script);
            script->name = name;
            gameObject->AddComponentEntry(*script);
            scripts.push_back(script);
        }
        gameObject->Activate();
    }
    void TearDown() override
    {
        // The state goes before the clip it points to, and the scripts are destroyed only after
        // their game object has been told of its end.
        state.reset();
        gameObject->NotifyWillDestroy();
        for (ScriptStandIn* script : scripts)
            DestroySingleObject(script);
        DestroySingleObject(gameObject);
        DestroySingleObject(clip);
    }

    void AddEvent(float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        clip->AddEvent(event);
    }
    // A clip spanning 0..1 (a float curve) with the given events, and a state playing it.
    AnimationState& Play(int wrapMode, std::initializer_list<std::pair<float, const char*>> events = {})
    {
        // A fresh clip each time: events only accumulate.
        DestroySingleObject(clip);
        // The previous state may still exist here; destroying its clip clears the pointer it
        // holds, as ClipChangesAndDestructionReachTheStates shows.
        clip = AnimationTest::MakeObject<AnimationClip>();
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, 0.0f));
        curve.AddKey(Keyframe(1.0f, 1.0f));
        clip->SetCurve(EngineString(""), 23, 0, EngineString("m_Value"), &curve);
        for (const auto& e : events)
            AddEvent(e.first, e.second);
        // This destroys the previous state, so a reference returned by an earlier call must not be
        // used after the next one.
        state = std::make_unique<AnimationState>();
        state->Init(EngineString("clip"), clip, 0.0, wrapMode, false);
        state->SetEnabled(true);
        // Matches the start time 0.0 given to Init, so the first Advance covers exactly its own
        // dt.
        now = 0.0;
        return *state;
    }
    // The state takes absolute times, so the steps are summed here. The result is true for the
    // update in which the state stops, as at the end of a once clip or of a fade-out with
    // stopping.
    bool Advance(double dt)
    {
        now += dt;
        return state->UpdateAnimationTime(now, *scripts[0]);
    }
    std::vector<std::string> Functions() const
    {
        // Both scripts receive each event, so only the first one's calls are kept; 6 is the length
        // of the prefix "first:".
        std::vector<std::string> functions;
        for (const std::string& call : gEvents.calls)
            if (call.rfind("first:", 0) == 0)
                functions.push_back(call.substr(6));
        return functions;
    }

    AnimationClip* clip = nullptr;
    GameObject* gameObject = nullptr;
    std::vector<ScriptStandIn*> scripts;
    std::unique_ptr<AnimationState> state;
    double now = 0.0;
};
}

TEST_F(AnimationStateTest, LoopWrapsAndFiresTheEventAtTheStartOfTheNextCycle)
{
    AnimationState& s = Play(kWrapModeLoop, {{0.0f, "start"}, {0.5f, "middle"}});
    // Time 0 itself counts as passed in the first update, so the event at 0 fires along with the
    // one at 0.5.
    Advance(0.9);
    EXPECT_EQ((std::vector<std::string>{"start", "middle"}), Functions());
    gEvents.calls.clear();
    // From 0.9 to 1.2 the time crosses the cycle end and wraps to 0.2, passing only the event at
    // 0. GetTime keeps the unwrapped 1.2.
    Advance(0.3);
    EXPECT_NEAR(0.2f, s.GetWrappedTime(), 1e-5f);
    EXPECT_EQ((std::vector<std::string>{"start"}), Functions());
    EXPECT_NEAR(1.2, s.GetTime(), 1e-6);
}

TEST_F(AnimationStateTest, ClipsRemovedOrReplacedByAnEventFunctionAreDeletedAfterTheStateLoop)
{
    // A component on the scripts' game object plays one clip whose event removes that clip and
    // replaces another: the running loop must not see its list change under it.
    Animation* animation = NewObjectWithLabel<Animation>(kMemAnimation);
    AllocateAndRegisterInstanceID(animation);
    // The component is linked to the object but not entered in its component list, so the test
    // unlinks and destroys it itself.
    animation->SetGameObjectInternal(gameObject);
    Play(kWrapModeLoop, {{0.5f, "swap"}});
    // States are looked up by the clip's name, so both names are set before the clips are added.
    clip->SetName("walk");
    AnimationClip* other = AnimationTest::MakeObject<AnimationClip>();
    other->SetName("idle");
    animation->AddClip(*clip);
    animation->AddClip(*other);
    AnimationState* walk = animation->GetState(EngineString("walk"));
    ASSERT_NE(nullptr, walk);
    walk->SetEnabled(true);
    walk->SetWeight(1.0f);
    int calls = 0;
    gEvents.action = [&](const AnimationEvent&, AnimationState& firing) {
        ++calls;
        // The fixture's own state plays the same clip but is not advanced here, so the firing
        // state has to be the component's.
        EXPECT_EQ(walk, &firing);
        animation->RemoveClip(*clip);
        animation->AddClip(*other);  // replaces the idle state
        // The removed state can no longer be found by name, although it is still the one running
        // this event.
        EXPECT_EQ(nullptr, animation->GetState(EngineString("walk")));
    };
    animation->UpdateAnimation(0.75);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(nullptr, animation->GetState(EngineString("walk")));
    // Only the new idle state is left once the update has returned.
    ASSERT_EQ(1, animation->GetStateCount());
    EXPECT_EQ(other, animation->GetStateAtIndex(0)->GetClip());
    // The action captures locals of this test by reference, so it must not outlive them.
    gEvents.action = nullptr;
    animation->SetGameObjectInternal(nullptr);
    DestroySingleObject(animation);
    DestroySingleObject(other);
}

TEST_F(AnimationStateTest, EveryScriptIsCalledInComponentOrderAndInactiveObjectsCallNothing)
{
    Play(kWrapModeDefault, {{0.25f, "hit"}});
    Advance(0.5);
    // The raw journal is compared because Functions would hide the second script's call.
    EXPECT_EQ((std::vector<std::string>{"first:hit", "second:hit"}), gEvents.calls);

    gEvents.calls.clear();
    Play(kWrapModeDefault, {{0.25f, "again"}});
    gameObject->SetActiveRecursively(false);
    Advance(0.5);
    EXPECT_TRUE(gEvents.calls.empty());
    gameObject->SetActiveRecursively(true);
}

TEST_F(AnimationStateTest, ClampForeverFiresOnceAndOnceModeStopsAfterItsEvent)
{
    AnimationState& s = Play(kWrapModeClampForever, {{1.0f, "end"}});
    Advance(0.6);
    EXPECT_TRUE(Functions().empty());
    // The time goes from 0.6 to 1.2 and is clamped to 1.0, which reaches the event. Later updates
    // stay at 1.0 and must not fire it again.
    Advance(0.6);
    EXPECT_EQ((std::vector<std::string>{"end"}), Functions());
    Advance(0.6);
    Advance(5.0);
    EXPECT_EQ(1u, Functions().size());
    EXPECT_EQ(1.0f, s.GetWrappedTime());
    EXPECT_TRUE(s.IsEnabled());

    gEvents.calls.clear();
    AnimationState& once = Play(kWrapModeOnce, {{1.0f, "end"}});
    // The state is still enabled while its last event runs; it is disabled only afterwards, in the
    // same update.
    gEvents.action = [](const AnimationEvent&, AnimationState& firing) { EXPECT_TRUE(firing.IsEnabled()); };
    EXPECT_FALSE(Advance(0.6));
    EXPECT_TRUE(Advance(0.6));
    EXPECT_EQ((std::vector<std::string>{"end"}), Functions());
    EXPECT_FALSE(once.IsEnabled());
}

TEST_F(AnimationStateTest, DefaultModeRunsPastTheStopUnclamped)
{
    AnimationState& s = Play(kWrapModeDefault);
    s.SetWeight(1.0f);
    EXPECT_FALSE(Advance(0.7));
    EXPECT_TRUE(Advance(0.7));
    EXPECT_FALSE(s.IsEnabled());
    // 0.7 + 0.7 = 1.4 lies past the clip's end at 1.0, and the last sample uses it as it is.
    // Stopping also takes the weight from 1 to 0.
    EXPECT_NEAR(1.4f, s.GetStopSampleTime(), 1e-5f);
    EXPECT_EQ(0.0f, s.GetWeight());
}

TEST_F(AnimationStateTest, ASpeedSignChangeRepositionsTheCursor)
{
    AnimationState& s = Play(kWrapModeClampForever, {{0.2f, "a"}, {0.4f, "b"}, {0.8f, "c"}});
    Advance(0.5);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Functions());
    gEvents.calls.clear();
    s.SetSpeed(-1.0f);
    // The cursor pointed past b for forward play. It is only marked here, and the next update
    // finds the right event for the new direction.
    EXPECT_EQ(AnimationState::kEventCursorReposition, s.GetEventCursor());
    Advance(0.2);  // 0.5 -> 0.3: the last event at or before 0.5 is b
    EXPECT_EQ((std::vector<std::string>{"b"}), Functions());
}

TEST_F(AnimationStateTest, AnEventThatReversesTheDirectionIsNotFiredTwice)
{
    AnimationState& s = Play(kWrapModeClampForever, {{0.2f, "a"}, {0.4f, "turn"}, {0.8f, "c"}});
    gEvents.action = [](const AnimationEvent& event, AnimationState& firing) {
        // Only this event flips the speed; a reaction to "a" as well would turn the playback
        // around at 0.2.
        if (std::string(event.functionName.c_str()) == "turn")
            firing.SetSpeed(-firing.GetSpeed());
    };
    Advance(0.6);
    EXPECT_EQ((std::vector<std::string>{"a", "turn"}), Functions());
    // The step aimed at 0.6, but the reversal ends it at the event's own time, 0.4, so the way
    // back starts there.
    EXPECT_FLOAT_EQ(0.4f, s.GetWrappedTime());
    EXPECT_NEAR(0.4, s.GetTime(), 1e-6);
    gEvents.action = nullptr;
    gEvents.calls.clear();
    Advance(0.3);  // backwards from 0.4 to 0.1: a fires, turn does not fire again
    EXPECT_EQ((std::vector<std::string>{"a"}), Functions());
}

TEST_F(AnimationStateTest, EventsOutOfOrderStillEndEveryPass)
{
    AnimationState& s = Play(kWrapModeLoop);
    // Stored lists are taken as stored.
    AnimationClip::Events& events = const_cast<AnimationClip::Events&>(clip->GetEvents());
    for (float t : {0.9f, 0.1f, 0.5f, 0.1f})
    {
        AnimationEvent event;
        event.time = t;
        event.functionName = "x";
        events.push_back(event);
    }
    // Pushing into the list directly, which keeps it unsorted, tells nobody. The clip and its
    // states are therefore notified by hand.
    clip->NotifyModified();
    AnimationState::OnClipChanged(clip, clip->GetStateList());
    // Steps of 0.37 on a cycle of length 1 meet the events from shifting positions. Each update
    // has to end even though the times go up and down; at speed -2 the same is tried backwards in
    // steps of 0.74.
    for (int i = 0; i < 50; ++i)
        Advance(0.37);
    s.SetSpeed(-2.0f);
    for (int i = 0; i < 50; ++i)
        Advance(0.37);
    EXPECT_FALSE(Functions().empty());
}

TEST_F(AnimationStateTest, FadesTable)
{
    AnimationState& s = Play(kWrapModeLoop);
    s.FadeTo(1.0f, 0.0005f, false);
    // 1 / 0.0005 would be 2000, but a length this short gets the speed 100000. In 0.00002 that
    // covers 2, more than the missing 1, and the weight stops exactly at the target.
    EXPECT_FLOAT_EQ(100000.0f, s.GetFadeSpeed());
    Advance(0.00002);
    EXPECT_EQ(1.0f, s.GetWeight());
    EXPECT_FALSE(s.IsFading());

    s.FadeTo(0.0f, 0.5f, true);
    // The speed is the change in weight over the length: (0 - 1) / 0.5 = -2.
    EXPECT_FLOAT_EQ(-2.0f, s.GetFadeSpeed());
    EXPECT_FALSE(Advance(0.25));
    EXPECT_NEAR(0.5f, s.GetWeight(), 1e-4f);
    // A slower fade toward the same target keeps the faster running speed.
    s.FadeTo(0.0f, 5.0f, true);
    EXPECT_FLOAT_EQ(-2.0f, s.GetFadeSpeed());
    // 0.3 at speed -2 covers 0.6, more than the remaining 0.5, so the fade ends. Its last argument
    // was true, so the state stops as well.
    EXPECT_TRUE(Advance(0.3));
    EXPECT_FALSE(s.IsEnabled());

    // Speed 0: no time change, but fades still step.
    AnimationState& still = Play(kWrapModeLoop);
    still.SetSpeed(0.0f);
    still.FadeTo(1.0f, 1.0f, false);
    Advance(0.5);
    EXPECT_EQ(0.0, still.GetTime());
    EXPECT_NEAR(0.5f, still.GetWeight(), 1e-5f);
}

TEST_F(AnimationStateTest, UnknownWrapModeIsReportedOnEveryUpdate)
{
    // 3 is not a known wrap mode. The time then runs on unwrapped, 0.5 + 0.75 = 1.25, and each of
    // the two updates logs one message.
    AnimationState& s = Play(3);
    LogCapture log;
    Advance(0.5);
    Advance(0.75);
    EXPECT_EQ(2u, log.CountContaining("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(1.25f, s.GetWrappedTime());
}

TEST_F(AnimationStateTest, ZeroLengthLoopsWrapToTheStartAndFireLikeClampForever)
{
    // The clip from SetUp has no curve, so this single event makes its range 0.5 to 0.5. Play
    // would add a curve from 0 to 1 and is not used.
    AddEvent(0.5f, "only");
    for (int mode : {kWrapModeLoop, kWrapModePingPong})
    {
        gEvents.calls.clear();
        state = std::make_unique<AnimationState>();
        state->Init(EngineString("flat"), clip, 0.0, mode, false);
        EXPECT_EQ(std::make_pair(0.5f, 0.5f), state->GetClipRange());
        state->SetEnabled(true);
        now = 0.0;
        for (int i = 0; i < 5; ++i)
            Advance(0.25);
        EXPECT_EQ(0.5f, state->GetWrappedTime()) << mode;
        // The wrapped time stays on the event for five updates, yet it fires only once.
        EXPECT_EQ(1u, Functions().size()) << mode;
    }
}

TEST_F(AnimationStateTest, QueuedClonesAndStopSamples)
{
    AnimationState& s = Play(kWrapModeLoop);
    s.SetQueuedClone(true);
    s.Stop();
    EXPECT_TRUE(s.IsDestroyPending());

    AnimationState& disabled = Play(kWrapModeLoop);
    disabled.SetQueuedClone(true);
    // A queued clone is marked for destruction only if Stop finds it enabled, as with the first
    // state above.
    disabled.SetEnabled(false);
    disabled.Stop();
    EXPECT_FALSE(disabled.IsDestroyPending());

    disabled.SetWeight(0.7f);
    // Gives the state a tiny weight and enables it for one last sample; the old weight 0.7 and the
    // disabled flag are kept for the restore below.
    disabled.PrepareStopSample();
    EXPECT_FLOAT_EQ(0.0001001f, disabled.GetWeight());
    EXPECT_TRUE(disabled.IsEnabled());
    disabled.RestoreAfterStopSample();
    EXPECT_FLOAT_EQ(0.7f, disabled.GetWeight());
    EXPECT_FALSE(disabled.IsEnabled());
}

TEST_F(AnimationStateTest, ClipChangesAndDestructionReachTheStates)
{
    AnimationState& s = Play(kWrapModeLoop);
    // Clears the bits set while starting, so the rebind bit checked below can only come from the
    // added event.
    s.ClearDirtyMask();
    AddEvent(3.0f, "late");
    // The event at 3.0 lies beyond the curve's end at 1 and stretches the range of a state that is
    // already playing.
    EXPECT_EQ(std::make_pair(0.0f, 3.0f), s.GetClipRange());
    EXPECT_TRUE(s.HasEvents());
    EXPECT_EQ(AnimationState::kRebind, s.GetDirtyMask() & AnimationState::kRebind);

    AnimationClip* doomed = AnimationTest::MakeObject<AnimationClip>();
    AnimationState other;
    other.Init(EngineString("doomed"), doomed, 0.0, kWrapModeLoop, false);
    // The state outlives its clip here, and the destroyed clip must not leave it with a dangling
    // pointer.
    DestroySingleObject(doomed);
    EXPECT_EQ(nullptr, other.GetClip());
}

// ---- Manager --------------------------------------------------------------------------------

namespace
{
struct RecordingClient : AnimationManagerClient
{
    std::vector<double>* journal = nullptr;
    std::function<void()> onUpdate;
    void UpdateAnimation(double now) override
    {
        // Recorded before onUpdate, so a client that removes itself there still counts as updated.
        journal->push_back(now);
        if (onUpdate)
            onUpdate();
    }
};
}

class AnimationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = AnimationTest::MakeObject<AnimationManager>();
        time = AnimationTest::MakeObject<TimeManager>();
        time->ResetTime();
        // AnimationManagerUpdate takes no arguments and works on the managers registered here.
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kAnimationManager, manager);
    }
    void TearDown() override
    {
        // The context is cleared before the managers are destroyed, so it does not keep pointers
        // to freed objects.
        SetManagerInContext(ManagerContext::kAnimationManager, nullptr);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(manager);
        DestroySingleObject(time);
    }
    AnimationManager* manager = nullptr;
    TimeManager* time = nullptr;
};

TEST_F(AnimationManagerTest, ComponentsLeavingAndJoiningDuringThePass)
{
    std::vector<double> journal;
    RecordingClient a, b, c, late;
    for (RecordingClient* client : {&a, &b, &c, &late})
        client->journal = &journal;
    manager->AddClient(a, false);
    manager->AddClient(b, false);
    manager->AddClient(c, false);
    // a removes b (not advanced again) and adds `late` (advanced only by the next call).
    a.onUpdate = [&] {
        AnimationManager::RemoveClient(b);
        manager->AddClient(late, false);
        a.onUpdate = nullptr;
    };
    // c leaves the list from inside its own update.
    c.onUpdate = [&] { AnimationManager::RemoveClient(c); };
    manager->Update();
    EXPECT_EQ(2u, journal.size());  // a and c
    EXPECT_EQ(2, manager->GetFrameAnimations().size());  // a, late
    journal.clear();
    // The next pass updates a and late, which again makes two entries.
    AnimationManagerUpdate();
    EXPECT_EQ(2u, journal.size());
}

TEST_F(AnimationManagerTest, TheFixedListRunsInTheFixedStepWithTheFixedTime)
{
    std::vector<double> journal;
    RecordingClient physics;
    physics.journal = &journal;
    // The second argument puts the client in the fixed list.
    manager->AddClient(physics, true);
    time->SetTime(2.0);
    // No fixed step is running yet, so this call serves the frame list and leaves the fixed client
    // alone.
    AnimationManagerUpdate();
    EXPECT_TRUE(journal.empty());
    ASSERT_TRUE(time->StepFixedTime());
    AnimationManagerUpdate();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(time->GetFixedTime().m_CurFrameTime, journal[0]);
    // StepFixedTime returns false once no further step is due up to time 2.0. After that the
    // update goes back to the frame list, and the count must stay the same.
    while (time->StepFixedTime())
        AnimationManagerUpdate();
    const std::size_t fixedCalls = journal.size();
    AnimationManagerUpdate();
    EXPECT_EQ(fixedCalls, journal.size());
}
