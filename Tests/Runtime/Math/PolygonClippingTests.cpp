#include "Runtime/Math/PolygonClipping.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/FrustumGeometry.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
const Plane kKeepPositiveX(1, 0, 0, 0);
} // namespace

TEST(FrustumGeometry, CornersOfAMatrix)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f::identity, corners);
    const Vector3f expected[8] = {
        Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
        Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1),
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], corners[i]) << i;

    // The inverse of a projection gives the view-space frustum: near corners at z = -near.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    GetFrustumCorners(inverse, corners);
    ExpectVector3Near(Vector3f(-1, -1, -1), corners[0], 1e-4f);
    ExpectVector3Near(Vector3f(10, 10, -10), corners[6], 1e-3f);

    // A corner whose w is 0 comes back as the origin.
    Matrix4x4f flat = Matrix4x4f::identity;
    flat[15] = 0.0f;
    flat[11] = 1.0f;
    flat[3] = 1.0f;       // w = x + z: zero for the corners with x = -z
    GetFrustumCorners(flat, corners);
    EXPECT_EQ(Vector3f(0, 0, 0), corners[1]);    // (+, -, -): w = 1 - 1
    EXPECT_NE(Vector3f(0, 0, 0), corners[0]);
}

TEST(FrustumGeometry, SlicesAndBoundingSpheres)
{
    Vector3f cube[8];
    GetFrustumCorners(Matrix4x4f::identity, cube);
    Vector3f slice[8];
    InterpolateFrustumCorners(cube, 0.25f, 0.75f, slice);
    EXPECT_EQ(Vector3f(-1, -1, -0.5f), slice[0]);
    EXPECT_EQ(Vector3f(-1, -1, 0.5f), slice[4]);

    // The cube rejects both quick candidates and takes the sphere through four corners.
    Vector3f center;
    float radius;
    FrustumBoundingSphere(cube, center, radius);
    ExpectVector3Near(Vector3f(0, 0, 0), center);
    EXPECT_NEAR(std::sqrt(3.0f), radius, 1e-5f);

    // A long thin frustum: the far-corner candidate already holds the near corners.
    Vector3f thin[8];
    for (int i = 0; i < 8; ++i)
        thin[i] = Vector3f(cube[i].x * (i < 4 ? 0.1f : 5.0f), cube[i].y * (i < 4 ? 0.1f : 5.0f), i < 4 ? -1.0f : -2.0f);
    FrustumBoundingSphere(thin, center, radius);
    ExpectVector3Near((thin[5] + thin[7]) * 0.5f, center);
    EXPECT_NEAR(Magnitude(thin[5] - center), radius, 1e-5f);

    const Vector3f points[4] = {Vector3f(3, 0, 0), Vector3f(-1, 0, 0), Vector3f(1, 2, 0), Vector3f(1, 0, 2)};
    SphereThroughFourPoints(points, center, radius);
    ExpectVector3Near(Vector3f(1, 0, 0), center);
    EXPECT_NEAR(2.0f, radius, 1e-5f);
}

TEST(PolygonClipping, ClipAgainstPlane)
{
    std::uint8_t outCount = 99, capCount = 0;
    Vector3f out[8], cap[8];

    const Vector3f outside[3] = {Vector3f(-1, 0, 0), Vector3f(-2, 1, 0), Vector3f(-3, 0, 0)};
    EXPECT_FALSE(ClipPolygonAgainstPlane(3, outside, kKeepPositiveX, outCount, out, capCount, cap));
    EXPECT_EQ(0, outCount);
    EXPECT_EQ(0, capCount);

    // One vertex exactly on the plane: three copies of it, two of them crossing points.
    const Vector3f touching[3] = {Vector3f(0, 5, 0), Vector3f(-2, 1, 0), Vector3f(-3, 0, 0)};
    EXPECT_TRUE(ClipPolygonAgainstPlane(3, touching, kKeepPositiveX, outCount, out, capCount, cap));
    ASSERT_EQ(3, outCount);
    ASSERT_EQ(2, capCount);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0, 5, 0), out[i]);

    const Vector3f segment[2] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, segment, kKeepPositiveX, outCount, out, capCount, cap));
    EXPECT_EQ(0, outCount);

    // A square across the plane: the running cap list keeps collecting.
    capCount = 0;
    const Vector3f square[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    EXPECT_TRUE(ClipPolygonAgainstPlane(4, square, kKeepPositiveX, outCount, out, capCount, cap));
    const Vector3f expected[4] = {Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    ASSERT_EQ(4, outCount);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;
    ASSERT_EQ(2, capCount);
    EXPECT_EQ(Vector3f(0, -1, 0), cap[0]);
    EXPECT_EQ(Vector3f(0, 1, 0), cap[1]);
}

TEST(PolygonClipping, ProjectedBounds)
{
    const Vector3f triangle[3] = {Vector3f(-0.5f, -0.25f, 0), Vector3f(0.5f, -0.25f, 0), Vector3f(0.5f, 3.0f, 0.5f)};
    const std::uint8_t count = 3;

    // Everything behind the plane: only the final clamping of x and y happens.
    MinMaxAABB bounds(Vector3f(-5, -0.5f, -5), Vector3f(0.5f, 7, 7));
    EXPECT_TRUE(ProjectedBoundsOfClippedPolygons(triangle, &count, 1, Plane(0, 0, -1, -10), Matrix4x4f::identity, bounds));
    EXPECT_EQ(Vector3f(-1, -0.5f, -5), bounds.m_Min);
    EXPECT_EQ(Vector3f(0.5f, 1, 7), bounds.m_Max);

    // Clipped to x >= 0, then projected (identity) and clamped in x and y only.
    bounds.Init();
    EXPECT_TRUE(ProjectedBoundsOfClippedPolygons(triangle, &count, 1, kKeepPositiveX, Matrix4x4f::identity, bounds));
    EXPECT_EQ(Vector3f(0, -0.25f, 0), bounds.m_Min);
    EXPECT_EQ(Vector3f(0.5f, 1, 0.5f), bounds.m_Max);
}

TEST(PolygonClipping, ProjectedBoundsStopAtTheirBuffers)
{
    // 65 polygons, all but the first and the last clipped away: the last, the only one reaching
    // x = 0.9, is past the bound of 64.
    std::vector<Vector3f> vertices;
    std::vector<std::uint8_t> counts;
    for (int p = 0; p < 65; ++p)
    {
        const float x = p == 64 ? 0.9f : p == 0 ? 0.1f : -0.1f;
        vertices.insert(vertices.end(), {Vector3f(x, 0, 0), Vector3f(x, 0.1f, 0), Vector3f(x * 2, 0.1f, 0)});
        counts.push_back(3);
    }
    MinMaxAABB bounds;
    EXPECT_FALSE(ProjectedBoundsOfClippedPolygons(vertices.data(), counts.data(), 65, kKeepPositiveX, Matrix4x4f::identity, bounds));
    EXPECT_EQ(0.2f, bounds.m_Max.x);
    bounds.Init();
    EXPECT_TRUE(ProjectedBoundsOfClippedPolygons(vertices.data(), counts.data(), 64, kKeepPositiveX, Matrix4x4f::identity, bounds));
    EXPECT_EQ(0.2f, bounds.m_Max.x);

    // 128 surviving vertices fit; the quad that would bring them to 129 is not taken.
    vertices.clear();
    counts.clear();
    for (int p = 0; p < 42; ++p)
    {
        vertices.insert(vertices.end(), {Vector3f(0, 0, 0), Vector3f(0.1f, 0, 0), Vector3f(0, 0.1f, 0)});
        counts.push_back(3);
    }
    vertices.insert(vertices.end(), {Vector3f(0, 0, 0), Vector3f(0.1f, 0, 0)});
    vertices.insert(vertices.end(), {Vector3f(0.1f, 0.1f, 0), Vector3f(0.5f, -0.7f, 0), Vector3f(0, 0.1f, 0)});
    counts.push_back(5);   // 42 * 3 + 5 = 131 > 128
    bounds.Init();
    EXPECT_FALSE(ProjectedBoundsOfClippedPolygons(vertices.data(), counts.data(), 43, kKeepPositiveX, Matrix4x4f::identity, bounds));
    EXPECT_EQ(0.1f, bounds.m_Max.x);
    EXPECT_EQ(0.0f, bounds.m_Min.y);
    counts.back() = 2;     // 42 * 3 + 2: a degenerate polygon vanishes and nothing overflows
    bounds.Init();
    EXPECT_TRUE(ProjectedBoundsOfClippedPolygons(vertices.data(), counts.data(), 43, kKeepPositiveX, Matrix4x4f::identity, bounds));
}

TEST(PolygonClipping, ClipFrustumToBoxAndExtrude)
{
    Vector3f cube[8];
    GetFrustumCorners(Matrix4x4f::identity, cube);

    // Entirely outside the box: nothing.
    dynamic_array<Vector3f> out;
    EXPECT_TRUE(ClipFrustumToBoxAndExtrude(cube, Vector3f(0, 1, 0), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out));
    EXPECT_EQ(0u, out.size());

    // Entirely inside: the six quads' 24 vertices, each with the point where the ray against
    // the direction leaves the box (downwards to y = -2).
    const MinMaxAABB box(Vector3f(-2, -2, -2), Vector3f(2, 2, 2));
    EXPECT_TRUE(ClipFrustumToBoxAndExtrude(cube, Vector3f(0, 1, 0), box, out));
    ASSERT_EQ(48u, out.size());
    for (std::size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_EQ(Vector3f(out[i].x, -2, out[i].z), out[i + 1]);
        EXPECT_EQ(1.0f, std::fabs(out[i].y));
    }

    // Cut by the box's top at y = 0.5: survivors and the cap all lie at or below it, and the
    // cap face adds vertices on y = 0.5.
    out.clear();
    const MinMaxAABB lowBox(Vector3f(-2, -2, -2), Vector3f(2, 0.5f, 2));
    EXPECT_TRUE(ClipFrustumToBoxAndExtrude(cube, Vector3f(1, 1, 0), lowBox, out));
    ASSERT_FALSE(out.empty());
    int onCut = 0;
    for (const Vector3f& p : out)
    {
        EXPECT_LE(p.y, 0.5f);
        onCut += p.y == 0.5f;
    }
    EXPECT_GT(onCut, 4);
}
