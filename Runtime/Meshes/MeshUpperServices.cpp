/*
 * Holds the service table, constant-initialised so that start-up registrations find it ready.
 */
#include "Runtime/Meshes/MeshUpperServices.h"

namespace
{
    constinit MeshUpperServices gServices;
}

MeshUpperServices& GetMeshUpperServices()
{
    return gServices;
}
