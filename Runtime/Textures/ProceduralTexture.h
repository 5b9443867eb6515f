#pragma once
// Procedural textures: generation runs beside loading and finished work is integrated on the
// main thread.

class Object;

// Once per frame, at the start of the frame: integrates finished generation work.
void ProceduralTextureIntegrateFinished();
// The loading thread starts a new load (the system's load counter goes up by one).
void ProceduralTextureBeginLoad();
// Each loading step on the main thread: updates the generation work that belongs to the
// current load, if any (`force` while loading must finish).
void ProceduralTextureUpdateLoad(bool force);
// A procedural material's own copy (the per-renderer copy of Material::CreateInstance), or null
// when the object is no procedural material.
Object* ProceduralMaterialClone(Object& material);
// After the textures re-uploaded for a quality change or a device reset: every procedural
// material shows its textures again (with the same unload and reload flags).
void ProceduralMaterialReloadAll(bool unload, bool reload);
