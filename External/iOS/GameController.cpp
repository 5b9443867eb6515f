/*
 * Keeps two lists: one owns each controller made, the other points to those now connected.
 * Connecting adds to both and disconnecting removes from the second only, so a pointer that a
 * caller still holds stays valid. The name lookups return pointers into the controller's own pad,
 * so a value written through them is what its readers see.
 */
#include "External/iOS/GameController.h"

#include "External/iOS/UIDevice.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    std::vector<std::unique_ptr<GCController>>& Owned()
    {
        static std::vector<std::unique_ptr<GCController>> owned;
        return owned;
    }
    std::vector<GCController*>& Connected()
    {
        static std::vector<GCController*> connected;
        return connected;
    }
}

bool GCController::frameworkLoaded()
{
    // Compared as a number, and only the leading one: "6.1.3" gives 6 and fails, "10.2" gives 10
    // and passes.
    const std::string version = UIDevice::currentDevice().systemVersion();
    return std::atoi(version.c_str()) >= 7;
}

const std::vector<GCController*>& GCController::controllers() { return Connected(); }

GCController* GCController::connect(bool extended)
{
    if (!frameworkLoaded() || Connected().size() >= 4)
        return nullptr;
    // Lowest free index: with 0 and 2 connected the next controller gets 1. At most three are
    // connected here, so it stays within 0 to 3.
    int index = 0;
    while (std::any_of(Connected().begin(), Connected().end(), [index](GCController* c) { return c->m_PlayerIndex == index; }))
        ++index;
    Owned().push_back(std::unique_ptr<GCController>(new GCController(extended, index)));
    Connected().push_back(Owned().back().get());
    return Owned().back().get();
}

void GCController::disconnect(GCController* controller)
{
    auto& connected = Connected();
    connected.erase(std::remove(connected.begin(), connected.end(), controller), connected.end());
}

void GCController::disconnectAllForTesting() { Connected().clear(); }

void GCController::pressPause()
{
    if (m_PauseHandler)
        m_PauseHandler(*this);
}

GCButton* GCController::buttonNamed(const std::string& name)
{
    // In the order of kNames; a standard pad has null for its triggers.
    GCButton* const buttons[] = { &m_Pad.buttonA, &m_Pad.buttonB, &m_Pad.buttonX, &m_Pad.buttonY, &m_Pad.leftShoulder,
        &m_Pad.rightShoulder, m_Extended ? &m_Pad.leftTrigger : nullptr, m_Extended ? &m_Pad.rightTrigger : nullptr };
    static const char* const kNames[] = { "a", "b", "x", "y", "l1", "r1", "l2", "r2" };
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i])
            return buttons[i];
    return nullptr;
}

GCDirectionPad* GCController::directionPadNamed(const std::string& name)
{
    if (name == "dpad")
        return &m_Pad.dpad;
    if (name == "left-stick")
        return m_Extended ? &m_Pad.leftThumbstick : nullptr;
    if (name == "right-stick")
        return m_Extended ? &m_Pad.rightThumbstick : nullptr;
    return nullptr;
}
