/*
 * Measures just-in-time compilation through callbacks of Mono's profiler interface and adds it up
 * in atomics, the main thread apart from the others. Begin and end meet through a depth and a
 * start time kept per thread, so threads need no lock between them. The done callback also passes
 * the method to an optional observer.
 */
#include "Runtime/Mono/ManagedCompileTimer.h"

#include <atomic>
#include <chrono>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Thread.h"

#include <mono/metadata/profiler.h>

namespace
{
    // The sums are separate relaxed atomics: a reader may see a method counted whose time is not
    // added yet.
    std::atomic<std::int64_t> gMainMethods{ 0 }, gMainNanoseconds{ 0 }, gOtherMethods{ 0 }, gOtherNanoseconds{ 0 };
    bool gInstalled = false;
    std::atomic<ManagedCompileObserver*> gMainThreadObserver{ nullptr };

    // A compilation can start another one (a wrapper the method needs); only the outermost one of
    // a thread is timed, so no time counts twice.
    thread_local int tDepth = 0;
    thread_local std::chrono::steady_clock::time_point tStart;

    void OnCompileBegin(MonoProfiler*, MonoMethod*)
    {
        if (tDepth++ == 0)
            tStart = std::chrono::steady_clock::now();
    }

    void OnCompileEnd()
    {
        // An end without a begin is ignored, so the depth never falls below zero. When A starts B,
        // the depth goes 1, 2, 1, 0: only A's end is counted, with B's time inside it.
        if (tDepth == 0 || --tDepth != 0)
            return;
        const std::int64_t elapsed =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - tStart).count();
        if (Thread::CurrentThreadIsMainThread())
        {
            gMainMethods.fetch_add(1, std::memory_order_relaxed);
            gMainNanoseconds.fetch_add(elapsed, std::memory_order_relaxed);
        }
        else
        {
            gOtherMethods.fetch_add(1, std::memory_order_relaxed);
            gOtherNanoseconds.fetch_add(elapsed, std::memory_order_relaxed);
        }
    }

    void OnCompileDone(MonoProfiler*, MonoMethod* method, MonoJitInfo*)
    {
        // The clock stops first, so the observer's work is not charged to an outermost
        // compilation.
        OnCompileEnd();
        if (ManagedCompileObserver* observer = gMainThreadObserver.load(std::memory_order_relaxed))
            if (Thread::CurrentThreadIsMainThread())
                observer(method);
    }
    void OnCompileFailed(MonoProfiler*, MonoMethod*) { OnCompileEnd(); }
}

void InstallManagedCompileTimer()
{
    if (gInstalled)
        return;
    // A second handle would run every callback twice and tell the observer of each method twice.
    gInstalled = true;
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_set_jit_begin_callback(handle, &OnCompileBegin);
    mono_profiler_set_jit_done_callback(handle, &OnCompileDone);
    mono_profiler_set_jit_failed_callback(handle, &OnCompileFailed);
}

ManagedCompileTotals GetManagedCompileTotals()
{
    ManagedCompileTotals totals;
    totals.mainThreadMethods = gMainMethods.load(std::memory_order_relaxed);
    totals.mainThreadSeconds = double(gMainNanoseconds.load(std::memory_order_relaxed)) * 1e-9;
    totals.otherThreadMethods = gOtherMethods.load(std::memory_order_relaxed);
    totals.otherThreadSeconds = double(gOtherNanoseconds.load(std::memory_order_relaxed)) * 1e-9;
    return totals;
}

void SetMainThreadCompileObserver(ManagedCompileObserver* observer)
{
    gMainThreadObserver.store(observer, std::memory_order_relaxed);
}
