#pragma once
// MeshRenderer (class 23): draws the mesh its game object's MeshFilter names, one sub-mesh per
// material, through the mesh's vertex buffer.
//
// Under a non-uniformly scaled transform the mesh is drawn from a hidden copy with the scale
// baked into its vertices (so normals stay right with the device's uniform-scale path). The copy
// is rebuilt only when the scale moves by 0.00001 or more in a matrix element or the mesh changes,
// and freed as soon as the scale is uniform again, the mesh loses its CPU vertices, or the
// renderer is deactivated.
//
// The renderer sits in the user list of the mesh it caches, through which the mesh tells it about
// changes and its own destruction.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;
struct BatchedDrawEntry;
struct SubMesh;

class MeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)
public:
    explicit MeshRenderer(MemLabelId label);
    ~MeshRenderer() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void UpdateLocalAABB() override;

    void Render(int subsetIndex, const VertexChannelBindings& bindings) override;
    int GetStaticBatchIndex() const override;
    int GetMeshID() const override;

    void SetMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // Re-resolves the mesh reference; a new mesh moves the user-list membership and drops the
    // static-batch data of the old one.
    void UpdateCachedMesh();
    // The mesh to draw: the cached mesh, or its baked copy under non-uniform scale.
    Mesh* GetMeshForRendering();
    void FreeScaledMesh();
    // The baked copy, when one exists (tests and diagnostics).
    Mesh* GetScaledMesh() const;

    // Draws the queued draws of mesh renderers sharing one pass, walking them once: consecutive
    // parts of one combined mesh become one static batch, consecutive small meshes one dynamic
    // batch; whatever joins nothing is drawn on its own with its own transform. A run stops at a
    // change of transform type, topology, buffer or channels, and before it would pass the
    // device's limits (kStaticBatchIndexCapacity; the dynamic limits below), so the device never
    // refuses an append from here.
    static void RenderMultiple(const BatchedDrawEntry* entries, int count, const VertexChannelBindings& bindings);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

    // Message handling (registered for class 23).
    void OnTransformChanged(int changeFlags);
    void OnMeshBoundsChanged();
    void OnMeshDeleted();
    void OnMeshModified();

private:
    struct ScaledMesh
    {
        Matrix4x4f scaleMatrix;
        Mesh* mesh;
    };

    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_Mesh;
    ScaledMesh* m_ScaledMesh;
    bool m_ScaledMeshDirty;
    bool m_MeshWasModified;
};


// Dynamic batches: at most 300 vertices and 900 vertex-channel elements per mesh, fewer than
// 65536 vertices and at most 32000 indices per batch.
enum
{
    kDynamicBatchMaxMeshVertices = 300,
    kDynamicBatchMaxMeshElements = 900,
    kDynamicBatchMaxVertices = 65536,
    kDynamicBatchMaxIndices = 32000
};

// A mesh may be transformed on the CPU into a dynamic batch: it is not stream-compressed, keeps
// its indices in memory, its vertexCount vertices of the channels stay within the per-mesh limits
// above, and its stored channels are in the layout the batch copies (floats, colour bytes).
bool CanUseDynamicBatching(const Mesh& mesh, std::uint32_t channelMask, std::uint32_t vertexCount);

// The sub-mesh at `index`, clamped to the last one (to 0 when the mesh has none); null without
// sub-meshes.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index);
