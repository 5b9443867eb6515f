// Lens flares: slot reuse, the per-camera fade under a stepped clock, the screen edge, occlusion by
// the physics query, the texture layouts, the ignored layers and the drawn sprite, on the 64 x 48
// ES 2.0 surface with the flare shader written into a resource file. The flare asset is a record
// built by the test, and the camera is entered into the brightness map as a flare layer would.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Math/Ray.h"
#include "Tests/Runtime/Camera/BuiltinResourceFile.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"
#include "Tests/Runtime/Camera/TestLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const SInt32 kFlareShaderLocalID = 102;

// Stands in the physics slot: answers every query with `hit` and keeps the rays it was asked.
class QueryRecorder : public GlobalGameManager
{
public:
    explicit QueryRecorder(MemLabelId label) : GlobalGameManager(label) {}
    bool RaycastAny(const Ray& ray, float distance, int layerMask) override
    {
        rays.push_back(ray);
        distances.push_back(distance);
        masks.push_back(layerMask);
        return hit;
    }
    bool hit = false;
    std::vector<Ray> rays;
    std::vector<float> distances;
    std::vector<int> masks;
};

class FlareTest : public scenetest::CameraSceneFixture<>
{
protected:
    void SetUp() override
    {
        scenetest::CameraSceneFixture<>::SetUp();
        if (HasFatalFailure())
            return;
        FlareManager::ResetFlareMaterial();
        m_Camera = &MakeCamera(1);
        Flares().AddCamera(*m_Camera);
        m_Asset.texture = SolidTexture(255, 255, 255);
        m_Asset.textureLayout = kFlareLayoutSingle;
        m_Asset.useFog = false;
        FlareElement element;
        element.size = 100.0f;
        m_Asset.elements.push_back(element);
    }
    void TearDown() override
    {
        for (int handle : m_Handles)
            Flares().DeleteFlare(handle);
        Flares().RemoveCamera(*m_Camera);
        if (m_Physics != nullptr)
        {
            SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
            delete m_Physics;
        }
        scenetest::CameraSceneFixture<>::TearDown();
        m_Resources.Close();
        FlareManager::ResetFlareMaterial();
    }
    FlareManager& Flares() { return GetFlareManager(); }
    int AddFlare(const Vector3f& position, std::uint32_t layer = 1, std::uint32_t ignore = 6, bool directional = false)
    {
        const int handle = Flares().AddFlare();
        Flares().UpdateFlare(handle, &m_Asset, position, directional, 1.0f, ColorRGBAf(1, 0.5f, 0, 1), layer, ignore);
        m_Handles.push_back(handle);
        return handle;
    }
    float Brightness(int handle) { return (*Flares().GetBrightness(*m_Camera))[std::size_t(handle)]; }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Flares().UpdateBrightness(*m_Camera, 1.0f / 30.0f);
    }
    QueryRecorder& Physics()
    {
        if (m_Physics == nullptr)
        {
            m_Physics = new QueryRecorder(kMemManager);
            SetManagerInContext(ManagerContext::kPhysicsManager, m_Physics);
        }
        return *m_Physics;
    }

    Camera* m_Camera = nullptr;
    FlareAsset m_Asset;
    std::vector<int> m_Handles;
    QueryRecorder* m_Physics = nullptr;
    scenetest::BuiltinResourceFile m_Resources;
};
} // namespace

TEST_F(FlareTest, DeletedSlotsAreReusedWithTheirBrightnessReset)
{
    const int a = AddFlare(Vector3f(0, 0, 0));
    const int b = AddFlare(Vector3f(0, 0, 0));
    EXPECT_NE(a, b);
    Steps(3);
    EXPECT_GT(Brightness(a), 0.0f);
    Flares().DeleteFlare(a);
    EXPECT_EQ(Flares().AddFlare(), a);
    EXPECT_EQ(Brightness(a), 0.0f);
    EXPECT_GT(Brightness(b), 0.0f);
    // A camera entered later starts dark for every entry.
    Camera& late = MakeCamera(1);
    Flares().AddCamera(late);
    ASSERT_NE(Flares().GetBrightness(late), nullptr);
    EXPECT_EQ((*Flares().GetBrightness(late))[std::size_t(b)], 0.0f);
    Flares().RemoveCamera(late);
    EXPECT_EQ(Flares().GetBrightness(late), nullptr);
}

TEST_F(FlareTest, FadesInOverAThirdOfASecondAndOutOverTwoThirds)
{
    const int handle = AddFlare(Vector3f(0, 0, 0));
    Steps(9);
    EXPECT_LT(Brightness(handle), 1.0f);
    Steps(1);
    EXPECT_NEAR(Brightness(handle), 1.0f, 1e-5f);

    // Off screen: 1.5 per second down.
    Flares().UpdateFlare(handle, &m_Asset, Vector3f(100, 0, 0), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 1, 6);
    Steps(19);
    EXPECT_GT(Brightness(handle), 0.0f);
    Steps(1);
    EXPECT_NEAR(Brightness(handle), 0.0f, 1e-5f);
}

TEST_F(FlareTest, TheScreenEdgeCountsAsOffScreen)
{
    // The orthographic camera sees x in [-32, 32] and y in [-24, 24].
    const Vector3f points[] = { Vector3f(-32, 0, 0), Vector3f(32, 0, 0), Vector3f(0, 24, 0), Vector3f(0, -24, 0) };
    for (const Vector3f& p : points)
    {
        const int handle = AddFlare(p);
        Steps(1);
        EXPECT_EQ(Brightness(handle), 0.0f) << p.x << "," << p.y;
    }
    const int inside = AddFlare(Vector3f(31, 23, 0));
    Steps(1);
    EXPECT_GT(Brightness(inside), 0.0f);
}

TEST_F(FlareTest, AColliderBetweenCameraAndSourceHidesIt)
{
    QueryRecorder& physics = Physics();
    const int point = AddFlare(Vector3f(0, 0, 0));
    const int sun = AddFlare(Vector3f(0, 0, 1), 1, 6, true);
    Steps(1);
    EXPECT_GT(Brightness(point), 0.0f);
    EXPECT_GT(Brightness(sun), 0.0f);
    // The point source is asked for along the way to it, the directional one against its
    // direction over 10000 units, both on the layers outside the ignored ones.
    ASSERT_EQ(physics.rays.size(), 2u);
    EXPECT_NEAR(physics.rays[0].GetDirection().z, 1.0f, 1e-5f);
    EXPECT_NEAR(physics.distances[0], 10.0f, 1e-4f);
    EXPECT_NEAR(physics.rays[1].GetDirection().z, -1.0f, 1e-5f);
    EXPECT_EQ(physics.distances[1], 10000.0f);
    EXPECT_EQ(physics.masks[0], ~6);

    physics.hit = true;
    Steps(30);
    EXPECT_EQ(Brightness(point), 0.0f);
}

TEST_F(FlareTest, LayersOneAndTwoNeverShow)
{
    const int one = AddFlare(Vector3f(0, 0, 0), 1u << 1);
    const int two = AddFlare(Vector3f(0, 0, 0), 1u << 2);
    Steps(10);
    EXPECT_EQ(Brightness(one), 0.0f);
    EXPECT_EQ(Brightness(two), 0.0f);
}

TEST_F(FlareTest, ALightKeepsItsFlareInStep)
{
    scenetest::TestLight& light = scenetest::NewTestLight(kLightPoint, Vector3f(3, 2, 0));
    m_Objects.push_back(light.GetGameObjectPtr());
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(light.flareHandle, -1);
    light.SetFlare(&m_Asset);
    ASSERT_GE(light.flareHandle, 0);
    const auto entry = [&light, this]() -> const FlareEntry& { return Flares().GetEntries()[std::size_t(light.flareHandle)]; };
    EXPECT_TRUE(entry().used);
    EXPECT_EQ(entry().flare, &m_Asset);
    EXPECT_FALSE(entry().directional);
    EXPECT_NEAR(entry().position.x, 3.0f, 1e-5f);
    EXPECT_NEAR(entry().color.r, light.finalColor.r, 1e-6f);
    EXPECT_EQ(entry().layerMask, 1u);
    EXPECT_EQ(entry().ignoreLayers, 6u);

    // Moved, the entry follows; a directional light's flare lies along its +z.
    light.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(-4, 0, 0));
    EXPECT_NEAR(entry().position.x, -4.0f, 1e-5f);
    light.GetGameObjectPtr()->QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(0, 90, 0) * kDeg2Rad));
    light.SetType(kLightDirectional);
    EXPECT_TRUE(entry().directional);
    EXPECT_NEAR(entry().position.x, 1.0f, 1e-5f);

    // On layer 1 the flare never shows.
    light.SetType(kLightPoint);
    light.GetGameObjectPtr()->SetLayer(1);
    light.UpdateDerivedFields();
    EXPECT_EQ(entry().layerMask, 2u);
    Steps(10);
    EXPECT_EQ(Brightness(light.flareHandle), 0.0f);

    // Disabled, the light gives its slot back.
    const int handle = light.flareHandle;
    light.SetEnabled(false);
    EXPECT_EQ(light.flareHandle, -1);
    EXPECT_FALSE(Flares().GetEntries()[std::size_t(handle)].used);
}

TEST(FlareLayouts, ImageRectanglesOfTheThreeLayouts)
{
    struct Case
    {
        int layout;
        int index;
        float u0, u1, v0, v1;
    };
    const float h = 0.01f;
    const Case cases[] = {
        { kFlareLayoutLargeAndFourSmall, 0, h, 1 - h, h, 0.5f - h },
        { kFlareLayoutLargeAndFourSmall, 4, 0.5f + h, 1 - h, 0.75f + h, 1 - h },
        { kFlareLayoutLargeTwoMediumEightSmall, 0, 0, 1 - h, 0, 0.5f - h },
        { kFlareLayoutLargeTwoMediumEightSmall, 2, 0, 0.5f - h, 0.75f, 1 - h },
        { kFlareLayoutLargeTwoMediumEightSmall, 10, 0.75f + h, 1 - h, 0.875f + h, 1 - h },
        { kFlareLayoutSingle, 0, h, 1 - h, h, 1 - h },
        { 3, 3, 0.5f + h, 1 - h, 0.5f + h, 1 - h }, // 2 x 2 grid
    };
    for (const Case& c : cases)
    {
        float u0, u1, v0, v1;
        GetFlareImageRect(c.layout, c.index, h, h, u0, u1, v0, v1);
        EXPECT_NEAR(u0, c.u0, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(u1, c.u1, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(v0, c.v0, 1e-6f) << c.layout << "/" << c.index;
        EXPECT_NEAR(v1, c.v1, 1e-6f) << c.layout << "/" << c.index;
    }
}

TEST_F(FlareTest, AVisibleFlareDrawsItsElementsOverTheImage)
{
    ASSERT_TRUE(m_Resources.Write({ { kFlareShaderLocalID, GetFlareShaderSource() } }));
    // The manager looked for the shader when it was made, before the file existed.
    EXPECT_EQ(FlareManager::GetFlareMaterial(), nullptr);
    FlareManager::ResetFlareMaterial();
    ASSERT_NE(FlareManager::GetFlareMaterial(), nullptr);
    // One element at the source, one on the view axis.
    FlareElement axis;
    axis.size = 40.0f;
    axis.position = 1.0f;
    axis.useLightColor = false;
    axis.color = ColorRGBAf(0, 0, 1, 1);
    m_Asset.elements.push_back(axis);
    const int handle = AddFlare(Vector3f(20, 10, 0));
    Flares().UpdateBrightness(*m_Camera, 1.0f);
    ASSERT_EQ(Brightness(handle), 1.0f);
    RenderFrame();
    // The source's sprite spans 20 pixels around (52, 34) in the light's colour, the axis one 8
    // around the centre in blue.
    const auto atSource = Read(52, 34);
    EXPECT_NEAR(atSource[0], 255, 2) << Describe(atSource);
    EXPECT_NEAR(atSource[1], 128, 3) << Describe(atSource);
    const auto atAxis = Read(32, 24);
    EXPECT_NEAR(atAxis[2], 255, 2) << Describe(atAxis);
    EXPECT_LT(atAxis[0], 3);
    EXPECT_LT(Read(2, 2)[0], 3);

    // Deleted, the flare is not drawn.
    Flares().DeleteFlare(handle);
    RenderFrame();
    EXPECT_LT(Read(52, 34)[0], 3);
}
