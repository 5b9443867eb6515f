#pragma once
// A virtual X server (Xvfb) of 1280 x 1024 pixels started for one test or benchmark on the first
// free display number and ended with it; xdotool on it, and the X server's own view of a window:
// its pixels, a screenshot, the window manager's close and the keyboard's focus. Where Xvfb is
// missing or does not start, isUp() answers false and the caller skips.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Tests/Common/ChildProcess.h"

// Polls every 50 ms until `done` answers true or the seconds are over; its last answer.
inline bool WaitFor(double seconds, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A virtual X server of 1280 × 1024 pixels for one test, on the first free display number.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        const std::string fd = std::to_string(pipeFds[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        m_Server = fork();
        if (m_Server == 0)
        {
            close(pipeFds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (m_Server < 0)
        {
            close(pipeFds[0]);
            return;
        }
        // The server writes its display number once it listens.
        std::string number;
        char c = 0;
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        WaitFor(10, [&] {
            while (read(pipeFds[0], &c, 1) == 1)
            {
                if (c == '\n')
                    return true;
                number += c;
            }
            return false;
        });
        close(pipeFds[0]);
        if (number.empty())
            return;
        m_Name = ":" + number;
        m_Display = XOpenDisplay(m_Name.c_str());
    }

    ~VirtualDisplay()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
        if (m_Server > 0)
        {
            // The server can miss a SIGTERM that lands just before it goes to sleep waiting for
            // clients, and then sleeps for ten minutes: a server still there after five seconds is
            // killed.
            kill(m_Server, SIGTERM);
            int status = 0;
            if (!WaitFor(5, [&] { return waitpid(m_Server, &status, WNOHANG) != 0; }))
            {
                kill(m_Server, SIGKILL);
                waitpid(m_Server, &status, 0);
            }
        }
    }

    bool isUp() const { return m_Display != nullptr; }
    const std::string& name() const { return m_Name; }
    Display* display() const { return m_Display; }

    // xdotool's command on this display; its standard output.
    std::string Tool(const std::vector<std::string>& arguments) const
    {
        const ChildRun run = RunChildProgram("/usr/bin/xdotool", arguments, { { "DISPLAY", m_Name } });
        return run.output;
    }

    // The player's window (named "Orvel"), or 0.
    Window FindWindow() const
    {
        const std::string found = Tool({ "search", "--name", "^Orvel$" });
        return found.empty() ? 0 : static_cast<Window>(std::strtoul(found.c_str(), nullptr, 10));
    }

    // The window's pixel (from its top left) as 0xRRGGBB, or -1 when it cannot be read.
    long Pixel(Window window, int x, int y) const
    {
        // Outside the window the server refuses the request (and Xlib ends the process).
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_Display, window, &attributes) || attributes.map_state != IsViewable || x < 0 || y < 0 ||
            x >= attributes.width || y >= attributes.height)
            return -1;
        XImage* image = XGetImage(m_Display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<long>(pixel & 0xFFFFFF);
    }

    // The whole window as a PNG (for a person to look at when a check fails).
    void SaveScreenshot(Window window, const std::string& path) const
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_Display, window, &attributes))
            return;
        XImage* image = XGetImage(m_Display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return;
        std::vector<unsigned char> rgba(static_cast<std::size_t>(attributes.width) * attributes.height * 4);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const unsigned long p = XGetPixel(image, x, y);
                unsigned char* out = &rgba[(static_cast<std::size_t>(attributes.height - 1 - y) * attributes.width + x) * 4];
                out[0] = (p >> 16) & 0xFF;
                out[1] = (p >> 8) & 0xFF;
                out[2] = p & 0xFF;
                out[3] = 255;
            }
        XDestroyImage(image);
        const ImageView view(attributes.width, attributes.height, attributes.width * 4, kTexFormatRGBA32, rgba.data());
        EncodeImageAsPNGFile(view, path);
    }

    // The window manager's close: the window is asked to delete itself.
    void Close(Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_Display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_Display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_Display, window, False, NoEventMask, &event);
        XFlush(m_Display);
    }

    // The window destroyed by the window system (not asked to close: it is gone at once).
    void Destroy(Window window) const
    {
        XDestroyWindow(m_Display, window);
        XSync(m_Display, False);
    }

    // The server killed under its clients, as a crash of it ends them; the display is down from
    // here on (isUp() false, nothing more to ask of it).
    void Kill()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
        m_Display = nullptr;
        if (m_Server > 0)
        {
            kill(m_Server, SIGKILL);
            int status = 0;
            waitpid(m_Server, &status, 0);
        }
        m_Server = -1;
    }

    // The keyboard's focus to the window, or away from it to the screen's root.
    void Focus(Window window) const
    {
        XSetInputFocus(m_Display, window ? window : DefaultRootWindow(m_Display), RevertToNone, CurrentTime);
        XSync(m_Display, False);
    }

private:
    pid_t m_Server = -1;
    std::string m_Name;
    Display* m_Display = nullptr;
};
