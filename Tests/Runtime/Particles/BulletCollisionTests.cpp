// Particles over a real static box of the physics kit, through the player loop: a world-mode
// particle system at the exact quality, and the older family's world collider.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"
#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

namespace
{
    using PhysicsTest::PhysicsFixture;

    class ParticleBulletTest : public PhysicsFixture
    {
    protected:
        void SetUp() override
        {
            PhysicsFixture::SetUp();
            // The ground: a static box whose top face is y = 0.
            Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(20.0f, 1.0f, 20.0f), false);
            physics->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
        }
    };

    TEST_F(ParticleBulletTest, AWorldModeSystemBouncesOffAStaticBoxAtTheExactQuality)
    {
        GameObject* owner = Make("Particles");
        ParticleSystem& s = *Add<ParticleSystem>(*owner);
        s.Stop();
        s.GetParticlesStore().array_resize(0);
        s.GetEmissionModule().GetRate().SetScalar(0.0f);
        s.GetShapeModule().SetEnabled(false);
        CollisionModule& c = s.GetCollisionModule();
        c.SetEnabled(true);
        c.SetType(kCollisionWorld);
        c.SetQuality(0);
        s.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

        std::vector<ParticleRecord> particles(4);
        for (std::size_t i = 0; i < particles.size(); ++i)
        {
            ParticleRecord& p = particles[i];
            std::memset(&p, 0, sizeof(p));
            p.position = Vector3f(float(i) - 1.5f, 0.1f, 0.0f);
            p.velocity = Vector3f(0.0f, -10.0f, 0.0f);
            p.size = 0.1f;
            p.lifetime = p.startLifetime = 10.0f;
        }
        s.SetParticles(particles.data(), int(particles.size()));
        s.GetState().playing = true;
        s.AddToList();
        Steps(2);
        ParticleSystem::SyncJobs();
        ASSERT_EQ(s.GetParticleCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_GT(s.GetParticlesStore().velocity[i].y, 0.0f) << i;
            EXPECT_GE(s.GetParticlesStore().position[i].y, 0.0f) << i;
        }
    }

    TEST_F(ParticleBulletTest, TheOlderFamilysColliderBouncesOffAStaticBox)
    {
        GameObject* owner = Make("Emitter");
        auto* emitter = particletest::Attach<MeshParticleEmitter2>(*owner);
        auto* collider = particletest::Attach<WorldParticleCollider2>(*owner);
        emitter->emit = false;
        collider->bounceFactor = 0.5f;
        Emitter2Particle p{};
        // Below the top face after a frame's fall of 0.2 from 0.1.
        p.position = Vector3f(0.0f, -0.1f, 0.0f);
        p.velocity = Vector3f(0.0f, -10.0f, 0.0f);
        p.energy = p.startEnergy = 10.0f;
        emitter->GetParticles().push_back(p);
        emitter->AddToList();
        Steps(1);
        ASSERT_EQ(emitter->GetParticles().size(), 1u);
        const Emitter2Particle& after = emitter->GetParticles()[0];
        EXPECT_NEAR(after.velocity.y, 5.0f, 1e-3f);
        // From the top face, the rest of the step at the bounced speed: 0.1 of the fall's 10 dt
        // was left, whatever dt the frame had.
        EXPECT_NEAR(after.position.y, 0.05f, 1e-3f);
        emitter->RemoveFromList();
    }
}
