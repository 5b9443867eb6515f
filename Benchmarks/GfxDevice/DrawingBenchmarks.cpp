// Drawing on the ES 2.0 device against the same work as raw GL calls, on a 1 x 1 viewport of a
// headless context (the figures are the CPU cost of the draw road, not of filling pixels):
//   - 1000 four-vertex quads through the dynamic buffer, against one buffer refilled with
//     glBufferSubData, the attribute pointers and glDrawElements per quad, with the program the
//     device generated for the same state;
//   - 1000 draws of a static 1000-triangle mesh buffer, against glDrawElements with a bound
//     vertex array object;
//   - the fixed-function key fill and cache lookup of one draw on a cache hit, next to the whole
//     draw.
// Each case reports the time per draw of both roads, their ratio and GL calls per draw.

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int kDraws = 1000;

struct QuadVertex
{
    float position[3];
    std::uint8_t color[4];
};
constexpr std::uint32_t kQuadMask = kVertexChannelMaskVertex | kVertexChannelMaskColor;

// The two roads' cases run for at least half a second by hand; a brief run (as CTest runs it) leaves
// their iterations to its own minimum time.
void HalfSecondByHand(benchmark::internal::Benchmark* bench)
{
    if (!BenchmarkBrief())
        bench->MinTime(0.5);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A 1 x 1 surface drawing untextured, unlit, vertex-coloured geometry.
struct DeviceFixture : HeadlessES20Device
{
    DeviceFixture() : HeadlessES20Device(1)
    {
        if (device == nullptr)
            return;
        device->SetHasVertexColor(true);
        bindings.Bind(kVertexChannelVertex, kVertexInputVertex);
        bindings.Bind(kVertexChannelColor, kVertexInputColor);
    }

    // The generated program the device binds for the current state.
    GLuint CurrentFixedFunctionProgram()
    {
        device->PrepareDrawCall(false);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return GLuint(program);
    }

    VertexChannelBindings bindings;
};

DeviceFixture* ReadyFixture(benchmark::State& state) { return ReadyDevice<DeviceFixture>(state); }

// Alternates the engine's road and the raw one, each drawing kDraws times and waiting for the
// driver; reports time per draw of both, their ratio and GL calls per draw. The device forgets
// its cached state before each road, since the raw road changes the bindings behind its back.
template<class EngineRoad, class RawRoad>
void RunRoads(benchmark::State& state, GfxDeviceGLES20& device, EngineRoad engine, RawRoad raw, int rawCallsPerDraw)
{
    double engineSeconds = 0, rawSeconds = 0;
    std::uint64_t engineCalls = 0;
    std::int64_t rounds = 0;
    for (auto _ : state)
    {
        device.ForgetCachedState();
        const std::uint64_t callsBefore = GetGLCallCount();
        auto start = std::chrono::steady_clock::now();
        engine();
        glFinish();
        engineSeconds += Seconds(start);
        engineCalls += GetGLCallCount() - callsBefore;

        device.ForgetCachedState();
        start = std::chrono::steady_clock::now();
        raw();
        glFinish();
        rawSeconds += Seconds(start);
        ++rounds;
    }
    device.ForgetCachedState();
    const double draws = double(rounds) * kDraws;
    state.counters["engine_us_per_draw"] = engineSeconds / draws * 1e6;
    state.counters["raw_us_per_draw"] = rawSeconds / draws * 1e6;
    state.counters["ratio"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0;
    state.counters["engine_gl_calls_per_draw"] = double(engineCalls) / draws;
    state.counters["raw_gl_calls_per_draw"] = rawCallsPerDraw;
}

void FillQuad(QuadVertex* v, int i)
{
    const float x = float(i % 7) * 0.01f;
    const QuadVertex corners[4] = { { { -0.5f + x, -0.5f, 0 }, { 255, 0, 0, 255 } },
        { { 0.5f + x, -0.5f, 0 }, { 255, 0, 0, 255 } }, { { 0.5f + x, 0.5f, 0 }, { 255, 0, 0, 255 } },
        { { -0.5f + x, 0.5f, 0 }, { 255, 0, 0, 255 } } };
    std::memcpy(v, corners, sizeof(corners));
}

void BM_DynamicQuadsAgainstRawGL(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (fixture == nullptr)
        return;
    DeviceFixture& f = *fixture;
    GfxDeviceGLES20& device = *f.device;
    DynamicVBO& dynamic = device.GetDynamicVBO();

    // The raw road: the same generated program, one vertex and one index buffer.
    const GLuint program = f.CurrentFixedFunctionProgram();
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(QuadVertex), nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    const std::uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    auto engineRoad = [&] {
        for (int i = 0; i < kDraws; ++i)
        {
            void* vertices = nullptr;
            void* unusedIndices = nullptr;
            if (!dynamic.GetChunk(kQuadMask, 4, 0, kDrawQuads, &vertices, &unusedIndices))
                continue;
            FillQuad(static_cast<QuadVertex*>(vertices), i);
            dynamic.ReleaseChunk(4, 0);
            dynamic.DrawChunk(f.bindings);
        }
    };
    auto rawRoad = [&] {
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glEnableVertexAttribArray(GLuint(kVertexInputVertex));
        glEnableVertexAttribArray(GLuint(kVertexInputColor));
        QuadVertex quad[4];
        for (int i = 0; i < kDraws; ++i)
        {
            FillQuad(quad, i);
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad);
            glVertexAttribPointer(GLuint(kVertexInputVertex), 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
            glVertexAttribPointer(GLuint(kVertexInputColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
                reinterpret_cast<const void*>(12));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glDisableVertexAttribArray(GLuint(kVertexInputVertex));
        glDisableVertexAttribArray(GLuint(kVertexInputColor));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    };
    RunRoads(state, device, engineRoad, rawRoad, 4);
    glDeleteBuffers(2, buffers);
}
BENCHMARK(BM_DynamicQuadsAgainstRawGL)->Unit(benchmark::kMillisecond)->Apply(HalfSecondByHand);

// A band of 1000 triangles: 1002 vertices in two rows, 3000 indices.
struct StaticMesh
{
    std::vector<QuadVertex> vertices;
    std::vector<std::uint16_t> indices;

    StaticMesh()
    {
        const int columns = 501;
        for (int c = 0; c < columns; ++c)
            for (int row = 0; row < 2; ++row)
            {
                const float x = -0.9f + 1.8f * float(c) / float(columns - 1);
                vertices.push_back({ { x, row ? 0.5f : -0.5f, 0 }, { 0, 255, 0, 255 } });
            }
        for (int c = 0; c + 1 < columns; ++c)
        {
            const std::uint16_t a = std::uint16_t(2 * c), b = std::uint16_t(a + 1), d = std::uint16_t(a + 2),
                                e = std::uint16_t(a + 3);
            indices.insert(indices.end(), { a, d, b, b, d, e });
        }
    }
};

void BM_StaticMeshAgainstRawVertexArray(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (fixture == nullptr)
        return;
    DeviceFixture& f = *fixture;
    GfxDeviceGLES20& device = *f.device;
    auto genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    auto bindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    auto deleteVertexArrays =
        reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    if (genVertexArrays == nullptr || bindVertexArray == nullptr || deleteVertexArrays == nullptr)
    {
        state.SkipWithError("no vertex array objects on this context");
        return;
    }

    const StaticMesh mesh;
    VBO* vbo = device.CreateVBO();
    VertexBufferData data = {};
    data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    data.channels[kVertexChannelColor] = { 0, 12, kChannelFormatColor, 1 };
    data.streams[0] = { kQuadMask, 0, 0, sizeof(QuadVertex), 0 };
    data.buffer = const_cast<std::uint8_t*>(reinterpret_cast<const std::uint8_t*>(mesh.vertices.data()));
    data.bufferSize = std::int32_t(mesh.vertices.size() * sizeof(QuadVertex));
    data.vertexCount = std::int32_t(mesh.vertices.size());
    vbo->UpdateVertexData(data);
    IndexBufferData indexData = { mesh.indices.data(), std::uint32_t(mesh.indices.size()), 0 };
    vbo->UpdateIndexData(indexData);
    const std::uint32_t indexCount = std::uint32_t(mesh.indices.size());
    const std::uint32_t vertexCount = std::uint32_t(mesh.vertices.size());

    // The raw road: the same data in a vertex array object of its own, the same program.
    const GLuint program = f.CurrentFixedFunctionProgram();
    GLuint buffers[2];
    GLuint vertexArray = 0;
    genVertexArrays(1, &vertexArray);
    bindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, data.bufferSize, mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCount * 2, mesh.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(GLuint(kVertexInputVertex));
    glEnableVertexAttribArray(GLuint(kVertexInputColor));
    glVertexAttribPointer(GLuint(kVertexInputVertex), 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), nullptr);
    glVertexAttribPointer(GLuint(kVertexInputColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex),
        reinterpret_cast<const void*>(12));
    bindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    auto engineRoad = [&] {
        for (int i = 0; i < kDraws; ++i)
            vbo->Draw(f.bindings, 0, indexCount, kPrimitiveTriangles, 0, vertexCount);
    };
    auto rawRoad = [&] {
        glUseProgram(program);
        bindVertexArray(vertexArray);
        for (int i = 0; i < kDraws; ++i)
            glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, nullptr);
        bindVertexArray(0);
    };
    RunRoads(state, device, engineRoad, rawRoad, 1);
    deleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(2, buffers);
    device.DeleteVBO(vbo);
}
BENCHMARK(BM_StaticMeshAgainstRawVertexArray)->Unit(benchmark::kMillisecond)->Apply(HalfSecondByHand);

// The per-draw preparation on a cache hit: the fixed-function key filled from the device state,
// the program looked up, its uniforms sent through their value caches.
void BM_FixedFunctionPrepareOnACacheHit(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (fixture == nullptr)
        return;
    DeviceFixture& f = *fixture;
    GfxDeviceGLES20& device = *f.device;
    device.PrepareDrawCall(false);
    const std::size_t programs = device.GetFixedFunctionProgramCache().GetProgramCount();
    for (auto _ : state)
        device.PrepareDrawCall(false);
    if (device.GetFixedFunctionProgramCache().GetProgramCount() != programs)
        state.SkipWithError("the program cache missed");
}
BENCHMARK(BM_FixedFunctionPrepareOnACacheHit);

// The cache lookup alone, for a key of the common untextured, unlit, vertex-coloured state.
void BM_FixedFunctionCacheLookup(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (fixture == nullptr)
        return;
    DeviceFixture& f = *fixture;
    FixedFunctionProgramCache& cache = f.device->GetFixedFunctionProgramCache();
    FixedFunctionState key;
    key.useUniformColor = false;
    benchmark::DoNotOptimize(cache.GetFixedFunctionProgram(key));
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GetFixedFunctionProgram(key));
}
BENCHMARK(BM_FixedFunctionCacheLookup);

// The whole draw those belong to: one quad through the dynamic buffer, without waiting for it.
void BM_WholeDynamicQuadDraw(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (fixture == nullptr)
        return;
    DeviceFixture& f = *fixture;
    DynamicVBO& dynamic = f.device->GetDynamicVBO();
    int i = 0;
    for (auto _ : state)
    {
        void* vertices = nullptr;
        void* unusedIndices = nullptr;
        if (dynamic.GetChunk(kQuadMask, 4, 0, kDrawQuads, &vertices, &unusedIndices))
        {
            FillQuad(static_cast<QuadVertex*>(vertices), i++);
            dynamic.ReleaseChunk(4, 0);
            dynamic.DrawChunk(f.bindings);
        }
        if ((i & 1023) == 0)
            glFinish();
    }
    glFinish();
}
BENCHMARK(BM_WholeDynamicQuadDraw);
} // namespace

BENCHMARK_MAIN();
