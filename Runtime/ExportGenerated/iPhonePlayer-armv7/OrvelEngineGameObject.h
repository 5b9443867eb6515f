#pragma once

// What the bindings of OrvelEngine.Component share with those of OrvelEngine.GameObject: a
// component's calls are the game object's calls applied to the component's game object.

#include <string>

struct _MonoObject;
struct _MonoString;
struct _MonoReflectionType;
class GameObject;

namespace GameObjectBindings
{
    // The first component of the type on the game object (engine classes by class ID, exact for
    // Transform, Camera and Animation; script classes equal or derived), as its wrapper or null.
    _MonoObject* ComponentOfSystemType(GameObject& gameObject, _MonoReflectionType* type);
    _MonoString* GetTag(GameObject& gameObject);
    // The tag number of a defined tag; raises OrvelException "Tag: %s is not defined!" otherwise.
    int ManagedStringToTag(_MonoString* name);
}
