/*
 * Brings stored collision settings into a usable state in two passes: Sanitize deals with
 * non-finite floats, CheckConsistency with finite ones out of range.
 */
#include "Runtime/Particles/CollisionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
    // NaN fails both comparisons and comes back unchanged, so it has to be replaced beforehand.
    float Clamp01Upper(float value, float upper) { return value < 0.0f ? 0.0f : std::min(value, upper); }

}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), m_Type(kCollisionPlanes), m_Dampen(0.0f), m_Bounce(1.0f), m_EnergyLossOnCollision(0.0f),
      m_MinKillSpeed(0.0f), m_ParticleRadius(0.01f), m_Quality(0), m_VoxelSize(0.5f), m_CollisionMessages(false)
{
}

void CollisionModule::CheckConsistency()
{
    m_Dampen = Clamp01Upper(m_Dampen, 1.0f);
    // Bounce may reach 2, unlike the other two factors: 3 becomes 2 and -1 becomes 0.
    m_Bounce = Clamp01Upper(m_Bounce, 2.0f);
    m_EnergyLossOnCollision = Clamp01Upper(m_EnergyLossOnCollision, 1.0f);
    m_ParticleRadius = std::max(0.01f, m_ParticleRadius);
}

bool CollisionModule::Sanitize()
{
    bool replaced = SanitizeStoredFloat(m_Dampen, 0.0f);
    // The non-short-circuiting |= makes each field get its turn even after one was replaced.
    replaced |= SanitizeStoredFloat(m_Bounce, 1.0f);
    replaced |= SanitizeStoredFloat(m_EnergyLossOnCollision, 0.0f);
    replaced |= SanitizeStoredFloat(m_MinKillSpeed, 0.0f);
    replaced |= SanitizeStoredFloat(m_ParticleRadius, 0.01f);
    replaced |= SanitizeStoredFloat(m_VoxelSize, 0.5f);
    return replaced;
}
