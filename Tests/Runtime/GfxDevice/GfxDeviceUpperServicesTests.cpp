// The table through which the device reaches the libraries above it: the owners linked into the
// program fill their fields at start-up, and a field nobody filled is reported by name, once,
// while the device answers the value it has without it.

#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Empties the table for one test and puts the owners' fields back afterwards.
class GfxDeviceUpperServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGfxDeviceUpperServices(); }
    void TearDown() override { GetGfxDeviceUpperServices() = m_Saved; }

    GfxDeviceUpperServices m_Saved;
};

// A user property name: neither "no name" nor a tagged built-in ID.
const std::int32_t kUserName = 7;

std::int32_t CountMentions(const gltest::LogMessages& log, const char* field)
{
    std::int32_t count = 0;
    for (const std::string& message : log.Messages())
        if (message.find(std::string("\"") + field + "\"") != std::string::npos)
            ++count;
    return count;
}
} // namespace

TEST_F(GfxDeviceUpperServicesTest, TheShadersAndTexturesLinkedIntoTheProgramFillTheirFields)
{
    // This program links the shader library whole and the texture library beside it (not the
    // meshes), as the player links every library: each owner's registration has run before the
    // first test.
    const GfxDeviceUpperServices& services = GetGfxDeviceUpperServices();
    EXPECT_NE(services.getVectorProperty, nullptr);
    EXPECT_NE(services.getFloatProperty, nullptr);
    EXPECT_NE(services.findPropertyValueForBinding, nullptr);
    EXPECT_NE(services.fillTextureStage, nullptr);
    EXPECT_NE(services.internPropertyName, nullptr);
    EXPECT_NE(services.resolveFloatProperty, nullptr);
    EXPECT_NE(services.resolveVectorProperty, nullptr);
    EXPECT_NE(services.resolveConstantColor, nullptr);
    EXPECT_NE(services.reloadAllShaders, nullptr);
    EXPECT_NE(services.reloadAllTexturesOnDevice, nullptr);
    EXPECT_NE(services.releaseAllRenderTextureSurfaces, nullptr);
}

TEST_F(GfxDeviceUpperServicesTest, AFieldNobodyFilledIsReportedOnceByNameAndTheFetchAnswersItsDefault)
{
    GetGfxDeviceUpperServices() = GfxDeviceUpperServices();
    BuiltinShaderParamValues builtins;
    gltest::LogMessages log;

    float vector[4] = { 9.0f, 9.0f, 9.0f, 9.0f };
    FetchVectorProperty(builtins, nullptr, kUserName, vector);
    for (float component : vector)
        EXPECT_EQ(component, 0.0f);
    float matrix[16] = {};
    FetchMatrixProperty(builtins, nullptr, kUserName, matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
    TextureStageRecord record;
    EXPECT_FALSE(FetchTextureStage(nullptr, kUserName, 2, record));

    EXPECT_EQ(CountMentions(log, "getVectorProperty"), 1);
    EXPECT_EQ(CountMentions(log, "findPropertyValueForBinding"), 1);
    EXPECT_EQ(CountMentions(log, "fillTextureStage"), 1);
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(log.Messages().front().find("has no owner in this program"), std::string::npos);

    // The device asks on every draw: the second time says nothing more.
    const std::size_t reported = log.Count();
    FetchVectorProperty(builtins, nullptr, kUserName, vector);
    FetchMatrixProperty(builtins, nullptr, kUserName, matrix);
    EXPECT_FALSE(FetchTextureStage(nullptr, kUserName, 2, record));
    EXPECT_EQ(log.Count(), reported);
}

TEST_F(GfxDeviceUpperServicesTest, AFilledFieldIsWhatTheDeviceCalls)
{
    GetGfxDeviceUpperServices().getVectorProperty = [](const Tintcraft::PropertySheet*, std::int32_t name, float* out) {
        for (int i = 0; i < 4; ++i)
            out[i] = float(name + i);
        return std::int32_t(1);
    };
    BuiltinShaderParamValues builtins;
    gltest::LogMessages log;
    float vector[4] = {};
    FetchVectorProperty(builtins, nullptr, kUserName, vector);
    EXPECT_EQ(vector[0], 7.0f);
    EXPECT_EQ(vector[3], 10.0f);
    EXPECT_EQ(log.Count(), 0u);
}
