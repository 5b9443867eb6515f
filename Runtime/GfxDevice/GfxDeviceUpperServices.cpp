/*
 * Holds the one service table, constant-initialized so registrations during static initialization
 * can already fill it.
 */
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

namespace
{
    constinit GfxDeviceUpperServices gServices;
}

GfxDeviceUpperServices& GetGfxDeviceUpperServices()
{
    return gServices;
}
