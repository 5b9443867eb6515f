// Animation events call their function on a script: the event's parameter is handed over as the
// function's one parameter asks (none, a float, an int, a string, an enum, an engine object or the
// AnimationEvent itself). In a file of its own, so that a program testing animation without the
// scripting host can stand in for the call.

#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const CommonScriptingClasses* AnimationEventCommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// The managed AnimationEvent handed to the event function in progress, so that it can be cut
// loose from the native event once the call returns.
MonoObject* gAnimationEventInFlight = nullptr;

// The managed AnimationEvent's field holding the native event, or null when the engine
// assembly has no such class (then no event function can take one).
MonoClassField* AnimationEventPointerField(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_field_from_name(klass, "m_Ptr") : nullptr;
}

void DetachAnimationEventInFlight()
{
    if (gAnimationEventInFlight == nullptr)
        return;
    if (MonoClassField* field = AnimationEventPointerField(mono_object_get_class(gAnimationEventInFlight)))
    {
        void* none = nullptr;
        mono_field_set_value(gAnimationEventInFlight, field, &none);
    }
    gAnimationEventInFlight = nullptr;
}
}

void MonoBehaviourFireAnimationEvent(Component& component, AnimationEvent& event)
{
    MonoBehaviour* behaviour = DynamicCastByClassID<MonoBehaviour>(&component);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    ScriptingMethod* method = behaviour->FindMethod(event.functionName.c_str());
    if (method == nullptr)
        return;
    const CommonScriptingClasses* common = AnimationEventCommonClasses();

    ScriptingInvocation invocation(method);
    invocation.object = behaviour->GetInstance();
    invocation.logContext = behaviour;
    invocation.logException = true;

    const int parameterCount = MethodParameterCount(method);
    bool supported = parameterCount == 0;
    if (parameterCount == 1 && common != nullptr)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(mono_method_signature(method->monoMethod), &iterator);
        MonoClass* parameterClass = parameterType != nullptr ? mono_class_from_mono_type(parameterType) : nullptr;
        supported = true;
        if (parameterClass == nullptr)
            supported = false;
        else if (parameterClass == common->floatSingle)
            invocation.arguments.PushFloat(event.floatParameter);
        else if (parameterClass == common->int32)
            invocation.arguments.PushInt(event.intParameter);
        else if (parameterClass == common->string)
            invocation.arguments.PushString(event.data.c_str());
        else if (parameterClass == common->animationEvent && AnimationEventPointerField(parameterClass) != nullptr)
        {
            // Made without running its constructor; it reaches the native event only during the call.
            MonoObject* managedEvent = mono_object_new(mono_domain_get(), parameterClass);
            void* native = &event;
            mono_field_set_value(managedEvent, AnimationEventPointerField(parameterClass), &native);
            gAnimationEventInFlight = managedEvent;
            invocation.arguments.PushObject(managedEvent);
        }
        else if (common->engineObject != nullptr && IsManagedSubclass(parameterClass, common->engineObject))
            invocation.arguments.PushObject(ManagedWrapperForInstanceID(event.objectReferenceParameter.instanceID));
        else if (mono_class_is_enum(parameterClass))
            invocation.arguments.PushInt(event.intParameter);
        else
            supported = false;
    }
    if (!supported)
    {
        ErrorStringObject(FormatScriptText("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                                           "parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                              MethodName(method), behaviour->GetScriptClassName().c_str())
                              .c_str(),
            behaviour);
        DetachAnimationEventInFlight();
        return;
    }

    MonoObject* result = invocation.Invoke();
    if (result != nullptr)
        behaviour->HandleCoroutineReturnValue(method, result);
    DetachAnimationEventInFlight();
}
