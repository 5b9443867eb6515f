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
    // The cached accessors' search: the first component of exactly that class for Transform,
    // Camera, Light and Animation (4, 20, 108, 111), of that class or a derived one for the
    // others; its wrapper or null, never an exception.
    _MonoObject* CachedComponent(GameObject& gameObject, int classID);
}
