// The camera component: stored form, consistency repairs, matrices against their formulas, the
// pixel viewport, conversions between screen and world, the ray fallback, validity and the
// published shader values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

using namespace scenetest;

// Drives one camera at a time through its setters and compares what its getters derive from them
// with values worked out by hand. Tests that need a camera get it from MakeCamera, which hands the
// new game object to the scene fixture's tracking. Most expected numbers rest on a 64 x 48 window,
// so half of the expected results change if that size does. Table-driven tests reuse one camera
// for all their rows, which is why each row sets every value it depends on. The last two tests
// check free functions for rectangles and frustum planes and use no camera.
class CameraTest : public SceneTest
{
protected:
    // An orthographic size above zero selects orthographic mode: the projection test passes 24 and
    // reads an orthographic matrix without ever setting the mode.
    Camera& MakeCamera(const Vector3f& position, float orthographicSize)
    {
        Camera& camera = NewCamera("Cam", position, orthographicSize);
        Track(*camera.GetGameObjectPtr());
        return camera;
    }
};

TEST_F(CameraTest, ResetValues)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), 0.0f);
    // The expected values are those of Reset itself, so it runs again here and overwrites whatever
    // creating the camera has set.
    camera.Reset();
    EXPECT_EQ(camera.GetClearFlags(), UInt32(Camera::kSkybox));
    const ColorRGBAf color = camera.GetBackgroundColor();
    // The colour is held as floats from 0 to 1; multiplying by 255 brings back the byte values 49,
    // 77, 121 and alpha 5.
    EXPECT_FLOAT_EQ(color.r * 255.0f, 49.0f);
    EXPECT_FLOAT_EQ(color.g * 255.0f, 77.0f);
    EXPECT_FLOAT_EQ(color.b * 255.0f, 121.0f);
    EXPECT_FLOAT_EQ(color.a * 255.0f, 5.0f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFov(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 100.0f);
    // -1 is also the lowest path that CheckConsistency lets stand, as the repair table below
    // shows.
    EXPECT_EQ(camera.GetStoredRenderingPath(), -1);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
}

TEST_F(CameraTest, StoredFormFieldsInOrder)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), 0.0f);
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &camera, sizeof(Camera));
    // This pass records the name and type of each field in the tree, so the test compares the
    // layout and not the camera's values.
    camera.TransferTypeTree(transfer);
    EXPECT_EQ(tree.m_Version, 2);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.View()) + " " + std::string(child.m_Type.View()));
    // Only the end of the list is pinned. Fields that come before the camera's own may change
    // without breaking this test, but renaming, retyping or reordering one of these thirteen does.
    const std::vector<std::string> tail = { "m_ClearFlags unsigned int", "m_BackGroundColor ColorRGBA",
        "m_NormalizedViewPortRect Rectf", "near clip plane float", "far clip plane float", "field of view float",
        "orthographic bool", "orthographic size float", "m_Depth float", "m_CullingMask BitField",
        "m_RenderingPath int", "m_TargetTexture PPtr<RenderTexture>", "m_HDR bool" };
    // Must stop the test when it fails, because the next line steps back from the end by the size
    // of the tail and would leave the vector if it were shorter.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - long(tail.size()), names.end()), tail);
}

TEST_F(CameraTest, ConsistencyRepairs)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // A perspective near plane of 0.001 is raised to 0.01, while an orthographic one is kept. A
    // far plane equal to the near one at 5 is pushed out to 5.01. Rendering paths are clamped at
    // both ends: 7 becomes 2 and -5 becomes -1.
    const Case cases[] = {
        { false, 0.001f, 1000.0f, 1, 0.01f, 1000.0f, 1 },
        { true, 0.001f, 1000.0f, 1, 0.001f, 1000.0f, 1 },
        { false, 5.0f, 5.0f, 1, 5.0f, 5.01f, 1 },
        { false, 0.3f, 100.0f, 7, 0.3f, 100.0f, 2 },
        { false, 0.3f, 100.0f, -5, 0.3f, 100.0f, -1 },
    };
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), 0.0f);
    for (const Case& c : cases)
    {
        // The camera is shared by all rows and keeps earlier repairs, so mode, planes and path are
        // all set again before the check.
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetRenderingPath(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear);
        // The tolerance stays far below the 0.01 gap that the third row has to detect.
        EXPECT_NEAR(camera.GetFar(), c.expectedFar, 1e-4f);
        EXPECT_EQ(camera.GetStoredRenderingPath(), c.expectedPath);
    }
}

TEST_F(CameraTest, ProjectionMatricesFollowTheFormulas)
{
    // Size 24 is half the view height, so the view is 48 units high and, at aspect 4/3, 64 wide.
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), 24.0f);
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    // Window 64 x 48: aspect 4/3.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 64.0f / 48.0f);
    const Matrix4x4f& ortho = camera.GetProjectionMatrix();
    // The half width is 24 * 4/3 = 32, which makes this element 1/32.
    EXPECT_FLOAT_EQ(ortho.Get(0, 0), 1.0f / (24.0f * 64.0f / 48.0f));
    EXPECT_FLOAT_EQ(ortho.Get(1, 1), 1.0f / 24.0f);
    // Together with the next element this maps camera-space z = -0.3 to -1 and z = -1000 to 1; the
    // minus sign is there because visible points have negative z.
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -2.0f / (1000.0f - 0.3f));
    EXPECT_FLOAT_EQ(ortho.Get(2, 3), -(1000.0f + 0.3f) / (1000.0f - 0.3f));
    // With w fixed at 1 there is no perspective divide, and the zero at (0, 3) says that the view
    // is centred horizontally.
    EXPECT_FLOAT_EQ(ortho.Get(3, 3), 1.0f);
    EXPECT_FLOAT_EQ(ortho.Get(0, 3), 0.0f);

    camera.SetOrthographic(false);
    camera.SetFov(60.0f);
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 64.0f / 48.0f, 0.3f, 1000.0f);
    EXPECT_TRUE(MatricesApproximatelyEqual(camera.GetProjectionMatrix(), expected));
    EXPECT_NEAR(camera.GetProjectionNear(), 0.3f, 1e-6f);

    // An explicit projection gives its own near and far planes back.
    Matrix4x4f explicitProjection;
    // Aspect 1 and planes 2 and 50 all differ from the camera's own 4/3, 0.3 and 1000, so the
    // getters can pass only by reading the planes out of the matrix.
    explicitProjection.SetPerspective(45.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);
}

TEST_F(CameraTest, ViewMatrixLooksAlongPositiveZWithTheZFlip)
{
    Camera& camera = MakeCamera(Vector3f(1, 2, -10), 0.0f);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // A point in front of the camera lands at negative camera-space z.
    const Vector3f p = view.MultiplyPoint3(Vector3f(1, 2, 0));
    // The point shares the camera's x and y, so the translation cancels both and only the distance
    // of 10 is left, negated.
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, -10.0f, 1e-5f);
    // Moving the transform marks the matrices dirty through "OnTransformChanged".
    static_cast<Transform*>(camera.GetGameObjectPtr()->QueryComponentExactClassID(ClassID(Transform)))
        ->SetPosition(Vector3f(0, 0, -5));
    // The matrix is fetched again after the move. From z = -5 the origin is 5 units ahead, hence
    // -5; a stale matrix would still answer -10.
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)).z, -5.0f, 1e-5f);
}

TEST_F(CameraTest, PixelViewport)
{
    struct Case
    {
        Rectf normalized;
        bool excludeOffset;
        Rectf expected;
    };
    // The third row starts at half of 64 x 48 and covers half of it: 32, 24, 32, 24. The fourth
    // would run from pixel 32 to 96 and is cut at 64, leaving a width of 32. The last spans -64 to
    // -32, wholly left of the target, so nothing remains of its width.
    const Case cases[] = {
        { Rectf(0, 0, 1, 1), false, Rectf(10, 20, 64, 48) },
        { Rectf(0, 0, 1, 1), true, Rectf(0, 0, 64, 48) },
        { Rectf(0.5f, 0.5f, 0.5f, 0.5f), true, Rectf(32, 24, 32, 24) },
        { Rectf(0.5f, 0, 1, 1), true, Rectf(32, 0, 32, 48) },  // clipped to the target
        { Rectf(-1, 0, 0.5f, 1), true, Rectf(0, 0, 0, 48) },   // negative size becomes 0
    };
    // A window origin other than zero is needed to tell the first two rows apart: the offset (10,
    // 20) is in the result unless excludeOffset is set.
    CameraRegistrySetWindowRect(10.0f, 20.0f, 64.0f, 48.0f);
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), 5.0f);
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.normalized);
        EXPECT_EQ(camera.GetPixelViewport(c.excludeOffset), c.expected);
    }
}

TEST_F(CameraTest, ValidToRender)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf rect;
        float nearClip, farClip, fov, size;
        bool orthographic;
        bool valid;
    };
    // The first row is the valid baseline. A rectangle fails when it is empty, starts at the right
    // edge (x = 1) or ends at the left one (-1 + 1 = 0). Equal planes fail, a near plane of 0
    // passes only in orthographic mode, and fov and size are each tested at 0 in the mode that
    // uses them.
    const Case cases[] = {
        { Rectf(0, 0, 1, 1), 0.3f, 1000.0f, 60.0f, 5.0f, false, true },
        { Rectf(0, 0, 1, 0), 0.3f, 1000.0f, 60.0f, 5.0f, false, false },
        { Rectf(1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, 5.0f, false, false },
        { Rectf(-1, 0, 1, 1), 0.3f, 1000.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 10.0f, 10.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.0f, 10.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.0f, 10.0f, 60.0f, 5.0f, true, true },
        { Rectf(0, 0, 1, 1), 0.3f, 10.0f, 0.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.3f, 10.0f, 60.0f, 0.0f, true, false },
        // Non-finite stored values never pass.
        { Rectf(nan, 0, 1, 1), 0.3f, 10.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, inf, 1), 0.3f, 10.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), nan, 10.0f, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.3f, inf, 60.0f, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.3f, 10.0f, nan, 5.0f, false, false },
        { Rectf(0, 0, 1, 1), 0.3f, 10.0f, 60.0f, inf, true, false },
    };
    Camera& camera = MakeCamera(Vector3f(0, 0, -10), 5.0f);
    // Ten units in front of the camera, so the frame has a renderer to cull when the camera is
    // valid.
    GameObject& object = Track(NewRendererObject("R", Vector3f(0, 0, 0)));
    (void)object;
    int index = 0;
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.rect);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << "case " << index;
        // An invalid camera neither culls nor sends its messages.
        MessageLog().clear();
        // The log was emptied just before, so what it holds afterwards comes from this frame
        // alone.
        RunFrame();
        // Searching backwards from position 0 can match only at the start of a line, so this
        // becomes true just for lines that begin with the name given in MakeCamera. Messages of
        // other objects do not count.
        bool cameraMessages = false;
        for (const std::string& line : MessageLog())
            cameraMessages |= line.rfind("Cam:", 0) == 0;
        EXPECT_EQ(cameraMessages, c.valid) << "case " << index;
        ++index;
    }
}

TEST_F(CameraTest, ScreenAndWorldRoundTrips)
{
    // The same points go through both projections: size 0 for perspective, 24 for orthographic.
    for (float size : { 0.0f, 24.0f })
    {
        Camera& camera = MakeCamera(Vector3f(2, -1, -10), size);
        const Vector3f points[] = { Vector3f(0, 0, 0), Vector3f(3, 2, 5), Vector3f(-1, 4, 20) };
        for (const Vector3f& world : points)
        {
            Vector3f screen;
            ASSERT_TRUE(camera.WorldToScreenPoint(world, screen));
            // Screen z is the distance along the view axis in world units and not a depth-buffer
            // value: the point at z = 5 gives 15 from a camera at z = -10. ScreenToWorldPoint
            // needs that distance to find the way back.
            EXPECT_NEAR(screen.z, world.z + 10.0f, 1e-3f);
            const Vector3f back = camera.ScreenToWorldPoint(screen);
            EXPECT_NEAR(back.x, world.x, 1e-2f);
            EXPECT_NEAR(back.y, world.y, 1e-2f);
            EXPECT_NEAR(back.z, world.z, 1e-2f);
            const Vector3f viewport = camera.WorldToViewportPoint(world);
            const Vector3f again = camera.ViewportToWorldPoint(viewport);
            EXPECT_NEAR(again.x, world.x, 1e-2f);
        }
        // A point behind the camera has a negative z.
        Vector3f behind;
        // Ten units behind the camera. Only the sign of z matters here, so the returned flag is
        // not looked at.
        camera.WorldToScreenPoint(Vector3f(2, -1, -20), behind);
        EXPECT_LT(behind.z, 0.0f);
        // The viewport centre maps to the camera's axis.
        const Vector3f centre = camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10.0f));
        // Depth 10 from (2, -1, -10) along the axis is the point (2, -1, 0).
        EXPECT_NEAR(centre.x, 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, -1.0f, 1e-3f);
        // Removes this camera before the next pass makes one with the other projection.
        Destroy(*camera.GetGameObjectPtr());
    }
}

TEST_F(CameraTest, RaysAndTheirFallback)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -10), 24.0f);
    const Ray3f a = camera.ScreenPointToRay(Vector2f(3, 4));
    const Ray3f b = camera.ScreenPointToRay(Vector2f(50, 40));
    // Orthographic rays are parallel, along the view direction.
    EXPECT_NEAR(a.direction.z, 1.0f, 1e-4f);
    EXPECT_NEAR(b.direction.z, 1.0f, 1e-4f);
    // Rays start on the near plane and not at the camera, so the origin is shifted from z = -10 by
    // the near distance.
    EXPECT_NEAR(a.origin.z, -10.0f + camera.GetNear(), 1e-3f);

    // A degenerate projection: the camera position and (0, 0, 1).
    Matrix4x4f zero;
    // An all-zero matrix has no inverse, so no pixel can be taken back into the world and the
    // fallback has to answer.
    zero.SetZero();
    camera.SetProjectionMatrix(zero);
    const Ray3f fallback = camera.ScreenPointToRay(Vector2f(3, 4));
    EXPECT_EQ(fallback.origin, Vector3f(0, 0, -10));
    EXPECT_EQ(fallback.direction, Vector3f(0, 0, 1));
}

TEST_F(CameraTest, RectanglesRoundAsTheDeviceNeeds)
{
    struct Case
    {
        Rectf in;
        int x, y, width, height;
    };
    // Halves round up, also below zero: -1.5 gives -1 and 2.5 gives 3. Width and height are
    // rounded by themselves and not from the edges: in the first row the right edge 10.8 would
    // round to 11, yet the width is 10.
    const Case cases[] = {
        { Rectf(0.4f, 0.6f, 10.4f, 10.5f), 0, 1, 10, 11 },
        { Rectf(-0.6f, -0.4f, 1.0f, 1.0f), -1, 0, 1, 1 },
        { Rectf(-1.5f, 2.5f, 0.49f, 0.5f), -1, 3, 0, 1 },
    };
    for (const Case& c : cases)
    {
        const RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
    }
}

TEST_F(CameraTest, FrustumPlanesFromAWorldToClipMatrix)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 2, -1, 1, 0.5f, 10.0f);
    Plane planes[6];
    // The projection alone is passed, so the planes come out in camera space. Their order is left,
    // right, bottom, top, near, far, and the indices below depend on it.
    ExtractProjectionPlanes(ortho, planes);
    // Camera space looks down -z: left x >= -2, right x <= 2, bottom, top, near z <= -0.5, far z >= -10.
    const Vector3f inside(0, 0, -5);
    for (const Plane& plane : planes)
    {
        // Normals point inwards: a point inside has a distance of zero or more to all six planes.
        EXPECT_GE(plane.GetDistanceToPoint(inside), 0.0f);
        // Unit normals make the plane equation give true distances, which culling by radius or
        // extent would depend on.
        EXPECT_NEAR(Magnitude(plane.normal), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(planes[0].GetDistanceToPoint(Vector3f(-2, 0, -5)), 0.0f, 1e-5f);
    EXPECT_NEAR(planes[1].GetDistanceToPoint(Vector3f(2, 0, -5)), 0.0f, 1e-5f);
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Vector3f(0, 0, -0.5f)), 0.0f, 1e-5f);
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3f(0, 0, -10)), 0.0f, 1e-4f);
    // One unit past the far plane the sign flips, which shows that the plane really separates
    // inside from outside.
    EXPECT_LT(planes[5].GetDistanceToPoint(Vector3f(0, 0, -11)), 0.0f);
}
