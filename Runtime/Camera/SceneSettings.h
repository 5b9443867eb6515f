#pragma once
// SceneSettings: the level's precomputed occlusion data (a blob of the occlusion kit, the static
// renderers its objects stand for and the portals that gate it), stored with the level. Its class
// registration owns the renderer scene's lifetime. When it is awoken it asks the scene to map the
// blob's objects onto fixed node indices before the next screen camera renders.
//
// Our occlusion layer accepts no blob, so levels read here carry no data and cull by frustum only;
// SetOcclusionData hands the scene any data object (tests stand a double of the kit behind it).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/StoredReference.h"
#include "Runtime/Utilities/dynamic_array.h"

class Renderer;
namespace Umbra { class OcclusionData; }

class SceneSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SceneSettings(MemLabelId label);
    ~SceneSettings() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    const Umbra::OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    // Takes ownership of the data (null frees the current one) and asks for an occlusion setup.
    void SetOcclusionData(Umbra::OcclusionData* data);
    UInt32 GetQueryMode() const { return m_QueryMode; }
    void SetQueryMode(UInt32 mode) { m_QueryMode = mode; }
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    // Portal references (class 41, not registered in this engine: they never resolve).
    const dynamic_array<OcclusionPortalReference>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    Umbra::OcclusionData* m_OcclusionData;
    UInt32 m_QueryMode;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<OcclusionPortalReference> m_PVSPortalsArray;
};
