// Cooking and the kit's meshes.
//
// Cooked stream format (all values little-endian through the stream's typed stores):
//   triangle mesh: dword 'OTM1', dword vertex count, dword triangle count, the vertices (three
//                  floats each), the triangles (three dword indices each), then per triangle the
//                  dword index of the triangle in the data given to cooking;
//   convex mesh:   dword 'OCV1', dword point count, the hull's points (three floats each).
// Cooking checks what it is given; the SDK checks the stream again before it builds a mesh, so a
// damaged stream gives no mesh, never memory outside the data.
//
// Triangles with repeated indices or without area are dropped by cooking (their source index
// stays with the others); flipping normals swaps each triangle's second and third index. Convex
// cooking keeps the hull's points (Bullet's hull computer) and refuses fewer than four points or
// points in one plane.

#include "External/PhysX/NxBullet.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

namespace
{
    const NxU32 kTriangleMagic = 0x314D544Fu;  // "OTM1"
    const NxU32 kConvexMagic = 0x3156434Fu;    // "OCV1"
    // Upper limit for vertex, triangle and hull point counts, applied when cooking and again when
    // loading. At 16777216, three indices per triangle come to 50331648, so 32-bit products such
    // as t * 3 can't wrap and the casts to int keep their value. It also bounds what a damaged
    // count can make the loader reserve: 192 MiB of vertices at 12 bytes each.
    const NxU32 kMaxCount = 1u << 24;

    // Returns false in every case, so a check can report and fail in one return statement. Without
    // a cooking output stream the refusal is silent.
    bool Refuse(const char* message)
    {
        if (NxUserOutputStream* stream = NxGetCookingOutputStream())
            stream->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
        return false;
    }

    // Gathers vertices of any stride into a packed array. A refusal partway leaves out partly
    // filled, so callers must drop it when this returns false.
    bool ReadPoints(NxU32 count, NxU32 stride, const void* points, std::vector<NxVec3>& out)
    {
        if (count == 0 || points == nullptr)
            return Refuse("cooking: the mesh has no vertices");
        if (count > kMaxCount || stride < sizeof(float) * 3)
            return Refuse("cooking: vertex count or stride out of range");
        out.resize(count);
        const unsigned char* bytes = static_cast<const unsigned char*>(points);
        for (NxU32 i = 0; i < count; ++i)
        {
            // Copied bytewise because the caller's stride need not keep the floats aligned. The
            // offset is computed in size_t, since i * stride could pass 32 bits. This relies on
            // NxVec3 being exactly three floats.
            std::memcpy(&out[i], bytes + (size_t)i * stride, sizeof(NxVec3));
            if (!out[i].isFinite())
                return Refuse("cooking: a vertex is not finite");
        }
        return true;
    }

    // Widens 16-bit or 32-bit indices to packed 32-bit ones and checks each against vertexCount,
    // so later code may index the vertices unchecked. The vertex count itself must have passed
    // ReadPoints first.
    bool ReadTriangles(NxU32 count, NxU32 stride, const void* triangles, bool sixteenBit, NxU32 vertexCount,
        std::vector<NxU32>& out)
    {
        if (count == 0 || triangles == nullptr)
            return Refuse("cooking: the mesh has no triangles");
        const NxU32 indexSize = sixteenBit ? 2 : 4;
        if (count > kMaxCount || stride < indexSize * 3)
            return Refuse("cooking: triangle count or stride out of range");
        out.resize((size_t)count * 3);
        const unsigned char* bytes = static_cast<const unsigned char*>(triangles);
        for (NxU32 t = 0; t < count; ++t)
        {
            for (int k = 0; k < 3; ++k)
            {
                // With 32-bit indices and a stride of 16, corner 1 of triangle 2 lies at byte 2 *
                // 16 + 1 * 4 = 36.
                const unsigned char* at = bytes + (size_t)t * stride + (size_t)k * indexSize;
                NxU32 index;
                if (sixteenBit)
                {
                    NxU16 small;
                    std::memcpy(&small, at, 2);
                    index = small;
                }
                else
                    std::memcpy(&index, at, 4);
                if (index >= vertexCount)
                    return Refuse("cooking: a triangle index lies past the vertices");
                out[(size_t)t * 3 + k] = index;
            }
        }
        return true;
    }

    void StorePoints(NxStream& stream, const std::vector<NxVec3>& points)
    {
        for (const NxVec3& p : points)
            stream.storeFloat(p.x).storeFloat(p.y).storeFloat(p.z);
    }

    // Reads in the order StorePoints writes. It stops at the first value that is not finite, which
    // leaves the stream in the middle of the vertices, so after false nothing read from it has
    // meaning. The caller must have limited count before the resize.
    bool LoadPoints(const NxStream& stream, NxU32 count, std::vector<NxVec3>& out)
    {
        out.resize(count);
        for (NxVec3& p : out)
        {
            p.x = stream.readFloat();
            p.y = stream.readFloat();
            p.z = stream.readFloat();
            if (!p.isFinite())
                return false;
        }
        return true;
    }
}

bool NxTriangleMeshShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData != nullptr; }
bool NxConvexShapeDesc::isValid() const { return NxShapeDesc::isValid() && meshData != nullptr; }

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!NxIsCookingInitialized())
        return false;
    std::vector<NxVec3> vertices;
    std::vector<NxU32> indices;
    // The order matters: the triangles are checked against numVertices only once ReadPoints has
    // accepted that count and the vertices behind it.
    if (!ReadPoints(desc.numVertices, desc.pointStrideBytes, desc.points, vertices) ||
        !ReadTriangles(desc.numTriangles, desc.triangleStrideBytes, desc.triangles, (desc.flags & NX_MF_16_BIT_INDICES) != 0,
            desc.numVertices, indices))
        return false;
    std::vector<NxU32> kept;
    std::vector<NxU32> sources;
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
    {
        NxU32 a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (desc.flags & NX_MF_FLIPNORMALS)
            std::swap(b, c);
        // The cross product is twice the triangle's area, so the test below drops areas up to
        // about 5e-13. Legs of 0.001 at a right angle give a squared length of 1e-12 and stay.
        // Written as a negated "greater than", the test also drops a triangle whose normal came
        // out as NaN.
        const NxVec3 normal = (vertices[b] - vertices[a]).cross(vertices[c] - vertices[a]);
        if (a == b || b == c || a == c || !(normal.magnitudeSquared() > 1e-24f))
            continue;
        kept.push_back(a);
        kept.push_back(b);
        kept.push_back(c);
        // If triangle 1 of 0, 1 and 2 is dropped, sources holds 0 and 2: entry i names the source
        // of the i-th kept triangle.
        sources.push_back(t);
    }
    if (sources.empty())
        return Refuse("cooking: the mesh has no triangle with area");
    // Nothing is stored before this point, so refused input leaves the stream untouched. Vertices
    // that lost their triangles are stored too, which lets the kept indices stand without
    // renumbering.
    stream.storeDword(kTriangleMagic).storeDword((NxU32)vertices.size()).storeDword((NxU32)sources.size());
    StorePoints(stream, vertices);
    for (NxU32 index : kept)
        stream.storeDword(index);
    for (NxU32 source : sources)
        stream.storeDword(source);
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (!NxIsCookingInitialized())
        return false;
    std::vector<NxVec3> points;
    if (!ReadPoints(desc.numVertices, desc.pointStrideBytes, desc.points, points))
        return false;
    // The triangles are checked but not stored: a bad index refuses the mesh, while the hull is
    // made from the points alone.
    if (desc.triangles != nullptr && desc.numTriangles > 0)
    {
        std::vector<NxU32> indices;
        if (!ReadTriangles(desc.numTriangles, desc.triangleStrideBytes, desc.triangles,
                (desc.flags & NX_CF_16_BIT_INDICES) != 0, desc.numVertices, indices))
            return false;
    }
    // Without NX_CF_COMPUTE_CONVEX the points go on as given, interior ones and duplicates
    // included.
    std::vector<NxVec3> hull = points;
    if (desc.flags & NX_CF_COMPUTE_CONVEX)
    {
        btConvexHullComputer computer;
        computer.compute(&points[0].x, sizeof(NxVec3), (int)points.size(), 0, 0);
        hull.clear();
        for (int i = 0; i < computer.vertices.size(); ++i)
            hull.push_back(FromBullet(computer.vertices[i]));
    }
    // Four points spanning a volume: the farthest from the first, from their line, from their plane.
    if (hull.size() < 4)
        return Refuse("cooking: a convex hull needs four points not in one plane");
    const NxVec3 p0 = hull[0];
    NxVec3 p1 = p0, p2 = p0;
    float best = 0;
    for (const NxVec3& p : hull)
        if ((p - p0).magnitudeSquared() > best)
            best = (p - p0).magnitudeSquared(), p1 = p;
    // If all points coincide, p1 stays p0 and the line is zero. The normal and height are then
    // zero as well, and the test below refuses the hull.
    const NxVec3 line = p1 - p0;
    best = 0;
    for (const NxVec3& p : hull)
        if (line.cross(p - p0).magnitudeSquared() > best)
            best = line.cross(p - p0).magnitudeSquared(), p2 = p;
    const NxVec3 normal = line.cross(p2 - p0);
    // The greatest product is six times the volume of the tetrahedron found. For a unit cube
    // listed from (0,0,0), the line runs to (1,1,1), p2 can be (1,0,0), the normal is then
    // (0,1,-1) and the height 1, against a limit of 3e-6. Four corners of a flat square give 0 and
    // are refused.
    float height = 0;
    for (const NxVec3& p : hull)
        height = std::max(height, std::fabs(normal.dot(p - p0)));
    const float scale = std::max(1e-30f, line.magnitudeSquared());
    if (!(height > 1e-6f * scale))
        return Refuse("cooking: a convex hull needs four points not in one plane");
    stream.storeDword(kConvexMagic).storeDword((NxU32)hull.size());
    StorePoints(stream, hull);
    return true;
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    const NxU32 magic = stream.readDword();
    const NxU32 vertexCount = stream.readDword();
    const NxU32 triangleCount = stream.readDword();
    // Checked before anything is allocated or sized from these counts.
    if (magic != kTriangleMagic || vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxCount ||
        triangleCount > kMaxCount)
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createTriangleMesh: the stream holds no cooked triangle mesh", __FILE__, __LINE__);
        return nullptr;
    }
    NxTriangleMesh* mesh = allocate<NxTriangleMesh>();
    if (mesh == nullptr)
        return nullptr;
    // After a failure the loops below still read on, but good can't become true again, so whatever
    // they read is thrown away with the mesh.
    bool good = LoadPoints(stream, vertexCount, mesh->m_Vertices);
    mesh->m_Indices.resize((size_t)triangleCount * 3);
    for (NxU32& index : mesh->m_Indices)
    {
        index = stream.readDword();
        good = good && index < vertexCount;
    }
    mesh->m_Sources.resize(triangleCount);
    for (NxU32& source : mesh->m_Sources)
        source = stream.readDword();
    if (!good)
    {
        // The Bullet part is made only after this check, so the mesh alone has to be given back.
        deallocate(mesh);
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createTriangleMesh: the cooked data are damaged", __FILE__, __LINE__);
        return nullptr;
    }
    mesh->m_Bullet = allocate<NxTriangleMeshBullet>();
    NxTriangleMeshBullet& bullet = *mesh->m_Bullet;
    // Bullet keeps these pointers and copies no data: the mesh's vertex and index vectors must not
    // be resized or freed while the vertex array is in use.
    btIndexedMesh part;
    part.m_numTriangles = (int)triangleCount;
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Indices.data());
    part.m_triangleIndexStride = 3 * sizeof(NxU32);
    part.m_numVertices = (int)vertexCount;
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Vertices.data());
    part.m_vertexStride = sizeof(NxVec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    bullet.vertexArray.addIndexedMesh(part, PHY_INTEGER);
    // Starts inside out, so the first vertex sets both corners.
    bullet.aabbMin.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    bullet.aabbMax = -bullet.aabbMin;
    for (const NxVec3& v : mesh->m_Vertices)
    {
        bullet.aabbMin.setMin(ToBullet(v));
        bullet.aabbMax.setMax(ToBullet(v));
    }
    // Gives flat meshes some thickness: a floor at y = 0 gets a box from -0.01 to 0.01.
    const btVector3 margin(0.01f, 0.01f, 0.01f);
    bullet.aabbMin -= margin;
    bullet.aabbMax += margin;
    bullet.vertexArray.setPremadeAabb(bullet.aabbMin, bullet.aabbMax);
    bullet.bvh.reset(new btOptimizedBvh());
    // The tree reads its triangles through the vertex array, which must be filled by now. The true
    // asks for quantized nodes, whose coordinates are stored relative to these bounds, so the
    // bounds must enclose every vertex.
    bullet.bvh->build(&bullet.vertexArray, true, bullet.aabbMin, bullet.aabbMax);
    ++m_TriangleMeshCount;
    return mesh;
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    // Shapes still counted in m_References keep the mesh alive: the call reports and changes
    // nothing, and the caller has to release them first.
    if (mesh.m_References > 0)
    {
        report(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseTriangleMesh: the mesh is still used by shapes", __FILE__, __LINE__);
        return;
    }
    // The Bullet part goes first, because its vertex array points into the mesh's vectors and the
    // mesh holds the pointer to it.
    deallocate(mesh.m_Bullet);
    deallocate(&mesh);
    --m_TriangleMeshCount;
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    const NxU32 magic = stream.readDword();
    const NxU32 count = stream.readDword();
    if (magic != kConvexMagic || count < 4 || count > kMaxCount)
    {
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createConvexMesh: the stream holds no cooked convex mesh", __FILE__, __LINE__);
        return nullptr;
    }
    NxConvexMesh* mesh = allocate<NxConvexMesh>();
    if (mesh == nullptr)
        return nullptr;
    if (!LoadPoints(stream, count, mesh->m_Vertices))
    {
        deallocate(mesh);
        report(NXE_INVALID_PARAMETER, "NxPhysicsSDK::createConvexMesh: the cooked data are damaged", __FILE__, __LINE__);
        return nullptr;
    }
    NxBounds3 box;
    for (const NxVec3& v : mesh->m_Vertices)
        box.include(v);
    const NxVec3 size = box.max - box.min;
    // This is the volume of the bounding box, an upper bound for the hull's own. A tetrahedron
    // with three unit edges along the axes gets 1, though it fills a sixth of that.
    mesh->m_Volume = size.x * size.y * size.z;
    ++m_ConvexMeshCount;
    return mesh;
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    if (mesh.m_References > 0)
    {
        report(NXE_INVALID_OPERATION, "NxPhysicsSDK::releaseConvexMesh: the mesh is still used by shapes", __FILE__, __LINE__);
        return;
    }
    deallocate(&mesh);
    --m_ConvexMeshCount;
}
