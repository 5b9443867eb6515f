/*
 * Keeps one constant-initialized table for the whole program, so registrations during static
 * initialization can fill it.
 */
#include "Runtime/Particles/ParticleUpperServices.h"

namespace
{
    constinit ParticleUpperServices gServices;
}

ParticleUpperServices& GetParticleUpperServices()
{
    return gServices;
}
