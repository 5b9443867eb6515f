#pragma once
// Registration of the particle system and particle renderer classes with their code.

void RegisterClass_ParticleSystem();
void RegisterClass_ParticleSystemRenderer();
