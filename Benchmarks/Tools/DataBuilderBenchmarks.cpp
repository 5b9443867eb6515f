// The data-folder builder's cost of setting fields by name.
//
// 1 000 game objects, each with a Transform (2 000 objects), made through the game-object
// utilities, given a name, layer, tag, activity and a local position, rotation and scale, put
// into a hierarchy and written into one serialized file in memory:
//   BM_DirectWriterCalls      the fields set through the classes' own setters (the baseline);
//   BM_GenericTypeTreePath    the same fields set by name through the type tree, as the builder
//                             sets them (the JSON values are made before timing);
//   BM_DescriptionToFiles     the whole builder on a description of the same objects (with the
//                             global managers and the built-in resources it always writes).
// Counters: objects written per second; the generic path also reports its time per object
// against the baseline's from the same run ("times direct").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

namespace
{
    const int kGameObjects = 1000;
    const int kGroupSize = 10;
    const int kObjectsWritten = kGameObjects * 2;

    double gDirectSecondsPerObject = 0;

    double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::string ObjectName(int k) { return "Object " + std::to_string(k); }

    struct ObjectValues
    {
        nlohmann::json gameObject;
        nlohmann::json transform;
    };

    const std::vector<ObjectValues>& Values()
    {
        static std::vector<ObjectValues> values;
        if (values.empty())
            for (int k = 0; k < kGameObjects; ++k)
                values.push_back({ { { "m_Name", ObjectName(k) }, { "m_Layer", k % 8 }, { "m_Tag", k % 3 == 0 ? 6 : 0 },
                                       { "m_IsActive", k % 5 != 0 } },
                    { { "m_LocalPosition", { float(k), 1.0f, -float(k) } }, { "m_LocalRotation", { 0.0f, 0.0f, 0.0f, 1.0f } },
                        { "m_LocalScale", { 1.0f, 2.0f, 1.0f } } } });
        return values;
    }

    // Makes the objects (fields set by `setFields`), writes them into one file and destroys them.
    template<class SetFields>
    bool WriteObjects(SetFields setFields)
    {
        std::vector<GameObject*> objects;
        objects.reserve(kGameObjects);
        SerializedFileWriter writer("level0");
        bool ok = true;
        Transform* root = nullptr;
        for (int k = 0; k < kGameObjects; ++k)
        {
            GameObject* gameObject = CreateGameObjectWithComponents("New Game Object", "Transform", (const char*)nullptr);
            Transform* transform = gameObject->QueryComponent<Transform>();
            ok = setFields(k, *gameObject, *transform) && ok;
            if (k % kGroupSize == 0)
                root = transform;
            else
                transform->SetParent(root, 0);
            writer.AddObject(*gameObject, 100 + 2 * k);
            writer.AddObject(*transform, 101 + 2 * k);
            objects.push_back(gameObject);
        }
        dynamic_array<UInt8> bytes(kMemTempAlloc);
        ok = writer.WriteToBuffer(bytes) && ok;
        benchmark::DoNotOptimize(bytes.data());
        for (int k = 0; k < kGameObjects; k += kGroupSize)
            DestroyGameObjectHierarchy(*objects[std::size_t(k)]);
        return ok;
    }

    void BM_DirectWriterCalls(benchmark::State& state)
    {
        Values();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            const bool ok = WriteObjects([](int k, GameObject& gameObject, Transform& transform) {
                gameObject.SetName(ObjectName(k).c_str());
                gameObject.SetLayer(k % 8);
                gameObject.SetTag(k % 3 == 0 ? 6 : 0);
                if (k % 5 == 0)
                    gameObject.SetActiveRecursively(false);
                transform.SetLocalPosition(Vector3f(float(k), 1.0f, -float(k)));
                transform.SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
                transform.SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
                return true;
            });
            if (!ok)
                state.SkipWithError("writing failed");
        }
        gDirectSecondsPerObject = SecondsSince(start) / (double(kObjectsWritten) * double(state.iterations()));
        state.counters["objects/s"] = benchmark::Counter(double(kObjectsWritten) * double(state.iterations()), benchmark::Counter::kIsRate);
    }

    void BM_GenericTypeTreePath(benchmark::State& state)
    {
        const std::vector<ObjectValues>& values = Values();
        const JsonPath where;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            const bool ok = WriteObjects([&](int k, GameObject& gameObject, Transform& transform) {
                BuildErrors errors;
                const ObjectValues& value = values[std::size_t(k)];
                return SetFieldsFromJson(gameObject, value.gameObject, where, nullptr, errors)
                    && SetFieldsFromJson(transform, value.transform, where, nullptr, errors);
            });
            if (!ok)
                state.SkipWithError("setting fields failed");
        }
        const double secondsPerObject = SecondsSince(start) / (double(kObjectsWritten) * double(state.iterations()));
        state.counters["objects/s"] = benchmark::Counter(double(kObjectsWritten) * double(state.iterations()), benchmark::Counter::kIsRate);
        if (gDirectSecondsPerObject > 0)
            state.counters["times direct"] = secondsPerObject / gDirectSecondsPerObject;
    }

    void BM_DescriptionToFiles(benchmark::State& state)
    {
        nlohmann::json gameObjects = nlohmann::json::array();
        std::string root;
        for (int k = 0; k < kGameObjects; ++k)
        {
            const std::string name = ObjectName(k);
            if (k % kGroupSize == 0)
                root = name;
            gameObjects.push_back({ { "path", k % kGroupSize == 0 ? name : root + "/" + name }, { "layer", k % 8 },
                { "tag", k % 3 == 0 ? 6 : 0 }, { "active", k % 5 != 0 },
                { "components", { { { "class", "Transform" }, { "fields", Values()[std::size_t(k)].transform } } } } });
        }
        const nlohmann::json description = { { "levels", { { { "name", "Levels/Bench.level" }, { "gameObjects", gameObjects } } } } };
        std::size_t written = 0;
        for (auto _ : state)
        {
            DataFolderBuilder builder;
            BuildErrors errors;
            std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
            if (!builder.Build(description, errors) || !builder.WriteToBuffers(files, errors))
            {
                state.SkipWithError(errors.Empty() ? "building failed" : errors.Lines().front().c_str());
                break;
            }
            written += builder.ObjectCount();
            state.PauseTiming();
            builder.DestroyObjects();
            state.ResumeTiming();
        }
        state.counters["objects/s"] = benchmark::Counter(double(written), benchmark::Counter::kIsRate);
    }
}

// The direct baseline runs first; the generic path's figure is read against it.
BENCHMARK(BM_DirectWriterCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenericTypeTreePath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescriptionToFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    TemporaryFolder folder;
    StartEngineForBuilding(folder.Path());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopEngineAfterBuilding();
    return 0;
}
