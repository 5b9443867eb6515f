/*
 * Compares each requested raster, colour-mask and depth-write state with a shadow value the caller
 * owns and calls GL only on a difference, so the shadows must change whenever other code changes
 * these states.
 */
#include "Runtime/GfxDevice/GLRasterState.h"

#include "Runtime/GfxDevice/GLDispatch.h"

void ApplyRasterStateGL(const GfxRasterState& desc, std::int32_t& culling, float& offsetFactor, float& offsetUnits)
{
    if (desc.cullMode != culling)
    {
        if (desc.cullMode == kCullBack || desc.cullMode == kCullFront)
        {
            GLES_CALL(glCullFace, desc.cullMode == kCullBack ? GL_BACK : GL_FRONT);
            GLES_CALL(glEnable, GL_CULL_FACE);
        }
        else
        {
            // Every mode other than back or front ends here, and the mode itself is stored, so
            // repeating it sends nothing.
            GLES_CALL(glDisable, GL_CULL_FACE);
        }
        culling = desc.cullMode;
    }
    const float units = float(desc.depthBias);
    const float factor = desc.slopeScaledDepthBias;
    if (factor != offsetFactor || units != offsetUnits)
    {
        GLES_CALL(glPolygonOffset, factor, units);
        // GL offsets nothing when both terms are zero, so the test is switched off. A depthBias of
        // 2 with a slope bias of 1.5 sends glPolygonOffset(1.5, 2.0) and enables it.
        if (factor == 0.0f && units == 0.0f)
            GLES_CALL(glDisable, GL_POLYGON_OFFSET_FILL);
        else
            GLES_CALL(glEnable, GL_POLYGON_OFFSET_FILL);
        offsetFactor = factor;
        offsetUnits = units;
    }
}

void ApplyColorMaskGL(std::int32_t mask, std::int32_t& colorWriteMask)
{
    if (mask == colorWriteMask)
        return;
    GLES_CALL(glColorMask, (mask & kColorWriteR) != 0, (mask & kColorWriteG) != 0, (mask & kColorWriteB) != 0,
        (mask & kColorWriteA) != 0);
    colorWriteMask = mask;
}

void ApplyDepthWriteGL(bool on, std::int32_t& depthWrite)
{
    const std::int32_t write = on ? GL_TRUE : GL_FALSE;
    if (write == depthWrite)
        return;
    GLES_CALL(glDepthMask, GLboolean(write));
    depthWrite = write;
}
