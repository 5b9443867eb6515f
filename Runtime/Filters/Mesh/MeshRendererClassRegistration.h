#pragma once
// The mesh renderer's class-list entry, for the engine's class list below rendering.

// Registers MeshRenderer (class 23) with its code.
void RegisterClass_MeshRenderer();
