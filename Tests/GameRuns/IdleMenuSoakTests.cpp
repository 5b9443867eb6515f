// The game's main menu left idling, headless, on the virtual display (which steps without waiting,
// so the run draws the same frames however busy the machine is): the player's own run in a child
// of this program, read from inside the engine once the menu has settled. Round after round the
// menu's showcase makes a critter, bursts it and takes it away; nothing of a round may stay behind
// it, neither objects nor the memory of the allocators that hold them (a broken piece left per
// burst, a private face mesh left per critter, ...).

#include "TestPaths.h"

#define ORVEL_SOAK_ENGINE_FIGURES 1

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "Tests/Common/ResidentMemorySoak.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
    // Virtual seconds (the run draws 30 frames each): the menu's first round starts within six
    // seconds of its showing; a round (rise, stare, work-up, burst, pause) lasts about twenty, so
    // each half of the measured time sees two or three.
    const double kSettle = 20.0;
    const double kMeasured = 100.0;
    const double kInterval = 1.0;

    // The most of a class's objects in the samples of [from, to) seconds.
    long long MostObjects(const EngineMemorySoak& soak, const std::string& name, double from, double to)
    {
        long long most = 0;
        for (const EngineMemorySample& sample : soak.samples)
            if (sample.seconds >= from && sample.seconds < to)
            {
                const auto it = sample.objects.find(name);
                most = std::max(most, it != sample.objects.end() ? it->second : 0);
            }
        return most;
    }

    // The fewest bytes an allocator held in the samples of [from, to) seconds (0 without samples).
    long long LeastBytes(const EngineMemorySoak& soak, const std::string& name, double from, double to)
    {
        long long least = -1;
        for (const EngineMemorySample& sample : soak.samples)
            if (sample.seconds >= from && sample.seconds < to)
            {
                const auto it = sample.bytes.find(name);
                const long long bytes = it != sample.bytes.end() ? it->second : 0;
                least = least < 0 ? bytes : std::min(least, bytes);
            }
        return std::max(least, 0LL);
    }
}

TEST(IdleMenuSoak, RoundAfterRoundTheShowcaseLeavesNoObjectAndNoAllocatorGrows)
{
    TemporaryFolder home;
    const EngineMemorySoak soak = SoakPlayerRunInChild(ORVEL_GAME_BUNDLE, home / "Home", false, kSettle, kMeasured, kInterval, 300.0);
    ASSERT_EQ(soak.status, 0) << soak.printed;
    ASSERT_GE(soak.samples.size(), std::size_t(kMeasured / kInterval)) << soak.printed;
    const double firstHalfEnd = kSettle + kMeasured / 2;
    const double end = kSettle + kMeasured + 1;
    // Each class: the most objects alive in the second half of the measured time against the first
    // (a round's objects come and go within twenty seconds, so each half sees its peak).
    std::set<std::string> classes;
    for (const EngineMemorySample& sample : soak.samples)
        for (const auto& figure : sample.objects)
            classes.insert(figure.first);
    std::ostringstream grown;
    for (const std::string& name : classes)
    {
        const long long before = MostObjects(soak, name, kSettle, firstHalfEnd);
        const long long after = MostObjects(soak, name, firstHalfEnd, end);
        if (after > before)
            grown << " " << name << " " << before << " -> " << after;
    }
    EXPECT_EQ(grown.str(), "") << "classes with more objects alive in the second half of the idle menu's time than in the first";
    // The allocators that hold the showcase's objects and their meshes: the floor of the second
    // half (the least held, between rounds) against the first's. On the virtual display the
    // rounds repeat byte for byte, but a sample can fall on another thread's passing allocation
    // (a peak 6 KB higher once in a few runs on a loaded machine), which a floor does not see;
    // what a round leaves behind raises the floor: a critter's face mesh some 3 KB of ALLOC_GFX,
    // a burst's broken piece some 10 KB of ALLOC_GAMEOBJECT.
    for (const char* allocator : { "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_DEFAULT" })
    {
        const long long before = LeastBytes(soak, allocator, kSettle, firstHalfEnd);
        const long long after = LeastBytes(soak, allocator, firstHalfEnd, end);
        EXPECT_GT(before, 0) << allocator;
        EXPECT_LE(after - before, 4 * 1024) << allocator << ": " << before << " -> " << after << " bytes at its floor";
    }
}
