/*
 * Holds the one shared current-camera table, constant-initialised so that registrations during
 * static start-up find it ready.
 */
#include "Runtime/Textures/CurrentCameraView.h"

namespace
{
    constinit CurrentCameraServices gServices;
}

CurrentCameraServices& GetCurrentCameraServices()
{
    return gServices;
}
