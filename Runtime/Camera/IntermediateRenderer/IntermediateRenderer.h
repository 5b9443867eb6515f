#pragma once
// Intermediate renderers: draw requests that live for one camera render (or one frame) and hold a
// mesh without a component. They sit in plain pointer arrays (a camera's list, the renderer
// scene's global list); clearing a list from an index destroys those entries, whose blocks go back
// to one process-wide block pool ("IntermediateRenderer", made on first use and released with the
// other static pools at shutdown).
//
// A mesh may be destroyed while a request for it is still listed: every mesh intermediate
// renderer is indexed by its mesh, and the mesh's deletion notice makes them forget it, so they
// draw nothing afterwards instead of reading a freed mesh. The index lives here rather than in
// the mesh, which knows nothing of the cameras.
//
// Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Mesh;
class VertexChannelBindings;

class IntermediateRenderer
{
public:
    IntermediateRenderer() = default;
    virtual ~IntermediateRenderer() = default;
    IntermediateRenderer(const IntermediateRenderer&) = delete;
    IntermediateRenderer& operator=(const IntermediateRenderer&) = delete;

    virtual void Render(int subsetIndex, const VertexChannelBindings& bindings) = 0;

    // Blocks come from the process-wide pool (null when none can be had).
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    explicit MeshIntermediateRenderer(Mesh* mesh);
    ~MeshIntermediateRenderer() override;

    // Draws the mesh's sub-mesh; nothing once the mesh is gone.
    void Render(int subsetIndex, const VertexChannelBindings& bindings) override;
    Mesh* GetMesh() const { return m_Mesh; }
    void ForgetMesh() { m_Mesh = nullptr; }

private:
    Mesh* m_Mesh;
};

namespace IntermediateRenderers
{
// Destroys the entries from `first` on and shortens the list to `first`.
void Clear(dynamic_array<IntermediateRenderer*>& list, std::size_t first);
// Live intermediate renderers (diagnostics and tests).
std::size_t GetLiveCount();
} // namespace IntermediateRenderers

// Every intermediate renderer drawing the mesh forgets it (the mesh is going).
void IntermediateRenderersForgetMesh(Mesh& mesh);
