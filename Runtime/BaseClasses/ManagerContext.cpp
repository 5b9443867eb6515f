/*
 * Holds the single manager table behind every accessor, along with the class name each slot
 * expects, from which the slots' class IDs are looked up.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
    // Zero-initialised before any code runs: every slot starts empty.
    ManagerContext gManagerContext;

    // Indexed by slot number, so the order has to match the Slot enum: entry 6 is
    // "GraphicsSettings" because kGraphicsSettings is 6.
    const char* const kSlotClassNames[ManagerContext::kManagerCount] =
    {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "GraphicsSettings", "TimeManager", "AnimationManager", "DelayedCallManager", "PhysicsManager",
        "BuildSettings", "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface",
        "NavMeshLayers", "SceneSettings", "RenderSettings", "HaloManager", "LightmapSettings", "NavMeshSettings"
    };
}

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

void SetManagerInContext(int slot, Object* manager)
{
    // An out-of-range slot is ignored; a null manager is accepted and empties the slot.
    if (slot < 0 || slot >= ManagerContext::kManagerCount)
        return;
    gManagerContext.m_Managers[slot] = manager;
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : "";
}

void ManagerContext::InitializeClassIDs()
{
    // Until this runs the IDs are 0 from static initialisation, not -1.
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = -1;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerClassIDs[slot] = StringToClassID(kSlotClassNames[slot]);
}
