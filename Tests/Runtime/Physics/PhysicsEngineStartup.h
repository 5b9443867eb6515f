#pragma once

// Engine start-up as far as physics needs it, once per process: the object model and the class
// list (the physics classes register with their code, which these programs link), then the class
// initialisers (which start the kit) and the message handlers. Shared by the physics tests and
// benchmarks.

#include "Tests/Common/EngineClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Threads/Thread.h"

namespace PhysicsStartup
{
    // A component that hands every physics message it receives to the hook (tests and
    // benchmarks record with it); a class ID no engine class uses.
    const int kRecorderClassID = 217;
    inline void (*&MessageHook())(Object* receiver, int messageID, MessagePayload& data)
    {
        static void (*hook)(Object*, int, MessagePayload&) = nullptr;
        return hook;
    }

    class MessageRecorder : public Component
    {
    public:
        explicit MessageRecorder(MemLabelId label) : Component(label) {}
        int GetClassID() const override { return kRecorderClassID; }
    };

    inline Object* CreateMessageRecorder(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<MessageRecorder>(label);
    }

    inline void ForwardMessage(Object* receiver, int messageID, MessagePayload& data)
    {
        if (MessageHook() != nullptr)
            MessageHook()(receiver, messageID, data);
    }

    inline void RegisterRecorderClass()
    {
        RegisterClass(kRecorderClassID, ClassID(Component), "PhysicsMessageRecorder", (int)sizeof(MessageRecorder),
            &CreateMessageRecorder, false);
    }

    inline void InitializeRecorderClass()
    {
        for (const MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay})
            RegisterMessageHandler(kRecorderClassID, *message, &ForwardMessage, ClassID(Collider));
        for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
            RegisterMessageHandler(kRecorderClassID, *message, &ForwardMessage, kMessageKindCollision);
    }

    inline void RegisterRecorderCallbacks()
    {
        RegisterClassCallbacks(kRecorderClassID, &RegisterRecorderClass, &InitializeRecorderClass, nullptr, nullptr);
    }

    inline void EnsurePhysicsEngine() { StartEngineClassesOnce(&RegisterRecorderCallbacks); }
}
