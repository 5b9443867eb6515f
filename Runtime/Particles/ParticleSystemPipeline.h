#pragma once
// The steps of the particle update that the component and the frame share: emission, the
// death of a particle with its death sub-emitters, and the renderer's mode. Particle library
// only.

#include <cstddef>

class ParticleSystem;
class ParticleSystemParticles;

struct ParticleSystemPipeline
{
    // Adds count particles born at loop time `time` over a step of dt (rateCount of them spread
    // over the step), stepsLeft sub-steps before the end of the frame.
    static void EmitParticles(ParticleSystem& system, ParticleSystemParticles& ps, float time, float dt, int rateCount, int count, int stepsLeft);
    // Death sub-emitters fire, the last particle takes the slot, count drops by one.
    static void KillParticle(ParticleSystem& system, ParticleSystemParticles& ps, std::size_t index, std::size_t& count);
    static int RenderModeOf(const ParticleSystem& system);
};
