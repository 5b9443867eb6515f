// Internal calls of OrvelEngine.Random, and the generator they share (see OrvelEngineRandom.h).

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/OrvelEngineRandom.h"

#include <cmath>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/WallClock.h"

namespace
{
    ScriptRandomState MakeSeededState(std::uint32_t seed)
    {
        ScriptRandomState state;
        state.x = seed;
        state.y = state.x * 1812433253u + 1u;
        state.z = state.y * 1812433253u + 1u;
        state.w = state.z * 1812433253u + 1u;
        return state;
    }

    // Seeded before any script can run.
    ScriptRandomState gState = MakeSeededState((std::uint32_t)GetWallClockSeconds());

    std::uint32_t NextWord()
    {
        const std::uint32_t t = gState.x ^ (gState.x << 11);
        gState.x = gState.y;
        gState.y = gState.z;
        gState.z = gState.w;
        gState.w = gState.w ^ (gState.w >> 19) ^ t ^ (t >> 8);
        return gState.w;
    }

    // The low 23 bits times the float just above 2^-23 (about 1/8388607): 0 and 1 both reachable.
    float NextFloat()
    {
        return (float)(NextWord() & 0x007FFFFFu) * 1.19209304e-7f;
    }
}

ScriptRandomState GetScriptRandomState()
{
    return gState;
}

void SeedScriptRandom(std::uint32_t seed)
{
    gState = MakeSeededState(seed);
}

void SeedScriptRandomFromWallClock()
{
    SeedScriptRandom((std::uint32_t)GetWallClockSeconds());
}

static void Random_Set_Custom_PropSeed(std::int32_t value)
{
    SeedScriptRandom((std::uint32_t)value);
}

// max for u = 0, min for u = 1; crossed bounds are fine.
static float Random_CUSTOM_Range(float min, float max)
{
    const float t = NextFloat();
    return t * min + (1.0f - t) * max;
}

// The span and the remainder are unsigned, so the widest range (int.MinValue to int.MaxValue)
// wraps instead of overflowing, and the result always lies in the range.
static std::int32_t Random_CUSTOM_RandomRangeInt(std::int32_t min, std::int32_t max)
{
    if (min < max)
    {
        const std::uint32_t span = (std::uint32_t)max - (std::uint32_t)min;
        return (std::int32_t)((std::uint32_t)min + NextWord() % span);
    }
    if (min > max)
    {
        const std::uint32_t span = (std::uint32_t)min - (std::uint32_t)max;
        return (std::int32_t)((std::uint32_t)min - NextWord() % span);
    }
    return min;
}

static float Random_Get_Custom_PropValue()
{
    return NextFloat();
}

static void Random_CUSTOM_INTERNAL_get_onUnitSphere(Vector3f* value)
{
    const float z = 1.0f - 2.0f * NextFloat();
    const float angle = (1.0f - NextFloat()) * 6.2831855f;
    const float r = std::sqrt(1.0f - z * z);
    *value = Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

static const InternalCallEntry kOrvelEngineRandom_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Random::set_seed", Random_Set_Custom_PropSeed),
    ORVEL_INTERNAL_CALL("OrvelEngine.Random::Range", Random_CUSTOM_Range),
    ORVEL_INTERNAL_CALL("OrvelEngine.Random::RandomRangeInt", Random_CUSTOM_RandomRangeInt),
    ORVEL_INTERNAL_CALL("OrvelEngine.Random::get_value", Random_Get_Custom_PropValue),
    ORVEL_INTERNAL_CALL("OrvelEngine.Random::INTERNAL_get_onUnitSphere", Random_CUSTOM_INTERNAL_get_onUnitSphere),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineRandom, kOrvelEngineRandom_Calls);
