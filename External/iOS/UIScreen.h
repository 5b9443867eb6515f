#pragma once
// The screens of the device: the main screen and any connected external ones, each with its
// bounds in points, its scale (pixels per point) and its display modes in pixels. The list is made
// from the device profile's screens on first use; tests connect and disconnect screens, which posts
// UIScreenDidConnectNotification / UIScreenDidDisconnectNotification with the screen as sender.
//
// Main thread only. A disconnected screen leaves the list but stays valid (holders may still ask
// it) until the list is reset.

#include "External/iOS/CGGeometry.h"
#include "External/iOS/DeviceProfile.h"

#include <memory>
#include <vector>

struct UIScreenMode
{
    CGSize size; // pixels
};

class UIScreen
{
public:
    static UIScreen* mainScreen();
    // Connected screens, the main screen first, then in order of connection.
    static std::vector<UIScreen*> screens();

    CGRect bounds() const;
    float scale() const { return m_Scale; }
    const std::vector<UIScreenMode>& availableModes() const { return m_Modes; }
    UIScreenMode preferredMode() const { return m_Modes.front(); }
    UIScreenMode currentMode() const { return m_CurrentMode; }
    void setCurrentMode(const UIScreenMode& mode) { m_CurrentMode = mode; }
    int overscanCompensation() const { return m_OverscanCompensation; }
    void setOverscanCompensation(int value) { m_OverscanCompensation = value; }
    bool isConnected() const { return m_Connected; }

    // Test injectors.
    static UIScreen* connectScreenForTesting(const ScreenProfile& profile);
    static void disconnectScreenForTesting(UIScreen* screen);
    // Drops every screen (invalidating them) and builds the list again from the device profile.
    static void resetScreensForTesting();

    explicit UIScreen(const ScreenProfile& profile);

private:
    float m_Width;
    float m_Height;
    float m_Scale;
    std::vector<UIScreenMode> m_Modes;
    UIScreenMode m_CurrentMode;
    int m_OverscanCompensation = 0;
    bool m_Connected = true;
};
