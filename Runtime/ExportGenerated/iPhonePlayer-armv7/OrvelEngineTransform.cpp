// Internal calls of OrvelEngine.Transform. This table holds the children; the placement and
// hierarchy calls join it beside their managed declarations.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

static SInt32 Transform_Get_Custom_PropChildCount(MonoObject* self)
{
    return WrapperToNativeOrRaise<Transform>(self)->GetChildrenCount();
}

static MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, SInt32 index)
{
    Transform& transform = *WrapperToNativeOrRaise<Transform>(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        ThrowOrvelException("Transform child out of bounds");
    return GetManagedWrapper(transform.GetChild(index));
}

static SInt32 Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    return WrapperToNativeOrRaise<Transform>(self)->GetChildrenCount();
}

static const InternalCallEntry kOrvelEngineTransform_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::get_childCount", Transform_Get_Custom_PropChildCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::GetChild", Transform_CUSTOM_GetChild),
    ORVEL_INTERNAL_CALL("OrvelEngine.Transform::GetChildCount", Transform_CUSTOM_GetChildCount),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineTransform, kOrvelEngineTransform_Calls);
