// Parsing a 200-line shader with four sub-shaders: time and heap allocations per parse, against
// scanning the same text into tokens (the baseline, measured in the same run).

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "tintcraft/TintcraftGrammar.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// ---------------------------------------------------------------------------------------------
// Heap allocation counter: the C library's allocation functions are wrapped (interposed); every
// allocation of the program, the memory manager's included, ends in them.

extern "C" {
// glibc's own entry points. The wrappers below must forward to these, since calling malloc from
// inside malloc would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace
{
// Atomic because any thread may allocate. It is constant-initialized, so it is usable even by
// allocations made before main, while other globals are being constructed. Relaxed order is enough
// for a plain count.
std::atomic<long> s_Allocations{ 0 };
}

extern "C" {
void* malloc(size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    // Each call counts as one allocation, even when the block grows in place.
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size)
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    // Forwards to the memalign wrapper, not to __libc_memalign, so the call is counted once, and
    // counted there. posix_memalign does the same.
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    // posix_memalign reports failure by its return value, and *out is left untouched in that case.
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
// Releases are not counted. The function is replaced along with the others so that every block
// goes back to the allocator it came from.
void free(void* p)
{
    __libc_free(p);
}
}

namespace
{
// ---------------------------------------------------------------------------------------------
// The shader: properties, then four sub-shaders of different kinds (fixed-function passes with
// texture stages, compiled programs with sub-programs for two platforms, a grab pass), padded
// with comments to exactly 200 lines.

std::string MakeShader()
{
    std::string s;
    s += "Shader \"Benchmark/Four SubShaders\" {\n";
    s += "Properties {\n";
    s += "  _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n";
    s += "  _SpecColor (\"Specular Color\", Color) = (0.5, 0.5, 0.5, 1)\n";
    s += "  _Shininess (\"Shininess\", Range (0.01, 1)) = 0.078125\n";
    s += "  _Cutoff (\"Alpha cutoff\", Range (0, 1)) = 0.5\n";
    s += "  _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n";
    s += "  _BumpMap (\"Normalmap\", 2D) = \"bump\" {}\n";
    s += "  _Cube (\"Reflection Cubemap\", Cube) = \"_Skybox\" { TexGen CubeReflect }\n";
    s += "  _Scale (\"Scale\", Vector) = (1, 1, 1, 0)\n";
    s += "}\n";
    // Sub-shaders 0 and 2 get two fixed-function passes each; 1 and 3 get one pass with compiled
    // programs, followed by a grab pass.
    for (int sub = 0; sub < 4; ++sub)
    {
        s += "SubShader {\n";
        s += "  Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n";
        // Gives LOD 400, 300, 200 and 100 in turn, so the sub-shaders run from the most to the
        // least demanding.
        s += "  LOD " + std::to_string(400 - sub * 100) + "\n";
        s += "  Blend SrcAlpha OneMinusSrcAlpha\n";
        s += "  ZWrite Off\n";
        if (sub % 2 == 0)
        {
            for (int pass = 0; pass < 2; ++pass)
            {
                s += "  Pass {\n";
                s += "    Name \"PASS" + std::to_string(pass) + "\"\n";
                s += "    Tags { \"LightMode\" = \"Vertex\" }\n";
                s += "    Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] Specular [_SpecColor] }\n";
                s += "    Lighting On SeparateSpecular On\n";
                s += "    AlphaTest Greater [_Cutoff]\n";
                s += "    Fog { Mode Exp2 Density 0.01 Color (0, 0, 0, 0) }\n";
                s += "    BindChannels { Bind \"Vertex\", vertex Bind \"normal\", normal Bind \"texcoord\", texcoord0 }\n";
                s += "    SetTexture [_MainTex] { Combine texture * primary Double, texture * primary }\n";
                s += "    SetTexture [_Cube] { ConstantColor [_Color] Combine previous Lerp (constant) texture }\n";
                s += "  }\n";
            }
        }
        else
        {
            s += "  Pass {\n";
            s += "    Tags { \"LightMode\" = \"ForwardBase\" }\n";
            s += "    Program \"vp\" {\n";
            // The trailing space is part of each platform name. The vertex program gets a
            // sub-program for both platforms, the fragment program below only one for "gles ".
            for (const char* platform : { "opengl ", "gles " })
            {
                s += "      SubProgram \"" + std::string(platform) + "\" {\n";
                s += "        Keywords { \"DIRECTIONAL\" \"LIGHTMAP_OFF\" \"DIRLIGHTMAP_OFF\" \"SHADOWS_OFF\" }\n";
                s += "        Bind \"vertex\" Vertex\n";
                s += "        Bind \"normal\" Normal\n";
                s += "        Bind \"texcoord\" TexCoord0\n";
                s += "        Vector 5 [_WorldSpaceLightPos0]\n";
                s += "        Vector 6 [_LightColor0]\n";
                s += "        Matrix 0 [_Object2World] 4\n";
                s += "        Vector 9 [_MainTex_ST]\n";
                // The newlines inside the quoted program are real ones, so this one append adds
                // six lines to the shader and gives the scanner a string that spans lines.
                s += "        \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n\"\n";
                s += "      }\n";
            }
            s += "    }\n";
            s += "    Program \"fp\" {\n";
            s += "      SubProgram \"gles \" {\n";
            s += "        Keywords { \"DIRECTIONAL\" \"LIGHTMAP_OFF\" \"DIRLIGHTMAP_OFF\" \"SHADOWS_OFF\" }\n";
            s += "        Vector 0 [_Color]\n";
            s += "        SetTexture 0 [_MainTex] 2D 0\n";
            s += "        SetTexture 1 [_BumpMap] 2D 1\n";
            s += "        \"!!GLES\"\n";
            s += "      }\n";
            s += "    }\n";
            s += "  }\n";
            s += "  GrabPass { Name \"GRAB\" \"_GrabTexture\" }\n";
        }
        s += "}\n";
    }
    s += "Fallback \"Transparent/VertexLit\"\n";
    int lines = 0;
    for (char c : s)
        lines += c == '\n';
    while (lines < 199)
    {
        s += "// padding comment line of the benchmark shader\n";
        ++lines;
    }
    s += "}\n";
    return s;
}

// Built on the first call and then shared, so both benchmarks work on the same text. They call it
// before starting their clocks, which keeps the building out of every figure.
const std::string& Shader()
{
    static const std::string s_Shader = MakeShader();
    return s_Shader;
}

// Totals from one call of a benchmark function, not averages. Each call overwrites them, so main
// sees the last one, and divides by iterations itself. tokenStrings is filled only by the parse,
// tokens only by the scan.
struct Figures
{
    double seconds = 0;
    long iterations = 0;
    long allocations = 0;
    long tokenStrings = 0;
    long tokens = 0;
};

Figures s_Parse;
Figures s_Scan;

void BM_ParseShader(benchmark::State& state)
{
    const std::string& text = Shader();
    long allocations = 0;
    long tokenStrings = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ShaderErrors errors;
        const long before = s_Allocations.load(std::memory_order_relaxed);
        ParserShader* shader = ParseShaderSource(text.data(), text.size(), 8, errors);
        // The difference covers ParseShaderSource alone. Destroying the result comes after this
        // reading, so it adds to the time but not to the allocation count.
        allocations += s_Allocations.load(std::memory_order_relaxed) - before;
        // The statistics describe the latest parse, so they are added up before the next iteration
        // replaces them.
        tokenStrings += GetLastParseStats().tokenStrings;
        if (shader == nullptr || errors.HasErrors())
        {
            state.SkipWithError("the benchmark shader did not parse");
            DestroyParserShader(shader);
            break;
        }
        benchmark::DoNotOptimize(shader);
        DestroyParserShader(shader);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s_Parse.seconds = seconds;
    s_Parse.iterations = long(state.iterations());
    s_Parse.allocations = allocations;
    s_Parse.tokenStrings = tokenStrings;
    // Keeps the divisions below defined when no iteration was completed.
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["heap_allocs_per_parse"] = double(allocations) / n;
    state.counters["token_strings_per_parse"] = double(tokenStrings) / n;
    state.counters["us_per_parse"] = seconds * 1e6 / n;
}
BENCHMARK(BM_ParseShader);

// Baseline: the scanner alone over the same text.
void BM_ScanShader(benchmark::State& state)
{
    const std::string& text = Shader();
    long tokens = 0;
    long allocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        ShaderErrors errors;
        const long before = s_Allocations.load(std::memory_order_relaxed);
        // The context is created after the counter was read, so its own allocations belong to the
        // scan's figure.
        TintcraftParseContext ctx(errors, 8);
        BeginScan(ctx, text.data(), text.size());
        TINTCRAFTYYSTYPE value;
        int kind;
        // A kind of 0 marks the end of the text and is not counted as a token.
        while ((kind = NextToken(ctx, &value)) != 0)
        {
            ++tokens;
            // These three kinds carry a string in value.str that the caller has to hand back to
            // the context. For other kinds str is not looked at.
            if (kind == TC_STRING || kind == TC_IDENTIFIER || kind == TC_PROPREF)
                ctx.ReleaseTokenString(value.str);
        }
        // Closes what BeginScan opened, before the counter is read again, so the whole scan from
        // start to finish is counted.
        EndScan(ctx);
        allocations += s_Allocations.load(std::memory_order_relaxed) - before;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s_Scan.seconds = seconds;
    s_Scan.iterations = long(state.iterations());
    s_Scan.tokens = tokens;
    s_Scan.allocations = allocations;
    const double n = double(state.iterations() ? state.iterations() : 1);
    state.counters["tokens_per_scan"] = double(tokens) / n;
    state.counters["us_per_scan"] = seconds * 1e6 / n;
}
BENCHMARK(BM_ScanShader);
} // namespace

int main(int argc, char** argv)
{
    // As in the player: the main thread is registered, so labels have their running allocators.
    MemoryManager::RegisterThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int lines = 0;
    for (char c : Shader())
        lines += c == '\n';
    // A command-line filter can leave out either benchmark. Its iterations are then 0, and the
    // averages below would divide by zero.
    if (s_Parse.iterations > 0 && s_Scan.iterations > 0)
    {
        // Total seconds become microseconds per parse: 0.5 s over 1000 iterations is 500 us.
        const double parseUs = s_Parse.seconds * 1e6 / double(s_Parse.iterations);
        const double scanUs = s_Scan.seconds * 1e6 / double(s_Scan.iterations);
        // The integer division loses nothing, because every scan of the same text yields the same
        // number of tokens.
        std::printf("shader: %d lines, %zu bytes, 4 sub-shaders, %ld tokens\n", lines, Shader().size(),
            s_Scan.tokens / s_Scan.iterations);
        std::printf("parse: %.1f us per parse, %.1f heap allocations per parse, %.1f token strings per parse\n",
            parseUs, double(s_Parse.allocations) / double(s_Parse.iterations),
            double(s_Parse.tokenStrings) / double(s_Parse.iterations));
        // The parse figure includes destroying the parsed shader, so the ratio compares a full
        // parse and clean-up with the bare scan.
        std::printf("scan only: %.1f us per scan; parse / scan time ratio: %.2f\n", scanUs, parseUs / scanUs);
    }
    return 0;
}
