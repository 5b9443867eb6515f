#pragma once

// Selection of the four-lane single-precision vector unit for the math kernels. On x86_64 this
// is SSE2 (always present); elsewhere the kernels fall back to their scalar forms, which follow
// the same summation order and give the same results.

#if defined(__SSE2__) || defined(_M_X64)
#define ORVEL_VECTOR_UNIT_SSE2 1
#include <emmintrin.h>
#else
#define ORVEL_VECTOR_UNIT_SSE2 0
#endif

// Scalar forms must stay scalar: the compiler is asked not to turn their loops into packed code,
// so that they remain a true reference for the vector forms and a fair baseline. Wrap the
// scalar section of a file in ORVEL_BEGIN_SCALAR_SECTION / ORVEL_END_SCALAR_SECTION.
#if defined(__GNUC__) && !defined(__clang__)
#define ORVEL_BEGIN_SCALAR_SECTION \
    _Pragma("GCC push_options") \
    _Pragma("GCC optimize(\"no-tree-vectorize\", \"no-tree-loop-vectorize\", \"no-tree-slp-vectorize\")")
#define ORVEL_END_SCALAR_SECTION _Pragma("GCC pop_options")
#else
#define ORVEL_BEGIN_SCALAR_SECTION
#define ORVEL_END_SCALAR_SECTION
#endif

// The kernels' small helpers must be inlined into the loops that use them (the blend of a
// vertex's bone matrices returned through memory costs more than the blend itself).
#if defined(__GNUC__)
#define ORVEL_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define ORVEL_KERNEL_INLINE inline
#endif
