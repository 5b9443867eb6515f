// Internal calls of OrvelEngine.Behaviour: the enabled flag.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

static ScriptingBool Behaviour_Get_Custom_PropEnabled(MonoObject* self)
{
    return WrapperToNativeOrRaise<Behaviour>(self)->GetEnabled() ? 1 : 0;
}

// Joins or leaves the update passes (scripts also get their enable and disable messages).
static void Behaviour_Set_Custom_PropEnabled(MonoObject* self, ScriptingBool value)
{
    WrapperToNativeOrRaise<Behaviour>(self)->SetEnabled(value != 0);
}

static const InternalCallEntry kOrvelEngineBehaviour_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Behaviour::get_enabled", Behaviour_Get_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.Behaviour::set_enabled", Behaviour_Set_Custom_PropEnabled),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineBehaviour, kOrvelEngineBehaviour_Calls);
