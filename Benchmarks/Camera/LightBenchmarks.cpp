// FindForwardLights for 1 000 objects: under 8 visible point lights against the same objects
// with no lights (ns per object; the ratio is the two figures' quotient).

#include <benchmark/benchmark.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Tests/Common/EngineClasses.h"

#include <memory>
#include <vector>

namespace
{
class BenchLight : public Light
{
public:
    explicit BenchLight(const Vector3f& position) : Light(kMemBaseObject)
    {
        type = kLightPoint;
        range = 6.0f;
        worldPosition = position;
        // With no rotation, the inverse of the light's placement is just the negated position.
        worldToLight.SetTranslate(Vector3f(-position.x, -position.y, -position.z));
    }
    int GetClassID() const override { return 108; }
};

void BM_FindForwardLights(benchmark::State& state)
{
    StartEngineClassesOnce();
    // The manager outlives one run and is shared by the runs with 0 and 8 lights, which is why the
    // lights are taken out again at the end.
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    LightManager& manager = *GetLightManager();

    ShadowCullData data;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 200.0f);
    // No view matrix is applied, so the camera sits at the origin looking along -z; the lights and
    // objects below therefore have negative z.
    data.cameraWorldToClip = projection;
    data.viewDirection = Vector3f(0, 0, -1);
    data.projectionNear = 0.3f;
    data.projectionFar = 200.0f;
    ExtractProjectionPlanes(projection, data.cameraPlanes);

    const int lightCount = int(state.range(0));
    std::vector<std::unique_ptr<BenchLight>> lights;
    for (int i = 0; i < lightCount; ++i)
    {
        // Eight lights form two rows of four: x is -4.5, -1.5, 1.5 or 4.5 and y is -1.5 or 1.5.
        // Light 5 lands at (-1.5, 1.5, -20).
        lights.emplace_back(new BenchLight(Vector3f(float(i % 4) * 3.0f - 4.5f, float(i / 4) * 3.0f - 1.5f, -20.0f)));
        lights.back()->AddToManager();
    }

    const int objectCount = 1000;
    std::vector<VisibleRendererNode> nodes(objectCount);
    for (int i = 0; i < objectCount; ++i)
    {
        // A 10 x 10 x 10 grid around the lights' depth, with layers half a unit apart. Object 237
        // lands at (2.5, -1.5, -19).
        const Vector3f c(float(i % 10) - 4.5f, float((i / 10) % 10) - 4.5f, -18.0f - float(i / 100) * 0.5f);
        VisibleRendererNode& node = nodes[std::size_t(i)];
        node.transformInfo.worldMatrix.SetTranslate(c);
        node.transformInfo.worldAABB = AABB(c, Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        node.transformInfo.invScale = 1.0f;
        node.transformInfo.transformType = 0;
        node.renderer = nullptr;
    }

    LightBlockBuffer blocks;
    dynamic_array<LightImportanceEntry> scratch(kMemDynamicArray);
    // Comes after the lights are registered and before the first FindForwardLights; it is outside
    // the timed loop, so its cost is not in the figure.
    manager.StartLightCulling(data, false);
    std::size_t lit = 0;
    for (auto _ : state)
    {
        // Each pass starts with an empty buffer and a zero count, so the blocks do not pile up
        // over the iterations and lit describes a single pass.
        blocks.Clear();
        lit = 0;
        for (const VisibleRendererNode& node : nodes)
        {
            const std::size_t offset = manager.FindForwardLights(node, 1, false, false, false, 4, false,
                ColorRGBAf(0.2f, 0.2f, 0.2f, 1), blocks, scratch);
            const ObjectLightBlock& block = blocks.At<ObjectLightBlock>(offset);
            lit += std::size_t(block.pixelLightCount + block.vertexLightCount);
        }
        benchmark::DoNotOptimize(blocks.data());
    }
    manager.EndLightCulling();
    // The vector owns the lights, so they have to leave the manager before it is destroyed.
    for (auto& light : lights)
        light->RemoveFromManager();
    // The object count is multiplied by the iterations, divided by the time and inverted: a pass
    // of 100 microseconds over 1 000 objects comes out as 1e-7 s, or 100 ns.
    state.counters["ns_per_object"] = benchmark::Counter(double(objectCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["lights_per_object"] = double(lit) / double(objectCount);
}
} // namespace

BENCHMARK(BM_FindForwardLights)->Arg(0)->Arg(8);

BENCHMARK_MAIN();
