// Internal calls of OrvelEngine.Input: the input manager's keys, axes, mouse and text, and the
// platform's touch table, acceleration and device orientation (the shell's input, above this
// library, installed as ScriptingShellServices; without it there are no touches, no acceleration
// and an unknown orientation, after a logged error).

#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // Key codes 1..569 are keys; 0 is none; anything else is a script error.
    void CheckKeyCode(SInt32 key)
    {
        // The cast makes a negative code a huge unsigned number (-1 becomes 4294967295), so one
        // comparison rejects both ends of the range. Code 0 passes here, and the callers have to
        // deal with it themselves.
        if ((std::uint32_t)key >= (std::uint32_t)kKeyCodeCount)
            ThrowOrvelException("Invalid KeyCode enum.");
    }

    // The mouse buttons that have key codes (0..246); others answer false.
    bool IsMouseButtonInRange(SInt32 button)
    {
        // The bound is the number of key codes left from the first mouse button's code to the end
        // of the range, so a button that passes still maps below kKeyCodeCount when added to
        // kMouseButtonKeyCode.
        return button >= 0 && button < kKeyCodeCount - kMouseButtonKeyCode;
    }

    // Both the index check in GetTouch and the count reported to scripts go through here, so they
    // use the same source.
    std::uint32_t TouchCount() { return ShellTouchCount(); }
}

static ScriptingBool Input_CUSTOM_GetKeyInt(SInt32 key)
{
    // The check runs before the manager lookup, so an invalid code raises even when there is no
    // input manager.
    CheckKeyCode(key);
    InputManager* input = GetInputManager();
    // Key 0 got through the check as "none" and is answered false here, without asking the
    // manager.
    return key != 0 && input != nullptr && input->GetKey(key);
}

static ScriptingBool Input_CUSTOM_GetKeyDownInt(SInt32 key)
{
    // Same order as in GetKeyInt: an invalid code raises first, then key 0 or a missing manager
    // gives false.
    CheckKeyCode(key);
    InputManager* input = GetInputManager();
    return key != 0 && input != nullptr && input->GetKeyDown(key);
}

static float Input_CUSTOM_GetAxis(MonoString* axisName)
{
    const std::string name = ManagedStringToStdString(axisName);
    InputManager* input = GetInputManager();
    // Without an input manager an axis reads 0, the same as an axis at rest.
    return input != nullptr ? input->GetAxis(name) : 0.0f;
}

static ScriptingBool Input_CUSTOM_GetButton(MonoString* buttonName)
{
    const std::string name = ManagedStringToStdString(buttonName);
    InputManager* input = GetInputManager();
    return input != nullptr && input->GetButton(name);
}

static ScriptingBool Input_CUSTOM_GetMouseButton(SInt32 button)
{
    InputManager* input = GetInputManager();
    // Unlike a bad key code, a button out of range does not raise: -1 or 247 simply answers false,
    // and the manager is never asked about it.
    return IsMouseButtonInRange(button) && input != nullptr && input->GetMouseButton(button);
}

static ScriptingBool Input_CUSTOM_GetMouseButtonDown(SInt32 button)
{
    InputManager* input = GetInputManager();
    return IsMouseButtonInRange(button) && input != nullptr && input->GetMouseButtonDown(button);
}

static ScriptingBool Input_CUSTOM_GetMouseButtonUp(SInt32 button)
{
    InputManager* input = GetInputManager();
    return IsMouseButtonInRange(button) && input != nullptr && input->GetMouseButtonUp(button);
}

static void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f* value)
{
    InputManager* input = GetInputManager();
    // Without a manager the position is the origin. The z written below is 0 in either case.
    const Vector2f position = input != nullptr ? input->GetMousePosition() : Vector2f(0, 0);
    *value = Vector3f(position.x, position.y, 0);
}

static MonoString* Input_Get_Custom_PropInputString()
{
    InputManager* input = GetInputManager();
    // The character pointer is used within this one expression, so the string behind it lives
    // until the managed copy is made, even if the getter returns a temporary. As a C string, the
    // text ends at its first zero character.
    return StringToManagedString(input != nullptr ? input->GetInputString().c_str() : "");
}

static void Input_CUSTOM_INTERNAL_get_acceleration(Vector3f* value)
{
    *value = ShellCurrentAcceleration();
}

static void Input_CUSTOM_INTERNAL_CALL_GetTouch(SInt32 index, Touch* result)
{
    // These two fields are cleared before anything can raise, so a script that catches the
    // exception finds zeros in them. The other fields of the caller's record are left as they
    // were.
    result->position = Vector2f(0, 0);
    result->deltaPosition = Vector2f(0, 0);
    // The sign is tested before the cast, and the rest is an unsigned comparison. With two
    // touches, indices 0 and 1 pass and 2 raises; with none, every index raises.
    if (index < 0 || (std::uint32_t)index >= TouchCount())
        ThrowOrvelException("Index out of bounds.");
    // The touch is read into a local and copied out only on success, so a failed read cannot leave
    // a half-filled record with the caller.
    Touch touch;
    if (!ShellTouch((std::uint32_t)index, touch))
        ThrowOrvelException("Internal error.");
    *result = touch;
}

static SInt32 Input_Get_Custom_PropTouchCount()
{
    return (SInt32)TouchCount();
}

static SInt32 Input_Get_Custom_PropDeviceOrientation()
{
    return ShellDeviceOrientation();
}

static MonoString* Input_Get_Custom_PropCompositionString()
{
    InputManager* input = GetInputManager();
    return StringToManagedString(input != nullptr ? input->GetCompositionString().c_str() : "");
}

static void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* value)
{
    // Without a manager the position is dropped silently, and value is not read.
    if (InputManager* input = GetInputManager())
        input->SetCompositionCursorPos(*value);
}

// Each entry ties a managed method name to its native function. The runtime looks calls up by that
// text, so a name has to change together with the managed declaration, and the function's
// parameters have to match it too.
static const InternalCallEntry kOrvelEngineInput_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetKeyInt", Input_CUSTOM_GetKeyInt),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetKeyDownInt", Input_CUSTOM_GetKeyDownInt),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetAxis", Input_CUSTOM_GetAxis),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetButton", Input_CUSTOM_GetButton),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetMouseButton", Input_CUSTOM_GetMouseButton),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::INTERNAL_get_mousePosition", Input_CUSTOM_INTERNAL_get_mousePosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::get_inputString", Input_Get_Custom_PropInputString),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::INTERNAL_get_acceleration", Input_CUSTOM_INTERNAL_get_acceleration),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::INTERNAL_CALL_GetTouch", Input_CUSTOM_INTERNAL_CALL_GetTouch),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::get_touchCount", Input_Get_Custom_PropTouchCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::get_deviceOrientation", Input_Get_Custom_PropDeviceOrientation),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::get_compositionString", Input_Get_Custom_PropCompositionString),
    ORVEL_INTERNAL_CALL("OrvelEngine.Input::INTERNAL_set_compositionCursorPos", Input_CUSTOM_INTERNAL_set_compositionCursorPos),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineInput, kOrvelEngineInput_Calls);
