// Text layout and the dynamic glyph cache, each against a baseline measured in the same run:
// - laying out a 10 000-character text (words, spaces, line breaks, word wrap on) in a fresh
//   generator, against a plain loop summing the same advances from the same glyph table
//   (counter "ratio_to_advance_sum");
// - finding the generator of an unchanged 40-character label again (the cache hit, ns per call);
// - caching the 95 printable ASCII glyphs at 16 and at 48 pixels into a fresh dynamic texture,
//   against FT_Load_Glyph + FT_Render_Glyph of the same glyphs on the same face alone (counter
//   "ratio_to_freetype").
// The fonts are made by code (the tests' TrueType writer); nothing is read from the system.

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Filters/Misc/TestFontBuilder.h"

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    void EnsureEngine()
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=40", 1);
        Thread::RecordMainThread();
        SetLogCallback(&Quiet, true);
        InitializeObjectRegistry();
        SetSystemFontFolder("/nonexistent/orvel-benchmark-fonts");
        RegisterAllClasses();
        InitializeClassRegistry();
        CallClassInitializers();
        GetGraphicsCaps().maxTextureSize = 4096;
    }

    // A static font: letters with advances 6..12, the space 4, line spacing 18 at 16 px.
    Font* StaticFont()
    {
        static Font* font = nullptr;
        if (font != nullptr)
            return font;
        EnsureEngine();
        font = ProduceObject<Font>(kMemFont);
        font->Reset();
        font->m_FontSize = 16;
        font->m_LineSpacing = 18.0f;
        dynamic_array<CharacterInfo> rects(kMemFont);
        for (int c = 33; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = UInt32(c);
            info.width = float(6 + c % 7);
            info.vert = Rectf(0.0f, 12.0f, info.width, -12.0f);
            info.uv = Rectf(float(c % 16) / 16.0f, float(c / 16) / 8.0f, 1.0f / 16.0f, 1.0f / 8.0f);
            rects.push_back(info);
        }
        CharacterInfo space;
        space.index = 32;
        space.width = 4.0f;
        rects.push_back(space);
        font->SetCharacterRects(rects);
        return font;
    }

    UTF16String LongText()
    {
        std::string text;
        const char* words[] = {"grocery", "bag", "tilt", "the", "fragile", "eggs", "stack", "milk", "board"};
        for (int i = 0; text.size() < 10000; ++i)
        {
            text += words[i % 9];
            text += (i % 11 == 10) ? '\n' : ' ';
        }
        text.resize(10000);
        return UTF16String(text.c_str());
    }

    const std::vector<std::uint8_t>& FontBytes()
    {
        static const std::vector<std::uint8_t> bytes = TestFont::Build(TestFont::AsciiBars("Orvel Bench", "Regular", 0));
        return bytes;
    }
}

static void BM_LayoutLongText(benchmark::State& state)
{
    Font* font = StaticFont();
    const UTF16String text = LongText();
    double layoutSeconds = 0.0;
    for (auto _ : state)
    {
        TextMeshGenerator::Flush();
        const auto start = std::chrono::steady_clock::now();
        TextMeshGenerator* g = TextMeshGenerator::Get(text, font, 0, 0, 400.0f, 16.0f, 1.0f, false, false,
            ColorRGBA(255, 255, 255, 255), 0, 0);
        benchmark::DoNotOptimize(g);
        layoutSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    TextMeshGenerator::Flush();

    // The baseline: the same advances summed from the same glyph table.
    const int rounds = 200;
    float sum = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        for (int i = 0; i < text.length; ++i)
            sum += font->GetCharacterWidth(text.text[i], 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    const double sumSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    const double perLayout = layoutSeconds / double(state.iterations());
    state.counters["layout_us"] = perLayout * 1e6;
    state.counters["advance_sum_us"] = sumSeconds * 1e6;
    state.counters["ratio_to_advance_sum"] = sumSeconds > 0.0 ? perLayout / sumSeconds : 0.0;
}
BENCHMARK(BM_LayoutLongText)->Unit(benchmark::kMicrosecond);

static void BM_CacheHitOfALabel(benchmark::State& state)
{
    Font* font = StaticFont();
    TextMeshGenerator::Flush();
    const UTF16String label("Score: 12345   Moves left: 17   Level 3");
    // A few other labels in the cache, as a GUI frame has them.
    for (int i = 0; i < 8; ++i)
        TextMeshGenerator::Get(UTF16String(("Other label " + std::to_string(i)).c_str()), font, 0, 0, 0.0f, 16.0f,
            1.0f, false, false, ColorRGBA(255, 255, 255, 255), 0, 0);
    TextMeshGenerator::Get(label, font, 4, 1, 0.0f, 16.0f, 1.0f, false, false, ColorRGBA(255, 255, 255, 255), 0, 0);
    for (auto _ : state)
    {
        TextMeshGenerator* g = TextMeshGenerator::Get(label, font, 4, 1, 0.0f, 16.0f, 1.0f, false, false,
            ColorRGBA(255, 255, 255, 255), 0, 0);
        benchmark::DoNotOptimize(g);
    }
    TextMeshGenerator::Flush();
}
BENCHMARK(BM_CacheHitOfALabel)->Unit(benchmark::kNanosecond);

static void BM_CacheAsciiGlyphs(benchmark::State& state)
{
    EnsureEngine();
    const int size = int(state.range(0));
    std::vector<UInt16> ascii;
    for (UInt16 c = 32; c < 127; ++c)
        ascii.push_back(c);

    double cacheSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Font* font = ProduceObject<Font>(kMemFont);
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = 16;
        font->SetFontData(FontBytes().data(), FontBytes().size());
        font->GetFontNamesForEdit() = {"Orvel Bench"};
        font->AwakeAfterLoad(kDidLoadFromDisk);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        font->CacheFontForText(ascii.data(), int(ascii.size()), size, 0, {});
        cacheSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        DestroySingleObject(font);
        state.ResumeTiming();
    }

    // The baseline: FreeType alone on a face of the same bytes.
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Memory_Face(library, FontBytes().data(), FT_Long(FontBytes().size()), 0, &face);
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72);
    const int rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
    {
        for (UInt16 c : ascii)
        {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    const double freetypeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    const double perCache = cacheSeconds / double(state.iterations());
    state.counters["cache_us"] = perCache * 1e6;
    state.counters["freetype_us"] = freetypeSeconds * 1e6;
    state.counters["ratio_to_freetype"] = freetypeSeconds > 0.0 ? perCache / freetypeSeconds : 0.0;
}
BENCHMARK(BM_CacheAsciiGlyphs)->Arg(16)->Arg(48)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
