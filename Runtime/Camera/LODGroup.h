#pragma once
// LODGroup (class 205): groups the renderers of one object into up to eight levels of detail, each
// with the screen-relative height below which the next level takes over.
//
// While registered the group claims the renderers its levels list: each claimed renderer points
// back at the group, and its scene node carries the group's manager index and the bits of the
// levels listing it, which culling tests against the manager's active masks. A renderer listed by
// two groups stays with the first to register (with a warning). A disabled group keeps its claims
// but parks them at the reserved index 0, whose mask is always 0, so they are never drawn.
//
// The record the manager selects with (world reference point and size, thresholds) is derived
// from the transform and refreshed on "OnTransformChanged": a scale change recomputes the
// thresholds, a move only the reference point. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class Renderer;

class LODGroup : public Component
{
    DECLARE_OBJECT_CLASS(LODGroup, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct LODRenderer
    {
        PPtr<Renderer> renderer;

        static const char* GetTypeString() { return "LODRenderer"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct LOD
    {
        float screenRelativeHeight = 0.0f;
        std::vector<LODRenderer> renderers;

        static const char* GetTypeString() { return "LOD"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    explicit LODGroup(MemLabelId label);
    ~LODGroup() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CallScriptReset() override;
    void Deactivate(DeactivateOperation operation) override;

    void Register();
    void Unregister();
    void RegisterRenderers();
    void ClearRenderers();

    // -1 unregistered, 0 registered while disabled, else the manager slot.
    int GetLODGroupIndex() const { return m_LODGroupIndex; }
    // Also rewrites the index in the scene nodes of every claimed renderer.
    void SetLODGroupIndex(int index);
    // The largest absolute component of the transform's lossy world scale.
    float GetWorldSpaceScale() const;
    Vector3f GetWorldReferencePoint() const;
    // The group's manager index, and the bits of the levels listing the renderer.
    void GetLODGroupIndexAndMask(const Renderer& renderer, int& outIndex, std::uint32_t& outMask) const;
    // Called when a claimed renderer is destroyed.
    void RemoveFromCachedRenderers(Renderer& renderer);
    void OnTransformChanged(int changeFlags);

    // Editing (scripts, tests): each change re-registers a registered group.
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(const std::vector<LOD>& lods);
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height);
    const dynamic_array<Renderer*>& GetCachedRenderers() const { return m_CachedRenderers; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    // Unregisters and registers again when registered (after an edit).
    void Refresh();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    std::vector<LOD> m_LODs;
    std::int32_t m_LODGroupIndex;
    bool m_Enabled;
    float m_ScreenRelativeTransitionHeight;
    dynamic_array<Renderer*> m_CachedRenderers;
};
