/*
 * Runs small particle scenes for a few frames and checks what the collision, sub-emitter and shape
 * modules and a repeated Play do to the stored particles. A test configures its systems in the
 * callback given to the scene, places or emits particles, steps the frames and then reads the
 * particle store directly. Expected counts and lifetimes follow from frame length, rates and
 * delays, so changing a frame count means working out those numbers again. Sub-emitter targets are
 * made before the system that refers to them, because its callback needs their pointers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Particles/ParticleSystem.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"

namespace
{
    using namespace particletest;
    const float kFrame = 1.0f / 60.0f;

    // Puts one new particle at index 0, replacing what a previous call placed there. Lifetime and
    // start lifetime are equal, so its age is 0; the age matters to code that takes a share of the
    // start lifetime.
    void PutParticle(ParticleSystem& s, const Vector3f& position, const Vector3f& velocity, float lifetime)
    {
        ParticleRecord record = {};
        record.position = position;
        record.velocity = velocity;
        record.lifetime = record.startLifetime = lifetime;
        record.size = 1.0f;
        s.SetParticles(&record, 1);
    }

    // The particle starts 0.05 above the floor and falls at 5 per second, so a 0.02 s frame would
    // carry it to -0.05, through the plane. The frame alone leaves 1 - 0.02 = 0.98 of lifetime,
    // and an energy loss of 0.5 takes another 0.5, leaving 0.48.
    TEST(CollisionModule, PlanesReflectDampenAgeAndKill)
    {
        // The velocity is compared only for rows that survive; in the killed row it is a
        // placeholder. That row comes in at a speed of about 5.1, well above the limit of 1, so
        // its death shows that the speed after dampening is what counts.
        struct Case
        {
            const char* what;
            float bounce, dampen, energyLoss, minKillSpeed;
            Vector3f velocity;  // after the collision
            bool alive;
            float lifetime;     // after the frame
        } cases[] = {
            {"bounce 1, dampen 0: the normal part reverses", 1.0f, 0.0f, 0.0f, 0.0f, Vector3f(1, 5, 0), true, 0.98f},
            {"dampen 1: the particle stops", 1.0f, 1.0f, 0.0f, 0.0f, Vector3f(0, 0, 0), true, 0.98f},
            {"bounce 0: it slides", 0.0f, 0.0f, 0.0f, 0.0f, Vector3f(1, 0, 0), true, 0.98f},
            {"energy loss 0.5 takes half the start lifetime", 1.0f, 0.0f, 0.5f, 0.0f, Vector3f(1, 5, 0), true, 0.48f},
            {"slower than the kill speed dies", 1.0f, 0.9f, 0.0f, 1.0f, Vector3f(0, 0, 0), false, 0.0f},
        };
        for (const Case& c : cases)
        {
            ParticleTestScene scene;
            GameObject* floor = NewGameObjectWithTransform("Floor");
            ParticleSystem* s = scene.Make([&](ParticleSystem& p) {
                Quiet(p);
                CollisionModule& collision = p.GetCollisionModule();
                collision.SetEnabled(true);
                collision.SetPlane(0, floor->QueryComponent<Transform>());
                collision.SetBounce(c.bounce);
                collision.SetDampen(c.dampen);
                collision.SetEnergyLoss(c.energyLoss);
                collision.SetMinKillSpeed(c.minKillSpeed);
                // Messages are switched on so that the empty event buffers checked below say
                // something about planes, and are not just the result of a disabled option.
                collision.SetCollisionMessages(true);
            });
            PutParticle(*s, Vector3f(0, 0.05f, 0), Vector3f(1, -5, 0), 1.0f);
            scene.Frame(0.02f);
            // Has to come before the reads below, since a killed particle leaves nothing at index
            // 0.
            ASSERT_EQ(s->GetParticleCount(), c.alive ? 1 : 0) << c.what;
            if (c.alive)
            {
                const Vector3f v = s->GetParticlesStore().velocity[0];
                EXPECT_LT(Magnitude(v - c.velocity), 1e-4f) << c.what;
                EXPECT_NEAR(s->GetParticlesStore().lifetime[0], c.lifetime, 1e-5f) << c.what;
                EXPECT_GE(s->GetParticlesStore().position[0].y, 0.0f) << c.what << ": back on the surface side";
            }
            EXPECT_TRUE(s->GetParticlesStore().collisionEvents.buffers[0].empty()) << "plane hits record no events";
            EXPECT_TRUE(s->GetParticlesStore().collisionEvents.buffers[1].empty());
            // The module refers to the floor's transform, so the floor may go only after the last
            // frame of this case.
            DestroyObjectWithChecks(floor, true);
        }
    }

    // At height 0.1 with a radius of 0.5 the particle touches the plane from the start. Moving up
    // at 1 it is still reflected downwards, while at zero velocity it is left alone and not pushed
    // out to 0.5.
    TEST(CollisionModule, WithinTheRadiusMovingAwayStillReflectsButAtRestDoesNot)
    {
        ParticleTestScene scene;
        GameObject* floor = NewGameObjectWithTransform("Floor");
        ParticleSystem* s = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            p.GetCollisionModule().SetEnabled(true);
            p.GetCollisionModule().SetPlane(0, floor->QueryComponent<Transform>());
            p.GetCollisionModule().SetParticleRadius(0.5f);
        });
        PutParticle(*s, Vector3f(0, 0.1f, 0), Vector3f(0, 1, 0), 5.0f);
        scene.Frame(0.02f);
        EXPECT_LT(s->GetParticlesStore().velocity[0].y, 0.0f) << "distance, not crossing, decides";
        PutParticle(*s, Vector3f(0, 0.1f, 0), Vector3f(0, 0, 0), 5.0f);
        scene.Frame(0.02f);
        EXPECT_EQ(s->GetParticlesStore().velocity[0].y, 0.0f);
        EXPECT_NEAR(s->GetParticlesStore().position[0].y, 0.1f, 1e-6f);
        DestroyObjectWithChecks(floor, true);
    }

    // At 1/60 s per frame the checks fall at 0.9 s, 1.4 s, about 2.07 s and about 2.57 s of parent
    // age. The parents live 5 s and the children 10 s, so nothing expires in between and a child
    // count can only change by emission.
    TEST(SubModule, BirthSlotsAccumulatorsDelayAndLength)
    {
        ParticleTestScene scene;
        ParticleSystem* delayed = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetEmissionModule().GetRate().SetScalar(50.0f);
            p.GetReadOnlyState().startDelay = 1.0f;
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(10.0f);
        });
        ParticleSystem* brief = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetEmissionModule().GetRate().SetScalar(50.0f);
            p.GetReadOnlyState().looping = false;
            p.GetReadOnlyState().lengthInSec = 2.0f;
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(10.0f);
        });
        ParticleSystem* parent = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(5.0f);
            p.GetSubModule().SetEnabled(true);
            // Slot 0 is left empty on purpose: the accumulators must follow the targets that are
            // set, not the slot index.
            p.GetSubModule().SetSlot(kSubEmitterBirth, 1, delayed);
        });
        ParticleSystem* second = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(5.0f);
            p.GetSubModule().SetEnabled(true);
            p.GetSubModule().SetSlot(kSubEmitterBirth, 0, brief);
        });
        ParticleSystem* unused = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetSubModule().SetEnabled(true);
        });
        parent->Emit(1);
        second->Emit(1);
        unused->Emit(1);
        scene.Frames(54, kFrame);
        EXPECT_EQ(parent->GetSubModule().GetSubEmitterCount(kSubEmitterBirth), 1) << "only the second slot is set";
        EXPECT_EQ(parent->GetParticlesStore().numEmitAccumulators, 1);
        EXPECT_EQ(unused->GetParticlesStore().numEmitAccumulators, 0) << "no birth targets: no accumulators";
        // At 0.9 s the parent particle is younger than the 1 s delay, so nothing may have been
        // emitted yet.
        EXPECT_EQ(delayed->GetParticleCount(), 0) << "younger than the target's start delay";
        scene.Frames(30, kFrame);
        // About 0.4 s past the delay at 50 per second gives around 20 particles; the bound of 10
        // leaves room for rounding at the frame edges.
        EXPECT_GT(delayed->GetParticleCount(), 10);
        scene.Frames(40, kFrame);  // past 2 s of age
        const int fed = brief->GetParticleCount();
        // Fed for its 2 s length at 50 per second, the target holds about 100 particles.
        EXPECT_GT(fed, 50);
        scene.Frames(30, kFrame);
        EXPECT_EQ(brief->GetParticleCount(), fed) << "a non-looping target stops being fed after its length";
    }

    // Each of the 2000 deaths asks the child for a burst of one particle, so the child's count
    // equals the number of commands carried out. Both particle limits are 5000, which leaves the
    // command cap as what stops the count at 1024.
    TEST(SubModule, CommandsOfOneFrameAreCappedAt1024)
    {
        ParticleTestScene scene;
        ParticleSystem* child = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetEmissionModule().SetBurst(0, 0.0f, 1);
            p.GetEmissionModule().SetBurstCount(1);
            p.GetInitialModule().SetMaxNumParticles(5000);
            p.GetInitialModule().GetLifeTimeCurve().SetScalar(10.0f);
        });
        ParticleSystem* parent = scene.Make([&](ParticleSystem& p) {
            Quiet(p);
            p.GetInitialModule().SetMaxNumParticles(5000);
            p.GetSubModule().SetEnabled(true);
            p.GetSubModule().SetSlot(kSubEmitterDeath, 0, child);
        });
        std::vector<ParticleRecord> records(2000);
        for (ParticleRecord& r : records)
        {
            r = ParticleRecord{};
            // Shorter than one frame of about 0.0167 s, so all the particles die in the same step.
            r.lifetime = r.startLifetime = 0.001f;
        }
        parent->SetParticles(records.data(), 2000);
        scene.Frame(kFrame);
        EXPECT_EQ(parent->GetParticleCount(), 0);
        EXPECT_EQ(child->GetParticleCount(), 1024);
    }

    TEST(ShapeModule, RepairedValuesAndSeeds)
    {
        ParticleTestScene scene;
        ParticleSystem* straight = scene.Make([](ParticleSystem& p) {
            Quiet(p);
            p.GetShapeModule().SetEnabled(true);
            p.GetShapeModule().SetAngle(-30.0f);
            // Turns the negative angle into 0. Without this call the setter's raw -30 would be
            // what the test emits with.
            p.GetShapeModule().CheckConsistency();
        });
        straight->Emit(50);
        for (std::size_t i = 0; i < 50; ++i)
            ASSERT_LT(Magnitude(straight->GetParticlesStore().velocity[i] - Vector3f(0, 0, 1)), 1e-5f) << "angle 0: along +Z";
        ParticleSystem* point = scene.Make(
            [](ParticleSystem& p) {
                Quiet(p);
                p.GetShapeModule().SetEnabled(true);
                p.GetShapeModule().SetType(kShapeBox);
                p.GetShapeModule().SetBoxSize(Vector3f(0, 0, 0));
                // Positions are then stored in world space, so they can be compared with the
                // emitter position (3, 4, 5) and not with the local origin.
                p.GetReadOnlyState().moveWithTransform = false;
            },
            Vector3f(3, 4, 5));
        point->Emit(20);
        for (std::size_t i = 0; i < 20; ++i)
            ASSERT_LT(Magnitude(point->GetParticlesStore().position[i] - Vector3f(3, 4, 5)), 1e-5f) << "a zero box emits at the emitter";
        ShapeModule a, b;
        // Both modules ask for seed 0, which stands for "pick one" and not for a fixed sequence; a
        // first draw from each is enough to tell them apart.
        a.ResetSeed(0);
        b.ResetSeed(0);
        EXPECT_NE(a.GetRandom().Get(), b.GetRandom().Get()) << "seed 0 takes the counter: two sequences";
    }

    // Forty frames are about 0.67 s, which leaves some 0.42 s after the 0.25 s delay: past the 0.3
    // checked below, and long enough to emit at 30 per second.
    TEST(ParticleSystemPlay, PlayWhilePlayingRestartsTimeAndDelayButKeepsParticles)
    {
        ParticleTestScene scene;
        ParticleSystem* s = scene.Make([](ParticleSystem& p) {
            p.GetShapeModule().SetEnabled(false);
            p.GetEmissionModule().GetRate().SetScalar(30.0f);
            p.GetReadOnlyState().startDelay = 0.25f;
        });
        scene.Frames(40, kFrame);
        // Taken before the second Play, because the point is that restarting leaves the living
        // particles alone.
        const int count = s->GetParticleCount();
        ASSERT_GT(count, 0);
        EXPECT_GT(s->GetState().t, 0.3f);
        s->Play();
        EXPECT_EQ(s->GetState().t, 0.0f);
        // The full delay is loaded again, so emission pauses for another 0.25 s although the
        // system was already running.
        EXPECT_EQ(s->GetState().delayT, 0.25f);
        EXPECT_EQ(s->GetParticleCount(), count);
    }
}
