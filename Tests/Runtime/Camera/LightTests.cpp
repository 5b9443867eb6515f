// Lights: the record's operations, light culling and rectangles, per-object ranking and the
// forward and vertex-lit split, and the constants a pass reads, with lights the test makes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The test kit's light: keeps the derived fields of the record in step with what a test sets.
class TestLight : public Light
{
public:
    // Sets the type before Refresh, because the projection and keyword that Refresh derives depend
    // on it. A test that changes a plain field afterwards must call Refresh or Place itself if the
    // derived fields matter.
    explicit TestLight(int kind) : Light(kMemBaseObject) { type = kind; Refresh(); }
    int GetClassID() const override { return 108; }

    // Places the light at `position` looking along `forward` (up +y, or +z for a vertical axis).
    void Place(const Vector3f& position, const Vector3f& forward = Vector3f(0, 0, 1))
    {
        // `forward` may have any length but zero, which would divide by zero here and fill the
        // basis with NaNs.
        const Vector3f z = forward / std::sqrt(Dot(forward, forward));
        // Close to vertical (within about 8 degrees, since cos 8 is roughly 0.99) the cross
        // product with +y shrinks towards zero and could not be normalised, so +z serves as the
        // hint there.
        const Vector3f upHint = std::fabs(z.y) > 0.99f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
        Vector3f x = Cross(upHint, z);
        x = x / std::sqrt(Dot(x, x));
        // Needs no normalising: z and x are already perpendicular unit vectors. For forward (0, 0,
        // -1) this gives x = (-1, 0, 0) and y = (0, 1, 0).
        const Vector3f y = Cross(z, x);
        Matrix4x4f lightToWorld;
        lightToWorld.SetPositionAndBasis(position, x, y, z);
        InvertMatrix4x4Affine(lightToWorld, worldToLight);
        worldPosition = position;
        Refresh();
    }
    // Recomputes what depends on colour, intensity, angle, type and cookie. None of the plain
    // fields trigger it, so a value written after the last call leaves the derived ones as they
    // were; some tests rely on that to set a derived field by hand.
    void Refresh()
    {
        // Doubles the colour in every channel, alpha included: red 0.5 at intensity 1 becomes 1.0.
        // No colour-space conversion happens here.
        finalColor = ColorRGBAf(color.r * intensity * 2, color.g * intensity * 2, color.b * intensity * 2,
            color.a * intensity * 2);
        // spotAngle is the full cone angle in degrees, so the half angle goes into the tangent. An
        // angle of 60 gives tan 30 = 0.577 and a cotangent of 1.732.
        const float half = spotAngle * 0.5f * 3.14159265f / 180.0f;
        spotCotangent = 1.0f / std::tan(half);
        // Length from the apex to a far corner of a square pyramid of depth 1, whose corner sits
        // at (tan, tan, 1): sqrt(1 + 2 tan²). At a 90-degree angle that is sqrt(3).
        spotRangeFactor = std::sqrt(1.0f + 2.0f / (spotCotangent * spotCotangent));
        // Types other than spot and point, area lights included, get projection 2. The three
        // values are the ones TextureMatrixForEachProjection feeds in by hand.
        textureProjection = type == kLightSpot ? 0 : type == kLightPoint ? 1 : 2;
        // A spot light has one keyword whether or not it has a cookie; types other than spot and
        // directional share the point keywords.
        keyword = type == kLightSpot ? kKeywordSpot
            : type == kLightDirectional ? (HasCookie() ? kKeywordDirectionalCookie : kKeywordDirectional)
                                        : (HasCookie() ? kKeywordPointCookie : kKeywordPoint);
        // The cached fixed-function record is built from these fields, so it has to go whenever
        // they are refreshed.
        InvalidateFixedFunctionLight();
    }
};

// Reads back a constant that a setup call wrote to the device. An unknown name fails the test
// without ending it, since a gtest ASSERT cannot be used in a function that returns a value; the
// vector of -1 then makes the caller's comparisons fail visibly too.
Vector4f BuiltinVector(GfxDevice& device, const char* name)
{
    const int slot = FindBuiltinVectorSlot(name);
    EXPECT_GE(slot, 0) << name;
    return slot >= 0 ? device.GetBuiltinParamValues().GetVectorParam(slot) : Vector4f(-1, -1, -1, -1);
}

// A camera at the origin looking down -z: 60 degrees, square, near 0.3, far 100.
ShadowCullData MakeCullData()
{
    ShadowCullData d;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // With the camera at the origin looking down -z the view matrix is the identity, so the
    // projection alone maps world to clip space, and the planes extracted from it below are
    // world-space planes.
    d.cameraWorldToClip = projection;
    d.cullingWorldToClip = projection;
    d.cameraPosition = Vector3f(0, 0, 0);
    d.viewDirection = Vector3f(0, 0, -1);
    // Near, far and the square view size repeat the arguments of SetPerspective; change them
    // together or the culling data contradicts its own matrix.
    d.projectionNear = 0.3f;
    d.projectionFar = 100.0f;
    d.viewWidth = 320;
    d.viewHeight = 320;
    ExtractProjectionPlanes(projection, d.cameraPlanes);
    return d;
}

// Describes an object by its transform and bounds alone: a cube around `center`, moved but neither
// rotated nor scaled, hence the inverse scale of 1 and equal local and world extents. There is no
// renderer behind it, so the node suits calls that work from transformInfo.
VisibleRendererNode MakeNode(const Vector3f& center, float halfSize = 0.5f)
{
    VisibleRendererNode node{};
    node.transformInfo.worldMatrix.SetTranslate(center);
    node.transformInfo.worldAABB = AABB(center, Vector3f(halfSize, halfSize, halfSize));
    node.transformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize));
    node.transformInfo.invScale = 1.0f;
    node.transformInfo.transformType = 0;
    node.renderer = nullptr;
    return node;
}

// Gives each test a device, a light manager and default culling data. Lights made with AddLight
// belong to the fixture and are registered with the manager; tests that need a light outside the
// manager declare a TestLight locally.
class LightTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        InitializeLightManager();
        m_Data = MakeCullData();
    }
    void TearDown() override
    {
        // Culling ends first, then the lights go while the manager they are registered with still
        // exists, and the manager goes before the device. This also runs after tests that never
        // started culling or have already ended it.
        GetLightManager()->EndLightCulling();
        m_Lights.clear();
        CleanupLightManager();
        gltest::GLES20DeviceTest::TearDown();
    }

    TestLight& AddLight(int kind, const Vector3f& position, float range = 10.0f)
    {
        // Held by pointer so that the references handed out stay valid when the vector grows.
        m_Lights.emplace_back(new TestLight(kind));
        TestLight& light = *m_Lights.back();
        light.range = range;
        // Spot and directional lights shine along -z, the way the test camera looks; other types
        // face +z.
        light.Place(position, kind == kLightSpot || kind == kLightDirectional ? Vector3f(0, 0, -1) : Vector3f(0, 0, 1));
        light.AddToManager();
        return light;
    }
    // Null means culling dropped the light. A record that is found may still have `visible` at 0,
    // so tests check both.
    const VisibleLightRecord* RecordOf(const Light& light) const
    {
        for (const VisibleLightRecord& r : GetLightManager()->GetVisibleLights())
            if (r.light == &light)
                return &r;
        return nullptr;
    }
    // Runs the forward split for one object and returns the block by value. The light pointers lie
    // behind the block in the buffer and do not travel with the copy, which is why they are handed
    // back in `lights`; do not call GetLights on the returned block.
    ObjectLightBlock Forward(const VisibleRendererNode& node, int limit, std::vector<Light*>& lights,
        bool lightmapped = false, bool vertexLitOnly = false)
    {
        m_Blocks.Clear();
        const std::size_t offset = GetLightManager()->FindForwardLights(node, 1, lightmapped, false, vertexLitOnly,
            limit, false, ColorRGBAf(0.2f, 0.2f, 0.2f, 1), m_Blocks, m_Scratch);
        const ObjectLightBlock& block = m_Blocks.At<ObjectLightBlock>(offset);
        // Pixel lights come first, vertex lights follow directly, so the first vertex light sits
        // at index pixelLightCount.
        lights.assign(block.GetLights(), block.GetLights() + block.pixelLightCount + block.vertexLightCount);
        // The scratch array is shared by successive calls and has to come back empty, or entries
        // of one object would leak into the next.
        EXPECT_EQ(m_Scratch.size(), 0u);
        return block;
    }

    ShadowCullData m_Data;
    std::vector<std::unique_ptr<TestLight>> m_Lights;
    LightBlockBuffer m_Blocks;
    dynamic_array<LightImportanceEntry> m_Scratch{ kMemDynamicArray };
};
} // namespace

TEST_F(LightTest, RecordOperations)
{
    TestLight point(kLightPoint);
    point.range = 5.0f;
    // The values follow 1 / (1 + 25 d² / range²). With range 5 the factor 25 / 25 is 1, so a
    // squared distance of 25, the edge of the range, gives 1/26 and not zero.
    EXPECT_FLOAT_EQ(point.GetAttenuationAtSquaredDistance(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(point.GetAttenuationAtSquaredDistance(25.0f), 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(point.GetAttenuationAtSquaredDistance(1.0f), 1.0f / 2.0f);

    struct ValidityCase { int type; float range; float angle; bool valid; };
    // Pins the thresholds from both sides: a spot light needs range and angle of at least about
    // 0.001, a point light a range of about 1e-8, while directional and area lights pass with
    // zeros in both.
    const ValidityCase cases[] = {
        { kLightSpot, 0.0005f, 30.0f, false }, { kLightSpot, 1.0f, 0.0f, false }, { kLightSpot, 0.001f, 0.001f, true },
        { kLightPoint, 1e-9f, 30.0f, false }, { kLightPoint, 1e-8f, 30.0f, true }, { kLightDirectional, 0.0f, 0.0f, true },
        { kLightArea, 0.0f, 0.0f, true } };
    for (const ValidityCase& c : cases)
    {
        TestLight light(c.type);
        light.range = c.range;
        light.spotAngle = c.angle;
        EXPECT_EQ(light.IsValidForLighting(), c.valid) << c.type << " " << c.range << " " << c.angle;
    }

    // The keyword clears the other four light keywords and nothing past them.
    gShaderKeywords = ShaderKeywordSet();
    // Indices 0 to 4 are the light keywords; 5 and 6 are switched on to show that neighbouring
    // keywords survive.
    for (int k = 0; k <= 6; ++k)
        gShaderKeywords.Enable(k);
    point.keyword = kKeywordPoint;
    point.SetLightKeyword();
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(gShaderKeywords.IsEnabled(k), k == kKeywordPoint) << k;
    EXPECT_TRUE(gShaderKeywords.IsEnabled(5));
    EXPECT_TRUE(gShaderKeywords.IsEnabled(6));
    // The keyword set is global, so it is emptied again for the tests that follow.
    gShaderKeywords = ShaderKeywordSet();
}

TEST_F(LightTest, TextureMatrixForEachProjection)
{
    TestLight light(kLightSpot);
    light.range = 4.0f;
    // Overrides the value derived from spotAngle; a Refresh after this line would undo it.
    light.spotCotangent = 2.0f;
    light.cookieSize = 8.0f;
    Matrix4x4f worldToLight;
    worldToLight.SetTranslate(Vector3f(-1, 0, 0)); // the light at x = 1
    const Vector3f world(3, 2, 5);                 // light space (2, 2, 5)
    // Multiplies a column-major matrix by a point, with the translation in elements 12 to 14. It
    // returns w undivided, because the spot case is checked on w itself.
    auto apply = [](const Matrix4x4f& m, const Vector3f& p) {
        const float* e = m.GetPtr();
        return Vector4f(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
            e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14], e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15]);
    };
    struct Case { int projection; Vector4f expected; };
    // Light-space (2, 2, 5) with range 4: spot and point divide by the range, giving (0.5, 0.5,
    // 1.25). For the spot w = 2 x 1.25 / cotangent 2 = 1.25, so x / w = 0.4, half of the point's 2
    // / 2.5 share of the cone's half width. The directional case maps by cookie size, 2 / 8 + 0.5
    // = 0.75, and drops depth.
    const Case cases[] = {
        { 0, Vector4f(0.5f, 0.5f, 1.25f, 2.0f * 1.25f / 2.0f) },
        { 1, Vector4f(0.5f, 0.5f, 1.25f, 1.0f) },
        { 2, Vector4f(2.0f / 8.0f + 0.5f, 2.0f / 8.0f + 0.5f, 0.0f, 1.0f) } };
    for (const Case& c : cases)
    {
        light.textureProjection = c.projection;
        Matrix4x4f out;
        // Starts from zeros so that an element the call leaves unwritten has a known value.
        out.SetZero();
        light.ComputeLightTextureMatrix(worldToLight, out);
        const Vector4f v = apply(out, world);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.projection;
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.projection;
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f) << c.projection;
        EXPECT_NEAR(v.w, c.expected.w, 1e-5f) << c.projection;
    }
    // Another projection value leaves the output alone.
    light.textureProjection = 7;
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(3, 3, 3));
    light.ComputeLightTextureMatrix(worldToLight, untouched);
    EXPECT_FLOAT_EQ(untouched.Get(0, 0), 3.0f);
}

TEST_F(LightTest, FixedFunctionRecordPerTypeAndItsCache)
{
    struct Case { int type; Vector4f position; float quad; float angle; };
    // Positional lights carry w = 1 and their position; a directional light carries w = 0 and the
    // direction it shines in, not the reverse. The quadratic term is 25 / range², here 25 / 100,
    // and 0 for a directional light. An angle of -1 marks a light without a cone.
    const Case cases[] = {
        { kLightSpot, Vector4f(1, 2, 3, 1), 25.0f / 100.0f, 40.0f },
        { kLightDirectional, Vector4f(0, 0, -1, 0), 0.0f, -1.0f },
        { kLightPoint, Vector4f(1, 2, 3, 1), 25.0f / 100.0f, -1.0f } };
    for (const Case& c : cases)
    {
        TestLight light(c.type);
        light.range = 10.0f;
        light.spotAngle = 40.0f;
        light.color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
        // Placed after the fields are set, so that the Refresh inside Place takes in the new
        // colour and angle. Red 0.5 doubled is the 1.0 expected below.
        light.Place(Vector3f(1, 2, 3), Vector3f(0, 0, -1));
        FixedFunctionLight record;
        light.FillFixedFunctionLight(record);
        EXPECT_NEAR(record.position.x, c.position.x, 1e-5f) << c.type;
        EXPECT_NEAR(record.position.y, c.position.y, 1e-5f) << c.type;
        EXPECT_NEAR(record.position.z, c.position.z, 1e-5f) << c.type;
        EXPECT_EQ(record.position.w, c.position.w) << c.type;
        EXPECT_FLOAT_EQ(record.quadAtten, c.quad) << c.type;
        EXPECT_FLOAT_EQ(record.spotAngle, c.angle) << c.type;
        EXPECT_EQ(record.type, c.type);
        EXPECT_FLOAT_EQ(record.color.r, 1.0f);
        EXPECT_FLOAT_EQ(record.range, 10.0f);
        if (c.type == kLightSpot)
            EXPECT_NEAR(record.spotDirection.z, -1.0f, 1e-5f);
        else
            EXPECT_EQ(record.spotDirection.x, 1.0f);
    }

    LogCapture log;
    TestLight odd(kLightPoint);
    // Changed after construction, so the derived fields are still those of a point light. An
    // unknown type is logged once, yet its number is copied into the record.
    odd.type = 9;
    FixedFunctionLight record;
    odd.FillFixedFunctionLight(record);
    EXPECT_EQ(log.CountContaining("Unsupported light type"), 1u);
    EXPECT_EQ(record.type, 9);

    // Once filled, the cached record stays until the owner clears it.
    TestLight cached(kLightPoint);
    cached.Place(Vector3f(1, 0, 0));
    cached.SetAsFixedFunctionLight(0, Device());
    // Written directly, because Place would refresh the light and clear the cache under test. The
    // second call therefore still yields x = 1, and 5 appears once the cache is invalidated.
    cached.worldPosition = Vector3f(5, 0, 0);
    cached.SetAsFixedFunctionLight(0, Device());
    EXPECT_FLOAT_EQ(cached.fixedFunctionLight.position.x, 1.0f);
    cached.InvalidateFixedFunctionLight();
    cached.SetAsFixedFunctionLight(0, Device());
    EXPECT_FLOAT_EQ(cached.fixedFunctionLight.position.x, 5.0f);
}

TEST_F(LightTest, ScissorRectangleCoversTheViewportAndIsRestored)
{
    // The light's rectangle is a fraction of the viewport: (0, 0, 1, 1) on 320 x 480 becomes 320 x
    // 480 pixels.
    SetLightScissorRect(Rectf(0, 0, 1, 1), Rectf(0, 0, 320, 480), false, Device());
    std::int32_t rect[4];
    Device().GetScissorRect(rect);
    EXPECT_EQ(rect[2], 320);
    EXPECT_EQ(rect[3], 480);
    EXPECT_TRUE(Device().IsScissorEnabled());
    const int saved[4] = { 1, 2, 3, 4 };
    // The first argument is the saved enable state: true puts the saved rectangle back with the
    // scissor test on, false switches the test off.
    RestoreScissorRect(true, saved, Device());
    Device().GetScissorRect(rect);
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[3], 4);
    RestoreScissorRect(false, saved, Device());
    EXPECT_FALSE(Device().IsScissorEnabled());
}

TEST_F(LightTest, ScreenRectangles)
{
    // Never placed: a directional light covers the whole screen wherever it stands. Rectangles
    // here are in screen fractions from 0 to 1.
    TestLight directional(kLightDirectional);
    const Rectf full = CalculateLightScreenRect(m_Data, directional, directional.GetLightToWorldMatrix());
    EXPECT_EQ(full.x, 0.0f);
    EXPECT_EQ(full.width, 1.0f);
    EXPECT_EQ(full.height, 1.0f);

    TestLight behind(kLightPoint);
    behind.range = 1.0f;
    // The camera looks down -z, so a sphere of radius 1 at z = 5 lies wholly behind it.
    behind.Place(Vector3f(0, 0, 5));
    const Rectf empty = CalculateLightScreenRect(m_Data, behind, behind.GetLightToWorldMatrix());
    // Written as "not greater than zero" so that an empty rectangle may have a zero or a negative
    // size.
    EXPECT_FALSE(empty.width > 0.0f);
    EXPECT_FALSE(empty.height > 0.0f);

    // A point light right ahead: a centred rectangle within the screen.
    TestLight ahead(kLightPoint);
    ahead.range = 1.0f;
    ahead.Place(Vector3f(0, 0, -10));
    const Rectf centred = CalculateLightScreenRect(m_Data, ahead, ahead.GetLightToWorldMatrix());
    EXPECT_NEAR(centred.x + centred.width * 0.5f, 0.5f, 1e-4f);
    // Loose bounds around the estimate: radius 1 at distance 10 gives 0.1 x 1.732 = 0.173 either
    // side in clip units, which is a width of about 0.17 of the screen.
    EXPECT_GT(centred.width, 0.05f);
    EXPECT_LT(centred.width, 0.5f);

    // A spot light ahead pointing right: its rectangle lies right of its apex.
    TestLight spot(kLightSpot);
    spot.range = 4.0f;
    spot.spotAngle = 30.0f;
    spot.Place(Vector3f(-2, 0, -10), Vector3f(1, 0, 0));
    Vector3f corners[5];
    // Corner 0 is the apex; 1 to 4 are the corners at full range, so x = -2 + 4 = 2 for a light
    // pointing along +x.
    CalculateSpotLightCorners(spot, spot.GetLightToWorldMatrix(), corners);
    EXPECT_NEAR(corners[0].x, -2.0f, 1e-5f);
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(corners[i].x, 2.0f, 1e-5f) << i;
    const Rectf spotRect = CalculateLightScreenRect(m_Data, spot, spot.GetLightToWorldMatrix());
    // Perspective divide, then from -1..1 to 0..1: -0.2 x 1.732 = -0.346, which lands at 0.327.
    const float apexX = (-2.0f / 10.0f * 1.7320508f + 1.0f) * 0.5f; // cot 30 = 1.732
    EXPECT_NEAR(spotRect.x, apexX, 1e-4f);
    // The far corner nearest the camera (z = -10 + range tan 15) sets the right edge.
    const float nearestFarZ = 10.0f - 4.0f * std::tan(15.0f * 3.14159265f / 180.0f);
    // 10 - 4 tan 15 is 8.93, so the edge is at (2 / 8.93 x 1.732 + 1) / 2, about 0.694. A corner
    // at the light's own depth would give 0.673, well outside the tolerance.
    EXPECT_NEAR(spotRect.x + spotRect.width, (2.0f / nearestFarZ * 1.7320508f + 1.0f) * 0.5f, 1e-4f);
}

TEST_F(LightTest, CullingDropsLightsThatCannotLight)
{
    struct Case { const char* what; int type; float intensity; std::uint32_t mask; bool lightmapped; int bake; bool kept; };
    // Each row changes one thing that can rule a light out. The intensity limit is inclusive at
    // 0.01, and a baked-only mode is tested together with the flag that the light really was
    // lightmapped. The directional row must stay last, since the checks below reach it through
    // lights.back().
    const Case cases[] = {
        { "area", kLightArea, 1.0f, ~0u, false, 0, false },
        { "baked only", kLightPoint, 1.0f, ~0u, true, kLightBakeBakedOnly, false },
        { "mask 0", kLightPoint, 1.0f, 0u, false, 0, false },
        { "intensity 0.009", kLightPoint, 0.009f, ~0u, false, 0, false },
        { "intensity 0.01", kLightPoint, 0.01f, ~0u, false, 0, true },
        { "directional", kLightDirectional, 1.0f, ~0u, false, 0, true } };
    std::vector<TestLight*> lights;
    for (const Case& c : cases)
    {
        TestLight& light = AddLight(c.type, Vector3f(0, 0, -5));
        light.intensity = c.intensity;
        light.cullingMask = c.mask;
        light.actuallyLightmapped = c.lightmapped;
        light.lightmapping = c.bake;
        lights.push_back(&light);
    }
    // With false the culling is finished on return, so the records can be read without a wait.
    GetLightManager()->StartLightCulling(m_Data, false);
    for (std::size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(RecordOf(*lights[i]) != nullptr, cases[i].kept) << cases[i].what;
    const VisibleLightRecord* directional = RecordOf(*lights.back());
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->visible, 1);
    EXPECT_EQ(lights.back()->screenRect.width, 1.0f);
    // The two survivors are the point light at 0.01 and the directional light.
    EXPECT_EQ(GetLightManager()->GetVisibleLights().size(), 2u);
}

TEST_F(LightTest, LightsLeavingTheListWhileCullingRunsAsAJobAreNotRead)
{
    // Makes a scheduler if none exists and later destroys just the one it made, so a shared
    // scheduler is left alone.
    const bool ownScheduler = GetJobScheduler() == nullptr;
    if (ownScheduler)
        CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    LightManager& manager = *GetLightManager();
    TestLight& kept = AddLight(kLightPoint, Vector3f(0, 0, -10), 2.0f);
    TestLight& disabled = AddLight(kLightPoint, Vector3f(1, 0, -10), 2.0f);
    TestLight& toggled = AddLight(kLightPoint, Vector3f(-1, 0, -10), 2.0f);
    AddLight(kLightPoint, Vector3f(0, 1, -10), 2.0f);
    // Kept for comparing addresses after the light is gone; it must not be dereferenced then.
    const Light* destroyed = m_Lights.back().get();

    // A callback of the base pass disables one light and turns another off and on: both stay
    // listed while the job reads the list; the wait drops the disabled one.
    manager.StartLightCulling(m_Data, true);
    disabled.RemoveFromManager();
    toggled.RemoveFromManager();
    toggled.AddToManager();
    // Removal is deferred: taking the node out now would change the list under the running job.
    EXPECT_TRUE(disabled.GetListNode().IsInList());
    EXPECT_FALSE(manager.AreResultsReady());
    manager.WaitForLightCulling();
    EXPECT_FALSE(disabled.GetListNode().IsInList());
    EXPECT_EQ(RecordOf(disabled), nullptr);
    EXPECT_NE(RecordOf(toggled), nullptr);
    EXPECT_NE(RecordOf(kept), nullptr);
    // The kept light, the toggled one and the fourth, which is still alive in this round.
    EXPECT_EQ(manager.GetVisibleLights().size(), 3u);
    manager.EndLightCulling();

    // Destroyed during the job, a light waits for it and leaves no record behind.
    manager.StartLightCulling(m_Data, true);
    m_Lights.pop_back();
    // No explicit wait was made, so the results being ready shows that the destruction itself
    // waited.
    EXPECT_TRUE(manager.AreResultsReady());
    for (const VisibleLightRecord& record : manager.GetVisibleLights())
        EXPECT_NE(record.light, destroyed);
    // Down from three: the disabled light left the list in the first round and the destroyed one
    // now.
    EXPECT_EQ(manager.GetVisibleLights().size(), 2u);
    // Culling is closed before a scheduler made here is destroyed.
    manager.EndLightCulling();
    if (ownScheduler)
        DestroyJobScheduler();
}

TEST_F(LightTest, SpotBeyondTheFarPlaneIsKeptInvisible)
{
    TestLight& far = AddLight(kLightSpot, Vector3f(0, 0, -150), 20.0f);
    far.Place(Vector3f(0, 0, -150), Vector3f(0, 0, -1));
    TestLight& near = AddLight(kLightPoint, Vector3f(0, 0, -10), 2.0f);
    GetLightManager()->StartLightCulling(m_Data, false);
    // The spot spans z = -150 to -170, past the far plane at 100. Unlike a light that cannot light
    // at all, it keeps a record, with `visible` at 0 and an empty rectangle.
    ASSERT_NE(RecordOf(far), nullptr);
    EXPECT_EQ(RecordOf(far)->visible, 0);
    EXPECT_EQ(far.screenRect.width, 0.0f);
    ASSERT_NE(RecordOf(near), nullptr);
    EXPECT_EQ(RecordOf(near)->visible, 1);
    EXPECT_GT(near.screenRect.width, 0.0f);
}

TEST_F(LightTest, ImportanceRanksNearerAndImportantLightsFirst)
{
    TestLight& farther = AddLight(kLightPoint, Vector3f(0, 0, -14));
    TestLight& nearer = AddLight(kLightPoint, Vector3f(0, 0, -12));
    TestLight& dim = AddLight(kLightPoint, Vector3f(0, 0, -18));
    dim.intensity = 0.05f;
    dim.renderMode = kLightRenderImportant;
    TestLight& unimportant = AddLight(kLightPoint, Vector3f(0, 0, -10.5f));
    unimportant.renderMode = kLightRenderNotImportant;
    GetLightManager()->StartLightCulling(m_Data, false);

    // The object sits 2 units from `nearer`, 4 from `farther`, 8 from `dim` and 0.5 from
    // `unimportant`, all within range 10. The render mode outweighs distance and intensity: the
    // dim light comes first although it is the farthest, and the closest one comes last.
    const VisibleRendererNode node = MakeNode(Vector3f(0, 0, -10));
    dynamic_array<LightImportanceEntry> entries(kMemDynamicArray);
    ASSERT_EQ(GetLightManager()->CollectLightsForObject(node.transformInfo, 1, entries, false, false), 4);
    EXPECT_EQ(entries[0].light, &dim);
    EXPECT_EQ(entries[1].light, &nearer);
    EXPECT_EQ(entries[2].light, &farther);
    EXPECT_EQ(entries[3].light, &unimportant);

    std::vector<Light*> lights;
    // The limit of 8 leaves room for all four lights, so it is the render mode that sends the last
    // one to the vertex lights.
    const ObjectLightBlock block = Forward(node, 8, lights);
    ASSERT_EQ(block.pixelLightCount, 3);
    for (int i = 0; i < block.pixelLightCount; ++i)
        EXPECT_NE(lights[std::size_t(i)], &unimportant);
    ASSERT_EQ(block.vertexLightCount, 1);
    EXPECT_EQ(lights[3], &unimportant);
}

TEST_F(LightTest, ASpotLightReachesObjectsInItsConeNotThoseOnlyInItsBounds)
{
    TestLight& spot = AddLight(kLightSpot, Vector3f(0, 0, -5), 10.0f);
    spot.spotAngle = 30.0f;
    // The cone's cotangent is derived from spotAngle, so the new angle needs a Refresh before
    // culling.
    spot.Refresh();
    GetLightManager()->StartLightCulling(m_Data, false);
    dynamic_array<LightImportanceEntry> entries(kMemDynamicArray);
    // On the axis, 5 units out.
    EXPECT_EQ(GetLightManager()->CollectLightsForObject(MakeNode(Vector3f(0, 0, -10)).transformInfo, 1, entries, false, false), 1);
    // Beside the apex: inside the cone's box, outside the cone.
    entries.clear();
    // The cube's nearest sides are at 1.7 and its far face is 1.5 deep in the cone, where the half
    // width is 1.5 tan 15 = 0.4. The cone's box reaches 10 tan 15 = 2.68 to each side, so a test
    // on bounds alone would accept it.
    EXPECT_EQ(GetLightManager()->CollectLightsForObject(MakeNode(Vector3f(2.2f, 2.2f, -6)).transformInfo, 1, entries, false, false), 0);
    // Past the range.
    entries.clear();
    // The range ends at z = -15 and the cube begins at -16.5.
    EXPECT_EQ(GetLightManager()->CollectLightsForObject(MakeNode(Vector3f(0, 0, -17)).transformInfo, 1, entries, false, false), 0);
}

TEST_F(LightTest, FiveLightSplitWithFades)
{
    TestLight* e[5];
    for (int i = 0; i < 5; ++i)
        e[i] = &AddLight(kLightPoint, Vector3f(0, 0, -11.0f - float(i)), 20.0f);
    GetLightManager()->StartLightCulling(m_Data, false);
    const VisibleRendererNode node = MakeNode(Vector3f(0, 0, -10));

    dynamic_array<LightImportanceEntry> entries(kMemDynamicArray);
    ASSERT_EQ(GetLightManager()->CollectLightsForObject(node.transformInfo, 1, entries, false, false), 5);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(entries[std::size_t(i)].light, e[i]);

    std::vector<Light*> lights;
    const ObjectLightBlock block = Forward(node, 2, lights);
    ASSERT_EQ(block.pixelLightCount, 2);
    ASSERT_EQ(block.vertexLightCount, 4);
    // With a limit of 2, e[1] appears twice: as the last pixel light and again as the first vertex
    // light. The two shares let it fade from one kind to the other, which is why five lights give
    // six entries.
    const std::vector<Light*> expected = { e[0], e[1], e[1], e[2], e[3], e[4] };
    EXPECT_EQ(lights, expected);
    const float i0 = entries[0].importance, i1 = entries[1].importance, i2 = entries[2].importance;
    // Places the last pixel light between the first one and the next in line: 0 when it equals the
    // next, close to 1 when it equals the first. Importances 4, 2 and 1 would give 1 / 3.001,
    // about 0.33. The 0.001 keeps the divisor above zero when all are equal.
    const float fade = std::min(std::max((i1 - i2) / (i0 - i2 + 0.001f), 0.0f), 1.0f);
    EXPECT_NEAR(block.pixelFade, fade, 1e-6f);
    EXPECT_LT(block.pixelFade, 1.0f);
    EXPECT_EQ(block.vertexFade, 1.0f);
}

TEST_F(LightTest, SplitCornerCases)
{
    const VisibleRendererNode node = MakeNode(Vector3f(0, 0, -10));
    std::vector<Light*> lights;

    // Two lights and a limit of one: no fades.
    AddLight(kLightPoint, Vector3f(0, 0, -11));
    AddLight(kLightPoint, Vector3f(0, 0, -12));
    GetLightManager()->StartLightCulling(m_Data, false);
    ObjectLightBlock block = Forward(node, 1, lights);
    EXPECT_EQ(block.pixelLightCount, 1);
    EXPECT_EQ(block.pixelFade, 1.0f);
    EXPECT_EQ(block.vertexFade, 1.0f);

    // Lightmapped: no vertex lights, and the spherical harmonics hold only the ambient term.
    block = Forward(node, 1, lights, true);
    EXPECT_EQ(block.vertexLightCount, 0);
    // The 27 values are nine coefficients of three channels each; the first three hold the
    // constant term, so everything from index 3 on is directional and must be zero.
    for (int k = 3; k < 27; ++k)
        EXPECT_EQ(block.sh[k], 0.0f) << k;
    // 0.2 is the ambient colour that Forward passes in.
    EXPECT_FLOAT_EQ(block.sh[0], 0.2f * kSHAmbientScale);
    GetLightManager()->EndLightCulling();

    // A directional light with a cookie never becomes the main light; one without does.
    TestLight& cookied = AddLight(kLightDirectional, Vector3f(0, 0, 0));
    cookied.cookie = reinterpret_cast<Texture*>(&cookied); // only tested against null here
    GetLightManager()->StartLightCulling(m_Data, false);
    block = Forward(node, 4, lights);
    EXPECT_EQ(block.mainLight, nullptr);
    // Losing the main-light role does not remove the light: it is still listed for the object.
    EXPECT_NE(std::find(lights.begin(), lights.end(), &cookied), lights.end());
    GetLightManager()->EndLightCulling();
    cookied.cookie = nullptr;
    GetLightManager()->StartLightCulling(m_Data, false);
    block = Forward(node, 4, lights);
    EXPECT_EQ(block.mainLight, &cookied);
    GetLightManager()->EndLightCulling();

    // Vertex-lit lists hold at most the device's maximum lights.
    for (int i = 0; i < 6; ++i)
        AddLight(kLightPoint, Vector3f(0, 0, -11.0f - float(i)));
    // Nine lights now stand in the manager: the two points from the start, the directional and
    // these six. That exceeds the cap whatever the device reports, as it is at most 8.
    GetLightManager()->StartLightCulling(m_Data, false);
    LightBlockBuffer lists;
    const std::size_t offset = GetLightManager()->FindVertexLights(node, 1, false, lists, m_Scratch, false);
    // The list begins with its count as a 32-bit integer, read here at the returned offset.
    EXPECT_EQ(lists.At<std::int32_t>(offset), std::min(GetGraphicsCaps().maxLights, 8));
    EXPECT_EQ(GetGraphicsCaps().maxLights, 4);
}

TEST_F(LightTest, DestroyingALightWhileCullingRunsAsAJob)
{
    TestLight& kept = AddLight(kLightPoint, Vector3f(0, 0, -10));
    AddLight(kLightPoint, Vector3f(0, 0, -12));
    GetLightManager()->StartLightCulling(m_Data, true);
    // A callback of the base pass destroys a light before the wait.
    m_Lights.pop_back();
    GetLightManager()->WaitForLightCulling();
    ASSERT_EQ(GetLightManager()->GetVisibleLights().size(), 1u);
    EXPECT_EQ(GetLightManager()->GetVisibleLights()[0].light, &kept);
    // The destroyed light must leave the manager's own list as well as the visible records.
    EXPECT_EQ(GetLightManager()->GetLights().size(), 1);
}

TEST_F(LightTest, SphericalHarmonicsOfADirectionalLight)
{
    TestLight light(kLightDirectional);
    light.Place(Vector3f(0, 0, 0), Vector3f(0, 0, -1)); // towards the light: +z
    float sh[27] = {};
    AddLightToSH(MakeNode(Vector3f(0, 0, 0)), light, sh, 1.0f);
    // The factor 2 is the doubling that a colour of 1 at intensity 1 receives.
    const float c = 2.0f * 2.956793f;
    for (int ch = 0; ch < 3; ++ch)
    {
        EXPECT_NEAR(sh[0 + ch], c * 0.2820948f, 1e-5f);
        EXPECT_NEAR(sh[6 + ch], c * 0.48860252f, 1e-5f);
        // Coefficient 6 is the z² term: 0.9461747 z² less a third of that constant, so at z = 1
        // two thirds remain. Coefficients 0 and 2 are the constant and z terms; the others vanish
        // for a direction along the z axis.
        EXPECT_NEAR(sh[18 + ch], c * 0.9461747f * 2.0f / 3.0f, 1e-5f);
        for (int k : { 1, 3, 4, 5, 7, 8 })
            EXPECT_NEAR(sh[3 * k + ch], 0.0f, 1e-6f) << k;
    }
}

TEST_F(LightTest, VertexLightSlotsAndKeyword)
{
    TestLight a(kLightPoint), b(kLightPoint);
    a.Place(Vector3f(1, 2, 3));
    b.Place(Vector3f(4, 5, 6));
    a.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // The light pointers follow the block directly in memory, so the storage is sized for the
    // block plus two pointers. It is aligned for the block, and zeroed so that fields not set
    // below start at 0.
    alignas(16) unsigned char storage[sizeof(ObjectLightBlock) + 2 * sizeof(Light*)] = {};
    ObjectLightBlock& block = *reinterpret_cast<ObjectLightBlock*>(storage);
    block.vertexLightCount = 2;
    block.pixelFade = 1.0f;
    block.vertexFade = 1.0f;
    Light** lights = reinterpret_cast<Light**>(&block + 1);
    lights[0] = &a;
    lights[1] = &b;
    SetupForwardBaseLights(block, Device());
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordVertexLightOn));
    // Each vector holds one coordinate of four lights, one light per component: x values 1 and 4,
    // then zeros for the two unused slots.
    const Vector4f x = BuiltinVector(Device(), "orvel_4LightPosX0");
    EXPECT_EQ(x.x, 1.0f);
    EXPECT_EQ(x.y, 4.0f);
    EXPECT_EQ(x.z, 0.0f);
    EXPECT_EQ(x.w, 0.0f);
    const Vector4f atten = BuiltinVector(Device(), "orvel_4LightAtten0");
    EXPECT_FLOAT_EQ(atten.x, 0.25f);
    // Unused slots get an attenuation factor of 1 and a black colour, so they add no light.
    EXPECT_EQ(atten.z, 1.0f);
    EXPECT_EQ(atten.w, 1.0f);
    EXPECT_EQ(BuiltinVector(Device(), "orvel_LightColor2").x, 0.0f);
    EXPECT_EQ(BuiltinVector(Device(), "orvel_LightColor3").w, 0.0f);
    // Gamma space: 0.5 x 2 x intensity 1 passes unconverted.
    EXPECT_FLOAT_EQ(BuiltinVector(Device(), "orvel_LightColor0").x, 1.0f);

    // Zero vertex lights must switch the keyword off, since it stays on globally from the call
    // before.
    block.vertexLightCount = 0;
    SetupForwardBaseLights(block, Device());
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordVertexLightOn));
}

TEST_F(LightTest, LightColoursReachTheConstantsInTheActiveColourSpace)
{
    // Red 0.5 at intensity 1 reaches a vertex-light slot doubled; in linear space converted first
    // (0.5 is about 0.2140 in linear space), alpha never.
    struct Case
    {
        int colorSpace;
        float red;
    };
    // The active colour space is global state and is put back at the end of the test.
    const int saved = GetActiveColorSpace();
    for (const Case& c : { Case{ 0, 0.5f }, Case{ 1, 0.21404f } })
    {
        SetActiveColorSpace(c.colorSpace);
        TestLight light(kLightPoint);
        light.Place(Vector3f(1, 2, 3));
        light.color = ColorRGBAf(0.5f, 0.0f, 1.0f, 0.5f);
        alignas(16) unsigned char storage[sizeof(ObjectLightBlock) + sizeof(Light*)] = {};
        ObjectLightBlock& block = *reinterpret_cast<ObjectLightBlock*>(storage);
        block.vertexLightCount = 1;
        block.pixelFade = 1.0f;
        block.vertexFade = 1.0f;
        *reinterpret_cast<Light**>(&block + 1) = &light;
        SetupForwardBaseLights(block, Device());
        const Vector4f colour = BuiltinVector(Device(), "orvel_LightColor0");
        EXPECT_NEAR(colour.x, 2.0f * c.red, 1e-4f) << c.colorSpace;
        // Blue 1 is the same in both spaces and comes out as 2; alpha 0.5 is doubled to 1 without
        // conversion, where a converted one would give 0.43.
        EXPECT_NEAR(colour.z, 2.0f, 1e-5f) << c.colorSpace;
        EXPECT_NEAR(colour.w, 1.0f, 1e-6f) << c.colorSpace << ": alpha is not converted";

        // The spherical-harmonics term of a directional light scales the same way.
        TestLight directional(kLightDirectional);
        directional.Place(Vector3f(0, 0, 0), Vector3f(0, 0, -1));
        directional.color = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);
        float sh[27] = {};
        AddLightToSH(MakeNode(Vector3f(0, 0, 0)), directional, sh, 1.0f);
        // Green is 1 in either space, so dividing by it cancels the shared scale and leaves the
        // converted red.
        EXPECT_NEAR(sh[0] / sh[1], c.red, 1e-4f) << c.colorSpace;
    }
    SetActiveColorSpace(saved);
}

TEST_F(LightTest, ShadowResolutionComesFromTheQualityLevelOnlyAtMinusOne)
{
    QualitySettings* quality = NewObjectWithLabel<QualitySettings>(kMemDefault);
    AllocateAndRegisterInstanceID(quality);
    quality->Reset();
    // GetShadowResolution falls back to the quality settings found in the context, so they must be
    // registered before the cases run.
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    quality->m_QualitySettings[std::size_t(quality->GetCurrentIndex())].shadowResolution = 2;
    struct Case
    {
        int own;
        int expected;
    };
    // The level says 2, and just -1 picks it up. An own value of 0 stays 0: it is a real setting,
    // not a sign for "unset".
    for (const Case& c : { Case{ -1, 2 }, Case{ 0, 0 }, Case{ 3, 3 }, Case{ 1, 1 } })
    {
        TestLight light(kLightSpot);
        light.shadowResolution = c.own;
        EXPECT_EQ(light.GetShadowResolution(), c.expected) << c.own;
    }
    quality->m_QualitySettings[std::size_t(quality->GetCurrentIndex())].shadowResolution = 0;
    TestLight fromQuality(kLightPoint);
    fromQuality.shadowResolution = -1;
    // A level value of 0 is passed through as it is.
    EXPECT_EQ(fromQuality.GetShadowResolution(), 0);
    // Taken out of the context before it is destroyed, so that the context does not keep a
    // dangling pointer.
    SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}
