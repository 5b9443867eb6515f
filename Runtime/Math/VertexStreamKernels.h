#pragma once

class Matrix4x4f;

// Kernels of the dynamic-batching stream transform. Each reads one interleaved source stream
// of stride S (position first, the normal directly after it, the colour and texture-coordinate
// channels as one contiguous "extra run", the tangent through its own pointer with the same
// stride) and writes packed vertices: position (12 bytes), normal (12) for rows 1 and 2, the
// extra run copied unchanged (4 * column bytes: 0, 4, 8, 12, 16 or 20), tangent (16) for row 2.
//
//   position p' = ((M.col3 + M.col0 * x) + M.col1 * y) + M.col2 * z
//   normal   n' = (M.col0 * nx + M.col1 * ny) + M.col2 * nz        (scale kept, not renormalised)
//   tangent  t'.xyz as the normal, t'.w = source w
//
// Arguments: first source position, end of the source (first + count * S, an exact multiple),
// extra run of the first vertex (ignored in column 0), matrix, first destination vertex,
// stride S, tangent of the first vertex (read by row 2 only; rows 0 and 1 take the argument so
// that every kernel of the table has one signature). Any 4-byte alignment; the destination must
// not overlap the source; exactly count * destination stride bytes are written. The kernels
// check nothing. The vector and scalar tables give bit-identical results.
typedef void (*TransformVertexStreamFunc)(const void* source, const void* sourceEnd, const void* extra,
                                          const Matrix4x4f& matrix, void* destination, int stride,
                                          const void* tangent);

// [row: 0 position, 1 position and normal, 2 position, normal and tangent][column 0..5]
extern const TransformVertexStreamFunc TransformVertexStreamTable[3][6];
extern const TransformVertexStreamFunc TransformVertexStreamTableScalar[3][6];

// Column of the table for the present extra channels; -1 when they do not form one contiguous
// run (colour and TexCoord1 without TexCoord0).
inline int TransformVertexStreamColumn(bool hasColor, bool hasTexCoord0, bool hasTexCoord1)
{
    if (hasColor && hasTexCoord1 && !hasTexCoord0)
        return -1;
    return (hasColor ? 1 : 0) + (hasTexCoord0 ? 2 : 0) + (hasTexCoord1 ? 2 : 0);
}

// Packed destination stride of a kernel.
inline int TransformVertexStreamDestinationStride(int row, int column)
{
    return 12 + (row >= 1 ? 12 : 0) + 4 * column + (row == 2 ? 16 : 0);
}
