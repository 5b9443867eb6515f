/*
 * Writes particle systems to a byte buffer, reads the bytes into a second system and checks what
 * comes back: field order, values brought into range, warnings, and play after a load. The
 * generator test instead wakes systems in a set order and compares their random state with known
 * seeds. Each test owns a ParticleTestScene, which makes and wakes the systems and steps time by
 * hand. EverythingOn feeds both the round trip and the fuzz seeds, so a new value there changes
 * the bytes of the every-module seed too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/FuzzSeedFiles.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

namespace
{
    const float kSystemFrame = 1.0f / 60.0f;
    // Tries every byte offset, not just multiples of four, and gives the first match, or
    // size_t(-1) when there is none. With the bound written as i + 4 <= size, a buffer shorter
    // than four bytes cannot wrap around as size - 4 would.
    std::size_t FindFloat(const dynamic_array<UInt8>& buffer, float value)
    {
        for (std::size_t i = 0; i + 4 <= buffer.size(); ++i)
            if (std::memcmp(buffer.data() + i, &value, 4) == 0)
                return i;
        return std::size_t(-1);
    }

    // Every module enabled, with values other than the defaults.
    void EverythingOn(ParticleSystem& s)
    {
        ParticleSystemReadOnlyState& ro = s.GetReadOnlyState();
        // 3.25 is the landmark the round-trip test searches for, so its four bytes must not turn
        // up earlier in the stored form.
        ro.lengthInSec = 3.25f;
        ro.startDelay = 0.5f;
        ro.speed = 1.5f;
        ro.randomSeed = 99;
        // looping and prewarm get opposite values because they are stored side by side: swapped,
        // they would read 1, 0 instead of 0, 1.
        ro.looping = false;
        ro.prewarm = true;
        ro.playOnAwake = false;
        ro.moveWithTransform = false;
        s.GetInitialModule().GetLifeTimeCurve().SetScalar(2.5f);
        s.GetInitialModule().SetMaxNumParticles(321);
        s.GetShapeModule().SetType(kShapeBox);
        s.GetShapeModule().SetBoxSize(Vector3f(2, 3, 4));
        s.GetEmissionModule().SetBurst(0, 0.25f, 11);
        s.GetEmissionModule().SetBurstCount(1);
        s.GetSizeModule().SetEnabled(true);
        s.GetRotationModule().SetEnabled(true);
        s.GetColorModule().SetEnabled(true);
        s.GetUVModule().SetEnabled(true);
        // Unequal counts make exchanged axes show: the test folds them into 3 * 10 + 2 = 32, and a
        // swap would give 23.
        s.GetUVModule().SetTiles(3, 2);
        s.GetVelocityModule().SetEnabled(true);
        s.GetVelocityModule().SetInWorldSpace(true);
        s.GetForceModule().SetEnabled(true);
        s.GetForceModule().SetRandomizePerFrame(true);
        s.GetExternalForcesModule().SetEnabled(true);
        s.GetExternalForcesModule().SetMultiplier(2.0f);
        s.GetClampVelocityModule().SetEnabled(true);
        s.GetClampVelocityModule().SetDampen(0.25f);
        s.GetSizeBySpeedModule().SetEnabled(true);
        s.GetRotationBySpeedModule().SetEnabled(true);
        s.GetColorBySpeedModule().SetEnabled(true);
        s.GetCollisionModule().SetEnabled(true);
        s.GetCollisionModule().SetBounce(0.5f);
        s.GetCollisionModule().SetQuality(1);
        s.GetCollisionModule().SetCollisionMessages(true);
        s.GetSubModule().SetEnabled(true);
    }

    // Pins the layout in three ways: fixed offsets behind lengthInSec, a second write that must
    // match the first byte for byte, and the module order in the type tree. The offsets catch a
    // field inserted before the lifetime curve even when reading and writing still agree with each
    // other.
    TEST(ParticleSystemStoredForm, EveryModuleRoundTripsInOrderWithoutPaddingAfterTheFlags)
    {
        ParticleTestScene scene;
        ParticleSystem* source = scene.Make(EverythingOn);
        dynamic_array<UInt8> bytes = WriteToBuffer(*source);
        // Counted from here, startDelay is at 4, speed at 8, randomSeed at 12, the bools at 16 to
        // 19, the module flag at 20, its alignment at 21 to 23 and the lifetime scalar at 24.
        const std::size_t length = FindFloat(bytes, 3.25f);
        // Has to stop the test: with size_t(-1), length + 16 would wrap to 15 and the checks below
        // would look at unrelated bytes.
        ASSERT_NE(length, std::size_t(-1));
        // lengthInSec, startDelay, speed, randomSeed, the four bools; then at once the initial
        // module's flag (stored on) and its alignment.
        EXPECT_EQ(bytes[length + 16], 0) << "looping";
        EXPECT_EQ(bytes[length + 17], 1) << "prewarm";
        EXPECT_EQ(bytes[length + 20], 1) << "the initial module follows the four bools directly";
        float lifetime;
        // Copied out because nothing guarantees that this address is aligned for a float.
        std::memcpy(&lifetime, bytes.data() + length + 24, 4);
        EXPECT_EQ(lifetime, 2.5f);

        ParticleSystem* copy = scene.Make();
        EXPECT_EQ(ReadFromBuffer(*copy, bytes), bytes.size());
        // Covers the fields that have no check of their own here, such as the burst and the box
        // size.
        EXPECT_EQ(ToBytes(WriteToBuffer(*copy)), ToBytes(bytes)) << "a read and a write give back the same bytes";
        EXPECT_TRUE(copy->GetCollisionModule().GetCollisionMessages());
        EXPECT_EQ(copy->GetInitialModule().GetMaxNumParticles(), 321);
        int x, y;
        copy->GetNumTiles(x, y);
        EXPECT_EQ(x * 10 + y, 32);
        EXPECT_TRUE(copy->GetState().invalidateProcedural) << "a read forbids the closed form until a restart";
        EXPECT_FALSE(copy->GetState().supportsProcedural);

        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, reinterpret_cast<char*>(copy), sizeof(*copy));
        copy->TransferTypeTree(transfer);
        const char* const expected[] = {"InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule",
                                        "UVModule", "VelocityModule", "ForceModule", "ExternalForcesModule", "ClampVelocityModule",
                                        "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "SubModule"};
        std::vector<std::string> modules;
        for (const TypeTree& child : tree.m_Children)
            if (std::string(child.m_Name.c_str()).find("Module") != std::string::npos)
            {
                EXPECT_EQ(std::string(child.m_Name.c_str()), std::string(child.m_Type.c_str())) << "field and type names agree";
                modules.push_back(child.m_Name.c_str());
            }
        // Stops on a wrong count, since the loop below indexes sixteen entries without a bounds
        // check.
        ASSERT_EQ(modules.size(), 16u);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(modules[std::size_t(i)], expected[i]);
    }

    // One row of the clamp table: store puts a raw value into the source, and read fetches the
    // same property from the system that loaded the bytes, as a float so that integer properties
    // fit the table too.
    struct ClampCase
    {
        const char* what;
        std::function<void(ParticleSystem&)> store;
        std::function<float(ParticleSystem&)> read;
        float expected;
    };

    // Out-of-range values move to the nearest bound, but non-finite ones fall back to a value
    // chosen per field: lengthInSec 0 becomes 0.1 while NaN becomes 5, and a shape angle of 120
    // becomes 90 while NaN becomes 25. Only the loaded system is inspected, so the table says
    // nothing about what the setters do with such input.
    TEST(ParticleSystemStoredForm, LoadClampsAndNonFiniteValuesFormOneTable)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const ClampCase cases[] = {
            {"lengthInSec 0", [](ParticleSystem& s) { s.GetReadOnlyState().lengthInSec = 0; }, [](ParticleSystem& s) { return s.GetReadOnlyState().lengthInSec; }, 0.1f},
            {"lengthInSec NaN", [=](ParticleSystem& s) { s.GetReadOnlyState().lengthInSec = nan; }, [](ParticleSystem& s) { return s.GetReadOnlyState().lengthInSec; }, 5.0f},
            {"speed -2", [](ParticleSystem& s) { s.GetReadOnlyState().speed = -2; }, [](ParticleSystem& s) { return s.GetReadOnlyState().speed; }, 0.0f},
            {"startDelay -1", [](ParticleSystem& s) { s.GetReadOnlyState().startDelay = -1; }, [](ParticleSystem& s) { return s.GetReadOnlyState().startDelay; }, 0.0f},
            {"startLifetime 0", [](ParticleSystem& s) { s.GetInitialModule().GetLifeTimeCurve().SetScalar(0); }, [](ParticleSystem& s) { return s.GetStartLifetime(); }, 0.05f},
            {"startLifetime +inf", [=](ParticleSystem& s) { s.GetInitialModule().GetLifeTimeCurve().SetScalar(inf); }, [](ParticleSystem& s) { return s.GetStartLifetime(); }, 1.0f},
            {"maxNumParticles -5", [](ParticleSystem& s) { s.GetInitialModule().SetMaxNumParticles(-5); }, [](ParticleSystem& s) { return float(s.GetInitialModule().GetMaxNumParticles()); }, 0.0f},
            {"maxNumParticles 2e9", [](ParticleSystem& s) { s.GetInitialModule().SetMaxNumParticles(2000000000); }, [](ParticleSystem& s) { return float(s.GetInitialModule().GetMaxNumParticles()); }, float(ParticleSystemParticles::kMaxParticleCount)},
            {"rate -3", [](ParticleSystem& s) { s.GetEmissionModule().GetRate().SetScalar(-3); }, [](ParticleSystem& s) { return s.GetEmissionRate(); }, 0.0f},
            {"rate NaN", [=](ParticleSystem& s) { s.GetEmissionModule().GetRate().SetScalar(nan); }, [](ParticleSystem& s) { return s.GetEmissionRate(); }, 1.0f},
            {"shape angle -10", [](ParticleSystem& s) { s.GetShapeModule().SetAngle(-10); }, [](ParticleSystem& s) { return s.GetShapeModule().GetAngle(); }, 0.0f},
            {"shape angle 120", [](ParticleSystem& s) { s.GetShapeModule().SetAngle(120); }, [](ParticleSystem& s) { return s.GetShapeModule().GetAngle(); }, 90.0f},
            {"shape angle NaN", [=](ParticleSystem& s) { s.GetShapeModule().SetAngle(nan); }, [](ParticleSystem& s) { return s.GetShapeModule().GetAngle(); }, 25.0f},
            {"shape radius 0", [](ParticleSystem& s) { s.GetShapeModule().SetRadius(0); }, [](ParticleSystem& s) { return s.GetShapeModule().GetRadius(); }, 0.01f},
            {"shape type 40", [](ParticleSystem& s) { s.GetShapeModule().SetType(40); }, [](ParticleSystem& s) { return float(s.GetShapeModule().GetType()); }, 9.0f},
            {"box x -1", [](ParticleSystem& s) { s.GetShapeModule().SetBoxSize(Vector3f(-1, 1, 1)); }, [](ParticleSystem& s) { return s.GetShapeModule().GetBoxSize().x; }, 0.0f},
            {"clamp dampen 3", [](ParticleSystem& s) { s.GetClampVelocityModule().SetDampen(3); }, [](ParticleSystem& s) { return s.GetClampVelocityModule().GetDampen(); }, 1.0f},
            {"clamp dampen NaN", [=](ParticleSystem& s) { s.GetClampVelocityModule().SetDampen(nan); }, [](ParticleSystem& s) { return s.GetClampVelocityModule().GetDampen(); }, 1.0f},
            {"collision bounce 5", [](ParticleSystem& s) { s.GetCollisionModule().SetBounce(5); }, [](ParticleSystem& s) { return s.GetCollisionModule().GetBounce(); }, 2.0f},
            {"collision dampen -1", [](ParticleSystem& s) { s.GetCollisionModule().SetDampen(-1); }, [](ParticleSystem& s) { return s.GetCollisionModule().GetDampen(); }, 0.0f},
            {"collision energy loss 2", [](ParticleSystem& s) { s.GetCollisionModule().SetEnergyLoss(2); }, [](ParticleSystem& s) { return s.GetCollisionModule().GetEnergyLoss(); }, 1.0f},
            {"collision radius 0", [](ParticleSystem& s) { s.GetCollisionModule().SetParticleRadius(0); }, [](ParticleSystem& s) { return s.GetCollisionModule().GetParticleRadius(); }, 0.01f},
            {"collision radius NaN", [=](ParticleSystem& s) { s.GetCollisionModule().SetParticleRadius(nan); }, [](ParticleSystem& s) { return s.GetCollisionModule().GetParticleRadius(); }, 0.01f},
        };
        ParticleTestScene scene;
        for (const ClampCase& c : cases)
        {
            ParticleSystem* source = scene.Make();
            c.store(*source);
            dynamic_array<UInt8> bytes = WriteToBuffer(*source);
            ParticleSystem* read = scene.Make();
            // The messages are not judged here; the two tests that follow count the warnings.
            LogCapture log;
            // Correcting a value must not change how many bytes are consumed.
            EXPECT_EQ(ReadFromBuffer(*read, bytes), bytes.size()) << c.what;
            EXPECT_FLOAT_EQ(c.read(*read), c.expected) << c.what;
        }
    }

    // The count is corrected at load, and the corrected one then has to hold during play. A rate
    // of 1e9 per second asks for about 16.7 million particles in a single frame of 1/60 s.
    TEST(ParticleSystemStoredForm, AHugeStoredCapacityIsCappedWithOneWarningAndStaysBounded)
    {
        ParticleTestScene scene;
        ParticleSystem* source = scene.Make();
        source->GetInitialModule().SetMaxNumParticles(2000000000);
        source->GetEmissionModule().GetRate().SetScalar(1e9f);
        dynamic_array<UInt8> bytes = WriteToBuffer(*source);
        ParticleSystem* read = scene.Make();
        {
            // The capture closes before the system wakes again, so the count covers the read
            // alone.
            LogCapture log;
            ReadFromBuffer(*read, bytes);
            EXPECT_EQ(log.CountContaining("ceiling"), 1u);
        }
        read->AwakeAfterLoad(kDidLoadFromDisk);
        scene.Frames(2, kSystemFrame);
        EXPECT_LE(read->GetParticleCount(), int(ParticleSystemParticles::kMaxParticleCount));
        // Rules out a cap that keeps the count low by stopping emission altogether.
        EXPECT_GT(read->GetParticleCount(), 0);
    }

    // Five NaNs are stored, four scalars and one curve key, yet the read may log just one warning
    // for all of them. Two seconds of play then show that none is left to spread, since arithmetic
    // on a NaN gives NaN and would carry it into positions, sizes and bounds.
    TEST(ParticleSystemStoredForm, NonFiniteValuesWarnOnceAndPlayFinite)
    {
        ParticleTestScene scene;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        ParticleSystem* source = scene.Make();
        source->GetReadOnlyState().speed = nan;
        source->GetInitialModule().GetSpeedCurve().SetScalar(nan);
        source->GetInitialModule().SetGravityModifier(nan);
        source->GetShapeModule().SetRadius(nan);
        Keyframe keys[2] = {Keyframe(0.0f, nan), Keyframe(1.0f, 1.0f)};
        source->GetInitialModule().GetSizeCurve().GetMaxCurve().Assign(keys, keys + 2);
        // Selects the keys as the source of the size, so the NaN key would take part in play if it
        // got through.
        source->GetInitialModule().GetSizeCurve().SetMinMaxState(kMinMaxCurve);
        source->GetEmissionModule().GetRate().SetScalar(50.0f);
        dynamic_array<UInt8> bytes = WriteToBuffer(*source);
        ParticleSystem* read = scene.Make();
        {
            LogCapture log;
            ReadFromBuffer(*read, bytes);
            EXPECT_EQ(log.CountContaining("not finite"), 1u);
        }
        read->AwakeAfterLoad(kDidLoadFromDisk);
        read->Play();
        // The scene starts without gravity; a real pull puts the loaded gravity modifier to work.
        scene.SetGravity(Vector3f(0, -9.81f, 0));
        scene.Frames(120, kSystemFrame);
        EXPECT_GT(read->GetParticleCount(), 0);
        ParticleSystemParticles& ps = read->GetParticlesStore();
        // One sum tests four numbers: a NaN or an infinity in any term leaves it non-finite, even
        // when opposite infinities meet, as that gives NaN.
        for (std::size_t i = 0; i < ps.array_size(); ++i)
            ASSERT_TRUE(std::isfinite(ps.position[i].x + ps.position[i].y + ps.position[i].z + ps.size[i]));
        const AABB bounds = read->GetBounds();
        EXPECT_TRUE(std::isfinite(bounds.GetCenter().y + bounds.GetExtent().y));
    }

    // A wake without a stored seed takes two numbers, the initial module's first and the shape
    // module's second, so two systems use 1, 2 and then 3, 4. Waking them in another order would
    // hand them other numbers.
    TEST(ParticleSystemGenerator, SeedCounterIsSharedInWakeOrder)
    {
        ParticleTestScene scene;
        ParticleSystem* first = scene.Make();
        ParticleSystem* second = scene.Make();
        // Compares all four state words with a newly seeded generator and draws from neither. The
        // match holds only until the module takes its first random number.
        const auto same = [](XorShiftRandom& a, std::uint32_t seed) {
            XorShiftRandom b(seed);
            return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
        };
        // Make has already woken both systems, so the counter starts again before the wakes that
        // are measured.
        ResetParticleSeedCounter();
        first->AwakeAfterLoad(kDidLoadFromDisk);
        second->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_TRUE(same(first->GetInitialModule().GetRandom(), 1));
        EXPECT_TRUE(same(first->GetShapeModule().GetRandom(), 2));
        EXPECT_TRUE(same(second->GetInitialModule().GetRandom(), 3));
        EXPECT_TRUE(same(second->GetShapeModule().GetRandom(), 4));
        ParticleSystem* seeded = scene.Make([](ParticleSystem& s) { s.GetReadOnlyState().randomSeed = 7; });
        ResetParticleSeedCounter();
        seeded->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_TRUE(same(seeded->GetInitialModule().GetRandom(), 7));
        // Right after a reset the first number handed out is 1; a 3 here would mean that the wake
        // had taken two.
        EXPECT_EQ(NextParticleSeed(), 1u) << "a stored seed takes nothing from the counter";
    }

    // The fuzz target's seeds: stored systems as an in-memory copy writes them (without the link
    // to the game object), a default one and one with every module on.
    TEST(ParticleSystemFuzzSeeds, SeedsMatchTheCheckedInFiles)
    {
        ParticleTestScene scene;
        const std::pair<const char*, ParticleSystem*> seeds[] = {{"default", scene.Make()}, {"every-module", scene.Make(EverythingOn)}};
        for (const auto& [name, system] : seeds)
        {
            // Write and read need the same flag, because it decides whether the link to the game
            // object is among the stored fields.
            dynamic_array<UInt8> bytes = WriteToBuffer(*system, kInMemoryObjectCopy);
            ParticleSystem* read = scene.Make();
            LogCapture log;
            EXPECT_EQ(ReadFromBuffer(*read, bytes, kInMemoryObjectCopy), bytes.size()) << name;
            // A seed that logged would hold something the load objects to, and would no longer
            // stand for a valid system.
            EXPECT_EQ(log.Count(), 0u) << name;
            CheckOrWriteFuzzSeed("ParticleSystemFuzz", name, ToBytes(bytes));
        }
    }
}
