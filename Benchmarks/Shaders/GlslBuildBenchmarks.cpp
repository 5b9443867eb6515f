// A GLSL shader built from source (parse, program variants compiled, linked and reflected,
// sub-shader set-up) against compiling and linking its two texts with GL alone.

#include "Benchmarks/Common/HeadlessDevice.h"
#include "External/tintcraft/Library/IntShader.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// The base constructor runs first, so device already tells whether a headless device was obtained.
// Tintcraft is initialized only when there is one.
struct DeviceFixture : HeadlessES20Device
{
    DeviceFixture() : HeadlessES20Device(8)
    {
        if (device != nullptr)
            Tintcraft::InitializeTintcraft();
    }
};

// One text holds both stages: the varying at the top belongs to both, and each #ifdef block to
// one. The direct benchmark cuts it apart at the VERTEX and FRAGMENT names, so those must stay as
// they are.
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

// Puts kGlsl inside a quoted string of the "vp" program; the "fp" program holds only the !!GLES
// marker, as the fragment stage is already in the shared text. kGlsl must not contain a double
// quote, which would end the string early.
std::string ShaderText()
{
    return std::string("Shader \"Bench/Glsl\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) "
                       "_MainTex (\"T\", 2D) = \"white\" {} }\nSubShader { Pass {\n"
                       "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n") +
        kGlsl + "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";
}

void BM_GlslShaderBuild(benchmark::State& state)
{
    if (!ReadyDevice<DeviceFixture>(state))
        return;
    // Built once before the loop, so assembling the text is not measured.
    const std::string text = ShaderText();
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
        // The set-up after parsing and the deletion both fall inside the timed iteration, matching
        // the direct benchmark, which also deletes its GL objects each time round.
        shader->PostLoadSetup();
        delete shader;
    }
}
BENCHMARK(BM_GlslShaderBuild)->Unit(benchmark::kMicrosecond);

// The same two texts as the shader's program gives GL, compiled and linked directly.
void BM_GlslCompileAndLinkOnly(benchmark::State& state)
{
    if (!ReadyDevice<DeviceFixture>(state))
        return;
    std::string common = kGlsl;
    // Both sections are taken out before anything is joined, because common is afterwards used as
    // the part that precedes each stage's own text.
    const std::string vertex = ExtractGlslSection("VERTEX", common);
    const std::string fragment = ExtractGlslSection("FRAGMENT", common);
    const std::string vertexText = common + vertex;
    // Only the fragment text goes through this: GLSL ES has a default float precision in vertex
    // shaders but none in fragment shaders.
    const std::string fragmentText = InsertGlslPrecision(common + fragment, false);
    // These point into the two strings above, which must stay alive and unchanged for the whole
    // loop.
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
        // Asking for the status makes the driver finish the link within the iteration, even if it
        // would have put the work off. It also covers compilation, as a program with a shader that
        // failed to compile cannot link.
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
        {
            state.SkipWithError("the benchmark texts did not link");
            return;
        }
        // The shaders are still attached, so GL only marks them for deletion here; they are freed
        // when glDeleteProgram detaches them.
        glDeleteShader(v);
        glDeleteShader(f);
        glDeleteProgram(program);
    }
}
BENCHMARK(BM_GlslCompileAndLinkOnly)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Done before the benchmarks run, as the shader build uses the engine's memory manager on this
    // thread.
    MemoryManager::RegisterThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
