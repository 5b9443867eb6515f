#pragma once
// An object drawn outside the renderer scene: registered with the camera registry under a render
// queue, it is called when a camera's render loop reaches that queue (queues from 5000 on never
// run). The halo manager is the engine's implementer.

class Renderable
{
public:
    virtual ~Renderable() = default;
    // Draws for the current camera; `replacementShader` tells that the camera renders with one.
    virtual void RenderRenderable(bool replacementShader) = 0;
};
