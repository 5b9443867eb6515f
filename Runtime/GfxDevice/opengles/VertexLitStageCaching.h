#pragma once
// The vertex-lit render loop's stage-caching flag. While it is on, the loop is the only code
// drawing, so the OpenGL ES 1.1 device may skip re-applying a texture-stage setup equal to the
// last one it applied with the same property sheet. The loop turns it off around anything that
// may draw behind its back (render-queue callbacks) and at the end of its run. The device that
// reads the flag keeps it; the loop above sets it.
//
// Main thread only; a plain process-wide flag.

void BeginVertexLitStageCaching();
void EndVertexLitStageCaching();
bool IsVertexLitStageCachingOn();
