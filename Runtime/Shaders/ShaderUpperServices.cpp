/*
 * Holds the constant-initialised service table, ready before dynamic initialisers run.
 */
#include "Runtime/Shaders/ShaderUpperServices.h"

namespace
{
    constinit ShaderUpperServices gServices;
}

ShaderUpperServices& GetShaderUpperServices()
{
    return gServices;
}
