#pragma once
// The scene's navigation settings (a level manager, context slot 21): the reference to the
// scene's NavMesh asset, handed to the navigation manager after the scene loads. Registering the
// class also creates the navigation manager (its initialise callback) and destroys it (clean-up).

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMeshSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit NavMeshSettings(MemLabelId label) : LevelGameManager(label) {}
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    SInt32 GetNavMeshInstanceID() const { return m_NavMesh.GetInstanceID(); }
    void SetNavMeshInstanceID(SInt32 instanceID) { m_NavMesh.SetInstanceID(instanceID); }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    PPtr<Object> m_NavMesh;  // a NavMesh asset
};

void RegisterClass_NavMeshSettings();
