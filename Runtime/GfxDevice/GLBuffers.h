#pragma once
// Index and buffer helpers shared by the vertex buffers of both GL devices.

#include "Runtime/GfxDevice/GLDispatch.h"

#include <cstdint>

// Quad q (vertices 4q .. 4q+3) as two triangles: 4q+1, 4q+2, 4q, 4q+2, 4q+3, 4q (six per quad).
void FillQuadIndices(std::uint16_t* out, std::uint32_t quadCount);

// Quads given by four indices each, a, b, c, d -> a, b, c, a, c, d; never writes more than
// maxQuads quads.
void ConvertQuadsToTriangles(const std::uint16_t* quads, std::uint32_t quadCount, std::uint16_t* out, std::uint32_t maxQuads);

// GPU memory record IDs of GL buffers: the name with its two top bits set.
const void* GetGLBufferMemoryID(GLuint name);

// GL primitive mode of a PrimitiveType code (GL_TRIANGLES for triangles, for quads already turned
// into triangles and for codes outside the table).
GLenum TopologyToGL(std::int32_t topology);
