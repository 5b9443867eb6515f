/*
 * Keeps one callback table, constant-initialised so that registrations run during static
 * initialisation find it ready.
 */
#include "Runtime/Physics/PhysicsUpperServices.h"

namespace
{
    constinit PhysicsUpperServices gServices;
}

PhysicsUpperServices& GetPhysicsUpperServices()
{
    return gServices;
}
