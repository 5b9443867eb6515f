#pragma once

// Contact, trigger and joint-break messages. The kit's reports are copied into flat records while
// the main scene fetches a step's results; after the step (when the transforms hold the new
// poses) PhysicsManager::DispatchMessages turns them into "OnTrigger*", "OnCollision*" and
// "OnJointBreak" messages to the game objects involved, and empties the record vectors.
//
// A collision message's parameter is its ContactRecord (kind 100004), with flip telling the
// receiver's side; the scripting host makes the managed collision from it only for a script
// method that takes one. While messages run, objects can only be destroyed the deferred way, so
// every pointer a record holds stays valid until the dispatch is over.

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Vector3.h"
#include "External/PhysX/NxPhysics.h"

class Collider;
class Rigidbody;

struct TriggerRecord
{
    UInt32 status;  // the kit's 1 enter, 2 leave, 4 stay
    Collider* trigger;
    Collider* other;
};

struct ContactPointRecord
{
    Collider* collider0;  // null when the kit marked the shape deleted
    Collider* collider1;
    Vector3f point;
    Vector3f normal;  // from side 1 towards side 0
};

struct ContactRecord
{
    UInt32 events;  // 2 touch started, 4 touch ended, 8 touching
    UInt8 flip;     // the receiving side, set before each send
    Rigidbody* body[2];
    Collider* collider[2];  // each actor's first shape's collider, null without shapes
    Vector3f normalForceSum;
    Vector3f frictionForceSum;
    Vector3f relativeVelocity;  // velocity of actor 0 minus that of actor 1, before the solver
    const ContactPointRecord* points;
    UInt32 pointCount;
    // Where the points start in the manager's flat point list (points is set at dispatch).
    UInt32 firstPoint;
};

struct JointBreakRecord
{
    float impulse;
    SInt32 jointInstanceID;  // 0 when the kit joint had no component
};

// The records of one main scene's step, owned by the physics manager.
struct PhysicsMessageRecords
{
    std::vector<TriggerRecord> triggers;
    std::vector<ContactRecord> contacts;
    std::vector<ContactPointRecord> contactPoints;
    std::vector<JointBreakRecord> jointBreaks;
};

class TriggerMessage : public NxUserTriggerReport
{
public:
    explicit TriggerMessage(PhysicsMessageRecords& records) : m_Records(&records) {}
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) override;

private:
    PhysicsMessageRecords* m_Records;
};

class ContactMessage : public NxUserContactReport
{
public:
    explicit ContactMessage(PhysicsMessageRecords& records) : m_Records(&records) {}
    void onContactNotify(NxContactPair& pair, NxU32 events) override;

private:
    PhysicsMessageRecords* m_Records;
};

class BrokenJointMessage : public NxUserNotify
{
public:
    explicit BrokenJointMessage(PhysicsMessageRecords& records) : m_Records(&records) {}
    bool onJointBreak(NxReal breakingImpulse, NxJoint& brokenJoint) override;

private:
    PhysicsMessageRecords* m_Records;
};

// Sends the records' messages and empties them (PhysicsManager::DispatchMessages).
void DispatchPhysicsMessages(PhysicsMessageRecords& records);
