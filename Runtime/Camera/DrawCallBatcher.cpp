#include "Runtime/Camera/DrawCallBatcher.h"

#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Particles/ParticleUpperServices.h"

namespace
{
    // Mesh renderers and particle renderers (whose group draw the particle renderer library fills)
    // have a group draw.
    bool KindCanBeBatched(int rendererType)
    {
        return rendererType == kRendererMesh ||
            (rendererType == kRendererParticle && PARTICLE_UPPER_SERVICE(renderBatch) != nullptr);
    }
}

DrawCallBatcher::DrawCallBatcher() : m_Entries(kMemDynamicArray), m_Bindings(nullptr), m_RendererType(0)
{
    m_Entries.reserve(kInitialCapacity);
}

void DrawCallBatcher::Add(BaseRenderer& renderer, int subsetIndex, const VertexChannelBindings& bindings,
    const Matrix4x4f& matrix, int transformType)
{
    const std::uint8_t type = renderer.GetRendererType();
    if (&bindings != m_Bindings || type != m_RendererType)
    {
        Flush();
        m_Bindings = &bindings;
        m_RendererType = type;
    }

    GfxDevice& device = *GetGfxDevice();
    const bool canQueue = !device.AnyTexGenNeedsPosition() && !device.AnyTexGenNeedsNormal() &&
        (bindings.GetTargetMask() & (1u << kVertexInputVertex)) != 0 && KindCanBeBatched(type);
    if (!canQueue)
    {
        // Whatever is queued was asked for first: draw it before this one, so that order (which
        // decides blending in transparent queues) is kept.
        Flush();
        SetModelTransform(matrix, transformType);
        renderer.Render(subsetIndex, bindings);
        return;
    }

    BatchedDrawEntry& entry = *m_Entries.push_back_uninitialized();
    entry.matrix = matrix;
    entry.renderer = &renderer;
    entry.subsetIndex = subsetIndex;
    entry.transformType = transformType;
}

void DrawCallBatcher::Flush()
{
    if (m_Entries.size() == 1)
    {
        const BatchedDrawEntry& entry = m_Entries[0];
        SetModelTransform(entry.matrix, entry.transformType);
        entry.renderer->Render(entry.subsetIndex, *m_Bindings);
    }
    else if (m_Entries.size() > 1 && m_RendererType == kRendererMesh)
    {
        MeshRenderer::RenderMultiple(m_Entries.data(), int(m_Entries.size()), *m_Bindings);
    }
    else if (m_Entries.size() > 1 && m_RendererType == kRendererParticle)
    {
        // Particle quads are written in camera space; the entries' matrices are not used.
        if (auto renderBatch = PARTICLE_UPPER_SERVICE(renderBatch))
            renderBatch(m_Entries.data(), int(m_Entries.size()), *m_Bindings);
    }
    m_Entries.clear();
    m_Bindings = nullptr;
    m_RendererType = 0;
}
