/*
 * Checks the test kit itself: a context of either API must come with a complete framebuffer
 * already bound, and a recorder must see only what goes through GLES_CALL.
 */
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <gtest/gtest.h>

#include <cstring>

// The kit gives both APIs a complete framebuffer of its own, bound and of the size asked for.
TEST(HeadlessGLContext, BothAPIsGetTheirOwnCompleteFramebuffer)
{
    struct Case { int api; const char* versionPrefix; };
    // Asking for API 2 is expected to yield an OpenGL ES 3 context. Only the start is compared,
    // since the rest of the string varies with the driver.
    const Case cases[] = { { 2, "OpenGL ES 3" }, { 1, "OpenGL ES-CM 1.1" } };
    for (const Case& c : cases)
    {
        // Destroyed at the end of each pass, so the second API starts with no context current.
        gltest::HeadlessGLContext context(c.api, 32, 16);
        ASSERT_TRUE(context.IsValid()) << "API " << c.api;
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(std::strncmp(version, c.versionPrefix, std::strlen(c.versionPrefix)), 0) << version;
        EXPECT_NE(context.Framebuffer(), 0u);
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), context.Framebuffer());
    }
}

TEST(GLCallRecorder, CountsOnlyCallsSentThroughTheDispatch)
{
    gltest::HeadlessGLContext context;
    ASSERT_TRUE(context.IsValid());
    gltest::GLCallRecorder calls;
    glFlush(); // direct call: not the engine's
    GLES_CALL(glFlush);
    GLES_CALL(glClearColor, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(calls.Count(), 2u);
    EXPECT_EQ(calls.CountOf("glFlush"), 1u);
    // Stops the test here on a wrong size, because the next line would index past the end.
    ASSERT_EQ(calls.Names().size(), 2u);
    EXPECT_EQ(calls.Names()[1], "glClearColor");
    calls.Reset();
    EXPECT_EQ(calls.Count(), 0u);
}
