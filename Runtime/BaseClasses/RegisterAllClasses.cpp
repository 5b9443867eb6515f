/*
 * Registers the engine's classes in a fixed order, mixing direct calls for the core's classes with
 * slots that other code may fill. An owner puts its registration function into a slot through
 * SetClassRegistration; RegisterAllClasses then calls it, or registers a record without a factory
 * if the slot is still null. Slots must therefore be filled before RegisterAllClasses runs, since
 * a later change does not affect what it has registered.
 */
#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"

namespace
{
    // Filled by the owners' static initialisers; zero-initialised before any of them runs.
    ClassRegistrationFunction* gClassRegistrations[kClassRegistrationSlotCount];

#define ORVEL_CLASS_REGISTRATION_SLOT_NAME(NAME) #NAME,
    // The three tables expand the same slot list, so one index gives the name, class ID and
    // fallback callback of the same class.
    const char* const kClassRegistrationSlotNames[] = {ORVEL_CLASS_REGISTRATION_SLOTS(ORVEL_CLASS_REGISTRATION_SLOT_NAME)};
#undef ORVEL_CLASS_REGISTRATION_SLOT_NAME

#define ORVEL_CLASS_REGISTRATION_SLOT_ID(NAME) ClassID(NAME),
    const int kClassRegistrationSlotClassIDs[] = {ORVEL_CLASS_REGISTRATION_SLOTS(ORVEL_CLASS_REGISTRATION_SLOT_ID)};
#undef ORVEL_CLASS_REGISTRATION_SLOT_ID

// The class ID is a template argument, so each slot has its own fallback function.
#define ORVEL_CLASS_REGISTRATION_SLOT_WITHOUT_CODE(NAME) &RegisterClassWithoutCode<ClassID(NAME)>,
    ClassCallback* const kClassRegistrationSlotWithoutCode[] = {
        ORVEL_CLASS_REGISTRATION_SLOTS(ORVEL_CLASS_REGISTRATION_SLOT_WITHOUT_CODE)};
#undef ORVEL_CLASS_REGISTRATION_SLOT_WITHOUT_CODE

    // Registers the classes of slots first..last: with their code where the owner filled the
    // slot, otherwise as a record without factory.
    void RegisterClassesOfSlots(int first, int last)
    {
        // Both ends are included: passing the same slot twice registers exactly one class.
        for (int slot = first; slot <= last; ++slot)
        {
            if (gClassRegistrations[slot] != nullptr)
                gClassRegistrations[slot]();
            else
                RegisterClassCallbacks(kClassRegistrationSlotClassIDs[slot], kClassRegistrationSlotWithoutCode[slot],
                    nullptr, nullptr, nullptr);
        }
    }
}

// Returns false and stores nothing when the slot is out of range. Passing null empties the slot,
// which brings back the record without a factory.
bool SetClassRegistration(int slot, ClassRegistrationFunction* registration)
{
    if (slot < 0 || slot >= kClassRegistrationSlotCount)
        return false;
    gClassRegistrations[slot] = registration;
    return true;
}

// Null means either an empty slot or an index out of range.
ClassRegistrationFunction* GetClassRegistration(int slot)
{
    return slot >= 0 && slot < kClassRegistrationSlotCount ? gClassRegistrations[slot] : nullptr;
}

const char* GetClassRegistrationSlotName(int slot)
{
    return slot >= 0 && slot < kClassRegistrationSlotCount ? kClassRegistrationSlotNames[slot] : nullptr;
}

// The core's own classes register plainly; the classes above the core through their slots, in the
// list's order between them.
void RegisterAllClasses()
{
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    // The ranges depend on the order of the slot list: a class inserted between Camera and
    // HaloManager is registered here, while one placed outside all four ranges would not be
    // registered at all.
    RegisterClassesOfSlots(kClassRegistrationSlot_Camera, kClassRegistrationSlot_HaloManager);
    RegisterClass_NamedObject();
    RegisterClassesOfSlots(kClassRegistrationSlot_PhysicMaterial, kClassRegistrationSlot_AnimationManager);
    RegisterClass_TagManager();
    // A range of one slot, because ScriptMapper comes between two core classes.
    RegisterClassesOfSlots(kClassRegistrationSlot_ScriptMapper, kClassRegistrationSlot_ScriptMapper);
    RegisterClass_DelayedCallManager();
    RegisterClassesOfSlots(kClassRegistrationSlot_MonoManager, kClassRegistrationSlot_AssetBundle);
}
