#pragma once
// GLSL ES text for the generated fixed-function programs of the ES 2.0 device: one vertex and one
// fragment shader computing exactly what a FixedFunctionState describes (vertex lighting with up
// to four lights, colour material, texture-coordinate transforms and generation, texture-stage
// combiners, fog and the alpha test). The texts are pure functions of the state; the program
// cache compiles each once.
//
// Every combiner word gives text that compiles: an operand without a meaning of its own takes the
// source with the swizzle of the part it is written into.

#include "Runtime/GfxDevice/FixedFunctionState.h"

#include <string>

std::string GenerateFixedFunctionVertexShader(const FixedFunctionState& state);
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionState& state);
