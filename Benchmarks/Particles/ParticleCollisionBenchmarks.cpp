// World collisions of 2 000 particles bouncing under gravity on a static box of the physics kit.
//
// ExactAgainstCached: the same system stepped 120 frames of 1/60 s with every particle raycast
//   each frame (quality 0) against the cell cache with a budget of 200 raycasts a frame
//   (quality 1). Counters: ms per frame of each, their ratio, the raycasts each issued per frame,
//   and the cached run's share of particle collision tests the cache answered without a cast.

#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Meshes/SegmentRaycast.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"
#include "Tests/Runtime/Physics/PhysicsEngineStartup.h"

namespace
{
    const float kFrame = 1.0f / 60.0f;
    const int kParticles = 2000;
    const int kFrames = 120;

    // Counts the segments cast through the physics kit's raycast object.
    class CountingRaycast : public IRaycast
    {
    public:
        explicit CountingRaycast(IRaycast& inner) : m_Inner(inner) {}
        size_t Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult* results, int mask, bool staticOnly) override
        {
            cast += segments.size();
            return m_Inner.Raycast(segments, results, mask, staticOnly);
        }
        std::size_t cast = 0;

    private:
        IRaycast& m_Inner;
    };

    struct Run
    {
        double msPerFrame;
        double castsPerFrame;
    };

    Run Bounce(ParticleTestScene& scene, CountingRaycast& counter, int quality, int budget)
    {
        ParticleSystem& s = *scene.Make([&](ParticleSystem& system) {
            system.GetEmissionModule().GetRate().SetScalar(0.0f);
            system.GetShapeModule().SetEnabled(false);
            system.GetInitialModule().SetMaxNumParticles(kParticles);
            system.GetInitialModule().SetGravityModifier(1.0f);
            CollisionModule& c = system.GetCollisionModule();
            c.SetEnabled(true);
            c.SetType(kCollisionWorld);
            c.SetQuality(quality);
        });
        std::vector<ParticleRecord> particles(kParticles);
        for (int i = 0; i < kParticles; ++i)
        {
            ParticleRecord& p = particles[std::size_t(i)];
            std::memset(&p, 0, sizeof(p));
            // A 40 x 50 grid over the box, at heights from 0.1 to 2.
            p.position = Vector3f(float(i % 40) * 0.5f - 10.0f, 0.1f + float(i % 20) * 0.1f, float(i / 40) * 0.4f - 10.0f);
            p.velocity = Vector3f(0.0f, -2.0f, 0.0f);
            p.size = 0.1f;
            p.lifetime = p.startLifetime = 1000.0f;
        }
        s.SetParticles(particles.data(), kParticles);
        s.GetState().playing = true;
        counter.cast = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame)
            ParticleSystem::Update(s, s.GetParticlesStore(), kFrame, false, false, budget);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene.Forget(&s.GetGameObject());
        DestroyObjectWithChecks(&s.GetGameObject(), true);
        return Run{ seconds * 1e3 / kFrames, double(counter.cast) / kFrames };
    }

    void ExactAgainstCached(benchmark::State& state)
    {
        PhysicsStartup::EnsurePhysicsEngine();
        ParticleTestScene scene;
        scene.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
        GameObject* ground = NewGameObjectWithTransform("Ground");
        ground->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        static_cast<BoxCollider*>(AddComponent(*ground, ClassID(BoxCollider)))->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        IRaycast* physics = GetPhysXRaycast();
        if (physics == nullptr)
        {
            state.SkipWithError("the physics kit has no raycast object");
            return;
        }
        CountingRaycast counter(*physics);
        SetPhysXRaycast(&counter);
        Run exact{}, cached{};
        for (auto _ : state)
        {
            exact = Bounce(scene, counter, 0, kParticles);
            cached = Bounce(scene, counter, 1, 200);
        }
        SetPhysXRaycast(physics);
        DestroyObjectWithChecks(ground, true);
        state.counters["exact_ms_per_frame"] = exact.msPerFrame;
        state.counters["cached_ms_per_frame"] = cached.msPerFrame;
        state.counters["ratio"] = exact.msPerFrame / cached.msPerFrame;
        state.counters["exact_casts_per_frame"] = exact.castsPerFrame;
        state.counters["cached_casts_per_frame"] = cached.castsPerFrame;
        state.counters["cache_answered_share"] = 1.0 - cached.castsPerFrame / double(kParticles);
    }
    BENCHMARK(ExactAgainstCached)->Iterations(3)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
