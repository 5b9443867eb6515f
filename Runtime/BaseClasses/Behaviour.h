#pragma once

// Behaviour: a component that can be switched on and off. It is registered with its manager
// exactly while m_Enabled is set and its game object is active in the hierarchy; what
// registering means is each subclass's own (AddToManager / RemoveFromManager). Script
// behaviours join the behaviour managers (BehaviourManager.h); cameras, animation, audio and
// GUI elements register with their own subsystems.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/Component.h"

class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Behaviour(MemLabelId label);
    ~Behaviour() override;

    // The Component part, then registration follows the game object's active state.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // Leaves the manager (deactivation and destruction of the component or its game object).
    void Deactivate(DeactivateOperation operation) override;

    // Added after Component's operations, in this order.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // Nothing when the value is current; otherwise stores it and updates the registration.
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // True while registered with the manager.
    bool IsAddedToManager() const { return m_IsAdded; }

    // Registered should be (active && enabled). When that differs from the current state the
    // flag changes first, then AddToManager or RemoveFromManager runs.
    void UpdateEnabledState(bool active);

    // Abstract: the factory produces nothing.
    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    UInt8 m_Enabled;
    bool m_IsAdded;
};

// Class 8's registration, with the behaviour managers' creation and destruction as its
// initialise and clean-up callbacks.
void RegisterClass_Behaviour();
