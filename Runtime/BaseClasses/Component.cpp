#include "Runtime/BaseClasses/Component.h"

#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

Component::Component(MemLabelId label) : EditorExtension(label)
{
}

Component::~Component()
{
}

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Resolve();
}

void Component::SetGameObjectInternal(GameObject* gameObject)
{
    m_GameObject.SetObject(gameObject);
}

bool Component::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Component::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    GetGameObjectPtr();
}

const char* Component::GetName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        return gameObject->GetName();
    return ClassIDToString(GetClassID());
}

void Component::SetName(const char* name)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetName(name);
}

void Component::SendMessageAny(const MessageIdentifier& identifier, MessagePayload& data)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SendMessageAny(identifier, data);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentPtrAtIndex(i) == this)
            return;

    std::string message = std::string("CheckConsistency: GameObject does not reference component ") +
        ClassIDToString(GetClassID()) + ". Fixing.";
    ErrorStringObject(message, gameObject);
    gameObject->AttachComponent(*this);
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // In-memory copies leave the link to the game object alone.
    if (!transfer.IsInMemoryCopy())
        transfer.Transfer(m_GameObject, "m_GameObject", kHiddenField | kStrongReference | kGameObjectLink);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)

// Derived classes run the Component part of their bodies through these.
template void Component::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void Component::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void Component::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void Component::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

Object* Component::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Component>(label);
}

void Component::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Component), sizeof(Component), &Component::CreateInstance);
}

void RegisterClass_Component()
{
    RegisterClassCallbacks(ClassID(Component), &Component::RegisterClassRecord, nullptr, nullptr, nullptr);
}
