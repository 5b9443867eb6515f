/*
 * Holds the one constant-initialized table, ready before any dynamic initializer registers.
 */
#include "Runtime/Filters/Misc/FontUpperServices.h"

namespace
{
    constinit FontUpperServices gServices;
}

FontUpperServices& GetFontUpperServices()
{
    return gServices;
}
