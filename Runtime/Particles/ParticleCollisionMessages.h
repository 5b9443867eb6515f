#pragma once
// The collision message pair both particle families send: "OnParticleCollision" to the game
// object whose particles hit, naming the hit collider's game object, then to that game object
// naming the first. Handlers run scripts, which may destroy either side.

#include "Runtime/BaseClasses/BaseObject.h"

class Component;

// Sends the pair for a hit on the collider (or body) of that instance ID; nothing when the sender
// has no game object or the collider's is gone, and no second message when a handler destroyed
// the collider's game object. Returns false when a handler destroyed `sender` itself: the caller
// must not touch it any more.
bool SendParticleCollisionPair(Component& sender, SInt32 colliderInstanceID);
