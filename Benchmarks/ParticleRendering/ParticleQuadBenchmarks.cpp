// Particle quad writing against a plain loop doing the least the same output needs, in the same run.
//
// SheetBillboards: 10 000 billboards with a 4 x 2 texture sheet written into a chunk-sized buffer
//   by the quad writer, against a loop writing the same 208 bytes per particle (four 52-byte
//   vertices) from the positions alone. Counters: microseconds per write of each and their ratio.
// SortedDraw: the CPU side of a draw of the same system (render-data pass and quad writing),
//   sorted by distance against unsorted; the ratio is the sort's cost. The system is shuffled
//   back before each sorted round so every sort has work to do.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleQuadGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    const std::size_t kCount = 10000;

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        GameObject& go = system.GetGameObject();
        if (Component* existing = go.QueryComponentExactClassID(ClassID(ParticleSystemRenderer)))
            return *static_cast<ParticleSystemRenderer*>(existing);
        return *static_cast<ParticleSystemRenderer*>(AddComponent(go, ClassID(ParticleSystemRenderer)));
    }

    std::vector<ParticleRecord> Scattered(std::size_t count)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
        std::vector<ParticleRecord> out(count);
        for (ParticleRecord& p : out)
        {
            std::memset(&p, 0, sizeof(p));
            p.position = Vector3f(spread(random), spread(random), spread(random));
            p.size = 1.0f;
            p.color = ColorRGBA(255, 255, 255, 255);
            p.rotation = spread(random);
            p.lifetime = 5.0f + spread(random) * 0.1f;
            p.startLifetime = 10.0f;
        }
        return out;
    }

    struct Scene
    {
        ParticleTestScene scene;
        ParticleSystem* system = nullptr;
        ParticleQuadSetup setup;
        std::vector<ParticleRecord> records;

        explicit Scene(bool sheet)
        {
            system = scene.Make([&](ParticleSystem& s) {
                if (sheet)
                {
                    s.GetUVModule().SetEnabled(true);
                    s.GetUVModule().SetTiles(4, 2);
                }
            });
            records = Scattered(kCount);
            system->SetParticles(records.data(), int(records.size()));
            Matrix4x4f view;
            view.SetTranslate(Vector3f(0.0f, 0.0f, -50.0f));
            ComputeParticleQuadSetup(setup, RendererOf(*system), nullptr, view, view, sheet ? 4 : 1, sheet ? 2 : 1);
        }
        // The render-data pass and the quads, as one draw does them.
        void Write(ParticleRenderData& data, std::vector<ParticleVertex>& out)
        {
            ParticleSystemParticles& ps = system->GetParticlesStore();
            const std::size_t n = ps.array_size();
            data.colors.resize_uninitialized(n);
            data.sizes.resize_uninitialized(n);
            if (system->GetUVModule().GetEnabled())
                data.frames.resize_initialized(n, 0.0f);
            system->ComputeRenderData(ps, data, 0, n);
            WriteParticleQuads(setup, ps, data, out.data(), 0, n);
        }
    };

    void SheetBillboards(benchmark::State& state)
    {
        Scene scene(true);
        std::vector<ParticleVertex> out(kCount * 4);
        ParticleRenderData data;
        const int rounds = 50;
        double writerSeconds = 0.0, plainSeconds = 0.0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int r = 0; r < rounds; ++r)
            {
                scene.Write(data, out);
                benchmark::DoNotOptimize(out.data());
            }
            writerSeconds += Seconds(start);

            // The plain loop: four vertices per particle at fixed offsets, no rotation, sheet or
            // colour work, the same bytes written.
            const dynamic_array<Vector3f>& positions = scene.system->GetParticlesStore().position;
            start = std::chrono::steady_clock::now();
            for (int r = 0; r < rounds; ++r)
            {
                ParticleVertex* v = out.data();
                for (std::size_t i = 0; i < positions.size(); ++i, v += 4)
                {
                    const Vector3f p = positions[i];
                    for (int k = 0; k < 4; ++k)
                    {
                        v[k].position = Vector3f(p.x + float(k & 1), p.y + float(k >> 1), p.z - 50.0f);
                        v[k].normal = Vector3f(0.0f, 0.0f, 1.0f);
                        v[k].color = ColorRGBA(255, 255, 255, 255);
                        v[k].uv[0] = float(k & 1);
                        v[k].uv[1] = float(k >> 1);
                        std::memset(v[k].tangent, 0, sizeof(v[k].tangent));
                    }
                }
                benchmark::DoNotOptimize(out.data());
            }
            plainSeconds += Seconds(start);
        }
        const double total = double(state.iterations()) * rounds;
        state.counters["particles"] = double(kCount);
        state.counters["writer_us"] = writerSeconds * 1e6 / total;
        state.counters["plain_us"] = plainSeconds * 1e6 / total;
        state.counters["ratio"] = writerSeconds / plainSeconds;
    }
    BENCHMARK(SheetBillboards)->Iterations(3)->Unit(benchmark::kMillisecond);

    void SortedDraw(benchmark::State& state)
    {
        Scene scene(false);
        std::vector<ParticleVertex> out(kCount * 4);
        ParticleRenderData data;
        const int rounds = 20;
        double sortedSeconds = 0.0, unsortedSeconds = 0.0;
        for (auto _ : state)
        {
            for (int r = 0; r < rounds; ++r)
            {
                scene.system->SetParticles(scene.records.data(), int(scene.records.size()));
                const auto start = std::chrono::steady_clock::now();
                SortParticles(scene.system->GetParticlesStore(), kSortByDistance, scene.setup.modelView);
                scene.Write(data, out);
                benchmark::DoNotOptimize(out.data());
                sortedSeconds += Seconds(start);
            }
            for (int r = 0; r < rounds; ++r)
            {
                scene.system->SetParticles(scene.records.data(), int(scene.records.size()));
                const auto start = std::chrono::steady_clock::now();
                scene.Write(data, out);
                benchmark::DoNotOptimize(out.data());
                unsortedSeconds += Seconds(start);
            }
        }
        const double total = double(state.iterations()) * rounds;
        state.counters["sorted_us"] = sortedSeconds * 1e6 / total;
        state.counters["unsorted_us"] = unsortedSeconds * 1e6 / total;
        state.counters["ratio"] = sortedSeconds / unsortedSeconds;
    }
    BENCHMARK(SortedDraw)->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
