// Shader objects at run time: building a shader from source against the parse alone, applying a
// pass before every quad against setting the device state once, and variant selection with an
// unchanged against a changing global keyword set.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/Program.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Benchmarks/Common/HeadlessDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
// An 8 x 8 surface with the shader language started.
struct DeviceFixture : HeadlessES20Device
{
    DeviceFixture() : HeadlessES20Device(8)
    {
        if (device != nullptr)
            Tintcraft::InitializeTintcraft();
    }
};

DeviceFixture* ReadyFixture(benchmark::State& state) { return ReadyDevice<DeviceFixture>(state); }

// About 200 lines: four fixed-function sub-shaders of several passes each.
std::string MakeShader()
{
    std::string s = "Shader \"Bench/Four\" {\nProperties {\n  _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                    "  _Cut (\"Cutoff\", Range(0, 1)) = 0.5\n}\n";
    for (int sub = 0; sub < 4; ++sub)
    {
        s += "SubShader {\n  Tags { \"Queue\" = \"Geometry+" + std::to_string(sub) + "\" }\n  LOD " +
            std::to_string(100 * (sub + 1)) + "\n";
        for (int pass = 0; pass < 4; ++pass)
            s += "  Pass {\n    Name \"P" + std::to_string(pass) + "\"\n    Tags { \"LightMode\" = \"Vertex\" }\n"
                 "    Lighting On\n    Material {\n      Diffuse [_Color]\n      Ambient [_Color]\n    }\n"
                 "    Cull Off\n    ZWrite Off\n    Blend SrcAlpha OneMinusSrcAlpha\n"
                 "    AlphaTest Greater [_Cut]\n    Fog { Mode Linear }\n  }\n";
        s += "}\n";
    }
    return s + "}\n";
}

void BM_ParseShaderSourceOnly(benchmark::State& state)
{
    const std::string text = MakeShader();
    for (auto _ : state)
    {
        ShaderErrors errors;
        ParserShader* tree = ParseShaderSource(text.data(), text.size(), 8, errors);
        benchmark::DoNotOptimize(tree);
        DestroyParserShader(tree);
    }
}
BENCHMARK(BM_ParseShaderSourceOnly);

void BM_ParseShaderAndPostLoadSetup(benchmark::State& state)
{
    if (!ReadyFixture(state))
        return;
    const std::string text = MakeShader();
    for (auto _ : state)
    {
        ShaderErrors errors;
        Tintcraft::IntShader* shader =
            Tintcraft::ParseShader(text.data(), text.size(), Tintcraft::ShaderLookup(), nullptr, errors, 8);
        if (shader == nullptr)
        {
            state.SkipWithError("the benchmark shader did not build");
            return;
        }
        shader->PostLoadSetup();
        delete shader;
    }
}
BENCHMARK(BM_ParseShaderAndPostLoadSetup);

// 1000 quads, applying the pass before each (arg 1) or once before all (arg 0); reports GL calls
// per repeat.
void BM_ApplyPassPerQuad(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (!fixture)
        return;
    const std::string text = "Shader \"Q\" { SubShader { Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha "
                             "Color (1, 0, 0, 0.5) } } }";
    ShaderErrors errors;
    std::unique_ptr<Tintcraft::IntShader> shader(
        Tintcraft::ParseShader(text.data(), text.size(), Tintcraft::ShaderLookup(), nullptr, errors, 8));
    if (!shader)
    {
        state.SkipWithError("the benchmark shader did not build");
        return;
    }
    shader->PostLoadSetup();
    Tintcraft::Pass& pass = *shader->GetActiveSubShader().GetPass(0);
    GfxDevice& device = *fixture->device;
    const bool perQuad = state.range(0) != 0;
    std::uint64_t calls = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = GetGLCallCount();
        if (!perQuad)
            pass.ApplyPass(nullptr);
        for (int i = 0; i < 1000; ++i)
        {
            if (perQuad)
                pass.ApplyPass(nullptr);
            device.ImmBegin(0);
            device.ImmVertex(-1, -1, 0);
            device.ImmVertex(1, -1, 0);
            device.ImmVertex(1, 1, 0);
            device.ImmEnd();
        }
        glFinish();
        calls += GetGLCallCount() - before;
    }
    state.counters["gl_calls_per_repeat"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_ApplyPassPerQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class BenchGpuProgram : public GpuProgram
{
};

// Variant selection over 16 variants, the global set unchanged (arg 0) or changing every call.
void BM_SelectVariant(benchmark::State& state)
{
    Tintcraft::Program program(16);
    for (int i = 0; i < 16; ++i)
        program.AddSubProgram(new Tintcraft::SubProgram(new BenchGpuProgram()), 1u << i, 0);
    const ShaderKeywordSet saved = g_ShaderKeywords;
    const bool changing = state.range(0) != 0;
    std::uint32_t n = 0;
    for (auto _ : state)
    {
        if (changing)
            g_ShaderKeywords.words[0] = 1u << (++n & 15);
        benchmark::DoNotOptimize(program.SelectVariant());
    }
    g_ShaderKeywords = saved;
}
BENCHMARK(BM_SelectVariant)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::RegisterThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
