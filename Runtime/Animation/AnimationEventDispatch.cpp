// Animation events become script calls: every script on the animated game object whose class has
// the event's function is called, in component order. The scripts themselves (method lookup,
// argument choice, invocation) belong to the scripting host below.

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"

bool FireEvent(AnimationEvent& event, AnimationState& state, Component& owner)
{
    GameObject* gameObject = owner.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // The component list is read afresh each step: an event function may add or remove components.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        Component* script = gameObject->GetComponentPtrAtIndex(i);
        if (script == nullptr)
            continue;
        // Scripts cannot destroy objects immediately inside event functions.
        const bool wasForbidden = IsImmediateDestroyForbidden();
        SetImmediateDestroyForbidden(true);
        event.stateSender = &state;
        MonoBehaviourFireAnimationEvent(*script, event);
        event.stateSender = nullptr;
        SetImmediateDestroyForbidden(wasForbidden);
    }
    return true;
}
