#pragma once
// The viewport and scissor as both GL devices keep them: the rectangles last sent and whether the
// scissor test is on. The viewport is always sent (outside code may have moved it); the scissor
// test is switched only when its shadow differs.

#include <cstdint>

struct GLViewportState
{
    std::int32_t viewport[4];
    std::int32_t scissorRect[4];
    std::int32_t scissor; // 1 on, 0 off, -1 unknown

    // Scissor test unknown, both rectangles zero.
    void Forget();
    void SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void GetViewport(std::int32_t* outValues) const;
    // Turns the scissor test on and sends the rectangle.
    void SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void DisableScissor();
    bool IsScissorEnabled() const { return scissor == 1; }
    void GetScissorRect(std::int32_t* outValues) const;
};
