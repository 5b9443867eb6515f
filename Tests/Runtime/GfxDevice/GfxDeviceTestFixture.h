/*
 * Gives device tests their surroundings in two layers: GLContextTest makes the context and resets
 * the global state, and GLES20DeviceTest adds an installed device on top. Tear-down runs in
 * reverse, so the device goes while its context still exists. Two capture classes redirect console
 * and log output into strings for as long as they live, each through a static pointer, because the
 * callbacks are plain functions without an object.
 */
#pragma once
// Fixtures for device tests: a fresh headless context with its own framebuffer, the process-wide
// graphics state put back to program start, an ES 2.0 device created and installed.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/HeadlessDevice.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gltest
{
// Collects everything printed to the console while it lives.
class ConsoleCapture
{
public:
    // Remembers the former callback and sets s_Active before the hook can run. There is one slot,
    // so captures must not overlap: when any of them ends, the slot is cleared.
    ConsoleCapture() { m_Previous = GetConsoleCallback(); s_Active = this; SetConsoleCallback(&Hook); }
    ~ConsoleCapture() { SetConsoleCallback(m_Previous); s_Active = nullptr; }
    const std::string& Text() const { return m_Text; }

private:
    static void Hook(int, const char* format, va_list args)
    {
        char buffer[8192];
        va_list copy;
        // Formatting consumes an argument list, so the work is done on a copy and the caller's
        // list stays usable.
        va_copy(copy, args);
        // Output is limited to the buffer: a single message longer than 8191 characters is cut,
        // and the terminator always fits.
        std::vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        if (s_Active)
            s_Active->m_Text += buffer;
    }
    static inline ConsoleCapture* s_Active = nullptr;
    ConsoleCallback m_Previous = nullptr;
    std::string m_Text;
};

// Collects the messages logged (errors, warnings) while it lives.
class LogMessages
{
public:
    LogMessages() { m_Previous = GetLogCallback(); s_Active = this; SetLogCallback(&Hook, true); }
    ~LogMessages() { SetLogCallback(m_Previous); s_Active = nullptr; }
    std::size_t Count() const { return m_Messages.size(); }
    bool Contains(const std::string& part) const
    {
        for (const std::string& m : m_Messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    const std::vector<std::string>& Messages() const { return m_Messages; }

private:
    static void Hook(const char* message, const char*, LogType)
    {
        // A null message is stored as an empty string, so it still counts, and a std::string is
        // not built from null.
        if (s_Active)
            s_Active->m_Messages.push_back(message ? message : "");
    }
    static inline LogMessages* s_Active = nullptr;
    LogEntryHandler m_Previous = nullptr;
    std::vector<std::string> m_Messages;
};

class GLContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<HeadlessGLContext>(2, 64, 48);
        ASSERT_TRUE(m_Context->IsValid()) << "no headless OpenGL ES 2.0 context";
        ResetGraphicsGlobals();
    }
    void TearDown() override
    {
        // The reset comes before the context is destroyed, so it runs with the context still
        // alive.
        ResetGraphicsGlobals();
        m_Context.reset();
    }
    std::unique_ptr<HeadlessGLContext> m_Context;
};

class GLES20DeviceTest : public GLContextTest
{
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        // A failed ASSERT in the base set-up just returns from that function. Without this check
        // the device would be created with no valid context.
        if (HasFatalFailure())
            return;
        m_Device = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
        ASSERT_NE(m_Device, nullptr);
        InstallGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Empties the global slot first, so nothing can reach the device through it during
        // destruction.
        InstallGfxDevice(nullptr);
        ORVEL_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
        GLContextTest::TearDown();
    }
    GfxDeviceGLES20& Device() { return *m_Device; }

    GfxDeviceGLES20* m_Device = nullptr;
};

inline GLint GetInt(GLenum name)
{
    // Starts at 0, which is what callers get if GL rejects the name and writes nothing.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline GLfloat GetFloat(GLenum name)
{
    GLfloat value = 0;
    glGetFloatv(name, &value);
    return value;
}
} // namespace gltest
