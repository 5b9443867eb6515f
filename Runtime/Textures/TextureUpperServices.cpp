/*
 * Keeps one process-wide service table, constant-initialised so static initialisers can fill it.
 */
#include "Runtime/Textures/TextureUpperServices.h"

namespace
{
    constinit TextureUpperServices gServices;
}

TextureUpperServices& GetTextureUpperServices()
{
    return gServices;
}
