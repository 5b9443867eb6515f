#pragma once
// The per-particle values a draw needs beyond the stored particle: the render colour and size
// after the colour and size modules, and the texture-sheet position. Made for one draw and freed
// at its end; element i belongs to particle i of the store being drawn.

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ParticleRenderData
{
    dynamic_array<ColorRGBA> colors;
    dynamic_array<float> sizes;
    // Sheet positions in [0, 1); empty unless the sheet module of some drawn system is enabled.
    dynamic_array<float> frames;

    bool HasFrames() const { return !frames.empty(); }
};
