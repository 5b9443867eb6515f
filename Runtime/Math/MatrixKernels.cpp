/*
 * Multiplies, copies and transposes 4x4 matrices in a scalar and an SSE form.
 * ORVEL_VECTOR_UNIT_SSE2 selects which form stands behind the general names; without it they
 * forward to the scalar products, which are compiled in both cases. Each routine gathers a matrix
 * result in temporaries or registers before storing it, and that is what makes in-place use work.
 * A change to the order of the sums in one form must be repeated in the other to keep their
 * results identical.
 */
#include "Runtime/Math/MatrixKernels.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorUnit.h"

// ---------------------------------------------------------------------------------------------
// Scalar forms
// ---------------------------------------------------------------------------------------------

ORVEL_BEGIN_SCALAR_SECTION

// out = a * b into a separate buffer, every sum in the kernel order.
static ORVEL_KERNEL_INLINE void ScalarProduct(const float* a, const float* b, float* out)
{
    // One pass per column of b. The parentheses fix the order of the additions, and regrouping
    // them would change the rounding. Since out is filled while a and b are still being read, it
    // must not overlap either of them.
    for (int j = 0; j < 4; ++j)
    {
        const float b0 = b[4 * j], b1 = b[4 * j + 1], b2 = b[4 * j + 2], b3 = b[4 * j + 3];
        for (int r = 0; r < 4; ++r)
            out[4 * j + r] = ((a[r] * b0 + a[4 + r] * b1) + a[8 + r] * b2) + a[12 + r] * b3;
    }
}

// Second half of each scalar product, moving the finished temporary to its destination; the scalar
// copy also uses it to load.
static ORVEL_KERNEL_INLINE void ScalarStore(const float* tmp, float* out)
{
    for (int i = 0; i < 16; ++i)
        out[i] = tmp[i];
}

void MultiplyMatrices4x4Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    float tmp[16];
    ScalarProduct(a->m_Data, b->m_Data, tmp);
    ScalarStore(tmp, out->m_Data);
}

void MultiplyMatrixArray4x4Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // A count of zero or less does nothing. Each step reads its own pair before writing its own
    // slot, but with out shifted one ahead of a, step 0 would overwrite the a[1] that step 1
    // reads.
    for (int i = 0; i < count; ++i)
    {
        float tmp[16];
        ScalarProduct(a[i].m_Data, b[i].m_Data, tmp);
        ScalarStore(tmp, out[i].m_Data);
    }
}

void MultiplyMatrixArrayWithBase4x4Scalar(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                          Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The inner product comes first: base * (a * b) and (base * a) * b can round differently.
        // The base is read again on each pass, so a result written over it would change the later
        // ones.
        float inner[16], tmp[16];
        ScalarProduct(a[i].m_Data, b[i].m_Data, inner);
        ScalarProduct(base->m_Data, inner, tmp);
        ScalarStore(tmp, out[i].m_Data);
    }
}

#if !ORVEL_VECTOR_UNIT_SSE2
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // Reading all sixteen floats before writing any is what permits partial overlap.
    float tmp[16];
    ScalarStore(source->m_Data, tmp);
    ScalarStore(tmp, destination->m_Data);
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    float tmp[16];
    // The temporary keeps in-place use from overwriting elements not yet moved; for example source
    // index 1 lands at index 4.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            tmp[r + 4 * c] = source->m_Data[c + 4 * r];
    ScalarStore(tmp, destination->m_Data);
}
#endif

ORVEL_END_SCALAR_SECTION

// ---------------------------------------------------------------------------------------------
// Vector forms
// ---------------------------------------------------------------------------------------------

#if ORVEL_VECTOR_UNIT_SSE2

namespace
{
// A whole matrix held in registers, with row 0 in the lowest lane of each column. Once loaded, it
// no longer depends on memory that a later store may overwrite.
struct Columns
{
    __m128 c0, c1, c2, c3;
};

ORVEL_KERNEL_INLINE Columns LoadColumns(const float* m)
{
    // The unaligned load, like the unaligned stores in StoreColumns, lets matrices sit at any
    // float address; the aligned variants would demand 16-byte boundaries.
    return Columns{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

ORVEL_KERNEL_INLINE void StoreColumns(const Columns& m, float* out)
{
    _mm_storeu_ps(out, m.c0);
    _mm_storeu_ps(out + 4, m.c1);
    _mm_storeu_ps(out + 8, m.c2);
    _mm_storeu_ps(out + 12, m.c3);
}

// a * column: ((a.c0 * col.x + a.c1 * col.y) + a.c2 * col.z) + a.c3 * col.w.
ORVEL_KERNEL_INLINE __m128 ProductColumn(const Columns& a, __m128 column)
{
    // Each shuffle spreads one element of the column over all four lanes. Multiply and add stay
    // separate operations, because a fused one would round once instead of twice and break the
    // match with the scalar form. Starting from the first product, not from zero, also preserves
    // the sign of a negative zero sum.
    __m128 r = _mm_mul_ps(a.c0, _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c1, _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c2, _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 2, 2, 2))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c3, _mm_shuffle_ps(column, column, _MM_SHUFFLE(3, 3, 3, 3))));
    return r;
}

ORVEL_KERNEL_INLINE Columns Product(const Columns& a, const Columns& b)
{
    // Column j of the result needs all of a but only column j of b.
    return Columns{ProductColumn(a, b.c0), ProductColumn(a, b.c1), ProductColumn(a, b.c2), ProductColumn(a, b.c3)};
}
} // namespace

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    const Columns m = LoadColumns(source->m_Data);
    StoreColumns(m, destination->m_Data);
}

void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    Columns m = LoadColumns(source->m_Data);
    // The macro rewrites its four arguments in place, so the columns are a mutable local and the
    // source stays untouched until the store.
    _MM_TRANSPOSE4_PS(m.c0, m.c1, m.c2, m.c3);
    StoreColumns(m, destination->m_Data);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    const Columns ma = LoadColumns(a->m_Data);
    const Columns mb = LoadColumns(b->m_Data);
    StoreColumns(Product(ma, mb), out->m_Data);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // Needed here because the first pair is loaded ahead of the loop; an empty array would
    // otherwise be read.
    if (count <= 0)
        return;
    // Software-pipelined: the next pair is loaded before the current product is stored. out[i]
    // is written after a[i], b[i] and a[i + 1], b[i + 1] were read, so out may alias a or b.
    Columns ma = LoadColumns(a[0].m_Data);
    Columns mb = LoadColumns(b[0].m_Data);
    // The loop leaves the last product to the line after it, so the early load never reaches
    // a[count]. With count 1 the loop is skipped and only that final store runs.
    const int last = count - 1;
    for (int i = 0; i < last; ++i)
    {
        const Columns result = Product(ma, mb);
        ma = LoadColumns(a[i + 1].m_Data);
        mb = LoadColumns(b[i + 1].m_Data);
        StoreColumns(result, out[i].m_Data);
    }
    StoreColumns(Product(ma, mb), out[last].m_Data);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count)
{
    if (count <= 0)
        return;
    // Loaded once for the whole array, unlike the scalar form, which rereads it. Overlap between
    // base and out would therefore make the two forms disagree.
    const Columns mbase = LoadColumns(base->m_Data);
    Columns ma = LoadColumns(a[0].m_Data);
    Columns mb = LoadColumns(b[0].m_Data);
    const int last = count - 1;
    for (int i = 0; i < last; ++i)
    {
        const Columns inner = Product(ma, mb);
        ma = LoadColumns(a[i + 1].m_Data);
        mb = LoadColumns(b[i + 1].m_Data);
        StoreColumns(Product(mbase, inner), out[i].m_Data);
    }
    // Same grouping as in the loop, with the inner product first, so the last element rounds like
    // the others.
    StoreColumns(Product(mbase, Product(ma, mb)), out[last].m_Data);
}

#else

// Without the vector unit, this and the two array functions below hand their arguments on
// unchanged, so callers use the same names in both builds.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyMatrices4x4Scalar(a, b, out);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    MultiplyMatrixArray4x4Scalar(a, b, out, count);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count)
{
    MultiplyMatrixArrayWithBase4x4Scalar(base, a, b, out, count);
}

#endif
