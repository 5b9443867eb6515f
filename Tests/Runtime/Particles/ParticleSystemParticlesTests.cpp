/*
 * Checks the particle store on its own, without a scene: how its parallel arrays grow, shrink,
 * merge, convert to and from records and attach to a packed buffer. Most tests use Fill, which
 * gives every particle attributes derived from its index, so a later value tells which particle it
 * came from. The optional arrays exist only once their setter has run, so whether a test calls the
 * setters before or after Fill is part of what it checks. The last test covers the pair of
 * collision event buffers kept inside the store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Particles/ParticleSystemParticles.h"

namespace
{
    // A store of n particles whose every attribute is the particle's index.
    void Fill(ParticleSystemParticles& ps, std::size_t n)
    {
        // The resize comes first because the loop writes by index into arrays that must already
        // hold n elements. A failed ASSERT here leaves only Fill, not the test that called it.
        ASSERT_TRUE(ps.array_resize(n));
        for (std::size_t i = 0; i < n; ++i)
        {
            const float f = float(i);
            ps.position[i] = Vector3f(f, f, f);
            ps.velocity[i] = Vector3f(f, 0, 0);
            ps.animatedVelocity[i] = Vector3f(0, 0, 0);
            ps.rotation[i] = f;
            ps.size[i] = f;
            ps.color[i] = ColorRGBA(std::uint8_t(i), 0, 0, 255);
            ps.randomSeed[i] = std::uint32_t(i);
            ps.lifetime[i] = f;
            ps.startLifetime[i] = f;
            // An optional array that is switched off has no elements to write, so a test that
            // wants index values in it must call the setter before Fill.
            if (ps.usesRotationalSpeed)
                ps.rotationalSpeed[i] = f;
            if (ps.usesAxisOfRotation)
                ps.axisOfRotation[i] = Vector3f(f, 0, 0);
            for (int a = 0; a < ps.numEmitAccumulators; ++a)
                ps.emitAccumulator[a][i] = f;
        }
    }

    TEST(ParticleSystemParticles, NewStoreIsEmptyWithoutOptionalArrays)
    {
        ParticleSystemParticles ps;
        EXPECT_EQ(ps.array_size(), 0u);
        EXPECT_FALSE(ps.usesAxisOfRotation);
        EXPECT_FALSE(ps.usesRotationalSpeed);
        EXPECT_FALSE(ps.usesCollisionEvents);
        EXPECT_EQ(ps.numEmitAccumulators, 0);
        // 84 bytes are 21 four-byte words, and the size holds although every optional array is off
        // here. It agrees with the offsets asserted further down: emitAccumulator starts at word
        // 19 and has two entries.
        EXPECT_EQ(ParticleSystemParticles::GetParticleSize(), 84);
    }

    TEST(ParticleSystemParticles, KillBySwapMovesTheLastParticleIn)
    {
        ParticleSystemParticles ps;
        ps.SetUsesRotationalSpeed();
        Fill(ps, 3);
        // Particle 2 is copied over particle 0 before the resize cuts the tail; the other way
        // round, the source would already be gone. Seeds 0, 1, 2 become 2, 1, so a kill does not
        // keep the particles in order.
        ps.element_assign(0, 2);
        ASSERT_TRUE(ps.array_resize(2));
        EXPECT_EQ(ps.array_size(), 2u);
        EXPECT_EQ(ps.rotationalSpeed.size(), 2u);
        EXPECT_EQ(ps.randomSeed[0], 2u);
        EXPECT_EQ(ps.position[0].x, 2.0f);
        EXPECT_EQ(ps.randomSeed[1], 1u);
    }

    TEST(ParticleSystemParticles, LazyArraysAreFilledWithTheirStartValues)
    {
        ParticleSystemParticles ps;
        // Filled before the setters run, so the three particles already exist when the arrays are
        // switched on and each setter has to size and initialise its array for them.
        Fill(ps, 3);
        EXPECT_TRUE(ps.axisOfRotation.empty());
        ps.SetUsesAxisOfRotation();
        ps.SetUsesRotationalSpeed();
        ps.SetNumEmitAccumulators(2);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(ps.axisOfRotation[i].y, 1.0f);
            EXPECT_EQ(ps.axisOfRotation[i].x, 0.0f);
            EXPECT_EQ(ps.rotationalSpeed[i], 0.0f);
            EXPECT_EQ(ps.emitAccumulator[1][i], 0.0f);
        }
        // Resizing to 0 keeps the flags and the accumulator count; growing sizes them again.
        ASSERT_TRUE(ps.array_resize(0));
        EXPECT_TRUE(ps.usesAxisOfRotation);
        EXPECT_TRUE(ps.usesRotationalSpeed);
        EXPECT_EQ(ps.numEmitAccumulators, 2);
        ASSERT_TRUE(ps.array_resize(5));
        EXPECT_EQ(ps.axisOfRotation.size(), 5u);
        EXPECT_EQ(ps.emitAccumulator[1].size(), 5u);
        // Lowering the count stops maintaining the higher array.
        ps.SetNumEmitAccumulators(1);
        ASSERT_TRUE(ps.array_resize(7));
        EXPECT_EQ(ps.emitAccumulator[0].size(), 7u);
        // The array keeps the 5 elements of the earlier resize instead of being emptied, so
        // numEmitAccumulators, not the array's size, tells which accumulators are in use.
        EXPECT_EQ(ps.emitAccumulator[1].size(), 5u);
    }

    TEST(ParticleSystemParticles, RecordWordThirteenFollowsRotationalSpeed)
    {
        ParticleSystemParticles ps;
        ps.SetUsesAxisOfRotation();
        ps.SetNumEmitAccumulators(2);
        Fill(ps, 2);
        ParticleRecord records[2];
        std::memset(records, 0, sizeof(records));
        // 42 and 43 are marks that no index value in this test could produce, so a write to word
        // 13 would show.
        records[0].rotationalSpeed = 42.0f;
        records[1].rotationalSpeed = 43.0f;
        ps.CopyToArrayAOS(records, 2);
        EXPECT_EQ(records[0].rotationalSpeed, 42.0f) << "word 13 untouched without rotational speed";
        EXPECT_EQ(records[1].randomSeed, 1u);
        EXPECT_EQ(records[1].emitAccumulator[1], 1.0f);

        records[1].lifetime = 9.0f;
        ps.CopyFromArrayAOS(records, 2);
        EXPECT_EQ(ps.lifetime[1], 9.0f);
        EXPECT_TRUE(ps.rotationalSpeed.empty()) << "word 13 ignored without rotational speed";

        // Switching the array on gives it start values of 0; the second copy then has to bring 43
        // over from the record, which the first copy out left unchanged.
        ps.SetUsesRotationalSpeed();
        ps.CopyFromArrayAOS(records, 2);
        EXPECT_EQ(ps.rotationalSpeed[1], 43.0f);
        // The record's words are the documented ones.
        static_assert(offsetof(ParticleRecord, rotationalSpeed) == 13 * 4);
        static_assert(offsetof(ParticleRecord, randomSeed) == 16 * 4);
        static_assert(offsetof(ParticleRecord, emitAccumulator) == 19 * 4);
    }

    TEST(ParticleSystemParticles, MergeCopiesAtTheOffsetAndEmptyMergeCopiesNothing)
    {
        ParticleSystemParticles main, intake, empty;
        main.SetUsesRotationalSpeed();
        Fill(main, 2);
        Fill(intake, 3);
        // The merge does not grow its target, so room is made first: 2 own particles plus 3 from
        // the intake. Intake particle 0 then lands at index 2 and intake particle 2 at index 4.
        ASSERT_TRUE(main.array_resize(5));
        main.array_merge_preallocated(intake, 2, false, false);
        EXPECT_EQ(main.randomSeed[2], 0u);
        EXPECT_EQ(main.randomSeed[4], 2u);
        EXPECT_EQ(main.rotationalSpeed[4], 0.0f) << "an intake without rotational speed merges as 0";
        // Offset 5 is one past the last particle, which is allowed here only because there is
        // nothing to copy.
        main.array_merge_preallocated(empty, 5, true, true);
        EXPECT_EQ(main.array_size(), 5u);
    }

    TEST(ParticleSystemParticles, ResizeBeyondTheCeilingLeavesTheStoreAsItWas)
    {
        ParticleSystemParticles ps;
        Fill(ps, 4);
        EXPECT_FALSE(ps.array_resize(ParticleSystemParticles::kMaxParticleCount + 1));
        EXPECT_EQ(ps.array_size(), 4u);
        EXPECT_EQ(ps.lifetime.size(), 4u);
    }

    TEST(ParticleSystemParticles, PackedBufferViewsEveryArray)
    {
        ParticleSystemParticles source;
        source.SetUsesRotationalSpeed();
        Fill(source, 3);
        ParticleSystemParticles view;
        // The flag is set before the size is asked for and before attaching, so that the buffer
        // has room for rotational speeds and its layout matches the source.
        view.SetUsesRotationalSpeed();
        std::vector<unsigned char> buffer(view.GetPackedBufferSize(3));
        view.AttachToPackedBuffer(buffer.data(), 3);
        EXPECT_EQ(view.array_size(), 3u);
        EXPECT_FALSE(view.position.owns_data());
        view.array_merge_preallocated(source, 0, false, false);
        // position (9 floats), velocity (9), animated velocity (9), rotation (3), rotational speed...
        float rotationalSpeed[3];
        // With 3 particles the three vector arrays take 27 floats and rotation 3 more, so
        // rotational speed starts at float 30, byte 120. Particle 2 was filled with 2.0.
        std::memcpy(rotationalSpeed, buffer.data() + (27 + 3) * 4, sizeof(rotationalSpeed));
        EXPECT_EQ(rotationalSpeed[2], 2.0f);
        EXPECT_FALSE(view.array_resize(4)) << "a view never grows";
    }

    TEST(ParticleCollisionEvents, SwapKeepsTheFilledBufferAndClearsTheOther)
    {
        ParticleSystemParticles ps;
        ps.SetUsesCollisionEvents(true);
        ParticleCollisionEvent event{};
        event.colliderInstanceID = 5;
        ps.collisionEvents.AddEvent(event);
        ps.collisionEvents.SwapBuffers();
        // The swap moves the index on to 1, while GetFilledBuffer still hands out the buffer that
        // received the event.
        EXPECT_EQ(ps.collisionEvents.currentBuffer, 1);
        ASSERT_EQ(ps.collisionEvents.GetFilledBuffer().size(), 1u);
        EXPECT_EQ(ps.collisionEvents.GetFilledBuffer()[0].colliderInstanceID, 5);
        ps.SetUsesCollisionEvents(false);
        EXPECT_TRUE(ps.collisionEvents.buffers[0].empty());
        EXPECT_TRUE(ps.collisionEvents.buffers[1].empty());
    }
}
