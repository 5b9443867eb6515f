/*
 * Gives newly emitted particles a start offset and a direction from the chosen shape, and works
 * out the box they can reach. For a mesh, AwakeFromLoad binds it and fills the vertex and triangle
 * caches that Start then samples; the other shapes need only the settings. Start draws from the
 * single generator m_Random, so under a fixed seed the number and order of draws decide where each
 * particle goes, and changing either shifts the particles after it. CalculateProceduralBounds
 * mirrors Start's choice of shape and direction, so the two have to change together.
 */
#include "Runtime/Particles/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/LookModules.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Utilities/LogAssert.h"

#include <vector>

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

    // The threshold avoids dividing by a length near zero; callers get a zero vector back and must
    // cope with a direction that points nowhere.
    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // A unit disk point: angle, then radius √(1 − u).
    void DiskPoint(XorShiftRandom& random, float& x, float& y)
    {
        const float phi = Range(random, 0.0f, kTwoPi);
        // The square root evens out the density: area grows with the square of the radius, so a
        // plain uniform radius would crowd points at the centre.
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
        // Cosine and sine give a length of 1 only up to rounding, so the point is put back on the
        // rim.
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
        // Equal steps of height cut equal areas from a sphere, so a uniform z with a uniform angle
        // covers it evenly. For u1 = 0.25, z is 0.5 and the circle there has radius 0.866.
        const float z = (1.0f - u1) - u1;
        const float phi = Range(random, 0.0f, kTwoPi);
        // Rounding could take 1 − z² just below zero at the poles, and the root would then be NaN.
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return Vector3f(s * std::cos(phi), s * std::sin(phi), z);
    }

}

// The radius, angle, length and box defaults are repeated as the fallbacks in Sanitize; keep the
// two in step.
ShapeModule::ShapeModule()
    : ParticleSystemModule(true), m_Type(kShapeCone), m_Radius(1.0f), m_Angle(25.0f), m_Length(5.0f), m_BoxX(1.0f), m_BoxY(1.0f),
      m_BoxZ(1.0f), m_PlacementMode(0), m_RandomDirection(false), m_ResolvedMesh(nullptr), m_TotalArea(0.0f)
{
}

// With a null m_ResolvedMesh, a copied mesh shape emits nothing through Start, even with full
// caches, until AwakeFromLoad binds it.
ShapeModule::ShapeModule(const ShapeModule& other)
    : ParticleSystemModule(other), m_Type(other.m_Type), m_Radius(other.m_Radius), m_Angle(other.m_Angle), m_Length(other.m_Length),
      m_BoxX(other.m_BoxX), m_BoxY(other.m_BoxY), m_BoxZ(other.m_BoxZ), m_PlacementMode(other.m_PlacementMode), m_Mesh(other.m_Mesh),
      m_RandomDirection(other.m_RandomDirection), m_ResolvedMesh(nullptr), m_VertexCache(other.m_VertexCache),
      m_TriangleCache(other.m_TriangleCache), m_TotalArea(other.m_TotalArea), m_Random(other.m_Random)
{
}

ShapeModule& ShapeModule::operator=(const ShapeModule& other)
{
    // Without this test, assigning a module to itself would drop its own mesh binding further
    // down.
    if (this == &other)
        return *this;
    ParticleSystemModule::operator=(other);
    m_Type = other.m_Type;
    m_Radius = other.m_Radius;
    m_Angle = other.m_Angle;
    m_Length = other.m_Length;
    m_BoxX = other.m_BoxX;
    m_BoxY = other.m_BoxY;
    m_BoxZ = other.m_BoxZ;
    m_PlacementMode = other.m_PlacementMode;
    m_Mesh = other.m_Mesh;
    m_RandomDirection = other.m_RandomDirection;
    // The binding is this module's own: an unbound copy must not point at a mesh it is not told about.
    UnbindMesh();
    m_VertexCache = other.m_VertexCache;
    m_TriangleCache = other.m_TriangleCache;
    m_TotalArea = other.m_TotalArea;
    m_Random = other.m_Random;
    return *this;
}

// The node must leave the mesh's user list before its memory goes, or the mesh would keep a link
// to a dead module.
ShapeModule::~ShapeModule()
{
    UnbindMesh();
}

void ShapeModule::CheckConsistency()
{
    // Both values are stored as plain integers, so loaded data or a setter can hold numbers
    // outside their enums.
    m_Type = std::clamp<std::int32_t>(m_Type, 0, kShapeTypeCount - 1);
    m_PlacementMode = std::clamp<std::int32_t>(m_PlacementMode, 0, 2);
    m_Angle = m_Angle < 0.0f ? 0.0f : std::min(m_Angle, 90.0f);
    // From here down the comparisons are written so that NaN fails them and takes the lower bound.
    // The radius stays at 0.01 or more, while the length and box sides may be zero.
    m_Radius = m_Radius > 0.01f ? m_Radius : 0.01f;
    m_Length = m_Length > 0.0f ? m_Length : 0.0f;
    m_BoxX = m_BoxX > 0.0f ? m_BoxX : 0.0f;
    m_BoxY = m_BoxY > 0.0f ? m_BoxY : 0.0f;
    m_BoxZ = m_BoxZ > 0.0f ? m_BoxZ : 0.0f;
}

bool ShapeModule::Sanitize()
{
    bool replaced = SanitizeStoredFloat(m_Radius, 1.0f);
    // The |= form runs each call even after an earlier one replaced a value; a short-circuiting ||
    // would leave later fields unchecked.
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

// Also called when nothing is bound. The caches are left alone; the null pointer alone is what
// stops Start from using them.
void ShapeModule::UnbindMesh()
{
    m_MeshUserNode.RemoveFromList();
    m_ResolvedMesh = nullptr;
}

void ShapeModule::AwakeFromLoad(Object& system, std::uint32_t seed)
{
    // The node has to be out of its old list before it can join another mesh's.
    UnbindMesh();
    // The node carries the system as its data, set before the node joins the list so that messages
    // from the mesh reach the right object.
    m_MeshUserNode.SetData(&system);
    Object* mesh = m_Mesh.GetInstanceID() != 0 ? PPtrDereference(m_Mesh.GetInstanceID()) : nullptr;
    // The reference is only an ID and may resolve to some other kind of object, so the class is
    // tested before the static cast.
    if (mesh != nullptr && mesh->IsDerivedFrom(ClassID(Mesh)))
    {
        m_ResolvedMesh = static_cast<Mesh*>(mesh);
        m_ResolvedMesh->AddObjectUser(m_MeshUserNode);
    }
    // Runs without a mesh too, in which case it just empties the caches left by an earlier
    // binding.
    BuildMeshCache();
    ResetSeed(seed);
}

void ShapeModule::DidDeleteMesh()
{
    UnbindMesh();
}

void ShapeModule::ClearMeshCache()
{
    m_VertexCache.clear();
    m_TriangleCache.clear();
    // BuildMeshCache adds to this sum triangle by triangle, so a rebuild has to start from zero.
    m_TotalArea = 0.0f;
}

void ShapeModule::BuildMeshCache()
{
    ClearMeshCache();
    if (m_ResolvedMesh == nullptr)
        return;
    const Mesh& mesh = *m_ResolvedMesh;
    // A mesh without sub-meshes gets -1, which matches neither accepted topology and so takes the
    // unbinding path below.
    const int topology = mesh.GetSubMeshCount() > 0 ? mesh.GetSubMeshes()[0].topology : -1;
    if (topology != kPrimitiveTriangles && topology != kPrimitiveTriangleStrip)
    {
        // Lines, points and quads give no surface to emit from.
        UnbindMesh();
        return;
    }

    const std::uint32_t vertexCount = mesh.GetVertexCount();
    std::vector<Vector3f> positions, normals;
    std::vector<ColorRGBA> colors;
    mesh.GetChannel(kVertexChannelVertex, positions);
    mesh.GetChannel(kVertexChannelNormal, normals);
    mesh.GetColors32(colors);
    const std::size_t usable = std::min<std::size_t>(vertexCount, positions.size());
    // The new elements hold garbage until the loop below writes all three fields of each one.
    m_VertexCache.resize_uninitialized(usable);
    for (std::size_t i = 0; i < usable; ++i)
    {
        MeshVertexSample& sample = m_VertexCache[i];
        sample.position = positions[i];
        // A missing normal becomes zero, which Start keeps as a zero direction: such particles
        // stand still unless the random direction replaces it. A missing colour becomes white.
        sample.normal = i < normals.size() ? normals[i] : Vector3f(0.0f, 0.0f, 0.0f);
        sample.color = i < colors.size() ? colors[i] : ColorRGBA(255, 255, 255, 255);
    }

    // Strips come unrolled without their degenerate triangles.
    std::vector<std::int32_t> indices;
    mesh.AppendTriangles(0, indices);
    const std::size_t triangleCount = indices.size() / 3;
    m_TriangleCache.reserve(triangleCount);
    bool droppedAny = false;
    for (std::size_t t = 0; t < triangleCount; ++t)
    {
        const std::int32_t* tri = &indices[t * 3];
        // A hostile mesh may name vertices it does not have; sampling must never read past the cache.
        if (tri[0] < 0 || tri[1] < 0 || tri[2] < 0 || std::size_t(tri[0]) >= usable || std::size_t(tri[1]) >= usable ||
            std::size_t(tri[2]) >= usable)
        {
            droppedAny = true;
            continue;
        }
        const Vector3f& p0 = m_VertexCache[std::size_t(tri[0])].position;
        const Vector3f& p1 = m_VertexCache[std::size_t(tri[1])].position;
        const Vector3f& p2 = m_VertexCache[std::size_t(tri[2])].position;
        MeshTriangleSample sample;
        // The cross product's length is the area of the parallelogram, twice the triangle's: legs
        // of 3 and 4 at a right angle give 12, so an area of 6.
        sample.area = Magnitude(Cross(p1 - p0, p2 - p0)) * 0.5f;
        sample.indices[0] = std::uint16_t(tri[0]);
        sample.indices[1] = std::uint16_t(tri[1]);
        sample.indices[2] = std::uint16_t(tri[2]);
        m_TotalArea += sample.area;
        m_TriangleCache.push_back(sample);
    }
    if (droppedAny)
        WarningStringObject("Particle mesh shape: triangles naming vertices the mesh does not have are ignored.", m_ResolvedMesh);
    // Largest first lets the walk in GetPositionMeshTriangle end early. The stable sort keeps
    // equal areas in mesh order, so the same seed picks the same triangle after a rebuild.
    std::stable_sort(m_TriangleCache.begin(), m_TriangleCache.end(),
                     [](const MeshTriangleSample& a, const MeshTriangleSample& b) { return a.area > b.area; });
}

// Picks each cached vertex about equally often, whatever the size of its triangles. The cache must
// not be empty, since the remainder would divide by zero; Start checks this first.
void ShapeModule::GetPositionMeshVertex(Vector3f& p, Vector3f& d, ColorRGBA& c)
{
    const MeshVertexSample& sample = m_VertexCache[m_Random.Get() % std::uint32_t(m_VertexCache.size())];
    p = sample.position;
    d = sample.normal;
    c = sample.color;
}

void ShapeModule::GetPositionMeshTriangle(Vector3f& p, Vector3f& d, ColorRGBA& c)
{
    // The triangle chosen in proportion to its area: walk the largest-first list to the target.
    const float target = Range(m_Random, 0.0f, m_TotalArea);
    // The first triangle is the fallback. m_TotalArea was summed in mesh order and the walk adds
    // in sorted order, so rounding can leave the sum just short of the target. With areas 6, 3 and
    // 1 and a target of 7, the sums run 6, 9 and the second triangle is chosen.
    const MeshTriangleSample* chosen = &m_TriangleCache[0];
    float sum = 0.0f;
    for (const MeshTriangleSample& sample : m_TriangleCache)
    {
        sum += sample.area;
        if (sum >= target)
        {
            chosen = &sample;
            break;
        }
    }

    float u2 = m_Random.GetFloat();
    float u3 = m_Random.GetFloat();
    // Two free numbers cover a parallelogram; the half outside the triangle is mirrored back in,
    // which keeps the density even and all weights non-negative. Thus 0.8 and 0.6 become 0.2 and
    // 0.4, leaving 0.4 for w.
    if (u2 + u3 > 1.0f)
    {
        u2 = 1.0f - u2;
        u3 = 1.0f - u3;
    }
    float a = u2;
    float b = u3;
    float w = (1.0f - a) - b;
    if (m_PlacementMode == kMeshPlacementEdge)
    {
        // Fold the opposite vertex's weight onto the other two: the point lands on that edge.
        switch (m_Random.Get() % 3u)
        {
        case 0: b += a * 0.5f; w += a * 0.5f; a = 0.0f; break;
        case 1: a += b * 0.5f; w += b * 0.5f; b = 0.0f; break;
        default: a += w * 0.5f; b += w * 0.5f; w = 0.0f; break;
        }
    }
    const MeshVertexSample& v0 = m_VertexCache[chosen->indices[0]];
    const MeshVertexSample& v1 = m_VertexCache[chosen->indices[1]];
    const MeshVertexSample& v2 = m_VertexCache[chosen->indices[2]];
    // The same weights blend position, normal and colour, so all three belong to the same point.
    // Blended normals are usually shorter than 1, which Start corrects.
    p = (v0.position * a + v1.position * b) + v2.position * w;
    d = (v0.normal * a + v1.normal * b) + v2.normal * w;
    auto blend = [&](std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
        return (float(c0) / 255.0f * a + float(c1) / 255.0f * b) + float(c2) / 255.0f * w;
    };
    c = ColorRGBAFromColorRGBAf(ColorRGBAf(blend(v0.color.r, v1.color.r, v2.color.r), blend(v0.color.g, v1.color.g, v2.color.g),
                                           blend(v0.color.b, v1.color.b, v2.color.b), blend(v0.color.a, v1.color.a, v2.color.a)));
}

void ShapeModule::Start(ParticleSystemParticles& ps, const Matrix4x4f& m, const Vector3f& scale, std::size_t fromIndex)
{
    const std::size_t count = ps.array_size();
    if (fromIndex >= count)
        return;
    const bool meshShape = m_Type == kShapeMesh;
    // Particles then keep the position and velocity they came with. The triangle cache is required
    // even for vertex placement.
    if (meshShape && (m_ResolvedMesh == nullptr || m_VertexCache.empty() || m_TriangleCache.empty()))
        return;
    const float angle = (m_Angle / 360.0f) * 2.0f * kPi;
    const float sA = std::sin(angle);
    const float cA = std::cos(angle);
    const float R = m_Radius;
    // The two flat cones apply the random direction in their own case, keeping it inside the
    // cone's angle; the other shapes have it replaced by any direction on the sphere.
    const bool replaceDirection = m_RandomDirection && m_Type != kShapeCone && m_Type != kShapeConeShell;
    const Vector3f translation = m.GetPosition();
    for (std::size_t i = fromIndex; i < count; ++i)
    {
        Vector3f p, d;
        ColorRGBA meshColor(255, 255, 255, 255);
        switch (m_Type)
        {
        case kShapeMesh:
            if (m_PlacementMode == kMeshPlacementVertex)
                GetPositionMeshVertex(p, d, meshColor);
            else
                GetPositionMeshTriangle(p, d, meshColor);
            break;
        case kShapeSphere:
        case kShapeHemisphere:
        {
            const Vector3f unit = SpherePoint(m_Random);
            // Volume grows with the cube of the radius, so the cube root spreads points evenly: a
            // draw of 0.125 gives 0.5, and the inner half of the radius receives an eighth of the
            // points.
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
            // The tilt grows with the distance from the axis: a centre point leaves straight along
            // z, a rim point at the full angle. At 25° a rim point on x gets (0.42, 0, 0.91).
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
            // Made unit length so that t is a true distance along the path. With radius 1, 25° and
            // t = 2, a rim point on x moves to about (1.85, 0, 1.81).
            const Vector3f n = NormalizeOrZero(d);
            const float t = m_Length * m_Random.GetFloat();
            p = Vector3f(x * R + n.x * t, y * R + n.y * t, n.z * t);
            break;
        }
        default:  // box
        {
            // Drawn into named values because C++ leaves the order of evaluating constructor
            // arguments open, and that order would change the sequence.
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
        // Unit length here makes d * speed carry exactly the incoming speed.
        d = NormalizeOrZero(d);
        p = Scale(p, scale);
        // The point is added to the position the particle already has, so only the matrix's
        // turning part may act on it; the translation is taken out again.
        const Vector3f q = m.MultiplyPoint3(p) - translation;
        ps.position[i] += q;
        // Read before the velocity is overwritten; the incoming direction is dropped and only its
        // length survives.
        const float speed = Magnitude(ps.velocity[i]);
        ps.velocity[i] = m.MultiplyVector3(d * speed);
        if (ps.usesAxisOfRotation)
        {
            // The axis is perpendicular to both z and the direction. When d lies within about 6°
            // of z the cross product is too short to trust, so the offset is tried instead, then
            // plain y; the division below thus never meets a zero length.
            Vector3f a = Cross(Vector3f(0.0f, 0.0f, 1.0f), d);
            if (double(SqrMagnitude(a)) <= 0.01)
                a = Cross(Vector3f(0.0f, 0.0f, 1.0f), q);
            if (double(SqrMagnitude(a)) <= 0.01)
                a = Vector3f(0.0f, 1.0f, 0.0f);
            ps.axisOfRotation[i] = a / Magnitude(a);
        }
        if (meshShape)
            ps.color[i] = ModulateColor(meshColor, ps.color[i]);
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
        // The cone widens by the sine of its angle along its length: radius 1, length 5 and 25°
        // give a half-width of about 3.11.
        const float c = R + m_Length * sA;
        lo = Vector3f(-c, -c, 0.0f);
        hi = Vector3f(c, c, m_Length * cA);
        break;
    }
    case kShapeMesh:
        // Uses the first sub-mesh, the one the caches come from. With no mesh bound the box stays
        // a point at the origin.
        if (m_ResolvedMesh != nullptr && m_ResolvedMesh->GetSubMeshCount() > 0)
        {
            const AABB& box = m_ResolvedMesh->GetSubMeshes()[0].localAABB;
            lo = box.GetCenter() - box.GetExtent();
            hi = box.GetCenter() + box.GetExtent();
        }
        break;
    default: break;
    }
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);
    // A negative scale turns the box inside out: order its corners again.
    for (int k = 0; k < 3; ++k)
        if (lo[k] > hi[k])
            std::swap(lo[k], hi[k]);

    Vector3f dmin, dmax;
    // Must match replaceDirection in Start, or the box would be built for directions the particles
    // do not take.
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
        // Either distance may be negative, so any of the four products can be the extreme. For a
        // cone's z, from 0 to 1, distances of -2 and 10 give 0, 0, -2 and 10: the box grows by 2
        // below and 10 above. The zero keeps the start box itself inside.
        const float products[4] = {dmin[k] * g, dmin[k] * h, dmax[k] * g, dmax[k] * h};
        const float lowest = std::min({0.0f, products[0], products[1], products[2], products[3]});
        const float highest = std::max({0.0f, products[0], products[1], products[2], products[3]});
        outMin[k] = lo[k] + lowest;
        outMax[k] = hi[k] + highest;
    }
}
