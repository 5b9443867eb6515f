// CombineMeshes of 500 cubes (24 vertices each, normals and UVs) with their own matrices into one
// mesh: time per source vertex.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCombiner.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Common/EngineClasses.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
    const int kCubes = 500;

    // Builds a unit cube centred on the origin. The faces share no vertices, since each corner
    // needs a separate normal and UV per face: 6 x 4 = 24 vertices and 36 indices.
    Mesh* NewCube()
    {
        Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
        mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uv;
        std::vector<std::int32_t> triangles;
        const Vector3f axes[3] = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1) };
        for (int face = 0; face < 6; ++face)
        {
            // Faces 0 to 2 look along +x, +y, +z and 3 to 5 along the negatives; the other two
            // axes span the face. Face 4 has normal -y, with u along z and v along x.
            const Vector3f n = axes[face % 3] * (face < 3 ? 1.0f : -1.0f);
            const Vector3f u = axes[(face + 1) % 3], v = axes[(face + 2) % 3];
            const int base = int(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // Bit 0 of the corner picks the side along u, bit 1 the side along v. Corner 2 of
                // face 0 lands at (0.5, -0.5, 0.5) with UV (0, 1).
                const float su = corner & 1 ? 0.5f : -0.5f, sv = corner & 2 ? 0.5f : -0.5f;
                positions.push_back(n * 0.5f + u * su + v * sv);
                normals.push_back(n);
                uv.emplace_back(su + 0.5f, sv + 0.5f);
            }
            // Two triangles sharing the edge between corners 1 and 2; face 2 starts at vertex 8
            // and adds 8, 9, 10 and 10, 9, 11.
            triangles.insert(triangles.end(), { base, base + 1, base + 2, base + 2, base + 1, base + 3 });
        }
        mesh->SetVertices(positions.data(), std::uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), std::uint32_t(normals.size()));
        mesh->SetUV(0, uv.data(), std::uint32_t(uv.size()));
        mesh->SetTriangles(triangles.data(), std::uint32_t(triangles.size()), 0);
        return mesh;
    }

    void BM_CombineCubes(benchmark::State& state)
    {
        StartEngineClassesOnce();
        // Static, so repeated calls by the library reuse the same two meshes. The destination is a
        // separate mesh, so the source cube is not the one written to.
        static Mesh* cube = NewCube();
        static Mesh* destination = NewCube();
        std::vector<CombineInstance> instances(kCubes);
        for (int i = 0; i < kCubes; ++i)
        {
            instances[std::size_t(i)].mesh = cube;
            // A grid of 25 columns and 20 rows, each cube with its own angle. Cube 28 sits at (3,
            // 1) with angle 2.8 and y scale 2.
            instances[std::size_t(i)].transform.SetTRS(Vector3f(float(i % 25), float(i / 25), 0.0f),
                AxisAngleToQuaternion(Vector3f(0, 1, 0), float(i) * 0.1f), Vector3f(1.0f, 1.0f + float(i % 3), 1.0f));
        }
        for (auto _ : state)
        {
            CombineMeshes(instances.data(), instances.size(), *destination, true, true);
            benchmark::DoNotOptimize(destination->GetVertexCount());
        }
        const double sourceVertices = double(kCubes) * cube->GetVertexCount();
        // Timed apart from the loop above, so the counter comes from the best of 5 runs. With 500
        // x 24 = 12000 source vertices, 1.2 ms would read as 100 ns per vertex.
        const double best = BestNanoseconds([&] { CombineMeshes(instances.data(), instances.size(), *destination, true, true); }, 5);
        state.counters["ns_per_source_vertex"] = best / sourceVertices;
        state.SetItemsProcessed(std::int64_t(sourceVertices) * state.iterations());
    }
    BENCHMARK(BM_CombineCubes)->Unit(benchmark::kMillisecond);
}
BENCHMARK_MAIN();
