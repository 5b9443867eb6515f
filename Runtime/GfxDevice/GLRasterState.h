#pragma once
// Raster state as both GL devices send it: the cull mode and the depth bias of a description, each
// only when it differs from the device's shadow values (which it updates).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

void ApplyRasterStateGL(const GfxRasterState& desc, std::int32_t& culling, float& offsetFactor, float& offsetUnits);
