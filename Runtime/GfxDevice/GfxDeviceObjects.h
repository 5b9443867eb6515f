#pragma once
// Render state objects handed out by a device: one per distinct description, owned by the device
// for its whole life. Callers keep the pointer and give it back at draw time.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    std::uint32_t glDepthFunc; // translated GL compare function
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
    // Translated GL values: front function, fail, depth-fail, pass; back function, fail, depth-fail, pass.
    std::uint32_t glValues[8];
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};
