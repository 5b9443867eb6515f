/*
 * Checks how ScreenManager holds a resolution or full-screen request until Update and then hands
 * it to the virtual SetResolutionImmediate. RecordingScreenManager overrides that call, so the
 * tests can count calls and read the arguments without a display. Other cases cover the base
 * class's own answers, the orientation bits with their refresh callback, and creation through a
 * factory. The graphics caps, the callback and the factory outlive a single test, so the tests
 * that change them reset or restore them at the end.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

namespace
{
// Records what the base class asks of the platform.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(std::int32_t width, std::int32_t height, bool fullScreen, std::int32_t refreshRate) override
    {
        ++calls;
        lastWidth = width;
        lastHeight = height;
        lastFullScreen = fullScreen;
        lastRefreshRate = refreshRate;
        // Stores the accepted mode in the base class's field; the full-screen test reads it back
        // through IsFullScreen.
        m_FullScreen = fullScreen;
        return true;
    }
    int calls = 0;
    std::int32_t lastWidth = 0, lastHeight = 0, lastRefreshRate = 0;
    bool lastFullScreen = false;
};

int gRefreshes = 0;
void CountRefresh() { ++gRefreshes; }
} // namespace

TEST(ScreenManager, ResolutionRequestWaitsForUpdate)
{
    RecordingScreenManager screen;
    screen.RequestResolution(640, 480, true, 60);
    EXPECT_EQ(screen.calls, 0);
    EXPECT_EQ(screen.GetRequestedWidth(), 640);
    screen.Update();
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.lastWidth, 640);
    EXPECT_EQ(screen.lastHeight, 480);
    EXPECT_TRUE(screen.lastFullScreen);
    EXPECT_EQ(screen.lastRefreshRate, 60);
    // A width of -1 means nothing is pending, which is why the second Update makes no further
    // call.
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    screen.Update();
    EXPECT_EQ(screen.calls, 1);
}

TEST(ScreenManager, RequestWithoutWidthIsKept)
{
    RecordingScreenManager screen;
    // Width -1 equals the "nothing pending" value, so Update does not apply the request, and the
    // height of 480 stays stored.
    screen.RequestResolution(-1, 480, false, 0);
    screen.Update();
    EXPECT_EQ(screen.calls, 0);
    EXPECT_EQ(screen.GetRequestedHeight(), 480);
}

TEST(ScreenManager, FullScreenRequestAppliesOnlyAChange)
{
    ResetGraphicsCaps();
    RecordingScreenManager screen;
    screen.SetScreenSize(320, 240);
    screen.RequestSetFullscreen(false);
    screen.Update();
    EXPECT_EQ(screen.calls, 0); // already windowed
    screen.RequestSetFullscreen(true);
    screen.Update();
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(screen.lastWidth, 320);
    // The full-screen request carries no size or rate: the width comes from SetScreenSize and the
    // rate is passed as 0.
    EXPECT_EQ(screen.lastRefreshRate, 0);
    EXPECT_TRUE(screen.IsFullScreen());

    // Where full screen is unavailable a request for it becomes a request for a window.
    GetGraphicsCaps().fullScreenUnavailable = true;
    // The screen is full screen here, so the request turned into a window is a real change and
    // causes the second call.
    screen.RequestSetFullscreen(true);
    screen.Update();
    EXPECT_EQ(screen.calls, 2);
    EXPECT_FALSE(screen.lastFullScreen);
    ResetGraphicsCaps();
}

TEST(ScreenManager, BaseClassAnswers)
{
    ScreenManager screen;
    screen.SetScreenSize(1024, 768);
    const ScreenResolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 1024);
    EXPECT_EQ(current.height, 768);
    EXPECT_EQ(current.refreshRate, 0);
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_FALSE(screen.SetResolutionImmediate(10, 10, false, 0));
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetCurrentOrientation(), 1);
    EXPECT_TRUE(screen.GetShowCursor());
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.GetLockCursor());
    screen.SetActiveFlag(false);
    EXPECT_FALSE(screen.IsActive());
}

TEST(ScreenManager, AllowedOrientationBitsAskTheShellFirst)
{
    gRefreshes = 0;
    ScreenManager::OrientationRefreshFunc previous = ScreenManager::SetOrientationRefreshCallback(&CountRefresh);
    ScreenManager screen;
    const std::int32_t bits[] = { kAllowPortrait, kAllowPortraitUpsideDown, kAllowLandscapeRight, kAllowLandscapeLeft };
    for (std::int32_t bit : bits)
        screen.SetAllowedOrientation(bit, true);
    EXPECT_EQ(screen.GetAllowedOrientations(), 15);
    screen.SetAllowedOrientation(kAllowPortraitUpsideDown, false);
    // Clearing one bit leaves the others: 15 - 2 = 13.
    EXPECT_EQ(screen.GetAllowedOrientations(), 13);
    // Four bits set and one cleared make five calls, with one refresh for each.
    EXPECT_EQ(gRefreshes, 5);
    ScreenManager::SetOrientationRefreshCallback(previous);
}

TEST(ScreenManager, OneInstancePerProcessFromThePlatformFactory)
{
    // Static, so the lambda can write to it without a capture.
    static RecordingScreenManager* made = nullptr;
    ScreenManagerFactory previous = SetScreenManagerFactory([]() -> ScreenManager* {
        made = ORVEL_NEW(RecordingScreenManager, kMemRenderer)();
        return made;
    });
    CreateScreenManager();
    CreateScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), made);
    EXPECT_EQ(&GetScreenManagerAlias(), made);
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    SetScreenManagerFactory(previous);
}
