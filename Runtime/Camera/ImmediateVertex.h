#pragma once
// The 24-byte vertex that halos and flares write straight into the device's per-frame dynamic
// buffer: position, colour bytes and the first texture coordinate (channel mask 13).

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct ImmediateVertex
{
    Vector3f position;
    ColorRGBA color;
    float u, v;
};
static_assert(sizeof(ImmediateVertex) == 24, "immediate vertex layout");

// Position, colour and the first texture coordinate.
const std::uint32_t kImmediateVertexChannelMask = 13;

// Writes one vertex and moves on to the next.
inline void WriteImmediateVertex(ImmediateVertex*& out, float x, float y, float z, ColorRGBA color, float u, float v)
{
    out->position = Vector3f(x, y, z);
    out->color = color;
    out->u = u;
    out->v = v;
    ++out;
}
