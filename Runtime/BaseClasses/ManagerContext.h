/*
 * Gives engine code typed access to shared managers without including the managers' own headers.
 * SetManagerInContext stores an Object pointer under a slot number, and the inline getters read
 * that slot and cast the pointer to the type their name promises. The table is global state, so a
 * getter returns whatever was stored last, and null while the slot is empty. Slots without a typed
 * getter, such as kTagManager, are reached by number.
 */
#pragma once

// The manager context: one process-wide table of 22 manager slots, from which the whole engine
// fetches its managers by slot number. Slots 0-16 hold the global managers, 17-21 the managers
// of the current scene. A manager that is destroyed clears its own slot.

#include "Runtime/BaseClasses/BaseObject.h"

// Declarations are enough here because the getters only pass pointers through; code that uses a
// manager's members needs that manager's own header.
class PlayerSettings;
class InputManager;
class AudioManager;
class ScriptMapper;
class MonoManager;
class ScriptingManager;
class TimeManager;
class AnimationManager;
class DelayedCallManager;
class PhysicsManager;
class BuildSettings;
class QualitySettings;
class ResourceManager;
class NetworkManager;
class NavMeshLayers;
class SceneSettings;
class RenderSettings;
class HaloManager;
class LightmapSettings;

struct ManagerContext
{
    // The numbers index both arrays below and the class name table in the source file, so a slot
    // that is added or moved must change in all of them together.
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kAnimationManager = 8,
        kDelayedCallManager = 9,
        kPhysicsManager = 10,
        kBuildSettings = 11,
        kQualitySettings = 12,
        kResourceManager = 13,
        kNetworkManager = 14,
        kMasterServerInterface = 15,
        kNavMeshLayers = 16,
        kSceneSettings = 17,
        kRenderSettings = 18,
        kHaloManager = 19,
        kLightmapSettings = 20,
        kNavMeshSettings = 21,
        // Equal to the first scene slot, so a loop from 0 up to this count covers exactly the
        // global managers, and one from here to kManagerCount covers the scene's.
        kGlobalManagerCount = 17,
        kManagerCount = 22
    };

    // Null marks an empty slot. Storing a pointer overwrites the previous one without deleting it.
    Object* m_Managers[kManagerCount];
    // Parallel to m_Managers: the same index describes the same slot. Meaningful only after
    // InitializeClassIDs, which looks names up and so needs the classes to be registered first.
    SInt32 m_ManagerClassIDs[kManagerCount];

    // All 22 class IDs to -1, then to the registered ID of each slot's class name.
    void InitializeClassIDs();
    // The class name expected in a slot.
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();

// Plain array reads: the slot numbers are the constants above.
inline Object* GetManagerFromContext(int slot) { return GetManagerContext().m_Managers[slot]; }
// The three readers do the same thing and differ only in name. None checks the range, unlike
// SetManagerInContext, so the slot must lie between 0 and 21.
inline Object* GetManagerPtrFromContext(int slot) { return GetManagerContext().m_Managers[slot]; }
inline Object* GetGameManagerIfExists(int slot) { return GetManagerContext().m_Managers[slot]; }
void SetManagerInContext(int slot, Object* manager);

namespace ManagerContextDetail
{
    // Managers derive from Object alone, so the slot's pointer is the manager's address.
    template<class T>
    inline T* ManagerInSlot(int slot) { return reinterpret_cast<T*>(GetManagerFromContext(slot)); }
}

// The cast is a reinterpret_cast because the manager types are incomplete here and a static_cast
// from Object would not compile. It performs no check or address adjustment: the slot must hold an
// object of the named type, and an empty slot still yields null.
inline PlayerSettings* GetPlayerSettings() { return ManagerContextDetail::ManagerInSlot<PlayerSettings>(ManagerContext::kPlayerSettings); }
inline InputManager* GetInputManager() { return ManagerContextDetail::ManagerInSlot<InputManager>(ManagerContext::kInputManager); }
inline AudioManager* GetAudioManager() { return ManagerContextDetail::ManagerInSlot<AudioManager>(ManagerContext::kAudioManager); }
inline ScriptMapper* GetScriptMapper() { return ManagerContextDetail::ManagerInSlot<ScriptMapper>(ManagerContext::kScriptMapper); }
inline MonoManager* GetMonoManager() { return ManagerContextDetail::ManagerInSlot<MonoManager>(ManagerContext::kMonoManager); }
// Reads the same slot as GetMonoManager, so both return one address under two types.
inline ScriptingManager* GetScriptingManager() { return ManagerContextDetail::ManagerInSlot<ScriptingManager>(ManagerContext::kMonoManager); }
inline TimeManager* GetTimeManager() { return ManagerContextDetail::ManagerInSlot<TimeManager>(ManagerContext::kTimeManager); }
inline AnimationManager* GetAnimationManager() { return ManagerContextDetail::ManagerInSlot<AnimationManager>(ManagerContext::kAnimationManager); }
inline DelayedCallManager* GetDelayedCallManager() { return ManagerContextDetail::ManagerInSlot<DelayedCallManager>(ManagerContext::kDelayedCallManager); }
inline PhysicsManager* GetPhysicsManager() { return ManagerContextDetail::ManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager); }
inline BuildSettings* GetBuildSettings() { return ManagerContextDetail::ManagerInSlot<BuildSettings>(ManagerContext::kBuildSettings); }
inline QualitySettings* GetQualitySettings() { return ManagerContextDetail::ManagerInSlot<QualitySettings>(ManagerContext::kQualitySettings); }
inline ResourceManager* GetResourceManager() { return ManagerContextDetail::ManagerInSlot<ResourceManager>(ManagerContext::kResourceManager); }
inline NetworkManager* GetNetworkManager() { return ManagerContextDetail::ManagerInSlot<NetworkManager>(ManagerContext::kNetworkManager); }
inline NavMeshLayers* GetNavMeshLayers() { return ManagerContextDetail::ManagerInSlot<NavMeshLayers>(ManagerContext::kNavMeshLayers); }
inline SceneSettings* GetSceneSettings() { return ManagerContextDetail::ManagerInSlot<SceneSettings>(ManagerContext::kSceneSettings); }
inline RenderSettings* GetRenderSettings() { return ManagerContextDetail::ManagerInSlot<RenderSettings>(ManagerContext::kRenderSettings); }
inline HaloManager* GetHaloManager() { return ManagerContextDetail::ManagerInSlot<HaloManager>(ManagerContext::kHaloManager); }
inline LightmapSettings* GetLightmapSettings() { return ManagerContextDetail::ManagerInSlot<LightmapSettings>(ManagerContext::kLightmapSettings); }
