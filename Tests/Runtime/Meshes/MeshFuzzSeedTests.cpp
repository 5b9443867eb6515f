// The seeds of the mesh fuzz target (Tests/Fuzz/seeds/MeshReadFuzz) are the stored meshes made
// below, so the fuzzer starts from every part of the stored form: sub-meshes of each topology,
// skin, bind poses and blend shapes, a compressed record, an unreadable mesh, a primitive. Each must load without a
// message and match the checked-in file (FuzzSeedFiles.h).

#include "Runtime/Meshes/MeshScriptInterface.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Tests/Common/FuzzSeedFiles.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

#include <gtest/gtest.h>

#include <functional>

using namespace meshtest;

namespace
{
// Runs build on a new mesh, serializes the result and destroys the mesh. The bytes are copied out
// of the temporary-memory array into a std::vector, so a seed outlives both the mesh and that
// array.
std::vector<unsigned char> Stored(const std::function<void(Mesh&)>& build)
{
    Mesh* mesh = NewMesh();
    build(*mesh);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*mesh, bytes);
    DestroySingleObject(mesh);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Each name picks the checked-in file its bytes are compared with, so changing a recipe or a name
// here also needs the matching seed file to change.
std::vector<std::pair<std::string, std::vector<unsigned char>>> MeshFuzzSeeds()
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;
    seeds.push_back({ "coloured-quad", Stored([](Mesh& m) {
        m.SetName("quad");
        SetGeometry(m, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
    }) });
    seeds.push_back({ "topologies", Stored([](Mesh& m) {
        std::vector<Vertex> vertices = ColoredQuad();
        // A fifth vertex, index 4, is added to the quad's four so that the strip, line, point and
        // triangle lists below can refer to it.
        vertices.push_back({ { 0, 0, 1 }, { 9, 8, 7, 6 }, { 0.5f, 0.5f } });
        SetGeometry(m, vertices, {});
        // The count comes first because setting the indices of a sub-mesh that does not exist is
        // refused. The six calls below then fill sub-meshes 0 to 5, each with another topology.
        Mesh_set_subMeshCount(m, 6);
        const std::int32_t strip[] = { 0, 1, 3, 2, 4 }, quads[] = { 0, 1, 2, 3 }, lines[] = { 0, 4, 1, 4 };
        const std::int32_t points[] = { 4, 3 }, triangles[] = { 0, 1, 4 };
        Mesh_SetTriangles(m, triangles, 3, 0);
        Mesh_SetIndices(m, strip, 5, kPrimitiveTriangleStrip, 1);
        Mesh_SetIndices(m, quads, 4, kPrimitiveQuads, 2);
        Mesh_SetIndices(m, lines, 4, kPrimitiveLines, 3);
        Mesh_SetIndices(m, lines, 4, kPrimitiveLineStrip, 4);
        Mesh_SetIndices(m, points, 2, kPrimitivePoints, 5);
    }) });
    seeds.push_back({ "skinned-with-shape", Stored([](Mesh& m) {
        SetGeometry(m, ColoredQuad(), { { 0, 1, 2 }, { 0, 2, 3 } });
        const std::vector<Vector3f> normals(4, Vector3f(0, 0, -1));
        Mesh_set_normals(m, normals.data(), 4);
        const std::vector<Vector4f> tangents(4, Vector4f(1, 0, 0, -1));
        Mesh_set_tangents(m, tangents.data(), 4);
        Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
        poses[1].SetTranslate(Vector3f(0, 1, 0));
        Mesh_set_bindposes(m, poses, 2);
        MeshBlendShape shape;
        shape.name = "lift";
        // The shape covers one entry of the shape vertex list, the single delta pushed below. Its
        // index 2 is within the four vertices of the quad.
        shape.vertexCount = 1;
        m.GetShapes().push_back(shape);
        MeshBlendShapeVertex delta;
        delta.vertex = Vector3f(0, 0.25f, 0);
        delta.index = 2;
        m.GetShapeVertices().push_back(delta);
        std::vector<BoneInfluence> skin(4);
        for (int i = 0; i < 4; ++i)
        {
            // The two halves add up to 1 and leave slot 1 between them unset. The bone in slot 2
            // alternates 0, 1, 0, 1, which stays below the two bind poses.
            skin[std::size_t(i)].weight[0] = 0.5f;
            skin[std::size_t(i)].weight[2] = 0.5f;
            skin[std::size_t(i)].boneIndex[2] = i % 2;
        }
        Mesh_set_boneWeights(m, skin.data(), 4);
    }) });
    seeds.push_back({ "unreadable-kept-vertices", Stored([](Mesh& m) {
        SetGeometry(m, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } }, kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0);
        // This comes after the geometry, since the script setters refuse a mesh that is not
        // readable.
        m.SetIsReadable(false);
        m.SetKeepVertices(true);
    }) });
    seeds.push_back({ "compressed-skinned", Stored([](Mesh& m) {
        SetGeometry(m, ColoredQuad(), { { 0, 1, 2, 0, 2, 3 } });
        // Already of unit length: 0.36 + 0.64 = 1.
        const std::vector<Vector3f> normals(4, Vector3f(0.6f, 0, -0.8f));
        Mesh_set_normals(m, normals.data(), 4);
        const std::vector<Vector4f> tangents(4, Vector4f(0, 1, 0, -1));
        Mesh_set_tangents(m, tangents.data(), 4);
        Matrix4x4f poses[3] = { Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity };
        Mesh_set_bindposes(m, poses, 3);
        std::vector<BoneInfluence> skin(4);
        for (int i = 0; i < 4; ++i)
        {
            // The weights run from 0 and 1 at vertex 0 to 0.75 and 0.25 at vertex 3, always adding
            // up to 1. The first bone goes 0, 1, 2, 0, so every index stays below the three bind
            // poses, and vertex 2 names bone 2 twice.
            skin[std::size_t(i)].weight[0] = 0.25f * float(i);
            skin[std::size_t(i)].weight[1] = 1.0f - 0.25f * float(i);
            skin[std::size_t(i)].boneIndex[0] = i % 3;
            skin[std::size_t(i)].boneIndex[1] = 2;
        }
        Mesh_set_boneWeights(m, skin.data(), 4);
        m.SetMeshCompression(2);
    }) });
    seeds.push_back({ "cube", Stored([](Mesh& m) {
        BuildErrors errors;
        // A failure here is reported against the running test, but the seed is still written from
        // whatever the mesh then holds.
        EXPECT_TRUE(SetFieldsFromJson(m, PrimitiveMeshFields("Cube.fbx"), JsonPath(), nullptr, errors));
    }) });
    return seeds;
}
} // namespace

TEST(MeshFuzzSeeds, SeedsLoadCleanAndMatchTheCheckedInFiles)
{
    EnsureEngine();
    for (const auto& [name, bytes] : MeshFuzzSeeds())
    {
        SCOPED_TRACE(name);
        {
            // The capture begins before the load, so a message logged while reading counts. The
            // inner scope ends it before the file check, whose own messages are therefore not part
            // of the count.
            LogCapture log;
            dynamic_array<UInt8> stored(kMemTempAlloc);
            stored.assign(bytes.begin(), bytes.end());
            Mesh* mesh = LoadMesh(stored);
            EXPECT_EQ(log.Count(), 0u);
            EXPECT_GT(mesh->GetVertexCount(), 0u);
            DestroySingleObject(mesh);
        }
        CheckOrWriteFuzzSeed("MeshReadFuzz", name, bytes);
    }
}
