// Lighting with no light component: the forward block holds only the ambient term, the
// spherical-harmonics vectors it turns into, the vertex-light and lightmap keywords, and the
// shadow keywords and ranges the loops read.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightConstants.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightmapKeywords.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/BuiltinValueSlots.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Reads back what a shader would be given. An unknown name is reported but does not end the test,
// since a fatal assertion cannot be used in a function that returns a value; the -1 vector then
// avoids a lookup with a negative slot.
Vector4f BuiltinVector(GfxDevice& device, const char* name)
{
    const int slot = FindBuiltinVectorSlot(name);
    EXPECT_GE(slot, 0) << name;
    return slot >= 0 ? device.GetBuiltinParamValues().GetVectorParam(slot) : Vector4f(-1, -1, -1, -1);
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_NEAR(v.w, w, 1e-6f) << what;
}

// The light manager lives strictly inside the device's lifetime: it is started after the device is
// up and cleaned up before the device goes.
class ZeroLightDeviceTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        InitializeLightManager();
    }
    void TearDown() override
    {
        CleanupLightManager();
        gltest::GLES20DeviceTest::TearDown();
    }
};
} // namespace

TEST_F(ZeroLightDeviceTest, AnAllZeroBlockGivesZeroVectorsAndAUnitSHCw)
{
    // Non-zero values first, so the test sees them overwritten.
    for (const char* name : { "orvel_SHAr", "orvel_SHBg", "orvel_SHC" })
    {
        const int slot = FindBuiltinVectorSlot(name);
        ASSERT_GE(slot, 0) << name;
        Device().GetBuiltinParamValues().SetVectorParam(slot, Vector4f(7, 7, 7, 7));
    }
    // Nine coefficients for each of red, green and blue.
    const float zero[27] = {};
    SetSHConstants(zero, Device());
    for (const char* name : { "orvel_SHAr", "orvel_SHAg", "orvel_SHAb", "orvel_SHBr", "orvel_SHBg", "orvel_SHBb" })
        ExpectVector(BuiltinVector(Device(), name), 0, 0, 0, 0, name);
    // The w of this vector is a constant 1 and does not come from the block, so it is the one
    // component that is not zero here.
    ExpectVector(BuiltinVector(Device(), "orvel_SHC"), 0, 0, 0, 1, "orvel_SHC");
}

TEST_F(ZeroLightDeviceTest, TheForwardBlockCarriesTheAmbientInCoefficientZeroAndReadsBackUnchanged)
{
    LightManager& manager = *GetLightManager();
    LightBlockBuffer blocks;
    dynamic_array<LightImportanceEntry> scratch;
    // Only the size matters, so the three entries may stay uninitialised; they are never read.
    scratch.resize_uninitialized(3); // a caller's scratch size is restored
    const ColorRGBAf ambient(0.2f, 0.4f, 0.6f, 1.0f);
    const VisibleRendererNode node{};
    const std::size_t offset = manager.FindForwardLights(node, 1, false, false, false, 4, false, ambient, blocks, scratch);
    EXPECT_EQ(scratch.size(), 3u);
    const ObjectLightBlock& block = blocks.At<ObjectLightBlock>(offset);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.pixelLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 0);
    EXPECT_EQ(block.pixelFade, 1.0f);
    EXPECT_EQ(block.vertexFade, 1.0f);
    // The colours are interleaved, so coefficient zero takes the first three floats. Red 0.2 is
    // stored as 0.2 * 3.5449077 = 0.70898, and dividing by the same factor gives the 0.2 expected
    // in the w component below.
    EXPECT_FLOAT_EQ(block.sh[0], 0.2f * 3.5449077f);
    EXPECT_FLOAT_EQ(block.sh[1], 0.4f * 3.5449077f);
    EXPECT_FLOAT_EQ(block.sh[2], 0.6f * 3.5449077f);
    for (int i = 3; i < 27; ++i)
        EXPECT_EQ(block.sh[i], 0.0f) << i;

    // Switched on beforehand, so that finding it off shows that the setup call cleared it.
    gShaderKeywords.Enable(kKeywordVertexLightOn);
    SetupForwardBaseLights(block, Device());
    EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordVertexLightOn));
    // L[0] / (2 sqrt(pi)) gives the ambient colour back in the w components.
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAr").w, 0.2f, 1e-6f);
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAg").w, 0.4f, 1e-6f);
    EXPECT_NEAR(BuiltinVector(Device(), "orvel_SHAb").w, 0.6f, 1e-6f);
    ExpectVector(BuiltinVector(Device(), "_LightColor0"), 0, 0, 0, 0, "_LightColor0");

    // A vertex-lit-only object gets no ambient at all; blocks follow each other in the buffer.
    const std::size_t second = manager.FindForwardLights(node, 1, false, false, true, 4, false, ambient, blocks, scratch);
    EXPECT_EQ(second, offset + sizeof(ObjectLightBlock));
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(blocks.At<ObjectLightBlock>(second).sh[i], 0.0f) << i;
}

TEST_F(ZeroLightDeviceTest, CullingFindsNoLightsAndVertexListsAreEmpty)
{
    LightManager& manager = *GetLightManager();
    ShadowCullData data;
    manager.StartLightCulling(data, true);
    EXPECT_TRUE(manager.IsCullingStarted());
    // The visible lights may be read only between this wait and EndLightCulling; ending the cull
    // takes back both the started and the ready state.
    manager.WaitForLightCulling();
    EXPECT_TRUE(manager.AreResultsReady());
    EXPECT_TRUE(manager.GetVisibleLights().empty());

    LightBlockBuffer lists(0);
    dynamic_array<LightImportanceEntry> scratch;
    const VisibleRendererNode node{};
    const std::size_t offset = manager.FindVertexLights(node, 1, false, lists, scratch, false);
    // A vertex light list begins with its count, so an empty one is a single zero and takes up
    // just four bytes.
    EXPECT_EQ(lists.At<std::int32_t>(offset), 0);
    EXPECT_EQ(lists.size(), sizeof(std::int32_t));

    manager.EndLightCulling();
    EXPECT_FALSE(manager.IsCullingStarted());
    EXPECT_FALSE(manager.AreResultsReady());
}

TEST(LightBlockBuffer, GrowsToTwiceTheNeedAndStaysAligned)
{
    LightBlockBuffer buffer(16);
    buffer.Append(8);
    EXPECT_EQ(buffer.capacity(), 16u);
    buffer.Append(100); // needs 108: twice that beats twice the capacity
    EXPECT_EQ(buffer.capacity(), 216u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 16u, 0u);
    // Clearing drops the contents but keeps the memory, so a buffer reused each frame stops
    // allocating once it has reached its largest size.
    buffer.Clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 216u);
}

TEST(LightmapKeywords, WithoutALightmapEntryTheKeywordsAreOffAndNothingIsBound)
{
    // Entry 0 has its second and third textures but a main ID of 0, and it still counts as having
    // no lightmap: the main texture alone decides.
    const LightmapTextureIDs entries[2] = { { 0, 5, 6 }, { 3, 0, 0 } };
    struct Case
    {
        int index;
        int count;
        bool bound;
    };
    // Index 255 (none), an index past the table, an entry without main lightmap.
    const Case cases[] = { { 255, 2, false }, { 2, 2, false }, { 0, 2, false }, { -1, 2, false } };
    for (const Case& c : cases)
    {
        // Every case starts from the opposite state, so the keywords can end up right only if the
        // call sets them, even when it returns early for a bad index.
        gShaderKeywords.Enable(kKeywordLightmapOn);
        gShaderKeywords.Enable(kKeywordDirLightmapOn);
        gShaderKeywords.Disable(kKeywordLightmapOff);
        LightmapTable table;
        table.entries = entries;
        table.count = c.count;
        table.mode = 2;
        EXPECT_EQ(SetupObjectLightmaps(table, c.index, Vector4f(1, 1, 0, 0), false), c.bound) << c.index;
        EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordLightmapOff)) << c.index;
        EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordDirLightmapOff)) << c.index;
        EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordLightmapOn)) << c.index;
        EXPECT_FALSE(gShaderKeywords.IsEnabled(kKeywordDirLightmapOn)) << c.index;
    }
    // The program's own table is empty.
    EXPECT_EQ(GetRuntimeLightmapTable().count, 0);
}

TEST(ShadowKeywords, NoShadowsLeavesShadowsOffAlone)
{
    // The loops rely on the shadow keywords being numbered without gaps, with the off keyword
    // first and the native one last. A new shadow keyword belongs inside that range, or these
    // tests will not see it.
    for (int k = kKeywordShadowsOff; k <= kKeywordShadowsNative; ++k)
        gShaderKeywords.Enable(k);
    SetNoShadowsKeywords();
    EXPECT_TRUE(gShaderKeywords.IsEnabled(kKeywordShadowsOff));
    for (int k = kKeywordShadowsDepth; k <= kKeywordShadowsNative; ++k)
        EXPECT_FALSE(gShaderKeywords.IsEnabled(k)) << k;
}

TEST(ShadowKeywords, ReceiverKeywordsByLightKindAndDevice)
{
    ResetGraphicsCaps();
    // Each case lists the exact set of keywords that must be on. The last one asks for soft
    // shadows with the soft flag off and expects no soft keyword, so the flag decides and not the
    // shadow type. The point light shows that native maps on the device add nothing to the cube
    // keyword.
    struct Case
    {
        int kind;
        int shadowType;
        bool collecting;
        bool soft;
        bool nativeMaps;
        std::vector<int> on;
    };
    const Case cases[] = {
        { kShadowLightPoint, kShadowHard, false, false, true, { kKeywordShadowsCube } },
        { kShadowLightSpot, kShadowSoft, false, true, false, { kKeywordShadowsDepth, kKeywordShadowsSoft } },
        { kShadowLightSpot, kShadowHard, false, false, true, { kKeywordShadowsDepth, kKeywordShadowsNative } },
        { kShadowLightDirectional, kShadowHard, true, false, true,
            { kKeywordShadowsScreen, kKeywordShadowsNative, kKeywordShadowsSplitSpheres } },
        { kShadowLightDirectional, kShadowSoft, false, false, false, { kKeywordShadowsDepth, kKeywordShadowsSplitSpheres } },
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        SetNoShadowsKeywords();
        SetShadowsKeywords(c.kind, c.shadowType, c.collecting, c.soft);
        // Checks the whole range, so a keyword left on by mistake fails too. The off keyword is in
        // no list and must therefore be cleared each time.
        for (int k = kKeywordShadowsOff; k <= kKeywordShadowsNative; ++k)
        {
            const bool expected = std::find(c.on.begin(), c.on.end(), k) != c.on.end();
            EXPECT_EQ(gShaderKeywords.IsEnabled(k), expected) << "kind " << c.kind << " keyword " << k;
        }
    }
    // Capabilities and keywords are global, so both are put back for the tests that follow.
    ResetGraphicsCaps();
    SetNoShadowsKeywords();
}

TEST(ShadowCulling, CascadeSplitsAndSphereOffsets)
{
    // The -1 marks elements the function has not written.
    float d[5] = { -1, -1, -1, -1, -1 }, f[5] = { -1, -1, -1, -1, -1 };
    CalculateShadowCascadeSplits(0.3f, 100.3f, 4, d, f);
    // Each cascade is twice as long as the one before, 1 + 2 + 4 + 8 = 15 parts of the range of
    // 100. The splits therefore lie 1, 3, 7 and 15 fifteenths beyond the near plane: 0.3 + 6.6667
    // = 6.9667, then 20.3, 46.9667 and 100.3.
    const float expected[5] = { 0.3f, 6.9666667f, 20.3f, 46.966667f, 100.3f };
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(d[i], expected[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(f[1], 0.06666667f);

    float d1[5] = { -1, -1, -1, -1, -1 }, f1[5] = { -1, -1, -1, -1, -1 };
    CalculateShadowCascadeSplits(1.0f, 50.0f, 1, d1, f1);
    EXPECT_EQ(d1[0], 1.0f);
    EXPECT_EQ(d1[1], 50.0f);
    EXPECT_EQ(d1[2], -1.0f); // left alone

    EXPECT_FLOAT_EQ(GetShadowSphereOffsetFactor(60.0f), 0.4f * (1.0f - 60.0f / 180.0f));
    // The factor falls from 0.4 at 0 degrees to 0 at 180 and is clamped at both ends: 200 degrees
    // would give a negative value, and -180 would give 0.8 without the clamp.
    EXPECT_EQ(GetShadowSphereOffsetFactor(200.0f), 0.0f);
    EXPECT_FLOAT_EQ(GetShadowSphereOffsetFactor(-180.0f), 0.4f);
}

TEST(ShadowCulling, ReceiversAreInsideTheSphereOrBeforeTheShadowFarPlane)
{
    ShadowCullData data;
    // Far plane facing the camera at z = 10: inside when z <= 10.
    data.shadowPlanes[5] = Plane(0, 0, -1, 10);
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1))));
    // The centre is beyond the plane, but the box starts at z 9.5 and so still receives shadows.
    // The box at 12 starts at 11 and lies wholly outside.
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(0, 0, 10.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(0, 0, 12), Vector3f(1, 1, 1))));

    data.useSphere = true;
    data.sphereCenter = Vector3f(0, 0, 0);
    data.sphereRadius = 2.0f;
    // The squared radius is a field of its own, so it has to be changed together with the radius.
    data.sphereRadiusSq = 4.0f;
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(1, 0, 0), Vector3f(0.1f, 0.1f, 0.1f))));
    // The nearest point of the box is at x 1.5, inside the radius of 2, although its centre is
    // outside.
    EXPECT_TRUE(IsInShadowRange(data, AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1))));
    // The nearest point is at x 4, and 16 is more than 4. The box is still in front of the far
    // plane set above, so with a sphere in use the sphere alone decides.
    EXPECT_FALSE(IsInShadowRange(data, AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1))));
}
