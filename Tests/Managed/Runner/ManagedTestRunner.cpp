// Runs managed tests inside the engine's embedded runtime, so internal calls are live:
//
//   orvel_managed_test_runner --data <data folder> [--search <folder>]... [--assembly <file.dll>]...
//       --runner <OrvelTestRunner.dll> --tests <tests.dll> [--filter <text>] [--native-plugins]
//   orvel_managed_test_runner --data <data folder> --check-internal-calls [--waiting <list file>]
//
// The first form starts the runtime over <data>/Managed, loads the engine API (and the listed
// assemblies) through MonoManager, then hands the test assembly to the NUnit fixture runner. The
// second form holds every registered internal call against the extern declarations of the
// engine API assembly: the method must exist, be an internal call, and have the parameter
// kinds of the native function. With a waiting list it also holds every internal call the
// assembly declares against the registered ones: a declared call must be registered or listed
// (one "Owner Namespace.Class::Method" line, the owner being the subsystem that will bind it), and
// a listed call must not be registered (the list only shrinks). Both forms end with
// "N passed, N failed" and a non-zero status on any failure.
//
// For the tests alone the runner registers probes, internal calls of the test class
// OrvelEngineTests.EngineProbe that read engine state no engine API shows to scripts, and one
// that drives the engine: RunFrames runs real player-loop frames over a stepped clock (the time
// manager's real-time source), so scripts get their per-frame calls, delayed calls and
// coroutine continuations exactly as in the player.

#include <climits>
#include <cstdint>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/RegisterAllInternalCalls.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "External/iOS/NSUserDefaults.h"
#include "PlatformDependent/iOS/Notifications.h"
#include "PlatformDependent/iOS/PlatformServicesIPhone.h"
#include "PlatformDependent/iOS/PlayerPrefs.h"
#include "PlatformDependent/iOS/TouchScreenKeyboard.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptBatchCalls.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Tests/Managed/Runner/ServicePluginProbes.h"
#include "Tests/Managed/Runner/BundleProbes.h"
#include "Tests/Managed/Runner/GameCenterProbes.h"
#include "Tests/Managed/Runner/GraphicsProbes.h"
#include "Tests/Managed/Runner/HttpProbes.h"
#include "Tests/Managed/Runner/SteppedFrames.h"
#ifdef ORVEL_RENDERING_PROBES
#include "Classes/ShellServices.h"
#include "Tests/Managed/Runner/RenderingProbes.h"
#include "Tests/Managed/Runner/ShellInputProbes.h"
#endif
#include "Tests/Runtime/Filters/Misc/TestFontBuilder.h"
#include "Tests/Managed/Runner/AudioProbes.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"
#include "Runtime/IMGUI/GUIManager.h"


namespace
{
#ifndef ORVEL_RENDERING_PROBES
    // What scripts see of a process without the platform shell: no touch, no tilt, an unknown
    // orientation, no display (a handle is refused, which the calls log), a frame interval that
    // nothing drives, no root view controller.
    ScriptingShellServices NoShellForScripts()
    {
        ScriptingShellServices services;
        services.getTouchCount = [] { return std::uint32_t(0); };
        services.getTouch = [](std::uint32_t, Touch&) { return false; };
        services.getCurrentAcceleration = [] { return Vector3f(0.0f, 0.0f, 0.0f); };
        services.getDeviceOrientation = [] { return std::int32_t(0); };
        services.displaySystemSize = [](void*, int*, int*) { return false; };
        services.displayRenderingSize = [](void*, int*, int*) { return false; };
        services.displayRenderingBuffers = [](void*, RenderSurfaceHandle*, RenderSurfaceHandle*) { return false; };
        services.displaySetRenderingResolution = [](void*, int, int) { return false; };
        services.getRootViewController = []() -> UIViewController* { return nullptr; };
        return services;
    }

    // No keyboard controller either: a keyboard never comes up, its text stays empty.
    KeyboardServices NoKeyboardForScripts()
    {
        KeyboardServices services;
        services.show = [](int, bool, bool, bool, bool, const char*, const char*) {};
        services.hide = [] {};
        services.setText = [](const char*) {};
        services.getText = [](std::string&) {};
        services.isActive = [] { return false; };
        services.isDone = [] { return false; };
        services.wasCanceled = [] { return false; };
        services.setInputHidden = [](bool) {};
        return services;
    }
#endif

    struct Options
    {
        std::string data;
        std::vector<std::string> search;
        std::vector<std::string> assemblies;
        std::string runner;
        std::string tests;
        std::string filter;
        std::string waiting;
        bool checkInternalCalls = false;
        // "__Internal" resolves the plug-in table, as in the player (the plug-in tests).
        bool nativePlugins = false;
    };

    bool ParseOptions(int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            std::string arg = argv[i];
            auto next = [&](std::string& out) {
                if (i + 1 >= argc)
                    return false;
                out = argv[++i];
                return true;
            };
            std::string value;
            if (arg == "--data" && next(options.data)) continue;
            if (arg == "--search" && next(value)) { options.search.push_back(value); continue; }
            if (arg == "--assembly" && next(value)) { options.assemblies.push_back(value); continue; }
            if (arg == "--runner" && next(options.runner)) continue;
            if (arg == "--tests" && next(options.tests)) continue;
            if (arg == "--filter" && next(options.filter)) continue;
            if (arg == "--waiting" && next(options.waiting)) continue;
            if (arg == "--check-internal-calls") { options.checkInternalCalls = true; continue; }
            if (arg == "--native-plugins") { options.nativePlugins = true; continue; }
            std::fprintf(stderr, "unknown or incomplete option: %s\n", arg.c_str());
            return false;
        }
        return !options.data.empty() && (options.checkInternalCalls || (!options.runner.empty() && !options.tests.empty()));
    }

    // The parameter kind letter of a managed type, as the internal-call tables record them.
    char KindOfManagedType(MonoType* type)
    {
        if (mono_type_is_byref(type))
            return 'p';
        switch (mono_type_get_type(type))
        {
            case MONO_TYPE_VOID: return 'v';
            case MONO_TYPE_BOOLEAN: case MONO_TYPE_I1: case MONO_TYPE_U1: return 'b';
            case MONO_TYPE_CHAR: case MONO_TYPE_I2: case MONO_TYPE_U2: return 'h';
            case MONO_TYPE_I4: return 'i';
            case MONO_TYPE_U4: return 'I';
            case MONO_TYPE_I8: case MONO_TYPE_U8: return 'l';
            case MONO_TYPE_R4: return 'f';
            case MONO_TYPE_R8: return 'd';
            case MONO_TYPE_STRING: return 's';
            case MONO_TYPE_I: case MONO_TYPE_U: case MONO_TYPE_PTR: case MONO_TYPE_FNPTR: return 'p';
            case MONO_TYPE_VALUETYPE:
            {
                MonoClass* klass = mono_class_from_mono_type(type);
                if (mono_class_is_enum(klass))
                    return KindOfManagedType(mono_class_enum_basetype(klass));
                return '?'; // value types cross by reference only
            }
            default: return 'o';
        }
    }

    // 0 when the call matches its managed declaration, else prints why and returns 1.
    int CheckInternalCall(MonoImage* engine, const InternalCallEntry& call)
    {
        const char* separator = std::strstr(call.name, "::");
        if (separator == nullptr)
        {
            std::printf("FAIL %s: not of the form Class::Method\n", call.name);
            return 1;
        }
        std::string fullClass(call.name, separator);
        std::string methodName(separator + 2);
        const size_t dot = fullClass.rfind('.');
        std::string nameSpace = dot == std::string::npos ? std::string() : fullClass.substr(0, dot);
        std::string className = dot == std::string::npos ? fullClass : fullClass.substr(dot + 1);
        MonoClass* klass = mono_class_from_name(engine, nameSpace.c_str(), className.c_str());
        if (klass == nullptr)
        {
            std::printf("FAIL %s: no class %s in the engine API assembly\n", call.name, fullClass.c_str());
            return 1;
        }
        MonoMethod* method = nullptr;
        void* iterator = nullptr;
        while (MonoMethod* candidate = mono_class_get_methods(klass, &iterator))
            if (methodName == mono_method_get_name(candidate))
            {
                method = candidate;
                break;
            }
        if (method == nullptr)
        {
            std::printf("FAIL %s: no method %s\n", call.name, methodName.c_str());
            return 1;
        }
        uint32_t implementationFlags = 0;
        const uint32_t flags = mono_method_get_flags(method, &implementationFlags);
        if ((implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
        {
            std::printf("FAIL %s: the managed method is not an internal call\n", call.name);
            return 1;
        }
        MonoMethodSignature* signature = mono_method_signature(method);
        std::string managed;
        managed += KindOfManagedType(mono_signature_get_return_type(signature));
        if ((flags & MONO_METHOD_ATTR_STATIC) == 0)
            managed += 'o';
        iterator = nullptr;
        while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
            managed += KindOfManagedType(parameter);
        if (managed != call.nativeSignature)
        {
            std::printf("FAIL %s: managed signature %s, native %s\n", call.name, managed.c_str(), call.nativeSignature);
            return 1;
        }
        return 0;
    }

    // Every method of the image implemented as an internal call, as "Namespace.Class::Method".
    std::set<std::string> DeclaredInternalCalls(MonoImage* image)
    {
        std::set<std::string> declared;
        const int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        for (int row = 1; row < rows; ++row)
        {
            MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | (uint32_t)(row + 1));
            if (klass == nullptr)
                continue;
            std::string fullName;
            for (MonoClass* outer = klass; outer != nullptr; outer = mono_class_get_nesting_type(outer))
            {
                fullName = std::string(mono_class_get_name(outer)) + (fullName.empty() ? "" : "/" + fullName);
                if (mono_class_get_nesting_type(outer) == nullptr && *mono_class_get_namespace(outer) != '\0')
                    fullName = std::string(mono_class_get_namespace(outer)) + "." + fullName;
            }
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            {
                uint32_t implementationFlags = 0;
                mono_method_get_flags(method, &implementationFlags);
                if (implementationFlags & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL)
                    declared.insert(fullName + "::" + mono_method_get_name(method));
            }
        }
        return declared;
    }

    // The waiting list: "Owner Namespace.Class::Method" per line; '#' starts a comment.
    bool ReadWaitingList(const std::string& path, std::set<std::string>& names)
    {
        std::ifstream file(path);
        if (!file)
            return false;
        std::string line;
        while (std::getline(file, line))
        {
            const size_t hash = line.find('#');
            if (hash != std::string::npos)
                line.resize(hash);
            std::istringstream fields(line);
            std::string owner, name;
            if (fields >> owner >> name)
                names.insert(name);
        }
        return true;
    }

    int CheckDeclaredInternalCalls(MonoImage* engine, const std::string& waitingPath, int& passed)
    {
        std::set<std::string> waiting;
        if (!ReadWaitingList(waitingPath, waiting))
        {
            std::printf("FAIL cannot read the waiting list %s\n", waitingPath.c_str());
            return 1;
        }
        std::set<std::string> registered;
        for (const InternalCallEntry* call : GetAllInternalCalls())
            registered.insert(call->name);
        int failed = 0;
        const std::set<std::string> declared = DeclaredInternalCalls(engine);
        for (const std::string& name : declared)
        {
            const bool isRegistered = registered.count(name) != 0;
            const bool isWaiting = waiting.count(name) != 0;
            if (!isRegistered && !isWaiting)
            {
                std::printf("FAIL %s: declared, neither registered nor waiting for its owner\n", name.c_str());
                ++failed;
            }
            else if (isRegistered && isWaiting)
            {
                std::printf("FAIL %s: registered, so its line leaves the waiting list\n", name.c_str());
                ++failed;
            }
            else
                ++passed;
        }
        for (const std::string& name : waiting)
            if (registered.count(name) == 0 && declared.count(name) == 0)
            {
                std::printf("FAIL %s: waiting, but the assembly does not declare it\n", name.c_str());
                ++failed;
            }
        return failed;
    }

    int CheckAllInternalCalls(MonoImage* engine, const std::string& waitingPath)
    {
        int passed = 0;
        int failed = 0;
        std::vector<std::string> seen;
        for (const InternalCallEntry* call : GetAllInternalCalls())
        {
            int result = CheckInternalCall(engine, *call);
            for (const std::string& name : seen)
                if (name == call->name)
                {
                    std::printf("FAIL %s: registered twice\n", call->name);
                    result = 1;
                }
            seen.push_back(call->name);
            if (result == 0)
                ++passed;
            else
                ++failed;
        }
        if (!waitingPath.empty())
            failed += CheckDeclaredInternalCalls(engine, waitingPath, passed);
        std::printf("%d internal-call groups\n", (int)GetInternalCallGroups().size());
        std::printf("%d passed, %d failed\n", passed, failed);
        return failed == 0 ? 0 : 1;
    }

    MonoArray* Probe_KeptAcrossLevelLoads()
    {
        const std::vector<std::int32_t>& kept = GetPlayerLevelRecord().keepAlive;
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            mono_array_set(array, std::int32_t, i, kept[i]);
        return array;
    }

    // The stepped clock the time manager reads instead of the real one.
    double gSteppedClock = 1.0;
    double ReadSteppedClock() { return gSteppedClock; }

    // The managers a frame needs, made on first use.
    void EnsureFrameManagers()
    {
        if (GetTimeManager() != nullptr)
            return;
        TimeManager::SetRealtimeSource(&ReadSteppedClock);
        TimeManager* time = NewObjectWithLabel<TimeManager>(kMemManager);
        AllocateAndRegisterInstanceID(time);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        DelayedCallManager* delayed = NewObjectWithLabel<DelayedCallManager>(kMemManager);
        AllocateAndRegisterInstanceID(delayed);
        SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
        // Scripts' bodies and colliders simulate in the physics manager's scene.
        PhysicsManager* physics = NewObjectWithLabel<PhysicsManager>(kMemManager);
        AllocateAndRegisterInstanceID(physics);
        physics->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        // Scripts' OnGUI runs in the frames (scripts enabled from here on join the GUI list).
        GUIManagerInitGUIManager();
    }

    void Probe_RunFrames(int count, float seconds) { RunSteppedFrames(count, seconds, nullptr); }

    int Probe_FrameCount()
    {
        EnsureFrameManagers();
        return GetTimeManager()->GetFrameCount();
    }

    // The time scripts see now (the fixed time inside a fixed step).
    double Probe_CurrentTime()
    {
        EnsureFrameManagers();
        return GetTimeManager()->GetCurTime();
    }

    void Probe_SetFixedDeltaTime(float seconds)
    {
        EnsureFrameManagers();
        GetTimeManager()->SetFixedDeltaTime(seconds);
    }

    int Probe_CoroutineRecordCount()
    {
        return Coroutine::GetActiveCount();
    }

    int Probe_AllocatedCoroutineRecordCount()
    {
        return Coroutine::GetAllocatedCount();
    }

    int Probe_PendingMainThreadReleases()
    {
        return (int)GetPendingMainThreadReleaseCount();
    }

    // Per-frame calls the behaviour managers' batches hold for scripts now.
    int Probe_PerFrameCallCount()
    {
        return GetScriptBatchCallCount();
    }

    // The Update behaviour manager's pass, run from wherever the test calls it (a script's
    // Update: a pass inside the running one).
    void Probe_RunUpdatePass()
    {
        GetBehaviourManager().Update();
    }

    // How the passes call the script's per-frame method at the slot (0 Update, 1 LateUpdate, 2
    // FixedUpdate): 0 not judged yet, -1 the ordinary way, else its number in the batches.
    int Probe_PerFrameBatchMethod(MonoObject* behaviour, int slot)
    {
        MonoBehaviour* native = WrapperToNative<MonoBehaviour>(behaviour);
        const MonoScriptCache* cache = native != nullptr ? native->GetScriptCache() : nullptr;
        return cache != nullptr && slot >= 0 && slot < 3 ? cache->perFrameBatchMethods[slot] : 0;
    }

    // Binds a new instance of the script to the component, which stays in its managers, as a
    // binding anew does; the new instance (null when there is none).
    MonoObject* Probe_BindNewInstance(MonoObject* behaviour)
    {
        MonoBehaviour* native = WrapperToNative<MonoBehaviour>(behaviour);
        if (native == nullptr)
            return nullptr;
        native->BindScriptInstance(nullptr);
        return native->GetInstance();
    }

    // The run-time script of a class, as the build's script set would hold it.
    void Probe_RegisterScriptForType(MonoReflectionType* type)
    {
        MonoClass* klass = ClassOfSystemType(type);
        MonoManager* manager = GetMonoManagerPtr();
        if (klass != nullptr && manager != nullptr && manager->FindScriptByClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
    }

    void Probe_SetExecutionOrder(MonoReflectionType* type, int order)
    {
        MonoClass* klass = ClassOfSystemType(type);
        MonoManager* manager = GetMonoManagerPtr();
        Object* script = klass && manager ? manager->FindScriptByClass(klass) : nullptr;
        if (script == nullptr)
            script = CreateMonoScriptForClass(klass);
        if (script != nullptr)
            static_cast<MonoScript*>(script)->SetExecutionOrder(order);
    }

    // A new unload-unused-assets operation queued on the loading thread, as a managed
    // AsyncOperation holding its first reference.
    MonoObject* Probe_UnloadUnusedAssets()
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoClass* klass = manager ? manager->GetCommonClasses().asyncOperation : nullptr;
        if (klass == nullptr)
            return nullptr;
        UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create();
        MonoObject* holder = NewManagedObject(klass);
        SetNativeValuePointer(holder, operation);
        return holder;
    }

    // The count the last unload pass printed in its report line.
    int Probe_LastUnloadedAssetCount()
    {
        const UnloadUnusedAssetsStatistics& statistics = GetLastUnloadUnusedAssetsStatistics();
        return statistics.loadedBefore - statistics.loadedAfter;
    }

    void Probe_SetKeyState(int code, MonoBoolean down) { ProbeInputManager().SetKeyState(code, down != 0); }
    // Project tags and layers, as a bundle's tag manager would define them.
    void Probe_DefineTag(int tag, MonoString* tagName) { AddTagName(tag, ManagedStringToStdString(tagName)); }
    void Probe_DefineLayer(int layer, MonoString* layerName) { AddLayerName(layer, ManagedStringToStdString(layerName)); }
    void Probe_EndInputFrame() { ProbeInputManager().InputEndFrame(); }
    void Probe_SetMousePosition(float x, float y) { ProbeInputManager().SetMousePosition(Vector2f(x, y)); }
    // The mouse's movement of this frame; z is the wheel (the "Mouse ScrollWheel" axis).
    void Probe_SetMouseDelta(float x, float y, float z) { ProbeInputManager().SetMouseDelta(Vector3f(x, y, z)); }
    void Probe_SetInputStrings(MonoString* input, MonoString* composition)
    {
        ProbeInputManager().SetInputString(ManagedStringToStdString(input));
        ProbeInputManager().SetCompositionString(ManagedStringToStdString(composition));
    }
    void Probe_CompositionCursorPos(Vector2f* position) { *position = ProbeInputManager().GetCompositionCursorPos(); }

    // The preference store's file (the store is read again from it at the next use).
    void Probe_SetPreferencesStorePath(MonoString* path)
    {
        NSUserDefaults::setStandardStorePath(ManagedStringToStdString(path));
    }
    void Probe_SetPreferenceInt(MonoString* key, int value) { PlayerPrefs::SetInt(ManagedStringToStdString(key), value); }

    // Turns a font made by script into a dynamic one over a face written in code (printable ASCII
    // as bars), awoken as after loading.
    void Probe_MakeDynamicFont(MonoObject* target, int fontSize)
    {
        Font* font = DynamicCastByClassID<Font>(WrapperToObject(target));
        if (font == nullptr)
            return;
        const std::vector<std::uint8_t> face = TestFont::Build(TestFont::AsciiBars("Orvel Probe Sans", "Regular", 0));
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontSize = fontSize;
        font->SetFontData(face.data(), face.size());
        font->GetFontNamesForEdit() = {"Orvel Probe Sans"};
        // A dynamic font draws its glyphs into its own Alpha8 texture, stored with it.
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        font->m_Texture = texture;
        font->AwakeAfterLoad(kDidLoadFromDisk);
    }

    // The texture size limit the graphics capabilities report (the runner has no device, so the
    // capabilities keep their unprobed defaults unless a test sets them); returns the previous one.
    int Probe_SetMaxTextureSize(int size)
    {
        const int previous = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = size;
        return previous;
    }

    // The size a dynamic font's texture has (or will be made with at its next generation).
    void Probe_FontTextureSize(MonoObject* target, int* width, int* height)
    {
        Font* font = DynamicCastByClassID<Font>(WrapperToObject(target));
        *width = font != nullptr ? int(font->m_TexWidth) : 0;
        *height = font != nullptr ? int(font->m_TexHeight) : 0;
    }

    // A text asset whose stored text is the given bytes.
    MonoObject* Probe_MakeTextAsset(MonoArray* bytes)
    {
        TextAsset* asset = NewObjectWithLabel<TextAsset>(kMemBaseObject);
        AllocateAndRegisterInstanceID(asset);
        ResetAndAwakeObject(*asset);
        const std::size_t length = bytes != nullptr ? mono_array_length(bytes) : 0;
        asset->SetScriptText(std::string_view(length != 0 ? mono_array_addr(bytes, char, 0) : "", length));
        return GetManagedWrapper(asset);
    }

    // Text meshes over script fonts, refreshed by every texture rebuild while they live.
    std::vector<std::unique_ptr<TextMesh>>& ProbeTextMeshes()
    {
        static std::vector<std::unique_ptr<TextMesh>> meshes;
        return meshes;
    }
    int Probe_AddTextMesh(MonoObject* font, MonoString* text, int fontSize)
    {
        std::unique_ptr<TextMesh> textMesh(new TextMesh());
        textMesh->font = PPtr<Object>(WrapperToObject(font));
        textMesh->text = ManagedStringToStdString(text);
        textMesh->fontSize = fontSize;
        ProbeTextMeshes().push_back(std::move(textMesh));
        return int(ProbeTextMeshes().size()) - 1;
    }
    int Probe_TextMeshApplyCount(int index)
    {
        return index >= 0 && std::size_t(index) < ProbeTextMeshes().size() ? ProbeTextMeshes()[std::size_t(index)]->GetApplyCount() : -1;
    }
    void Probe_ClearTextMeshes() { ProbeTextMeshes().clear(); }

    // Lists an object in the resource table under a path (stored as given), the resource manager
    // made on first use.
    void Probe_AddResource(MonoString* path, MonoObject* target)
    {
        if (GetResourceManager() == nullptr)
        {
            ResourceManager* resources = NewObjectWithLabel<ResourceManager>(kMemManager);
            AllocateAndRegisterInstanceID(resources);
            SetManagerInContext(ManagerContext::kResourceManager, resources);
        }
        GetResourceManager()->GetContainer().insert({ ManagedStringToStdString(path), PPtr<Object>(WrapperInstanceID(target), 0) });
    }

    // Collisions with messages for a particle system, which scripts cannot switch on: world
    // collisions at quality 0 (every particle cast), or planes mode against one transform.
    void Probe_SetParticleCollisions(MonoObject* target, bool world, MonoObject* plane)
    {
        ParticleSystem* system = DynamicCastByClassID<ParticleSystem>(WrapperToObject(target));
        if (system == nullptr)
            return;
        ParticleSystem::SyncJobs();
        CollisionModule& collision = system->GetCollisionModule();
        collision.SetEnabled(true);
        collision.SetType(world ? kCollisionWorld : kCollisionPlanes);
        collision.SetQuality(0);
        collision.SetCollisionMessages(true);
        if (Transform* transform = DynamicCastByClassID<Transform>(WrapperToObject(plane)))
            collision.SetPlane(0, PPtr<Transform>(transform));
    }

    void Probe_SetHideFlags(MonoObject* target, int flags)
    {
        if (Object* object = WrapperToObject(target))
            object->SetHideFlags(flags);
    }

    // Marks an object as stored in a file (a prefab's objects, as read), or as made at run time.
    void Probe_SetPersistent(MonoObject* target, MonoBoolean persistent)
    {
        if (Object* object = WrapperToObject(target))
            object->SetIsPersistent(persistent != 0);
    }

    // The platform's side of notifications: what the system answers or hands in, and what the
    // application asked of it.
    void Probe_AnswerRegistrationWithToken(MonoArray* bytes)
    {
        NSData token;
        for (uintptr_t i = 0; bytes != nullptr && i < mono_array_length(bytes); ++i)
            token.push_back(mono_array_get(bytes, std::uint8_t, i));
        SetRemoteNotificationDeviceToken(&token);
    }
    void Probe_ReceiveLocalNotification()
    {
        UILocalNotification notification;
        HandleLocalNotificationForShell(&notification);
    }
    void Probe_ScheduleLocalNotification()
    {
        UIApplicationNotifications::sharedApplication().scheduleLocalNotification(UILocalNotification());
    }
    // Presented, scheduled and received local notifications.
    int Probe_PresentedLocalNotificationCount()
    {
        return (int)UIApplicationNotifications::sharedApplication().presentedLocalNotifications().size();
    }
    int Probe_LastPresentedBadgeNumber()
    {
        const auto& presented = UIApplicationNotifications::sharedApplication().presentedLocalNotifications();
        return presented.empty() ? -1 : presented.back().applicationIconBadgeNumber;
    }
    int Probe_ScheduledLocalNotificationCount()
    {
        return (int)UIApplicationNotifications::sharedApplication().scheduledLocalNotifications().size();
    }
    int Probe_ReceivedLocalNotificationCount() { return GetLocalNotificationCount(); }

    MonoBoolean Probe_QuitRequested() { return ProbeInputManager().ShouldQuit(); }

    void RegisterProbes()
    {
        RegisterHttpProbes();
        RegisterGraphicsProbes();
#ifdef ORVEL_RENDERING_PROBES
        RegisterRenderingProbes();
        RegisterShellInputProbes();
#endif
        RegisterAudioProbes(&ReadSteppedClock);
        RegisterServicePluginProbes();
        RegisterGameCenterProbes();
        RegisterBundleProbes();
        mono_add_internal_call("OrvelEngineTests.EngineProbe::AddResource", reinterpret_cast<const void*>(&Probe_AddResource));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::MakeDynamicFont", reinterpret_cast<const void*>(&Probe_MakeDynamicFont));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetMaxTextureSize", reinterpret_cast<const void*>(&Probe_SetMaxTextureSize));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::FontTextureSize", reinterpret_cast<const void*>(&Probe_FontTextureSize));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::MakeTextAsset", reinterpret_cast<const void*>(&Probe_MakeTextAsset));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::AddTextMesh", reinterpret_cast<const void*>(&Probe_AddTextMesh));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::TextMeshApplyCount", reinterpret_cast<const void*>(&Probe_TextMeshApplyCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::ClearTextMeshes", reinterpret_cast<const void*>(&Probe_ClearTextMeshes));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetHideFlags", reinterpret_cast<const void*>(&Probe_SetHideFlags));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetPersistent", reinterpret_cast<const void*>(&Probe_SetPersistent));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetParticleCollisions",
            reinterpret_cast<const void*>(&Probe_SetParticleCollisions));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::AnswerRegistrationWithToken",
            reinterpret_cast<const void*>(&Probe_AnswerRegistrationWithToken));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::ReceiveLocalNotification",
            reinterpret_cast<const void*>(&Probe_ReceiveLocalNotification));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::ScheduleLocalNotification",
            reinterpret_cast<const void*>(&Probe_ScheduleLocalNotification));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::PresentedLocalNotificationCount",
            reinterpret_cast<const void*>(&Probe_PresentedLocalNotificationCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::LastPresentedBadgeNumber",
            reinterpret_cast<const void*>(&Probe_LastPresentedBadgeNumber));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::ScheduledLocalNotificationCount",
            reinterpret_cast<const void*>(&Probe_ScheduledLocalNotificationCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::ReceivedLocalNotificationCount",
            reinterpret_cast<const void*>(&Probe_ReceivedLocalNotificationCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::QuitRequested", reinterpret_cast<const void*>(&Probe_QuitRequested));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetPreferencesStorePath",
            reinterpret_cast<const void*>(&Probe_SetPreferencesStorePath));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetPreferenceInt",
            reinterpret_cast<const void*>(&Probe_SetPreferenceInt));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetKeyState", reinterpret_cast<const void*>(&Probe_SetKeyState));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::DefineTag", reinterpret_cast<const void*>(&Probe_DefineTag));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::DefineLayer", reinterpret_cast<const void*>(&Probe_DefineLayer));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::EndInputFrame", reinterpret_cast<const void*>(&Probe_EndInputFrame));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetMousePosition",
            reinterpret_cast<const void*>(&Probe_SetMousePosition));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetMouseDelta", reinterpret_cast<const void*>(&Probe_SetMouseDelta));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetInputStrings",
            reinterpret_cast<const void*>(&Probe_SetInputStrings));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::CompositionCursorPos",
            reinterpret_cast<const void*>(&Probe_CompositionCursorPos));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::KeptAcrossLevelLoads",
            reinterpret_cast<const void*>(&Probe_KeptAcrossLevelLoads));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::RunFrames", reinterpret_cast<const void*>(&Probe_RunFrames));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::FrameCount", reinterpret_cast<const void*>(&Probe_FrameCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::CurrentTime", reinterpret_cast<const void*>(&Probe_CurrentTime));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetFixedDeltaTime",
            reinterpret_cast<const void*>(&Probe_SetFixedDeltaTime));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::CoroutineRecordCount",
            reinterpret_cast<const void*>(&Probe_CoroutineRecordCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::AllocatedCoroutineRecordCount",
            reinterpret_cast<const void*>(&Probe_AllocatedCoroutineRecordCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::PendingMainThreadReleases",
            reinterpret_cast<const void*>(&Probe_PendingMainThreadReleases));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::PerFrameCallCount",
            reinterpret_cast<const void*>(&Probe_PerFrameCallCount));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::RunUpdatePass",
            reinterpret_cast<const void*>(&Probe_RunUpdatePass));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::PerFrameBatchMethod",
            reinterpret_cast<const void*>(&Probe_PerFrameBatchMethod));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::BindNewInstance",
            reinterpret_cast<const void*>(&Probe_BindNewInstance));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::RegisterScriptForType",
            reinterpret_cast<const void*>(&Probe_RegisterScriptForType));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::SetExecutionOrder",
            reinterpret_cast<const void*>(&Probe_SetExecutionOrder));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::UnloadUnusedAssets",
            reinterpret_cast<const void*>(&Probe_UnloadUnusedAssets));
        mono_add_internal_call("OrvelEngineTests.EngineProbe::LastUnloadedAssetCount",
            reinterpret_cast<const void*>(&Probe_LastUnloadedAssetCount));
    }

    MonoAssembly* OpenAssembly(const std::string& path)
    {
        MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), path.c_str());
        if (assembly == nullptr)
            std::printf("FAIL cannot load %s\n", path.c_str());
        return assembly;
    }
}

void RunSteppedFrames(int count, float seconds, void (*beforeEachFrame)())
{
    EnsureFrameManagers();
    for (int i = 0; i < count; ++i)
    {
        gSteppedClock += seconds;
        if (beforeEachFrame != nullptr)
            beforeEachFrame();
        PlayerLoop();
    }
}

InputManager& ProbeInputManager()
{
    if (GetInputManager() == nullptr)
    {
        InputManager* input = NewObjectWithLabel<InputManager>(kMemManager);
        AllocateAndRegisterInstanceID(input);
        SetManagerInContext(ManagerContext::kInputManager, input);
    }
    return *GetInputManager();
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: %s --data <folder> (--check-internal-calls | --runner <dll> --tests <dll>)\n", argv[0]);
        return 2;
    }

    // Assembly paths are joined to the data folder, which must therefore be absolute.
    char resolved[PATH_MAX];
    if (realpath(options.data.c_str(), resolved) != nullptr)
        options.data = resolved;

    // The engine's folders and preferences are the platform's, installed as the shell installs them.
    InstallIPhonePlatformServices();
#ifdef ORVEL_RENDERING_PROBES
    // The rendering runner plays the phone's input through the shell: the internal calls reach its
    // touch table, motion and displays as in the player.
    InstallScriptingServices();
#else
    // This runner has no shell: scripts see a phone without fingers, motion or displays.
    InstallScriptingShellServices(NoShellForScripts());
    InstallKeyboardServices(NoKeyboardForScripts());
#endif
    if (options.nativePlugins)
        RegisterNativePluginsForTests();
    if (!ScriptingTest::StartRuntime(options.data, options.search))
    {
        std::printf("FAIL the managed runtime did not start\n0 passed, 1 failed\n");
        return 1;
    }
    RegisterProbes();
    std::vector<std::string> names = { "OrvelEngine.dll", "" };
    names.insert(names.end(), options.assemblies.begin(), options.assemblies.end());
    MonoManager* manager = ScriptingTest::CreateMonoManager(names);
    // The test assemblies are found through the search path, not in the data folder; only the
    // ones the data folder holds are loaded with the engine (the others open below).
    std::vector<bool> mask = manager->BuildLoadableAssemblyMask();
    for (size_t i = 2; i < mask.size() && i < names.size(); ++i)
        mask[i] = mask[i] && std::ifstream(options.data + "/Managed/" + names[i]).good();
    const int loaded = manager->ReloadAssembly(mask);
    if (loaded != kAssemblyLoadSucceeded || manager->GetEngineImage() == nullptr)
    {
        std::printf("FAIL loading the engine assemblies (result %d)\n0 passed, 1 failed\n", loaded);
        return 1;
    }

    int status = 0;
    if (options.checkInternalCalls)
        status = CheckAllInternalCalls(manager->GetEngineImage(), options.waiting);
    else
    {
        // The time and delayed-call managers exist before any case runs, as they do in the player
        // before the first level wakes: a coroutine a case starts before its first frame is then
        // queued whether the case runs alone or after others.
        EnsureFrameManagers();
        MonoAssembly* runner = OpenAssembly(options.runner);
        MonoAssembly* tests = runner ? OpenAssembly(options.tests) : nullptr;
        if (tests == nullptr)
            status = 1;
        else
        {
            MonoClass* klass = mono_class_from_name(mono_assembly_get_image(runner), "OrvelTestRunner", "Runner");
            MonoMethod* run = klass ? mono_class_get_method_from_name(klass, "Run", 2) : nullptr;
            if (run == nullptr)
            {
                std::printf("FAIL OrvelTestRunner.Runner.Run is missing\n");
                status = 1;
            }
            else
            {
                void* arguments[2] = { mono_assembly_get_object(mono_domain_get(), tests),
                    mono_string_new(mono_domain_get(), options.filter.c_str()) };
                MonoObject* thrown = nullptr;
                MonoObject* result = mono_runtime_invoke(run, nullptr, arguments, &thrown);
                if (thrown != nullptr)
                {
                    LogManagedException(thrown);
                    status = 1;
                }
                else
                    status = *static_cast<int*>(mono_object_unbox(result)) == 0 ? 0 : 1;
            }
        }
    }
    std::fflush(stdout);
    StopHttpProbes();
    StopGraphicsProbes();
    StopAudioProbes();
    // The loading thread runs attached to the runtime: it stops before the runtime does.
    StopPreloadManager();
    DestroySingleObject(manager);
    CleanupMonoRuntime();
    return status;
}
