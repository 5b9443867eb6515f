/*
 * Writes particle modules to a byte buffer with WriteToBuffer, reads them back into a second
 * module and compares the settings. Where the layout itself matters, a test also looks into the
 * raw bytes at computed offsets, so a reordered or resized field fails even when writer and reader
 * still agree. Comparing the returned count with the buffer size shows that the read consumed the
 * whole buffer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

namespace
{
    TEST(ModuleStoredForm, EmissionStoresCountsBeforeTimes)
    {
        EmissionModule emission;
        emission.SetEnabled(false);
        emission.SetType(kParticleEmitOverDistance);
        emission.GetRate().SetScalar(12.5f);
        emission.SetBurst(0, 0.25f, 11);
        // Slot 3 lies past the burst count of 2 set below, so its values must reach the buffer
        // although they play no part in emission.
        emission.SetBurst(3, 1.5f, 44);
        emission.SetBurstCount(2);
        dynamic_array<UInt8> buffer = WriteToBuffer(emission);

        // enabled + alignment, m_Type, the rate (scalar, two curves of two keys, state + alignment),
        // four counts, four times, the burst count + alignment.
        const std::size_t curveBytes = 4 + 2 * 16 + 4 + 4;
        // With 44 bytes per curve this is 96, which makes the whole buffer 132 bytes.
        const std::size_t rateBytes = 4 + 2 * curveBytes + 4;
        ASSERT_EQ(buffer.size(), 4 + 4 + rateBytes + 8 + 16 + 4);
        UInt16 firstCount;
        std::memcpy(&firstCount, buffer.data() + 8 + rateBytes, sizeof(firstCount));
        EXPECT_EQ(firstCount, 11);
        float lastTime;
        // The counts end at byte 112; three 4-byte times further, at byte 124, comes the time of
        // slot 3.
        std::memcpy(&lastTime, buffer.data() + 8 + rateBytes + 8 + 12, sizeof(lastTime));
        EXPECT_EQ(lastTime, 1.5f);

        EmissionModule read;
        EXPECT_EQ(ReadFromBuffer(read, buffer), buffer.size());
        EXPECT_FALSE(read.GetEnabled());
        EXPECT_EQ(read.GetType(), kParticleEmitOverDistance);
        EXPECT_EQ(read.GetRate().GetScalar(), 12.5f);
        EXPECT_EQ(read.GetBurstCount(), 2);
        // Two bursts in use: slot 0 and slot 1 with its defaults (time 0, 30 particles).
        EXPECT_EQ(read.CountBursts(0.0f, 1.0f), 11 + 30);
        EXPECT_EQ(read.CountBursts(1.0f, 2.0f), 0) << "slot 3 is not in use";
        EXPECT_TRUE(read.GetRate().IsOptimized()) << "curves rebuild after a read";
    }

    TEST(ModuleStoredForm, InitialModuleIsAlwaysStoredEnabled)
    {
        InitialModule initial;
        initial.SetEnabled(false);
        initial.GetSpeedCurve().SetScalar(-3.0f);
        initial.GetColor().maxColor = ColorRGBA(1, 2, 3, 4);
        initial.SetGravityModifier(0.5f);
        initial.SetMaxNumParticles(77);
        dynamic_array<UInt8> buffer = WriteToBuffer(initial);
        EXPECT_EQ(buffer[0], 1) << "the flag is forced on before the transfer";
        InitialModule read;
        EXPECT_EQ(ReadFromBuffer(read, buffer), buffer.size());
        EXPECT_TRUE(read.GetEnabled());
        EXPECT_EQ(read.GetSpeedCurve().GetScalar(), -3.0f);
        EXPECT_EQ(read.GetColor().maxColor.b, 3);
        EXPECT_EQ(read.GetGravityModifier(), 0.5f);
        EXPECT_EQ(read.GetMaxNumParticles(), 77);
    }

    TEST(ModuleStoredForm, SizeBySpeedRangeIsRepairedOnRead)
    {
        SizeBySpeedModule module;
        module.SetEnabled(true);
        module.SetRange(Vector2f(2.0f, 8.0f));
        dynamic_array<UInt8> buffer = WriteToBuffer(module);
        SizeBySpeedModule read;
        EXPECT_EQ(ReadFromBuffer(read, buffer), buffer.size());
        EXPECT_TRUE(read.GetEnabled());
        EXPECT_EQ(read.GetRange().y, 8.0f);
        // A stored range of (5, 5): the two last floats are range.x and range.y.
        const float five = 5.0f;
        // The range is patched in place, so the buffer keeps its length and the second read can
        // still be checked for consuming all of it.
        std::memcpy(buffer.data() + buffer.size() - 8, &five, 4);
        std::memcpy(buffer.data() + buffer.size() - 4, &five, 4);
        EXPECT_EQ(ReadFromBuffer(read, buffer), buffer.size());
        // Equal ends are pulled apart by lowering x by 0.001, which keeps the width of the range
        // above zero.
        EXPECT_NEAR(read.GetRange().x, 4.999f, 1e-6f);
    }
}
