// Internal calls of OrvelEngine.ParticleSystem. Each converts `this` (a dead wrapper raises the
// empty NullReferenceException), waits for the frame's particle jobs and converts again (the wait
// finishes every system, which may end objects), then does its work on the component.
//
// ParticleSystem.Particle is the engine's 84-byte particle record word for word, so particle
// arrays are copied as one block each way.

#include <algorithm>
#include <cstring>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // The first conversion's result is dropped on purpose: it is there to raise for a dead wrapper
    // before any time is spent waiting on jobs. The reference returned comes from the second
    // conversion, because a pointer taken before the wait may belong to an object that the wait
    // ended.
    ParticleSystem& SyncedSelf(MonoObject* self)
    {
        WrapperToNativeOrRaise<ParticleSystem>(self);
        ParticleSystem::SyncJobs();
        return *WrapperToNativeOrRaise<ParticleSystem>(self);
    }

    // Gives a pointer straight into the managed array's storage, so reads and writes through it
    // touch the script's own elements. An empty array yields a null pointer with length 0, so
    // callers must go by the length and not the pointer.
    ParticleRecord* Records(MonoArray* array, int& length)
    {
        if (array == nullptr)
            ThrowNullReference("%s", "");
        // Mono reports the length as an unsigned, pointer-sized number; it is capped before the
        // cast so that the int can't turn negative.
        length = int(std::min<std::size_t>(mono_array_length(array), std::size_t(INT32_MAX)));
        return length > 0 ? reinterpret_cast<ParticleRecord*>(mono_array_addr_with_size(array, sizeof(ParticleRecord), 0)) : nullptr;
    }
}

// Reads wait for the jobs just as writes do, so a script that reads several properties in a row
// goes through the wait once for each of them.
static SInt32 ParticleSystem_Get_Custom_PropParticleCount(MonoObject* self) { return SyncedSelf(self).GetParticleCount(); }
static float ParticleSystem_Get_Custom_PropEmissionRate(MonoObject* self) { return SyncedSelf(self).GetEmissionRate(); }
// The value goes to the component as the script gave it; neither this setter nor the ones below
// check its range.
static void ParticleSystem_Set_Custom_PropEmissionRate(MonoObject* self, float value) { SyncedSelf(self).SetEmissionRate(value); }
static float ParticleSystem_Get_Custom_PropStartSpeed(MonoObject* self) { return SyncedSelf(self).GetStartSpeed(); }
static void ParticleSystem_Set_Custom_PropStartSpeed(MonoObject* self, float value) { SyncedSelf(self).SetStartSpeed(value); }
static float ParticleSystem_Get_Custom_PropStartSize(MonoObject* self) { return SyncedSelf(self).GetStartSize(); }
static void ParticleSystem_Set_Custom_PropStartSize(MonoObject* self, float value) { SyncedSelf(self).SetStartSize(value); }
static float ParticleSystem_Get_Custom_PropStartLifetime(MonoObject* self) { return SyncedSelf(self).GetStartLifetime(); }
static void ParticleSystem_Set_Custom_PropStartLifetime(MonoObject* self, float value) { SyncedSelf(self).SetStartLifetime(value); }
static float ParticleSystem_Get_Custom_PropGravityModifier(MonoObject* self) { return SyncedSelf(self).GetGravityModifier(); }
static void ParticleSystem_Set_Custom_PropGravityModifier(MonoObject* self, float value) { SyncedSelf(self).SetGravityModifier(value); }

static void ParticleSystem_CUSTOM_SetParticles(MonoObject* self, MonoArray* particles, SInt32 size)
{
    // The component is resolved before the array is looked at, so a dead wrapper is reported ahead
    // of a null array.
    ParticleSystem& system = SyncedSelf(self);
    int length = 0;
    const ParticleRecord* records = Records(particles, length);
    // A size outside 0 to length means the whole array. With 100 elements, size 30 sends 30
    // records, size 0 sends none, and both -1 and 150 send 100.
    const int count = size >= 0 && size <= length ? size : length;
    system.SetParticles(records, count);
}

static SInt32 ParticleSystem_CUSTOM_GetParticles(MonoObject* self, MonoArray* particles)
{
    ParticleSystem& system = SyncedSelf(self);
    int length = 0;
    ParticleRecord* records = Records(particles, length);
    // The smaller of the two counts bounds the copy, so it can't run past the script's array. With
    // 50 elements and 20 live particles the count is 20; with 10 elements it is 10.
    const int count = std::min(length, system.GetParticleCount());
    system.GetParticles(records, count);
    // The script needs this count to know how many leading elements hold particles, since the
    // array may be longer.
    return count;
}

static void ParticleSystem_CUSTOM_Internal_Play(MonoObject* self) { SyncedSelf(self).Play(true); }
static void ParticleSystem_CUSTOM_Internal_Stop(MonoObject* self) { SyncedSelf(self).Stop(); }
static void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(MonoObject* self, SInt32 count) { SyncedSelf(self).Emit(count); }

// Each entry ties a managed method's full name to its function. The functions are static, so one
// that isn't listed here can't be reached from scripts. Parameters must keep the managed order,
// with `this` first.
static const InternalCallEntry kOrvelEngineParticleSystem_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_particleCount", ParticleSystem_Get_Custom_PropParticleCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_emissionRate", ParticleSystem_Get_Custom_PropEmissionRate),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::set_emissionRate", ParticleSystem_Set_Custom_PropEmissionRate),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_startSpeed", ParticleSystem_Get_Custom_PropStartSpeed),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::set_startSpeed", ParticleSystem_Set_Custom_PropStartSpeed),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_startSize", ParticleSystem_Get_Custom_PropStartSize),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::set_startSize", ParticleSystem_Set_Custom_PropStartSize),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_startLifetime", ParticleSystem_Get_Custom_PropStartLifetime),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::set_startLifetime", ParticleSystem_Set_Custom_PropStartLifetime),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::get_gravityModifier", ParticleSystem_Get_Custom_PropGravityModifier),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::set_gravityModifier", ParticleSystem_Set_Custom_PropGravityModifier),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::SetParticles", ParticleSystem_CUSTOM_SetParticles),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::GetParticles", ParticleSystem_CUSTOM_GetParticles),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::Internal_Play", ParticleSystem_CUSTOM_Internal_Play),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::Internal_Stop", ParticleSystem_CUSTOM_Internal_Stop),
    ORVEL_INTERNAL_CALL("OrvelEngine.ParticleSystem::INTERNAL_CALL_Emit", ParticleSystem_CUSTOM_INTERNAL_CALL_Emit),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineParticleSystem, kOrvelEngineParticleSystem_Calls);
