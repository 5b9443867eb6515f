#pragma once
// Rendering below the screen's resolution: the engine draws into the surface's target texture and
// at present the shell draws that texture over the whole screen, through an engine texture that
// stands for the shell's GL texture.

#include "Runtime/Utilities/EntryPoint.h"

#include <cstdint>

// Draws the GL texture `texture` (width x height) over the bound framebuffer of the system size,
// with the camera registry's window set to the system size meanwhile.
ORVEL_ENTRY_POINT(LowerResBlitTexture, void, BlitLowerResolutionTarget,
    (std::uint32_t texture, std::uint32_t width, std::uint32_t height, std::uint32_t systemWidth, std::uint32_t systemHeight));
