/*
 * Turns a projection-like matrix into the eight corners of its frustum, cuts slices out of such a
 * corner set and fits a sphere around one. All steps share the corner order of kFrustumSigns, so
 * reordering that table would break the slicing and the choice of sphere points.
 */
#include "Runtime/Math/FrustumGeometry.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
const float kFrustumSigns[8][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
};

inline float Determinant(const float rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = rows[r][c];
    return float(m.GetDeterminant());
}
} // namespace

void GetFrustumCorners(const Matrix4x4f& m, Vector3f outCorners[8])
{
    const float* e = m.m_Data;
    for (int i = 0; i < 8; ++i)
    {
        const float sx = kFrustumSigns[i][0], sy = kFrustumSigns[i][1], sz = kFrustumSigns[i][2];
        // Elements 3, 7, 11 and 15 form the bottom row of the column-by-column matrix, which
        // yields the divisor for the perspective divide.
        const float w = sx * e[3] + sy * e[7] + sz * e[11] + e[15];
        if (std::fabs(w) > 1.0e-7f)
        {
            const float invW = 1.0f / w;
            outCorners[i] = Vector3f(sx * e[0] + sy * e[4] + sz * e[8] + e[12],
                                     sx * e[1] + sy * e[5] + sz * e[9] + e[13],
                                     sx * e[2] + sy * e[6] + sz * e[10] + e[14]) * invW;
        }
        else
        {
            outCorners[i] = Vector3f::zero;
        }
    }
}

void InterpolateFrustumCorners(const Vector3f corners[8], float a, float b, Vector3f outCorners[8])
{
    // Collected locally so that outCorners may be the same array as corners.
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        // With near z = 1, far z = 5, a = 0.25 and b = 0.5, the slice runs from z = 2 to z = 3.
        result[i] = corners[i] * (1.0f - a) + corners[i + 4] * a;
        result[i + 4] = corners[i] * (1.0f - b) + corners[i + 4] * b;
    }
    for (int i = 0; i < 8; ++i)
        outCorners[i] = result[i];
}

void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};

    // First try the sphere whose diameter is the far face's diagonal 5-7. It suffices for wide
    // frustums; otherwise edge 0-3 is tried, then the sphere through all four points.
    Vector3f center = (p[2] + p[3]) * 0.5f;
    float sqrRadius = SqrMagnitude(p[2] - center);
    if (SqrMagnitude(p[0] - center) <= sqrRadius && SqrMagnitude(p[1] - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }

    center = (p[0] + p[1]) * 0.5f;
    sqrRadius = SqrMagnitude(p[0] - center);
    if (SqrMagnitude(p[2] - center) <= sqrRadius && SqrMagnitude(p[3] - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }

    SphereThroughFourPoints(p, outCenter, outRadius);
}

void SphereThroughFourPoints(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Cramer's rule for the sphere equation: rowsX, rowsY and rowsZ are rowsA with one coordinate
    // column replaced by the squared length.
    float rowsA[4][4], rowsX[4][4], rowsY[4][4], rowsZ[4][4], rowsC[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const float x = points[i].x, y = points[i].y, z = points[i].z;
        const float sqr = x * x + y * y + z * z;
        const float a[4] = {x, y, z, 1.0f};
        const float dx[4] = {sqr, y, z, 1.0f};
        const float dy[4] = {x, sqr, z, 1.0f};
        const float dz[4] = {x, y, sqr, 1.0f};
        const float c[4] = {sqr, x, y, z};
        for (int j = 0; j < 4; ++j)
        {
            rowsA[i][j] = a[j];
            rowsX[i][j] = dx[j];
            rowsY[i][j] = dy[j];
            rowsZ[i][j] = dz[j];
            rowsC[i][j] = c[j];
        }
    }
    const float a = Determinant(rowsA);
    const float dx = Determinant(rowsX);
    const float dy = Determinant(rowsY);
    const float dz = Determinant(rowsZ);
    const float c = Determinant(rowsC);

    outCenter = Vector3f(float(double(dx * 0.5f) / double(a)),
                         float(double(dy * 0.5f) / double(a)),
                         float(double(dz * 0.5f) / double(a)));
    // For (1,0,0), (0,1,0), (0,0,1) and (-1,0,0) the centre is 0 and c / a is -1, giving radius 1.
    outRadius = std::sqrt(SqrMagnitude(outCenter) - c / a);
}
