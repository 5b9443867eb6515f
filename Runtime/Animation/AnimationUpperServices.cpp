/*
 * Holds the single table, constant-initialised so that registrations during static initialisation
 * can fill it.
 */
#include "Runtime/Animation/AnimationUpperServices.h"

namespace
{
    constinit AnimationUpperServices gServices;
}

AnimationUpperServices& GetAnimationUpperServices()
{
    return gServices;
}
