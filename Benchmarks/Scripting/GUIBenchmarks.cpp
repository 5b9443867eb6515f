// The immediate-mode GUI from C# against the same drawing from native code:
//   - a repaint pass of one script drawing 200 GUI.Button calls with short labels, against the
//     same 200 backgrounds (nine slices) and label texts (text generator) drawn directly: µs per
//     pass and the ratio, and the managed bytes one pass allocates (0 expected), counted by
//     allocation events in a child process;
//   - GUIStyle.CalcSize of a 40-character label from C#, against the text generator's cache hit
//     for the same text: ns per call and the ratio;
//   - a script laying out 1 000 GUILayout buttons and labels in 50 rows of 20 inside a column
//     (its layout event and its repaint, each bracketed by GUIUtility.BeginGUI and EndGUI as the
//     engine brackets OnGUI), against the same 1 000 controls drawn by GUI.Button and GUI.Label at
//     precomputed rects (a script without layout: its repaint only): µs per frame and the ratio;
//     the layout step alone (GUILayoutUtility.Layout on the tree of one layout event) in µs; and
//     the managed bytes of one layout event;
//   - a key event on a 2 000-character text field through TextEditor.HandleKeyEvent plus the
//     editor's next DrawCursor, against the style's DrawWithTextSelection of the same text alone
//     (TextEditorLoops): µs per event and the ratio.
// The pass runs on the native GUI state as the GUI manager runs it (clip stack and state begun and
// ended around it) on a headless ES 2.0 device; the GUI's shaders are made in memory under the
// built-in resource IDs, the font is written by code. The loops are EngineBenchmarks.dll's
// GUILoops; every engine library is linked, as the player links them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/Common/HeadlessES20Device.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GUIShadersInMemory.h"
#include "Tests/Runtime/Filters/Misc/TestFontBuilder.h"

namespace
{
    using ManagedBenchmark::Invoke;

    constexpr int kButtons = 200;
    constexpr int kMeasures = 1000;

    MonoImage* gLoops = nullptr;
    MonoMethod* gDrawButtons = nullptr;
    MonoMethod* gCalcSizes = nullptr;
    HeadlessES20Device* gDevice = nullptr;
    Texture2D* gBackground = nullptr;
    Font* gFont = nullptr;
    BehaviourGUIState* gBehaviour = nullptr;

    MonoMethod* gLaidOut = nullptr;
    MonoMethod* gFixed = nullptr;
    // The instance ID the layout script's passes run under (its layout cache).
    constexpr int kLayoutScriptID = 424242;

    MonoMethod* Loop(const char* name, int parameters, const char* loops = "GUILoops")
    {
        MonoClass* klass = gLoops != nullptr ? mono_class_from_name(gLoops, "EngineBenchmarks", loops) : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    Font* MakeFont()
    {
        Font* font = NewObjectWithLabel<Font>(kMemBaseObject);
        AllocateAndRegisterInstanceID(font);
        font->Reset();
        const std::vector<std::uint8_t> face = TestFont::Build(TestFont::AsciiBars("Orvel Bench Sans", "Regular", 0));
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = 16;
        font->SetFontData(face.data(), face.size());
        font->GetFontNamesForEdit() = {"Orvel Bench Sans"};
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        font->m_Texture = texture;
        font->AwakeAfterLoad(kDidLoadFromDisk);
        return font;
    }

    bool Start()
    {
        if (gDrawButtons != nullptr)
            return true;
        gLoops = ManagedBenchmark::StartEngineWithAssembly("EngineBenchmarks.dll");
        MonoMethod* setup = Loop("Setup", 2);
        gDrawButtons = Loop("DrawButtons", 0);
        gCalcSizes = Loop("CalcSizes", 1);
        if (setup == nullptr || gDrawButtons == nullptr || gCalcSizes == nullptr)
            return false;
        gDevice = new HeadlessES20Device(64);
        if (!gDevice->Ready())
            return false;
        Tintcraft::InitializeTintcraft();
        InstallGUIShadersInMemory();
        if (GetGUIBlendMaterial() == nullptr || GetGUITextMaterial() == nullptr)
            return false;
        InitGUIState();
        gBehaviour = new BehaviourGUIState();
        gBackground = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        gBackground->Reset();
        gBackground->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
        gFont = MakeFont();
        void* arguments[2] = { GetManagedWrapper(gBackground), GetManagedWrapper(gFont) };
        MonoObject* result = nullptr;
        MonoMethod* layoutSetup = Loop("Setup", 2, "GUILayoutLoops");
        gLaidOut = Loop("LaidOut", 0, "GUILayoutLoops");
        gFixed = Loop("Fixed", 0, "GUILayoutLoops");
        return Invoke(setup, arguments, &result) && layoutSetup != nullptr && gLaidOut != nullptr && gFixed != nullptr &&
            Invoke(layoutSetup, arguments, &result);
    }

    // A static method of the engine API called as the engine calls it, with int arguments.
    bool CallEngine(const char* klass, const char* method, std::initializer_list<int> values)
    {
        ScriptingInvocation invocation("OrvelEngine", klass, method);
        if (invocation.method == nullptr)
            return false;
        for (int value : values)
            invocation.arguments.PushInt(value);
        invocation.Invoke();
        return invocation.exception == nullptr;
    }

    // One pass of a script as the GUI manager runs OnGUI: clip stack and state begun, the managed
    // GUI's BeginGUI, the script's code, EndGUI (which lays out after a layout event).
    bool ScriptPass(int eventType, int layoutType, MonoMethod* body)
    {
        GUIState& state = GetGUIState();
        InputEvent event;
        event.type = eventType;
        state.MakeEventCurrent(event);
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(*gBehaviour);
        MonoObject* result = nullptr;
        const bool ran = CallEngine("GUIUtility", "BeginGUI", {0, kLayoutScriptID, layoutType}) &&
            Invoke(body, nullptr, &result) && CallEngine("GUIUtility", "EndGUI", {layoutType});
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        return ran;
    }

    bool LaidOutFrame() { return ScriptPass(kEventLayout, 1, gLaidOut) && ScriptPass(kEventRepaint, 1, gLaidOut); }
    bool FixedFrame() { return ScriptPass(kEventRepaint, 0, gFixed); }
    bool LayoutEvent() { return ScriptPass(kEventLayout, 1, gLaidOut); }

    // One repaint pass as the GUI manager brackets a script's OnGUI.
    template<class Body>
    bool RepaintPass(Body body)
    {
        GUIState& state = GetGUIState();
        InputEvent event;
        event.type = kEventRepaint;
        state.MakeEventCurrent(event);
        state.GetClipState().BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(*gBehaviour);
        const bool ran = body(state);
        state.EndOnGUI();
        state.GetClipState().EndOnGUI(state.GetCurrentEvent());
        return ran;
    }

    bool ManagedButtons()
    {
        return RepaintPass([](GUIState&) {
            MonoObject* result = nullptr;
            return Invoke(gDrawButtons, nullptr, &result);
        });
    }

    // The same backgrounds and texts without the managed GUI, the style or control IDs.
    bool NativeButtons()
    {
        static std::vector<UTF16String> labels;
        if (labels.empty())
            for (int i = 0; i < kButtons; ++i)
                labels.emplace_back(("B" + std::to_string(i)).c_str());
        return RepaintPass([](GUIState&) {
            Material* text = GetGUITextMaterial();
            GfxDevice* device = GetGfxDevice();
            GUIRectOffset border;
            border.left = border.right = border.top = border.bottom = 2;
            for (int i = 0; i < kButtons; ++i)
            {
                const Rectf rect(float(i % 10) * 6.0f, float(i / 10) * 2.0f, 6.0f, 4.0f);
                DrawGUITextureWithBorder(rect, gBackground, ColorRGBAf(1, 1, 1, 1), border);
                TextMeshGenerator* generator = TextMeshGenerator::Get(labels[std::size_t(i)], gFont, 4, 3, 0.0f, 16.0f,
                    1.0f, true, true, ColorRGBA(255, 255, 255, 255), 0, 0);
                const Vector2f offset = generator->GetTextOffset(rect);
                Matrix4x4f view;
                view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
                device->SetViewMatrix(view);
                for (int pass = 0; pass < text->GetPassCount(); ++pass)
                    if (text->ApplyPass(pass) != nullptr)
                        generator->RenderRaw();
                device->SetViewMatrix(Matrix4x4f::identity);
            }
            return true;
        });
    }

    // Times pass, which makes callsPerPass calls, after a first one that lays the texts out and
    // compiles the loop; the figures are of the later ones.
    template<class Pass>
    void RunPasses(benchmark::State& state, bool (*start)(), Pass pass, int callsPerPass = 1)
    {
        if (!start())
        {
            state.SkipWithError("scripting runtime, device, GUI shaders or loops unavailable");
            return;
        }
        if (!pass())
        {
            state.SkipWithError("the pass raised");
            return;
        }
        for (auto _ : state)
            if (!pass())
            {
                state.SkipWithError("the pass raised");
                return;
            }
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * callsPerPass,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ManagedButtons(benchmark::State& state) { RunPasses(state, &Start, &ManagedButtons); }
    void BM_NativeButtons(benchmark::State& state) { RunPasses(state, &Start, &NativeButtons); }

    void BM_LaidOutFrame(benchmark::State& state) { RunPasses(state, &Start, &LaidOutFrame); }
    void BM_FixedRectFrame(benchmark::State& state) { RunPasses(state, &Start, &FixedFrame); }

    // The layout step on the tree one layout event built (the cache stays selected after EndGUI).
    void BM_LayoutStep(benchmark::State& state)
    {
        if (!Start() || !LayoutEvent())
        {
            state.SkipWithError("scripting runtime, device, GUI shaders or loops unavailable");
            return;
        }
        for (auto _ : state)
            if (!CallEngine("GUILayoutUtility", "Layout", {}))
            {
                state.SkipWithError("the layout step raised");
                return;
            }
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_ManagedCalcSize(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, device, GUI shaders or loops unavailable");
            return;
        }
        int count = kMeasures;
        void* arguments[1] = { &count };
        ManagedBenchmark::TimeManagedLoop(state, gCalcSizes, arguments, kMeasures);
    }

    void BM_GeneratorCacheHit(benchmark::State& state)
    {
        if (!Start())
        {
            state.SkipWithError("scripting runtime, device, GUI shaders or loops unavailable");
            return;
        }
        const UTF16String label("A label of exactly forty characters long");
        for (auto _ : state)
            for (int i = 0; i < kMeasures; ++i)
                benchmark::DoNotOptimize(TextMeshGenerator::Get(label, gFont, 0, 3, 0.0f, 16.0f, 1.0f, true, true,
                    ColorRGBA(255, 255, 255, 255), 0, 0));
        state.counters["ns_per_call"] = benchmark::Counter(double(state.iterations()) * kMeasures,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    // The text editor's loops run inside one repaint pass per iteration, kEdits events each.
    constexpr int kEdits = 20;
    MonoMethod* gKeyAndDraw = nullptr;
    MonoMethod* gDrawOnly = nullptr;

    bool StartEditor()
    {
        if (gKeyAndDraw != nullptr)
            return true;
        if (!Start())
            return false;
        MonoClass* klass = mono_class_from_name(gLoops, "EngineBenchmarks", "TextEditorLoops");
        MonoMethod* setup = klass != nullptr ? mono_class_get_method_from_name(klass, "Setup", 1) : nullptr;
        MonoMethod* keyAndDraw = klass != nullptr ? mono_class_get_method_from_name(klass, "KeyAndDraw", 1) : nullptr;
        gDrawOnly = klass != nullptr ? mono_class_get_method_from_name(klass, "DrawOnly", 1) : nullptr;
        if (setup == nullptr || keyAndDraw == nullptr || gDrawOnly == nullptr)
            return false;
        void* arguments[1] = { GetManagedWrapper(gFont) };
        MonoObject* result = nullptr;
        if (!Invoke(setup, arguments, &result))
            return false;
        gKeyAndDraw = keyAndDraw;
        return true;
    }

    void RunEdits(benchmark::State& state, MonoMethod* const* loop)
    {
        RunPasses(state, &StartEditor, [loop] {
            return RepaintPass([loop](GUIState&) {
                int count = kEdits;
                void* arguments[1] = { &count };
                MonoObject* result = nullptr;
                return Invoke(*loop, arguments, &result);
            });
        }, kEdits);
    }

    void BM_KeyEventAndDrawCursor(benchmark::State& state) { RunEdits(state, &gKeyAndDraw); }
    void BM_DrawWithTextSelection(benchmark::State& state) { RunEdits(state, &gDrawOnly); }

    // Managed bytes of one pass after the first, over 50 counted passes (5 in a brief run, as CTest
    // runs it).
    const int kCountedPasses = FullOrBrief(50, 5);
    std::map<std::string, double> gBytesPerPass;

    void CountBytesPerPass()
    {
        const std::vector<std::pair<std::string, std::function<bool()>>> runs{
            { "ManagedButtons", [] {
                 for (int i = 0; i < kCountedPasses; ++i)
                     if (!ManagedButtons())
                         return false;
                 return true;
             } },
            { "LayoutEvent", [] {
                 for (int i = 0; i < kCountedPasses; ++i)
                     if (!LayoutEvent())
                         return false;
                 return true;
             } },
        };
        const auto warm = [] { return Start() && ManagedButtons() && LaidOutFrame(); };
        for (const auto& counted : ManagedBenchmark::CountManagedBytesInChild(warm, runs))
            gBytesPerPass[counted.first] = counted.second / kCountedPasses;
    }
}

BENCHMARK(BM_ManagedButtons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeButtons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaidOutFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedRectFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManagedCalcSize);
BENCHMARK(BM_GeneratorCacheHit);
BENCHMARK(BM_KeyEventAndDrawCursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawWithTextSelection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CountBytesPerPass();
    ManagedBenchmark::NsPerCallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::map<std::string, double>& ns = reporter.nsPerCall;
    auto managed = ns.find("BM_ManagedButtons"), native = ns.find("BM_NativeButtons");
    if (managed != ns.end() && native != ns.end() && native->second > 0.0)
    {
        auto bytes = gBytesPerPass.find("ManagedButtons");
        std::printf("200 GUI.Button in one repaint: %.1f us per pass (%.0f managed bytes); drawn from native code "
            "%.1f us; ratio %.2f\n", managed->second / 1000.0, bytes != gBytesPerPass.end() ? bytes->second : -1.0,
            native->second / 1000.0, managed->second / native->second);
    }
    auto size = ns.find("BM_ManagedCalcSize"), hit = ns.find("BM_GeneratorCacheHit");
    if (size != ns.end() && hit != ns.end() && hit->second > 0.0)
        std::printf("GUIStyle.CalcSize of a 40-character label: %.0f ns; the generator's cache hit %.0f ns; ratio %.2f\n",
            size->second, hit->second, size->second / hit->second);
    auto laidOut = ns.find("BM_LaidOutFrame"), fixedRects = ns.find("BM_FixedRectFrame"), step = ns.find("BM_LayoutStep");
    if (laidOut != ns.end() && fixedRects != ns.end() && fixedRects->second > 0.0)
    {
        auto bytes = gBytesPerPass.find("LayoutEvent");
        std::printf("1000 GUILayout controls (layout event and repaint): %.1f us per frame; GUI.Button and GUI.Label "
            "at precomputed rects %.1f us; ratio %.2f; the layout step alone %.1f us; %.0f managed bytes per layout "
            "event\n", laidOut->second / 1000.0, fixedRects->second / 1000.0, laidOut->second / fixedRects->second,
            step != ns.end() ? step->second / 1000.0 : -1.0, bytes != gBytesPerPass.end() ? bytes->second : -1.0);
    }
    auto edit = ns.find("BM_KeyEventAndDrawCursor"), draw = ns.find("BM_DrawWithTextSelection");
    if (edit != ns.end() && draw != ns.end() && draw->second > 0.0)
        std::printf("A key event on a 2000-character field plus DrawCursor: %.1f us; DrawWithTextSelection alone "
            "%.1f us; ratio %.2f\n", edit->second / 1000.0, draw->second / 1000.0, edit->second / draw->second);
    benchmark::Shutdown();
    return 0;
}
