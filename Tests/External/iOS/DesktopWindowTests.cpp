// The desktop window's arithmetic (the screen fitted into the window and the desktop, window
// positions as points of the view), the tilt its keys and sticks give, and the kit pieces it plays
// through: the touch player, the controllers' element names and the motion managers' interval;
// and a game pad (a virtual one), typing and the window's comings and goings of the window system
// played as the phone's controller, keyboard and application activity, the tilt let go when the
// focus goes, and a touch screen's fingers up to their limit.

#include "External/iOS/CoreMotion.h"
#include "External/iOS/DesktopWindow.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/GameController.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIKeyboard.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/UIView.h"
#include "Tests/Common/Http/RunLoopPump.h"
#include "Tests/External/iOS/IOSKitTestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
// After the test framework: the window system's headers define names it uses.
#include <SDL2/SDL_syswm.h>
#include "Tests/Common/VirtualDisplay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
TEST(DesktopWindowGeometry, TheScreenFillsTheWindowWithItsAspectKeptAndBarsAround)
{
    const struct { int cw, ch, aw, ah; DesktopRect expected; } cases[] = {
        { 640, 1136, 640, 1136, { 0, 0, 640, 1136 } },  // the same size
        { 640, 1136, 320, 568, { 0, 0, 320, 568 } },    // half
        { 640, 1136, 1000, 1136, { 180, 0, 640, 1136 } }, // wider window: bars left and right
        { 640, 1136, 640, 1500, { 0, 182, 640, 1136 } }, // taller window: bars above and below
        { 640, 1136, 300, 300, { 65, 0, 169, 300 } },   // shrunk, centred
        { 0, 1136, 640, 1136, {} },                     // nothing to fit
        { 640, 1136, 0, 0, {} },                        // nowhere to fit it
    };
    for (const auto& c : cases)
    {
        const DesktopRect got = DesktopWindow::fitRect(c.cw, c.ch, c.aw, c.ah);
        EXPECT_EQ(got.x, c.expected.x) << c.cw << "x" << c.ch << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(got.y, c.expected.y) << c.cw << "x" << c.ch << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(got.width, c.expected.width) << c.cw << "x" << c.ch << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ(got.height, c.expected.height) << c.cw << "x" << c.ch << " in " << c.aw << "x" << c.ah;
    }
}

TEST(DesktopWindowGeometry, TheWindowIsTheScreenTimesItsScaleShrunkToTheDesktop)
{
    const struct { float scale; int uw, uh; int width, height; } cases[] = {
        { 1.0f, 0, 0, 640, 1136 },        // no desktop known
        { 0.5f, 1280, 1024, 320, 568 },   // fits
        { 1.0f, 1280, 1024, 577, 1024 },  // taller than the desktop: fitted to its height
        { 2.0f, 3000, 1500, 845, 1500 },
        { 0.0f, 1280, 1024, 0, 0 },       // refused scales
        { -1.0f, 1280, 1024, 0, 0 },
        { NAN, 1280, 1024, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const DesktopRect got = DesktopWindow::windowSizeFor(640, 1136, c.scale, c.uw, c.uh);
        EXPECT_EQ(got.width, c.width) << "scale " << c.scale << " desktop " << c.uw << "x" << c.uh;
        EXPECT_EQ(got.height, c.height) << "scale " << c.scale << " desktop " << c.uw << "x" << c.uh;
    }
}

TEST(DesktopWindowGeometry, AWindowPositionIsAPointOfTheViewOnlyOverTheScreen)
{
    const CGSize view{ 320, 568 };
    // The screen at half size (a point a window pixel), and with bars of 100 pixels on the left.
    const DesktopRect half{ 0, 0, 320, 568 }, barred{ 100, 0, 640, 1136 };
    const struct { DesktopRect content; int x, y; bool inside; float px, py; } cases[] = {
        { half, 160, 384, true, 160.5f, 384.5f },
        { half, 0, 0, true, 0.5f, 0.5f },
        { half, 319, 567, true, 319.5f, 567.5f },
        { half, 320, 10, false, 0, 0 },
        { half, -1, 10, false, 0, 0 },
        { barred, 100, 0, true, 0.25f, 0.25f },
        { barred, 420, 768, true, 160.25f, 384.25f },
        { barred, 50, 300, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        CGPoint point{ -7, -7 };
        EXPECT_EQ(DesktopWindow::viewPointFor(c.x, c.y, c.content, view, point), c.inside) << c.x << "," << c.y;
        if (c.inside)
        {
            EXPECT_FLOAT_EQ(point.x, c.px) << c.x << "," << c.y;
            EXPECT_FLOAT_EQ(point.y, c.py) << c.x << "," << c.y;
        }
    }
}

TEST(DesktopTilt, AHeldKeyLeansOverTheRampAndReleasingItLevelsOverTheSame)
{
    DesktopTilt tilt;
    EXPECT_EQ(tilt.x(), 0.0);
    EXPECT_EQ(tilt.y(), -1.0);
    EXPECT_EQ(tilt.z(), 0.0);
    tilt.setKey(DesktopTilt::kRight, true);
    std::vector<double> xs;
    for (int i = 0; i < 30; ++i) // half a second at 60 samples a second
    {
        tilt.step(1.0 / 60.0);
        xs.push_back(tilt.x());
        EXPECT_NEAR(tilt.x() * tilt.x() + tilt.y() * tilt.y() + tilt.z() * tilt.z(), 1.0, 1e-9);
    }
    EXPECT_NEAR(xs[0], DesktopTilt::kMaxLean / 15.0, 1e-9) << "the first step is a fifteenth of the ramp";
    EXPECT_NEAR(xs[7], DesktopTilt::kMaxLean * 8.0 / 15.0, 1e-9);
    EXPECT_NEAR(xs[14], DesktopTilt::kMaxLean, 1e-9) << "full lean after the ramp";
    EXPECT_DOUBLE_EQ(xs[29], DesktopTilt::kMaxLean) << "full lean holds";
    tilt.setKey(DesktopTilt::kRight, false);
    tilt.step(0.125);
    EXPECT_NEAR(tilt.x(), DesktopTilt::kMaxLean / 2, 1e-9);
    tilt.step(0.2);
    EXPECT_TRUE(tilt.isLevel());
    EXPECT_EQ(tilt.y(), -1.0);
}

TEST(DesktopTilt, KeysAndTheStickCombineWithinFullLean)
{
    const struct { const char* name; std::vector<DesktopTilt::Direction> keys; float sx, sy; double x, z; } cases[] = {
        { "left", { DesktopTilt::kLeft }, 0, 0, -DesktopTilt::kMaxLean, 0 },
        { "up pitches the top away", { DesktopTilt::kUp }, 0, 0, 0, -DesktopTilt::kMaxLean },
        { "down", { DesktopTilt::kDown }, 0, 0, 0, DesktopTilt::kMaxLean },
        { "left and right cancel", { DesktopTilt::kLeft, DesktopTilt::kRight }, 0, 0, 0, 0 },
        { "stick half right", {}, 0.5f, 0, DesktopTilt::kMaxLean / 2, 0 },
        { "stick at rest", {}, 0.1f, -0.1f, 0, 0 },
        { "key and stick add to full lean at most", { DesktopTilt::kRight }, 1.0f, 0, DesktopTilt::kMaxLean, 0 },
    };
    for (const auto& c : cases)
    {
        DesktopTilt tilt;
        for (DesktopTilt::Direction key : c.keys)
            tilt.setKey(key, true);
        tilt.setStick(c.sx, c.sy);
        tilt.step(1.0);
        EXPECT_NEAR(tilt.x(), c.x, 1e-9) << c.name;
        EXPECT_NEAR(tilt.z(), c.z, 1e-9) << c.name;
        EXPECT_NEAR(tilt.x() * tilt.x() + tilt.y() * tilt.y() + tilt.z() * tilt.z(), 1.0, 1e-9) << c.name;
        tilt.releaseAll();
        tilt.step(1.0);
        EXPECT_TRUE(tilt.isLevel()) << c.name;
    }
}

// A view that writes down the touch events it gets.
class RecordingView : public UIView
{
public:
    // `glLayer`: a GL view, one the window shows and plays its fingers to.
    explicit RecordingView(bool glLayer = false) : UIView(CGRect{ { 0, 0 }, { 320, 568 } }, glLayer) {}
    struct Call { int method; std::vector<CGPoint> changed; std::size_t all; };
    std::vector<Call> calls;
    void touchesBegan(void* t, void* e) override { Record(0, t, e); }
    void touchesMoved(void* t, void* e) override { Record(1, t, e); }
    void touchesEnded(void* t, void* e) override { Record(2, t, e); }
    void touchesCancelled(void* t, void* e) override { Record(3, t, e); }

private:
    void Record(int method, void* touches, void* event)
    {
        Call call{ method, {}, static_cast<UIEvent*>(event)->allTouches().size() };
        for (UITouch* touch : *static_cast<UITouchSet*>(touches))
            call.changed.push_back(touch->locationInView(this));
        calls.push_back(call);
    }
};

TEST(UITouchPlayer, FingersKeepTheirTouchFromLandingToLiftingAndFormEachEventsFullSet)
{
    RecordingView view;
    UITouchPlayer player;
    UITouch* a = player.play("a", UITouchPhaseBegan, { 10, 20 }, 1, 0.0, &view);
    player.send(&view, UITouchPlayer::methodOf(UITouchPhaseBegan), { a }, 0.0);
    UITouch* b = player.play("b", UITouchPhaseBegan, { 100, 200 }, 2, 0.1, &view);
    player.send(&view, 0, { b }, 0.1);
    EXPECT_EQ(b->tapCount(), 2);
    EXPECT_EQ(player.play("a", UITouchPhaseMoved, { 15, 25 }, 1, 0.2, &view), a) << "the same touch for the same finger";
    EXPECT_FLOAT_EQ(a->previousLocationInView(&view).x, 10);
    player.send(&view, UITouchPlayer::methodOf(UITouchPhaseMoved), { a }, 0.2);
    EXPECT_EQ(UITouchPlayer::methodOf(UITouchPhaseStationary), 1);
    player.play("a", UITouchPhaseEnded, { 16, 26 }, 1, 0.3, &view);
    player.send(&view, UITouchPlayer::methodOf(UITouchPhaseEnded), { a }, 0.3);
    EXPECT_FALSE(player.isDown("a"));
    EXPECT_TRUE(player.isDown("b"));
    EXPECT_EQ(player.play("a", UITouchPhaseMoved, { 1, 1 }, 1, 0.4, &view), a) << "an ended finger still has its touch";
    EXPECT_EQ(player.play("nobody", UITouchPhaseMoved, { 1, 1 }, 1, 0.4, &view), nullptr);
    player.lose("b");
    EXPECT_EQ(player.downCount(), 0);

    ASSERT_EQ(view.calls.size(), 4u);
    const int methods[] = { 0, 0, 1, 2 };
    const std::size_t all[] = { 1, 2, 2, 2 };
    const float xs[] = { 10, 100, 15, 16 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(view.calls[i].method, methods[i]) << i;
        EXPECT_EQ(view.calls[i].all, all[i]) << i;
        ASSERT_EQ(view.calls[i].changed.size(), 1u);
        EXPECT_FLOAT_EQ(view.calls[i].changed[0].x, xs[i]) << i;
    }
}

TEST(GCController, ElementsAreFoundByTheirShortNamesWhereTheProfileHasThem)
{
    DeviceProfile profile;
    profile.systemVersion = "7.0";
    iostest::ProfileScope scope(profile);
    GCController::disconnectAllForTesting();
    GCController* extended = GCController::connect(true);
    GCController* standard = GCController::connect(false);
    ASSERT_NE(extended, nullptr);
    ASSERT_NE(standard, nullptr);
    const struct { const char* name; bool onStandard; } buttons[] = { { "a", true }, { "b", true }, { "x", true }, { "y", true },
        { "l1", true }, { "r1", true }, { "l2", false }, { "r2", false }, { "start", false }, { "", false } };
    for (const auto& b : buttons)
    {
        EXPECT_EQ(standard->buttonNamed(b.name) != nullptr, b.onStandard) << b.name;
        EXPECT_EQ(extended->buttonNamed(b.name) != nullptr, std::string(b.name) != "start" && *b.name) << b.name;
    }
    EXPECT_EQ(extended->buttonNamed("l2"), &extended->extendedGamepad()->leftTrigger);
    EXPECT_EQ(extended->buttonNamed("b"), &extended->gamepad()->buttonB);
    EXPECT_EQ(extended->directionPadNamed("right-stick"), &extended->extendedGamepad()->rightThumbstick);
    EXPECT_EQ(standard->directionPadNamed("dpad"), &standard->gamepad()->dpad);
    EXPECT_EQ(standard->directionPadNamed("left-stick"), nullptr);
    EXPECT_EQ(extended->directionPadNamed("stick"), nullptr);
    GCController::disconnectAllForTesting();
}

// Starts the window system on SDL's dummy video and audio drivers (no window is made), in the child
// process a case runs in; a system that cannot start ends the child with status 2.
void StartTheDummyWindowSystem()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    if (!DesktopWindow::start(DesktopWindowSettings(), error))
    {
        std::fprintf(stderr, "no window system: %s\n", error.c_str());
        std::exit(2);
    }
}

// A virtual game pad attached to the window system and opened (its device index in `index`); a
// child where there is none ends with status 3.
SDL_Joystick* AttachAVirtualPad(int& index)
{
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* stick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (stick == nullptr)
    {
        std::fprintf(stderr, "no virtual pad: %s\n", SDL_GetError());
        std::exit(3);
    }
    return stick;
}

// A pad the window system connects is an extended controller of the phone's: its buttons and sticks
// set the elements of the same names, start presses pause, and when the window system disconnects
// it the controller goes. The window system's video is its dummy driver (no window is made), and
// the back end, once started, stays for its process: the pad is played in a child process.
void PlayAPadThroughTheWindowSystem()
{
    DeviceProfile profile;
    profile.systemVersion = "7.0";
    iostest::ProfileScope scope(profile);
    GCController::disconnectAllForTesting();
    std::string problems;
    const auto check = [&](bool good, const char* what) {
        if (!good)
            problems += std::string(what) + "\n";
    };
    StartTheDummyWindowSystem();
    int index = -1;
    SDL_Joystick* stick = AttachAVirtualPad(index);
    DesktopWindow::pumpEvents();
    check(GCController::controllers().size() == 1, "the pad connects one controller");
    GCController* controller = GCController::controllers().empty() ? nullptr : GCController::controllers()[0];
    if (controller == nullptr || controller->extendedGamepad() == nullptr)
    {
        std::fprintf(stderr, "%sno extended controller\n", problems.c_str());
        std::exit(1);
    }
    bool paused = false;
    controller->setControllerPausedHandler([&](GCController&) { paused = true; });

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    DesktopWindow::pumpEvents();
    check(controller->buttonNamed("a")->pressed, "A presses a");
    check(!controller->buttonNamed("b")->pressed, "b stays up");
    check(controller->buttonNamed("r1")->pressed, "the right shoulder presses r1");
    check(paused, "start presses pause");
    check(controller->directionPadNamed("left-stick")->x == 1.0f, "the left stick leans right");
    check(controller->directionPadNamed("right-stick")->y == 1.0f, "the right stick, pushed away, points up");
    check(controller->buttonNamed("r2")->pressed && controller->buttonNamed("r2")->value == 1.0f,
        "the right trigger pulled all the way");
    check(!controller->buttonNamed("l2")->pressed, "the left trigger stays");

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    DesktopWindow::pumpEvents();
    check(!controller->buttonNamed("a")->pressed, "A let go");
    check(controller->directionPadNamed("left-stick")->x == 0.0f, "the left stick at rest");

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    DesktopWindow::pumpEvents();
    check(GCController::controllers().empty(), "the pad's disconnection takes its controller");
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowPads, APadConnectsAsAnExtendedControllerPlaysItsElementsAndDisconnects)
{
    EXPECT_EXIT(PlayAPadThroughTheWindowSystem(), ::testing::ExitedWithCode(0), "");
}

// Typed text, Return and Escape go to the on-screen keyboard while one is shown (Escape is its
// toolbar's Cancel); with it hidden, typing reaches nothing. In a child process, as above.
void TypeThroughTheWindowSystem()
{
    std::string problems;
    const auto check = [&](bool good, const char* what) {
        if (!good)
            problems += std::string(what) + "\n";
    };
    StartTheDummyWindowSystem();
    const auto type = [](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        SDL_PushEvent(&event);
    };
    const auto press = [](SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
    };
    UITextField field(CGRect{});
    int returns = 0, cancels = 0;
    field.setShouldReturnHandler([&](UITextField&) {
        ++returns;
        return false;
    });
    UIToolbar toolbar(CGRect{});
    UIBarButtonItem cancel;
    cancel.systemItem = UIBarButtonSystemItemCancel;
    cancel.action = [&] { ++cancels; };
    toolbar.setItems({ &cancel });

    type("lost");
    press(SDLK_RETURN);
    DesktopWindow::pumpEvents();
    check(field.text().empty() && returns == 0, "typing reaches no keyboard while none is shown");
    field.becomeFirstResponder();
    type("caf\xc3\xa9 ");
    type("au lait");
    DesktopWindow::pumpEvents();
    check(field.text() == "caf\xc3\xa9 au lait", "typed text goes to the shown keyboard's editor");
    press(SDLK_RETURN);
    DesktopWindow::pumpEvents();
    check(returns == 1, "Return is the keyboard's return key");
    press(SDLK_ESCAPE);
    DesktopWindow::pumpEvents();
    check(cancels == 1, "Escape is the toolbar's Cancel");
    field.resignFirstResponder();
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowKeyboard, TypedTextReturnAndEscapeGoToTheShownKeyboard)
{
    EXPECT_EXIT(TypeThroughTheWindowSystem(), ::testing::ExitedWithCode(0), "");
}

// The window going away (minimised, hidden or losing the focus) resigns the application once, and
// it becomes active again only when the window is both shown and focused; closing it is the
// terminate path. The window system's events are posted as it would send them; in a child process.
// The delegate's activity calls, each with the number of the window event it came at.
struct ActivityJournal : UIApplicationDelegate
{
    std::string calls;
    int event = 0;
    bool didFinishLaunchingWithOptions(UIApplication&, const UILaunchOptions&) override { return true; }
    void applicationDidBecomeActive(UIApplication&) override { calls += "active@" + std::to_string(event) + " "; }
    void applicationWillResignActive(UIApplication&) override { calls += "resign@" + std::to_string(event) + " "; }
};

void GoAwayAndBackThroughTheWindowSystem()
{
    std::string problems;
    StartTheDummyWindowSystem();
    ActivityJournal journal;
    UIApplication& application = UIApplication::sharedApplication();
    application.setDelegate(static_cast<UIApplicationDelegate*>(&journal));
    application.resetEndRequestsForTesting();
    const auto post = [&](SDL_WindowEventID what) {
        ++journal.event;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
        DesktopWindow::pumpEvents();
    };
    const struct { const char* name; std::vector<SDL_WindowEventID> events; const char* calls; } cases[] = {
        { "minimised and restored", { SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED }, "resign@1 active@2 " },
        { "hidden and shown", { SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN }, "resign@1 active@2 " },
        { "the focus lost and gained", { SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED }, "resign@1 active@2 " },
        { "minimised, then the focus lost and gained, then restored",
            { SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED },
            "resign@1 active@4 " },
        { "unfocused, then shown again", { SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_SHOWN }, "resign@1 " },
    };
    for (const auto& c : cases)
    {
        journal.calls.clear();
        journal.event = 0;
        for (const SDL_WindowEventID event : c.events)
            post(event);
        if (journal.calls != c.calls)
            problems += std::string(c.name) + ": \"" + journal.calls + "\" where \"" + c.calls + "\"\n";
        // Back to shown and focused for the next case.
        post(SDL_WINDOWEVENT_SHOWN);
        post(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    if (application.isEndRequested())
        problems += "the application ends before its window is closed\n";
    post(SDL_WINDOWEVENT_CLOSE);
    if (!application.isEndRequested())
        problems += "closing the window does not end the application\n";
    application.setDelegate(nullptr);
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowActivity, AWindowAwayResignsOnceAndOnlyShownAndFocusedIsActiveAgain)
{
    EXPECT_EXIT(GoAwayAndBackThroughTheWindowSystem(), ::testing::ExitedWithCode(0), "");
}

TEST(CMMotionManager, TheActiveIntervalIsTheShortestOfTheManagersWithUpdatesOn)
{
    // Managers other tests left running count too: the ones here are faster than any of them.
    const double before = CMMotionManager::activeAccelerometerInterval();
    ASSERT_TRUE(before == 0.0 || before > 0.002);
    NSOperationQueue queue;
    CMMotionManager slow, fast, off;
    slow.setAccelerometerUpdateInterval(0.002);
    fast.setAccelerometerUpdateInterval(0.001);
    off.setAccelerometerUpdateInterval(0.0005);
    slow.startAccelerometerUpdatesToQueue(&queue, [](const CMAccelerometerData*) {});
    EXPECT_DOUBLE_EQ(CMMotionManager::activeAccelerometerInterval(), 0.002);
    fast.startAccelerometerUpdatesToQueue(&queue, [](const CMAccelerometerData*) {});
    EXPECT_DOUBLE_EQ(CMMotionManager::activeAccelerometerInterval(), 0.001) << "the manager without updates is not counted";
    fast.stopAccelerometerUpdates();
    slow.stopAccelerometerUpdates();
    EXPECT_EQ(CMMotionManager::activeAccelerometerInterval(), before);
}

// Keys and a pad's stick held when the window loses the focus are never released to it (the pad's
// events stop while the window is away): the tilt lets go of them, and the device comes back to
// level over its ramp instead of leaning on. In a child process, as above.
void LoseTheFocusWhileTilting()
{
    StartTheDummyWindowSystem();
    int index = -1;
    SDL_Joystick* stick = AttachAVirtualPad(index);
    NSOperationQueue queue;
    CMMotionManager manager;
    manager.setAccelerometerUpdateInterval(0.01);
    CMAcceleration reading{ 0, -1, 0 };
    manager.startAccelerometerUpdatesToQueue(&queue, [&](const CMAccelerometerData* data) { reading = data->acceleration; });
    const auto key = [](bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = SDLK_RIGHT;
        SDL_PushEvent(&event);
    };
    const auto focus = [](bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        SDL_PushEvent(&event);
    };
    const auto leaning = [&] { return reading.x > DesktopTilt::kMaxLean - 1e-9; };
    const auto level = [&] { return reading.x == 0 && reading.z == 0 && reading.y == -1; };
    std::string problems;
    const struct { const char* name; bool key, stick; } cases[] = {
        { "a held key", true, false }, { "the pad's stick", false, true }, { "a held key and the stick", true, true } };
    for (const auto& c : cases)
    {
        if (c.key)
            key(true);
        if (c.stick)
            SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        if (!PumpMainRunLoopUntil(leaning, 5.0))
            problems += std::string(c.name) + ": the device does not lean right\n";
        focus(false);
        // Level within the ramp (a quarter of a second), with room for a loaded machine.
        if (!PumpMainRunLoopUntil(level, 5.0))
            problems += std::string(c.name) + ": still leaning " + std::to_string(reading.x) + " after the focus went\n";
        // Let go and back in focus for the next case.
        if (c.key)
            key(false);
        if (c.stick)
            SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0);
        focus(true);
        PumpMainRunLoopUntil([] { return false; }, 0.1);
    }
    manager.stopAccelerometerUpdates();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowActivity, LosingTheFocusLetsGoOfTheHeldKeysAndTheStick)
{
    EXPECT_EXIT(LoseTheFocusWhileTilting(), ::testing::ExitedWithCode(0), "");
}

// A touch screen's fingers are fingers of their own, at most sixteen down at once: a seventeenth
// lands on nothing, and one landing after one of the sixteen lifted is a touch again. The window
// is made when the first GL context asks for the window system's display (the dummy video gives
// none, so the context is refused, but the window is there). In a child process, as above.
void PlaySeventeenFingersThroughTheWindowSystem()
{
    StartTheDummyWindowSystem();
    UIScreen* screen = UIScreen::mainScreen();
    UIWindow window(screen->bounds());
    window.setScreen(screen);
    RecordingView view(true);
    window.addSubview(&view);
    window.makeKeyAndVisible();
    EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    if (SDL_GetWindowFromID(1) == nullptr)
    {
        std::fprintf(stderr, "no window was made: %s\n", SDL_GetError());
        std::exit(2);
    }
    const auto finger = [](Uint32 type, int id) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = 0.04f + 0.05f * float(id);
        event.tfinger.y = 0.5f;
        SDL_PushEvent(&event);
    };
    std::string problems;
    const auto expect = [&](std::size_t began, std::size_t down, const char* when) {
        std::size_t landed = 0, all = 0;
        for (const RecordingView::Call& call : view.calls)
            if (call.method == 0)
            {
                landed += call.changed.size();
                all = call.all;
            }
        if (landed != began || all != down)
            problems += std::string(when) + ": " + std::to_string(landed) + " landed and " + std::to_string(all) +
                " down where " + std::to_string(began) + " and " + std::to_string(down) + "\n";
    };
    for (int id = 0; id < 17; ++id)
        finger(SDL_FINGERDOWN, id);
    DesktopWindow::pumpEvents();
    expect(16, 16, "seventeen fingers down");
    finger(SDL_FINGERUP, 0);
    finger(SDL_FINGERDOWN, 17);
    DesktopWindow::pumpEvents();
    expect(17, 16, "one lifted and another down");
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowFingers, SixteenFingersAtMostAreDown)
{
    EXPECT_EXIT(PlaySeventeenFingersThroughTheWindowSystem(), ::testing::ExitedWithCode(0), "");
}
// Starts the window system on the virtual X server `displayName`, its window a quarter of the
// screen; a system that cannot start ends the child with status 2.
UIScreen* StartTheWindowSystemOn(const std::string& displayName)
{
    setenv("DISPLAY", displayName.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DesktopWindowSettings settings;
    settings.scale = 0.25f;
    std::string error;
    if (!DesktopWindow::start(settings, error))
    {
        std::fprintf(stderr, "no window system: %s\n", error.c_str());
        std::exit(2);
    }
    return UIScreen::mainScreen();
}

// The window system on a virtual X server with a view of the screen's size in its key window, a GL
// context (null where none could be made) and a framebuffer whose colour is the layer's
// renderbuffer, for the present cases.
struct PresentingWindow
{
    explicit PresentingWindow(const std::string& displayName)
        : screen(StartTheWindowSystemOn(displayName)), window(screen->bounds()), view(screen->bounds(), true)
    {
        window.setScreen(screen);
        view.setContentScaleFactor(screen->scale());
        window.addSubview(&view);
        window.makeKeyAndVisible();
        context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
    }

    // Makes the context current and binds a renderbuffer and a framebuffer (the context must exist).
    void makeFramebuffer()
    {
        EAGLContext::setCurrentContext(context.get());
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }

    // Gives the renderbuffer the layer's storage (anew at the view's present scale) as the colour.
    void giveStorage()
    {
        context->renderbufferStorage(GL_RENDERBUFFER, view.layer());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }

    UIScreen* screen;
    UIWindow window;
    UIView view;
    std::unique_ptr<EAGLContext> context;
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
};

// The window keeps frames in flight: the layer's renderbuffer draws into one of its images in
// turn while the window's own thread shows another. Every present's own frame reaches the
// window (never the one before it, nor a stale image), upright, scaled into the window or at its
// size; a capture still reads the frame it asked for, a storage the layer is given anew (another
// size) is shown from its first frame, and a window made wider shows the frame between black
// bars. On a virtual X server, in a child process (the back end stays for its process); the
// child's normal exit ends the window's thread.
void PresentFramesThroughTheWindow(const std::string& displayName)
{
    std::string problems;
    PresentingWindow presenting(displayName);
    UIScreen* screen = presenting.screen;
    UIView& view = presenting.view;
    EAGLContext* context = presenting.context.get();
    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* reader = XOpenDisplay(displayName.c_str());
    if (!context || !sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11 || !reader)
    {
        std::fprintf(stderr, "no GL window: %s\n", SDL_GetError());
        std::exit(2);
    }
    const Window shown = info.info.x11.window;
    // The window's pixel as 0xRRGGBB (-1 unreadable), through a connection of the test's own.
    const auto pixel = [&](int x, int y) -> long {
        // Outside the window, or before it is mapped, the server refuses the request.
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(reader, shown, &attributes) || attributes.map_state != IsViewable || x < 0 || y < 0 ||
            x >= attributes.width || y >= attributes.height)
            return -1;
        XImage* image = XGetImage(reader, shown, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        const long value = static_cast<long>(XGetPixel(image, 0, 0) & 0xFFFFFF);
        XDestroyImage(image);
        return value;
    };
    const auto showsWithin = [&](double seconds, const std::vector<std::pair<int, int>>& spots, long rgb) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;)
        {
            DesktopWindow::pumpEvents();
            bool all = true;
            for (const auto& spot : spots)
                all = all && pixel(spot.first, spot.second) == rgb;
            if (all)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    presenting.makeFramebuffer();
    presenting.giveStorage();
    DesktopWindow::pumpEvents(); // the window takes the layer as its display
    const auto present = [&](long rgb, bool capture) {
        glViewport(0, 0, view.layer()->storageWidth(), view.layer()->storageHeight());
        glClearColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (capture)
            view.layer()->requestImageOfNextPresent();
        return context->presentRenderbuffer(GL_RENDERBUFFER);
    };
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    const std::vector<std::pair<int, int>> spots{ { 1, 1 }, { width / 2, height / 2 }, { width - 2, height - 2 } };
    const long colours[] = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF };
    for (int i = 0; i < 6; ++i)
    {
        if (!present(colours[i], i == 3))
            problems += "present " + std::to_string(i + 1) + " refused\n";
        if (!showsWithin(10, spots, colours[i]))
            problems += "present " + std::to_string(i + 1) + " never showed its own frame; the window shows " +
                std::to_string(pixel(1, 1)) + " " + std::to_string(pixel(width / 2, height / 2)) + " " +
                std::to_string(pixel(width - 2, height - 2)) + "\n";
    }
    if (view.layer()->imagePresent() != 4 || view.layer()->pixel(10, 10) != 0xFFFF00FFu)
        problems += "the capture did not read the frame it asked for\n";
    // The frame's top quarter red over blue: the window shows it upright.
    const auto upright = [&](const char* when) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, view.layer()->storageHeight() * 3 / 4, view.layer()->storageWidth(), view.layer()->storageHeight());
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        if (!context->presentRenderbuffer(GL_RENDERBUFFER) || !showsWithin(10, { { width / 2, 2 } }, 0xFF0000) ||
            !showsWithin(1, { { width / 2, height - 3 } }, 0x0000FF))
            problems += std::string("the frame is not shown upright ") + when + ": " + std::to_string(pixel(width / 2, 2)) +
                " above " + std::to_string(pixel(width / 2, height - 3)) + "\n";
    };
    upright("scaled into the window");
    // A storage anew, of the window's own size: shown from its first frame, filling the window.
    view.setContentScaleFactor(screen->scale() / 4);
    presenting.giveStorage();
    if (view.layer()->storageWidth() != width || view.layer()->storageHeight() != height)
        problems += "the layer's storage was not made anew at the window's size\n";
    if (!present(0x808080, false) || !showsWithin(10, spots, 0x808080))
        problems += "the first frame of the new storage was not shown\n";
    if (!present(0x102030, false) || !showsWithin(10, spots, 0x102030))
        problems += "the second frame of the new storage was not shown\n";
    upright("at the window's size");
    // Twice as wide: the frame in the middle at the window's height, black bars left and right.
    SDL_SetWindowSize(sdlWindow, 2 * width, height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool barred = false;
    while (!barred && std::chrono::steady_clock::now() < deadline)
    {
        present(0x00FF00, false);
        barred = showsWithin(0.2, { { 2, height / 2 }, { 2 * width - 3, height / 2 } }, 0x000000) &&
            showsWithin(0.2, { { width, height / 2 } }, 0x00FF00);
    }
    if (!barred)
        problems += "the wider window does not show the frame between bars: " + std::to_string(pixel(2, height / 2)) + " " +
            std::to_string(pixel(width, height / 2)) + "\n";
    if (DesktopWindow::shownFrameCount() < 9)
        problems += "only " + std::to_string(DesktopWindow::shownFrameCount()) + " frames counted as shown\n";
    XCloseDisplay(reader);
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowPresents, EachPresentShowsItsOwnFrameWithFramesInFlight)
{
    VirtualDisplay display;
    if (!display.isUp())
        GTEST_SKIP() << "no virtual X server could start here";
    EXPECT_EXIT(PresentFramesThroughTheWindow(display.name()), ::testing::ExitedWithCode(0), "");
}

// Presents that run ahead of the window's thread: with the X server held by another client (the
// thread's copies into the window wait for it), the main thread presents a dozen frames as fast as
// it can. It draws only into images the thread has done with: it is never more frames ahead of the
// frames the thread has finished than it has images besides the one being shown, so a present
// waits for the thread rather than drawing over a frame still queued or being shown. Once the
// server is let go, every frame is shown in turn, the last one last. On a virtual X server, in a
// child process.
void PresentAheadOfTheWindowsThread(const std::string& displayName)
{
    std::string problems;
    PresentingWindow presenting(displayName);
    UIView& view = presenting.view;
    EAGLContext* context = presenting.context.get();
    Display* holder = XOpenDisplay(displayName.c_str());
    if (!context || SDL_GetWindowFromID(1) == nullptr || holder == nullptr)
    {
        std::fprintf(stderr, "no GL window: %s\n", SDL_GetError());
        std::exit(2);
    }
    presenting.makeFramebuffer();
    presenting.giveStorage();
    DesktopWindow::pumpEvents(); // the window takes the layer as its display
    const auto present = [&](float grey) {
        glViewport(0, 0, view.layer()->storageWidth(), view.layer()->storageHeight());
        glClearColor(grey, grey, grey, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return context->presentRenderbuffer(GL_RENDERBUFFER);
    };
    const auto shownWithin = [](long long count, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (DesktopWindow::shownFrameCount() < count && std::chrono::steady_clock::now() < deadline)
        {
            DesktopWindow::pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return DesktopWindow::shownFrameCount() >= count;
    };
    // The thread is up and its images made: two frames shown the ordinary way.
    for (int i = 0; i < 2; ++i)
        if (!present(0.1f) || !shownWithin(i + 1, 10))
            problems += "a frame before the hold was not shown\n";
    const long long before = DesktopWindow::shownFrameCount();
    // The images besides the one the thread shows.
    const long long kAhead = 3;
    const int kFrames = 12;
    XGrabServer(holder);
    XSync(holder, False);
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        XUngrabServer(holder);
        XFlush(holder);
    });
    long long mostAhead = 0;
    for (int i = 1; i <= kFrames; ++i)
    {
        if (!present(0.2f + 0.05f * float(i)))
            problems += "present " + std::to_string(i) + " refused\n";
        mostAhead = std::max(mostAhead, i - (DesktopWindow::shownFrameCount() - before));
    }
    release.join();
    if (mostAhead > kAhead)
        problems += "the main thread ran " + std::to_string(mostAhead) +
            " frames ahead of the window's thread, past its " + std::to_string(kAhead) +
            " free images: it drew into an image the thread still held\n";
    if (!shownWithin(before + kFrames, 20))
        problems += "only " + std::to_string(DesktopWindow::shownFrameCount() - before) + " of the " +
            std::to_string(kFrames) + " frames were shown once the server was let go\n";
    XCloseDisplay(holder);
    std::fputs(problems.c_str(), stderr);
    std::exit(problems.empty() ? 0 : 1);
}

TEST(DesktopWindowPresents, PresentsRunningAheadOfTheWindowsThreadWaitForAFreeImage)
{
    VirtualDisplay display;
    if (!display.isUp())
        GTEST_SKIP() << "no virtual X server could start here";
    EXPECT_EXIT(PresentAheadOfTheWindowsThread(display.name()), ::testing::ExitedWithCode(0), "");
}
}  // namespace
