#pragma once
// The engine's ES 2.0 device on a headless context, brought up as the tests, probes, fuzz targets
// and benchmarks that draw need it: a surfaceless context of the size asked for with its own
// framebuffer bound, the process-wide graphics state put back to its program-start value, the
// device created and installed. Stop (and the destructor) undoes it in the reverse order.
//
// Start and Stop are separate from construction so that a test fixture can hold one as a member
// and bring it up in its SetUp, after the engine's classes; a fixture that lets its tests swap the
// context or the device (a lost context, a recording device) hands them the two members, which
// Stop then deletes, whatever they hold by then.
//
// Header-only, without the test framework, so the benchmarks and fuzz targets can use it too.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <memory>

namespace gltest
{
// Puts every process-wide piece of graphics state back to its program-start value.
inline void ResetGraphicsGlobals()
{
    ResetGraphicsCaps();
    SetGLCapsProbeOverrides(nullptr);
    SetGLExtensionStringOverride(nullptr);
    SetGLProcAddressLookup(nullptr);
    ForgetRenderTargetStateGLES20();
    GetGfxDeviceShellServices() = GfxDeviceShellServices();
    InstallGfxDevice(nullptr);
}
} // namespace gltest

class HeadlessDevice
{
public:
    HeadlessDevice() = default;
    ~HeadlessDevice() { Stop(); }
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    // Brings the context and the device up (after stopping what an earlier call brought up);
    // false without a valid context (then `context` is null) or when the device could not be made.
    bool Start(int width, int height)
    {
        Stop();
        context = std::make_unique<gltest::HeadlessGLContext>(2, width, height);
        if (!context->IsValid())
        {
            context.reset();
            return false;
        }
        gltest::ResetGraphicsGlobals();
        device = static_cast<GfxDeviceGLES20*>(NewGfxDeviceGLES20());
        if (device == nullptr)
            return false;
        InstallGfxDevice(device);
        return true;
    }

    // The device uninstalled and deleted, the graphics state put back, the context ended.
    void Stop()
    {
        if (device == nullptr && context == nullptr)
            return;
        if (device != nullptr)
        {
            InstallGfxDevice(nullptr);
            ORVEL_DELETE(device, kMemGfxDevice);
            device = nullptr;
        }
        gltest::ResetGraphicsGlobals();
        context.reset();
    }

    bool Ready() const { return device != nullptr; }

    // The viewport over the whole surface and identity projection, view and world matrices.
    void ResetTransforms()
    {
        device->SetViewport(0, 0, context->Width(), context->Height());
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetWorldMatrix(Matrix4x4f::identity);
    }

    std::unique_ptr<gltest::HeadlessGLContext> context;
    GfxDeviceGLES20* device = nullptr;
};
