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
    const std::string version = UIDevice::currentDevice().systemVersion();
    return std::atoi(version.c_str()) >= 7;
}

const std::vector<GCController*>& GCController::controllers() { return Connected(); }

GCController* GCController::connect(bool extended)
{
    if (!frameworkLoaded() || Connected().size() >= 4)
        return nullptr;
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
