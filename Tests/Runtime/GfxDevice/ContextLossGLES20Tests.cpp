// What the ES 2.0 device forgets when it rebuilds after a lost context: the kept extension string,
// the texture-ID map and the buffer memory records of the dead context, so that the new context's
// names (which repeat the old numbers) are never confused with them.

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class ContextLossGLES20Test : public gltest::GLES20DeviceTest
{
protected:
    // The context is lost and a new one is made current with a framebuffer of its own.
    void LoseContext()
    {
        m_Context.reset();
        m_Context = std::make_unique<gltest::HeadlessGLContext>(2, 64, 48);
        ASSERT_TRUE(m_Context->IsValid());
        SetDefaultFramebufferGLES20(m_Context->Framebuffer());
    }
};
} // namespace

TEST_F(ContextLossGLES20Test, TheExtensionStringIsReadAgainFromTheNewContext)
{
    SetGLExtensionStringOverride("GL_ORVEL_kept_from_the_old_driver");
    EXPECT_TRUE(IsGLExtensionSupported("GL_ORVEL_kept_from_the_old_driver"));
    LoseContext();
    Device().RecreateResources();
    EXPECT_FALSE(IsGLExtensionSupported("GL_ORVEL_kept_from_the_old_driver"));
    EXPECT_TRUE(IsGLExtensionSupported("GL_OES_depth_texture"));
}

TEST_F(ContextLossGLES20Test, TextureNamesOfTheDeadContextAreForgottenWithoutGLCalls)
{
    const std::int32_t id = Device().NewTextureID();
    const std::uint8_t texel[4] = { 255, 0, 0, 255 };
    Device().LoadTexture2D(id, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    ASSERT_NE(TextureIdMap::Query(id), 0u);
    LoseContext();
    // The new context hands out the old number to a texture of its own.
    GLuint foreign = 0;
    glGenTextures(1, &foreign);
    glBindTexture(GL_TEXTURE_2D, foreign);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    Device().RecreateResources();
    EXPECT_EQ(TextureIdMap::Query(id), 0u) << "the dead name is not kept";
    // Freeing the engine texture now must not delete the new context's texture.
    Device().FreeTexture(id);
    EXPECT_TRUE(glIsTexture(foreign));
    glDeleteTextures(1, &foreign);
}

TEST_F(ContextLossGLES20Test, BuffersAreRecreatedWithoutClashingMemoryRecords)
{
    std::vector<VBO*> buffers;
    for (int i = 0; i < 4; ++i)
    {
        VBO* vbo = Device().CreateVBO();
        std::vector<std::uint8_t> bytes(std::size_t(12) * 4 * (i + 1), std::uint8_t(i));
        VertexBufferData data = {};
        data.channels[kVertexChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.streams[0] = { kVertexChannelMaskVertex, 0, 0, 12, 0 };
        data.buffer = bytes.data();
        data.bufferSize = std::int32_t(bytes.size());
        data.vertexCount = std::uint32_t(4 * (i + 1));
        vbo->UpdateVertexData(data);
        buffers.push_back(vbo);
    }
    // Immediate geometry fills the dynamic buffer's streams too.
    Device().ImmBegin(0);
    for (int v = 0; v < 3; ++v)
        Device().ImmVertex(float(v), 0.0f, 0.0f);
    Device().ImmEnd();
    LoseContext();
    gltest::LogMessages log;
    Device().RecreateResources();
    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Messages()[0] : "");
    for (VBO* vbo : buffers)
        Device().DeleteVBO(vbo);
}
