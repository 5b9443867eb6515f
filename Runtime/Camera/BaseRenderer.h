#pragma once
// BaseRenderer: what culling, the render loops, the light manager and the shadow code see of a
// drawable. It is the second base of every renderer component (Renderer.h) and of the intermediate
// renderers, so the loops never touch the component's cold fields.
//
// TransformInfo is the renderer's cached world matrix and bounds. Culling copies it whole into each
// visible node (one block copy per visible renderer), so the loops read matrices and bounds from
// the node and never chase the renderer for them. It is refreshed lazily behind the two dirty flags:
// whoever calls UpdateTransformInfo clears both flags afterwards (GetWorldBounds does).
//
// Main thread only; nothing is locked.

#include <cstdint>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Material;
class MaterialPropertyBlock;
class Shader;
template<class T> class PPtr;
class VertexChannelBindings;

// Kinds of renderer the batcher and the loops branch on.
enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererParticle = 8
};

// 112 bytes: the record culling copies into each visible node.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // 1 / uniform scale of the render transform (1 without scale or with non-uniform scale).
    float invScale;
    // Transform scale bits: 0 none, 1 uniform, 2 non-uniform, 4 mirrored.
    std::int32_t transformType;
};

// A lightmap index byte of 255 means none; 254 and 255 are not lightmapped.
enum { kNoLightmapIndex = 255, kFirstUnlightmappedIndex = 254 };

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Slot order of the operations below is part of the design; keep it.
    // Draws one subset (sub-mesh) with the pass's channel bindings.
    virtual void Render(int subsetIndex, const VertexChannelBindings& bindings) = 0;
    // Refreshes TransformInfo; the caller clears both dirty flags afterwards.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisible = true; }
    virtual void RendererBecameInvisible() { m_IsVisible = false; }
    virtual int GetLayer() const = 0;
    // Subtracted from the sort distance by the render-object collection.
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual int GetMeshID() const { return 0; }

    // The world bounds, refreshing the transform information first when either flag is set.
    void GetWorldBounds(AABB& out);

    // -1 for none.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmapIndex ? -1 : int(m_LightmapIndex); }
    // -1 stores none; 0..255 store the value; anything else stores none with an error.
    void SetLightmapIndex(int index);
    bool IsLightmapped() const { return m_LightmapIndex < kFirstUnlightmappedIndex; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmapIndex; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }

    RendererType GetRendererType() const { return RendererType(m_RendererType); }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool on) { m_CastShadows = on; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool on) { m_ReceiveShadows = on; }
    bool IsVisibleInScene() const { return m_IsVisible; }

    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }
    void ClearDirtyFlags() { m_TransformDirty = false; m_BoundsDirty = false; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }

    // The renderer scene's slot of this renderer, rewritten by the scene when it moves nodes.
    virtual void SetSceneHandle(int handle) { (void)handle; }

    // Hands the renderer's own property block to the device for the next draw only (the shared
    // material is never written, so later draws of the material do not inherit the values).
    // False without a block; the render loops flush the batcher when it answers true, so such a
    // renderer is never drawn in a batch.
    bool ApplyCustomProperties(const Material& material, const Shader* shader, int subShaderIndex) const;
    bool HasCustomProperties() const { return m_CustomProperties != nullptr; }

protected:
    Vector4f m_LightmapTilingOffset;
    std::uint8_t m_RendererType;
    std::uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    bool m_IsVisible;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    // Per-renderer overrides; no component operation creates one yet, so it stays null.
    const MaterialPropertyBlock* m_CustomProperties;
};
