#pragma once
// Raster state as both GL devices send it: the cull mode and the depth bias of a description, each
// only when it differs from the device's shadow values (which it updates); likewise the colour
// write mask and depth writes of the blend and depth state.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

void ApplyRasterStateGL(const GfxRasterState& desc, std::int32_t& culling, float& offsetFactor, float& offsetUnits);

// The colour write mask (ColorWriteMask bits) when it differs from the shadow.
void ApplyColorMaskGL(std::int32_t mask, std::int32_t& colorWriteMask);

// Depth writes on or off when they differ from the shadow (GL_TRUE or GL_FALSE, -1: unknown).
void ApplyDepthWriteGL(bool on, std::int32_t& depthWrite);
