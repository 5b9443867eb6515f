// Internal calls of OrvelEngine.Screen over the engine's screen manager (an entry point of the
// screen library; without a screen manager the size is 0 by 0 and the orientation unknown).

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <string>

ORVEL_ENTRY_POINT_WEAK_BINDING(GetScreenManagerPtr);

namespace
{
    ScreenManager* Screen() { return ORVEL_ENTRY_BOUND(GetScreenManagerPtr) ? GetScreenManagerPtr() : nullptr; }
}

static std::int32_t Screen_Get_Custom_PropWidth()
{
    ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetWidth() : 0;
}

static std::int32_t Screen_Get_Custom_PropHeight()
{
    ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetHeight() : 0;
}

static std::int32_t Screen_Get_Custom_PropOrientation()
{
    ScreenManager* screen = Screen();
    return screen != nullptr ? screen->GetCurrentOrientation() : 0;
}

// Only a request: the shell applies it when a frame begins. Values other than the four
// orientations and automatic rotation would reach the platform as orientations it does not have.
static void Screen_Set_Custom_PropOrientation(std::int32_t value)
{
    if (value < 1 || value > 5)
    {
        ErrorString("Screen.orientation: " + std::to_string(value) + " is not an orientation (1-5); the request is ignored");
        return;
    }
    if (ScreenManager* screen = Screen())
        screen->SetRequestedOrientation(value);
}

static const InternalCallEntry kOrvelEngineScreen_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_width", Screen_Get_Custom_PropWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_height", Screen_Get_Custom_PropHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::get_orientation", Screen_Get_Custom_PropOrientation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Screen::set_orientation", Screen_Set_Custom_PropOrientation),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineScreen, kOrvelEngineScreen_Calls);
