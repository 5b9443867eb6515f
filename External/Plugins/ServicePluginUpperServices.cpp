/*
 * Holds the process's one table of shell callbacks, constant-initialised so that a registration
 * made during static start-up isn't overwritten later.
 */
#include "External/Plugins/ServicePluginUpperServices.h"

namespace
{
    constinit ServicePluginUpperServices gServices;
}

ServicePluginUpperServices& GetServicePluginUpperServices()
{
    return gServices;
}
