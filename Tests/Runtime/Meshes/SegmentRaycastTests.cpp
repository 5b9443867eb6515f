// The batched segment raycast helpers: the bounds of a batch and the inclusive pre-test, as tables.
// (The accessor pair around the physics layer's start and shutdown is tested with physics.)

#include "Runtime/Math/Intersection.h"
#include "Runtime/Meshes/SegmentRaycast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Tables of inputs and expected answers for the segment raycast helpers. One table feeds single
// segments to the pre-test against the box kUnit, another feeds batches to the bounds calculation,
// and both include NaN to pin down that it overlaps nothing and never enters a minimum or maximum.
// The last test installs a stub raycaster through the global accessor and takes it out again.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Centre and extent: the box runs from -1 to 1 on each axis.
const AABB kUnit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
} // namespace

TEST(SegmentRaycast, PreTestTable)
{
    struct Case
    {
        const char* name;
        Vector3f start, end;
        bool overlaps;
    };
    const Case cases[] = {
        { "inside", { 0, 0, 0 }, { 0.5f, 0.5f, 0.5f }, true },
        { "touching a face", { 1, 0, 0 }, { 3, 0, 0 }, true },
        { "touching an edge", { 1, 1, 0 }, { 3, 3, 0 }, true },
        { "touching a corner", { 1, 1, 1 }, { 2, 2, 2 }, true },
        { "just apart", { 1.001f, 0, 0 }, { 3, 0, 0 }, false },
        { "end below start", { 3, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, true },
        { "end below start, apart", { 5, 0, 0 }, { 2, 0, 0 }, false },
        { "zero length on the surface", { 1, 0.25f, -1 }, { 1, 0.25f, -1 }, true },
        { "zero length outside", { 1, 0.25f, -1.01f }, { 1, 0.25f, -1.01f }, false },
        { "a NaN start", { kNaN, 0, 0 }, { 0, 0, 0 }, false },
        { "a NaN end", { 0, 0, 0 }, { 0, 0, kNaN }, false },
    };
    for (const Case& c : cases)
    {
        // For the case from x 3 to 0.5 the ends have to be put in order first: 0.5 to 3 overlaps
        // -1 to 1, while 3 and 0.5 read as minimum and maximum would not.
        const RaycastSegment segment{ 42, c.start, c.end };
        EXPECT_EQ(IntersectSegmentBoundsAnyAABB(segment, &kUnit, 1), c.overlaps) << c.name;
    }
    const RaycastSegment inside{ 0, Vector3f(0, 0, 0), Vector3f(0, 0, 0) };
    EXPECT_FALSE(IntersectSegmentBoundsAnyAABB(inside, &kUnit, 0)) << "no boxes";
    // The first box spans x 9 to 11 and misses the origin, the second holds it; with a count of 1
    // the second is not looked at, so the answer turns false.
    const AABB boxes[3] = { AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), kUnit, AABB(Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)) };
    EXPECT_TRUE(IntersectSegmentBoundsAnyAABB(inside, boxes, 3)) << "any of the boxes";
    EXPECT_FALSE(IntersectSegmentBoundsAnyAABB(inside, boxes, 1));
    EXPECT_FALSE(IntersectAABBAABB(kUnit, boxes[2])) << "a NaN box overlaps nothing";
}

TEST(SegmentRaycast, BatchBoundsTable)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Vector3f, Vector3f>> segments;
        Vector3f minimum, maximum;
    };
    // In the NaN case x sees NaN, 2, 1, NaN and gives 1 to 2, while z sees nothing but NaN and
    // stays inverted as for an empty batch.
    const Case cases[] = {
        { "empty batch", {}, { kInf, kInf, kInf }, { -kInf, -kInf, -kInf } },
        { "one segment", { { { 1, -2, 3 }, { -1, 5, 3 } } }, { -1, -2, 3 }, { 1, 5, 3 } },
        { "two segments", { { { 0, 0, 0 }, { 1, 1, 1 } }, { { -4, 2, 0.5f }, { 2, -3, 9 } } }, { -4, -3, 0 }, { 2, 2, 9 } },
        { "NaN never enters", { { { kNaN, 1, kNaN }, { 2, kNaN, kNaN } }, { { 1, 0, kNaN }, { kNaN, 3, kNaN } } },
            { 1, 0, kInf }, { 2, 3, -kInf } },
    };
    for (const Case& c : cases)
    {
        dynamic_array<RaycastSegment> batch;
        for (const auto& s : c.segments)
            batch.push_back(RaycastSegment{ 7, s.first, s.second });
        // Starts at 99 to show that the old bounds are replaced and not grown; an empty batch must
        // give the inverted infinite box.
        MinMaxAABB out(Vector3f(99, 99, 99), Vector3f(99, 99, 99));
        CalculateMinMaxAABBOfSegments(out, batch);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(out.GetMin()[axis], c.minimum[axis]) << c.name << " axis " << axis;
            EXPECT_EQ(out.GetMax()[axis], c.maximum[axis]) << c.name << " axis " << axis;
        }
    }
}

TEST(SegmentRaycast, TheAccessorHoldsWhatWasInstalledAndIsNullWithoutPhysics)
{
    // This program has no physics layer: nothing ever installed a raycaster.
    EXPECT_EQ(GetPhysXRaycast(), nullptr);
    struct Counting : IRaycast
    {
        size_t Raycast(const dynamic_array<RaycastSegment>& segments, RaycastResult*, int, bool) override { return segments.size(); }
    } raycast;
    SetPhysXRaycast(&raycast);
    EXPECT_EQ(GetPhysXRaycast(), &raycast);
    // The accessor hands back the bare pointer, and raycast is a local, so it must be taken out
    // before the test returns.
    SetPhysXRaycast(nullptr);
    EXPECT_EQ(GetPhysXRaycast(), nullptr);
}
