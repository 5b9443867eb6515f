// The shell's parts that need no running engine: frame pacing, the display link on a manual clock,
// the rendering-size table, the phone's screen manager and copy buffer, the orientation answers and
// rotations and the launch images (the player's host switches: PlayerSwitchesTests.cpp).

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/OrvelAppController/SplashScreen.h"
#include "Classes/OrvelView.h"
#include "Classes/PlayerHost.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/ObjCRuntime.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace
{
    // A screen manager of the phone as the engine's, for one test.
    class PhoneScreen : public ::testing::Test
    {
    protected:
        // The phone's manager has to be installed before CreateScreenManager, which makes the one
        // the getter then returns. The native size of 640 x 960 is the portrait start the tests
        // count on. The graphics capabilities are global, so the old npotRT value is kept for
        // TearDown; the 2 lets sizes other than the native one through.
        void SetUp() override
        {
            InstallScreenManagerIPhone();
            CreateScreenManager();
            screen = GetScreenManagerIPhone();
            ASSERT_NE(screen, nullptr);
            screen->SetNativeResolution(640, 960);
            savedNpot = GetGraphicsCaps().npotRT;
            GetGraphicsCaps().npotRT = 2;
        }
        // Puts back the state that outlives the fixture. The idle timer belongs to the shared
        // application, and the sleep timeout test switches it off.
        void TearDown() override
        {
            GetGraphicsCaps().npotRT = savedNpot;
            DestroyScreenManager();
            UIApplication::sharedApplication().setIdleTimerDisabled(false);
        }
        // Borrowed, not owned: the object goes away with DestroyScreenManager, so nothing may use
        // the pointer after that.
        ScreenManagerIPhone* screen = nullptr;
        int savedNpot = 0;
    };
}

// --- Frame pacing -------------------------------------------------------------------------

TEST(FramePacing, StartupAndScriptIntervals)
{
    // The interval is the number of 60 Hz refreshes for each frame: 60 / 20 = 3, 60 / 25 = 2.4
    // gives 2, and 60 / 45 = 1.33 gives 1. A target above 60 stays at the smallest interval, 1. At
    // start-up a target of 0 or less means 2, which is 30 frames a second.
    const struct { int target, interval; } startup[] = { { -1, 2 }, { 0, 2 }, { 25, 2 }, { 45, 1 }, { 60, 1 }, { 100, 1 }, { 20, 3 }, { 1, 60 } };
    for (const auto& c : startup)
        EXPECT_EQ(StartupFrameInterval(c.target), c.interval) << "start-up target " << c.target;
    // A script's target follows the same division, 60 / 15 = 4, but 0 or less means every refresh
    // here and not every second one.
    const struct { int target, interval; } script[] = { { 0, 1 }, { -5, 1 }, { 25, 2 }, { 100, 1 }, { 15, 4 } };
    for (const auto& c : script)
        EXPECT_EQ(ScriptFrameInterval(c.target), c.interval) << "script target " << c.target;
}

TEST(FramePacing, DisplayLinkOnAManualClockCallsOncePerInterval)
{
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    loop.resetForTesting();
    double now = 100.0;
    // The loop reads the time from the local variable, so the test moves time by hand and never
    // waits. The clock must be taken off the shared loop again before the variable goes out of
    // scope.
    loop.setClockForTesting([&] { return now; }, nullptr);
    std::vector<double> stamps;
    // The callback needs the link it belongs to, which does not exist while its own constructor
    // runs. The pointer is set before the link joins the loop, so it is valid by the first call.
    CADisplayLink* link = nullptr;
    CADisplayLink displayLink([&] { stamps.push_back(link->timestamp()); });
    link = &displayLink;
    displayLink.setFrameInterval(2);
    displayLink.addToRunLoop(loop, NSRunLoopCommonModes);
    // One step moves the clock by one refresh and turns the loop once with a timeout of 0, as if
    // the loop saw each refresh on time.
    auto step = [&](int refreshes) {
        for (int i = 0; i < refreshes; ++i)
        {
            now += CADisplayLink::kRefreshPeriod;
            loop.runInMode(NSDefaultRunLoopMode, 0, false);
        }
    };
    step(10);
    // Ten refreshes at an interval of 2 give 5 calls, and the stamps of two calls lie two refresh
    // periods apart.
    EXPECT_EQ(displayLink.callCount(), 5);
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_NEAR(stamps[1] - stamps[0], 2 * CADisplayLink::kRefreshPeriod, 1e-9);

    displayLink.setPaused(true);
    step(6);
    // The 6 refreshes during the pause bring no calls, and they are not made up for later: after
    // resuming, 4 refreshes at interval 1 give 5 + 4 = 9.
    EXPECT_EQ(displayLink.callCount(), 5);
    displayLink.setPaused(false);
    displayLink.setFrameInterval(1);
    step(4);
    EXPECT_EQ(displayLink.callCount(), 9);

    // A refresh the loop was too busy to see still counts: one call, then back on the grid.
    now += 5 * CADisplayLink::kRefreshPeriod;
    loop.runInMode(NSDefaultRunLoopMode, 0, false);
    // Five refreshes passed during a single turn of the loop, yet the count goes up by one, from 9
    // to 10.
    EXPECT_EQ(displayLink.callCount(), 10);
    // An invalidated link is out of the loop for good, so three more refreshes leave the count at
    // 10.
    displayLink.invalidate();
    step(3);
    EXPECT_EQ(displayLink.callCount(), 10);
    loop.setClockForTesting(nullptr, nullptr);
    loop.resetForTesting();
}

// --- Rendering size -------------------------------------------------------------------------

TEST(RenderingSize, TableOfTargetResolutionAndGeneration)
{
    // Targets 3 and 4 scale the screen by a factor that depends on the generation: target 3 on
    // generation 8 is 0.6, so 640 x 960 becomes 384 x 576, while generation 20 uses 0.75 and gives
    // 480 x 720. Targets 5, 6 and 7 give fixed sizes, and 5 yields 320 x 480 even on a 1536 x 2048
    // screen. Target 0 and the unknown 42 keep the screen's own size.
    const struct { int target, generation; float w, h; int width, height; } cases[] = {
        { 3, 8, 640, 960, 384, 576 }, { 3, 7, 768, 1024, 384, 512 }, { 3, 20, 640, 960, 480, 720 },
        { 4, 8, 640, 960, 512, 768 }, { 4, 7, 768, 1024, 576, 768 }, { 4, 20, 640, 960, 640, 960 },
        { 5, 8, 640, 960, 320, 480 }, { 5, 20, 1536, 2048, 320, 480 }, { 6, 7, 768, 1024, 640, 960 },
        { 7, 8, 640, 960, 768, 1024 }, { 0, 8, 640, 960, 640, 960 }, { 42, 8, 640, 960, 640, 960 },
    };
    for (const auto& c : cases)
    {
        const RenderingSize size = MainRenderingSize(c.target, c.generation, c.w, c.h);
        EXPECT_EQ(size.width, c.width) << c.target << " on " << c.generation;
        EXPECT_EQ(size.height, c.height) << c.target << " on " << c.generation;
    }
}

// --- Screen manager and copy buffer ------------------------------------------------------

TEST_F(PhoneScreen, PortraitStoresTheSmallerSideAsWidthAndLandscapeSwaps)
{
    // The sides are passed the landscape way round while the orientation is portrait, so the
    // smaller one, 640, has to become the width.
    EXPECT_TRUE(screen->SetResolutionImmediate(960, 640, true, 60));
    EXPECT_EQ(screen->GetWidth(), 640);
    EXPECT_EQ(screen->GetHeight(), 960);
    // Changing the orientation alone swaps the sides; no second resolution call is needed, and the
    // current resolution reports the swapped width as well.
    screen->SetCurrentOrientation(3);
    EXPECT_EQ(screen->GetCurrentOrientation(), 3);
    EXPECT_EQ(screen->GetWidth(), 960);
    EXPECT_EQ(screen->GetHeight(), 640);
    const ScreenResolution current = screen->GetCurrentResolution();
    EXPECT_EQ(current.refreshRate, 60);
    EXPECT_EQ(current.width, 960);
}

TEST_F(PhoneScreen, ANonNativeSizeWithoutNonPowerOfTwoRenderTexturesIsRefused)
{
    // Overrides the 2 from SetUp; TearDown restores the value from before the test.
    GetGraphicsCaps().npotRT = 0;
    ConsoleCapture console;
    EXPECT_FALSE(screen->SetResolutionImmediate(320, 480, true, 60));
    // The whole captured text is compared, so the refusal must write this one line and nothing
    // else.
    EXPECT_EQ(console.GetText(), "NPOT RTs are not supported: ignoring SetResolution\n");
    // A refused request leaves the earlier size in force.
    EXPECT_EQ(screen->GetWidth(), 640);
    EXPECT_EQ(screen->GetHeight(), 960);
    // The native size is always fine.
    EXPECT_TRUE(screen->SetResolutionImmediate(640, 960, true, 60));
}

// Only the four real orientations are taken; 5 stays a request.
TEST_F(PhoneScreen, SetOrientationTakesOnlyRealOrientationsThatDiffer)
{
    // The first four values are not orientations a screen can have, and 1 is the one already set.
    // None of them may turn the screen, so the width stays 640.
    for (int orientation : { 0, -1, 5, 6, 1 })
    {
        screen->SetCurrentOrientation(orientation);
        EXPECT_EQ(screen->GetCurrentOrientation(), 1) << orientation;
        EXPECT_EQ(screen->GetWidth(), 640) << orientation;
    }
    // 4 is a landscape orientation and differs from the current one, so it is taken and the width
    // becomes the longer side.
    screen->SetCurrentOrientation(4);
    EXPECT_EQ(screen->GetCurrentOrientation(), 4);
    EXPECT_EQ(screen->GetWidth(), 960);
}

TEST_F(PhoneScreen, SleepTimeoutIsTheIdleTimer)
{
    // A timeout of 0 is not kept as such: it reads back as 15 and leaves the idle timer running.
    // Only -1 reads back unchanged, and it switches the timer off, so the screen stays on.
    screen->SetSleepTimeout(0);
    EXPECT_EQ(screen->GetSleepTimeout(), 15);
    EXPECT_FALSE(UIApplication::sharedApplication().isIdleTimerDisabled());
    screen->SetSleepTimeout(-1);
    EXPECT_EQ(screen->GetSleepTimeout(), -1);
    EXPECT_TRUE(UIApplication::sharedApplication().isIdleTimerDisabled());
}

TEST(CopyBuffer, RoundTripsInsideTheProcess)
{
    EXPECT_EQ(GetSystemCopyBuffer(), "");
    // The third string is built with its length, because a constructor that takes only the pointer
    // would stop at the zero byte and hold just "a". The second checks that multi-byte UTF-8 comes
    // back unchanged. The empty string comes last and leaves the buffer as the test found it.
    for (const std::string& text : { std::string("plain"), std::string("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), std::string("a\0b", 3), std::string() })
    {
        SetSystemCopyBuffer(text);
        EXPECT_EQ(GetSystemCopyBuffer(), text);
    }
    // Copying must stay inside the process and not go through the opening of a URL.
    EXPECT_TRUE(UIApplication::sharedApplication().openedURLs().empty());
}

// --- Orientation --------------------------------------------------------------------------

TEST(OrientationTables, Conversions)
{
    // The bit is 1 shifted by the orientation less one, and the mask is 1 shifted by the
    // orientation itself: 4 gives bit 8 and mask 16. The two differ by one place and must not be
    // mixed up. The out-of-range inputs 0 and 7 are treated as portrait, with bit 1 and mask 2.
    const struct { int in, engine, bit, interfaceBack; unsigned mask; } cases[] = {
        { 1, 1, 1, 1, 2 }, { 2, 2, 2, 2, 4 }, { 3, 3, 4, 3, 8 }, { 4, 4, 8, 4, 16 }, { 0, 1, 1, 1, 2 }, { 7, 1, 1, 1, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(EngineOrientationFromInterface(c.in), c.engine) << c.in;
        EXPECT_EQ(OrientationBitFromInterface(c.in), c.bit) << c.in;
        EXPECT_EQ(InterfaceOrientationFromEngine(c.in), c.interfaceBack) << c.in;
        EXPECT_EQ(OrientationMaskFromEngine(c.in), c.mask) << c.in;
    }
    // The setting has a numbering of its own, so 2 becomes 4 while 3 stays 3. 4 becomes 5, the
    // request for auto-rotation, and an unknown setting such as 9 gives 0.
    EXPECT_EQ(EngineOrientationForDefaultScreenOrientation(0), 1);
    EXPECT_EQ(EngineOrientationForDefaultScreenOrientation(2), 4);
    EXPECT_EQ(EngineOrientationForDefaultScreenOrientation(3), 3);
    EXPECT_EQ(EngineOrientationForDefaultScreenOrientation(4), 5);
    EXPECT_EQ(EngineOrientationForDefaultScreenOrientation(9), 0);
}

TEST_F(PhoneScreen, AutoRotationAnswersTheAllowedOrientations)
{
    screen->SetRequestedOrientation(5);
    screen->SetAllowedOrientation(kAllowPortrait, true);
    screen->SetAllowedOrientation(kAllowLandscapeLeft, true);
    // Under auto-rotation the answer joins the masks of the allowed orientations: portrait is 2
    // and landscape left is 8, together 10. Orientation 4 was not allowed, so it is refused below.
    EXPECT_EQ(SupportedOrientationsForRequest(), 10u);
    EXPECT_TRUE(ShouldAutorotateForRequest());
    EXPECT_TRUE(ShouldAutorotateToOrientationForRequest(3));
    EXPECT_FALSE(ShouldAutorotateToOrientationForRequest(4));
    // A fixed request overrides the allowed set: 4 is now the only answer, mask 16, although it
    // was never allowed, and 3 is refused although it still is.
    screen->SetRequestedOrientation(4);
    EXPECT_EQ(SupportedOrientationsForRequest(), 16u);
    EXPECT_FALSE(ShouldAutorotateForRequest());
    EXPECT_TRUE(ShouldAutorotateToOrientationForRequest(4));
    EXPECT_FALSE(ShouldAutorotateToOrientationForRequest(3));
}

TEST_F(PhoneScreen, AnAllowedOrientationChangeUnderAutoRotationAsksThePlatformOnce)
{
    // The version flag and the refresh callback are global, so both are saved here and put back at
    // the end for the tests that follow.
    const bool saved = ios50OrNewer;
    ios50OrNewer = true;
    ResetOrientationStateForTesting();
    ScreenManager::OrientationRefreshFunc previous = ScreenManager::SetOrientationRefreshCallback(&RequestOrientationRefresh);
    screen->SetRequestedOrientation(5);
    // The counter belongs to the class and runs on across tests, so only the difference means
    // anything.
    const int before = UIViewController::attemptRotationCount();
    screen->SetAllowedOrientation(kAllowLandscapeRight, true);
    // The first check carries out the pending request and clears it; the second finds nothing left
    // to do, so the count goes up by one and not two.
    CheckOrientationChange();
    CheckOrientationChange();
    EXPECT_EQ(UIViewController::attemptRotationCount(), before + 1);
    ScreenManager::SetOrientationRefreshCallback(previous);
    ios50OrNewer = saved;
}

// The content is rotated by hand when a fixed orientation is requested.
TEST_F(PhoneScreen, ARequestedLandscapeRightRotatesTheRootViewByHand)
{
    ResetOrientationStateForTesting();
    OrvelAppController controller;
    // The rendering view is made first, then the hierarchy that gives the controller its root
    // view.
    controller.initOrvelView();
    controller.createViewHierarchy();
    ASSERT_NE(controller.rootView(), nullptr);
    // A copy of the screen's upright bounds, against which the swapped sides are compared after
    // the turn.
    const CGRect screenBounds = UIScreen::mainScreen()->bounds();
    screen->SetRequestedOrientation(4);
    CheckOrientationChange();
    // A quarter turn by hand: the root view's width becomes the screen's height and the other way
    // round. The status bar, the content orientation, the view and the screen manager must all
    // agree on 4 afterwards.
    EXPECT_FLOAT_EQ(controller.rootView()->transformRotation(), -std::numbers::pi_v<float> / 2);
    EXPECT_EQ(controller.rootView()->bounds().size.width, screenBounds.size.height);
    EXPECT_EQ(controller.rootView()->bounds().size.height, screenBounds.size.width);
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), 4);
    EXPECT_EQ(GetContentOrientation(), 4);
    EXPECT_EQ(controller.orvelView()->contentOrientation(), 4);
    EXPECT_EQ(screen->GetCurrentOrientation(), 4);
    // The bounds changed: the view asked for a surface rebuild, which waits for the GL surfaces.
    EXPECT_FALSE(controller.orvelView()->needsSurfaceRebuild());

    // Upside down and back keep the size: the view asks for nothing.
    screen->SetRequestedOrientation(1);
    CheckOrientationChange();
    // Taken once the view is upright again, so that only the half turn that follows could raise
    // it.
    const int rebuilds = controller.orvelView()->surfaceRebuildCount();
    controller.rootView()->layoutSubviews();
    screen->SetRequestedOrientation(2);
    CheckOrientationChange();
    // Half a turn, from 1 to 2, keeps width and height, so there is no new size to rebuild the
    // surfaces for.
    EXPECT_FLOAT_EQ(controller.rootView()->transformRotation(), std::numbers::pi_v<float>);
    EXPECT_FALSE(controller.orvelView()->needsSurfaceRebuild());
    EXPECT_EQ(controller.orvelView()->surfaceRebuildCount(), rebuilds);
    // The status bar orientation is held by the shared application, so it is set back to portrait
    // for later tests.
    UIApplication::sharedApplication().setStatusBarOrientation(1);
}

TEST(OrientationMethods, InstalledOnceAndThePreSixOneOnlyBelowSix)
{
    const bool saved = ios60OrNewer;
    ios60OrNewer = true;
    EXPECT_TRUE(AddOrientationMethods("ControllerOnSix"));
    // Methods are recorded under the class name, so a second call for the same name adds nothing
    // and says so; the count of 4 below still holds. Each half of the test therefore uses a class
    // name of its own.
    EXPECT_FALSE(AddOrientationMethods("ControllerOnSix"));
    EXPECT_EQ(class_methodCount("ControllerOnSix"), 4);
    EXPECT_EQ(class_getMethod("ControllerOnSix", "shouldAutorotateToInterfaceOrientation:"), nullptr);
    ios60OrNewer = false;
    EXPECT_TRUE(AddOrientationMethods("ControllerOnFive"));
    EXPECT_NE(class_getMethod("ControllerOnFive", "shouldAutorotateToInterfaceOrientation:"), nullptr);
    // The four methods from above plus the one that systems before 6 ask.
    EXPECT_EQ(class_methodCount("ControllerOnFive"), 5);
    ios60OrNewer = saved;
}

TEST(StatusBar, FromThePropertyList)
{
    TemporaryFolder bundle;
    const std::string previous = NSBundle::mainBundle().bundlePath();
    // With no keys at all the bar is hidden and has style 0. Both black styles, opaque and
    // translucent, come out as 1.
    const struct { const char* info; bool hidden; int style; } cases[] = {
        { "{}", true, 0 },
        { "{\"UIStatusBarHidden\": false, \"UIStatusBarStyle\": \"UIStatusBarStyleBlackOpaque\"}", false, 1 },
        { "{\"UIStatusBarHidden\": true, \"UIStatusBarStyle\": \"UIStatusBarStyleBlackTranslucent\"}", true, 1 },
        { "{\"UIStatusBarStyle\": \"UIStatusBarStyleDefault\"}", true, 0 },
    };
    NSBundle::mainBundle().setBundlePath(bundle.Path());
    for (const auto& c : cases)
    {
        bundle.Write("Info.json", c.info);
        // Info.json is rewritten for each row under the same name, so the bundle must read it
        // again before the answers are checked.
        NSBundle::mainBundle().reloadInfoForTesting();
        EXPECT_EQ(StatusBarHiddenFromInfo(), c.hidden) << c.info;
        EXPECT_EQ(StatusBarStyleFromInfo(), c.style) << c.info;
    }
    // The path goes back first and the reload second; the other way round the bundle would keep
    // the keys of the last row.
    NSBundle::mainBundle().setBundlePath(previous);
    NSBundle::mainBundle().reloadInfoForTesting();
}

// --- Launch screen ------------------------------------------------------------------------

TEST(LaunchScreen, ImageNames)
{
    LaunchOrientations portraitOnly;
    portraitOnly.portrait = true;
    LaunchOrientations landscapeOnly;
    landscapeOnly.landscapeLeft = landscapeOnly.landscapeRight = true;
    LaunchOrientations both = portraitOnly;
    both.landscapeLeft = true;
    // On the phone the height picks the 568 image and the orientation does not enter the name:
    // orientation 3 still gives "Default". On the pad the name carries the orientation, but only
    // one that is supported: orientation 1 with landscape alone gives the landscape image, and 3
    // with portrait alone gives the portrait one. A scale of 2 adds "@2x" at the end.
    const struct { bool pad; float height, scale; int orientation; LaunchOrientations supported; const char* name; } cases[] = {
        { false, 480, 2, 1, portraitOnly, "Default@2x" },
        { false, 568, 2, 1, portraitOnly, "Default-568h@2x" },
        { false, 480, 1, 3, both, "Default" },
        { true, 1024, 1, 3, both, "Default-Landscape" },
        { true, 1024, 1, 1, both, "Default-Portrait" },
        { true, 1024, 2, 1, landscapeOnly, "Default-Landscape@2x" },
        { true, 1024, 1, 3, portraitOnly, "Default-Portrait" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchImageName(c.pad, c.height, c.scale, c.orientation, c.supported), c.name) << c.name;
}

TEST(LaunchScreen, ActivityIndicatorOnlyForAStyleOfZeroOrMore)
{
    UIView parent(CGRect{ { 0, 0 }, { 320, 480 } });
    ShowActivityIndicator(&parent, -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    ShowActivityIndicator(&parent, 0);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(GetActivityIndicator()->isAnimating());
    EXPECT_EQ(parent.subviews().size(), 1u);
    UIActivityIndicatorView* first = GetActivityIndicator();
    // While an indicator is showing, a second request keeps it, whatever style is asked for, so
    // the parent does not collect several.
    ShowActivityIndicator(&parent, 2);
    EXPECT_EQ(GetActivityIndicator(), first);
    // Hiding takes the indicator out of its parent too, so nothing stays attached to this local
    // view when the test ends.
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_TRUE(parent.subviews().empty());
}

// --- The application loop -----------------------------------------------------------------

namespace
{
    // The application makes the delegate itself from its class name, so the test holds no instance
    // to ask. The callbacks record here instead, and the list is cleared before a run.
    std::vector<std::string> gDelegateEvents;
    int gEndWith = -1; // -1: terminate; otherwise exit the loop with this status

    class RecordingDelegate : public UIApplicationDelegate
    {
    public:
        bool didFinishLaunchingWithOptions(UIApplication& application, const UILaunchOptions&) override
        {
            gDelegateEvents.push_back("launch");
            // The end is asked for on the first turn of the loop, as engine start would.
            NSRunLoop::mainRunLoop().performAfterDelay(0, [&application] {
                // The choice is read when the block runs, inside the loop. The captured
                // application is the shared object, so the reference stays good until then.
                if (gEndWith < 0)
                    application.terminate();
                else
                    application.exitApplicationLoop(gEndWith);
            });
            // The false does not stop the application: "active" still follows "launch" in both
            // runs.
            return false;
        }
        void applicationDidBecomeActive(UIApplication&) override { gDelegateEvents.push_back("active"); }
        void applicationWillTerminate(UIApplication&) override { gDelegateEvents.push_back("terminate"); }
    };
    // A plain function, so that its address can be registered under the class name.
    UIApplicationDelegate* CreateRecordingDelegate() { return new RecordingDelegate(); }
}

TEST(ApplicationLoop, MakesTheNamedDelegateAndEndsByTerminationOrExit)
{
    NSRunLoop::mainRunLoop().resetForTesting();
    ASSERT_TRUE(RegisterApplicationDelegateClass("RecordingDelegate", &CreateRecordingDelegate));
    // A name that is already taken is refused, and the first registration stays in force for the
    // runs below.
    EXPECT_FALSE(RegisterApplicationDelegateClass("RecordingDelegate", &CreateRecordingDelegate));
    UIApplication& application = UIApplication::sharedApplication();
    // The runs put their own delegate into the shared application, so the earlier one is kept and
    // set again at the end.
    void* const previousDelegate = application.delegate();

    // End requests are kept on the shared application, so they are cleared before each run; one
    // left from an earlier run must not decide this one.
    application.resetEndRequestsForTesting();
    gDelegateEvents.clear();
    gEndWith = -1;
    // Ending by terminate() runs the terminate callback and returns 0, while the run below leaves
    // the loop with its own status, 3, and without that callback.
    EXPECT_EQ(UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 0);
    EXPECT_EQ(gDelegateEvents, (std::vector<std::string>{ "launch", "active", "terminate" }));

    application.resetEndRequestsForTesting();
    gDelegateEvents.clear();
    gEndWith = 3;
    EXPECT_EQ(UIApplicationMain(0, nullptr, nullptr, "RecordingDelegate"), 3);
    EXPECT_EQ(gDelegateEvents, (std::vector<std::string>{ "launch", "active" }));

    // An unregistered delegate name gives no delegate to run with, so the call returns 1.
    EXPECT_EQ(UIApplicationMain(0, nullptr, nullptr, "NoSuchDelegate"), 1);
    application.resetEndRequestsForTesting();
    application.setDelegate(previousDelegate);
    NSRunLoop::mainRunLoop().resetForTesting();
}
