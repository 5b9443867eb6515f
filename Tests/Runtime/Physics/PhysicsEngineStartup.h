#pragma once

// Engine start-up as far as physics needs it, once per process: the object model and the class
// list (the physics classes register with their code, which these programs link), then the class
// initialisers (which start the kit) and the message handlers. Shared by the physics tests and
// benchmarks.

#include "Tests/Common/EngineClasses.h"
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

namespace PhysicsStartup
{
    inline void EnsurePhysicsEngine() { StartEngineClassesOnce(); }
}
