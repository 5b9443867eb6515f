// The camera registry: depth order, registration while rendering, the current-camera rule and the
// order of the per-camera messages.

#include <gtest/gtest.h>

#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

using namespace scenetest;

// Checks the camera registry by running whole frames and reading back which messages the cameras'
// objects received, and in what order. Messages collect in MessageLog as "name:message", and the
// expectations compare either the names for one message or the whole log. Where the set of cameras
// has to change in the middle of a pass, a MessageHook acts from inside OnPreRender. Such hooks
// capture test locals by reference, so they are cleared right after the frame they serve. The
// window rect test runs no frame and reads the aspect directly.
class CameraRegistryTest : public SceneTest
{
protected:
    Camera& Make(const char* name, float depth)
    {
        Camera& camera = NewCamera(name, Vector3f(0, 0, -10), 5.0f, depth);
        Track(*camera.GetGameObjectPtr());
        return camera;
    }

    // Keeps log order and repeats, so a camera that rendered twice is listed twice. For
    // "OnPreRender" the line "A:OnPreRender" yields "A"; a line with nothing before the colon is
    // dropped.
    std::vector<std::string> CamerasInLog(const char* message)
    {
        std::vector<std::string> names;
        const std::string suffix = std::string(":") + message;
        for (const std::string& line : MessageLog())
            if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(line.substr(0, line.size() - suffix.size()));
        return names;
    }
};

TEST_F(CameraRegistryTest, CamerasRenderInDepthOrderEqualDepthsInRegistrationOrder)
{
    // Registered as C, A, B1, B2, so depth has to move A to the front and C to the end, while the
    // tie at 0 keeps B1 before B2.
    Make("C", 2.0f);
    Make("A", -1.0f);
    Make("B1", 0.0f);
    Make("B2", 0.0f);
    RunFrame();
    EXPECT_EQ(CamerasInLog("OnPreRender"), (std::vector<std::string>{ "A", "B1", "B2", "C" }));
}

TEST_F(CameraRegistryTest, PerCameraMessagesInOrder)
{
    Make("Cam", 0.0f);
    Track(NewRendererObject("R", Vector3f(0, 0, 0)));
    RunFrame();
    // The whole log is compared, so an extra or repeated message fails too.
    const std::vector<std::string> expected = { "Cam:OnPreCull", "R:OnBecameVisible", "R:OnWillRenderObject",
        "Cam:OnPreRender", "Cam:OnPostRender" };
    EXPECT_EQ(MessageLog(), expected);
}

TEST_F(CameraRegistryTest, CameraDisabledFromItsOwnPreRenderFinishesThatRender)
{
    Camera& first = Make("First", 0.0f);
    Make("Second", 1.0f);
    MessageHook() = [&](GameObject& gameObject, const std::string& message) {
        if (&gameObject == first.GetGameObjectPtr() && message == "OnPreRender")
        {
            first.SetEnabled(false);
            // Still the current camera for the rest of its render.
            EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &first);
        }
    };
    RunFrame();
    MessageHook() = nullptr;
    EXPECT_EQ(CamerasInLog("OnPostRender"), (std::vector<std::string>{ "First", "Second" }));
    // It left the list after the pass.
    EXPECT_EQ(GetCameraRegistry().GetScreenCameras().size(), 1u);
    MessageLog().clear();
    RunFrame();
    EXPECT_EQ(CamerasInLog("OnPreRender"), (std::vector<std::string>{ "Second" }));
}

TEST_F(CameraRegistryTest, CameraEnabledDuringRenderingStartsInTheNextPass)
{
    Camera& first = Make("First", 0.0f);
    Camera& late = Make("Late", 1.0f);
    // Disabled before the frame, so only the hook can bring it in. Its depth places it after
    // First, where a pass that picked up new cameras as it went would still reach it.
    late.SetEnabled(false);
    MessageHook() = [&](GameObject& gameObject, const std::string& message) {
        if (&gameObject == first.GetGameObjectPtr() && message == "OnPreRender")
            late.SetEnabled(true);
    };
    RunFrame();
    MessageHook() = nullptr;
    EXPECT_EQ(CamerasInLog("OnPreRender"), (std::vector<std::string>{ "First" }));
    MessageLog().clear();
    RunFrame();
    EXPECT_EQ(CamerasInLog("OnPreRender"), (std::vector<std::string>{ "First", "Late" }));
}

TEST_F(CameraRegistryTest, ReentrantRenderIsRefusedWithTheWarning)
{
    Camera& camera = Make("Cam", 0.0f);
    LogCapture log;
    int nestedPreRenders = 0;
    MessageHook() = [&](GameObject& gameObject, const std::string& message) {
        // Only the first OnPreRender renders again. If the nested render were let through, the
        // count would reach 2 and fail the test instead of recursing without end.
        if (&gameObject == camera.GetGameObjectPtr() && message == "OnPreRender" && ++nestedPreRenders == 1)
            camera.Render(0, nullptr, "");
    };
    RunFrame();
    MessageHook() = nullptr;
    EXPECT_EQ(nestedPreRenders, 1);
    EXPECT_EQ(log.CountContaining("Attempting to render from a camera that is currently rendering. Create a copy of "
                                  "the camera (Camear.CopyFrom) if you wish to do this."), 1u);
}

TEST_F(CameraRegistryTest, WindowRectResetsImplicitAspects)
{
    Camera& camera = Make("Cam", 0.0f);
    // The implicit aspect follows the window: 100 / 50 = 2. Once 1.5 is set explicitly, the 64 x
    // 48 window must not replace it with 1.333.
    CameraRegistrySetWindowRect(0.0f, 0.0f, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    camera.SetAspect(1.5f);
    CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.5f);
}
