/*
 * Keeps a component's manager registration in step with its enabled flag and active state.
 * Loading, deactivation and SetEnabled all end in UpdateEnabledState, which calls the subclass
 * hooks only on a change. Transfer carries m_Enabled but not m_IsAdded, so AwakeAfterLoad has to
 * run before loaded data affects registration.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"

Behaviour::Behaviour(MemLabelId label) : Component(label), m_Enabled(1), m_IsAdded(false)
{
}

// Deactivate must already have unregistered the component: the subclass part is gone here, so its
// RemoveFromManager can no longer be reached.
Behaviour::~Behaviour()
{
}

void Behaviour::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Passing false leaves m_Enabled untouched, so a later awake can register again.
    UpdateEnabledState(false);
}

void Behaviour::SetEnabled(bool enabled)
{
    const UInt8 value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    UpdateEnabledState(IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    if (shouldBeAdded == m_IsAdded)
        return;
    // Set before the hooks, so a nested call with the same state returns early instead of
    // registering twice.
    m_IsAdded = shouldBeAdded;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kHiddenField | kShowAsCheckBox);
        // Pads after the single byte so that subclass fields start aligned.
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

// Derived classes (the script component) run the Behaviour part of their bodies through these.
template void Behaviour::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Behaviour::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Behaviour::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Behaviour::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

Object* Behaviour::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    return nullptr;
}

void Behaviour::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Behaviour), sizeof(Behaviour), &Behaviour::CreateInstance);
}

void RegisterClass_Behaviour()
{
    // Initialising keeps any manager that a getter already created.
    RegisterClassCallbacks(ClassID(Behaviour), &Behaviour::RegisterClassRecord, &InitializeBehaviourManagers,
        nullptr, &CleanupBehaviourManagers);
}
