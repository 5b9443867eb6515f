// The tables that reach upward from the scripting host and from the internal calls: a call with
// nothing installed is a logged error naming the service and answers the neutral value; the
// bindings library fills the host's table whole, and an installed shell table gets the calls.

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/Scripting/ScriptingBindingServices.h"
#include "Tests/Common/LogCapture.h"

#include <functional>
#include <string>

namespace
{
// Installs both tables for one test and puts back whatever was installed before.
class InstalledTables
{
public:
    InstalledTables(const ScriptingBindingServices& host, const ScriptingShellServices& shell)
        : m_Host(GetScriptingBindingServices()), m_Shell(GetScriptingShellServices())
    {
        InstallScriptingBindingServices(host);
        InstallScriptingShellServices(shell);
    }
    ~InstalledTables()
    {
        InstallScriptingBindingServices(m_Host);
        InstallScriptingShellServices(m_Shell);
    }

private:
    ScriptingBindingServices m_Host;
    ScriptingShellServices m_Shell;
};

struct NeutralCase
{
    const char* prefix;
    const char* service;
    std::function<bool()> answersNeutral;
};

TEST(ScriptingServices, EveryCallWithNothingInstalledLogsAnErrorNamingTheServiceAndAnswersTheNeutralValue)
{
    InstalledTables none{ ScriptingBindingServices(), ScriptingShellServices() };
    int width = 7, height = 9;
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    Touch touch{};
    const NeutralCase cases[] = {
        { "Scripting binding service ", "registerInternalCalls", [] { RegisterInstalledInternalCalls(); return true; } },
        { "Scripting binding service ", "setAudioFilterBypass", [] { SetScriptAudioFilterBypass(nullptr, true); return true; } },
        { "Scripting binding service ", "destroyAudioFilter", [] { DestroyScriptAudioFilter(nullptr); return true; } },
        { "Scripting shell service ", "getTouchCount", [] { return ShellTouchCount() == 0; } },
        { "Scripting shell service ", "getTouch", [&] { return !ShellTouch(0, touch); } },
        { "Scripting shell service ", "getCurrentAcceleration", [] { return ShellCurrentAcceleration() == Vector3f(0, 0, 0); } },
        { "Scripting shell service ", "getDeviceOrientation", [] { return ShellDeviceOrientation() == 0; } },
        { "Scripting shell service ", "setFrameInterval", [] { SetShellFrameIntervalForScripts(30); return true; } },
        { "Scripting shell service ", "displaySystemSize", [&] {
              return !ShellDisplaySystemSize(nullptr, &width, &height) && width == 7 && height == 9;
          } },
        { "Scripting shell service ", "displayRenderingSize", [&] { return !ShellDisplayRenderingSize(nullptr, &width, &height); } },
        { "Scripting shell service ", "displayRenderingBuffers", [&] {
              return !ShellDisplayRenderingBuffers(nullptr, &color, &depth) && color == nullptr && depth == nullptr;
          } },
        { "Scripting shell service ", "displaySetRenderingResolution", [] { return !ShellDisplaySetRenderingResolution(nullptr, 4, 4); } },
    };
    for (const NeutralCase& test : cases)
    {
        LogCapture log;
        EXPECT_TRUE(test.answersNeutral()) << test.service;
        ASSERT_EQ(log.Count(), 1u) << test.service;
        EXPECT_EQ(log.CountContaining(std::string(test.prefix) + test.service + " is not installed"), 1u)
            << log.GetMessages()[0];
    }
    // Asked again, it is reported again: a missing service is never silent.
    LogCapture log;
    ShellTouchCount();
    ShellTouchCount();
    EXPECT_EQ(log.Count(), 2u);
}

TEST(ScriptingServices, TheBindingsFillEveryServiceOfTheHostsTable)
{
    InstalledTables none{ ScriptingBindingServices(), ScriptingShellServices() };
    InstallScriptingBindings();
    const ScriptingBindingServices& services = GetScriptingBindingServices();
    const struct
    {
        const char* service;
        bool installed;
    } cases[] = {
        { "registerInternalCalls", services.registerInternalCalls != nullptr },
        { "convertCollisionToManaged", services.convertCollisionToManaged != nullptr },
        { "addOnRenderObject", services.addOnRenderObject != nullptr },
        { "addGUIBehaviour", services.addGUIBehaviour != nullptr },
        { "cameraAddImageFilter", services.cameraAddImageFilter != nullptr },
        { "cameraRemoveImageFilter", services.cameraRemoveImageFilter != nullptr },
        { "createAudioFilter", services.createAudioFilter != nullptr },
        { "setAudioFilterBypass", services.setAudioFilterBypass != nullptr },
        { "destroyAudioFilter", services.destroyAudioFilter != nullptr },
    };
    static_assert(sizeof(ScriptingBindingServices) == sizeof(cases) / sizeof(cases[0]) * sizeof(void (*)()),
        "a service added to the host's table is added to this list");
    for (const auto& test : cases)
        EXPECT_TRUE(test.installed) << test.service;
}

// What the shell double was asked, in order.
std::string& Asked()
{
    static std::string asked;
    return asked;
}

TEST(ScriptingServices, AnInstalledShellTableAnswersWithoutALogLine)
{
    ScriptingShellServices shell;
    shell.getTouchCount = [] { return std::uint32_t(2); };
    shell.getTouch = [](std::uint32_t index, Touch& touch) {
        touch.fingerId = int(index) + 10;
        return index < 2;
    };
    shell.getCurrentAcceleration = [] { return Vector3f(0.0f, -1.0f, 0.0f); };
    shell.getDeviceOrientation = [] { return std::int32_t(3); };
    shell.setFrameInterval = [](int fps) { Asked() += "interval " + std::to_string(fps) + ";"; };
    shell.displaySystemSize = [](void*, int* w, int* h) { *w = 640; *h = 960; return true; };
    shell.displayRenderingSize = [](void*, int* w, int* h) { *w = 320; *h = 480; return true; };
    shell.displayRenderingBuffers = [](void*, RenderSurfaceHandle*, RenderSurfaceHandle*) { return true; };
    shell.displaySetRenderingResolution = [](void*, int w, int h) {
        Asked() += "resolution " + std::to_string(w) + "x" + std::to_string(h) + ";";
        return true;
    };
    InstalledTables installed{ GetScriptingBindingServices(), shell };
    Asked().clear();
    LogCapture log;
    Touch touch{};
    int width = 0, height = 0;
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    EXPECT_EQ(ShellTouchCount(), 2u);
    EXPECT_TRUE(ShellTouch(1, touch));
    EXPECT_EQ(touch.fingerId, 11);
    EXPECT_FALSE(ShellTouch(2, touch));
    EXPECT_EQ(ShellCurrentAcceleration(), Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(ShellDeviceOrientation(), 3);
    SetShellFrameIntervalForScripts(30);
    EXPECT_TRUE(ShellDisplaySystemSize(nullptr, &width, &height));
    EXPECT_EQ(width * 10000 + height, 640 * 10000 + 960);
    EXPECT_TRUE(ShellDisplayRenderingSize(nullptr, &width, &height));
    EXPECT_EQ(width * 10000 + height, 320 * 10000 + 480);
    EXPECT_TRUE(ShellDisplayRenderingBuffers(nullptr, &color, &depth));
    EXPECT_TRUE(ShellDisplaySetRenderingResolution(nullptr, 160, 240));
    EXPECT_EQ(Asked(), "interval 30;resolution 160x240;");
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
