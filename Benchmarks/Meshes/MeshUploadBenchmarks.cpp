// 500 four-vertex meshes whose UVs change every frame (a sprite-like workload): time per frame of
// Mesh::SetUV and Mesh::GetVBOForChannels, which re-uploads the vertices alone, against the same
// bytes written into 500 GL buffers with direct glBufferSubData calls. Reports the bytes uploaded
// per frame as the device counts them (vertices and indices) on a headless ES 2.0 context, for
// meshes marked dynamic (the device then keeps three vertex buffers per mesh) and static ones.

#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/Meshes/Mesh.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <vector>

namespace
{
    const int kMeshes = 500;
    const std::uint32_t kChannels = kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0;

    // The UVs of mesh m in frame f: a quad's corners shifted a little every frame.
    void FrameUVs(int mesh, std::int64_t frame, Vector2f uv[4])
    {
        const float shift = float((frame + mesh) % 64) / 64.0f;
        uv[0] = Vector2f(shift, 0);
        uv[1] = Vector2f(shift + 0.25f, 0);
        uv[2] = Vector2f(shift + 0.25f, 1);
        uv[3] = Vector2f(shift, 1);
    }

    // The meshes and, beside them, the same vertices (position and UV0, 20 bytes each) in one GL
    // buffer per mesh, on one context.
    struct Fixture : HeadlessES20Device
    {
        Fixture() : HeadlessES20Device(1)
        {
            if (device == nullptr)
                return;
            const Vector3f corners[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
            const std::int32_t quad[6] = { 0, 1, 2, 0, 2, 3 };
            for (int m = 0; m < 2 * kMeshes; ++m)
            {
                Mesh* mesh = NewObjectWithLabel<Mesh>(kMemGeometry);
                mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
                if (m < kMeshes)
                    mesh->MarkDynamic();
                mesh->SetVertices(corners, 4);
                Vector2f uv[4];
                FrameUVs(m, 0, uv);
                mesh->SetUV(0, uv, 4);
                mesh->SetTriangles(quad, 6, 0);
                mesh->GetVBOForChannels(kChannels);
                meshes.push_back(mesh);
            }
            buffers.resize(kMeshes);
            glGenBuffers(kMeshes, buffers.data());
            vertices.assign(std::size_t(kMeshes) * 4 * 5, 0.0f);
            for (int m = 0; m < kMeshes; ++m)
            {
                glBindBuffer(GL_ARRAY_BUFFER, buffers[std::size_t(m)]);
                glBufferData(GL_ARRAY_BUFFER, 4 * 20, Frame(m, 0), GL_STREAM_DRAW);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        ~Fixture()
        {
            for (Mesh* mesh : meshes)
                DeleteObjectMemory(mesh);
            if (!buffers.empty())
                glDeleteBuffers(kMeshes, buffers.data());
        }
        // Mesh m's interleaved vertices for the frame.
        const float* Frame(int m, std::int64_t frame)
        {
            float* v = vertices.data() + std::size_t(m) * 20;
            Vector2f uv[4];
            FrameUVs(m, frame, uv);
            const float corners[4][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
            for (int i = 0; i < 4; ++i)
            {
                std::memcpy(v + i * 5, corners[i], 12);
                std::memcpy(v + i * 5 + 3, &uv[i], 8);
            }
            return v;
        }
        // kMeshes marked dynamic, then kMeshes static ones.
        std::vector<Mesh*> meshes;
        std::vector<GLuint> buffers;
        std::vector<float> vertices;
    };

    void BM_MeshSetUVAndGetVBO(benchmark::State& state)
    {
        Fixture* fixture = ReadyDevice<Fixture>(state);
        if (fixture == nullptr)
            return;
        // Argument 1: the meshes marked dynamic (as meshes changed every frame are), 0: static.
        Mesh* const* meshes = fixture->meshes.data() + (state.range(0) == 1 ? 0 : kMeshes);
        std::int64_t frame = 1;
        double vertexBytes = 0, indexBytes = 0, vertexUploads = 0;
        for (auto _ : state)
        {
            GfxDeviceStats::Counters& counters = fixture->device->GetFrameStats().counters;
            const GfxDeviceStats::Counters before = counters;
            for (int m = 0; m < kMeshes; ++m)
            {
                Vector2f uv[4];
                FrameUVs(m, frame, uv);
                meshes[m]->SetUV(0, uv, 4);
                benchmark::DoNotOptimize(meshes[m]->GetVBOForChannels(kChannels));
            }
            glFinish();
            vertexBytes += double(counters.vertexUploadBytes - before.vertexUploadBytes);
            indexBytes += double(counters.indexUploadBytes - before.indexUploadBytes);
            vertexUploads += double(counters.vertexUploads - before.vertexUploads);
            ++frame;
        }
        const double frames = double(state.iterations());
        state.counters["vertex_bytes_per_frame"] = vertexBytes / frames;
        state.counters["index_bytes_per_frame"] = indexBytes / frames;
        state.counters["vertex_uploads_per_frame"] = vertexUploads / frames;
    }

    void BM_DirectGLBufferUploads(benchmark::State& state)
    {
        Fixture* fixture = ReadyDevice<Fixture>(state);
        if (fixture == nullptr)
            return;
        std::int64_t frame = 1;
        for (auto _ : state)
        {
            for (int m = 0; m < kMeshes; ++m)
            {
                const float* v = fixture->Frame(m, frame);
                glBindBuffer(GL_ARRAY_BUFFER, fixture->buffers[std::size_t(m)]);
                glBufferSubData(GL_ARRAY_BUFFER, 0, 4 * 20, v);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glFinish();
            ++frame;
        }
        state.counters["vertex_bytes_per_frame"] = double(kMeshes) * 4 * 20;
    }
}

BENCHMARK(BM_MeshSetUVAndGetVBO)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectGLBufferUploads)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
