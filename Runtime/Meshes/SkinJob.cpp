/*
 * Runs a skinning job on the CPU and rebuilds normals from triangles. Run copies the stream when
 * there are no bones; otherwise it offers the job to RunVector and falls back to RunPortable when
 * the layout is refused. A static initialiser hands the run and free functions to the device's
 * table, so the device can call them without depending on this code. Running a job leaves its
 * matrices allocated until FreeBuffers.
 */
#include "Runtime/Meshes/SkinJob.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Math/SkinningKernels.h"

namespace
{
    const MemLabelId kSkinMatrixLabel = kMemSkinning;
    const int kPackedNormalOffset = 12;

    // The stride of the packed layout the vector kernels take.
    int PackedStride(bool normals, bool tangents) { return 12 + (normals ? 12 : 0) + (tangents ? 16 : 0); }
}

// Overwrites the matrix pointer without freeing it, so FreeBuffers comes first on a job that holds
// matrices. A new record needs this call before AllocateBoneMatrices, which reads the pointer to
// free it.
void SkinJob::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

// Leaves boneMatrices null for a count of 0 or less. boneCount is not set here; the caller keeps
// the two in step.
void SkinJob::AllocateBoneMatrices(int count)
{
    FreeBuffers();
    if (count > 0)
        boneMatrices = static_cast<Matrix4x4f*>(ORVEL_MALLOC_ALIGNED(kSkinMatrixLabel, sizeof(Matrix4x4f) * std::size_t(count), 64));
}

void SkinJob::FreeBuffers()
{
    if (boneMatrices != nullptr)
        ORVEL_FREE(kSkinMatrixLabel, boneMatrices);
    // Makes a second call harmless and lets the run functions see that the matrices are gone.
    boneMatrices = nullptr;
}

// The answer means "handled", not "vertices written": false sends Run on to the portable form,
// while true with nothing written ends the job.
bool SkinJob::RunVector()
{
    if (hasTangents && !hasNormals)
        return false;
    // Position and normal make 24 bytes, a tangent brings it to 40; one extra channel in either
    // stream changes its stride and rules the kernels out.
    const int stride = PackedStride(hasNormals, hasTangents);
    if (sourceStride != stride || destinationStride != stride)
        return false;
    if (hasNormals && normalOffset != kPackedNormalOffset)
        return false;
    if (hasTangents && tangentOffset != kPackedNormalOffset + 12)
        return false;
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
        return true;  // nothing to write, and nothing left to do
    if (vertexCount <= 0 || influences == nullptr || boneMatrices == nullptr || source == nullptr || destination == nullptr)
        return true;
    // The second source pointer is one past the last vertex: 100 vertices of 40 bytes end at
    // source + 4000. Widening before the multiplication keeps large streams from overflowing 32
    // bits.
    SkinVerticesWithKernel(bonesPerVertex, hasNormals, hasTangents, boneMatrices, source,
        source + std::size_t(sourceStride) * std::size_t(vertexCount), influences, destination);
    return true;
}

void SkinJob::RunPortable()
{
    if (vertexCount <= 0 || influences == nullptr || boneMatrices == nullptr || source == nullptr || destination == nullptr)
        return;
    // Tangents without normals have no kernel: the positions alone are skinned.
    SkinStridedLayout layout;
    layout.sourceStride = sourceStride;
    layout.destinationStride = destinationStride;
    // An offset of -1 marks a channel that is not skinned.
    layout.normalOffset = hasNormals ? normalOffset : -1;
    layout.tangentOffset = hasNormals && hasTangents ? tangentOffset : -1;
    SkinVerticesStridedScalar(bonesPerVertex, layout, boneMatrices, source, influences, destination, vertexCount);
}

void SkinJob::Run()
{
    if (boneCount == 0)
    {
        // Only sourceStride counts here, so the destination takes the source's layout and needs
        // sourceStride * vertexCount bytes that do not overlap the source.
        if (source != nullptr && destination != nullptr && vertexCount > 0 && sourceStride > 0)
            std::memcpy(destination, source, std::size_t(sourceStride) * std::size_t(vertexCount));
        return;
    }
    if (!RunVector())
        RunPortable();
}

void* SkinJobMain(void* job)
{
    static_cast<SkinJob*>(job)->Run();
    return nullptr;
}

namespace
{
    // The device (below the meshes) runs the jobs it queues, and drops the ones it cannot run,
    // through its table.
    const bool gSkinJobGfxDeviceServicesFilled = [] {
        // The bool exists only to make this lambda run during static initialisation; the table
        // entries are set from then on.
        GetGfxDeviceUpperServices().runSkinJob = [](SkinJob& job) { job.Run(); };
        GetGfxDeviceUpperServices().freeSkinJobBuffers = [](SkinJob& job) { job.FreeBuffers(); };
        return true;
    }();
}

// The output buffer doubles as the accumulator: zeroed, summed into per triangle, then normalised
// in place. Access goes through memcpy because a byte stride need not keep the vectors aligned,
// and only 12 bytes per stride are touched, so interleaved channels survive.
void RecalculateNormalsFromTriangles(const std::uint8_t* positions, int positionStride, const std::uint32_t* indices,
    int vertexCount, int triangleCount, std::uint8_t* normals, int normalStride)
{
    if (normals == nullptr || vertexCount <= 0)
        return;
    auto normalAt = [&](std::uint32_t i) { return normals + std::size_t(i) * std::size_t(normalStride); };
    const Vector3f zero(0, 0, 0);
    for (int i = 0; i < vertexCount; ++i)
        std::memcpy(normalAt(std::uint32_t(i)), &zero, sizeof(zero));
    if (positions != nullptr && indices != nullptr)
    {
        auto position = [&](std::uint32_t i) {
            Vector3f p;
            std::memcpy(&p, positions + std::size_t(i) * std::size_t(positionStride), sizeof(p));
            return p;
        };
        for (int t = 0; t < triangleCount; ++t)
        {
            const std::uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
            if (i0 >= std::uint32_t(vertexCount) || i1 >= std::uint32_t(vertexCount) || i2 >= std::uint32_t(vertexCount))
                continue;
            const Vector3f p0 = position(i0);
            // Not normalised: larger triangles weigh more.
            const Vector3f face = Cross(position(i1) - p0, position(i2) - p0);
            for (std::uint32_t index : {i0, i1, i2})
            {
                Vector3f sum;
                std::memcpy(&sum, normalAt(index), sizeof(sum));
                sum += face;
                std::memcpy(normalAt(index), &sum, sizeof(sum));
            }
        }
    }
    for (int i = 0; i < vertexCount; ++i)
    {
        Vector3f n;
        std::memcpy(&n, normalAt(std::uint32_t(i)), sizeof(n));
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        // A zero sum stays (0, 0, 0) instead of being divided by zero. A sum of (0, 0, 4) has
        // squared length 16, is scaled by 0.25 and becomes (0, 0, 1).
        if (squared != 0.0f)
        {
            n *= 1.0f / std::sqrt(squared);
            std::memcpy(normalAt(std::uint32_t(i)), &n, sizeof(n));
        }
    }
}
