#include "Runtime/Particles/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
    const float kTwoPi = 6.2831855f;
    const float kPi = 3.14159274f;

    // Range(min, max) of the module: u·min + (1 − u)·max.
    float Range(XorShiftRandom& random, float lo, float hi)
    {
        const float u = random.GetFloat();
        return u * lo + (1.0f - u) * hi;
    }

    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // A unit disk point: angle, then radius √(1 − u).
    void DiskPoint(XorShiftRandom& random, float& x, float& y)
    {
        const float phi = Range(random, 0.0f, kTwoPi);
        const float rho = std::sqrt(Range(random, 0.0f, 1.0f));
        x = rho * std::cos(phi);
        y = rho * std::sin(phi);
    }

    // A unit rim point.
    void RimPoint(XorShiftRandom& random, float& x, float& y)
    {
        const float phi = Range(random, 0.0f, kTwoPi);
        x = std::cos(phi);
        y = std::sin(phi);
        const float length = std::sqrt(x * x + y * y);
        if (length > 0.00001f)
        {
            x /= length;
            y /= length;
        }
        else
            x = y = 0.0f;
    }

    Vector3f SpherePoint(XorShiftRandom& random)
    {
        const float u1 = random.GetFloat();
        const float z = (1.0f - u1) - u1;
        const float phi = Range(random, 0.0f, kTwoPi);
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return Vector3f(s * std::cos(phi), s * std::sin(phi), z);
    }

}

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Type(kShapeCone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f), m_BoxY(1.0f),
      m_BoxZ(1.0f), m_PlacementMode(0), m_RandomDirection(false), m_ResolvedMesh(nullptr)
{
}

void ShapeModule::CheckConsistency()
{
    m_Type = std::clamp<std::int32_t>(m_Type, 0, kShapeTypeCount - 1);
    m_PlacementMode = std::clamp<std::int32_t>(m_PlacementMode, 0, 2);
    m_Angle = m_Angle < 0.0f ? 0.0f : std::min(m_Angle, 90.0f);
    m_Radius = m_Radius > 0.01f ? m_Radius : 0.01f;
    m_Length = m_Length > 0.0f ? m_Length : 0.0f;
    m_BoxX = m_BoxX > 0.0f ? m_BoxX : 0.0f;
    m_BoxY = m_BoxY > 0.0f ? m_BoxY : 0.0f;
    m_BoxZ = m_BoxZ > 0.0f ? m_BoxZ : 0.0f;
}

bool ShapeModule::Sanitize()
{
    bool replaced = SanitizeStoredFloat(m_Radius, 1.0f);
    replaced |= SanitizeStoredFloat(m_Angle, 25.0f);
    replaced |= SanitizeStoredFloat(m_Length, 5.0f);
    replaced |= SanitizeStoredFloat(m_BoxX, 1.0f);
    replaced |= SanitizeStoredFloat(m_BoxY, 1.0f);
    replaced |= SanitizeStoredFloat(m_BoxZ, 1.0f);
    return replaced;
}

void ShapeModule::ResetSeed(std::uint32_t seed)
{
    m_Random.SetSeed(seed != 0 ? seed : NextParticleSeed());
}

void ShapeModule::AwakeFromLoad(std::uint32_t seed)
{
    BuildMeshCache();
    ResetSeed(seed);
}

void ShapeModule::BuildMeshCache()
{
    Object* mesh = m_Mesh.GetInstanceID() != 0 ? PPtrDereference(m_Mesh.GetInstanceID()) : nullptr;
    m_ResolvedMesh = mesh != nullptr && mesh->IsDerivedFrom(ClassID(Mesh)) ? mesh : nullptr;
}

void ShapeModule::Start(ParticleSystemParticles& ps, const Matrix4x4f& m, const Vector3f& scale, std::size_t fromIndex)
{
    const std::size_t count = ps.array_size();
    if (fromIndex >= count || m_Type == kShapeMesh)
        return;
    const float angle = (m_Angle / 360.0f) * 2.0f * kPi;
    const float sA = std::sin(angle);
    const float cA = std::cos(angle);
    const float R = m_Radius;
    const bool replaceDirection = m_RandomDirection && m_Type != kShapeCone && m_Type != kShapeConeShell;
    const Vector3f translation = m.GetPosition();
    for (std::size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p, d;
        switch (m_Type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
        {
            const Vector3f unit = SpherePoint(m_Random);
            const float k = std::pow(m_Random.GetFloat(), 0.333333343f);
            p = (unit * k) * R;
            if (m_Type == kShapeHemisphere)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeSphereShell:
        case kShapeHemisphereShell:
        {
            p = SpherePoint(m_Random) * R;
            if (m_Type == kShapeHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kShapeCone:
        case kShapeConeShell:
        {
            float x, y;
            if (m_Type == kShapeCone)
                DiskPoint(m_Random, x, y);
            else
                RimPoint(m_Random, x, y);
            p = Vector3f(x * R, y * R, 0.0f);
            float dx = x, dy = y;
            if (m_RandomDirection)
                DiskPoint(m_Random, dx, dy);
            d = Vector3f(dx * sA, dy * sA, cA);
            break;
        }
        case kShapeConeVolume:
        case kShapeConeVolumeShell:
        {
            float x, y;
            if (m_Type == kShapeConeVolume)
                DiskPoint(m_Random, x, y);
            else
                RimPoint(m_Random, x, y);
            d = Vector3f(x * sA, y * sA, cA);
            const Vector3f n = NormalizeOrZero(d);
            const float t = m_Length * m_Random.GetFloat();
            p = Vector3f(x * R + n.x * t, y * R + n.y * t, n.z * t);
            break;
        }
        default:  // box
        {
            const float u1 = m_Random.GetFloat();
            const float u2 = m_Random.GetFloat();
            const float u3 = m_Random.GetFloat();
            p = Vector3f(u1 * (-m_BoxX / 2.0f) + (1.0f - u1) * (m_BoxX / 2.0f), u2 * (-m_BoxY / 2.0f) + (1.0f - u2) * (m_BoxY / 2.0f),
                         u3 * (-m_BoxZ / 2.0f) + (1.0f - u3) * (m_BoxZ / 2.0f));
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        }

        // The shape's point and direction onto the particle.
        if (replaceDirection)
        {
            const float e1 = m_Random.GetFloat();
            const float z = (1.0f - e1) - e1;
            const float phi = Range(m_Random, 0.0f, kTwoPi);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            d = Vector3f(r * std::cos(phi), r * std::sin(phi), z);
        }
        d = NormalizeOrZero(d);
        p = Scale(p, scale);
        const Vector3f q = m.MultiplyPoint3(p) - translation;
        ps.position[i] += q;
        const float speed = Magnitude(ps.velocity[i]);
        ps.velocity[i] = m.MultiplyVector3(d * speed);
        if (ps.usesAxisOfRotation)
        {
            Vector3f a = Cross(Vector3f(0.0f, 0.0f, 1.0f), d);
            if (double(SqrMagnitude(a)) <= 0.01)
                a = Cross(Vector3f(0.0f, 0.0f, 1.0f), q);
            if (double(SqrMagnitude(a)) <= 0.01)
                a = Vector3f(0.0f, 1.0f, 0.0f);
            ps.axisOfRotation[i] = a / Magnitude(a);
        }
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float g, float h) const
{
    const float R = m_Radius;
    const float angle = (m_Angle / 360.0f) * 2.0f * kPi;
    const float sA = std::sin(angle);
    const float cA = std::cos(angle);
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    switch (m_Type)
    {
    case kShapeSphere:
    case kShapeSphereShell: lo = Vector3f(-R, -R, -R); hi = Vector3f(R, R, R); break;
    case kShapeHemisphere:
    case kShapeHemisphereShell: lo = Vector3f(-R, -R, 0.0f); hi = Vector3f(R, R, R); break;
    case kShapeCone:
    case kShapeConeShell: lo = Vector3f(-R, -R, 0.0f); hi = Vector3f(R, R, 0.0f); break;
    case kShapeBox:
        lo = Vector3f(-m_BoxX * 0.5f, -m_BoxY * 0.5f, -m_BoxZ * 0.5f);
        hi = Vector3f(m_BoxX * 0.5f, m_BoxY * 0.5f, m_BoxZ * 0.5f);
        break;
    case kShapeConeVolume:
    case kShapeConeVolumeShell:
    {
        const float c = R + m_Length * sA;
        lo = Vector3f(-c, -c, 0.0f);
        hi = Vector3f(c, c, m_Length * cA);
        break;
    }
    default: break;  // a mesh shape without sampling starts particles at the emitter
    }
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);
    // A negative scale turns the box inside out: order its corners again.
    for (int k = 0; k < 3; ++k)
        if (lo[k] > hi[k])
            std::swap(lo[k], hi[k]);

    Vector3f dmin, dmax;
    const bool replaced = m_RandomDirection && m_Type != kShapeCone && m_Type != kShapeConeShell;
    if (replaced)
    {
        dmin = Vector3f(-1.0f, -1.0f, -1.0f);
        dmax = Vector3f(1.0f, 1.0f, 1.0f);
        g = std::fabs(g);
        h = std::fabs(h);
    }
    else
        switch (m_Type)
        {
        case kShapeCone:
        case kShapeConeShell:
        case kShapeConeVolume:
        case kShapeConeVolumeShell: dmin = Vector3f(-sA, -sA, 0.0f); dmax = Vector3f(sA, sA, 1.0f); break;
        case kShapeHemisphere:
        case kShapeHemisphereShell: dmin = Vector3f(-1.0f, -1.0f, 0.0f); dmax = Vector3f(1.0f, 1.0f, 1.0f); break;
        case kShapeBox: dmin = Vector3f(0.0f, 0.0f, 0.0f); dmax = Vector3f(0.0f, 0.0f, 1.0f); break;
        default: dmin = Vector3f(-1.0f, -1.0f, -1.0f); dmax = Vector3f(1.0f, 1.0f, 1.0f); break;
        }
    // A particle starts anywhere in the shape box and travels s × d with s between the two
    // distances and d in the direction box: the box grows by the extremes of those products on
    // each side. (Growing only the far side by the far distance, and the origin by the near one,
    // misses particles of a negative start speed that start away from the origin.)
    for (int k = 0; k < 3; ++k)
    {
        const float products[4] = {dmin[k] * g, dmin[k] * h, dmax[k] * g, dmax[k] * h};
        const float lowest = std::min({0.0f, products[0], products[1], products[2], products[3]});
        const float highest = std::max({0.0f, products[0], products[1], products[2], products[3]});
        outMin[k] = lo[k] + lowest;
        outMax[k] = hi[k] + highest;
    }
}
