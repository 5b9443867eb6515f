// A recreate request for the configuration a surface already has (no GL work) against a full
// rebuild of a 640 x 960 surface with a 384 x 576 target, on a headless OpenGL ES 2.0 context.
#include "Classes/Orvel/GlesHelper.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/UIView.h"

#include <benchmark/benchmark.h>

namespace
{
struct SurfaceFixture
{
    SurfaceFixture()
    {
        view.setContentScaleFactor(2);
        context = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
        if (!context)
            return;
        EAGLContext::setCurrentContext(context.get());
        QueryGLExtensions();
        surface = OrvelRenderingSurface();
        surface.layer = view.layer();
        surface.context = context.get();
        RecreateSurface(surface, request, 640, 960);
    }
    ~SurfaceFixture()
    {
        if (context)
            DestroyWholeSurface(surface);
        EAGLContext::setCurrentContext(nullptr);
    }

    UIView view{ CGRect{ {}, { 320, 480 } }, true };
    std::unique_ptr<EAGLContext> context;
    OrvelRenderingSurface surface = {};
    const SurfaceRequest request{ true, true, 0, 384, 576 };
};

// Runs `request` once per iteration on a built surface and reports the GL calls per request.
template <typename Request>
void MeasureSurfaceRequests(benchmark::State& state, Request request)
{
    SurfaceFixture fixture;
    if (!fixture.context)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    const std::uint64_t before = GetGLCallCount();
    for (auto _ : state)
        request(fixture);
    state.counters["GLCallsPerRequest"] =
        static_cast<double>(GetGLCallCount() - before) / static_cast<double>(state.iterations());
}

void BM_UnchangedSurfaceRecreate(benchmark::State& state)
{
    MeasureSurfaceRequests(state, [](SurfaceFixture& fixture) {
        benchmark::DoNotOptimize(RecreateSurface(fixture.surface, fixture.request, 640, 960));
    });
}
BENCHMARK(BM_UnchangedSurfaceRecreate);

void BM_FullSurfaceRebuild(benchmark::State& state)
{
    MeasureSurfaceRequests(state, [](SurfaceFixture& fixture) {
        DestroyWholeSurface(fixture.surface);
        RecreateSurface(fixture.surface, fixture.request, 640, 960);
        glFinish(); // the driver's work is part of a rebuild
    });
}
BENCHMARK(BM_FullSurfaceRebuild)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
