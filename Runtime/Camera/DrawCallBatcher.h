#pragma once
// The draw-call batcher: the render loops hand it every (renderer, sub-mesh) draw of a pass; it
// queues consecutive draws that can share the pass's set-up and flushes them as a group.
//
// A group holds draws of one renderer kind with one set of channel bindings; a draw with other
// bindings or another kind flushes the group first. A mesh renderer's group goes to
// MeshRenderer::RenderMultiple; a lone queued draw is drawn directly. Draws that cannot be joined
// (texture coordinates generated from positions or normals, bindings without a vertex position,
// renderer kinds without a group draw) are drawn at once.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class VertexChannelBindings;

// One queued draw.
struct BatchedDrawEntry
{
    Matrix4x4f matrix;
    BaseRenderer* renderer;
    std::int32_t subsetIndex;
    std::int32_t transformType;
};

class DrawCallBatcher
{
public:
    enum { kInitialCapacity = 128 };

    DrawCallBatcher();

    void Add(BaseRenderer& renderer, int subsetIndex, const VertexChannelBindings& bindings,
        const Matrix4x4f& matrix, int transformType);
    void Flush();

    std::size_t GetQueuedCount() const { return m_Entries.size(); }

private:
    dynamic_array<BatchedDrawEntry> m_Entries;
    const VertexChannelBindings* m_Bindings;
    std::uint8_t m_RendererType;
};
