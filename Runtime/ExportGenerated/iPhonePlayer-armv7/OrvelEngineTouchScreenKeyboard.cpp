// Internal calls of OrvelEngine.TouchScreenKeyboard, OrvelEngine.iPhoneKeyboard and
// OrvelEngine.iPhone: the scripts' keyboard over the platform's keyboard binding, and the device
// generation.
//
// A keyboard object keeps the address of its native binding in its first field. Destroy runs from
// the finaliser on the runtime's finaliser thread: it takes the address out of the field at once
// (so the object answers neutrally from then on) and frees the binding, which hides the keyboard,
// through the main thread's release queue. A second Destroy finds the field empty.

#include "PlatformDependent/iOS/SystemInfo.h"
#include "PlatformDependent/iOS/TouchScreenKeyboard.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    struct KeyboardArguments
    {
        SInt32 keyboardType;
        SInt32 autocorrection;
        SInt32 multiline;
        SInt32 secure;
        SInt32 alert;
    };

    TouchScreenKeyboardBinding* BindingOf(MonoObject* self)
    {
        return self != nullptr ? static_cast<TouchScreenKeyboardBinding*>(NativeValuePointer(self)) : nullptr;
    }

    void FreeBinding(void* binding)
    {
        ORVEL_DELETE(static_cast<TouchScreenKeyboardBinding*>(binding), kMemDefault);
    }

    void DestroyHolder(MonoObject* self)
    {
        if (self == nullptr)
            return;
        if (void* binding = TakeNativeValuePointer(self))
            ReleaseOnMainThread(&FreeBinding, binding);
    }
}

static void TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper(MonoObject* self,
    const KeyboardArguments* arguments, MonoString* text, MonoString* placeholder)
{
    const std::string textValue = ManagedStringToStdString(text);
    const std::string placeholderValue = ManagedStringToStdString(placeholder);
    DestroyHolder(self);
    TouchScreenKeyboardBinding* binding = ORVEL_NEW(TouchScreenKeyboardBinding, kMemDefault)(textValue,
        arguments->keyboardType, arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
        arguments->alert != 0, placeholderValue);
    SetNativeValuePointer(self, binding);
}

static void TouchScreenKeyboard_CUSTOM_Destroy(MonoObject* self)
{
    DestroyHolder(self);
}

static MonoString* TouchScreenKeyboard_Get_Custom_PropText(MonoObject* self)
{
    TouchScreenKeyboardBinding* binding = BindingOf(self);
    return StringToManagedString(binding != nullptr ? binding->GetText().c_str() : "");
}

static void TouchScreenKeyboard_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    const std::string text = ManagedStringToStdString(value);
    if (TouchScreenKeyboardBinding* binding = BindingOf(self))
        binding->SetText(text);
}

static void TouchScreenKeyboard_Set_Custom_PropHideInput(ScriptingBool value)
{
    SetTouchScreenKeyboardInputHidden(value != 0);
}

static ScriptingBool TouchScreenKeyboard_Get_Custom_PropActive(MonoObject* self)
{
    TouchScreenKeyboardBinding* binding = BindingOf(self);
    return binding != nullptr && binding->IsActive();
}

static void TouchScreenKeyboard_Set_Custom_PropActive(MonoObject* self, ScriptingBool value)
{
    if (TouchScreenKeyboardBinding* binding = BindingOf(self))
        binding->SetActive(value != 0);
}

static ScriptingBool TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    TouchScreenKeyboardBinding* binding = BindingOf(self);
    return binding != nullptr && binding->IsDone();
}

static ScriptingBool TouchScreenKeyboard_Get_Custom_PropWasCanceled(MonoObject* self)
{
    TouchScreenKeyboardBinding* binding = BindingOf(self);
    return binding != nullptr && binding->WasCanceled();
}

// Nothing makes an iPhoneKeyboard's record any more; a holder that has one frees it the same way.
static void iPhoneKeyboard_CUSTOM_Destroy(MonoObject* self)
{
    DestroyHolder(self);
}

static SInt32 iPhone_Get_Custom_PropGeneration()
{
    return GetIOSDeviceGeneration();
}

static const InternalCallEntry kOrvelEngineTouchScreenKeyboard_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
        TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::Destroy", TouchScreenKeyboard_CUSTOM_Destroy),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::get_text", TouchScreenKeyboard_Get_Custom_PropText),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::set_text", TouchScreenKeyboard_Set_Custom_PropText),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::set_hideInput", TouchScreenKeyboard_Set_Custom_PropHideInput),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::get_active", TouchScreenKeyboard_Get_Custom_PropActive),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::set_active", TouchScreenKeyboard_Set_Custom_PropActive),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::get_done", TouchScreenKeyboard_Get_Custom_PropDone),
    ORVEL_INTERNAL_CALL("OrvelEngine.TouchScreenKeyboard::get_wasCanceled", TouchScreenKeyboard_Get_Custom_PropWasCanceled),
    ORVEL_INTERNAL_CALL("OrvelEngine.iPhoneKeyboard::Destroy", iPhoneKeyboard_CUSTOM_Destroy),
    ORVEL_INTERNAL_CALL("OrvelEngine.iPhone::get_generation", iPhone_Get_Custom_PropGeneration),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineTouchScreenKeyboard, kOrvelEngineTouchScreenKeyboard_Calls);
