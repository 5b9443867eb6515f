#pragma once

// Sampling a clip onto a game object: the clip's curves evaluated once at a time (wrapped by the
// wrap mode) and written into the game object's hierarchy, without an animation component.
// Owned by animation playback, which is not part of the program yet (see
// Runtime/Utilities/EntryPoint.h).

class GameObject;
class Object;

// The clip is an AnimationClip.
void SampleAnimation(GameObject& gameObject, Object& clip, float time, int wrapMode);
