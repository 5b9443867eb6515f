#pragma once

// Per-frame timing record: clock sums of the frame's phases, in ticks of the monotonic clock
// (nanoseconds here), and the number of fixed steps of the last frame. The sums grow until a
// frame is presented, which zeroes the record after the present. The player itself reads nothing
// here: the benchmarks and tests read the record from a present observer, before it is zeroed.

#include <cstdint>

struct PlayerFrameTimings
{
    std::uint64_t fixedBehaviourTime;   // the scripts' FixedUpdate pass, over the frame's fixed steps
    std::uint64_t physicsTime;          // the physics step, over the fixed steps
    std::uint64_t behaviourTime;        // the scripts' Update and LateUpdate passes
    std::uint64_t delayedCallTime;      // the timed delayed-call passes
    std::uint64_t skinningTime;         // skinning of the skinned meshes
    std::uint64_t animationTime;        // animation, in the fixed steps and in the frame
    std::uint64_t renderTime;           // rendering, end-of-frame delayed calls, end of frame, presentation
    std::int32_t fixedStepCount;        // fixed steps of the frame (stored, not summed)
};

const PlayerFrameTimings& GetPlayerFrameTimings();
// Zeroes every field (done when a frame is presented).
void ResetPlayerFrameTimings();
// The monotonic clock the sums are measured with.
std::uint64_t GetPlayerFrameTimingTicks();
// The loop's two particle steps (starting the particle jobs and finishing them, with the wait for
// them), summed in the same ticks since start and never zeroed: frame profiles read differences.
// Kept apart from the record, whose fields are fixed.
std::uint64_t GetPlayerParticleStepTicks();
