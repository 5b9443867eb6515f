/*
 * Takes the vertex attribute arrays out of use in GL and zeroes the caller's mask along with them,
 * so that the two agree.
 */
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"

#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// Attribute numbers the ES 2.0 programs bind their inputs to.
enum
{
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribColor = 2,
    kAttribTexCoord0 = 3
};
} // namespace

void ResetVertexAttributes(std::uint32_t& enabledAttributeMask)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Enable flags belong to the bound vertex array object, so 0 is bound before the disables.
    if (caps.hasVertexArrayObject && gGLExtensions.bindVertexArray)
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    GLES_CALL(glDisableVertexAttribArray, kAttribPosition);
    GLES_CALL(glDisableVertexAttribArray, kAttribColor);
    GLES_CALL(glDisableVertexAttribArray, kAttribNormal);
    for (int unit = 0; unit < caps.maxTexImageUnits; ++unit)
    {
        // With 16 attributes, units 0 to 12 pass, since 3 + 12 = 15.
        if (kAttribTexCoord0 + unit < caps.maxVertexAttribs)
            GLES_CALL(glDisableVertexAttribArray, kAttribTexCoord0 + unit);
    }
    enabledAttributeMask = 0;
}
