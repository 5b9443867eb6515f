#pragma once
// Skinned meshes: the frame's skinning pass (run when the device is usable) and the blend-shape
// weights animation writes.

#include "Runtime/Utilities/EntryPoint.h"

class Component;

// Skins every skinned mesh renderer for the frame; `playerLoopMode` is true from the player loop.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererUpdateAll, (bool playerLoopMode));
// The number of blend-shape weights the renderer holds.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetBlendShapeWeightCount, (Component& renderer));
// Sets blend-shape weight `index`; an index at or beyond the count sets nothing.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetBlendShapeWeight, (Component& renderer, int index, float weight));
// The class-list entry of class 137.
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, RegisterClass_SkinnedMeshRenderer, ());

// The script members of the renderer (the scripting host sits below it). Each answers 0, false or
// an empty box, and changes nothing, when the component is no skinned mesh renderer. Objects cross
// as instance IDs (0 for none).
class Object;
struct AABB;
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetBoneCount, (Component& renderer));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetBoneInstanceID, (Component& renderer, int index));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetBones, (Component& renderer, const int* instanceIDs, int count));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetRootBone, (Component& renderer));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetRootBone, (Component& renderer, int instanceID));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetQuality, (Component& renderer));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetQuality, (Component& renderer, int quality));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, bool, SkinnedMeshRendererGetUpdateWhenOffscreen, (Component& renderer));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetUpdateWhenOffscreen, (Component& renderer, bool update));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, int, SkinnedMeshRendererGetSharedMesh, (Component& renderer));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetSharedMesh, (Component& renderer, int meshInstanceID));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererGetLocalBounds, (Component& renderer, AABB& bounds));
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererSetLocalBounds, (Component& renderer, const AABB& bounds));
// Bakes into the mesh of that instance ID (nothing for another object).
ORVEL_ENTRY_POINT(SkinnedMeshRenderer, void, SkinnedMeshRendererBakeMesh, (Component& renderer, int meshInstanceID));
