#include "Runtime/GfxDevice/GLBuffers.h"

#include "Runtime/GfxDevice/VBO.h"

void FillQuadIndices(std::uint16_t* out, std::uint32_t quadCount)
{
    for (std::uint32_t q = 0; q < quadCount; ++q, out += 6)
    {
        const std::uint16_t a = std::uint16_t(q * 4);
        out[0] = std::uint16_t(a + 1);
        out[1] = std::uint16_t(a + 2);
        out[2] = a;
        out[3] = std::uint16_t(a + 2);
        out[4] = std::uint16_t(a + 3);
        out[5] = a;
    }
}

void ConvertQuadsToTriangles(const std::uint16_t* quads, std::uint32_t quadCount, std::uint16_t* out, std::uint32_t maxQuads)
{
    if (quadCount > maxQuads)
        quadCount = maxQuads;
    for (std::uint32_t q = 0; q < quadCount; ++q)
    {
        const std::uint16_t* in = quads + q * 4;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
        out += 6;
    }
}

const void* GetGLBufferMemoryID(GLuint name)
{
    return reinterpret_cast<const void*>(std::uintptr_t(name) | 0xC0000000u);
}

GLenum TopologyToGL(std::int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitivePoints: return GL_POINTS;
    default: return GL_TRIANGLES; // triangles, and quads converted to triangles
    }
}
