#pragma once

// Engine start-up as far as physics needs it, once per process: the object model and the class
// list, the physics classes registered with their code, then the class initialisers (which start
// the kit) and the message handlers. Shared by the physics tests and benchmarks.
//
// The engine's class list registers the physics classes without code while their registration is
// not in it; the physics registrations then replace those records, and the "already registered"
// notes that causes are swallowed.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace PhysicsStartup
{
    inline void SwallowLog(const char*, const char*, LogType) {}

    inline void EnsurePhysicsEngine()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        Thread::RecordMainThread();
        InitializeObjectRegistry();
        RegisterAllClasses();
        const LogEntryHandler previous = GetLogCallback();
        SetLogCallback(&SwallowLog, true);
        RegisterClass_Rigidbody();
        RegisterClass_PhysicsManager();
        RegisterClass_Collider();
        RegisterClass_BoxCollider();
        RegisterClass_PhysicMaterial();
        RegisterClass_SphereCollider();
        RegisterClass_CapsuleCollider();
        SetLogCallback(previous, false);
        InitializeClassRegistry();
        GetManagerContext().InitializeClassIDs();
        AssignMessageIDs();
        CallClassInitializers();
        CallClassPostInitializers();
        ResolveMessageHandlers();
    }
}
