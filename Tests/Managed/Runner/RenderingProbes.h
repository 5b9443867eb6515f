#pragma once

// Registers the calls of OrvelEngineTests.RenderingProbe (the rendering runner only).
void RegisterRenderingProbes();
