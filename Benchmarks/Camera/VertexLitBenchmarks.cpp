// The OpenGL ES 1.1 device and its vertex-lit loop on headless contexts.
//
// 1. Stage caching: 1 000 draws of one textured fixed-function material as the vertex-lit loop
//    issues them (the pass applied, then the buffer drawn), with stage caching on, against the same
//    draws with the unit cache reset before each: GL calls per draw and the time ratio.
// 2. The first-frame benchmark scene (1 000 cubes, one material) rendered by the engine's frame on
//    ES-CM 1.1 (vertex-lit loop) and on ES 2.0 (forward loop), each measured in a process of its
//    own (the capability record and the texture-name map are process-wide): frame time of each and
//    the ratio.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/CubeScene.h"
#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace
{
using namespace cubescene;

const char kTexturedShader[] =
    "Shader \"Bench/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
    "SubShader { Pass { SetTexture [_MainTex] { combine texture * primary Double } } } }";

// Average engine frame time of the cube scene on the API, in milliseconds (negative without a
// context), measured in a child process.
double MeasureFrameInChild(int api, int frames)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    const pid_t child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        double ms = -1.0;
        {
            CubeScene scene(api);
            if (scene.Ready())
            {
                RenderCameras(); // warm-up: uploads and generated state
                scene.device->WaitForGpu();
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < frames; ++i)
                {
                    UpdateAllRenderers();
                    RenderCameras();
                    scene.device->WaitForGpu();
                }
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
            }
            const ssize_t written = write(pipeEnds[1], &ms, sizeof(ms));
            (void)written;
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    double ms = -1.0;
    if (child < 0 || read(pipeEnds[0], &ms, sizeof(ms)) != ssize_t(sizeof(ms)))
        ms = -1.0;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return ms;
}

void BM_CubeSceneFrameES11AgainstES20(benchmark::State& state)
{
    double es11 = 0, es20 = 0;
    for (auto _ : state)
    {
        es20 = MeasureFrameInChild(2, 20);
        es11 = MeasureFrameInChild(1, 20);
    }
    if (es11 <= 0 || es20 <= 0)
    {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    state.counters["es11FrameMs"] = es11;
    state.counters["es20FrameMs"] = es20;
    state.counters["es11OverEs20"] = es11 / es20;
}
BENCHMARK(BM_CubeSceneFrameES11AgainstES20)->Iterations(1)->Unit(benchmark::kMillisecond);
// Registered after the frame comparison: its children must start before this process makes a
// context of its own.
void BM_StageCachingOf1000TexturedDraws(benchmark::State& state)
{
    const bool caching = state.range(0) != 0;
    static CubeScene scene(1, kTexturedShader);
    if (!scene.Ready())
    {
        state.SkipWithError("no headless OpenGL ES-CM 1.1 context");
        return;
    }
    GfxDevice& device = *scene.device;
    VBO* vbo = device.CreateVBO();
    const float positions[4][3] = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    VertexBufferData data = {};
    data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
    data.streams[0] = { kVertexChannelMaskVertex, 0, 0, 12, 0 };
    data.buffer = reinterpret_cast<const std::uint8_t*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 4;
    vbo->UpdateVertexData(data);
    static const std::uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    vbo->UpdateIndexData({ indices, 6, 1 });

    const std::uint64_t callsBefore = GetGLCallCount();
    std::int64_t draws = 0;
    for (auto _ : state)
    {
        if (caching)
            BeginVertexLitStageCaching();
        for (int i = 0; i < kCubeCount; ++i)
        {
            if (!caching)
                device.ResetTextureUnitCache();
            const VertexChannelBindings* bindings = scene.material->ApplyPass(0);
            if (bindings != nullptr)
                vbo->Draw(*bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        EndVertexLitStageCaching();
        device.WaitForGpu();
        draws += kCubeCount;
    }
    state.counters["glCallsPerDraw"] = double(GetGLCallCount() - callsBefore) / double(draws);
    device.DeleteVBO(vbo);
}

BENCHMARK(BM_StageCachingOf1000TexturedDraws)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
