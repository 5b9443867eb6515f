#pragma once
// The managed test runner's graphics probes (OrvelEngineTests.GraphicsProbe): the headless 64 x 48
// OpenGL ES 2.0 context with the engine's device on it, and what a test scene needs that no script
// member makes (a material of a shader source, an orthographic camera), a rendered frame and its
// pixels; and meshes loaded from files the data-folder builder wrote.

void RegisterGraphicsProbes();
// Removes the device and the context, when they were made (before the runtime goes down).
void StopGraphicsProbes();
