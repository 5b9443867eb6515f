#pragma once
// One CPU skinning task and the routine that recomputes normals from triangles.
//
// A SkinJob reads the skinned stream of a mesh (positions, and normals and tangents when the
// stream holds them), blends each vertex's bone matrices by its weights and writes the moved
// vertices to its destination: a renderer's mapped vertex buffer, its own output buffer or another
// mesh's vertex data. Jobs are prepared by the skinned mesh renderer on the main thread and run on
// the job scheduler's workers (through GfxDevice::QueueSkinJob) or on the calling thread.
//
// Two forms of the arithmetic give the same bytes: the vector-unit kernels of the math library,
// which only take the packed layout (position at 0, normal at 12, tangent right after, source and
// destination strides equal to exactly those channels), and the portable strided kernel here,
// which takes any offsets and strides. Run picks the vector form when the layout allows it. Both
// blend and transform in the same order, so which one ran never shows in the output.
//
// Influence records (the mesh builds and caches them): one bone, a 32-bit bone index per vertex;
// two bones, the 16-byte record of two weights and two indices; four bones, the mesh's 32-byte
// BoneInfluence. Every index must be below boneCount; the preparation checks that, the kernels do
// not.

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct SkinJob
{
    std::int32_t bonesPerVertex;  // 1, 2 or 4; any other value makes the job write nothing
    const void* influences;       // null without bones
    std::int32_t boneCount;       // 0: the job copies the stream
    const std::uint8_t* source;
    std::uint8_t* destination;
    std::int32_t sourceStride;
    std::int32_t destinationStride;
    std::int32_t normalOffset;
    std::int32_t tangentOffset;
    bool hasNormals;
    bool hasTangents;
    std::int32_t vertexCount;
    Matrix4x4f* boneMatrices;     // boneCount skin matrices, 64-byte aligned, owned by the job
    bool gpu;
    void* gpuSkin;

    // Zero-fills the record (it owns nothing afterwards).
    void Clear();
    // Frees earlier matrices, then allocates `count` 64-byte aligned matrices.
    void AllocateBoneMatrices(int count);
    void FreeBuffers();
    // Performs the job on the calling thread.
    void Run();
    // The two forms, for tests and measurements. The vector form answers false (writing nothing)
    // when the layout is not the packed one, or tangents come without normals.
    bool RunVector();
    void RunPortable();
};

// The device's job function: runs the job and answers null.
void* SkinJobMain(void* job);

// Normals from triangles: every vertex's normal becomes the normalised sum of the unnormalised
// face normals (p1 - p0) x (p2 - p0) of the triangles using it, so larger faces weigh more; a
// vertex without triangles (or whose sum is zero) gets (0, 0, 0). Indices at or past vertexCount
// are skipped with their triangle. Iterators are a first element and a byte stride.
void RecalculateNormalsFromTriangles(const std::uint8_t* positions, int positionStride, const std::uint32_t* indices,
    int vertexCount, int triangleCount, std::uint8_t* normals, int normalStride);
