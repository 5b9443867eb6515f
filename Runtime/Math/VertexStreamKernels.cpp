/*
 * Transforms a stream of vertices by one matrix and writes them tightly packed: position, optional
 * normal, up to five copied 4-byte words, then optional tangent. A scalar and an SSE2 template do
 * the same work, and their instantiations fill tables indexed first by the normal and tangent
 * choice, then by the number of copied words. The source, extra and tangent pointers advance by
 * one shared stride, whereas the output stride follows from the template arguments. The general
 * table takes the vector form where SSE2 exists and the scalar form elsewhere.
 */
#include "Runtime/Math/VertexStreamKernels.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorUnit.h"

namespace
{
// The difference is converted to unsigned, so sourceEnd must not precede source, and stride must
// be positive. The division drops a partial last vertex: 100 bytes at stride 24 count as 4.
inline std::size_t StreamVertexCount(const void* source, const void* sourceEnd, int stride)
{
    return std::size_t(static_cast<const char*>(sourceEnd) - static_cast<const char*>(source)) / std::size_t(stride);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Scalar forms
// ---------------------------------------------------------------------------------------------

ORVEL_BEGIN_SCALAR_SECTION

namespace
{
// kRow 0 writes positions, 1 adds normals, 2 adds normals and tangents; kColumn is the number of
// copied words. Form <2, 3> therefore writes 12 + 12 + 12 + 16 = 52 bytes per vertex.
template<int kRow, int kColumn>
void TransformStreamScalar(const void* source, const void* sourceEnd, const void* extra, const Matrix4x4f& matrix,
                           void* destination, int stride, const void* tangent)
{
    constexpr int kExtraWords = kColumn;
    const std::size_t count = StreamVertexCount(source, sourceEnd, stride);
    const float* m = matrix.m_Data;
    const char* src = static_cast<const char*>(source);
    const char* ext = static_cast<const char*>(extra);
    const char* tan = static_cast<const char*>(tangent);
    char* dst = static_cast<char*>(destination);
    for (std::size_t i = 0; i < count; ++i, src += stride)
    {
        float in[6];
        // The normal must directly follow the position in the source. Copying through locals
        // removes any alignment requirement.
        std::memcpy(in, src, kRow >= 1 ? 24 : 12);
        float out[6];
        for (int r = 0; r < 3; ++r)
            out[r] = ((m[12 + r] + m[r] * in[0]) + m[4 + r] * in[1]) + m[8 + r] * in[2];
        if constexpr (kRow >= 1)
            for (int r = 0; r < 3; ++r)
                out[3 + r] = (m[r] * in[3] + m[4 + r] * in[4]) + m[8 + r] * in[5];
        std::memcpy(dst, out, kRow >= 1 ? 24 : 12);
        dst += kRow >= 1 ? 24 : 12;

        if constexpr (kExtraWords > 0)
        {
            for (int w = 0; w < kExtraWords; ++w)
            {
                unsigned int word;
                // Moving the words as raw bits keeps them unchanged whatever they encode.
                std::memcpy(&word, ext + i * stride + 4 * w, 4);
                std::memcpy(dst + 4 * w, &word, 4);
            }
            dst += 4 * kExtraWords;
        }

        if constexpr (kRow == 2)
        {
            float t[4];
            std::memcpy(t, tan + i * stride, 16);
            float o[4];
            for (int r = 0; r < 3; ++r)
                o[r] = (m[r] * t[0] + m[4 + r] * t[1]) + m[8 + r] * t[2];
            // The tangent's w bypasses the matrix and is copied as it is.
            o[3] = t[3];
            std::memcpy(dst, o, 16);
            dst += 16;
        }
    }
}
} // namespace

const TransformVertexStreamFunc TransformVertexStreamTableScalar[3][6] = {
    {TransformStreamScalar<0, 0>, TransformStreamScalar<0, 1>, TransformStreamScalar<0, 2>,
     TransformStreamScalar<0, 3>, TransformStreamScalar<0, 4>, TransformStreamScalar<0, 5>},
    {TransformStreamScalar<1, 0>, TransformStreamScalar<1, 1>, TransformStreamScalar<1, 2>,
     TransformStreamScalar<1, 3>, TransformStreamScalar<1, 4>, TransformStreamScalar<1, 5>},
    {TransformStreamScalar<2, 0>, TransformStreamScalar<2, 1>, TransformStreamScalar<2, 2>,
     TransformStreamScalar<2, 3>, TransformStreamScalar<2, 4>, TransformStreamScalar<2, 5>},
};

ORVEL_END_SCALAR_SECTION

// ---------------------------------------------------------------------------------------------
// Vector forms
// ---------------------------------------------------------------------------------------------

#if ORVEL_VECTOR_UNIT_SSE2

namespace
{
// Writes exactly 12 bytes: the two low lanes first, then the third after movehl brings it down to
// lane 0.
ORVEL_KERNEL_INLINE void Store3(char* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}

// Sums in the scalar form's order. The fourth lane carries a by-product of the matrix's fourth
// row, which callers must overwrite or drop.
ORVEL_KERNEL_INLINE __m128 Rotate(__m128 c0, __m128 c1, __m128 c2, const float* v)
{
    __m128 r = _mm_mul_ps(c0, _mm_load1_ps(v));
    r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_load1_ps(v + 1)));
    return _mm_add_ps(r, _mm_mul_ps(c2, _mm_load1_ps(v + 2)));
}

template<int kRow, int kColumn>
void TransformStreamVector(const void* source, const void* sourceEnd, const void* extra, const Matrix4x4f& matrix,
                           void* destination, int stride, const void* tangent)
{
    constexpr int kExtraBytes = 4 * kColumn;
    constexpr int kPositionBytes = 12;
    constexpr int kNormalBytes = kRow >= 1 ? 12 : 0;
    // A three-lane item written with four lanes is safe when anything follows it in the vertex.
    constexpr bool kNormalIsLast = kRow == 1 && kExtraBytes == 0;
    constexpr bool kPositionIsLast = kRow == 0 && kExtraBytes == 0;

    const std::size_t count = StreamVertexCount(source, sourceEnd, stride);
    // Each register holds one matrix column; the unaligned loads ask nothing of the matrix's
    // address.
    const __m128 c0 = _mm_loadu_ps(matrix.m_Data);
    const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);

    const char* src = static_cast<const char*>(source);
    const char* ext = static_cast<const char*>(extra);
    const char* tan = static_cast<const char*>(tangent);
    char* dst = static_cast<char*>(destination);
    for (std::size_t i = 0; i < count; ++i, src += stride)
    {
        // A prefetch is only a hint and does not fault, even when the address lies beyond the
        // stream's end.
        _mm_prefetch(src + 512, _MM_HINT_T0);
        const bool lastVertex = i + 1 == count;
        const float* p = reinterpret_cast<const float*>(src);

        __m128 position = _mm_add_ps(c3, _mm_mul_ps(c0, _mm_load1_ps(p)));
        position = _mm_add_ps(position, _mm_mul_ps(c1, _mm_load1_ps(p + 1)));
        position = _mm_add_ps(position, _mm_mul_ps(c2, _mm_load1_ps(p + 2)));
        // A full store spills 4 bytes that the next item or vertex overwrites; after the last
        // vertex nothing does. Three bare positions fill 36 bytes, but a full store at offset 24
        // would reach 40. The spill, and reading the normal after this store, also mean that the
        // destination must not overlap the source.
        if (kPositionIsLast && lastVertex)
            Store3(dst, position);
        else
            _mm_storeu_ps(reinterpret_cast<float*>(dst), position);
        dst += kPositionBytes;

        if constexpr (kRow >= 1)
        {
            const __m128 normal = Rotate(c0, c1, c2, p + 3);
            if (kNormalIsLast && lastVertex)
                Store3(dst, normal);
            else
                _mm_storeu_ps(reinterpret_cast<float*>(dst), normal);
            dst += kNormalBytes;
        }

        if constexpr (kExtraBytes > 0)
        {
            // Must come after the preceding store, whose spilled fourth lane this copy replaces.
            std::memcpy(dst, ext + i * stride, kExtraBytes);
            dst += kExtraBytes;
        }

        if constexpr (kRow == 2)
        {
            const float* t = reinterpret_cast<const float*>(tan + i * stride);
            const __m128 rotated = Rotate(c0, c1, c2, t);
            // Builds (z, w, ..) from the rotated z and the source w; the shuffle then joins it to
            // x and y. The store is exactly 16 bytes, so the last vertex needs no special case.
            const __m128 zw = _mm_unpackhi_ps(rotated, _mm_load1_ps(t + 3));
            _mm_storeu_ps(reinterpret_cast<float*>(dst), _mm_shuffle_ps(rotated, zw, _MM_SHUFFLE(1, 0, 1, 0)));
            dst += 16;
        }
    }
}
} // namespace

#define ORVEL_STREAM_KERNEL TransformStreamVector
#else
#define ORVEL_STREAM_KERNEL TransformStreamScalar
#endif

// Has the same shape and index meaning as the scalar table, so one index pair selects equivalent
// kernels in both.
const TransformVertexStreamFunc TransformVertexStreamTable[3][6] = {
    {ORVEL_STREAM_KERNEL<0, 0>, ORVEL_STREAM_KERNEL<0, 1>, ORVEL_STREAM_KERNEL<0, 2>,
     ORVEL_STREAM_KERNEL<0, 3>, ORVEL_STREAM_KERNEL<0, 4>, ORVEL_STREAM_KERNEL<0, 5>},
    {ORVEL_STREAM_KERNEL<1, 0>, ORVEL_STREAM_KERNEL<1, 1>, ORVEL_STREAM_KERNEL<1, 2>,
     ORVEL_STREAM_KERNEL<1, 3>, ORVEL_STREAM_KERNEL<1, 4>, ORVEL_STREAM_KERNEL<1, 5>},
    {ORVEL_STREAM_KERNEL<2, 0>, ORVEL_STREAM_KERNEL<2, 1>, ORVEL_STREAM_KERNEL<2, 2>,
     ORVEL_STREAM_KERNEL<2, 3>, ORVEL_STREAM_KERNEL<2, 4>, ORVEL_STREAM_KERNEL<2, 5>},
};
#undef ORVEL_STREAM_KERNEL
