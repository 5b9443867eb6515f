#include "Runtime/Meshes/SkinJob.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/VectorUnit.h"

namespace
{
    const MemLabelId kSkinMatrixLabel = kMemSkinning;
    const int kPackedNormalOffset = 12;

    // The stride of the packed layout the vector kernels take.
    int PackedStride(bool normals, bool tangents) { return 12 + (normals ? 12 : 0) + (tangents ? 16 : 0); }
}

void SkinJob::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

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
    boneMatrices = nullptr;
}

bool SkinJob::RunVector()
{
    if (hasTangents && !hasNormals)
        return false;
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
    SkinVerticesWithKernel(bonesPerVertex, hasNormals, hasTangents, boneMatrices, source,
        source + std::size_t(sourceStride) * std::size_t(vertexCount), influences, destination);
    return true;
}

// The portable kernels: any offsets and strides, the arithmetic in the order of the vector forms.
ORVEL_BEGIN_SCALAR_SECTION

namespace
{
    struct Blended
    {
        float c[4][3];
    };

    template<int kBones>
    inline void BlendMatrices(const Matrix4x4f* poses, const void* influences, int i, Blended& s)
    {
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
            for (int col = 0; col < 4; ++col)
                for (int r = 0; r < 3; ++r)
                    s.c[col][r] = m0[col * 4 + r] * b.weight[0] + m1[col * 4 + r] * b.weight[1];
        }
        else
        {
            const BoneInfluence& b = static_cast<const BoneInfluence*>(influences)[i];
            const float* m0 = poses[b.boneIndex[0]].m_Data;
            const float* m1 = poses[b.boneIndex[1]].m_Data;
            const float* m2 = poses[b.boneIndex[2]].m_Data;
            const float* m3 = poses[b.boneIndex[3]].m_Data;
            for (int col = 0; col < 4; ++col)
                for (int r = 0; r < 3; ++r)
                {
                    const int e = col * 4 + r;
                    s.c[col][r] = ((m0[e] * b.weight[0] + m1[e] * b.weight[1]) + m2[e] * b.weight[2]) + m3[e] * b.weight[3];
                }
        }
    }

    inline void TransformDirection(const Blended& s, const std::uint8_t* in, std::uint8_t* out)
    {
        float v[3], r3[3];
        std::memcpy(v, in, sizeof(v));
        for (int r = 0; r < 3; ++r)
            r3[r] = (s.c[0][r] * v[0] + s.c[1][r] * v[1]) + s.c[2][r] * v[2];
        std::memcpy(out, r3, sizeof(r3));
    }

    template<int kBones, bool kNormal, bool kTangent>
    void SkinStrided(const SkinJob& job)
    {
        const std::uint8_t* src = job.source;
        std::uint8_t* dst = job.destination;
        for (int i = 0; i < job.vertexCount; ++i, src += job.sourceStride, dst += job.destinationStride)
        {
            Blended s;
            BlendMatrices<kBones>(job.boneMatrices, job.influences, i, s);
            float p[3], out[3];
            std::memcpy(p, src, sizeof(p));
            for (int r = 0; r < 3; ++r)
                out[r] = ((s.c[0][r] * p[0] + s.c[1][r] * p[1]) + s.c[2][r] * p[2]) + s.c[3][r];
            std::memcpy(dst, out, sizeof(out));
            if constexpr (kNormal)
                TransformDirection(s, src + job.normalOffset, dst + job.normalOffset);
            if constexpr (kTangent)
            {
                TransformDirection(s, src + job.tangentOffset, dst + job.tangentOffset);
                std::memcpy(dst + job.tangentOffset + 12, src + job.tangentOffset + 12, 4);
            }
        }
    }

    template<int kBones>
    void SkinStridedFamily(const SkinJob& job)
    {
        if (!job.hasNormals)
            SkinStrided<kBones, false, false>(job);  // tangents without normals stay as they were
        else if (job.hasTangents)
            SkinStrided<kBones, true, true>(job);
        else
            SkinStrided<kBones, true, false>(job);
    }
}

void SkinJob::RunPortable()
{
    if (vertexCount <= 0 || influences == nullptr || boneMatrices == nullptr || source == nullptr || destination == nullptr)
        return;
    switch (bonesPerVertex)
    {
    case 1: SkinStridedFamily<1>(*this); break;
    case 2: SkinStridedFamily<2>(*this); break;
    case 4: SkinStridedFamily<4>(*this); break;
    default: break;
    }
}

ORVEL_END_SCALAR_SECTION

void SkinJob::Run()
{
    if (boneCount == 0)
    {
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

void SkinJobRun(SkinJob& job) { job.Run(); }
void SkinJobFreeBuffers(SkinJob& job) { job.FreeBuffers(); }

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
        if (squared != 0.0f)
        {
            n *= 1.0f / std::sqrt(squared);
            std::memcpy(normalAt(std::uint32_t(i)), &n, sizeof(n));
        }
    }
}
