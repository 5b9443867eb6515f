#pragma once

// Registers the calls of OrvelEngineTests.ShellInputProbe (the rendering runner only: it links the
// shell, whose view, motion sensors and frame step these calls drive).
void RegisterShellInputProbes();
