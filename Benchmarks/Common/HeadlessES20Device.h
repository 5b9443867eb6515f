#pragma once
// An ES 2.0 device installed on a square headless context, with identity matrices and the
// viewport over the whole surface, for the benchmarks that draw. ReadyDevice gives one shared
// fixture per type, or skips the benchmark without a context.

#include "Tests/Common/HeadlessDevice.h"

#include <benchmark/benchmark.h>

struct HeadlessES20Device : HeadlessDevice
{
    explicit HeadlessES20Device(int size)
    {
        if (Start(size, size))
            ResetTransforms();
    }
};

template<class Fixture>
Fixture* ReadyDevice(benchmark::State& state)
{
    static Fixture fixture;
    if (fixture.Ready())
        return &fixture;
    state.SkipWithError("no headless OpenGL ES 2.0 context");
    return nullptr;
}
