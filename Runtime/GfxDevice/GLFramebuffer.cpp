#include "Runtime/GfxDevice/GLFramebuffer.h"

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LogAssert.h"

std::int32_t ColorFormatOfBoundFramebufferGL()
{
    GLint r = 0, g = 0, b = 0, a = 0;
    GLES_CALL(glGetIntegerv, GL_RED_BITS, &r);
    GLES_CALL(glGetIntegerv, GL_GREEN_BITS, &g);
    GLES_CALL(glGetIntegerv, GL_BLUE_BITS, &b);
    GLES_CALL(glGetIntegerv, GL_ALPHA_BITS, &a);
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return 5;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return 4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return 6;
    return 0;
}

bool ReadBoundFramebufferRGBA8GL(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::uint8_t* rgba8Destination, bool setPackAlignment)
{
    GLES_CALL(glGetError); // start from a clean error state
    if (setPackAlignment)
        GLES_CALL(glPixelStorei, GL_PACK_ALIGNMENT, 1);
    GLES_CALL(glReadPixels, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba8Destination);
    const GLenum error = GLES_CALL(glGetError);
    if (error != GL_NO_ERROR)
    {
        PrintConsole("OpenGLES error 0x%04X while reading back pixels\n", error);
        return false;
    }
    return true;
}

GLClearPreparation PrepareColorDepthClearGL(std::uint32_t clearFlags, bool colorTarget, const float color[4],
    float depth, std::int32_t& colorWriteMask, std::int32_t& depthWrite)
{
    GLClearPreparation result = { 0, false, false };
    if ((clearFlags & kGfxClearColor) && colorTarget)
    {
        if (colorWriteMask != kColorWriteAll)
        {
            GLES_CALL(glColorMask, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            colorWriteMask = kColorWriteAll;
            result.colorMaskChanged = true;
        }
        GLES_CALL(glClearColor, color[0], color[1], color[2], color[3]);
        result.bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        if (depthWrite != GL_TRUE)
        {
            GLES_CALL(glDepthMask, GL_TRUE);
            depthWrite = GL_TRUE;
        }
        result.depthStateTouched = true;
        GLES_CALL(glClearDepthf, depth);
        result.bits |= GL_DEPTH_BUFFER_BIT;
    }
    return result;
}
