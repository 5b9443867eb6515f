#include "Classes/Orvel/DisplayManager.h"

#include "External/iOS/UIScreen.h"
#include "External/iOS/UIView.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Tests/External/iOS/IOSKitTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <gtest/gtest.h>

using gltest::GLCallRecorder;

namespace
{
class DisplaysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UIScreen::resetScreensForTesting();
        // The external screens' contexts need the extension flags of a live context.
        m_Probe = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
        ASSERT_NE(m_Probe, nullptr);
        EAGLContext::setCurrentContext(m_Probe.get());
        SetGLExtensionStringOverride(nullptr);
        QueryGLExtensions();
        EAGLContext::setCurrentContext(nullptr);
    }
    void TearDown() override
    {
        DisplayManager::DestroyForTesting();
        UIScreen::resetScreensForTesting();
        EAGLContext::setCurrentContext(nullptr);
    }

    std::unique_ptr<EAGLContext> m_Probe;
};
} // namespace

TEST_F(DisplaysTest, OneConnectionForTheMainScreen)
{
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(manager.displayCount(), 1);
    ASSERT_NE(manager.mainDisplay(), nullptr);
    EXPECT_EQ(manager.mainDisplay()->screen(), UIScreen::mainScreen());
    EXPECT_TRUE(IsDisplayAvailable(UIScreen::mainScreen()));
    EXPECT_EQ(manager.mainDisplay()->screenSize().width, 640);
    EXPECT_EQ(UIScreen::mainScreen()->overscanCompensation(), 2);
    // The main view is the engine view of the application delegate, which is not part of this
    // program: the main connection has no window or view yet.
    EXPECT_EQ(manager.mainDisplay()->view(), nullptr);
    // The managed display list is not refreshed while the engine API has no OrvelEngine.Display.
    UpdateDisplayList();
}

TEST_F(DisplaysTest, AnExternalScreensWindowAndSurfaceAppearWhenFirstAskedFor)
{
    DisplayManager& manager = DisplayManager::Instance();
    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1280, 720, 1, {} });
    ASSERT_EQ(manager.displayCount(), 2);
    DisplayConnection* connection = manager.display(external);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->window(), nullptr);
    EXPECT_EQ(connection->surface().context, nullptr);

    int width = 0, height = 0;
    ASSERT_TRUE(GetDisplaySystemResolution(external, &width, &height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    ASSERT_NE(connection->window(), nullptr);
    EXPECT_EQ(connection->window()->screen(), external);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_NE(connection->surface().systemFB, 0u);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    ASSERT_TRUE(GetDisplayRenderingBuffers(external, &color, nullptr));
    ASSERT_TRUE(GetDisplayRenderingBuffers(external, &color, &depth));
    EXPECT_EQ(color, connection->surface().orvelColorBuffer);
    EXPECT_NE(color, nullptr);

    // A screen without a connection answers nothing.
    UIScreen stranger(ScreenProfile{});
    width = -7;
    EXPECT_FALSE(GetDisplaySystemResolution(&stranger, &width, &height));
    EXPECT_EQ(width, -7);
    EXPECT_FALSE(IsDisplayAvailable(&stranger));
}

TEST_F(DisplaysTest, ARequestedRenderingSizeIsAppliedRightAfterTheNextPresent)
{
    DisplayManager& manager = DisplayManager::Instance();
    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1280, 720, 1, {} });
    DisplayConnection& connection = *manager.display(external);
    SetDisplayRenderingResolution(external, 640, 360);
    EXPECT_TRUE(connection.needRecreateSurface());
    int width = 0, height = 0;
    GetDisplayRenderingResolution(external, &width, &height);
    EXPECT_EQ(width, 1280); // the present in progress keeps the old size

    manager.presentAllButMain();
    EXPECT_FALSE(connection.needRecreateSurface());
    EXPECT_EQ(connection.requestedRenderingSize().width, 640);
    EXPECT_EQ(connection.view()->layer()->presentCount(), 1);
    GetDisplayRenderingResolution(external, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    // The bindings' system size stays the screen's own.
    GetDisplaySystemResolution(external, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_NE(connection.surface().targetFB, 0u);

    // What the engine drew into the reduced target is presented at the screen's size.
    connection.view()->layer()->requestImageOfNextPresent();
    manager.presentAll();
    EXPECT_EQ(connection.view()->layer()->presentCount(), 2);
    EXPECT_EQ(connection.view()->layer()->imageWidth(), 1280);
}

TEST_F(DisplaysTest, DisconnectingAScreenDeletesItsConnectionAndGLObjects)
{
    DisplayManager& manager = DisplayManager::Instance();
    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1280, 720, 1, {} });
    int width = 0;
    GetDisplaySystemResolution(external, &width, nullptr);
    GLCallRecorder calls;
    UIScreen::disconnectScreenForTesting(external);
    EXPECT_EQ(manager.displayCount(), 1);
    EXPECT_FALSE(IsDisplayAvailable(external));
    EXPECT_EQ(calls.CountOf("glFinish"), 1u); // OnDisplayDisconnected
    EXPECT_EQ(calls.CountOf("glDeleteFramebuffers"), 1u);
    EXPECT_EQ(calls.CountOf("glDeleteRenderbuffers"), 2u); // the layer's storage and the depth buffer

    // A screen that never had a surface leaves without GL work.
    UIScreen* second = UIScreen::connectScreenForTesting(ScreenProfile{ 800, 600, 1, {} });
    calls.Reset();
    UIScreen::disconnectScreenForTesting(second);
    EXPECT_EQ(calls.Count(), 0u);
    EXPECT_EQ(manager.displayCount(), 1);
}

// The engine API's display handles are any pointer-sized value a script passes back: only a
// connected screen is answered, found by address; the outputs of every other stay untouched.
TEST_F(DisplaysTest, DisplayHandlesAreLookedUpAmongTheConnectedScreens)
{
    DisplayManager& manager = DisplayManager::Instance();
    UIScreen* external = UIScreen::connectScreenForTesting(ScreenProfile{ 1024, 768, 1, {} });
    int width = 0, height = 0;
    ASSERT_TRUE(DisplayHandleSystemSize(external, &width, &height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_TRUE(DisplayHandleRenderingSize(external, &width, &height));
    EXPECT_EQ(width, 1024);
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    ASSERT_TRUE(DisplayHandleRenderingBuffers(external, &color, &depth));
    EXPECT_EQ(color, manager.display(external)->surface().orvelColorBuffer);
    EXPECT_EQ(depth, manager.display(external)->surface().orvelDepthBuffer);
    EXPECT_TRUE(DisplayHandleSetRenderingResolution(external, 512, 384));
    EXPECT_EQ(manager.display(external)->requestedRenderingSize().width, 512);

    UIScreen stranger(ScreenProfile{});
    int never = 0x1234;
    void* const unknown[] = { nullptr, &stranger, &never };
    for (void* handle : unknown)
    {
        width = height = -7;
        color = depth = reinterpret_cast<RenderSurfaceHandle>(&never);
        EXPECT_FALSE(DisplayHandleSystemSize(handle, &width, &height));
        EXPECT_FALSE(DisplayHandleRenderingSize(handle, &width, &height));
        EXPECT_FALSE(DisplayHandleRenderingBuffers(handle, &color, &depth));
        EXPECT_FALSE(DisplayHandleSetRenderingResolution(handle, 16, 16));
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(color, reinterpret_cast<RenderSurfaceHandle>(&never));
    }

    // A screen that went is stale: its handle is refused like a stranger's.
    UIScreen::disconnectScreenForTesting(external);
    EXPECT_FALSE(DisplayHandleSystemSize(external, &width, &height));
    EXPECT_EQ(manager.displayCount(), 1);
}
