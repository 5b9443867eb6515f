/*
 * Carries the scene's navigation mesh from the settings object to the navigation manager and ties
 * that manager's lifetime to class registration. InitializeClass fills the manager slot,
 * AwakeAfterLoad passes mesh data and height-mesh record through it, the player-loop step updates
 * whatever the slot holds, and CleanupClass empties it.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

// Either entry point may be unbound, so AwakeAfterLoad tests both before calling them.
ORVEL_ENTRY_POINT_WEAK_BINDING(NavMeshGetNavMeshData);
ORVEL_ENTRY_POINT_WEAK_BINDING(NavMeshGetHeightMeshRecord);

void NavMeshSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The player always runs in play mode: a plain creation (mode 0) has no mesh to hand over.
    if (mode == kDefaultAwakeFromLoad)
        return;
    NavMeshManager* manager = GetNavMeshManagerImplementation();
    if (!manager)
        return;
    Object* navMesh = PPtrDereference(m_NavMesh.GetInstanceID());
    // Failure is passed on too: an unresolved reference or one unbound entry point hands over two
    // nulls, never a mesh without its record lookup.
    if (navMesh && ORVEL_ENTRY_BOUND(NavMeshGetNavMeshData) && ORVEL_ENTRY_BOUND(NavMeshGetHeightMeshRecord))
        manager->LoadNavMesh(NavMeshGetNavMeshData(*navMesh), NavMeshGetHeightMeshRecord(*navMesh));
    else
        manager->LoadNavMesh(nullptr, nullptr);
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The member is a PPtr<Object>, so the serialized type name has to be given explicitly.
    transfer.TransferWithTypeString(m_NavMesh, "m_NavMesh", "PPtr<NavMesh>");
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

Object* NavMeshSettings::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<NavMeshSettings>(label);
}

void NavMeshSettings::RegisterClassRecord()
{
    // The base record must exist before RegisterClassWithBases runs, whichever class registers
    // first.
    if (ClassIDToClassRecord(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(NavMeshSettings), sizeof(NavMeshSettings), &NavMeshSettings::CreateInstance);
}

void NavMeshSettings::InitializeClass()
{
    // A manager already in the slot is kept.
    if (!GetNavMeshManager())
        SetNavMeshManager(ORVEL_NEW(NavMeshManager, kMemNavigation)());
}

void NavMeshSettings::CleanupClass()
{
    NavMeshManager* manager = GetNavMeshManagerImplementation();
    // The slot is emptied before the delete, so a lookup during destruction cannot return the
    // dying manager.
    SetNavMeshManager(nullptr);
    ORVEL_DELETE(manager, kMemNavigation);
}

void RegisterClass_NavMeshSettings()
{
    RegisterClassCallbacks(ClassID(NavMeshSettings), &NavMeshSettings::RegisterClassRecord,
        &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(NavMeshSettings);

namespace
{
    // The navigation manager of its service slot updates each frame before the scripts' Update.
    const bool gNavMeshSettingsPlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopUpdateNavigation, [] {
        // The slot is null before InitializeClass and after CleanupClass, and the step then does
        // nothing.
        if (INavMeshManager* navigation = GetNavMeshManager())
            navigation->Update();
    });
}
