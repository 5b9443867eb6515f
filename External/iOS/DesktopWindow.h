#pragma once
// The desktop back end of the phone's screen and input: the main screen shown in a window of the
// desktop, the way a simulator shows a phone, and the desktop's mouse, touch screen, keys and game
// pads played into the layers as the phone's touches, motion, keyboard and controllers.
//
// Started before the first GL context, the window stands under the GL layers (EAGL.h): every
// context is made on the window system's EGL display, and the main screen's layer has the window
// as its display: each of its presents is copied into the window (scaled, aspect kept, black
// bars) by the window's presenting thread while the main thread goes on with the next frame (up
// to two frames in flight, as headless): on the GPU and swapped with one swap per refresh, or,
// where the driver draws in software on an X server, read into an image shared with the server,
// which scales it into the window. Other screens stay headless. The window is made at the first context, sized to the main
// screen's pixels times the window scale, shrunk to fit the desktop's usable area.
//
// Input, read at every refresh of the display link (and by a timer while no link runs):
// - the left mouse button is one finger and a touch screen's fingers are fingers of their own (at
//   most 16 down), in points of the view under the key window, through the view's touch methods;
// - arrow keys or WASD, and a pad's left stick, tilt the device: the reading leans towards the
//   held direction over a short ramp and returns to level on release; the device is sampled to
//   the motion managers at their accelerometer interval all along, as a phone's sensor is;
// - game pads connect as extended controllers, their buttons and sticks set the elements of the
//   same names as the input scripts' controller lines, start presses pause;
// - typed text, Return and Escape go to the on-screen keyboard while one is shown;
// - the window losing focus or being hidden resigns the application, getting both back makes it
//   active again; closing the window terminates it, and so does the window system destroying the
//   window or its display going away (then without showing anything more).
//
// Main thread only, once per process.

#include "External/iOS/CGGeometry.h"

#include <string>

struct DesktopWindowSettings
{
    // The window's pixels per pixel of the main screen (before fitting to the desktop).
    float scale = 1.0f;
};

// A rectangle in pixels.
struct DesktopRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

// The tilt that keys and sticks give the device, stepped at the sample rate. Level is the phone
// held upright facing the player, reading (0, -1, 0) in units of gravity. Right and left roll it
// about its view axis (gravity gains +x or -x); up and down pitch its top away from or towards the
// player (gravity gains -z or +z); the reading stays of length 1.
class DesktopTilt
{
public:
    // Full lean is reached (and level again) over this many seconds.
    static constexpr double kRampSeconds = 0.25;
    // The reading's largest part on one axis at full lean (45 degrees).
    static constexpr double kMaxLean = 0.7071067811865476;

    enum Direction { kLeft, kRight, kUp, kDown };
    void setKey(Direction direction, bool down) { m_Keys[direction] = down; }
    // A stick in [-1, 1] each, up positive; small values are its rest.
    void setStick(float x, float y);
    void releaseAll();

    // Moves the lean towards the held direction by `seconds` of ramp.
    void step(double seconds);
    double x() const { return m_LeanX * kMaxLean; }
    double y() const;
    double z() const { return -m_LeanY * kMaxLean; }
    bool isLevel() const { return m_LeanX == 0 && m_LeanY == 0; }

private:
    bool m_Keys[4] = {};
    float m_StickX = 0, m_StickY = 0;
    double m_LeanX = 0, m_LeanY = 0;
};

namespace DesktopWindow
{
    // Whether the environment names a display to open a window on (DISPLAY or WAYLAND_DISPLAY).
    bool environmentHasDisplay();

    // Opens the window system (video, events, game pads) and installs the window under the GL
    // layers, the display link and the run loop. False with the reason when no window can be had.
    bool start(const DesktopWindowSettings& settings, std::string& error);
    bool isStarted();
    // Whether the connection to the window's display broke (the server went away): the run has
    // then ended through the terminate path without the window, as for a closed window. A window
    // destroyed by the window system ends the run the same way. And the display's name.
    bool displayWentAway();
    std::string displayName();

    // Reads the window system's events and plays them.
    void pumpEvents();
    // Frames shown in the window so far, for profiles; the main thread's seconds in the window's
    // presents (handing the frame over, and waiting for the presenting thread to be done with the
    // buffer the next frame draws into); and the presenting thread's seconds (waiting for each
    // frame to be drawn, the copy into the window and the swap).
    long long shownFrameCount();
    double showingSeconds();
    double presentingThreadSeconds();

    // The largest rectangle of the content's aspect centred in the area (the bars around it).
    DesktopRect fitRect(int contentWidth, int contentHeight, int areaWidth, int areaHeight);
    // The window's size for a screen of these pixels at `scale`, shrunk (aspect kept) to fit a
    // usable area of the desktop when one is known (0 for none).
    DesktopRect windowSizeFor(int screenWidth, int screenHeight, float scale, int usableWidth, int usableHeight);
    // A window position (pixels from the top left) as a point of a view of `viewSize` points shown
    // in `content` of the window; false outside the content.
    bool viewPointFor(int windowX, int windowY, const DesktopRect& content, CGSize viewSize, CGPoint& point);
}
