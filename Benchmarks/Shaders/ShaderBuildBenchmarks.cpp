// Shader objects at run time: building a shader from source against the parse alone (and a GLSL
// shader's build against GL's compile and link of its texts), applying a pass (or a material's
// pass) before every quad against setting the device state once, and variant selection with an
// unchanged against a changing global keyword set.

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/Program.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Common/EngineClasses.h"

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

// ParseShader and PostLoadSetup of the text, again and again.
void BuildFromSource(benchmark::State& state, const std::string& text)
{
    if (!ReadyFixture(state))
        return;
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

void BM_ParseShaderAndPostLoadSetup(benchmark::State& state)
{
    BuildFromSource(state, MakeShader());
}
BENCHMARK(BM_ParseShaderAndPostLoadSetup);

// A GLSL shader's build (its program compiled, linked and reflected) against compiling and
// linking its two texts with GL alone.
const char* const kGlsl = "varying vec2 uv;\n"
                          "#ifdef VERTEX\n"
                          "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                          "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _MainTex_ST;\n"
                          "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                          "  uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;\n}\n"
                          "#endif\n"
                          "#ifdef FRAGMENT\n"
                          "uniform sampler2D _MainTex;\nuniform vec4 _Color;\n"
                          "void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color; }\n"
                          "#endif\n";

std::string GlslShaderText()
{
    std::string text("Shader \"Bench/Glsl\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) "
                     "_MainTex (\"T\", 2D) = \"white\" {} }\nSubShader { Pass {\n"
                     "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n");
    text.append(kGlsl).append("\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    return text;
}

void BM_GlslShaderBuild(benchmark::State& state)
{
    BuildFromSource(state, GlslShaderText());
}
BENCHMARK(BM_GlslShaderBuild)->Unit(benchmark::kMicrosecond);

// The same two texts as the shader's program gives GL, compiled and linked directly.
void BM_GlslCompileAndLinkOnly(benchmark::State& state)
{
    if (!ReadyFixture(state))
        return;
    std::string common = kGlsl;
    const std::string vertex = ExtractGlslSection("VERTEX", common);
    const std::string fragment = ExtractGlslSection("FRAGMENT", common);
    const std::string vertexText = common + vertex;
    const std::string fragmentText = InsertGlslPrecision(common + fragment, false);
    const char* vs = vertexText.c_str();
    const char* fs = fragmentText.c_str();
    for (auto _ : state)
    {
        const GLuint program = glCreateProgram();
        const GLuint v = glCreateShader(GL_VERTEX_SHADER);
        const GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glCompileShader(v);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(f);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
        {
            state.SkipWithError("the benchmark texts did not link");
            return;
        }
        glDeleteShader(v);
        glDeleteShader(f);
        glDeleteProgram(program);
    }
}
BENCHMARK(BM_GlslCompileAndLinkOnly)->Unit(benchmark::kMicrosecond);

// 1000 immediate quads per repeat with apply() before each (arg 1) or once before all (arg 0);
// reports the GL calls per repeat.
template<class Apply>
void DrawQuadsApplying(benchmark::State& state, GfxDevice& device, Apply apply)
{
    const bool perQuad = state.range(0) != 0;
    std::uint64_t calls = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = GetGLCallCount();
        if (!perQuad)
            apply();
        for (int i = 0; i < 1000; ++i)
        {
            if (perQuad)
                apply();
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
    DrawQuadsApplying(state, *fixture->device, [&]() { pass.ApplyPass(nullptr); });
}
BENCHMARK(BM_ApplyPassPerQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same 1000 quads through a material: Material::ApplyPass before each quad (arg 1) against
// the device state set once (arg 0). The material adds its keywords and resolves its sheet on
// every application; the pass then finds its state already on the device.
void BM_MaterialApplyPassPerQuad(benchmark::State& state)
{
    DeviceFixture* fixture = ReadyFixture(state);
    if (!fixture)
        return;
    StartEngineClassesOnce();
    static Material* material = nullptr;
    if (material == nullptr)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText("Shader \"MQ\" { Properties { _Color (\"C\", Color) = (1, 0, 0, 0.5) }\n"
                              "SubShader { Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha "
                              "Color [_Color] } } }");
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        if (!shader->IsSupported())
        {
            state.SkipWithError("the benchmark shader did not build");
            return;
        }
        material = Material::CreateForShader(shader, 0);
        material->SetShaderKeywords({ "LIGHTMAP_ON" });
    }
    DrawQuadsApplying(state, *fixture->device, [&]() { material->ApplyPass(0); });
}
BENCHMARK(BM_MaterialApplyPassPerQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

class BenchGpuProgram : public GpuProgram
{
};

// Variant selection over 16 variants, the global set unchanged (arg 0) or changing every call.
void BM_SelectVariant(benchmark::State& state)
{
    Tintcraft::Program program(16);
    for (int i = 0; i < 16; ++i)
        program.AddSubProgram(new Tintcraft::SubProgram(new BenchGpuProgram()), 1u << i, 0);
    const ShaderKeywordSet saved = gShaderKeywords;
    const bool changing = state.range(0) != 0;
    std::uint32_t n = 0;
    for (auto _ : state)
    {
        if (changing)
            gShaderKeywords.words[0] = 1u << (++n & 15);
        benchmark::DoNotOptimize(program.SelectVariant());
    }
    gShaderKeywords = saved;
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
