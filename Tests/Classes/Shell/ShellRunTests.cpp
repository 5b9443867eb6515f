// The shell driving the engine in this process on a manual clock: launch, engine start on the next
// run-loop turn, the first level, frame pacing, the tracking slice, activity changes, a requested
// rendering resolution, a same-size rotation and a quit from a script. The engine starts once per
// process, so this is one ordered test; it runs after the tests that fork (their children must not
// inherit the engine's threads).

#include "Classes/EngineInterface.h"
#include "Classes/Orvel/DisplayManager.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelAppController/SplashScreen.h"
#include "Classes/OrvelMain.h"
#include "Classes/OrvelView.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/ShellFlags.h"
#include "External/iOS/CADisplayLink.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIScreen.h"
#include "PlatformDependent/iOS/ApplicationPaths.h"
#include "PlatformDependent/iOS/Notifications.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Classes/Shell/ShellTestBundle.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace
{
    double gNow = 1000.0;
    double ManualRealtime() { return gNow; }

    // One display refresh of the manual clock, and the run-loop turn that sees it.
    void StepRefreshes(int refreshes)
    {
        for (int i = 0; i < refreshes; ++i)
        {
            gNow += CADisplayLink::kRefreshPeriod;
            NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false);
        }
    }

    int Presents()
    {
        const OrvelRenderingSurface* surface = GetMainDisplaySurface();
        return surface && surface->layer ? surface->layer->presentCount() : -1;
    }

    // The game object at a path of names from a root ("Root/Child").
    GameObject* FindGameObjectByPath(const std::string& path)
    {
        const size_t slash = path.find('/');
        GameObject* root = LifecycleTest::FindGameObject(path.substr(0, slash));
        if (!root || slash == std::string::npos)
            return root;
        Transform* transform = root->QueryComponent<Transform>();
        const std::string childName = path.substr(slash + 1);
        for (int i = 0; transform && i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetOwnChild(i);
            if (child && childName == child->GetGameObject().GetName())
                return &child->GetGameObject();
        }
        return nullptr;
    }

    // The engine's GL calls that read pixels back.
    std::atomic<int> gEngineReadBacks{ 0 };
    void CountEngineReadBacks(const char* name, void*)
    {
        if (std::string(name) == "glReadPixels")
            ++gEngineReadBacks;
    }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
}

TEST(ShellOnAManualClock, LaunchFramesActivityAndQuit)
{
    TemporaryFolder bundle;
    TemporaryFolder home;
    // Rendering below the screen: "targetResolution" 3 on the built-in device (a generation-8
    // phone with a 640 x 960 screen) renders at 384 x 576.
    ASSERT_TRUE(ShellTest::WriteBundle(bundle.Path(), [](PlayerSettings& settings) { settings.targetResolution = 3; }));
    NSBundle::mainBundle().setBundlePath(bundle.Path());
    SetApplicationHomePath(home.Path());
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    loop.resetForTesting();
    loop.setClockForTesting([] { return gNow; }, nullptr);
    TimeManager::SetRealtimeSource(&ManualRealtime);
    InstallScreenManagerIPhone();
    UIApplication& application = UIApplication::sharedApplication();
    application.resetEndRequestsForTesting();

    static const char* arguments[] = { "orvel-player", "-batchmode" };
    ASSERT_EQ(PlayerPreInitialize(2, const_cast<char**>(arguments)), 1);
    RegisterMonoModules();
    // Nothing in this run asks for a frame's pixels: no present and no engine call reads any back.
    const std::uint64_t layerReadBacks = EAGLContext::readBackCount();
    const GLCallObserver previousObserver = SetGLCallObserver(&CountEngineReadBacks, nullptr);

    // Launch: the launch screen shows and the engine waits for the next turn of the run loop.
    auto* controller = new OrvelAppController(); // kept for the process, as the application keeps it
    testing::internal::CaptureStdout();
    // Launched by a local notification: it is queued first, before the view hierarchy exists.
    UILocalNotification launchNotification;
    launchNotification.alertBody = "launched by this";
    UILaunchOptions launchOptions;
    launchOptions.localNotification = &launchNotification;
    ClearLocalNotifications();
    EXPECT_FALSE(controller->didFinishLaunchingWithOptions(application, launchOptions));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("-> applicationDidFinishLaunching()\n"), std::string::npos);
    ASSERT_EQ(GetLocalNotificationCount(), 1);
    EXPECT_EQ(GetLocalNotification(0)->alertBody, "launched by this");
    ClearLocalNotifications();
    EXPECT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr); // no "Orvel_LoadingActivityIndicatorStyle"
    EXPECT_FALSE(engineStarted);
    EXPECT_EQ(controller->displayLink(), nullptr);
    controller->applicationDidBecomeActive(application); // the first activation: the pause is left alone

    // A target set before the display link exists changes nothing now and paces the link later.
    SetTargetFrameRate(45);

    loop.runInMode(NSDefaultRunLoopMode, 0, false);
    ASSERT_TRUE(engineStarted);
    EXPECT_TRUE(IsFirstLevelLoaded());
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    ASSERT_NE(controller->displayLink(), nullptr);
    EXPECT_EQ(controller->displayLink()->frameInterval(), 1);
    // The surface rebuilt at show time redraws one frame without presenting it; then one step.
    EXPECT_EQ(GetShellEngineFrameCount(), 2);
    EXPECT_EQ(Presents(), 1);
    ASSERT_NE(FindGameObjectByPath("Level0 Object 0/Level0 Object 1"), nullptr);
    ASSERT_NE(FindGameObjectByPath("Level0 Object 4/Level0 Object 7"), nullptr);
    ScreenManagerIPhone* screen = GetScreenManagerIPhone();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetWidth(), 384);
    EXPECT_EQ(screen->GetHeight(), 576);
    const OrvelRenderingSurface* surface = GetMainDisplaySurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->targetW, 384u);
    EXPECT_EQ(surface->targetH, 576u);
    EXPECT_EQ(surface->systemW, 640u);
    EXPECT_EQ(surface->systemH, 960u);
    EXPECT_NE(surface->targetFB, 0u);

    StepRefreshes(6);
    EXPECT_EQ(GetShellEngineFrameCount(), 8);
    EXPECT_EQ(Presents(), 7);

    // Scripts' targets: 25 gives every second refresh, 0 and 100 every refresh.
    SetTargetFrameRate(25);
    EXPECT_EQ(controller->displayLink()->frameInterval(), 2);
    StepRefreshes(6);
    EXPECT_EQ(GetShellEngineFrameCount(), 11);
    SetTargetFrameRate(0);
    EXPECT_EQ(controller->displayLink()->frameInterval(), 1);
    SetTargetFrameRate(100);
    EXPECT_EQ(controller->displayLink()->frameInterval(), 1);

    // A tracking-mode task that posts itself again runs once per frame and never stalls frames.
    int trackingRuns = 0;
    bool keepReposting = true;
    std::function<void()> repost = [&] {
        ++trackingRuns;
        if (keepReposting)
            loop.performInModes(repost, { UITrackingRunLoopMode });
    };
    loop.performInModes(repost, { UITrackingRunLoopMode });
    StepRefreshes(3);
    EXPECT_EQ(trackingRuns, 3);
    EXPECT_EQ(GetShellEngineFrameCount(), 14);
    keepReposting = false;
    StepRefreshes(1);
    EXPECT_EQ(loop.pendingSourceCount(UITrackingRunLoopMode), 0);

    // Resign and become active: paused with 2, resumed with 0, preferences written both times,
    // nothing simulated or presented in between; a resume while inactive waits.
    const std::string store = PlayerPrefs::GetStorePath();
    ASSERT_FALSE(store.empty());
    ASSERT_TRUE(PlayerPrefs::SetString("shell", "before resign"));
    controller->applicationWillResignActive(application);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_NE(ReadFile(store).find("before resign"), std::string::npos);
    const long long framesInactive = GetShellEngineFrameCount();
    const int presentsInactive = Presents();
    StepRefreshes(4);
    PlayerPauseForShell(false); // a movie view going away while inactive
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    StepRefreshes(2);
    EXPECT_EQ(GetShellEngineFrameCount(), framesInactive);
    EXPECT_EQ(Presents(), presentsInactive);
    ASSERT_TRUE(PlayerPrefs::SetString("shell", "before activation"));
    controller->applicationDidBecomeActive(application);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_NE(ReadFile(store).find("before activation"), std::string::npos);
    StepRefreshes(1);
    EXPECT_EQ(GetShellEngineFrameCount(), framesInactive + 1);
    EXPECT_EQ(Presents(), presentsInactive + 1);

    // A plug-in covering the view while active: paused with 2, running again with 0, the
    // preferences written both times.
    ASSERT_TRUE(PlayerPrefs::SetString("shell", "before plug-in view"));
    PlayerPauseForShell(true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_NE(ReadFile(store).find("before plug-in view"), std::string::npos);
    ASSERT_TRUE(PlayerPrefs::SetString("shell", "after plug-in view"));
    PlayerPauseForShell(false);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_NE(ReadFile(store).find("after plug-in view"), std::string::npos);

    // A requested rendering resolution: the screen manager takes it in the next frame, the frame
    // after rebuilds the surface and redraws without presenting the redraw.
    OrvelView* view = controller->orvelView();
    ASSERT_NE(view, nullptr);
    const int rebuilds = view->surfaceRebuildCount();
    RequestRenderingResolution(320, 480);
    StepRefreshes(1);
    EXPECT_EQ(screen->GetWidth(), 320);
    EXPECT_EQ(screen->GetHeight(), 480);
    const long long framesBeforeRebuild = GetShellEngineFrameCount();
    const int presentsBeforeRebuild = Presents();
    StepRefreshes(1);
    EXPECT_EQ(view->surfaceRebuildCount(), rebuilds + 1);
    EXPECT_EQ(GetShellEngineFrameCount(), framesBeforeRebuild + 2);
    EXPECT_EQ(Presents(), presentsBeforeRebuild + 1);
    EXPECT_EQ(surface->targetW, 320u);
    EXPECT_EQ(surface->targetH, 480u);
    EXPECT_EQ(surface->systemW, 640u);
    EXPECT_NE(surface->targetFB, 0u);
    StepRefreshes(1);
    EXPECT_EQ(view->surfaceRebuildCount(), rebuilds + 1);

    // Portrait to upside down keeps the bounds' size: the content turns, nothing is rebuilt.
    screen->SetRequestedOrientation(2);
    StepRefreshes(2);
    EXPECT_EQ(screen->GetCurrentOrientation(), 2);
    EXPECT_EQ(view->contentOrientation(), 2);
    EXPECT_EQ(view->surfaceRebuildCount(), rebuilds + 1);

    // The display handles of the engine API's bindings: the main screen's resolution request goes
    // to the engine's, which prints it; a handle of no connected screen is refused untouched.
    {
        ConsoleCapture console;
        EXPECT_TRUE(DisplayHandleSetRenderingResolution(UIScreen::mainScreen(), 480, 720));
        EXPECT_TRUE(console.Contains("Requesting Resolution: 480x720")) << console.GetText();
        UIScreen stranger(ScreenProfile{});
        EXPECT_FALSE(DisplayHandleSetRenderingResolution(&stranger, 10, 10));
        EXPECT_FALSE(DisplayHandleSetRenderingResolution(nullptr, 10, 10));
        int width = -1;
        EXPECT_FALSE(DisplayHandleSystemSize(&stranger, &width, nullptr));
        EXPECT_EQ(width, -1);
        EXPECT_TRUE(DisplayHandleSystemSize(UIScreen::mainScreen(), &width, nullptr));
        EXPECT_EQ(width, 640);
        StepRefreshes(2);
        EXPECT_EQ(screen->GetWidth(), 480);
        EXPECT_EQ(screen->GetHeight(), 720);
    }

    // An external screen is presented by the frame driver after each frame.
    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1280, 720, 1, {} });
    int externalWidth = 0;
    ASSERT_TRUE(GetDisplaySystemResolution(external, &externalWidth, nullptr));
    EXPECT_EQ(externalWidth, 1280);
    DisplayConnection* externalDisplay = DisplayManager::Instance().display(external);
    ASSERT_NE(externalDisplay, nullptr);
    ASSERT_NE(externalDisplay->surface().layer, nullptr);
    const int externalPresents = externalDisplay->surface().layer->presentCount();
    StepRefreshes(2);
    EXPECT_EQ(externalDisplay->surface().layer->presentCount(), externalPresents + 2);

    // A script's quit: the engine is cleaned up right after that frame's PlayerLoop, the displays
    // with it (before the runtime's clean-up retires the memory their surfaces hold), and the
    // application loop is asked to end with status 0; the other displays are not presented and
    // no frame runs afterwards.
    GetInputManager()->SetShouldQuit(true);
    const long long framesBeforeQuit = GetShellEngineFrameCount();
    StepRefreshes(1);
    EXPECT_FALSE(IsDisplayAvailable(external));
    EXPECT_FALSE(IsDisplayAvailable(UIScreen::mainScreen()));
    EXPECT_TRUE(IsEngineQuit());
    EXPECT_TRUE(application.isEndRequested());
    EXPECT_EQ(GetShellEngineFrameCount(), framesBeforeQuit + 1);
    EXPECT_FALSE(IsPlayerRuntimeInitialized());
    StepRefreshes(3);
    EXPECT_EQ(GetShellEngineFrameCount(), framesBeforeQuit + 1);
    EXPECT_FALSE(IsDisplayAvailable(UIScreen::mainScreen()));
    SetGLCallObserver(previousObserver, nullptr);
    EXPECT_EQ(EAGLContext::readBackCount(), layerReadBacks);
    EXPECT_EQ(gEngineReadBacks.load(), 0);

    application.resetEndRequestsForTesting();
    loop.setClockForTesting(nullptr, nullptr);
    loop.resetForTesting();
}
