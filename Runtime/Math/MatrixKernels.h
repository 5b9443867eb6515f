#pragma once

class Matrix4x4f;

// Leaf routines for the 4x4 work repeated most often. Matrices are sixteen column-major floats;
// arrays are contiguous (64 bytes per matrix); nothing needs more than float alignment. They hold
// no state, allocate nothing, call nothing and check nothing: callers guarantee valid pointers
// and counts.
//
// Products: column j of a * b is ((a.col0 * b(0, j) + a.col1 * b(1, j)) + a.col2 * b(2, j))
// + a.col3 * b(3, j), each product rounded before it is added. The vector and scalar forms add
// in that order and give bit-identical results.

// The destination holds the source's sixteen floats; any overlap is allowed.
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination(r, c) = source(c, r); may work in place.
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// out = a * b; out may be a, b or both.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] in index order; out may be the same array as a or b (not shifted).
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base * (a[i] * b[i]); base must not lie inside out.
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, int count);

// Scalar forms of the same contracts (no packed arithmetic).
void MultiplyMatrices4x4Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArray4x4Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void MultiplyMatrixArrayWithBase4x4Scalar(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                          Matrix4x4f* out, int count);
