#pragma once

// Numeric constants shared by the math library.

constexpr float kPI = 3.14159265358979323846f;   // 3.1415927 in single precision
constexpr float kTwoPI = 2.0f * kPI;             // 6.2831855
constexpr float kHalfPI = 0.5f * kPI;
constexpr float kDeg2Rad = 0.017453294f;
constexpr float kRad2Deg = 57.295776f;

// Lengths below this count as zero wherever a vector operation guards against it.
constexpr float kVectorEpsilon = 0.00001f;
