#pragma once

// Component: a piece of a game object (transform, renderer, collider, script, ...). It refers
// back to its game object through a lazy reference, resolved on first use. A component without
// a game object is legal (freshly produced, or removed before destruction); everything that
// needs the game object checks for null.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"

class GameObject;

// Operation codes handed to Component::Deactivate.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 2,
    kWillDestroyGameObjectDeactivate = 3
};

class Component : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Component(MemLabelId label);
    ~Component() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The game object's name; the class name without a game object.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // Added after EditorExtension's operations, in this order.
    virtual UInt32 GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int mask) { (void)mask; }
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation operation) { (void)operation; }

    // Resolves the reference (loading the game object when it is still an instance ID).
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    SInt32 GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // Whether the game object is active in the hierarchy (false without one).
    bool IsActive() const;

    // Delivers the message to the components of the game object; nothing without one.
    void SendMessageAny(const MessageIdentifier& identifier, MessagePayload& data);

    // Set by the game object's component functions and the activation pass.
    void SetGameObjectInternal(GameObject* gameObject);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    mutable LazyPPtr<GameObject> m_GameObject;
};

void RegisterClass_Component();
