#pragma once
// The world the game's benchmarks run in: the scripting runtime with the engine API, the game
// assembly and the scenes' assembly GameBenchmarks.dll (Benchmarks/Game/Managed); the frame
// managers on a 1/60 s fixed step and a stepped clock; physics; the game's tags and layers; and
// the two library prefabs the game root reads, listed as resources. Scenes are static methods of
// classes in the "GameBenchmarks" namespace.

#include <string>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Benchmarks/Scripting/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Tests/Runtime/Scripting/ScriptingTestEnvironment.h"

namespace GameBenchmark
{
    inline double& Clock()
    {
        static double clock = 10.0;
        return clock;
    }

    inline double ReadClock() { return Clock(); }

    inline MonoImage*& Scenes()
    {
        static MonoImage* image = nullptr;
        return image;
    }

    inline MonoMethod* SceneMethod(const char* className, const char* name, int parameters)
    {
        MonoClass* klass = Scenes() != nullptr ? mono_class_from_name(Scenes(), "GameBenchmarks", className) : nullptr;
        return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
    }

    inline bool CallScene(const char* className, const char* name, void** arguments = nullptr, int parameters = 0,
        MonoObject** result = nullptr)
    {
        MonoMethod* method = SceneMethod(className, name, parameters);
        MonoObject* ignored = nullptr;
        return method != nullptr && ManagedBenchmark::Invoke(method, arguments, result != nullptr ? result : &ignored);
    }

    // Once per process; true when the runtime, the assemblies and the libraries are up.
    inline bool Start()
    {
        if (Scenes() != nullptr)
            return true;
        const std::string build = BenchmarkBuildFolder();
        if (!ScriptingTest::StartRuntime(build + "/Data", { build + "/Benchmarks/Managed" }))
            return false;
        Scenes() = ManagedBenchmark::LoadBenchmarkAssemblies("GameBenchmarks.dll", { "Assembly-Game.dll", "GameBenchmarks.dll" });
        if (Scenes() == nullptr)
            return false;
        ManagedBenchmark::MakeFrameManagers(&ReadClock);
        GetTimeManager()->SetFixedDeltaTime(1.0f / 60.0f);
        PhysicsManager* physics = NewObjectWithLabel<PhysicsManager>(kMemManager);
        AllocateAndRegisterInstanceID(physics);
        physics->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeAfterLoad(kDefaultAwakeFromLoad);
        const char* tags[] = { "Grocery", "PhysicsChild", "GridChild", "Bag", "Shadow", "SceneAnchor" };
        for (int i = 0; i < 6; ++i)
            AddTagName(kFirstUserTag + i, tags[i]);
        const char* layers[] = { "Belt", "Play", "Tossed", "Badge" };
        for (int i = 0; i < 4; ++i)
            AddLayerName(kFirstUserLayer + i, layers[i]);
        MonoObject* libraries = nullptr;
        MonoObject* settings = nullptr;
        if (!CallScene("BagWorldScenes", "MakeLibraries", nullptr, 0, &libraries) ||
            !CallScene("BagWorldScenes", "MakeSettings", nullptr, 0, &settings))
            return false;
        ManagedBenchmark::ListResource("gamelibraries/libraries", libraries);
        ManagedBenchmark::ListResource("gamelibraries/settings", settings);
        return true;
    }

    inline void Frame()
    {
        Clock() += 1.0 / 60.0;
        PlayerLoop();
    }

    inline void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
}
