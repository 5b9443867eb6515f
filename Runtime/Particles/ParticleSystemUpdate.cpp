// The frame of the particle systems: preparation on the main thread, one scheduler job per
// system, the finish on the main thread; the step loop with its fixed sub-steps, emission,
// bounds, the sub-emitter hand-off, the plane and world collisions and the catch-up simulation.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/SegmentRaycast.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Particles/ParticleCollisionMessages.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemPipeline.h"
#include "Runtime/Particles/ParticleUpperServices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/PlayerLoopSteps.h"


namespace
{
    // Frames shorter than this are skipped as a whole: BeginUpdateAll prepares nothing and starts
    // no jobs. PrepareUpdate also needs more than this before it divides by the frame time to get
    // the emitter's velocity.
    const float kMinFrameDeltaTime = 0.0001f;
    // Update returns before it touches time, particles or bounds when the step is below this,
    // which is also how a system with speed 0 stands still. The step loop can therefore divide by
    // the step without meeting zero.
    const float kMinSubStep = 0.00001f;
    const float kMaxSubStep = 0.03f;
    // StartParticles and ProceduralReplay both draw the start speed from the particle's own seed
    // with this offset. A particle with a given seed gets the same speed factor whether it is
    // stepped or replayed, so the two must keep using the same value.
    const std::uint32_t kStartSpeedSeedOffset = 0x96AA4DE3u;
    // A catch-up steps at most this many fixed steps; the window is cut to fit.
    const int kMaxCatchUpSteps = 10000;

    // What the main thread keeps between BeginUpdateAll and EndUpdateAll: the listed systems and
    // the jobs still to be waited for. Each system stores its own place in the list, so entries
    // may only move through AddToList and RemoveFromList.
    struct PipelineState
    {
        PipelineState() { systems.reserve(32); }
        dynamic_array<ParticleSystem*> systems;
        // True from the end of the preparation until SyncJobs has waited. A skipped frame leaves
        // it false, and then SyncJobs has nothing to finish.
        bool jobsRunning = false;
        // The group left running when BeginUpdateAll returns. It is -1 when there is nothing to
        // wait for: no system fell into that group, or no group could be had and its systems were
        // updated inline.
        int groupB = -1;
        float frameDeltaTime = 0.0f;
        JobScheduler* schedulerOverride = nullptr;
    };

    // Never destroyed: a system destroyed late in shutdown still finds the list it leaves.
    PipelineState& Pipeline()
    {
        static PipelineState& state = *new PipelineState;
        return state;
    }

    // PrepareUpdate copies this list into each system that uses external forces, so the jobs read
    // their own records and not this list.
    dynamic_array<WindZoneRecord> gWindZones;

    float FixedDeltaTime()
    {
        // Without a time manager the fixed step falls back to 0.02 seconds, so catch-up simulation
        // still has a step to work with.
        TimeManager* time = GetTimeManager();
        return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    }

    Component* RendererOf(const ParticleSystem& system)
    {
        // Null when the system has no game object or the object has no renderer of exactly this
        // class; callers must handle both.
        GameObject* gameObject = system.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponentExactClassID(ClassID(ParticleSystemRenderer)) : nullptr;
    }

}

dynamic_array<WindZoneRecord>& GetParticleWindZoneList() { return gWindZones; }

// Everything here runs with the component's internals at hand.
struct ParticleSystemFrame
{
    static ParticleSystemState& S(ParticleSystem& s) { return s.m_State; }
    static const ParticleSystemReadOnlyState& RO(ParticleSystem& s) { return s.m_ReadOnlyState; }

    static Vector3f Gravity(ParticleSystem& s)
    {
        // Particles that move with the transform are simulated in local space, so world gravity is
        // turned into that space before it is used. Otherwise the fall direction would rotate with
        // the object.
        const Vector3f gravity = s.m_State.worldGravity * s.m_InitialModule.GetGravityModifier();
        return s.m_ReadOnlyState.moveWithTransform ? s.m_State.worldToLocal.MultiplyVector3(gravity) : gravity;
    }

    static Matrix4x4f ModuleSpace(ParticleSystem& s, bool moduleInWorld)
    {
        // The first argument says whether the simulation runs in world space, which is the
        // opposite of moving with the transform.
        return GetModuleSpaceMatrix(!s.m_ReadOnlyState.moveWithTransform, moduleInWorld, s.m_State.localToWorld);
    }

    // The per-step module pass over [from, to).
    static void UpdateModules(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from, std::size_t to, float dt)
    {
        // The modules run in a fixed order. Clamping comes after the velocity, force and wind
        // modules so it can limit what they leave, and rotation by speed comes after clamping.
        // Nothing here ages or moves a particle: SimulateStep and StartParticles do that
        // afterwards with the same time span.
        InitialModule::Update(ps, from, to, Gravity(s), dt);
        // The store holds rotational speeds only once they have been switched on, which
        // PrepareUpdate does. A store that has not been through it is passed over here even if the
        // module is enabled.
        if (s.m_RotationModule.GetEnabled() && ps.usesRotationalSpeed)
            s.m_RotationModule.Update(ps, from, to);
        if (s.m_VelocityModule.GetEnabled())
            s.m_VelocityModule.Update(ps, from, to, ModuleSpace(s, s.m_VelocityModule.GetInWorldSpace()));
        if (s.m_ForceModule.GetEnabled())
            s.m_ForceModule.Update(ps, from, to, ModuleSpace(s, s.m_ForceModule.GetInWorldSpace()), dt);
        if (s.m_ExternalForcesModule.GetEnabled())
        {
            // World-space simulation needs no conversion, so the identity is passed; a local
            // simulation needs the wind brought into its own space.
            const Matrix4x4f worldToSimulation = s.m_ReadOnlyState.moveWithTransform ? s.m_State.worldToLocal : Matrix4x4f::identity;
            s.m_ExternalForcesModule.Update(ps, from, to, s.m_State.windRecords, worldToSimulation, s.GetBounds(), dt);
        }
        if (s.m_ClampVelocityModule.GetEnabled())
            s.m_ClampVelocityModule.Update(ps, from, to, ModuleSpace(s, s.m_ClampVelocityModule.GetInWorldSpace()));
        if (s.m_RotationBySpeedModule.GetEnabled() && ps.usesRotationalSpeed)
            s.m_RotationBySpeedModule.Update(ps, from, to);
    }

    // --- Sub-emitters ---

    static int PrepareSubEmitters(ParticleSystem& s)
    {
        // Builds, per kind, a snapshot of what the step loop needs to know about each sub-emitter,
        // so a job can work out emission counts from its own system's lists. The returned total
        // lets PrepareUpdate size the command buffer.
        int total = 0;
        for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        {
            dynamic_array<SubEmitterEmitter>& list = s.m_State.subEmitters[kind];
            // Emptied before the enabled test, so a module that has been switched off leaves no
            // entries from an earlier update.
            list.clear_dealloc();
            if (!s.m_SubModule.GetEnabled())
                continue;
            ParticleSystem* targets[SubModule::kSlotsPerKind];
            const int count = s.m_SubModule.GetSubEmitters(kind, targets);
            for (int i = 0; i < count; ++i)
            {
                ParticleSystem& target = *targets[i];
                SubEmitterEmitter emitter;
                emitter.emission = target.m_EmissionModule;
                emitter.startLifetime = target.m_InitialModule.GetLifeTimeCurve().GetScalar();
                emitter.startDelay = target.m_ReadOnlyState.startDelay;
                // A looping target gets an endless length, so a long-lived parent particle keeps
                // emitting into it. Any other target stops once the parent's age, less the start
                // delay, reaches the target's length.
                emitter.lengthInSec = target.m_ReadOnlyState.looping ? std::numeric_limits<float>::max() : target.m_ReadOnlyState.lengthInSec;
                emitter.target = &target;
                list.push_back(emitter);
                // A target must not emit on its own clock as well: with stopEmitting set, its own
                // step loop skips emission and it receives particles only from its parents.
                target.m_State.stopEmitting = true;
                target.m_State.invalidateProcedural = true;
                target.m_State.isSubEmitter = true;
            }
            total += count;
        }
        return total;
    }

    static int EmitSubEmitterForParticle(ParticleEmissionState& emissionState, const SubEmitterEmitter& emitter, ParticleSystem& s,
                                         ParticleSystemParticles& ps, int kind, int index, std::size_t particle, float t0, float dt, float length)
    {
        // The parent's position and velocity are taken to world space, because the target may
        // simulate in another space. EmitFromCommand converts them again for the target.
        Vector3f position = ps.position[particle];
        Vector3f velocity = ps.velocity[particle] + ps.animatedVelocity[particle];
        if (s.m_ReadOnlyState.moveWithTransform)
        {
            position = s.m_State.localToWorld.MultiplyPoint3(position);
            velocity = s.m_State.localToWorld.MultiplyVector3(velocity);
        }
        int count = 0, rateCount = 0;
        // Emit advances emissionState, so the caller sees the new carried fraction and the command
        // below stores the state that belongs to this count. The window is cut at length, so a
        // step that crosses the end asks only for the part before it.
        emitter.emission.Emit(emissionState, count, rateCount, t0, std::min(t0 + dt, length), dt, length, velocity);
        if (count <= 0)
            return 0;
        SubEmitterEmitCommand command;
        command.emissionState = emissionState;
        command.position = position;
        command.velocity = velocity;
        command.kind = kind;
        command.index = index;
        command.count = count;
        command.rateCount = rateCount;
        command.dt = dt;
        command.time = t0;
        command.age = 0.0f;
        ParticleSystemState& st = s.m_State;
        // During catch-up nothing is recorded and the particles go straight into the target's
        // intake. In a frame the target may be running in its own job, so the request is queued
        // and carried out in FinishUpdate after the jobs have been waited for.
        if (!st.recordSubEmitters)
        {
            if (emitter.target != nullptr)
                EmitFromCommand(*emitter.target, command, true);
            return count;
        }
        // PrepareUpdate reserved the room, so the buffer does not grow while a job runs. Once it
        // is full, further requests are dropped, although the returned count still includes them.
        if (int(st.subEmitterCommands.size()) < st.subEmitterCommandCapacity)
            st.subEmitterCommands.push_back(command);
        return count;
    }

    static void EmitBirth(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from, std::size_t to, float dt)
    {
        // Call this after the particles have aged, because the window is found by looking back dt
        // from their present age. Each birth sub-emitter needs its own accumulator array, so
        // emitters beyond the number of arrays in the store are passed over.
        const dynamic_array<SubEmitterEmitter>& births = s.m_State.subEmitters[kSubEmitterBirth];
        for (std::size_t e = 0; e < births.size() && int(e) < ps.numEmitAccumulators; ++e)
        {
            const SubEmitterEmitter& emitter = births[e];
            for (std::size_t k = from; k < to && k < ps.array_size(); ++k)
            {
                const float age = ps.startLifetime[k] - ps.lifetime[k];
                // The window starts where the particle stood at the start of the step, less the
                // start delay. With dt 0.02 and a delay of 0.5, age 0.3 gives -0.22 and nothing is
                // emitted, while age 0.6 gives 0.08. A particle born within the step starts from
                // 0, not from a negative age.
                const float t0 = std::max(age - dt, 0.0f) - emitter.startDelay;
                if (!(t0 >= 0.0f && t0 < emitter.lengthInSec))
                    continue;
                ParticleEmissionState state;
                // The fraction of a particle still owed is kept per particle and per emitter. A
                // rate of 10 per second over a 0.02 step asks for only 0.2 of a particle, which
                // would be lost each time if it were not carried to the next step.
                state.carried = ps.emitAccumulator[e][k];
                EmitSubEmitterForParticle(state, emitter, s, ps, kSubEmitterBirth, int(e), k, t0, dt, emitter.lengthInSec);
                ps.emitAccumulator[e][k] = state.carried;
            }
        }
    }

    static void KillParticle(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t index, std::size_t& count)
    {
        // The sub-emitters must fire before the slot is overwritten, since they read the dying
        // particle's position and velocity. The caller must look at the same index again, because
        // another particle now sits there, and must shrink the store to count when its loop ends.
        const dynamic_array<SubEmitterEmitter>& deaths = s.m_State.subEmitters[kSubEmitterDeath];
        for (std::size_t e = 0; e < deaths.size(); ++e)
        {
            ParticleEmissionState fresh;
            // A death is a single event: it starts from a fresh emission state and looks at a very
            // short window at time zero, so nothing is carried from one death to another.
            EmitSubEmitterForParticle(fresh, deaths[e], s, ps, kSubEmitterDeath, int(e), index, 0.0f, 0.0001f, 1.0f);
        }
        ps.element_assign(index, count - 1);
        --count;
    }

    static void HandOffSubEmitterCommands(ParticleSystem& s)
    {
        ParticleSystemState& st = s.m_State;
        // Commands name their target by kind and place, not by pointer, so the targets are looked
        // up afresh here. The place counts filled slots only, as in PrepareSubEmitters: with the
        // slots null and A, A has index 0.
        ParticleSystem* targets[kSubEmitterKindCount][SubModule::kSlotsPerKind] = {};
        int counts[kSubEmitterKindCount];
        for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
            counts[kind] = s.m_SubModule.GetSubEmitters(kind, targets[kind]);
        for (const SubEmitterEmitCommand& command : st.subEmitterCommands)
        {
            // Drops a command whose place no longer exists, for example when a sub-emitter was
            // taken out after the command was recorded.
            if (command.kind < 0 || command.kind >= kSubEmitterKindCount || command.index < 0 || command.index >= counts[command.kind])
                continue;
            if (ParticleSystem* target = targets[command.kind][command.index])
                EmitFromCommand(*target, command, false);
        }
        st.subEmitterCommands.resize_uninitialized(0);
    }

    static void EmitFromCommand(ParticleSystem& target, const SubEmitterEmitCommand& command, bool toIntake)
    {
        if (command.count < 1)
            return;
        // Starts the requested particles in the target at the parent's position, facing along its
        // velocity, then steps them through the time that has passed since the request. With
        // toIntake they wait in the intake until the target merges it; otherwise they go straight
        // into its main store.
        ParticleSystemState& st = target.m_State;
        const float speed = Magnitude(command.velocity);
        const Vector3f d = speed > 0.00001f ? command.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
        const float along = std::fabs(Dot(d, Vector3f(0.0f, 0.0f, 1.0f)));
        // The up vector depends on how far the direction lies along z. A parent moving along z
        // gives up = y, one moving along y gives up = z, and directions between blend the two.
        // This keeps up from lining up with the direction in either of those cases.
        const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * along + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - along);
        Matrix4x4f matrix = Matrix4x4f::identity;
        Quaternionf rotation;
        // When no rotation can be had from the direction, the particles still start at the
        // parent's position, only unrotated.
        if (LookRotationToQuaternion(d, up, rotation))
            matrix.SetTR(command.position, rotation);
        else
            matrix.SetTR(command.position, Quaternionf::identity());
        Vector3f velocity = command.velocity;
        if (target.m_ReadOnlyState.moveWithTransform)
        {
            // The command is in world space, so a target that simulates locally needs both the
            // start matrix and the velocity in its own space.
            Matrix4x4f local = st.worldToLocal;
            local *= matrix;
            matrix = local;
            velocity = st.worldToLocal.MultiplyVector3(velocity);
        }
        float time = command.time;
        // A looping target evaluates its curves within one loop: time 12 with a length of 5
        // becomes 2.
        if (target.m_ReadOnlyState.looping)
            time = std::fmod(time, target.m_ReadOnlyState.lengthInSec);
        ParticleSystemParticles& ps = toIntake ? target.m_ParticlesIntake : target.m_Particles;
        const std::size_t current = ps.array_size();
        const std::size_t first = StartParticles(target, ps, matrix, velocity, command.emissionState, command.dt, time, command.rateCount,
                                                 command.count, 0);
        // Nothing was started, because the target is full or could not grow, so it is neither
        // woken nor stepped.
        if (first == std::size_t(-1))
            return;
        // An empty target may have stopped and left the list, so it is made to play again and
        // listed. It stays barred from emitting on its own.
        if (current == 0)
        {
            st.playing = true;
            st.stopEmitting = true;
            target.AddToList();
        }
        const float h = FixedDeltaTime();
        if (h > 0.0001f)
        {
            // AdvanceTime has aged the command for every step taken after it was recorded. An age
            // of 0.05 with a fixed step of 0.02 gives two steps, and the remaining 0.01 is not
            // simulated.
            float age = command.age;
            int steps = 0;
            while (age >= h && steps++ < kMaxCatchUpSteps)
            {
                age -= h;
                // Only the particles from first on are stepped; the older ones in the store have
                // already lived through this time.
                SimulateStep(target, ps, first, h);
            }
        }
    }

    // --- Emission ---

    // Grows the store by count (within the capacity), starts the new particles and spreads them
    // over the step; returns the first new slot, or -1 when none fit.
    static std::size_t StartParticles(ParticleSystem& s, ParticleSystemParticles& ps, const Matrix4x4f& matrix, const Vector3f& emitterVelocity,
                                      const ParticleEmissionState& emissionState, float dt, float time, int rateCount, int count, int stepsLeft)
    {
        const std::size_t current = ps.array_size();
        const std::size_t capacity = std::size_t(std::max(s.m_InitialModule.GetMaxNumParticles(), 0));
        if (count <= 0 || current >= capacity)
            return std::size_t(-1);
        // Cut to the capacity: with a maximum of 100 and 95 alive, a request for 10 starts 5 and
        // the rest are dropped.
        const std::size_t newCount = std::min(capacity, current + std::size_t(count));
        if (!ps.array_resize(newCount))
        {
            ErrorStringObject("Particle system could not grow its particle store", &s);
            return std::size_t(-1);
        }
        const std::size_t first = current;
        const float length = s.m_ReadOnlyState.lengthInSec;
        // Order matters: the initial module fills the new slots first, the shape module then works
        // on them, and the start speed is applied last to the velocity they leave.
        s.m_InitialModule.Start(ps, matrix, first, time, length);
        if (s.m_ShapeModule.GetEnabled())
            s.m_ShapeModule.Start(ps, matrix, s.m_State.emitterScale, first);
        const float nt = time / length;
        const MinMaxCurve& startSpeed = s.m_InitialModule.GetSpeedCurve();
        const Vector3f inherited = emitterVelocity * s.m_InitialModule.GetInheritVelocity();
        for (std::size_t i = first; i < newCount; ++i)
        {
            const float r = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kStartSpeedSeedOffset);
            // Up to here the velocity gives the direction of the start, which the start speed
            // scales. The inherited part is added afterwards so that the start speed does not
            // multiply it.
            ps.velocity[i] = ps.velocity[i] * startSpeed.Evaluate(nt, r) + inherited;
        }

        // n is the number of live particles while newborns may still die. A kill moves the last
        // one into slot i, so i stays put and the loop ends at the lowered n.
        std::size_t n = newCount;
        for (std::size_t i = first; i < n;)
        {
            const std::size_t k = i - first;
            float f = 0.0f;
            if (std::int64_t(k) < rateCount)
            {
                // f is the share of the step the particle has already lived. With carried 0.25 and
                // a reciprocal of 0.5, the first particle gets 0.125 and the second 0.625.
                // Particles past rateCount, such as those of a burst, keep 0 and are born at the
                // very end of the step.
                const float spread = (float(k) + emissionState.carried) * emissionState.amountReciprocal;
                if (spread >= 0.0f)
                    f = std::min(1.0f, spread);
            }
            const float a = f * dt;
            // Each newborn gets its own short step of length a, so this pass runs for one particle
            // at a time and not over the range.
            UpdateModules(s, ps, i, i + 1, a);
            // The start matrix holds the emitter's place at the end of the frame, so the particle
            // is moved back to where the emitter was at its birth. At 2 units per second with dt
            // 0.02, three steps left and f 0.5, that is 3.5 * 0.02 * 2 = 0.14 units.
            ps.position[i] -= emitterVelocity * ((f + float(stepsLeft)) * dt);
            ps.lifetime[i] -= a;
            if (ps.lifetime[i] < 0.0f)
            {
                // A lifetime shorter than the part of the step already lived ends at once, and its
                // death sub-emitters still fire.
                KillParticle(s, ps, i, n);
                continue;
            }
            ps.position[i] += (ps.velocity[i] + ps.animatedVelocity[i]) * (f * dt);
            if (ps.usesRotationalSpeed)
                ps.rotation[i] += ps.rotationalSpeed[i] * f * dt;
            // The birth sub-emitters see only the time a that this particle has lived, not the
            // whole step.
            if (s.m_SubModule.GetEnabled())
                EmitBirth(s, ps, i, i + 1, a);
            ++i;
        }
        ps.array_resize(n);
        // If all the new particles died at once, this equals the size of the store. A caller that
        // goes on from here then has an empty range, which SimulateStep accepts.
        return first;
    }

    static void EmitParticles(ParticleSystem& s, ParticleSystemParticles& ps, float time, float dt, int rateCount, int count, int stepsLeft)
    {
        if (count <= 0)
            return;
        // A local simulation starts its particles in the system's own space, so the matrix is the
        // identity; a world simulation places them through the transform.
        const Matrix4x4f matrix = s.m_ReadOnlyState.moveWithTransform ? Matrix4x4f::identity : s.m_State.localToWorld;
        StartParticles(s, ps, matrix, s.m_State.emitterVelocity, s.m_State.emissionState, dt, time, rateCount, count, stepsLeft);
    }

    // --- Collisions with planes ---

    static void PreparePlanes(ParticleSystem& s)
    {
        // Turns the plane transforms into normal and distance form in the simulation space. This
        // happens during preparation, so CollidePlanes reads only these copies and no Transform
        // while the jobs run.
        ParticleSystemState& st = s.m_State;
        st.collisionPlanes.clear_dealloc();
        for (int i = 0; i < CollisionModule::kMaxPlanes; ++i)
        {
            Transform* plane = s.m_CollisionModule.GetPlane(i);
            if (plane == nullptr)
                continue;
            Vector3f n = RotateVectorByQuat(plane->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
            Vector3f p = plane->GetPosition();
            if (s.m_ReadOnlyState.moveWithTransform)
            {
                n = st.worldToLocal.MultiplyVector3(n);
                p = st.worldToLocal.MultiplyPoint3(p);
            }
            // The distance comes from the unnormalised normal, so normal and distance must be
            // divided by the same length. For n = (0, 2, 0) and p = (0, 3, 0), d is -6 and becomes
            // -3, the plane y = 3.
            float d = -Dot(n, p);
            float length = Magnitude(n);
            // A normal that collapses to zero, as under a zero scale, has no direction to divide
            // by, so the plane is left out.
            if (length <= 0.0f)
                continue;
            n /= length;
            // Tiny components left over from rotating the axis are set to zero, so a plane facing
            // along an axis keeps an exact normal.
            for (int k = 0; k < 3; ++k)
                if (std::fabs(n[k]) < 0.00001f)
                    n[k] = 0.0f;
            d /= length;
            st.collisionPlanes.push_back(ParticleCollisionPlane{n, d});
        }
    }

    // One particle's collision: the hit plane found for it this pass.
    struct CollisionHit
    {
        Vector3f normal;
        float distance;  // std::numeric_limits<float>::max(): no hit
        // An exact hit is taken as it stands; one from a longer probe or from the cache must first
        // show in CollideWorld that this step reaches the plane.
        bool exact;      // from this pass's raycast without a cache
        std::int32_t colliderInstanceID;
        std::int32_t bodyInstanceID;
    };

    static float UsableCellSize(const CollisionModule& module)
    {
        // A size of zero or less, or one that is not finite, would give probe segments without a
        // usable length, so the default is used instead. PrepareUpdate is where the user is
        // warned.
        const float size = module.GetVoxelSize();
        return std::isfinite(size) && size > 0.0f ? size : CollisionCellGrid::kDefaultCellSize;
    }

    // Moves, reflects, fires the collision sub-emitters, ages and records particle i hitting the
    // plane (n) at H with velocity V; true when the particle must die.
    static bool CollideParticle(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t i, const Vector3f& H, const Vector3f& normal,
        const Vector3f& V, std::int32_t colliderInstanceID, std::int32_t bodyInstanceID)
    {
        const CollisionModule& module = s.m_CollisionModule;
        // k is the share of motion that survives damping, and b is the share of the normal part
        // that is lost at the bounce. A bounce of 1 loses none of it, and a bounce of 0 leaves
        // only sliding along the plane.
        const float k = 1.0f - module.GetDampen();
        const float b = 1.0f - module.GetBounce();
        // E is the stretch travelled beyond the contact point. It is mirrored, damped and
        // flattened just like the velocity, so the particle ends the step where the bounced path
        // would have taken it.
        Vector3f E = ps.position[i] - H;
        E = E - normal * (2.0f * Dot(normal, E));
        E = E * k;
        E = E - normal * (b * Dot(normal, E));
        ps.position[i] = H + E;
        // With normal (0, 1, 0), V = (1, -2, 0), no dampening and a bounce of 0.5, the mirrored
        // velocity is (1, 2, 0). Then b * 2 = 1 is taken off the normal part, which leaves (1, 1,
        // 0).
        Vector3f W = V - normal * (2.0f * Dot(normal, V));
        W = W * k;
        W = W - normal * (b * Dot(normal, W));
        // The animated part is added again wherever a particle moves, so it is taken out here to
        // make the total velocity come to W.
        ps.velocity[i] = W - ps.animatedVelocity[i];
        // These fire after the bounce is stored, so the emitted particles start from the corrected
        // position and the outgoing velocity.
        const dynamic_array<SubEmitterEmitter>& collisions = s.m_State.subEmitters[kSubEmitterCollision];
        for (std::size_t e = 0; e < collisions.size(); ++e)
        {
            ParticleEmissionState fresh;
            EmitSubEmitterForParticle(fresh, collisions[e], s, ps, kSubEmitterCollision, int(e), i, 0.0f, 0.0001f, 1.0f);
        }
        // The loss is a share of the starting lifetime, not of what remains: with 5 seconds at the
        // start and a loss of 0.2, each hit costs 1 second.
        ps.lifetime[i] -= ps.startLifetime[i] * module.GetEnergyLoss();
        // Plane collisions pass 0 as the collider, so they leave no events and lead to no
        // messages.
        if (ps.usesCollisionEvents && colliderInstanceID != 0)
        {
            // Events are always in world space.
            ParticleCollisionEvent event;
            const bool local = s.m_ReadOnlyState.moveWithTransform;
            const Matrix4x4f& toWorld = s.m_State.localToWorld;
            event.intersection = local ? toWorld.MultiplyPoint3(H) : H;
            event.normal = local ? toWorld.MultiplyVector3(normal) : normal;
            event.velocity = local ? toWorld.MultiplyVector3(V) : V;
            // The names cross here: the event's colliderInstanceID receives the body's id. The
            // sort in CollideWorld and the grouping in SendCollisionMessages go by that field, so
            // they work per body.
            event.otherInstanceID = colliderInstanceID;
            event.colliderInstanceID = bodyInstanceID;
            ps.collisionEvents.AddEvent(event);
        }
        // Squared to match the squared speed below, which spares a square root. The speed tested
        // is the one after the bounce, with the animated part included.
        const float minKill = module.GetMinKillSpeed() * module.GetMinKillSpeed();
        return ps.lifetime[i] < 0.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < minKill;
    }

    static void CollidePlanes(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from)
    {
        const CollisionModule& module = s.m_CollisionModule;
        const dynamic_array<ParticleCollisionPlane>& planes = s.m_State.collisionPlanes;
        if (planes.empty() || from >= ps.array_size())
            return;
        const float radius = module.GetParticleRadius();
        std::size_t n = ps.array_size();
        for (std::size_t i = from; i < n;)
        {
            const ParticleCollisionPlane* hit = nullptr;
            // The first plane in list order that the particle touches is used, not the nearest or
            // the deepest one. A particle bounces off at most one plane in a pass.
            for (const ParticleCollisionPlane& plane : planes)
                if (Dot(plane.normal, ps.position[i]) + plane.distance <= radius)
                {
                    hit = &plane;
                    break;
                }
            if (hit == nullptr)
            {
                ++i;
                continue;
            }
            const Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
            const Vector3f& normal = hit->normal;
            const float dist = Dot(normal, ps.position[i]) + hit->distance;
            // Motion parallel to the plane would make the division below one by zero, so such a
            // particle is left as it is.
            const float approach = Dot(normal, V);
            if (dist > radius || approach == 0.0f)
            {
                ++i;
                continue;
            }
            // The time offset at which the particle just touches the plane at its radius. For the
            // plane y = 0, radius 0.1, height -0.1 and a vertical speed of -2, t is -0.1, and
            // stepping back by it gives height 0.1.
            const float t = -(dist - radius) / approach;
            const Vector3f H = ps.position[i] + V * t;
            if (CollideParticle(s, ps, i, H, normal, V, 0, 0))
            {
                KillParticle(s, ps, i, n);
                continue;
            }
            ++i;
        }
        ps.array_resize(n);
    }

    // The cache lookups for particles [first, end): a plane stored in world space under the key
    // of the particle's step, brought into the system's space.
    static void FindCachedHits(ParticleSystem& s, const ParticleSystemParticles& ps, CollisionHit* hits, std::size_t first,
        std::size_t end, float dt, float cellSize)
    {
        // A miss leaves the entry as CollideWorld set it up, which means no hit. A plane found is
        // only a candidate, so exact stays false and the caller checks that the step reaches it.
        const bool local = s.m_ReadOnlyState.moveWithTransform;
        const Matrix4x4f& toWorld = s.m_State.localToWorld;
        const Matrix4x4f& toLocal = s.m_State.worldToLocal;
        for (std::size_t i = first; i < end; ++i)
        {
            // The particles have already moved, so the start of the step is found by going back
            // along the velocity. The key is built in world space because the entries were stored
            // under world-space keys.
            Vector3f start = ps.position[i] - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
            Vector3f finish = ps.position[i];
            if (local)
            {
                start = toWorld.MultiplyPoint3(start);
                finish = toWorld.MultiplyPoint3(finish);
            }
            const CollisionCellEntry* entry = s.m_CollisionCache.Lookup(CollisionCellGrid::Key(start, finish - start, cellSize));
            if (entry == nullptr)
                continue;
            CollisionHit& hit = hits[i];
            hit.normal = entry->normal;
            hit.distance = entry->distance;
            if (local)
            {
                hit.normal = toLocal.MultiplyVector3(entry->normal);
                // Moving a plane into a shifted space changes its distance by the normal times the
                // offset. The world plane y = 1 has distance -1; for a system at height 3 it
                // becomes 2, which is the local plane y = -2.
                hit.distance = entry->distance + Dot(entry->normal, toWorld.GetPosition());
            }
            hit.exact = false;
            hit.colliderInstanceID = entry->colliderInstanceID;
            hit.bodyInstanceID = entry->bodyInstanceID;
        }
    }

    // Raycasts the window of particles the budget allows (every particle without the cache),
    // fills the cache from the hits and answers the other particles from it.
    static void FindWorldHits(ParticleSystem& s, const ParticleSystemParticles& ps, CollisionHit* hits, std::size_t from,
        std::size_t windowStart, std::size_t windowEnd, float dt, bool useCache, IRaycast& raycast)
    {
        const CollisionModule& module = s.m_CollisionModule;
        const bool local = s.m_ReadOnlyState.moveWithTransform;
        const Matrix4x4f& toWorld = s.m_State.localToWorld;
        const Matrix4x4f& toLocal = s.m_State.worldToLocal;
        const float cellSize = UsableCellSize(module);
        // With the cache a ray reaches four cells along the motion and not just to the end of the
        // step, for instance 2 units for cells of 0.5. The plane it finds can then serve later
        // steps and other particles with the same key.
        const float probe = 4.0f * cellSize;

        dynamic_array<RaycastSegment> segments(kMemTempAlloc);
        segments.reserve(windowEnd - windowStart);
        for (std::size_t k = windowStart; k < windowEnd; ++k)
        {
            const Vector3f step = (ps.velocity[k] + ps.animatedVelocity[k]) * dt;
            RaycastSegment segment;
            // Results name a segment, and the tag leads from the segment back to its particle,
            // since the window need not begin at slot 0.
            segment.tag = std::int32_t(k);
            segment.start = ps.position[k] - step;
            segment.end = useCache ? segment.start + NormalizeSafe(step) * probe : ps.position[k];
            if (local)
            {
                segment.start = toWorld.MultiplyPoint3(segment.start);
                segment.end = toWorld.MultiplyPoint3(segment.end);
            }
            segments.push_back(segment);
            // Without the cache the segment is exactly the step, so any hit on it counts. With the
            // cache the segment is longer, and a hit may lie beyond this step.
            hits[k].exact = !useCache;
            hits[k].colliderInstanceID = -1;
            hits[k].bodyInstanceID = -1;
        }
        if (!segments.empty())
        {
            dynamic_array<RaycastResult> results(kMemTempAlloc);
            results.resize_uninitialized(segments.size());
            // The count is limited to the size of the results buffer, so the loop below cannot
            // read past it.
            const std::size_t found = std::min(raycast.Raycast(segments, results.data(), int(module.GetCollidesWith()), useCache), segments.size());
            for (std::size_t r = 0; r < found; ++r)
            {
                const RaycastResult& result = results[r];
                if (result.segmentIndex < 0 || std::size_t(result.segmentIndex) >= segments.size())
                    continue;
                const RaycastSegment& segment = segments[std::size_t(result.segmentIndex)];
                CollisionHit& hit = hits[std::size_t(segment.tag)];
                // The hit is kept in simulation space because CollideWorld compares it with the
                // particle's own position and velocity there.
                const Vector3f point = local ? toLocal.MultiplyPoint3(result.point) : result.point;
                hit.normal = local ? toLocal.MultiplyVector3(result.normal) : result.normal;
                hit.distance = -Dot(hit.normal, point);
                hit.colliderInstanceID = result.colliderInstanceID;
                hit.bodyInstanceID = result.bodyInstanceID;
                if (useCache)
                {
                    // The cache keeps planes in world space, so an entry stays valid when the
                    // system moves; FindCachedHits converts it on the way out.
                    const CollisionCellEntry entry{ result.normal, -Dot(result.normal, result.point), result.colliderInstanceID, result.bodyInstanceID };
                    s.m_CollisionCache.Insert(CollisionCellGrid::Key(segment.start, segment.end - segment.start, cellSize), entry);
                }
            }
        }
        if (useCache)
        {
            // The two ranges on either side of the window are looked up after the inserts, so they
            // can already use the planes found in this pass.
            FindCachedHits(s, ps, hits, from, windowStart, dt, cellSize);
            FindCachedHits(s, ps, hits, windowEnd, ps.array_size(), dt, cellSize);
        }
    }

    static void CollideWorld(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from, float dt)
    {
        ParticleSystemState& st = s.m_State;
        const std::size_t count = ps.array_size();
        IRaycast* raycast = GetPhysXRaycast();
        if (raycast == nullptr || from >= count)
            return;
        const bool useCache = s.m_CollisionModule.GetQuality() > 0;
        // The rays go round the particles in turn. With 100 particles and 30 rays per frame the
        // windows start at 0, 30, 60 and 90. After that the stored index is 120, beyond the count,
        // so the next one starts again at the beginning.
        const std::size_t next = std::size_t(std::max(st.nextRaycastIndex, 0));
        const std::size_t first = next < count ? std::max(next, from) : from;
        const std::size_t budget = std::size_t(std::max(st.rayBudget, 0));
        const std::size_t windowStart = useCache ? first : from;
        // Without the cache no particle could be answered without its own ray, so the window
        // covers the whole range and the budget does not limit it.
        const std::size_t windowEnd = useCache ? std::min(count, first + budget) : count;

        dynamic_array<CollisionHit> hits(kMemTempAlloc);
        // The new entries hold no defined values, so every slot from `from` on is set to no hit
        // below. Slots before it stay unset and must not be read.
        hits.resize_uninitialized(count);
        for (std::size_t i = from; i < count; ++i)
        {
            hits[i].distance = std::numeric_limits<float>::max();
            hits[i].exact = false;
            hits[i].colliderInstanceID = 0;
            hits[i].bodyInstanceID = 0;
        }
        FindWorldHits(s, ps, hits.data(), from, windowStart, windowEnd, dt, useCache, *raycast);
        const std::size_t raycasts = windowEnd - windowStart;
        st.nextRaycastIndex = std::int32_t(std::min<std::size_t>(first + budget, std::size_t(std::numeric_limits<std::int32_t>::max())));
        // The budget is for the whole update, not for one step: what this step used is gone for
        // the steps that follow.
        st.rayBudget = std::int32_t(budget > raycasts ? budget - raycasts : 0);

        std::size_t n = count;
        for (std::size_t i = from; i < n;)
        {
            const CollisionHit& hit = hits[i];
            if (hit.distance == std::numeric_limits<float>::max())
            {
                ++i;
                continue;
            }
            const Vector3f V = ps.velocity[i] + ps.animatedVelocity[i];
            const Vector3f D = V * dt;
            const Vector3f S = ps.position[i] - D;
            // With S the start of the step and D its movement, f is the share of the step at which
            // the plane is met. For the plane y = 0, a start at height 1 and a movement of -2, h
            // is -2 and f is 0.5.
            const float h = Dot(hit.normal, D);
            float f = 0.0f;
            if (h != 0.0f)
                f = -(hit.distance + Dot(hit.normal, S)) / h;
            // A cached plane counts only when the step reaches it moving towards it.
            if (!hit.exact && (h >= 0.0f || !(f >= 0.0f && f <= 1.0f)))
            {
                ++i;
                continue;
            }
            // The contact point is lifted slightly along the normal so that the particle does not
            // come to rest exactly on the surface.
            const Vector3f H = S + D * f + hit.normal * 0.00001f;
            if (CollideParticle(s, ps, i, H, hit.normal, V, hit.colliderInstanceID, hit.bodyInstanceID))
            {
                // The hit list has to follow the swap that KillParticle makes in the store. It is
                // done first because n still names the last particle here, and KillParticle lowers
                // it.
                hits[i] = hits[n - 1];
                KillParticle(s, ps, i, n);
                continue;
            }
            ++i;
        }
        ps.array_resize(n);
        if (ps.usesCollisionEvents)
        {
            // Puts the events of one body next to each other while keeping the order in which its
            // hits happened, which is what the stable sort is for.
            dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents.buffers[ps.collisionEvents.currentBuffer];
            std::stable_sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                return a.colliderInstanceID < b.colliderInstanceID;
            });
        }
    }

    static void Collide(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from, float dt)
    {
        // Set before either path runs, because CollideParticle reads the flag to decide whether to
        // record an event.
        ps.SetUsesCollisionEvents(s.m_CollisionModule.GetCollisionMessages());
        if (s.m_CollisionModule.IsWorld())
            CollideWorld(s, ps, from, dt);
        else
            CollidePlanes(s, ps, from);
    }

    // --- Steps ---

    static void SimulateStep(ParticleSystem& s, ParticleSystemParticles& ps, std::size_t from, float dt)
    {
        // The order within a step is fixed: velocities first, then ageing and moving, then birth
        // sub-emitters, then collisions. The collision code goes back from the moved position to
        // find where the step started, so it must come after the move. Only particles from `from`
        // on take part.
        std::size_t n = ps.array_size();
        if (from < n)
        {
            UpdateModules(s, ps, from, n, dt);
            for (std::size_t i = from; i < n;)
            {
                ps.lifetime[i] -= dt;
                if (ps.lifetime[i] < 0.0f)
                {
                    // The slot now holds the former last particle, which has not yet been aged in
                    // this step, so the loop visits the same index again.
                    KillParticle(s, ps, i, n);
                    continue;
                }
                ps.position[i] += (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
                if (ps.usesRotationalSpeed)
                    ps.rotation[i] += ps.rotationalSpeed[i] * dt;
                ++i;
            }
            ps.array_resize(n);
        }
        // Uses the store's size after the dead have been removed, so a particle that died in this
        // step emits as a death and not as a birth.
        if (s.m_SubModule.GetEnabled())
            EmitBirth(s, ps, from, ps.array_size(), dt);
        if (s.m_CollisionModule.GetEnabled())
            Collide(s, ps, from, dt);
    }

    static void MergeIntake(ParticleSystem& s)
    {
        // Moves the particles that other systems emitted into this one to the end of its own
        // store. They wait in a separate store so that emission does not resize the array being
        // stepped.
        ParticleSystemParticles& intake = s.m_ParticlesIntake;
        ParticleSystemParticles& ps = s.m_Particles;
        const std::size_t extra = intake.array_size();
        if (extra == 0)
            return;
        const std::size_t current = ps.array_size();
        // When the store cannot grow, the waiting particles are lost: the error is reported and
        // the intake is emptied all the same, so they are not tried again.
        if (ps.array_resize(current + extra))
            ps.array_merge_preallocated(intake, current, ps.usesAxisOfRotation, ps.numEmitAccumulators > 0);
        else
            ErrorStringObject("Particle system could not take the particles emitted into it", &s);
        intake.array_resize(0);
    }

    static void AdvanceTime(ParticleSystem& s, float h)
    {
        ParticleSystemState& st = s.m_State;
        const ParticleSystemReadOnlyState& ro = s.m_ReadOnlyState;
        st.t += h;
        // Every queued request grows older with the step, and EmitFromCommand uses that age to
        // catch the new particles up. A request recorded in the first of three 0.02 steps reaches
        // 0.04.
        for (SubEmitterEmitCommand& command : st.subEmitterCommands)
            command.age += h;
        if (ro.looping)
        {
            // The loop time wraps and keeps the surplus: 4.99 plus 0.02 with a length of 5 gives
            // 0.01. A system that does not loop stays at its length instead.
            if (st.t > ro.lengthInSec)
            {
                st.t -= ro.lengthInSec;
                st.numLoops += 1;
            }
        }
        else
            st.t = std::min(st.t, ro.lengthInSec);
    }

    static void RecordEmission(ParticleSystem& s, float t1, float h, int count, int rateCount)
    {
        // In procedural catch-up no particles exist yet, so only the emission is noted. The
        // particles are made from these notes by ProceduralReplay once the step loop has run.
        ParticleSystemState& st = s.m_State;
        if (st.emissionRecords.empty())
            st.emissionRecordTotal = 0;
        const std::int64_t recorded = st.emissionRecordTotal;
        // The total is held to the maximum particle count, as StartParticles does for real ones:
        // with a maximum of 100 and 95 noted, a request for 10 is recorded as 5.
        const std::int64_t n = std::min<std::int64_t>(std::max(s.m_InitialModule.GetMaxNumParticles(), 0), recorded + count);
        if (n <= recorded)
            return;
        // The age starts at 0 and grows in StepLoop. The spread is stored in seconds per particle,
        // the same spacing StartParticles gets from the reciprocal and the step.
        st.emissionRecords.push_back(ProceduralEmissionRecord{t1, 0.0f, st.emissionState.carried, h * st.emissionState.amountReciprocal,
                                                              std::int32_t(n - recorded), rateCount, 0});
        st.emissionRecordTotal = n;
    }

    static void StepLoop(ParticleSystem& s, ParticleSystemParticles& ps, float h, bool procedural)
    {
        ParticleSystemState& st = s.m_State;
        const ParticleSystemReadOnlyState& ro = s.m_ReadOnlyState;
        if (st.delayT > 0.0f)
        {
            // The start delay uses up time before any step is taken. A delay of 0.05 and 0.02 of
            // time leave a delay of 0.03 and no time; a delay of 0.03 and 0.05 of time leave 0.02
            // to simulate.
            const float d = st.delayT - st.accumulatedDt;
            st.delayT = std::max(0.0f, d);
            st.accumulatedDt = d > 0.0f ? 0.0f : -d;
        }
        const int limit = procedural ? kMaxCatchUpSteps : ParticleSystem::kMaxSubStepsPerUpdate;
        const double wanted = std::floor(double(st.accumulatedDt) / double(h));
        // Too much waiting time is cut to the permitted number of whole steps plus the fraction
        // below one step. The rest is dropped, since carrying it over would make the next update
        // even longer.
        if (wanted > double(limit))
        {
            if (!st.warnedSubSteps)
                WarningStringObject("Particle system asks for more simulation steps in one update than it may take; the rest of the time "
                                    "is dropped",
                                    &s);
            st.warnedSubSteps = true;
            st.accumulatedDt = float(double(limit) * h) + std::fmod(st.accumulatedDt, h);
        }
        // Counted beforehand so each step knows how many follow it; three steps give 2, 1 and 0.
        // Emission needs this to set newborns back along the emitter's path. Rounding may let the
        // loop take one step more than counted, hence the floor at 0.
        const int totalSteps = int(std::floor(double(st.accumulatedDt) / double(h)));
        for (int i = 0; st.accumulatedDt >= h && i <= limit; ++i)
        {
            const int stepsLeft = std::max(totalSteps - 1 - i, 0);
            const float t0 = st.t;
            AdvanceTime(s, h);
            const float t1 = st.t;
            // At the end of its length a system that does not loop stops emitting, and this holds
            // already for the emission check below. Once its last particle is gone, EndUpdateAll
            // takes it off the list.
            if (!ro.looping && t1 >= ro.lengthInSec)
            {
                st.needRestart = true;
                st.stopEmitting = true;
            }
            // Existing particles or records advance before new ones are added. Newborns get their
            // share of this step in StartParticles, so stepping them here as well would age them
            // twice.
            if (procedural)
                for (ProceduralEmissionRecord& record : st.emissionRecords)
                    record.age += h;
            else
                SimulateStep(s, ps, 0, h);
            // Emission over distance is left to Update, which handles it once for the whole
            // update; counting it here too would emit twice.
            if (s.m_EmissionModule.GetType() != kParticleEmitOverDistance && !st.stopEmitting && s.m_EmissionModule.GetEnabled())
            {
                int count = 0, rateCount = 0;
                s.m_EmissionModule.Emit(st.emissionState, count, rateCount, t0, t1, h, ro.lengthInSec, st.emitterVelocity);
                if (procedural)
                    RecordEmission(s, t1, h, count, rateCount);
                else
                    EmitParticles(s, ps, t1, h, rateCount, count, stepsLeft);
            }
            st.accumulatedDt -= h;
            MergeIntake(s);
            // The external forces module is given the system's bounds, so they are refreshed while
            // another step is still to come. After the last step Update does it anyway.
            if (!procedural && st.accumulatedDt >= h && s.m_ExternalForcesModule.GetEnabled())
                ParticleSystem::UpdateBounds(s);
        }
    }

    static float SubStep(float scaledDt, bool useFixedStep)
    {
        if (useFixedStep)
            return FixedDeltaTime();
        // Long updates are cut into equal steps no longer than the maximum: 0.1 seconds gives
        // ceil(3.33) = 4 steps of 0.025. A shorter update is a single step of its own length.
        if (scaledDt <= kMaxSubStep)
            return scaledDt;
        return float(double(scaledDt) / std::ceil(double(scaledDt) / kMaxSubStep));
    }

    static void Update(ParticleSystem& s, ParticleSystemParticles& ps, float dt, bool useFixedStep, bool procedural, int raycastBudget)
    {
        // The common entry for frame jobs and for catch-up. It turns the elapsed time into steps,
        // runs them and ends by renewing the bounds, which also happens for a system that is not
        // playing.
        ParticleSystemState& st = s.m_State;
        const ParticleSystemReadOnlyState& ro = s.m_ReadOnlyState;
        st.rayBudget = raycastBudget;
        const float scaledDt = std::max(0.0f, ro.speed) * dt;
        const float h = SubStep(scaledDt, useFixedStep);
        // Written as a negated comparison so that a step that is not a number is turned away too.
        // Bounds and accumulated time stay as they were.
        if (!(h >= kMinSubStep) || !std::isfinite(scaledDt))
            return;
        if (st.playing)
        {
            st.accumulatedDt += scaledDt;
            // Emission over distance is taken once here, over the whole scaled time of the update,
            // with no steps left to account for.
            if (s.m_EmissionModule.GetType() == kParticleEmitOverDistance && s.m_EmissionModule.GetEnabled() && !st.stopEmitting)
            {
                float end = st.t + st.accumulatedDt;
                end = ro.looping ? std::fmod(end, ro.lengthInSec) : std::min(end, ro.lengthInSec);
                int count = 0, rateCount = 0;
                s.m_EmissionModule.Emit(st.emissionState, count, rateCount, st.t, end, scaledDt, ro.lengthInSec, st.emitterVelocity);
                EmitParticles(s, ps, end, scaledDt, rateCount, count, 0);
            }
            StepLoop(s, ps, h, procedural);
            if (procedural)
                ProceduralReplay(s);
        }
        ParticleSystem::UpdateBounds(s);
    }

    // --- Catch-up ---

    static void ProceduralReplay(ParticleSystem& s)
    {
        ParticleSystemState& st = s.m_State;
        ParticleSystemParticles& ps = s.m_Particles;
        // Rebuilds the store from the emission records without stepping. Each particle is placed
        // by formula from its age, which makes the work depend on the number of particles and not
        // on the time that has passed.
        ps.array_resize(0);
        const float length = s.m_ReadOnlyState.lengthInSec;
        const MinMaxCurve& startSpeed = s.m_InitialModule.GetSpeedCurve();
        const Vector3f g = Gravity(s);
        for (std::size_t r = 0; r < st.emissionRecords.size();)
        {
            const ProceduralEmissionRecord record = st.emissionRecords[r];
            const std::size_t first = ps.array_size();
            s.m_InitialModule.StartProcedural(ps, record.time, length, record.age, record.accumulator, record.spreadStep, record.count,
                                              record.rateCount);
            if (s.m_ShapeModule.GetEnabled())
                s.m_ShapeModule.Start(ps, Matrix4x4f::identity, st.emitterScale, first);
            const float nt = record.time / length;
            for (std::size_t i = first; i < ps.array_size(); ++i)
            {
                const float random = XorShiftRandom::GetFloatForSeed(ps.randomSeed[i], kStartSpeedSeedOffset);
                ps.velocity[i] *= startSpeed.Evaluate(nt, random);
                // The particle's age from its remaining life (spread emissions start later).
                const float a = ps.startLifetime[i] - ps.lifetime[i];
                // Constant gravity has an exact solution, so no steps are needed. With no start
                // velocity, gravity -10 and an age of 2, the particle has moved by -20 and its
                // velocity is -20.
                ps.position[i] += ps.velocity[i] * a + g * (0.5f * a * a);
                ps.velocity[i] += g * a;
            }
            // Every particle of this record is already dead, so the record is of no further use.
            if (ps.array_size() == first)
            {
                // Removed in place: the records stay in emission order, so the shape module
                // draws for the survivors in the order stepping would have drawn for them.
                st.emissionRecords.erase(st.emissionRecords.begin() + r);
                continue;
            }
            ++r;
        }
        // These run once over the whole store, after all records have been placed, so they find
        // every particle with its final age.
        if (s.m_RotationModule.GetEnabled())
            s.m_RotationModule.UpdateProcedural(ps);
        if (s.m_VelocityModule.GetEnabled())
            s.m_VelocityModule.UpdateProcedural(ps, ModuleSpace(s, s.m_VelocityModule.GetInWorldSpace()));
        if (s.m_ForceModule.GetEnabled())
            s.m_ForceModule.UpdateProcedural(ps, ModuleSpace(s, s.m_ForceModule.GetInWorldSpace()));
    }

    // Takes every input from fields that the main thread set before the jobs began, so it gives
    // the same result on a worker or when run inline.
    static void RunJob(ParticleSystem& s) { Update(s, s.m_Particles, s.m_JobDeltaTime, false, false, s.m_RaycastBudget); }

    static int FrameParticleEstimate(ParticleSystem& s, float dt)
    {
        ParticleSystemState& st = s.m_State;
        const ParticleSystemReadOnlyState& ro = s.m_ReadOnlyState;
        // Emit changes the emission state, and this is only a rehearsal of the frame. The state is
        // put back at the end so the real steps start from where they should.
        const ParticleEmissionState saved = st.emissionState;
        const float scaledDt = std::max(0.0f, ro.speed) * dt;
        const float h = SubStep(scaledDt, false);
        double n = double(s.m_Particles.array_size());
        double sum = 0.0;
        if (h >= kMinSubStep && st.playing && s.m_EmissionModule.GetEnabled())
        {
            float accumulated = st.accumulatedDt + scaledDt;
            float t = st.t;
            for (int i = 0; accumulated >= h && i < ParticleSystem::kMaxSubStepsPerUpdate && sum < 1e9; ++i)
            {
                const float t0 = t;
                t += h;
                if (ro.looping && t > ro.lengthInSec)
                    t -= ro.lengthInSec;
                else if (!ro.looping)
                    t = std::min(t, ro.lengthInSec);
                int count = 0, rateCount = 0;
                if (!st.stopEmitting)
                    s.m_EmissionModule.Emit(st.emissionState, count, rateCount, t0, t, h, ro.lengthInSec, st.emitterVelocity);
                n += count;
                // Adds up the particles present in each step, since each of them may fire in each
                // step. Starting with 10 particles and emitting 3 in each of two steps gives n =
                // 16 and sum = 29, so the estimate is 50.
                sum += n;
                accumulated -= h;
            }
        }
        st.emissionState = saved;
        return int(std::min(n + sum + 5.0, 1e9));
    }

    static void PrepareUpdate(ParticleSystem& s, float dt)
    {
        ParticleSystemState& st = s.m_State;
        // Read before TakeTransform renews the matrix; afterwards the old position would be gone
        // and the velocity would come out as zero.
        const Vector3f previous = st.localToWorld.GetPosition();
        s.TakeTransform();
        // A world simulation gets its emitter velocity from the distance moved: 0.1 units in 0.02
        // seconds is 5 per second. In local space the particles already travel with the object, so
        // it is zero.
        if (st.playing && dt > kMinFrameDeltaTime)
            st.emitterVelocity = s.m_ReadOnlyState.moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f)
                                                                     : (st.localToWorld.GetPosition() - previous) / dt;
        // Merged before the estimate and the steps, so particles received since the last update
        // are counted and simulated in this one.
        MergeIntake(s);
        if (s.m_RotationModule.GetEnabled() || s.m_RotationBySpeedModule.GetEnabled())
        {
            // Both stores are switched together, so that particles arriving through the intake
            // carry the same data as those already in the main store.
            s.m_Particles.SetUsesRotationalSpeed();
            s.m_ParticlesIntake.SetUsesRotationalSpeed();
        }
        if (s.m_SubModule.GetEnabled())
        {
            const int accumulators = s.m_SubModule.GetSubEmitterCount(kSubEmitterBirth);
            if (accumulators > 0)
            {
                s.m_Particles.SetNumEmitAccumulators(accumulators);
                s.m_ParticlesIntake.SetNumEmitAccumulators(accumulators);
            }
        }
        const int subEmitters = PrepareSubEmitters(s);
        st.subEmitterCommands.clear_dealloc();
        st.subEmitterCommandCapacity = 0;
        if (st.recordSubEmitters && subEmitters > 0)
        {
            // Room for one request per sub-emitter and estimated particle step, up to a fixed
            // maximum: 2 sub-emitters and an estimate of 50 give 100. It is reserved here because
            // the job only appends within this capacity.
            const double wanted = double(subEmitters) * double(FrameParticleEstimate(s, dt));
            st.subEmitterCommandCapacity = int(std::min(wanted, double(ParticleSystem::kMaxSubEmitterCommands)));
            st.subEmitterCommands.reserve(std::size_t(st.subEmitterCommandCapacity));
        }
        if (s.m_CollisionModule.GetEnabled())
        {
            PreparePlanes(s);
            const float cellSize = s.m_CollisionModule.GetVoxelSize();
            // The flag keeps the warning from being repeated every frame. The setting itself is
            // left alone, and UsableCellSize puts the default in its place.
            if (s.m_CollisionModule.IsWorld() && !(std::isfinite(cellSize) && cellSize > 0.0f) && !s.m_WarnedCellSize)
            {
                WarningStringObject("ParticleSystem: the collision cell size " + std::to_string(cellSize) +
                    " is not a positive number; world collisions use 0.5", &s);
                s.m_WarnedCellSize = true;
            }
        }
        if (s.m_ExternalForcesModule.GetEnabled())
            st.windRecords = gWindZones;
    }

    static void FinishUpdate(ParticleSystem& s)
    {
        // Runs once the system's steps are over. Queued requests are carried out before their
        // buffer is released, and then the lists made by PrepareUpdate are freed until the next
        // preparation.
        ParticleSystemState& st = s.m_State;
        if (!st.subEmitterCommands.empty())
            HandOffSubEmitterCommands(s);
        for (auto& list : st.subEmitters)
            list.clear_dealloc();
        st.subEmitterCommands.clear_dealloc();
        st.subEmitterCommandCapacity = 0;
        st.collisionPlanes.clear_dealloc();
        st.windRecords.clear_dealloc();
        // Takes in what arrived in the intake during the steps, so those particles are in the main
        // store before the next update.
        MergeIntake(s);
        if (Component* renderer = RendererOf(s))
            if (auto setLocalBounds = PARTICLE_UPPER_SERVICE(setLocalBounds))
                setLocalBounds(*renderer, s.GetBounds());
    }

    static void Simulate(ParticleSystem& s, double t)
    {
        // Puts the system at time t without simulating everything before it. Particles older than
        // the longest lifetime are dead by then, so only a last window is stepped or replayed.
        // Afterwards the system is stopped and off the list, so frames do not move it on.
        ParticleSystemState& st = s.m_State;
        const ParticleSystemReadOnlyState& ro = s.m_ReadOnlyState;
        // Both modules start again from the system's seed, so repeated calls draw from the same
        // random sequence.
        s.m_InitialModule.ResetSeed(ro.randomSeed);
        s.m_ShapeModule.ResetSeed(ro.randomSeed);
        const auto clearAll = [&]() {
            st.needRestart = true;
            st.stopEmitting = true;
            s.m_Particles.array_resize(0);
            s.m_ParticlesIntake.array_resize(0);
            st.emissionRecords.clear_dealloc();
        };
        clearAll();
        st.playing = false;
        s.RemoveFromList();
        ParticleSystem::UpdateBounds(s);
        FinishUpdate(s);
        s.Play(false);

        if (st.delayT > 0.0f)
        {
            // The delay is paid from t first: a delay of 2 with t = 5 leaves 3 seconds to
            // simulate, while with t = 1 a delay of 1 remains and t is 0.
            const double delay = st.delayT;
            st.delayT = float(std::max(0.0, delay - t));
            t = delay > t ? 0.0 : t - delay;
        }
        const double F = FixedDeltaTime();
        float lifetimeLow, lifetimeHigh;
        s.m_InitialModule.GetLifeTimeCurve().GetRange(lifetimeLow, lifetimeHigh);
        const double L = std::max(0.0f, lifetimeHigh);
        const double length = ro.lengthInSec;
        double w = 0.0;
        bool nothing = !(F > 0.0001) || !std::isfinite(t);
        // Without looping, the last particle dies at the latest one lifetime after the end. With a
        // length of 5 and a lifetime of 2 nothing is alive at t = 8, so the work is skipped.
        if (!nothing && !ro.looping && L + length < t)
            nothing = true;
        if (!nothing)
        {
            // The window must cover the longest chain of lifetimes through the sub-emitters. The
            // part of t below one fixed step is added: for t = 10.01, a step of 0.02 and a
            // lifetime of 3, the window is 3.01 and starts at 7.
            w = std::max<double>(L, s.GetLongestLifetimeThroughSubEmitters());
            w += std::fmod(t, F);
            // Bounded work: the window never takes more fixed steps than a catch-up may.
            w = std::min(w, F * kMaxCatchUpSteps);
            const double start0 = t - w;
            double start, span;
            double sign = 1.0;
            // Without prewarm there is nothing before time 0. For t = 1 and a lifetime of 3 the
            // window is cut to 1 and starts at 0.
            if (!ro.prewarm)
            {
                w = std::min(t, w);
                start = std::max(0.0, start0);
                span = start;
            }
            else
            {
                span = start0 >= 0.0 ? start0 : -start0;
                sign = start0 >= 0.0 ? 1.0 : -1.0;
                // With prewarm the system acts as if it had always been looping, so a start before
                // 0 is moved forward by whole loops: -2 with a length of 5 becomes 3.
                start = start0 >= 0.0 ? start0 : start0 + std::ceil(-start0 / length) * length;
            }
            st.t = float(std::fmod(start, length));
            // The emission fraction the skipped span leaves: only its last part matters, and at
            // most one loop of steps is walked (in double, so a long span still ends).
            ParticleEmissionState scratch;
            const double begin = span > length ? start + span - std::fmod(span, length) - length : start;
            int steps = 0;
            // The small addition keeps rounding from adding one more step right at the end of the
            // span.
            for (double u = std::max(begin, start); u + 0.0001 < start + span && steps < kMaxCatchUpSteps; u += F, ++steps)
            {
                int count = 0, rateCount = 0;
                s.m_EmissionModule.Emit(scratch, count, rateCount, float(std::fmod(u, length)), float(std::fmod(u + F, length)), float(F),
                                        float(length), Vector3f(0.0f, 0.0f, 0.0f));
            }
            const float a = steps > 0 ? scratch.carried : 0.0f;
            // For a start before 0 the fraction is counted from the other side: 0.3 becomes 0.3001
            // for a normal start and 0.7001 for a wrapped one.
            st.emissionState.carried = (sign > 0.0 ? a : 1.0f - a) + 0.0001f;
            if (!(w > 0.0))
                nothing = true;
        }
        if (nothing)
        {
            clearAll();
        }
        else
        {
            // Off for the catch-up, so sub-emitters put their particles straight into the targets'
            // intakes and PrepareUpdate reserves no command buffer. BeginUpdateAll turns it on
            // again.
            st.recordSubEmitters = false;
            PrepareUpdate(s, float(w));
            // The whole window goes through as a single update in fixed steps. The ray budget is
            // 0, so collisions that use the cache send out no new rays.
            Update(s, s.m_Particles, float(w), true, s.CanUseProcedural(), 0);
            FinishUpdate(s);
            st.emissionRecords.clear_dealloc();
        }
        st.playing = false;
        // When nothing was left to show, the system is marked to start afresh.
        st.needRestart = nothing;
        s.RemoveFromList();
    }

    static void UpdateBounds(ParticleSystem& s)
    {
        ParticleSystemState& st = s.m_State;
        const ParticleSystemParticles& ps = s.m_Particles;
        const std::size_t count = ps.array_size();
        if (count == 0)
        {
            // An empty system gets a box without size at the origin.
            st.minBounds = st.maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
            return;
        }
        float sizeLow, sizeHigh;
        s.m_InitialModule.GetSizeCurve().GetRange(sizeLow, sizeHigh);
        Vector3f lo, hi;
        // When particles follow formulas, the box comes from the ranges of the curves and covers
        // any particle the system could have. Otherwise it is measured from the living particles
        // below.
        if (s.CanUseProcedural())
        {
            float lifeLow, lifeHigh, speedLow, speedHigh;
            s.m_InitialModule.GetLifeTimeCurve().GetRange(lifeLow, lifeHigh);
            s.m_InitialModule.GetSpeedCurve().GetRange(speedLow, speedHigh);
            const float L = std::max(lifeHigh, 0.0f);
            const float nearDistance = speedLow * L;
            const float farDistance = speedHigh * L;
            if (s.m_ShapeModule.GetEnabled())
                s.m_ShapeModule.CalculateProceduralBounds(lo, hi, st.emitterScale, nearDistance, farDistance);
            else
            {
                // Without a shape the particles leave along z. Speeds of 2 to 5 over 3 seconds
                // reach 6 to 15, and the box runs from 0 to 15 since they start at 0. A negative
                // speed extends it the other way.
                lo = Vector3f(0.0f, 0.0f, std::min({0.0f, nearDistance, farDistance}));
                hi = Vector3f(0.0f, 0.0f, std::max({0.0f, nearDistance, farDistance}));
            }
            // The farthest fall in a lifetime: gravity -10 over 2 seconds gives -20. Each
            // component widens only the side it points to, because a young particle is still near
            // its start.
            const Vector3f fall = Gravity(s) * (0.5f * L * L);
            for (int k = 0; k < 3; ++k)
                (fall[k] > 0.0f ? hi[k] : lo[k]) += fall[k];
            Vector3f extentLow, extentHigh;
            if (s.m_VelocityModule.GetEnabled())
            {
                s.m_VelocityModule.CalculateProceduralBounds(extentLow, extentHigh, st.localToWorld, L);
                lo += extentLow;
                hi += extentHigh;
            }
            if (s.m_ForceModule.GetEnabled())
            {
                s.m_ForceModule.CalculateProceduralBounds(extentLow, extentHigh, st.localToWorld, L);
                lo += extentLow;
                hi += extentHigh;
            }
        }
        else
        {
            // There is at least one particle here, so the first can open the box and the loop
            // widens it.
            lo = hi = ps.position[0];
            const bool stretched = ParticleSystemPipeline::RenderModeOf(s) == 1;
            float velocityScale = 0.0f, lengthScale = 0.0f;
            if (stretched)
                if (Component* renderer = RendererOf(s))
                    if (auto getStretchScales = PARTICLE_UPPER_SERVICE(getStretchScales))
                        getStretchScales(*renderer, &velocityScale, &lengthScale);
            for (std::size_t i = 0; i < count; ++i)
            {
                const Vector3f& p = ps.position[i];
                lo = Min(lo, p);
                hi = Max(hi, p);
                if (stretched)
                {
                    const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
                    const float speed2 = SqrMagnitude(v);
                    if (speed2 > 0.00001f)
                    {
                        // A stretched billboard trails behind its particle, so the tail end must
                        // be inside the box too. At speed 10, with velocity scale 0.1, length
                        // scale 2 and size 0.5, the tail lies 10 * (0.1 + 0.1) = 2 units back. The
                        // speed test above keeps the division away from zero.
                        const Vector3f tail = p - v * (velocityScale + lengthScale * ps.size[i] / std::sqrt(speed2));
                        lo = Min(lo, tail);
                        hi = Max(hi, tail);
                    }
                }
            }
        }
        // The box is widened for the size of the particles, as positions alone cover only their
        // centres. A largest size of 2 gives 1.42 on each side, before the size modules' largest
        // factors are applied; the margin is never less than maxSize.
        float margin = 0.71f * std::max(sizeHigh, 0.0f);
        if (s.m_SizeModule.GetEnabled())
            margin *= s.m_SizeModule.GetMaxFactor();
        if (s.m_SizeBySpeedModule.GetEnabled())
            margin *= s.m_SizeBySpeedModule.GetMaxFactor();
        margin = std::max(st.maxSize, margin);
        const Vector3f grow(margin, margin, margin);
        st.minBounds = lo - grow;
        st.maxBounds = hi + grow;
    }

    // --- The frame ---

    static JobScheduler* Scheduler()
    {
        // An override set through SetJobSchedulerOverride comes first; setting it to null brings
        // back the engine's scheduler.
        PipelineState& pipeline = Pipeline();
        return pipeline.schedulerOverride != nullptr ? pipeline.schedulerOverride : GetJobScheduler();
    }

    static void BudgetPass(dynamic_array<ParticleSystem*>& systems)
    {
        QualitySettings* quality = GetQualitySettings();
        // Without quality settings the budget is 4 rays, shared by all systems that use the cache.
        const int budget = quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 4;
        int sharing = 0;
        for (ParticleSystem* s : systems)
        {
            const int q = s->m_CollisionModule.GetQuality();
            if (q != s->m_CollisionQualitySeen)
            {
                // Quality 2 takes part in one frame out of five: the countdown runs 4, 3, 2, 1, 0,
                // and only at 0 are rays given. The counters are set anew only when the quality
                // changes, so an ongoing count is not disturbed.
                s->m_CollisionSkipFrames = s->m_CollisionSkipCountdown = q == 2 ? 4 : 0;
                s->m_CollisionQualitySeen = q;
            }
            s->m_RaycastBudget = 0;
        }
        const auto takesPart = [](ParticleSystem* s) {
            // The countdowns are not changed until the last loop, so each pass below gets the same
            // answer for a system.
            return s->IsActive() && s->m_CollisionModule.GetEnabled() && s->m_CollisionModule.GetType() == kCollisionWorld &&
                   s->m_CollisionSkipCountdown == 0;
        };
        for (ParticleSystem* s : systems)
            if (takesPart(s))
            {
                // Quality 0 sends a ray for every particle and takes nothing from the shared
                // budget.
                if (s->m_CollisionModule.GetQuality() == 0)
                    s->m_RaycastBudget = s->GetParticleCount();
                else
                    ++sharing;
            }
        if (sharing > 0)
        {
            // First an equal share each, limited to what a system can use. With a budget of 100
            // and systems of 10, 50 and 200 particles the share is 33, so they get 10, 33 and 33,
            // and 24 rays are left.
            const int share = budget / sharing;
            int left = budget;
            for (ParticleSystem* s : systems)
                if (takesPart(s) && s->m_CollisionModule.GetQuality() != 0)
                {
                    s->m_RaycastBudget = std::min(std::max(share, 0), s->GetParticleCount());
                    left = std::max(left - s->m_RaycastBudget, 0);
                }
            for (ParticleSystem* s : systems)
                if (takesPart(s) && s->m_CollisionModule.GetQuality() != 0)
                {
                    // The rest goes to those who can use it, in list order. In the same example
                    // the second system takes 17 and the third the last 7, which makes 10, 50 and
                    // 40.
                    const int extra = std::min(s->GetParticleCount() - s->m_RaycastBudget, left);
                    s->m_RaycastBudget += extra;
                    left -= extra;
                }
        }
        for (ParticleSystem* s : systems)
        {
            if (s->m_CollisionSkipCountdown > 0)
                --s->m_CollisionSkipCountdown;
            else
                s->m_CollisionSkipCountdown = s->m_CollisionSkipFrames;
        }
    }

    // Runs one group's systems as jobs; a group that cannot be had updates them inline.
    static int RunGroup(dynamic_array<ParticleSystem*>& systems, bool withBudget, bool wait)
    {
        int count = 0;
        // A system belongs to the group with budget when it was given rays and to the other group
        // when it was not, so the two calls in BeginUpdateAll cover each system exactly once.
        for (ParticleSystem* s : systems)
            count += (s->m_RaycastBudget > 0) == withBudget ? 1 : 0;
        if (count == 0)
            return -1;
        JobScheduler* scheduler = Scheduler();
        const int group = scheduler != nullptr ? scheduler->BeginGroup(count) : -1;
        for (ParticleSystem* s : systems)
        {
            if ((s->m_RaycastBudget > 0) != withBudget)
                continue;
            // A system whose job cannot be handed over is updated right here, so none misses its
            // step in the frame.
            if (group < 0 || !scheduler->SubmitJob(group, &UpdateJobEntry, s, nullptr))
                RunJob(*s);
        }
        if (group >= 0 && wait)
        {
            scheduler->WaitForGroup(group);
            return -1;
        }
        // Still running if it is not -1: the caller has to wait for it before it touches these
        // systems.
        return group;
    }

    static void* UpdateJobEntry(void* data)
    {
        RunJob(*static_cast<ParticleSystem*>(data));
        return nullptr;
    }

    static void BeginUpdateAll()
    {
        PipelineState& pipeline = Pipeline();
        // If the previous frame's jobs were never waited for, they are finished first, because the
        // preparation below writes to the same systems.
        if (pipeline.jobsRunning)
            SyncJobs();
        TimeManager* time = GetTimeManager();
        const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
        pipeline.frameDeltaTime = dt;
        if (!(dt >= kMinFrameDeltaTime))
            return;
        dynamic_array<ParticleSystem*>& systems = pipeline.systems;
        for (std::size_t i = 0; i < systems.size();)
        {
            // The index stays where it is after a removal, because RemoveFromList moves the last
            // system into the freed place.
            ParticleSystem* s = systems[i];
            if (!s->IsActive())
            {
                s->RemoveFromList();
                continue;
            }
            // Simulate turns this off for its own run, so it is set again for every frame. With
            // jobs running side by side, sub-emission must go through the command queue.
            s->m_State.recordSubEmitters = true;
            PrepareUpdate(*s, dt);
            ++i;
        }
        pipeline.jobsRunning = true;
        BudgetPass(systems);
        for (ParticleSystem* s : systems)
            s->m_JobDeltaTime = dt;
        // The job lists are fixed before any job starts: a job never changes the list.
        RunGroup(systems, true, true);
        // The systems with rays were waited for above, so their world raycasts end before the
        // frame goes on. The others keep running in the background until SyncJobs.
        pipeline.groupB = RunGroup(systems, false, false);
    }

    static void SyncJobs()
    {
        PipelineState& pipeline = Pipeline();
        if (!pipeline.jobsRunning)
            return;
        if (pipeline.groupB >= 0)
        {
            // From here on no job is using a system, so the main thread may change them, including
            // those that receive particles from others.
            Scheduler()->WaitForGroup(pipeline.groupB);
            pipeline.groupB = -1;
        }
        // Cleared before the finish: nothing it calls may wait again.
        pipeline.jobsRunning = false;
        if (!(pipeline.frameDeltaTime >= kMinFrameDeltaTime))
            return;
        // Goes by index because a hand-off can wake a target and append it to the list while this
        // loop runs. Such a target is then reached by the same loop.
        for (std::size_t i = 0; i < pipeline.systems.size(); ++i)
            FinishUpdate(*pipeline.systems[i]);
    }

    // One "OnParticleCollision" pair per body the system's particles hit in the frame: to the
    // system's game object naming the body's, and to the body's naming the system's. A body
    // destroyed since the hit is skipped.
    static void SendCollisionMessages(ParticleSystem& s)
    {
        ParticleCollisionEvents& events = s.m_Particles.collisionEvents;
        // The swap hands the finished events over for reading. They are then copied, because the
        // message handlers may change or destroy the system that owns the buffers.
        events.SwapBuffers();
        dynamic_array<ParticleCollisionEvent> filled(kMemTempAlloc);
        filled.assign(events.GetFilledBuffer().begin(), events.GetFilledBuffer().end());
        std::sort(filled.begin(), filled.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
            return a.colliderInstanceID < b.colliderInstanceID;
        });
        for (std::size_t i = 0; i < filled.size(); ++i)
        {
            // After sorting, the hits on one body stand together and only the first sends: bodies
            // 3, 3 and 7 lead to two pairs of messages.
            if (i > 0 && filled[i].colliderInstanceID == filled[i - 1].colliderInstanceID)
                continue;
            // A message handler may destroy the system itself.
            if (!SendParticleCollisionPair(s, filled[i].colliderInstanceID))
                return;
        }
    }

    static void EndUpdateAll()
    {
        // Waits and finishes first, since the events and particle counts read below are the
        // results of the jobs.
        SyncJobs();
        dynamic_array<ParticleSystem*>& systems = Pipeline().systems;
        // Messages run scripts, which may change the list: collect the senders first.
        dynamic_array<PPtr<ParticleSystem>> senders(kMemTempAlloc);
        for (ParticleSystem* s : systems)
            if (s->m_CollisionModule.GetEnabled() && s->m_CollisionModule.GetCollisionMessages())
                senders.push_back(PPtr<ParticleSystem>(s));
        // Each sender is looked up again, so a system destroyed by an earlier handler is skipped.
        for (const PPtr<ParticleSystem>& sender : senders)
            if (ParticleSystem* s = sender.GetObjectIfLoaded())
                SendCollisionMessages(*s);
        for (std::size_t i = 0; i < systems.size();)
        {
            ParticleSystem* s = systems[i];
            // An empty system that may no longer emit is done and leaves the list. If it is a
            // sub-emitter, EmitFromCommand lists it again when new particles arrive.
            if (s->m_Particles.array_size() == 0 && s->m_State.playing && s->m_State.stopEmitting)
            {
                s->m_State.playing = false;
                s->RemoveFromList();
                continue;
            }
            ++i;
        }
    }
};


// --- The component's side of the pipeline ---

void ParticleSystemPipeline::EmitParticles(ParticleSystem& system, ParticleSystemParticles& ps, float time, float dt, int rateCount, int count,
                                           int stepsLeft)
{
    ParticleSystemFrame::EmitParticles(system, ps, time, dt, rateCount, count, stepsLeft);
}

void ParticleSystemPipeline::KillParticle(ParticleSystem& system, ParticleSystemParticles& ps, std::size_t index, std::size_t& count)
{
    ParticleSystemFrame::KillParticle(system, ps, index, count);
}

int ParticleSystemPipeline::RenderModeOf(const ParticleSystem& system)
{
    Component* renderer = RendererOf(system);
    // Without a renderer, or while its service is not bound, the mode is 0, the billboard.
    if (renderer == nullptr)
        return 0;
    auto getRenderMode = PARTICLE_UPPER_SERVICE(getRenderMode);
    return getRenderMode != nullptr ? getRenderMode(*renderer) : 0;
}

void ParticleSystem::Update(ParticleSystem& system, ParticleSystemParticles& ps, float dt, bool useFixedStep, bool procedural, int raycastBudget)
{
    ParticleSystemFrame::Update(system, ps, dt, useFixedStep, procedural, raycastBudget);
}

void ParticleSystem::UpdateBounds(ParticleSystem& system) { ParticleSystemFrame::UpdateBounds(system); }
void ParticleSystem::Simulate(double t) { ParticleSystemFrame::Simulate(*this, t); }
void ParticleSystem::BeginUpdateAll() { ParticleSystemFrame::BeginUpdateAll(); }
void ParticleSystem::EndUpdateAll() { ParticleSystemFrame::EndUpdateAll(); }
void ParticleSystem::SyncJobs() { ParticleSystemFrame::SyncJobs(); }
bool ParticleSystem::AreJobsRunning() { return Pipeline().jobsRunning; }
int ParticleSystem::GetListedCount() { return int(Pipeline().systems.size()); }
ParticleSystem* ParticleSystem::GetListed(int index)
{
    dynamic_array<ParticleSystem*>& systems = Pipeline().systems;
    // An index outside the list gives null, negative ones included.
    return index >= 0 && std::size_t(index) < systems.size() ? systems[std::size_t(index)] : nullptr;
}
void ParticleSystem::SetJobSchedulerOverride(JobScheduler* scheduler) { Pipeline().schedulerOverride = scheduler; }

void ParticleSystem::AddToList()
{
    // A stored index of 0 or more means the system is already listed, so a second call adds
    // nothing and the list holds no system twice.
    if (m_SystemIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& systems = Pipeline().systems;
    m_SystemIndex = std::int32_t(systems.size());
    systems.push_back(this);
}

void ParticleSystem::RemoveFromList()
{
    if (m_SystemIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& systems = Pipeline().systems;
    const std::size_t index = std::size_t(m_SystemIndex);
    // The last system takes the freed place, so removal does not shift the rest but does change
    // the order: A, B, C without A becomes C, B. Loops that remove while they run must look at the
    // same index again.
    systems[index] = systems.back();
    systems[index]->m_SystemIndex = std::int32_t(index);
    systems.pop_back();
    // Set last, because when the removed system is itself the last one, the update of the moved
    // index above has just written to this same field.
    m_SystemIndex = -1;
}

float ParticleSystem::GetLongestLifetimeThroughSubEmitters() const
{
    // Depth first through the sub-emitter chains; a system already on the path is not entered
    // again, so a cycle (A → B → A) ends.
    struct Walk
    {
        const ParticleSystem* path[64];
        int depth = 0;
        float Longest(const ParticleSystem& system)
        {
            float lo, hi;
            system.m_InitialModule.GetLifeTimeCurve().GetRange(lo, hi);
            const float own = std::max(hi, 0.0f);
            // The path has 64 places; at that depth the walk goes no further and counts only the
            // system's own lifetime.
            if (!system.m_SubModule.GetEnabled() || depth >= 64)
                return own;
            path[depth++] = &system;
            ParticleSystem* targets[SubModule::kMaxSubEmitters];
            const int count = system.m_SubModule.GetAllSubEmitters(targets);
            float longest = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                if (std::find(path, path + depth, targets[i]) != path + depth)
                    continue;
                // Only the longest branch counts, as the branches live side by side.
                longest = std::max(longest, Longest(*targets[i]));
            }
            // Taken off the path again, so another branch may still pass through this system; only
            // a repeat along one chain is refused.
            --depth;
            // A sub-emitter may start as late as its parent's death, so the lifetimes along a
            // chain add up. A system of 2 seconds with targets of 3 and 1 seconds gives 5.
            return own + longest;
        }
    };
    // Without sub-emitters the result is 0, and Simulate then falls back on the system's own
    // longest lifetime.
    if (!m_SubModule.GetEnabled())
        return 0.0f;
    Walk walk;
    return walk.Longest(*this);
}

int SubModule::GetSubEmitters(int kind, ParticleSystem* out[kSlotsPerKind]) const
{
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int count = 0;
    // Empty slots are closed up, so a place in the output is not a slot number. PrepareSubEmitters
    // and the hand-off both rely on this same order to mean the same target.
    for (int slot = 0; slot < kSlotsPerKind; ++slot)
        if (ParticleSystem* target = m_Slots[kind][slot])
            out[count++] = target;
    return count;
}

int SubModule::GetAllSubEmitters(ParticleSystem* out[kMaxSubEmitters]) const
{
    int count = 0;
    // The kinds are written one after another without gaps. The same system appears more than once
    // if it sits in several slots.
    for (int kind = 0; kind < kSubEmitterKindCount; ++kind)
        count += GetSubEmitters(kind, out + count);
    return count;
}

int SubModule::GetSubEmitterCount(int kind) const
{
    ParticleSystem* targets[kSlotsPerKind];
    return GetSubEmitters(kind, targets);
}

void ParticleSystemBeginUpdateAll() { ParticleSystem::BeginUpdateAll(); }
void ParticleSystemEndUpdateAll() { ParticleSystem::EndUpdateAll(); }

namespace
{
    // A replacing level change updates every particle system once (begin and end) in its clean-up.
    const bool gParticleSystemUpdateLevelChangeStepRegistered = RegisterLevelChangeStep(kLevelChangeUpdateParticleSystems, [] {
        // Begin and end run back to back, so the jobs are over and the messages sent before the
        // level change goes on.
        ParticleSystemBeginUpdateAll();
        ParticleSystemEndUpdateAll();
    });
}

namespace
{
    // The particle jobs start before the scripts' LateUpdate and are waited for after the cloth.
    const bool gParticleSystemUpdatePlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopBeginParticleUpdate, &ParticleSystemBeginUpdateAll) &&
        RegisterPlayerLoopStep(kPlayerLoopEndParticleUpdate, &ParticleSystemEndUpdateAll);
}
