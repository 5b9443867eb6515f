/*
 * Skins vertex buffers: for each vertex it blends one, two or four bone matrices by weight, then
 * transforms the position and, if wanted, the normal and tangent. Templates over bone count and
 * streams produce a separate loop for each combination, in a scalar and an SSE2 form. Callers get
 * a kernel from a table by bone count and streams, or let SkinVerticesWithKernel look it up and
 * run it. The strided scalar entry instead takes its strides and offsets at run time. No state is
 * kept between calls.
 */
#include "Runtime/Math/SkinningKernels.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorUnit.h"

namespace
{
// Bytes in one tightly packed vertex: 12 for the position, 12 for the normal and 16 for a
// four-float tangent. The kernels in the tables therefore use 12, 24 or 40.
template<bool kNormal, bool kTangent>
constexpr std::size_t SkinStride()
{
    return 12 + (kNormal ? 12 : 0) + (kTangent ? 16 : 0);
}

// sourceEnd points one past the last vertex and must not precede source, because the difference
// becomes unsigned. Division rounds down, so a trailing partial vertex is not processed: 250 bytes
// at stride 24 give 10 vertices.
inline std::size_t VertexCount(const void* source, const void* sourceEnd, std::size_t stride)
{
    return std::size_t(static_cast<const char*>(sourceEnd) - static_cast<const char*>(source)) / stride;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Scalar forms
// ---------------------------------------------------------------------------------------------

ORVEL_BEGIN_SCALAR_SECTION

namespace
{
// Rows 0-2 of the four columns of a blended matrix.
struct ScalarBlend
{
    // Indexed by column, then row. The bottom row is left out because the transforms take w as 1
    // and do not compute an output w.
    float c[4][3];
};

// Forms the weighted sum of the bone matrices of vertex i. Bone indices go directly into poses, so
// they must be in its range. Weights are used as given; they must sum to 1 for the blend to keep
// the scale of its matrices.
template<int kBones>
ORVEL_KERNEL_INLINE void ScalarBlendFor(const Matrix4x4f* poses, const void* influences, std::size_t i, ScalarBlend& s)
{
    // One-bone influences are a plain array of 32-bit indices with no weights, so the matrix is
    // copied unscaled.
    if constexpr (kBones == 1)
    {
        const float* m = poses[static_cast<const std::int32_t*>(influences)[i]].m_Data;
        for (int col = 0; col < 4; ++col)
            for (int r = 0; r < 3; ++r)
                s.c[col][r] = m[col * 4 + r];
    }
    else if constexpr (kBones == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(influences)[i];
        const float* m0 = poses[b.boneIndex[0]].m_Data;
        const float* m1 = poses[b.boneIndex[1]].m_Data;
        const float w0 = b.weight[0], w1 = b.weight[1];
        for (int col = 0; col < 4; ++col)
            for (int r = 0; r < 3; ++r)
                s.c[col][r] = m0[col * 4 + r] * w0 + m1[col * 4 + r] * w1;
    }
    else
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(influences)[i];
        const float* m0 = poses[b.boneIndex[0]].m_Data;
        const float* m1 = poses[b.boneIndex[1]].m_Data;
        const float* m2 = poses[b.boneIndex[2]].m_Data;
        const float* m3 = poses[b.boneIndex[3]].m_Data;
        const float w0 = b.weight[0], w1 = b.weight[1], w2 = b.weight[2], w3 = b.weight[3];
        for (int col = 0; col < 4; ++col)
            for (int r = 0; r < 3; ++r)
            {
                const int e = col * 4 + r;
                // The parentheses fix the order of the additions to the one BlendFor uses, since
                // float addition is not associative. Weights 0.5, 0.25, 0.25, 0 on elements 4, 8,
                // 0, 6 give ((2 + 2) + 0) + 0 = 4.
                s.c[col][r] = ((m0[e] * w0 + m1[e] * w1) + m2[e] * w2) + m3[e] * w3;
            }
    }
}

// Handles the packed layout, where source, destination and output order are identical. Influence i
// belongs to vertex i.
template<int kBones, bool kNormal, bool kTangent>
void SkinScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd, const void* influences, void* destination)
{
    constexpr std::size_t kStride = SkinStride<kNormal, kTangent>();
    const std::size_t count = VertexCount(source, sourceEnd, kStride);
    const char* src = static_cast<const char*>(source);
    char* dst = static_cast<char*>(destination);
    for (std::size_t i = 0; i < count; ++i, src += kStride, dst += kStride)
    {
        ScalarBlend s;
        ScalarBlendFor<kBones>(poses, influences, i, s);

        // Ten floats hold the largest vertex, 40 bytes. Copying the vertex out first means neither
        // buffer needs float alignment, and the destination may be the source itself because the
        // whole vertex is read before it is written.
        float in[10];
        std::memcpy(in, src, kStride);
        float out[10];
        // The position counts as having w = 1, so the translation column is added unscaled.
        for (int r = 0; r < 3; ++r)
            out[r] = ((s.c[0][r] * in[0] + s.c[1][r] * in[1]) + s.c[2][r] * in[2]) + s.c[3][r];
        // Normals are directions, so the translation is left out. They go through the blended
        // matrix itself and are not renormalised, so scale in the poses or a blend of differing
        // rotations changes their length.
        if constexpr (kNormal)
            for (int r = 0; r < 3; ++r)
                out[3 + r] = (s.c[0][r] * in[3] + s.c[1][r] * in[4]) + s.c[2][r] * in[5];
        if constexpr (kTangent)
        {
            for (int r = 0; r < 3; ++r)
                out[6 + r] = (s.c[0][r] * in[6] + s.c[1][r] * in[7]) + s.c[2][r] * in[8];
            // The tangent's fourth float is not part of the direction and passes through
            // unchanged.
            out[9] = in[9];
        }
        std::memcpy(dst, out, kStride);
    }
}
} // namespace

namespace
{
ORVEL_KERNEL_INLINE void ScalarDirection(const ScalarBlend& s, const char* in, char* out)
{
    // Input and result both go through local arrays, so `in` and `out` may be the same address and
    // need no float alignment.
    float v[3], r3[3];
    std::memcpy(v, in, sizeof(v));
    for (int r = 0; r < 3; ++r)
        r3[r] = (s.c[0][r] * v[0] + s.c[1][r] * v[1]) + s.c[2][r] * v[2];
    std::memcpy(out, r3, sizeof(r3));
}

// Like SkinScalar, but with run-time strides and a vertex count in place of an end pointer. The
// position sits at offset 0, and the normal and tangent use the same offsets in source and
// destination. Destination bytes outside these streams are not written, so other attributes stored
// between them keep their values.
template<int kBones, bool kNormal, bool kTangent>
void SkinScalarStrided(const SkinStridedLayout& layout, const Matrix4x4f* poses, const void* source, const void* influences,
                       void* destination, int count)
{
    const char* src = static_cast<const char*>(source);
    char* dst = static_cast<char*>(destination);
    for (int i = 0; i < count; ++i, src += layout.sourceStride, dst += layout.destinationStride)
    {
        ScalarBlend s;
        // Influences are indexed by vertex number and stay tightly packed whatever the vertex
        // strides are.
        ScalarBlendFor<kBones>(poses, influences, std::size_t(i), s);
        float p[3], out[3];
        std::memcpy(p, src, sizeof(p));
        for (int r = 0; r < 3; ++r)
            out[r] = ((s.c[0][r] * p[0] + s.c[1][r] * p[1]) + s.c[2][r] * p[2]) + s.c[3][r];
        std::memcpy(dst, out, sizeof(out));
        if constexpr (kNormal)
            ScalarDirection(s, src + layout.normalOffset, dst + layout.normalOffset);
        if constexpr (kTangent)
        {
            ScalarDirection(s, src + layout.tangentOffset, dst + layout.tangentOffset);
            // Skips the 12 bytes of the direction just written and copies the remaining float as
            // raw bytes.
            std::memcpy(dst + layout.tangentOffset + 12, src + layout.tangentOffset + 12, 4);
        }
    }
}

template<int kBones>
void SkinScalarStridedFamily(const SkinStridedLayout& layout, const Matrix4x4f* poses, const void* source,
                             const void* influences, void* destination, int count)
{
    // A negative offset marks a stream as absent, while 0 counts as present. The normal is tested
    // first, so without one the tangent is not skinned even when its offset is valid.
    if (layout.normalOffset < 0)
        SkinScalarStrided<kBones, false, false>(layout, poses, source, influences, destination, count);
    else if (layout.tangentOffset >= 0)
        SkinScalarStrided<kBones, true, true>(layout, poses, source, influences, destination, count);
    else
        SkinScalarStrided<kBones, true, false>(layout, poses, source, influences, destination, count);
}
} // namespace

// Turns the run-time bone count into a template argument, so the choice is made once per call
// instead of once per vertex. A count other than 1, 2 or 4 writes nothing, and the void return
// does not report it.
void SkinVerticesStridedScalar(int bonesPerVertex, const SkinStridedLayout& layout, const Matrix4x4f* poses,
                               const void* source, const void* influences, void* destination, int vertexCount)
{
    switch (bonesPerVertex)
    {
    case 1: SkinScalarStridedFamily<1>(layout, poses, source, influences, destination, vertexCount); break;
    case 2: SkinScalarStridedFamily<2>(layout, poses, source, influences, destination, vertexCount); break;
    case 4: SkinScalarStridedFamily<4>(layout, poses, source, influences, destination, vertexCount); break;
    default: break;
    }
}

// The template arguments are bone count, normals and tangents. These wrappers give each
// combination an ordinary function whose address can go into the kernel tables below.
void SkinVertices1BoneScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<1, false, false>(p, s, e, i, d); }
void SkinVertices1BoneNormalScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<1, true, false>(p, s, e, i, d); }
void SkinVertices1BoneNormalTangentScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<1, true, true>(p, s, e, i, d); }
void SkinVertices2BonesScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<2, false, false>(p, s, e, i, d); }
void SkinVertices2BonesNormalScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<2, true, false>(p, s, e, i, d); }
void SkinVertices2BonesNormalTangentScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<2, true, true>(p, s, e, i, d); }
void SkinVertices4BonesScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<4, false, false>(p, s, e, i, d); }
void SkinVertices4BonesNormalScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<4, true, false>(p, s, e, i, d); }
void SkinVertices4BonesNormalTangentScalar(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinScalar<4, true, true>(p, s, e, i, d); }

ORVEL_END_SCALAR_SECTION

// ---------------------------------------------------------------------------------------------
// Vector forms
// ---------------------------------------------------------------------------------------------

#if ORVEL_VECTOR_UNIT_SSE2

namespace
{
// One matrix column per register. The fourth lane is carried through the arithmetic but its value
// is not wanted in the output: it is overwritten, replaced or not stored.
struct Blend
{
    __m128 c0, c1, c2, c3;
};

// The aligned loads require poses to start on a 16-byte boundary; a misaligned array would fault.
// Columns begin at floats 0, 4, 8 and 12.
ORVEL_KERNEL_INLINE Blend LoadPose(const Matrix4x4f* poses, std::int32_t index)
{
    const float* m = poses[index].m_Data;
    return Blend{_mm_load_ps(m), _mm_load_ps(m + 4), _mm_load_ps(m + 8), _mm_load_ps(m + 12)};
}

ORVEL_KERNEL_INLINE void AddWeighted(Blend& s, const Blend& m, __m128 w)
{
    s.c0 = _mm_add_ps(s.c0, _mm_mul_ps(m.c0, w));
    s.c1 = _mm_add_ps(s.c1, _mm_mul_ps(m.c1, w));
    s.c2 = _mm_add_ps(s.c2, _mm_mul_ps(m.c2, w));
    s.c3 = _mm_add_ps(s.c3, _mm_mul_ps(m.c3, w));
}

// Starts a blend from the first product, which saves adding it to a zeroed matrix. AddWeighted
// then accumulates the other bones.
ORVEL_KERNEL_INLINE Blend Weighted(const Blend& m, __m128 w)
{
    return Blend{_mm_mul_ps(m.c0, w), _mm_mul_ps(m.c1, w), _mm_mul_ps(m.c2, w), _mm_mul_ps(m.c3, w)};
}

// Vector counterpart of ScalarBlendFor, with the same influence formats and the same need for
// valid indices.
template<int kBones>
ORVEL_KERNEL_INLINE Blend BlendFor(const Matrix4x4f* poses, const void* influences, std::size_t i)
{
    if constexpr (kBones == 1)
    {
        return LoadPose(poses, static_cast<const std::int32_t*>(influences)[i]);
    }
    else if constexpr (kBones == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(influences)[i];
        const Blend m0 = LoadPose(poses, b.boneIndex[0]);
        const Blend m1 = LoadPose(poses, b.boneIndex[1]);
        Blend s = Weighted(m0, _mm_set1_ps(b.weight[0]));
        AddWeighted(s, m1, _mm_set1_ps(b.weight[1]));
        return s;
    }
    else
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(influences)[i];
        const Blend m0 = LoadPose(poses, b.boneIndex[0]);
        const Blend m1 = LoadPose(poses, b.boneIndex[1]);
        // The bones are accumulated strictly in order 0, 1, 2, 3, matching the grouping in the
        // scalar form; regrouping the sums could change the rounding.
        Blend s = Weighted(m0, _mm_set1_ps(b.weight[0]));
        AddWeighted(s, m1, _mm_set1_ps(b.weight[1]));
        const Blend m2 = LoadPose(poses, b.boneIndex[2]);
        AddWeighted(s, m2, _mm_set1_ps(b.weight[2]));
        const Blend m3 = LoadPose(poses, b.boneIndex[3]);
        AddWeighted(s, m3, _mm_set1_ps(b.weight[3]));
        return s;
    }
}

// Sums the three columns scaled by x, y and z. Each component is loaded singly and spread over the
// lanes, so nothing past v + 2 is read. Translation is omitted; callers add c3 for positions.
ORVEL_KERNEL_INLINE __m128 TransformDirection(const Blend& s, const float* v)
{
    __m128 r = _mm_mul_ps(s.c0, _mm_load1_ps(v));
    r = _mm_add_ps(r, _mm_mul_ps(s.c1, _mm_load1_ps(v + 1)));
    return _mm_add_ps(r, _mm_mul_ps(s.c2, _mm_load1_ps(v + 2)));
}

// Lanes x, y, z of `v` and lane w of `w`.
ORVEL_KERNEL_INLINE __m128 WithW(__m128 v, __m128 w)
{
    const __m128 zw = _mm_unpackhi_ps(v, w);    // v.z, w, v.w, w
    // Joins the low halves of v and zw into x, y, z, w. The last lane comes from element 2 of `w`,
    // so `w` must hold its value in each lane, as the _mm_load1_ps at the call sites ensures.
    return _mm_shuffle_ps(v, zw, _MM_SHUFFLE(1, 0, 1, 0));
}

// Writes lanes x, y, z only.
ORVEL_KERNEL_INLINE void Store3(float* dst, __m128 v)
{
    // Stores x and y as a pair, then moves z down to the lowest lane to store it alone, touching
    // exactly 12 bytes.
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(dst + 2, _mm_movehl_ps(v, v));
}

// Does the work of SkinScalar for the same packed layouts. For vertices without a tangent, source
// and destination must not be the same buffer: the surplus lane of a vertex's last store lands on
// the next vertex's x, which has not been read yet.
template<int kBones, bool kNormal, bool kTangent>
void SkinVector(const Matrix4x4f* poses, const void* source, const void* sourceEnd, const void* influences, void* destination)
{
    constexpr std::size_t kStride = SkinStride<kNormal, kTangent>();
    const std::size_t count = VertexCount(source, sourceEnd, kStride);
    // Must come before the first blend, which reads influence 0, and before count - 1, which would
    // wrap around for an unsigned zero.
    if (count == 0)
        return;
    const float* src = static_cast<const float*>(source);
    float* dst = static_cast<float*>(destination);
    constexpr std::size_t kFloats = kStride / 4;

    // Software-pipelined: the next vertex's blend is formed before the current vertex is stored.
    // Every store but the vertex's last writes four lanes; the surplus lane is covered by the
    // following store, and the last vertex is finished after the loop with exact stores.
    Blend s = BlendFor<kBones>(poses, influences, 0);
    // The loop stops one short so the final vertex can be stored without spilling. With a single
    // vertex the loop does not run at all.
    const std::size_t last = count - 1;
    for (std::size_t i = 0; i < last; ++i, src += kFloats, dst += kFloats)
    {
        // Prefetches are only hints, so an address beyond the end of the buffer does no harm. 256
        // bytes is about 21 vertices ahead at stride 12 and about 6 at stride 40.
        _mm_prefetch(reinterpret_cast<const char*>(src) + 256, _MM_HINT_T0);
        if constexpr (kBones == 4)
            _mm_prefetch(reinterpret_cast<const char*>(static_cast<const BoneInfluence*>(influences) + i) + 256, _MM_HINT_T0);

        // The results for vertex i are computed before s is replaced below, since they depend on
        // its blend. The index i + 1 is at most `last`, so the look-ahead stays within the
        // influences.
        const __m128 position = _mm_add_ps(TransformDirection(s, src), s.c3);
        __m128 normal, tangent;
        if constexpr (kNormal)
            normal = TransformDirection(s, src + 3);
        if constexpr (kTangent)
            tangent = WithW(TransformDirection(s, src + 6), _mm_load1_ps(src + 9));

        s = BlendFor<kBones>(poses, influences, i + 1);

        // Stores must run in ascending order, because each one repairs the float the previous one
        // spilled into. With normals, the position fills floats 0..3, then the normal fills 3..6,
        // and float 6 is rewritten by the next vertex.
        _mm_storeu_ps(dst, position);
        if constexpr (kNormal)
            _mm_storeu_ps(dst + 3, normal);
        if constexpr (kTangent)
            _mm_storeu_ps(dst + 6, tangent);
    }

    const __m128 position = _mm_add_ps(TransformDirection(s, src), s.c3);
    if constexpr (kTangent)
    {
        // Three full stores fit exactly here: they cover floats 0..3, 3..6 and 6..9 of a ten-float
        // vertex, and the last lane is the tangent's own w.
        _mm_storeu_ps(dst, position);
        _mm_storeu_ps(dst + 3, TransformDirection(s, src + 3));
        _mm_storeu_ps(dst + 6, WithW(TransformDirection(s, src + 6), _mm_load1_ps(src + 9)));
    }
    else if constexpr (kNormal)
    {
        // The position's surplus lane falls on the normal, which then overwrites it. The normal
        // ends the buffer, so it is written with three lanes only.
        _mm_storeu_ps(dst, position);
        Store3(dst + 3, TransformDirection(s, src + 3));
    }
    else
    {
        // Nothing follows this position, so a four-lane store would write 4 bytes past the
        // destination.
        Store3(dst, position);
    }
}
} // namespace

// These names are defined in both branches of the conditional, so the table below is the same with
// or without SSE2.
void SkinVertices1Bone(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<1, false, false>(p, s, e, i, d); }
void SkinVertices1BoneNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<1, true, false>(p, s, e, i, d); }
void SkinVertices1BoneNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<1, true, true>(p, s, e, i, d); }
void SkinVertices2Bones(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<2, false, false>(p, s, e, i, d); }
void SkinVertices2BonesNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<2, true, false>(p, s, e, i, d); }
void SkinVertices2BonesNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<2, true, true>(p, s, e, i, d); }
void SkinVertices4Bones(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<4, false, false>(p, s, e, i, d); }
void SkinVertices4BonesNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<4, true, false>(p, s, e, i, d); }
void SkinVertices4BonesNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVector<4, true, true>(p, s, e, i, d); }

#else

// Without SSE2 the vector names forward to the scalar kernels, so callers need no platform check
// of their own.
void SkinVertices1Bone(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices1BoneScalar(p, s, e, i, d); }
void SkinVertices1BoneNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices1BoneNormalScalar(p, s, e, i, d); }
void SkinVertices1BoneNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices1BoneNormalTangentScalar(p, s, e, i, d); }
void SkinVertices2Bones(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices2BonesScalar(p, s, e, i, d); }
void SkinVertices2BonesNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices2BonesNormalScalar(p, s, e, i, d); }
void SkinVertices2BonesNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices2BonesNormalTangentScalar(p, s, e, i, d); }
void SkinVertices4Bones(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices4BonesScalar(p, s, e, i, d); }
void SkinVertices4BonesNormal(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices4BonesNormalScalar(p, s, e, i, d); }
void SkinVertices4BonesNormalTangent(const Matrix4x4f* p, const void* s, const void* e, const void* i, void* d) { SkinVertices4BonesNormalTangentScalar(p, s, e, i, d); }

#endif

namespace
{
// [family 1, 2, 4][position, normal, normal and tangent]
const SkinVerticesKernel kVectorKernels[3][3] = {
    {SkinVertices1Bone, SkinVertices1BoneNormal, SkinVertices1BoneNormalTangent},
    {SkinVertices2Bones, SkinVertices2BonesNormal, SkinVertices2BonesNormalTangent},
    {SkinVertices4Bones, SkinVertices4BonesNormal, SkinVertices4BonesNormalTangent},
};
// Must keep the same row and column order as kVectorKernels, since SelectKernel indexes both
// tables in the same way.
const SkinVerticesKernel kScalarKernels[3][3] = {
    {SkinVertices1BoneScalar, SkinVertices1BoneNormalScalar, SkinVertices1BoneNormalTangentScalar},
    {SkinVertices2BonesScalar, SkinVertices2BonesNormalScalar, SkinVertices2BonesNormalTangentScalar},
    {SkinVertices4BonesScalar, SkinVertices4BonesNormalScalar, SkinVertices4BonesNormalTangentScalar},
};

// Taking the table by reference to a 3x3 array keeps its dimensions in the type, so a table of
// another shape does not compile.
SkinVerticesKernel SelectKernel(const SkinVerticesKernel (&table)[3][3], int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    // Bone counts 1, 2 and 4 map to rows 0, 1 and 2. Other counts, including 3, have no row and
    // give null.
    int family;
    switch (bonesPerVertex)
    {
        case 1: family = 0; break;
        case 2: family = 1; break;
        case 4: family = 2; break;
        default: return nullptr;
    }
    // The packed kernels read the tangent at float 6, directly after the normal, so there is no
    // layout with a tangent alone.
    if (skinTangents && !skinNormals)
        return nullptr;
    // Tangents imply normals by this point, so they are tested first. Four bones with normals only
    // give table[2][1], which is SkinVertices4BonesNormal in the vector table.
    return table[family][skinTangents ? 2 : (skinNormals ? 1 : 0)];
}
} // namespace

SkinVerticesKernel GetSkinningKernel(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    return SelectKernel(kVectorKernels, bonesPerVertex, skinNormals, skinTangents);
}

// Selects the scalar form even where SSE2 is available, under the same rules for null.
SkinVerticesKernel GetSkinningKernelScalar(int bonesPerVertex, bool skinNormals, bool skinTangents)
{
    return SelectKernel(kScalarKernels, bonesPerVertex, skinNormals, skinTangents);
}

// False means the combination has no kernel and the destination was not touched. An empty source
// with a valid combination still returns true.
bool SkinVerticesWithKernel(int bonesPerVertex, bool skinNormals, bool skinTangents,
                            const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                            const void* influences, void* destination)
{
    const SkinVerticesKernel kernel = GetSkinningKernel(bonesPerVertex, skinNormals, skinTangents);
    if (kernel == nullptr)
        return false;
    kernel(poses, source, sourceEnd, influences, destination);
    return true;
}
