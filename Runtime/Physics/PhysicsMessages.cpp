/*
 * Copies the kit's trigger, contact and joint-break reports into flat records and later turns
 * those records into messages to game objects. The three report classes append to one
 * PhysicsMessageRecords, and DispatchPhysicsMessages drains it in a fixed order: triggers,
 * contacts, joint breaks. Contacts share one vector of points and address it by index until
 * dispatch, when the indices become pointers. Joint breaks are kept by instance ID, and their
 * components are destroyed as they are dispatched.
 */
#include "Runtime/Physics/PhysicsMessages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsConversions.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
    Collider* FirstCollider(const NxActor* actor)
    {
        return actor != nullptr && actor->getNbShapes() > 0 ? Collider::OfShape(actor->getShapes()[0]) : nullptr;
    }

    // A null receiver is skipped here, so callers can pass on what GameObjectOf returns for a
    // missing component without testing it.
    void SendToObject(GameObject* gameObject, const MessageIdentifier& message, MessagePayload payload)
    {
        if (gameObject != nullptr)
            gameObject->SendMessageAny(message, payload);
    }

    GameObject* GameObjectOf(Component* component) { return component != nullptr ? component->GetGameObjectPtr() : nullptr; }

    // One overlap makes two to four sends. For a trigger on a child object of body B and a
    // bodiless collider C, the child hears about C, C's object hears about the trigger, and B's
    // object hears about C as well.
    void DispatchTrigger(const TriggerRecord& record)
    {
        const MessageIdentifier& message = record.status == NX_TRIGGER_STATUS_LEAVE   ? kOnTriggerExit
                                           : record.status == NX_TRIGGER_STATUS_ENTER ? kOnTriggerEnter
                                                                                      : kOnTriggerStay;
        Collider* trigger = record.trigger;
        Collider* other = record.other;
        if (trigger == nullptr || other == nullptr)
            return;
        const MessagePayload toTrigger = MessagePayload::FromObject(ClassID(Collider), other);
        const MessagePayload toOther = MessagePayload::FromObject(ClassID(Collider), trigger);
        Rigidbody* otherBody = other->GetRigidbody();
        Rigidbody* triggerBody = trigger->GetRigidbody();
        // The trigger's own object, then the other side's body (or the other collider's object).
        SendToObject(GameObjectOf(trigger), message, toTrigger);
        SendToObject(otherBody != nullptr ? GameObjectOf(otherBody) : GameObjectOf(other), message, toOther);
        // A trigger on a child of a body hears it on its own object as well.
        if (otherBody != nullptr && GameObjectOf(otherBody) != GameObjectOf(other) && other->GetIsTrigger())
            SendToObject(GameObjectOf(other), message, toOther);
        // The body holding the trigger hears it too.
        if (triggerBody != nullptr && GameObjectOf(triggerBody) != GameObjectOf(trigger))
            SendToObject(GameObjectOf(triggerBody), message, toTrigger);
    }

    // Both sides get a pointer to the same record, and flip is rewritten between the two sends, so
    // a receiver must read its side during its own call.
    void DispatchContact(ContactRecord& record, const MessageIdentifier& message)
    {
        for (int side = 0; side < 2; ++side)
        {
            record.flip = (UInt8)side;
            GameObject* receiver = record.body[side] != nullptr ? GameObjectOf(record.body[side]) : GameObjectOf(record.collider[side]);
            MessagePayload payload;
            payload.kind = kMessageKindCollision;
            payload.data = (std::intptr_t)&record;
            SendToObject(receiver, message, payload);
        }
    }
}

void TriggerMessage::onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status)
{
    m_Records->triggers.push_back(TriggerRecord{(UInt32)status, Collider::OfShape(&triggerShape), Collider::OfShape(&otherShape)});
}

void ContactMessage::onContactNotify(NxContactPair& pair, NxU32 events)
{
    ContactRecord record;
    record.events = events;
    record.flip = 0;
    for (int side = 0; side < 2; ++side)
    {
        // An actor flagged as deleted is treated as null, so its userData and shapes are not read.
        // That side then has neither body nor collider and gets no message.
        NxActor* actor = pair.isDeletedActor[side] ? nullptr : pair.actors[side];
        record.body[side] = actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
        record.collider[side] = FirstCollider(actor);
    }
    record.normalForceSum = FromNx(pair.sumNormalForce);
    record.frictionForceSum = FromNx(pair.sumFrictionForce);
    record.relativeVelocity = FromNx(pair.preSolverVelocity[0] - pair.preSolverVelocity[1]);
    record.points = nullptr;
    // The start is kept as an index because the vector can still reallocate as points are added.
    // With 5 points already stored and two patches of 3 and 1 here, firstPoint is 5 and pointCount
    // becomes 9 - 5 = 4.
    record.firstPoint = (UInt32)m_Records->contactPoints.size();
    const NxContactStream& stream = pair.stream;
    for (NxU32 p = 0; p < stream.pairCount; ++p)
    {
        const NxContactStreamPair& shapes = stream.pairs[p];
        Collider* collider0 = Collider::OfShape(shapes.shapes[0]);
        Collider* collider1 = Collider::OfShape(shapes.shapes[1]);
        for (NxU32 q = 0; q < shapes.patchCount; ++q)
        {
            const NxContactStreamPatch& patch = stream.patches[shapes.firstPatch + q];
            for (NxU32 k = 0; k < patch.pointCount; ++k)
            {
                const NxContactStreamPoint& point = stream.points[patch.firstPoint + k];
                m_Records->contactPoints.push_back(
                    ContactPointRecord{collider0, collider1, FromNx(point.point), FromNx(patch.normal)});
            }
        }
    }
    record.pointCount = (UInt32)m_Records->contactPoints.size() - record.firstPoint;
    m_Records->contacts.push_back(record);
}

bool BrokenJointMessage::onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint)
{
    Object* component = static_cast<Object*>(brokenJoint.userData);
    m_Records->jointBreaks.push_back(JointBreakRecord{breakingImpulse, component != nullptr ? component->GetInstanceID() : 0});
    // The component's ID is already recorded; cutting the link leaves the kit joint without a
    // pointer to a component that the dispatch will destroy.
    brokenJoint.userData = nullptr;
    return true;
}

void DispatchPhysicsMessages(PhysicsMessageRecords& records)
{
    // The earlier state is put back at the end, so a caller that had already forbidden immediate
    // destruction keeps its ban.
    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);

    for (size_t i = 0; i < records.triggers.size(); ++i)
        DispatchTrigger(records.triggers[i]);
    records.triggers.clear();

    // This has to follow the last append, since a later one could move the vector and leave these
    // pointers dangling.
    for (ContactRecord& record : records.contacts)
        record.points = records.contactPoints.data() + record.firstPoint;
    for (size_t i = 0; i < records.contacts.size(); ++i)
    {
        ContactRecord& record = records.contacts[i];
        // The flags are tested independently: events of 10 (2 + 8) sends enter to both sides and
        // then stay to both.
        if (record.events & NX_NOTIFY_ON_START_TOUCH)
            DispatchContact(record, kOnCollisionEnter);
        if (record.events & NX_NOTIFY_ON_END_TOUCH)
            DispatchContact(record, kOnCollisionExit);
        if (record.events & NX_NOTIFY_ON_TOUCH)
            DispatchContact(record, kOnCollisionStay);
    }
    records.contacts.clear();
    records.contactPoints.clear();

    for (size_t i = 0; i < records.jointBreaks.size(); ++i)
    {
        const JointBreakRecord record = records.jointBreaks[i];
        Component* joint = dynamic_cast<Component*>(Object::IDToPointer(record.jointInstanceID));
        GameObject* gameObject = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (gameObject != nullptr && gameObject->IsActive())
            SendToObject(gameObject, kOnJointBreak, MessagePayload::FromFloat(record.impulse));
        // The handlers have run since the first lookup, so the ID is resolved afresh. A joint on
        // an inactive object got no message but is still destroyed here.
        joint = dynamic_cast<Component*>(Object::IDToPointer(record.jointInstanceID));
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            // The ban is lifted for this one destruction and is back before the next joint's
            // handlers run.
            SetImmediateDestroyForbidden(false);
            DestroyObjectWithChecks(joint);
            SetImmediateDestroyForbidden(true);
        }
    }
    records.jointBreaks.clear();

    SetImmediateDestroyForbidden(wasForbidden);
}
