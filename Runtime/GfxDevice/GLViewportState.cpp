/*
 * Remembers the viewport and scissor sent to GL so they can be read back without a GL query, and
 * skips redundant switching of the scissor test, though rectangles are sent every time.
 */
#include "Runtime/GfxDevice/GLViewportState.h"

#include "Runtime/GfxDevice/GLDispatch.h"

#include <algorithm>

void GLViewportState::Forget()
{
    // Matches neither 0 nor 1, so the next SetScissorRect() or DisableScissor() is sure to reach
    // GL. The getters return zeros until new rectangles are set.
    scissor = -1;
    std::fill(viewport, viewport + 4, 0);
    std::fill(scissorRect, scissorRect + 4, 0);
}

void GLViewportState::SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    GLES_CALL(glViewport, x, y, width, height);
}

void GLViewportState::GetViewport(std::int32_t* outValues) const
{
    std::copy(viewport, viewport + 4, outValues);
}

void GLViewportState::SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (scissor != 1)
    {
        GLES_CALL(glEnable, GL_SCISSOR_TEST);
        scissor = 1;
    }
    scissorRect[0] = x;
    scissorRect[1] = y;
    scissorRect[2] = width;
    scissorRect[3] = height;
    GLES_CALL(glScissor, x, y, width, height);
}

void GLViewportState::DisableScissor()
{
    // The rectangle is kept, so GetScissorRect() still returns the last one.
    if (scissor != 0)
    {
        GLES_CALL(glDisable, GL_SCISSOR_TEST);
        scissor = 0;
    }
}

void GLViewportState::GetScissorRect(std::int32_t* outValues) const
{
    std::copy(scissorRect, scissorRect + 4, outValues);
}
