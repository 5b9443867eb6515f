#include "Tests/Runtime/Misc/FrameTrace/FrameTraceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

using namespace FrameTrace;

namespace
{
    // What kind of frame a trace is expected of.
    struct Shape
    {
        int fixedSteps = 2;
        bool presentsImmediately = true;
        bool framePendingAtStart = false;
        bool zeroTimeScale = false;
        bool mouseEvents = true;
        bool guiUsedMouse = true;
        bool deviceUsable = true;
        bool resetsInput = false;
    };

    enum When
    {
        kAlways,
        kDeferred,              // the device does not present immediately
        kDeferredPending,       // ... and a frame is pending from the previous one
        kImmediate,             // the device presents immediately
        kZeroTimeScale,
        kFirstFixedStep,        // the first fixed step of the frame only
        kEachFixedStep,
        kMouseEventsGUIUsed,    // the build uses mouse events and the GUI used the mouse
        kMouseEventsGUIUnused,
        kMouseEvents,
        kUsable,
        kUnusable,
        kResetsInput
    };

    struct Row
    {
        When when;
        const char* step;
    };

    // One frame in the engine's order. The device's usable query is the one the frame keeps for
    // cloth and skinning, then the render's own.
    const Row kFrameOrder[] = {
        { kAlways, "ProceduralTextureIntegrateFinished" },
        { kAlways, "ScreenManager.SetCursorInsideWindow(true)" },
        { kAlways, "Gfx.PresentsImmediately" },
        { kDeferredPending, "Gfx.PresentFrame" },
        { kDeferred, "Gfx.ClearDrawStats" },
        { kAlways, "TimeManager.Update" },
        { kAlways, "UpdateWebStreams" },
        // PreloadManager::UpdatePreloading, one main-thread step.
        { kAlways, "Texture2DUploadQueuedTextures" },
        { kAlways, "ProceduralTextureUpdateLoad(false)" },
        { kAlways, "RendererSceneSendVisibilityChanges" },
        { kAlways, "GarbageCollectTempRenderTextures" },
        { kAlways, "TextMeshGeneratorGarbageCollect" },
        { kAlways, "InputManager.ProcessInput" },
        { kAlways, "DelayedCall startup" },
        { kZeroTimeScale, "physics.SimulateZeroTime" },
        { kFirstFixedStep, "physics.BeginFixedSteps" },
        { kEachFixedStep, "AudioManagerFixedUpdate(audio)" },
        { kEachFixedStep, "script.FixedUpdate" },
        { kEachFixedStep, "AnimatorManagerFixedUpdateFirstPass" },
        { kEachFixedStep, "AnimationManagerUpdate" },
        { kEachFixedStep, "physics.FixedUpdate" },
        { kEachFixedStep, "AnimatorManagerFixedUpdateSecondPass" },
        { kEachFixedStep, "DelayedCall fixed" },
        { kAlways, "physics.InterpolateBodies" },
        { kAlways, "GUIManagerDoGUIEvents" },
        { kMouseEvents, "GUIManagerDidGUIUseMouse" },
        { kMouseEventsGUIUsed, "DoSendMouseEvents(1, 1)" },
        { kMouseEventsGUIUnused, "DoSendMouseEvents(0, 1)" },
        { kAlways, "NavMeshManager.Update" },
        { kAlways, "script.Update" },
        { kAlways, "DelayedCall dynamic" },
        { kAlways, "AnimatorManagerUpdateFirstPass" },
        { kAlways, "AnimationManagerUpdate" },
        { kAlways, "AnimatorManagerUpdateSecondPass" },
        { kAlways, "network.NetworkUpdate" },
        { kAlways, "masterServer.NetworkUpdate" },
        { kAlways, "ParticleSystemBeginUpdateAll" },
        { kAlways, "script.LateUpdate" },
        { kAlways, "DelayedCall dynamic after LateUpdate" },
        { kAlways, "AudioManagerUpdate(audio)" },
        { kAlways, "ParticleEmitterUpdateAll" },
        { kAlways, "Gfx.IsDeviceUsable" },
        { kUsable, "physics.SimulateClothScenes" },
        { kAlways, "ParticleSystemEndUpdateAll" },
        { kAlways, "UpdateAllRenderers" },
        { kUsable, "SkinnedMeshRendererUpdateAll(true)" },
        { kAlways, "SendQueuedMessages" },
        { kAlways, "updater.Update" },
        // RenderPlayerFrame(false), the end-of-frame calls, the end of the device frame and the
        // presentation.
        { kAlways, "Gfx.BeginFrame" },
        { kAlways, "Gfx.IsDeviceUsable" },
        { kUnusable, "log Skipped rendering frame because GfxDevice is in invalid state (device lost)" },
        { kUnusable, "Gfx.OnDeviceUnusable" },
        { kUsable, "RenderCameras" },
        { kUsable, "GUIManagerRepaint" },
        { kAlways, "DelayedCall end of frame" },
        { kAlways, "Gfx.EndFrame" },
        { kImmediate, "Gfx.PresentFrame" },
        { kAlways, "RendererSceneClearFrame" },
        { kAlways, "ScreenManager.Update" },
        { kAlways, "InputManager.InputEndFrame" },
        { kAlways, "frame counter +1" },
        { kResetsInput, "InputManager.ResetInput" },
        { kAlways, "DeliverQueuedScriptEvents" },
        { kImmediate, "Gfx.ClearDrawStats" },
    };

    bool Applies(When when, const Shape& shape)
    {
        switch (when)
        {
        case kAlways: return true;
        case kDeferred: return !shape.presentsImmediately;
        case kDeferredPending: return !shape.presentsImmediately && shape.framePendingAtStart;
        case kImmediate: return shape.presentsImmediately;
        case kZeroTimeScale: return shape.zeroTimeScale;
        case kMouseEventsGUIUsed: return shape.mouseEvents && shape.guiUsedMouse;
        case kMouseEventsGUIUnused: return shape.mouseEvents && !shape.guiUsedMouse;
        case kMouseEvents: return shape.mouseEvents;
        case kUsable: return shape.deviceUsable;
        case kUnusable: return !shape.deviceUsable;
        case kResetsInput: return shape.resetsInput;
        case kFirstFixedStep:
        case kEachFixedStep: break;
        }
        return false;
    }

    // The expected trace of a frame of the given shape, read off the table.
    Lines ExpectedFrame(const Shape& shape)
    {
        Lines lines;
        const std::size_t count = sizeof(kFrameOrder) / sizeof(kFrameOrder[0]);
        for (std::size_t i = 0; i < count;)
        {
            if (kFrameOrder[i].when != kFirstFixedStep && kFrameOrder[i].when != kEachFixedStep)
            {
                if (Applies(kFrameOrder[i].when, shape))
                    lines.push_back(kFrameOrder[i].step);
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < count && (kFrameOrder[end].when == kFirstFixedStep || kFrameOrder[end].when == kEachFixedStep))
                ++end;
            for (int step = 0; step < shape.fixedSteps; ++step)
                for (std::size_t row = i; row < end; ++row)
                    if (kFrameOrder[row].when == kEachFixedStep || step == 0)
                        lines.push_back(kFrameOrder[row].step);
            i = end;
        }
        return lines;
    }

    // Log entries go into the trace as "log <message>".
    void LogToTrace(const char* message, const char*, LogType)
    {
        Step(std::string("log ") + message);
    }

    class LogIntoTrace
    {
    public:
        LogIntoTrace() : m_Previous(GetLogCallback()) { SetLogCallback(&LogToTrace, true); }
        ~LogIntoTrace() { SetLogCallback(m_Previous, false); }
        LogIntoTrace(const LogIntoTrace&) = delete;
        LogIntoTrace& operator=(const LogIntoTrace&) = delete;

    private:
        LogEntryHandler m_Previous;
    };

    // A case of the frame-order table: how the frame is set up, how long it is and the shape its
    // trace must have (two frames of it in a row).
    struct FrameCase
    {
        const char* name;
        double seconds;
        Shape shape;
        std::function<void(FrameTraceFixture&)> prepare;
    };

    // One step a line, so a mismatch prints as a line diff.
    std::string Listing(const Lines& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    void PrintTo(const FrameCase& frameCase, std::ostream* out) { *out << frameCase.name; }

    Shape With(std::function<void(Shape&)> change)
    {
        Shape shape;
        change(shape);
        return shape;
    }
}

class FrameOrderTest : public FrameTraceFixture, public ::testing::WithParamInterface<FrameCase>
{
protected:
    InputManager* Input() { return input; }
    BuildSettings* Build() { return buildSettings; }
    RecordingDevice* Device() { return device; }
    RecordingTime* Time() { return time; }

    friend struct FrameCasePreparations;
};

struct FrameCasePreparations
{
    static void ZeroTimeScale(FrameTraceFixture& fixture) { static_cast<FrameOrderTest&>(fixture).Time()->SetTimeScale(0.0f); }
    static void NoMouseEvents(FrameTraceFixture& fixture) { static_cast<FrameOrderTest&>(fixture).Build()->usesOnMouseEvents = false; }
    static void GUIDidNotUseMouse(FrameTraceFixture&) { Doubles().guiUsedMouse = false; }
    static void DeviceLost(FrameTraceFixture& fixture) { static_cast<FrameOrderTest&>(fixture).Device()->usable = false; }
    static void GUIFocusesTextField(FrameTraceFixture& fixture)
    {
        static_cast<FrameOrderTest&>(fixture).Input()->SetTextFieldInput(false);
        Doubles().guiSetsTextFieldInput = 1;
    }
    static void TextFieldKeepsFocus(FrameTraceFixture& fixture)
    {
        static_cast<FrameOrderTest&>(fixture).Input()->SetTextFieldInput(true);
        Doubles().guiSetsTextFieldInput = 1;
    }
    static void TextFieldLosesFocus(FrameTraceFixture& fixture)
    {
        static_cast<FrameOrderTest&>(fixture).Input()->SetTextFieldInput(true);
        Doubles().guiSetsTextFieldInput = 0;
    }
};

TEST_P(FrameOrderTest, WholeFrameTraceFollowsTheEngineOrder)
{
    const FrameCase& frameCase = GetParam();
    LogIntoTrace log;
    for (int frame = 0; frame < 2; ++frame)
    {
        Trace().clear();
        if (frameCase.prepare)
            frameCase.prepare(*this);
        const int counter = GetPlayerFrameCounter();
        Frame(frameCase.seconds);
        EXPECT_EQ(Listing(ExpectedFrame(frameCase.shape)), Listing(Trace())) << frameCase.name << ", frame " << frame;
        EXPECT_EQ(counter + 1, GetPlayerFrameCounter());
        EXPECT_EQ(frameCase.shape.fixedSteps, device->timingsAtPresent.back().fixedStepCount);
        EXPECT_FALSE(IsInsidePlayerLoop());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameOrderTest,
    ::testing::Values(
        // 0.045 s is two and a quarter fixed steps of 0.02 s, so two frames in a row take two each.
        FrameCase{ "TwoFixedSteps", 0.045, Shape(), nullptr },
        FrameCase{ "NoFixedStep", 0.005, With([](Shape& s) { s.fixedSteps = 0; }), nullptr },
        FrameCase{ "ZeroTimeScale", 0.045, With([](Shape& s) { s.fixedSteps = 0; s.zeroTimeScale = true; }),
            &FrameCasePreparations::ZeroTimeScale },
        FrameCase{ "NoMouseEvents", 0.045, With([](Shape& s) { s.mouseEvents = false; }),
            &FrameCasePreparations::NoMouseEvents },
        FrameCase{ "GUIDidNotUseMouse", 0.045, With([](Shape& s) { s.guiUsedMouse = false; }),
            &FrameCasePreparations::GUIDidNotUseMouse },
        FrameCase{ "DeviceLost", 0.045, With([](Shape& s) { s.deviceUsable = false; }),
            &FrameCasePreparations::DeviceLost },
        FrameCase{ "GUIFocusesTextField", 0.045, With([](Shape& s) { s.resetsInput = true; }),
            &FrameCasePreparations::GUIFocusesTextField },
        FrameCase{ "TextFieldKeepsFocus", 0.045, Shape(), &FrameCasePreparations::TextFieldKeepsFocus },
        FrameCase{ "TextFieldLosesFocus", 0.045, Shape(), &FrameCasePreparations::TextFieldLosesFocus }),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

class FrameTraceTest : public FrameTraceFixture
{
};

TEST_F(FrameTraceTest, DeviceThatDoesNotPresentImmediatelyPresentsThePendingFrameAtTheNextStart)
{
    device->presentsImmediately = false;

    Frame(0.045);
    Shape shape;
    shape.presentsImmediately = false;
    EXPECT_EQ(Listing(ExpectedFrame(shape)), Listing(Trace()));
    EXPECT_TRUE(device->timingsAtPresent.empty());
    // Nothing was presented, so the record still holds the whole frame.
    const PlayerFrameTimings pending = GetPlayerFrameTimings();
    EXPECT_EQ(2, pending.fixedStepCount);
    EXPECT_GE(pending.renderTime, kStepTicks);
    EXPECT_GE(pending.behaviourTime, 2 * kStepTicks);

    Trace().clear();
    Frame(0.005);
    shape.framePendingAtStart = true;
    shape.fixedSteps = 0;
    EXPECT_EQ(Listing(ExpectedFrame(shape)), Listing(Trace()));
    // The present at the start of the second frame reported the first frame's record.
    ASSERT_EQ(1u, device->timingsAtPresent.size());
    EXPECT_EQ(2, device->timingsAtPresent[0].fixedStepCount);
    EXPECT_GE(device->timingsAtPresent[0].renderTime, pending.renderTime);
    EXPECT_GE(device->timingsAtPresent[0].fixedBehaviourTime, 2 * kStepTicks);
    // The second frame's own record, pending again: the count is stored anew, the sums restarted.
    EXPECT_EQ(0, GetPlayerFrameTimings().fixedStepCount);
    EXPECT_EQ(0u, GetPlayerFrameTimings().fixedBehaviourTime);
    EXPECT_GE(GetPlayerFrameTimings().renderTime, kStepTicks);

    // Back to an immediate device: the pending frame is presented at this frame's end.
    device->presentsImmediately = true;
    Trace().clear();
    Frame(0.005);
    Shape immediate;
    immediate.fixedSteps = 0;
    EXPECT_EQ(Listing(ExpectedFrame(immediate)), Listing(Trace()));
}

TEST_F(FrameTraceTest, TimingRecordCoversEachFieldsStepsUntilThePresentZeroesIt)
{
    // The end-of-frame call runs inside the rendering, so its time is part of renderTime.
    const std::uint64_t endOfFrameTicks = 2000000;
    delayed->CallDelayed([](Object*, void*) { Step("slow end of frame"); Spin(2000000); }, PPtr<Object>(holder),
        0.0f, nullptr, 0.0f, nullptr, DelayedCallManager::kEndOfFrame);
    Frame(0.05);

    ASSERT_EQ(1u, device->timingsAtPresent.size());
    const PlayerFrameTimings& seen = device->timingsAtPresent[0];
    EXPECT_EQ(2, seen.fixedStepCount);
    EXPECT_GE(seen.fixedBehaviourTime, 2 * kStepTicks);   // FixedUpdate in both steps
    EXPECT_GE(seen.physicsTime, 2 * kStepTicks);          // the physics step in both steps
    EXPECT_GE(seen.behaviourTime, 2 * kStepTicks);        // Update and LateUpdate
    EXPECT_GE(seen.delayedCallTime, 5 * kStepTicks);      // start-up, fixed twice, frame rate twice
    EXPECT_GE(seen.skinningTime, kStepTicks);
    EXPECT_GE(seen.animationTime, 3 * kStepTicks);        // both fixed steps and the frame
    EXPECT_GE(seen.renderTime, endOfFrameTicks + kStepTicks);
    // The end-of-frame calls are rendering, not timed delayed calls.
    EXPECT_LT(seen.delayedCallTime, endOfFrameTicks);

    // Presented, so zeroed.
    const PlayerFrameTimings& after = GetPlayerFrameTimings();
    EXPECT_EQ(0u, after.fixedBehaviourTime + after.physicsTime + after.behaviourTime + after.delayedCallTime +
        after.skinningTime + after.animationTime + after.renderTime);
    EXPECT_EQ(0, after.fixedStepCount);
}

TEST_F(FrameTraceTest, ReentryIsRefusedAndTheOuterFrameRunsOn)
{
    LogIntoTrace log;
    bool insideAfterNestedCall = false;
    script->onUpdate = [&] {
        EXPECT_TRUE(PlayerLoop());
        insideAfterNestedCall = IsInsidePlayerLoop();
    };
    const int counter = GetPlayerFrameCounter();
    Frame(0.05);

    Lines expected = ExpectedFrame(Shape());
    expected.insert(std::find(expected.begin(), expected.end(), "script.Update") + 1, "log PlayerLoop called recursively!");
    EXPECT_EQ(Listing(expected), Listing(Trace()));
    EXPECT_TRUE(insideAfterNestedCall);
    EXPECT_FALSE(IsInsidePlayerLoop());
    EXPECT_EQ(counter + 1, GetPlayerFrameCounter());
}

TEST_F(FrameTraceTest, CursorIsInsideOnTheScreenEdgesAndOutsideBeyondThem)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        { 0.0f, 0.0f, true }, { 64.0f, 48.0f, true }, { 32.0f, 24.0f, true }, { -0.5f, 10.0f, false },
        { 10.0f, -0.5f, false }, { 64.5f, 10.0f, false }, { 10.0f, 48.5f, false },
    };
    for (const Case& c : cases)
    {
        Trace().clear();
        input->SetMousePosition(Vector2f(c.x, c.y));
        UpdateCursorInsideWindow();
        EXPECT_EQ((Lines{ std::string("ScreenManager.SetCursorInsideWindow(") + (c.inside ? "true" : "false") + ")" }),
            Trace()) << c.x << ", " << c.y;
    }

    // In the frame it is the step after the procedural textures.
    input->SetMousePosition(Vector2f(100.0f, 10.0f));
    Trace().clear();
    Frame(0.005);
    ASSERT_GE(Trace().size(), 2u);
    EXPECT_EQ("ScreenManager.SetCursorInsideWindow(false)", Trace()[1]);
}

TEST_F(FrameTraceTest, TargetFrameRateIsStoredAndHandedToTheShell)
{
    SetTargetFrameRate(30);
    EXPECT_EQ(30, GetTargetFrameRate());
    EXPECT_EQ((Lines{ "SetShellFrameInterval(30)" }), Trace());
}

namespace
{
    // Runs in a fresh process (the presented-once flag lives for the process): presents through
    // the calls in order, then reports the present counts after each, e.g. "1 1 2 2".
    void PresentCountsInFreshProcess(std::initializer_list<int> modes)
    {
        std::unique_ptr<gltest::HeadlessGLContext> context = std::make_unique<gltest::HeadlessGLContext>(2, 16, 16);
        if (!context->IsValid())
            std::exit(2);
        InitGLES20Caps(GetGraphicsCaps());
        RecordingDevice* device = ORVEL_NEW(RecordingDevice, kMemGfxDevice)();
        InstallGfxDevice(device);
        std::string counts;
        for (int mode : modes)
        {
            PresentPlayerFrameIfNeeded(mode);
            counts += std::to_string(device->timingsAtPresent.size()) + " ";
        }
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(device, kMemGfxDevice);
        std::fprintf(stderr, "presents: %s\n", counts.c_str());
        std::exit(0);
    }
}

TEST(PresentPlayerFrameIfNeededTest, ModeZeroPresentsOnlyOnFirstUseOneAlwaysTwoNeverButCounts)
{
    ObjectModelTest::EnsureObjectModel();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PresentCountsInFreshProcess({ 0, 0, 1, 1, 2, 0 }), ::testing::ExitedWithCode(0), "presents: 1 1 2 3 3 3 ");
    // Mode 2 presents nothing but counts as the first use, so a later mode 0 does not present.
    EXPECT_EXIT(PresentCountsInFreshProcess({ 2, 0, 1 }), ::testing::ExitedWithCode(0), "presents: 0 0 1 ");
}
