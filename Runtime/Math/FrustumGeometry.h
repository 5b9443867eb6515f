#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Frustum corners are in this order (signs of x, y, z in clip space): 0 (-,-,-), 1 (+,-,-),
// 2 (+,+,-), 3 (-,+,-), 4 (-,-,+), 5 (+,-,+), 6 (+,+,+), 7 (-,+,+). Corners 0-3 are the near
// face, 4-7 the far face, and corner i + 4 lies behind corner i.

// The clip cube's corners through m with the perspective divide; a corner whose |w| is not
// above 1e-7 comes back as (0, 0, 0). With the inverse view-projection this gives the world-space
// corners of a camera's frustum.
void GetFrustumCorners(const Matrix4x4f& m, Vector3f outCorners[8]);
// The slice between the fractions a and b of the way from the near face to the far face.
void InterpolateFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f outCorners[8]);
// A sphere enclosing a frustum, from its corners 0, 3, 5 and 7.
void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points; four coplanar points give a non-finite result.
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
