/*
 * Builds the screen list from the current device's profile on first use and hands out raw pointers
 * into it. One vector owns the screens made since the last reset, while a second lists the
 * connected ones, so a disconnected screen leaves the second and its object lives on. The first
 * connected screen serves as the main screen.
 */
#include "External/iOS/UIScreen.h"

#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/UIDevice.h"

#include <algorithm>
#include <cmath>

namespace
{
struct ScreenList
{
    bool built = false;
    // Held by pointer so that a screen's address stays the same when the vector grows.
    std::vector<std::unique_ptr<UIScreen>> all; // connected and disconnected
    std::vector<UIScreen*> connected;
};

ScreenList& List()
{
    static ScreenList list;
    // A flag, not a test for an empty list, so a profile without screens is not read again on each
    // call.
    if (!list.built)
    {
        list.built = true;
        for (const ScreenProfile& profile : UIDevice::currentDevice().profile()->screens)
        {
            list.all.push_back(std::make_unique<UIScreen>(profile));
            list.connected.push_back(list.all.back().get());
        }
    }
    return list;
}
} // namespace

UIScreen::UIScreen(const ScreenProfile& profile)
    : m_Width(profile.width), m_Height(profile.height), m_Scale(profile.scale)
{
    for (const ScreenModeProfile& mode : profile.modes)
        m_Modes.push_back({ { static_cast<float>(mode.width), static_cast<float>(mode.height) } });
    // Keeps m_Modes non-empty, which front() needs here and in preferredMode. A screen of 320 by
    // 480 points at scale 2 gets one mode of 640 by 960 pixels.
    if (m_Modes.empty())
        m_Modes.push_back({ { std::round(m_Width * m_Scale), std::round(m_Height * m_Scale) } });
    m_CurrentMode = m_Modes.front();
}

CGRect UIScreen::bounds() const
{
    CGRect rect;
    rect.size = { m_Width, m_Height };
    return rect;
}

UIScreen* UIScreen::mainScreen()
{
    ScreenList& list = List();
    return list.connected.empty() ? nullptr : list.connected.front();
}

std::vector<UIScreen*> UIScreen::screens() { return List().connected; }

UIScreen* UIScreen::connectScreenForTesting(const ScreenProfile& profile)
{
    ScreenList& list = List();
    list.all.push_back(std::make_unique<UIScreen>(profile));
    UIScreen* screen = list.all.back().get();
    list.connected.push_back(screen);
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidConnectNotification, screen);
    return screen;
}

void UIScreen::disconnectScreenForTesting(UIScreen* screen)
{
    ScreenList& list = List();
    auto found = std::find(list.connected.begin(), list.connected.end(), screen);
    if (found == list.connected.end() || found == list.connected.begin())
        return; // not connected, or the main screen, which cannot leave
    list.connected.erase(found);
    // Cleared before the post, so an observer that asks the sender already sees it as
    // disconnected.
    screen->m_Connected = false;
    NSNotificationCenter::defaultCenter().postNotificationName(UIScreenDidDisconnectNotification, screen);
}

void UIScreen::resetScreensForTesting()
{
    ScreenList& list = List();
    list.connected.clear();
    list.all.clear();
    // The rebuild waits for the next call of List(), which reads the profile that is current then.
    list.built = false;
}
