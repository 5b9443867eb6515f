/*
 * Checks the box types and the intersection tests built on them, with numbers small enough to work
 * out by hand. A box comes either as a centre with half sizes or as two corners, and the tests pin
 * down where the two forms differ. Much of the rest is about borders: whether boxes, spheres and
 * planes that merely touch count as intersecting. Most of those checks share one constant box
 * around the origin.
 */
#include "Runtime/Math/AABB.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Common/NearMatchers.h"

namespace
{
// The second vector is the half size, so this box runs from -1 to 1 on each axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
} // namespace

// The two types number the same corners differently: AABB counts by bits, while MinMaxAABB walks
// around each z face. Index 2 is therefore (-x, +y) in one and (+x, +y) in the other, and code
// must not swap them.
TEST(AABB, CornerOrders)
{
    const AABB box(Vector3f(10, 20, 30), Vector3f(1, 2, 3));
    Vector3f v[8];
    box.GetVertices(v);
    EXPECT_EQ(Vector3f(9, 18, 27), v[0]);
    EXPECT_EQ(Vector3f(11, 18, 27), v[1]);   // bit 0: +x
    EXPECT_EQ(Vector3f(9, 22, 27), v[2]);    // bit 1: +y
    EXPECT_EQ(Vector3f(11, 22, 33), v[7]);

    const MinMaxAABB minMax(box);
    minMax.GetVertices(v);
    EXPECT_EQ(Vector3f(9, 18, 27), v[0]);
    EXPECT_EQ(Vector3f(11, 22, 27), v[2]);   // the frustum order
    EXPECT_EQ(Vector3f(9, 22, 27), v[3]);
    EXPECT_EQ(Vector3f(11, 18, 33), v[5]);
    EXPECT_EQ(Vector3f(9, 22, 33), v[7]);
}

TEST(AABB, EncapsulateAndMerge)
{
    AABB box = kUnitBox;
    // The box grows to x -1..3 and z -2..1, and both centre and half size follow from that.
    box.Encapsulate(Vector3f(3, 0, -2));
    EXPECT_EQ(Vector3f(1, 0, -0.5f), box.GetCenter());
    EXPECT_EQ(Vector3f(2, 1, 1.5f), box.GetExtent());

    // A default box is empty, and merging with it gives back the other box unchanged.
    const MinMaxAABB empty;
    EXPECT_FALSE(empty.IsValid());
    const MinMaxAABB valid(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    EXPECT_FALSE(MergeMinMaxAABB(empty, empty).IsValid());
    MinMaxAABB merged = MergeMinMaxAABB(empty, valid);
    EXPECT_EQ(valid.m_Min, merged.m_Min);
    EXPECT_EQ(valid.m_Max, merged.m_Max);
    // A box whose min is all +inf counts as empty even with a finite max.
    const MinMaxAABB halfEmpty(Vector3f::infinityVec, Vector3f(50, 50, 50));
    EXPECT_FALSE(halfEmpty.IsValid());
    // Were the half-empty box not skipped, its finite corner would stretch the maximum to 50.
    merged = MergeMinMaxAABB(valid, halfEmpty);
    EXPECT_EQ(valid.m_Max, merged.m_Max);
    // Corners given the wrong way round still merge to the enclosing box.
    merged = MergeMinMaxAABB(valid, MinMaxAABB(Vector3f(5, -1, 1), Vector3f(4, -2, 0)));
    // Both corners are folded into the minimum and the maximum, so it does not matter which one is
    // called min.
    EXPECT_EQ(Vector3f(0, -2, 0), merged.m_Min);
    EXPECT_EQ(Vector3f(5, 2, 3), merged.m_Max);
}

TEST(AABB, Transforms)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    const Quaternionf quarterZ = AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI);

    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 0, 0), quarterZ, Vector3f(1, 1, 2));
    const AABB moved = TransformAABB(box, m);
    // A quarter turn about z sends (x, y) to (-y, x): the centre (1, 0, 0) becomes (0, 1, 0) and
    // then moves by 10. The half sizes of x and y swap, and the z scale doubles 3 to 6.
    ExpectVector3Near(Vector3f(10, 1, 0), moved.m_Center);
    ExpectVector3Near(Vector3f(2, 1, 6), moved.m_Extent);
    const AABB slow = TransformAABBSlow(box, m);
    ExpectVector3Near(moved.m_Center, slow.m_Center);
    ExpectVector3Near(moved.m_Extent, slow.m_Extent);

    const AABB byRotation = TransformAABB(box, Vector3f(0, 0, 5), quarterZ);
    ExpectVector3Near(Vector3f(0, 1, 5), byRotation.m_Center);
    ExpectVector3Near(Vector3f(2, 1, 3), byRotation.m_Extent);
    // The way back restores the box here because a quarter turn keeps it aligned to the axes. At
    // other angles the enclosing box grows, and the inverse would return a larger one.
    const AABB back = InverseTransformAABB(byRotation, Vector3f(0, 0, 5), quarterZ);
    ExpectVector3Near(box.m_Center, back.m_Center);
    ExpectVector3Near(box.m_Extent, back.m_Extent);

    // In and out may be the same box.
    AABB inPlace = box;
    // The result must not be written before the input has been fully used.
    TransformAABB(inPlace, m, inPlace);
    ExpectVector3Near(moved.m_Center, inPlace.m_Center);
    ExpectVector3Near(moved.m_Extent, inPlace.m_Extent);
}

TEST(AABB, DistanceAndOverlap)
{
    EXPECT_EQ(0.0f, SqrDistancePointAABB(Vector3f(0.5f, -0.5f, 0.9f), kUnitBox));
    // The point is 3 outside in x and 4 outside in y, so 9 + 16 = 25.
    EXPECT_EQ(25.0f, SqrDistancePointAABB(Vector3f(4, -5, 0), kUnitBox));

    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    // The boxes share just the face x = 1, which counts for the plain test but not for the strict
    // one.
    EXPECT_TRUE(IntersectAABBAABB(kUnitBox, touching));
    EXPECT_FALSE(IntersectAABBAABBStrict(kUnitBox, touching));
    const AABB overlapping(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBAABBStrict(kUnitBox, overlapping));
    EXPECT_FALSE(IntersectAABBAABB(kUnitBox, AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1))));

    // A sphere whose surface just touches the box does not intersect it.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));
}

TEST(AABB, PlaneTests)
{
    // Planes keep the side their normal points to.
    const Plane keepBelowX2(-1, 0, 0, 2);      // x <= 2
    const Plane keepAboveX3(1, 0, 0, -3);      // x >= 3: the unit box is outside

    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &keepBelowX2, 1));
    // The corner farthest along the normal decides: 0 - 3 + 1 = -2 is below zero, so the whole box
    // is outside.
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &keepAboveX3, 1));
    // With no planes nothing can reject the box, and the null pointer is not read.
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, nullptr, 0));

    // Touching a plane from the outside (sum exactly 0) still counts as inside.
    const Plane touching(1, 0, 0, -1);         // x >= 1: the box's +x face lies on it
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &touching, 1));

    const Plane planes[3] = {keepBelowX2, keepAboveX3, touching};
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, planes, 3));
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, planes, 1));
    // Bit n of the mask switches on plane n: 0x5 tests planes 0 and 2, 0x2 just the rejecting
    // plane 1, and 0 tests none.
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x5));     // plane 1 skipped
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x2));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x0));

    Plane six[6] = {keepBelowX2, keepBelowX2, keepBelowX2, keepBelowX2, keepBelowX2, keepBelowX2};
    EXPECT_TRUE(IntersectAABBFrustum(kUnitBox, six));
    // Changing the last plane alone must turn the result, which shows that all six are looked at.
    six[5] = keepAboveX3;
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, six));

    // Spheres against unit-normal planes.
    EXPECT_TRUE(IntersectSpherePlanes(Vector3f(2, 0, 0), 1.0f, &keepAboveX3, 1));    // touches x = 3
    // 1.9 - 3 + 1 = -0.1, just outside, whereas a centre at 2 gives exactly 0 and still counts.
    EXPECT_FALSE(IntersectSpherePlanes(Vector3f(1.9f, 0, 0), 1.0f, &keepAboveX3, 1));
    EXPECT_FALSE(IntersectSphereFrustum(Vector3f(0, 0, 0), 1.0f, six));
}

// A loop that shifts a 32-bit test bit left loses it after bit 31 and gets 0, so comparing that
// bit with the mask would not end the loop. The second check makes sure that plane 31 is really
// tested.
TEST(AABB, MaskWithTheTopBitStillEnds)
{
    Plane planes[32];
    for (Plane& p : planes)
        p = Plane(-1, 0, 0, 2);
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0xFFFFFFFFu));
    planes[31] = Plane(1, 0, 0, -3);
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x80000000u));
}

TEST(AABB, SegmentPlaneAndTriangleArea)
{
    const Plane z0(0, 0, 1, 0);
    Vector3f hit;
    // z runs from -1 to 3 and crosses 0 at t = 1/4.
    ASSERT_TRUE(IntersectSegmentPlane(Vector3f(1, 2, -1), Vector3f(1, 2, 3), z0, hit));
    EXPECT_EQ(Vector3f(1, 2, 0), hit);
    // Here t would be (0 - 1) / 2 = -0.5, before the start of the segment.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 1), Vector3f(0, 0, 3), z0, hit));   // t outside 0..1
    // A segment lying in the plane is parallel to it: no intersection.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(5, 0, 0), z0, hit));

    EXPECT_EQ(6.0f, TriangleArea(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)));
}
