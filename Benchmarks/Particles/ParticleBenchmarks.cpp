// Particle systems against plain loops doing the same work, in the same run.
//
// TenThousandParticles: one system of 10 000 live particles with gravity, a velocity curve, a
//   force curve and a speed limit, updated for 100 frames of 1/60 s (each frame two sub-steps of
//   the pipeline's step loop), against a structure-of-arrays Euler loop over arrays of the same
//   size doing the same arithmetic. Counters: ms per frame of each and their ratio.
// SixtyFourSystems: 64 systems of 2 000 particles through BeginUpdateAll / EndUpdateAll on a
//   scheduler with workers against one with none: ms per frame of each, the speed-up, the worker
//   count and the machine's load average while it ran.
// CatchUp: a 5 s catch-up of a system with velocity and force curves in closed form against the
//   same span stepped: ms of each and their ratio.
// A brief run (as CTest runs it) runs each case once, the 64 systems for 5 frames.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/BenchmarkSupport.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    const float kFrame = 1.0f / 60.0f;

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void MovingSystem(ParticleSystem& s, int count)
    {
        s.GetEmissionModule().GetRate().SetScalar(0.0f);
        s.GetInitialModule().SetMaxNumParticles(count);
        s.GetInitialModule().GetLifeTimeCurve().SetScalar(1000.0f);
        s.GetInitialModule().SetGravityModifier(1.0f);
        s.GetVelocityModule().SetEnabled(true);
        s.GetVelocityModule().GetCurves().x.SetScalar(0.5f);
        s.GetForceModule().SetEnabled(true);
        s.GetForceModule().GetCurves().z.SetScalar(2.0f);
        s.GetClampVelocityModule().SetEnabled(true);
        s.GetClampVelocityModule().GetMagnitude().SetScalar(50.0f);
        s.GetClampVelocityModule().SetDampen(0.5f);
    }

    // The same arithmetic as the pipeline's step for the modules above, on plain arrays.
    struct PlainParticles
    {
        std::vector<float> px, py, pz, vx, vy, vz, ax, ay, az, life, start;
        explicit PlainParticles(std::size_t n)
            : px(n), py(n), pz(n), vx(n, 0.1f), vy(n, 1.0f), vz(n, 0.2f), ax(n), ay(n), az(n), life(n, 1000.0f), start(n, 1000.0f)
        {
        }
        void Step(float dt)
        {
            const std::size_t n = px.size();
            const float g = -9.81f * dt;
            for (std::size_t i = 0; i < n; ++i)
            {
                vy[i] += g;
                ax[i] = 0.5f;
                ay[i] = 0.0f;
                az[i] = 0.0f;
                vz[i] += 2.0f * dt;
                const float tx = vx[i] + ax[i], ty = vy[i] + ay[i], tz = vz[i] + az[i];
                float length = std::sqrt(tx * tx + ty * ty + tz * tz);
                const float inv = length > 0.00001f ? 1.0f / length : 0.0f;
                if (length > 50.0f)
                    length = 0.5f * length + 0.5f * 50.0f;
                vx[i] = tx * inv * length - ax[i];
                vy[i] = ty * inv * length - ay[i];
                vz[i] = tz * inv * length - az[i];
                life[i] -= dt;
                px[i] += dt * (vx[i] + ax[i]);
                py[i] += dt * (vy[i] + ay[i]);
                pz[i] += dt * (vz[i] + az[i]);
            }
        }
    };

    void TenThousandParticles(benchmark::State& state)
    {
        ParticleTestScene scene;
        scene.SetGravity(Vector3f(0, -9.81f, 0));
        ParticleSystem* system = scene.Make([](ParticleSystem& s) { MovingSystem(s, 10000); });
        system->Emit(10000);
        PlainParticles plain(10000);
        double systemSeconds = 0.0, plainSeconds = 0.0;
        int frames = 0;
        for (auto _ : state)
        {
            auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < 100; ++f)
                ParticleSystem::Update(*system, system->GetParticlesStore(), 2.0f * kFrame, false, false, 0);
            systemSeconds += Seconds(start);
            start = std::chrono::steady_clock::now();
            for (int f = 0; f < 100; ++f)
            {
                plain.Step(kFrame);
                plain.Step(kFrame);
            }
            plainSeconds += Seconds(start);
            benchmark::DoNotOptimize(plain.px.data());
            frames += 100;
        }
        state.counters["particles"] = system->GetParticleCount();
        state.counters["system_ms_per_frame"] = systemSeconds * 1e3 / frames;
        state.counters["plain_ms_per_frame"] = plainSeconds * 1e3 / frames;
        state.counters["ratio"] = systemSeconds / plainSeconds;
    }
    BENCHMARK(TenThousandParticles)->Iterations(FullOrBrief(3, 1))->Unit(benchmark::kMillisecond);

    double RunSystems(JobScheduler& scheduler, int frames)
    {
        ParticleTestScene scene;
        ParticleSystem::SetJobSchedulerOverride(&scheduler);
        scene.SetGravity(Vector3f(0, -9.81f, 0));
        for (int i = 0; i < 64; ++i)
        {
            ParticleSystem* s = scene.Make([](ParticleSystem& p) { MovingSystem(p, 2000); });
            s->Emit(2000);
        }
        scene.Frames(2, kFrame);
        const auto start = std::chrono::steady_clock::now();
        scene.Frames(frames, kFrame);
        return Seconds(start) * 1e3 / frames;
    }

    void SixtyFourSystems(benchmark::State& state)
    {
        const int workers = std::max(1, int(std::thread::hardware_concurrency()) - 1);
        JobScheduler none(0, JobScheduler::kGlobalGroupCount);
        JobScheduler threaded(workers, JobScheduler::kGlobalGroupCount);
        double inlineMs = 0.0, threadedMs = 0.0;
        double load[1] = {0.0};
        for (auto _ : state)
        {
            inlineMs = RunSystems(none, FullOrBrief(30, 5));
            threadedMs = RunSystems(threaded, FullOrBrief(30, 5));
            getloadavg(load, 1);
        }
        state.counters["inline_ms_per_frame"] = inlineMs;
        state.counters["workers_ms_per_frame"] = threadedMs;
        state.counters["speed_up"] = inlineMs / threadedMs;
        state.counters["workers"] = workers;
        state.counters["load_average"] = load[0];
    }
    BENCHMARK(SixtyFourSystems)->Iterations(1)->Unit(benchmark::kMillisecond);

    void CatchUp(benchmark::State& state)
    {
        ParticleTestScene scene;
        ParticleSystem* system = scene.Make([](ParticleSystem& s) {
            s.GetEmissionModule().GetRate().SetScalar(200.0f);
            s.GetInitialModule().GetLifeTimeCurve().SetScalar(5.0f);
            s.GetInitialModule().SetMaxNumParticles(5000);
            s.GetVelocityModule().SetEnabled(true);
            s.GetVelocityModule().GetCurves().x.SetScalar(0.5f);
            s.GetForceModule().SetEnabled(true);
            s.GetForceModule().GetCurves().y.SetScalar(-1.0f);
        });
        double closedSeconds = 0.0, steppedSeconds = 0.0;
        int closedCount = 0, steppedCount = 0;
        for (auto _ : state)
        {
            system->GetState().supportsProcedural = true;
            auto start = std::chrono::steady_clock::now();
            system->Simulate(5.0);
            closedSeconds += Seconds(start);
            closedCount = system->GetParticleCount();
            system->GetState().supportsProcedural = false;
            start = std::chrono::steady_clock::now();
            system->Simulate(5.0);
            steppedSeconds += Seconds(start);
            steppedCount = system->GetParticleCount();
        }
        const double rounds = double(state.iterations());
        state.counters["particles_closed"] = closedCount;
        state.counters["particles_stepped"] = steppedCount;
        state.counters["closed_ms"] = closedSeconds * 1e3 / rounds;
        state.counters["stepped_ms"] = steppedSeconds * 1e3 / rounds;
        state.counters["ratio"] = closedSeconds / steppedSeconds;
    }
    BENCHMARK(CatchUp)->Iterations(FullOrBrief(3, 1))->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
