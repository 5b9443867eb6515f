#pragma once
// Near-equality checks the tests share: a vector's three components within a tolerance, and an
// 8-bit colour within a tolerance per channel (red, green and blue; alpha where the test names it).

#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Math/Vector3.h"

// Each component of `actual` within `tolerance` of `expected`; `what` names the check in a failure.
inline void ExpectVector3Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Red, green and blue of an 8-bit pixel (any type indexed by 0, 1, 2) each within `tolerance` of
// the given values.
template <typename Pixel>
bool ChannelsNear(const Pixel& p, int r, int g, int b, int tolerance)
{
    return std::abs(int(p[0]) - r) <= tolerance && std::abs(int(p[1]) - g) <= tolerance && std::abs(int(p[2]) - b) <= tolerance;
}

// The same with alpha too.
template <typename Pixel>
bool ChannelsNear(const Pixel& p, int r, int g, int b, int a, int tolerance)
{
    return ChannelsNear(p, r, g, b, tolerance) && std::abs(int(p[3]) - a) <= tolerance;
}
