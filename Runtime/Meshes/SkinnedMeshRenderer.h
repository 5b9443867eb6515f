#pragma once
// Skinned meshes: the frame's skinning pass (run when the device is usable) and the blend-shape
// weights animation writes.

class Component;

// Skins every skinned mesh renderer for the frame; `playerLoopMode` is true from the player loop.
void SkinnedMeshRendererUpdateAll(bool playerLoopMode);
// The number of blend-shape weights the renderer holds.
int SkinnedMeshRendererGetBlendShapeWeightCount(Component& renderer);
// Sets blend-shape weight `index`; an index at or beyond the count sets nothing.
void SkinnedMeshRendererSetBlendShapeWeight(Component& renderer, int index, float weight);
// The class-list entry of class 137.
void RegisterClass_SkinnedMeshRenderer();

// The script members of the renderer (the scripting host sits below it). Each answers 0, false or
// an empty box, and changes nothing, when the component is no skinned mesh renderer. Objects cross
// as instance IDs (0 for none).
class Object;
class AABB;
int SkinnedMeshRendererGetBoneCount(Component& renderer);
int SkinnedMeshRendererGetBoneInstanceID(Component& renderer, int index);
void SkinnedMeshRendererSetBones(Component& renderer, const int* instanceIDs, int count);
int SkinnedMeshRendererGetRootBone(Component& renderer);
void SkinnedMeshRendererSetRootBone(Component& renderer, int instanceID);
int SkinnedMeshRendererGetQuality(Component& renderer);
void SkinnedMeshRendererSetQuality(Component& renderer, int quality);
bool SkinnedMeshRendererGetUpdateWhenOffscreen(Component& renderer);
void SkinnedMeshRendererSetUpdateWhenOffscreen(Component& renderer, bool update);
int SkinnedMeshRendererGetSharedMesh(Component& renderer);
void SkinnedMeshRendererSetSharedMesh(Component& renderer, int meshInstanceID);
void SkinnedMeshRendererGetLocalBounds(Component& renderer, AABB& bounds);
void SkinnedMeshRendererSetLocalBounds(Component& renderer, const AABB& bounds);
// Bakes into the mesh of that instance ID (nothing for another object).
void SkinnedMeshRendererBakeMesh(Component& renderer, int meshInstanceID);
