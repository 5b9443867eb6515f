#include "Runtime/Particles/ParticleCollisionMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"

bool SendParticleCollisionPair(Component& sender, SInt32 colliderInstanceID)
{
    const SInt32 senderID = sender.GetInstanceID();
    const auto senderAlive = [&sender, senderID] { return Object::IDToPointer(senderID) == &sender; };
    GameObject* own = sender.GetGameObjectPtr();
    Component* body = DynamicCastByClassID<Component>(Object::IDToPointer(colliderInstanceID));
    GameObject* other = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    if (own == nullptr || other == nullptr)
        return true;
    const PPtr<GameObject> otherRef(other);
    MessagePayload toSender = MessagePayload::FromObject(ClassID(GameObject), other);
    own->SendMessageAny(kParticleCollisionEvent, toSender);
    if (!senderAlive())
        return false;
    if (other != otherRef.GetObjectIfLoaded())
        return true;
    MessagePayload toBody = MessagePayload::FromObject(ClassID(GameObject), own);
    other->SendMessageAny(kParticleCollisionEvent, toBody);
    return senderAlive();
}
