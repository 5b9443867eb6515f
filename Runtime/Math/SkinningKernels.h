#pragma once

#include <cstdint>

class Matrix4x4f;

// Influence records read by the skinning kernels, one per vertex in vertex order. Every bone
// index, also one whose weight is 0, lies in 0 .. bone count - 1.
//
// Four bones: a mesh's skin as stored ("m_Skin"); the array starts on a 16-byte boundary.
struct BoneInfluence
{
    float weight[4];
    std::int32_t boneIndex[4];
};
// Two bones, derived from the first two slots of each BoneInfluence; the array starts on an
// 8-byte boundary.
struct BoneInfluence2
{
    float weight[2];
    std::int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is 32 bytes");
static_assert(sizeof(BoneInfluence2) == 16, "BoneInfluence2 is 16 bytes");

// CPU skinning kernels. Each moves every vertex of a packed stream by the blend of its bones'
// pose matrices:
//   one bone   S = pose[i0]
//   two bones  S = pose[i0] * w0 + pose[i1] * w1                      (element by element)
//   four bones S = ((pose[i0] * w0 + pose[i1] * w1) + pose[i2] * w2) + pose[i3] * w3
// (weights as stored: no renormalisation, zero weights still read their matrix), then
//   position p' = ((S.col0 * x + S.col1 * y) + S.col2 * z) + S.col3
//   normal   n' = (S.col0 * nx + S.col1 * ny) + S.col2 * nz          (not renormalised)
//   tangent  t'.xyz as the normal, t'.w = source w.
// Vertices hold position (12 bytes), then normal (12) and tangent (16) when the kernel skins
// them: strides 12, 24 and 40. Source and destination share the layout and must not overlap;
// the kernel writes exactly vertex count * stride bytes of the destination.
//
// Arguments: pose matrices (16-byte aligned), first source vertex, end of the source (first +
// count * stride, an exact multiple), the influences, the first destination vertex (4-byte
// alignment suffices). The kernels check nothing. The vector forms use the four-lane vector
// unit; the scalar forms use no packed arithmetic; both add in the order above and give
// bit-identical results.

typedef void (*SkinVerticesKernel)(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                   const void* influences, void* destination);

void SkinVertices1Bone(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                       const void* boneIndices, void* destination);
void SkinVertices1BoneNormal(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                             const void* boneIndices, void* destination);
void SkinVertices1BoneNormalTangent(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                    const void* boneIndices, void* destination);
void SkinVertices2Bones(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                        const void* influences2, void* destination);
void SkinVertices2BonesNormal(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                              const void* influences2, void* destination);
void SkinVertices2BonesNormalTangent(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                     const void* influences2, void* destination);
void SkinVertices4Bones(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                        const void* influences, void* destination);
void SkinVertices4BonesNormal(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                              const void* influences, void* destination);
void SkinVertices4BonesNormalTangent(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                     const void* influences, void* destination);

void SkinVertices1BoneScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                             const void* boneIndices, void* destination);
void SkinVertices1BoneNormalScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                   const void* boneIndices, void* destination);
void SkinVertices1BoneNormalTangentScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                          const void* boneIndices, void* destination);
void SkinVertices2BonesScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                              const void* influences2, void* destination);
void SkinVertices2BonesNormalScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                    const void* influences2, void* destination);
void SkinVertices2BonesNormalTangentScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                           const void* influences2, void* destination);
void SkinVertices4BonesScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                              const void* influences, void* destination);
void SkinVertices4BonesNormalScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                    const void* influences, void* destination);
void SkinVertices4BonesNormalTangentScalar(const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                                           const void* influences, void* destination);

// The kernel for a job: the family by bones per vertex (1, 2 or 4), within it the
// ...NormalTangent kernel when normals and tangents are skinned, the ...Normal kernel for
// normals alone, the position kernel for neither. Null for any other bones-per-vertex count and
// for tangents without normals (which have no kernel).
SkinVerticesKernel GetSkinningKernel(int bonesPerVertex, bool skinNormals, bool skinTangents);
SkinVerticesKernel GetSkinningKernelScalar(int bonesPerVertex, bool skinNormals, bool skinTangents);

// The scalar arithmetic above over any layout: positions at offset 0, normals and tangents at the
// given offsets, source and destination strides of their own. Only those components of each
// destination vertex are written; tangents are skinned only with normals. Any bones-per-vertex
// count other than 1, 2 or 4 writes nothing.
struct SkinStridedLayout
{
    int sourceStride;
    int destinationStride;
    int normalOffset;   // < 0: no normals
    int tangentOffset;  // < 0: no tangents
};
void SkinVerticesStridedScalar(int bonesPerVertex, const SkinStridedLayout& layout, const Matrix4x4f* poses,
                               const void* source, const void* influences, void* destination, int vertexCount);

// Runs the kernel GetSkinningKernel selects and returns true; returns false and writes nothing
// when there is none.
bool SkinVerticesWithKernel(int bonesPerVertex, bool skinNormals, bool skinTangents,
                            const Matrix4x4f* poses, const void* source, const void* sourceEnd,
                            const void* influences, void* destination);
