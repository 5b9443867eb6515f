#pragma once
// An ES 2.0 device installed on a square headless context, with identity matrices and the
// viewport over the whole surface, for the benchmarks that draw. ReadyDevice gives one shared
// fixture per type, or skips the benchmark without a context.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <memory>

struct HeadlessES20Device
{
    explicit HeadlessES20Device(int size)
    {
        context = std::make_unique<gltest::HeadlessGLContext>(2, size, size);
        if (!context->IsValid())
            return;
        ResetGraphicsCaps();
        GetGfxDeviceShellServices() = GfxDeviceShellServices();
        device = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
        if (device == nullptr)
            return;
        InstallGfxDevice(device);
        device->SetViewport(0, 0, size, size);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetWorldMatrix(Matrix4x4f::identity);
    }
    ~HeadlessES20Device()
    {
        if (device != nullptr)
        {
            InstallGfxDevice(nullptr);
            ORVEL_DELETE(device, kMemGfxDevice);
        }
    }
    HeadlessES20Device(const HeadlessES20Device&) = delete;
    HeadlessES20Device& operator=(const HeadlessES20Device&) = delete;

    bool Ready() const { return device != nullptr; }

    std::unique_ptr<gltest::HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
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
