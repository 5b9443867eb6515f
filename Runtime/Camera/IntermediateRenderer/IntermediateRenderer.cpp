/*
 * Allocates mesh draw requests from one shared block pool and tracks which request draws which
 * mesh. Construction enters a request in the by-mesh index and destruction takes it out, so a mesh
 * being destroyed can find its requests and null their pointers. The last initializer hooks this
 * into the mesh services, so mesh code needs no reference to the cameras.
 */
#include "Runtime/Camera/IntermediateRenderer/IntermediateRenderer.h"
#include "Runtime/Meshes/MeshUpperServices.h"

#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <unordered_map>

namespace
{
MemoryPool& Pool()
{
    static MemoryPool* pool = [] {
        MemoryPool* created = new MemoryPool(true, "IntermediateRenderer", sizeof(MeshIntermediateRenderer), 65536,
            kMemRenderer);
        MemoryPool::RegisterStaticPool(created);
        return created;
    }();
    return *pool;
}

std::size_t gLive = 0;

// Mesh -> the mesh intermediate renderers that draw it.
std::unordered_multimap<const Mesh*, MeshIntermediateRenderer*>& ByMesh()
{
    static std::unordered_multimap<const Mesh*, MeshIntermediateRenderer*> index;
    return index;
}

// Several requests may draw the same mesh, so only the entry holding this renderer is erased, not
// the whole key.
void Unindex(const Mesh* mesh, MeshIntermediateRenderer* renderer)
{
    auto range = ByMesh().equal_range(mesh);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == renderer)
        {
            ByMesh().erase(it);
            return;
        }
}
} // namespace

// Because it is noexcept, a null return makes the new expression skip the constructor and yield
// null, so callers must check the result.
void* IntermediateRenderer::operator new(std::size_t size) noexcept
{
    void* block = Pool().Allocate(size);
    if (block == nullptr)
        return nullptr;
    ++gLive;
    return block;
}

void IntermediateRenderer::operator delete(void* block)
{
    if (block == nullptr)
        return;
    --gLive;
    Pool().Deallocate(block);
}

MeshIntermediateRenderer::MeshIntermediateRenderer(Mesh* mesh) : m_Mesh(mesh)
{
    if (mesh != nullptr)
        ByMesh().emplace(mesh, this);
}

MeshIntermediateRenderer::~MeshIntermediateRenderer()
{
    if (m_Mesh != nullptr)
        Unindex(m_Mesh, this);
}

void MeshIntermediateRenderer::Render(int subsetIndex, const VertexChannelBindings& bindings)
{
    if (m_Mesh != nullptr)
        DrawMesh(bindings, *m_Mesh, subsetIndex);
}

namespace IntermediateRenderers
{
void Clear(dynamic_array<IntermediateRenderer*>& list, std::size_t first)
{
    if (first >= list.size())
        return;
    for (std::size_t i = first; i < list.size(); ++i)
        delete list[i];
    list.resize_uninitialized(first);
}

std::size_t GetLiveCount()
{
    return gLive;
}
} // namespace IntermediateRenderers

void IntermediateRenderersForgetMesh(Mesh& mesh)
{
    auto range = ByMesh().equal_range(&mesh);
    // ForgetMesh only nulls a pointer and leaves the index alone, so the iteration stays valid.
    // The destructors later see null and skip Unindex.
    for (auto it = range.first; it != range.second; ++it)
        it->second->ForgetMesh();
    ByMesh().erase(&mesh);
}

namespace
{
    // A mesh that goes is forgotten by the intermediate renderers drawing it.
    const bool gIntermediateRendererMeshServicesFilled = [] {
        GetMeshUpperServices().forgetIntermediateRenderers = &IntermediateRenderersForgetMesh;
        return true;
    }();
}
