#pragma once
// The game-controller kit: connected controllers (at most four), each with a standard or an
// extended gamepad profile, its elements' values and a pause handler. The kit is present from
// system version 7.0 on (the device profile's version); before that GCController::frameworkLoaded
// answers false and no controller connects.
//
// Whoever plays the controllers (the host's input script, a test) connects them and sets their
// elements; the pause button calls the controller's handler. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GCButton
{
    bool pressed = false;
    float value = 0;
};

struct GCDirectionPad
{
    float x = 0, y = 0;
    bool up() const { return y > 0.5f; }
    bool down() const { return y < -0.5f; }
    bool left() const { return x < -0.5f; }
    bool right() const { return x > 0.5f; }
};

struct GCGamepad
{
    GCDirectionPad dpad;
    GCButton buttonA, buttonB, buttonX, buttonY, leftShoulder, rightShoulder;
};

struct GCExtendedGamepad : GCGamepad
{
    GCDirectionPad leftThumbstick, rightThumbstick;
    GCButton leftTrigger, rightTrigger;
};

class GCController
{
public:
    typedef std::function<void(GCController&)> PauseHandler;

    // Whether the kit can be loaded on this system (version 7.0 and above).
    static bool frameworkLoaded();
    static const std::vector<GCController*>& controllers();

    // Connects a controller with the extended (else the standard) profile; null when four are
    // connected or the kit is absent.
    static GCController* connect(bool extended);
    static void disconnect(GCController* controller);
    static void disconnectAllForTesting();

    // Null when the controller has the other profile.
    GCExtendedGamepad* extendedGamepad() { return m_Extended ? &m_Pad : nullptr; }
    GCGamepad* gamepad() { return &m_Pad; }
    // Elements by their short names: buttons "a", "b", "x", "y", "l1", "r1", "l2", "r2"; pads
    // "dpad", "left-stick", "right-stick". Null for a name that is none of them or that the
    // controller's profile lacks (the triggers and sticks of a standard pad).
    GCButton* buttonNamed(const std::string& name);
    GCDirectionPad* directionPadNamed(const std::string& name);
    int playerIndex() const { return m_PlayerIndex; }

    bool hasPauseHandler() const { return static_cast<bool>(m_PauseHandler); }
    void setControllerPausedHandler(PauseHandler handler) { m_PauseHandler = std::move(handler); }
    void pressPause();

private:
    GCController(bool extended, int index) : m_Extended(extended), m_PlayerIndex(index) {}

    bool m_Extended;
    int m_PlayerIndex;
    GCExtendedGamepad m_Pad;
    PauseHandler m_PauseHandler;
};
