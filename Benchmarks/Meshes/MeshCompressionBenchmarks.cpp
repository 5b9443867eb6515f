// Reading a 10 000-vertex mesh (positions, normals, tangents, two UV sets, colours, a four-bone
// skin) stored with mesh compression level 2 against reading its uncompressed stored form: the
// time ratio ("compressed_over_plain") and the sizes of both forms.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Tests/Common/EngineClasses.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    // Builds one mesh in code, serializes it once uncompressed and once at compression level 2,
    // and times deserializing those two byte buffers. Both buffers live in a single shared object
    // that is filled on the first request, so generating and writing the mesh stays outside the
    // timed loop. Every timed read creates a mesh, loads it from one buffer and deletes it again.
    // The ratio comes from separate measurements taken after the loop.
    const int kVertices = 10000;

    struct StoredForms
    {
        dynamic_array<UInt8> plain{kMemTempAlloc};
        dynamic_array<UInt8> compressed{kMemTempAlloc};

        StoredForms()
        {
            StartEngineClassesOnce();
            Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
            mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            std::vector<Vector3f> positions, normals;
            std::vector<Vector4f> tangents;
            std::vector<Vector2f> uv0, uv1;
            std::vector<ColorRGBA> colors;
            std::vector<BoneInfluence> skin(kVertices);
            for (int i = 0; i < kVertices; ++i)
            {
                const float a = float(i) * 0.01f, b = float(i % 100) * 0.0314f;
                positions.emplace_back(std::cos(a) * 3.0f, float(i) * 0.001f, std::sin(a) * 3.0f);
                normals.emplace_back(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
                tangents.emplace_back(-std::sin(a), 0.0f, std::cos(a), 1.0f);
                // The grid is 100 columns by 100 rows: vertex 1234 gets u = 34 / 100 = 0.34 and v
                // = 12 / 100 = 0.12, the row coming from integer division.
                uv0.emplace_back(float(i % 100) / 100.0f, float(i / 100) / 100.0f);
                uv1.emplace_back(float(i % 50) / 50.0f, float(i / 200) / 50.0f);
                // The casts keep the low eight bits, so vertex 300 gets red 44 and green 1.
                colors.push_back(ColorRGBA(std::uint8_t(i), std::uint8_t(i >> 8), 128, 255));
                // The weights add up to 1, and the modulo keeps bone indices within the seven bind
                // poses set below.
                skin[std::size_t(i)] = BoneInfluence{ { 0.4f, 0.3f, 0.2f, 0.1f }, { i % 7, (i + 1) % 7, (i + 2) % 7, (i + 3) % 7 } };
            }
            mesh->SetVertices(positions.data(), kVertices);
            mesh->SetNormals(normals.data(), kVertices);
            mesh->SetTangents(tangents.data(), kVertices);
            mesh->SetUV(0, uv0.data(), kVertices);
            mesh->SetUV(1, uv1.data(), kVertices);
            mesh->SetColors32(colors.data(), kVertices);
            std::vector<std::int32_t> triangles;
            // Each vertex starts a triangle with its two successors, giving 9998 triangles and
            // 29994 indices.
            for (int i = 0; i + 2 < kVertices; ++i)
                triangles.insert(triangles.end(), { i, i + 1, i + 2 });
            mesh->SetTriangles(triangles.data(), std::uint32_t(triangles.size()), 0);
            mesh->SetBoneWeights(skin.data(), kVertices);
            std::vector<Matrix4x4f> poses(7, Matrix4x4f::identity);
            mesh->SetBindPoses(poses.data(), 7);
            WriteObjectToBuffer(*mesh, plain);
            // The plain form has to be written before this call, because both buffers come from
            // the same mesh and the setting affects the later write.
            mesh->SetMeshCompression(2);
            WriteObjectToBuffer(*mesh, compressed);
            DestroySingleObject(mesh);
        }
    };

    StoredForms& Forms()
    {
        static StoredForms forms;
        return forms;
    }

    void Read(const dynamic_array<UInt8>& bytes)
    {
        // Creating and deleting the mesh are part of the measured time, equally for both forms.
        Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
        ReadObjectFromBuffer(*mesh, bytes, kLoadFromSerializedFile | kReadWriteFromSerializedFile);
        benchmark::DoNotOptimize(mesh->GetVertexCount());
        DeleteObjectMemory(mesh);
    }

    void BM_ReadStoredMesh(benchmark::State& state)
    {
        StoredForms& forms = Forms();
        const dynamic_array<UInt8>& bytes = state.range(0) == 2 ? forms.compressed : forms.plain;
        for (auto _ : state)
            Read(bytes);
        // Both forms are measured whichever argument is running, so each run can report the ratio
        // by itself.
        const double compressed = BestNanoseconds([&forms] { Read(forms.compressed); }, 5);
        const double plain = BestNanoseconds([&forms] { Read(forms.plain); }, 5);
        state.counters["compressed_over_plain"] = compressed / plain;
        state.counters["stored_bytes"] = double(bytes.size());
        state.SetLabel(state.range(0) == 2 ? "compression level 2" : "uncompressed");
    }
    BENCHMARK(BM_ReadStoredMesh)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_MAIN();
