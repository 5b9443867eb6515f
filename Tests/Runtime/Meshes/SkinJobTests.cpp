// CPU skinning: the job's kernels as one table of cases, the vector and portable forms against
// each other on random data, normals from triangles, and the device running jobs as one group on
// the job scheduler over a headless ES 2.0 context.

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "Tests/Common/NearMatchers.h"

namespace
{
// Tests skinning on two levels. JobFixture builds a single SkinJob over byte arrays, and the first
// tests run its kernels directly and compare the output with worked answers or with each other;
// RecalculateNormalsFromTriangles is checked on a small hand-made mesh. The device tests then
// queue jobs between BeginSkinJobs and WaitSkinJobs, with MappingVBO in the place of a real
// buffer, and follow the mapping, writing, unmapping and freeing. Bone matrices are allocated by
// the job: the fixture frees them in its destructor, while for queued jobs the device does it.
struct Influence4
{
    float weight[4];
    std::int32_t boneIndex[4];
};
// Weights precede indices, as in the four-bone form; a job with one bone per vertex takes a bare
// index with no weight.
struct Influence2
{
    float weight[2];
    std::int32_t boneIndex[2];
};

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.SetPosition(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scale(float s)
{
    Matrix4x4f m = Matrix4x4f::identity;
    // Elements 0, 5 and 10 are the diagonal of the 3 x 3 part; element 15 keeps its 1.
    m.m_Data[0] = m.m_Data[5] = m.m_Data[10] = s;
    return m;
}

// A job over caller-owned bytes; the matrices are the job's own.
struct JobFixture
{
    // Holds raw pointers into the vectors below, so tests may change their elements but must not
    // resize them.
    SkinJob job;
    std::vector<std::uint8_t> source, destination;
    std::vector<Influence4> influences4;
    std::vector<Influence2> influences2;
    std::vector<std::int32_t> influences1;

    JobFixture(int vertices, int stride, bool normals, int normalOffset, bool tangents, int tangentOffset,
        const std::vector<Matrix4x4f>& bones, int bonesPerVertex)
    {
        job.Clear();
        source.assign(std::size_t(vertices * stride), 0);
        // A pattern that tests look for later: a byte still 0xAB was not written by the job.
        destination.assign(source.size(), 0xAB);
        job.source = source.data();
        job.destination = destination.data();
        job.sourceStride = job.destinationStride = stride;
        job.vertexCount = vertices;
        job.hasNormals = normals;
        job.normalOffset = normalOffset;
        job.hasTangents = tangents;
        job.tangentOffset = tangentOffset;
        job.bonesPerVertex = bonesPerVertex;
        job.boneCount = int(bones.size());
        job.AllocateBoneMatrices(job.boneCount);
        for (std::size_t i = 0; i < bones.size(); ++i)
            job.boneMatrices[i] = bones[i];
        // Full weight on bone 0 in all three tables, so single-bone cases need no setup; only the
        // table chosen by bonesPerVertex is handed to the job.
        influences4.assign(std::size_t(vertices), Influence4{{1, 0, 0, 0}, {0, 0, 0, 0}});
        influences2.assign(std::size_t(vertices), Influence2{{1, 0}, {0, 0}});
        influences1.assign(std::size_t(vertices), 0);
        // Counts other than 4 and 2, including the unsupported 3, get the one-index table, so the
        // job has a table to point at in each case.
        job.influences = bonesPerVertex == 4 ? static_cast<const void*>(influences4.data())
                       : bonesPerVertex == 2 ? static_cast<const void*>(influences2.data())
                                             : static_cast<const void*>(influences1.data());
    }
    ~JobFixture() { job.FreeBuffers(); }

    void Put(int vertex, int offset, const float* values, int count)
    {
        std::memcpy(source.data() + vertex * job.sourceStride + offset, values, sizeof(float) * std::size_t(count));
    }
    Vector3f Out(int vertex, int offset) const
    {
        Vector3f v;
        std::memcpy(&v, destination.data() + vertex * job.destinationStride + offset, sizeof(v));
        return v;
    }
};

} // namespace

TEST(SkinJob, KernelCases)
{
    const float position[3] = { 1, 2, 3 };
    const float normal[3] = { 0, 1, 0 };
    const float tangent[4] = { 1, 0, 0, -1 };
    // Each case runs through Run() in the packed layout (vector form) and in a layout with a
    // gap after the position (portable form); both must give the case's answer.
    for (bool packed : { true, false })
    {
        // Eight bytes after the position move the normal from 12 to 20 and the tangent from 24 to
        // 32, with the stride growing to match.
        const int gap = packed ? 0 : 8;
        SCOPED_TRACE(packed ? "packed layout" : "strided layout");

        {   // No bones: the stream is copied byte for byte, gaps and all.
            JobFixture f(3, 40 + gap, true, 12 + gap, true, 24 + gap, {}, 4);
            // Multiplying by the odd 7 gives up to 144 bytes that all differ modulo 256, so a
            // shifted copy would show.
            for (std::size_t i = 0; i < f.source.size(); ++i)
                f.source[i] = std::uint8_t(i * 7 + 1);
            f.job.Run();
            EXPECT_EQ(f.destination, f.source) << "bone count 0 copies";
        }
        {   // Three bones per vertex has no kernel: nothing is written.
            JobFixture f(2, 24 + gap, true, 12 + gap, false, 0, { Translation(1, 0, 0) }, 3);
            f.Put(0, 0, position, 3);
            f.job.Run();
            EXPECT_EQ(f.destination, std::vector<std::uint8_t>(f.destination.size(), 0xAB)) << "3 bones per vertex";
        }
        {   // Tangents without normals: positions move, the tangent bytes stay as they were.
            JobFixture f(1, 28 + gap, false, 0, true, 12 + gap, { Translation(0, 5, 0) }, 1);
            f.Put(0, 0, position, 3);
            f.Put(0, 12 + gap, tangent, 4);
            f.job.Run();
            ExpectVector3Near(f.Out(0, 0), Vector3f(1, 7, 3), 1e-5f, "position");
            // Covers the tangent's 16 bytes, w included, from its offset to the end of the vertex.
            for (int b = 12 + gap; b < 28 + gap; ++b)
                EXPECT_EQ(f.destination[std::size_t(b)], 0xAB) << "tangent byte " << b;
        }
        {   // Half and half between a bone moved by (2, 0, 0) and the identity: moved by (1, 0, 0).
            for (int bones : { 2, 4 })
            {
                JobFixture f(1, 24 + gap, true, 12 + gap, false, 0, { Translation(2, 0, 0), Matrix4x4f::identity }, bones);
                // Both tables are filled, as the job is handed just the one for its bone count.
                // The position comes out as 0.5 x (3, 2, 3) + 0.5 x (1, 2, 3) = (2, 2, 3); the
                // normal ignores the translation.
                f.influences2[0] = Influence2{{0.5f, 0.5f}, {0, 1}};
                f.influences4[0] = Influence4{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
                f.Put(0, 0, position, 3);
                f.Put(0, 12 + gap, normal, 3);
                f.job.Run();
                ExpectVector3Near(f.Out(0, 0), Vector3f(2, 2, 3), 1e-5f, "blended position");
                ExpectVector3Near(f.Out(0, 12 + gap), Vector3f(0, 1, 0), 1e-5f, "normal unchanged");
            }
        }
        {   // A bone scaled by 2: the normal is not renormalised, its length doubles; w is copied.
            JobFixture f(1, 40 + gap, true, 12 + gap, true, 24 + gap, { Scale(2) }, 1);
            f.Put(0, 0, position, 3);
            f.Put(0, 12 + gap, normal, 3);
            f.Put(0, 24 + gap, tangent, 4);
            f.job.Run();
            ExpectVector3Near(f.Out(0, 0), Vector3f(2, 4, 6), 1e-5f, "scaled position");
            EXPECT_NEAR(Magnitude(f.Out(0, 12 + gap)), 2.0f, 1e-6f);
            ExpectVector3Near(f.Out(0, 24 + gap), Vector3f(2, 0, 0), 1e-5f, "scaled tangent");
            float w;
            // w is the fourth float of the tangent, 24 + 12 = 36 bytes into the packed vertex; it
            // must stay -1 where scaling would make it -2.
            std::memcpy(&w, f.destination.data() + 36 + gap, 4);
            EXPECT_EQ(w, -1.0f);
        }
    }
}

TEST(SkinJob, VectorAndPortableFormsGiveIdenticalBytes)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    // 37 is odd, so a kernel working on groups of vertices is left with a remainder to finish.
    const int kBones = 7, kVertices = 37;
    std::vector<Matrix4x4f> bones(kBones);
    // All 16 elements are random, and the weights below need not add up to 1: the two forms must
    // agree even for input no ordinary skeleton would have.
    for (Matrix4x4f& m : bones)
        for (float& e : m.m_Data)
            e = value(random);
    struct Channels { bool normals, tangents; };
    for (int bonesPerVertex : { 1, 2, 4 })
        for (Channels c : { Channels{false, false}, Channels{true, false}, Channels{true, true} })
        {
            // Gives 12, 24 or 40 bytes, the packed layouts; tangents without normals are left out
            // because RunVector declines them.
            const int stride = 12 + (c.normals ? 12 : 0) + (c.tangents ? 16 : 0);
            JobFixture f(kVertices, stride, c.normals, 12, c.tangents, 24, bones, bonesPerVertex);
            for (std::size_t i = 0; i < f.source.size() / 4; ++i)
            {
                const float v = value(random);
                std::memcpy(f.source.data() + i * 4, &v, 4);
            }
            for (int v = 0; v < kVertices; ++v)
            {
                f.influences1[std::size_t(v)] = int(random() % kBones);
                f.influences2[std::size_t(v)] = Influence2{{weight(random), weight(random)}, {int(random() % kBones), int(random() % kBones)}};
                Influence4& i4 = f.influences4[std::size_t(v)];
                for (int k = 0; k < 4; ++k)
                {
                    i4.weight[k] = weight(random);
                    i4.boneIndex[k] = int(random() % kBones);
                }
            }
            ASSERT_TRUE(f.job.RunVector()) << "packed layout takes the vector form";
            const std::vector<std::uint8_t> vector = f.destination;
            // Reset so that the portable form has to write each byte itself; otherwise the vector
            // form's result would pass for its own.
            std::fill(f.destination.begin(), f.destination.end(), 0xAB);
            f.job.RunPortable();
            // Byte equality leaves no room for rounding: both forms have to do their float
            // operations in a way that rounds alike.
            EXPECT_EQ(f.destination, vector) << bonesPerVertex << " bones, normals " << c.normals << ", tangents " << c.tangents;
            // Catches the case in which neither form wrote anything and the two outputs match as
            // untouched fill.
            EXPECT_NE(f.destination, std::vector<std::uint8_t>(f.destination.size(), 0xAB));
        }
}

TEST(SkinJob, VectorFormDeclinesLayoutsOtherThanPackedOnes)
{
    const std::vector<Matrix4x4f> bones = { Translation(1, 0, 0) };
    JobFixture colour(2, 28, true, 12, false, 0, bones, 1);  // a colour after the normal
    EXPECT_FALSE(colour.job.RunVector());
    // Packed without gaps, yet tangents without normals are no layout of the vector form.
    JobFixture tangentsOnly(2, 28, false, 0, true, 12, bones, 1);
    EXPECT_FALSE(tangentsOnly.job.RunVector());
    JobFixture shifted(2, 40, true, 16, true, 28, bones, 1);
    EXPECT_FALSE(shifted.job.RunVector());
    JobFixture unequal(2, 24, true, 12, false, 0, bones, 1);
    // Only asked whether the vector form takes it; the destination was sized for 24 bytes per
    // vertex, so running the job at 28 would write past its end.
    unequal.job.destinationStride = 28;
    EXPECT_FALSE(unequal.job.RunVector());
    // Declined layouts are still skinned, by the portable form.
    const float p[3] = { 1, 1, 1 };
    colour.Put(1, 0, p, 3);
    colour.job.Run();
    ExpectVector3Near(colour.Out(1, 0), Vector3f(2, 1, 1), 1e-5f, "portable fallback");
}

TEST(SkinJob, NormalsFromTrianglesWeighByAreaAndIgnoreDegenerateOnes)
{
    // Vertex 0 is shared by a large triangle facing +z and a small one facing +x; vertices 5-7
    // form a triangle with two equal positions; vertex 8 is used by nothing.
    const Vector3f positions[9] = {
        {0, 0, 0}, {4, 0, 0}, {0, 4, 0},  // area 8, +z
        {0, 1, 0}, {0, 0, 1},             // with vertex 0: area 0.5, +x
        {5, 5, 5}, {5, 5, 5}, {6, 5, 5},  // degenerate
        {9, 9, 9},
    };
    // The fourth triple holds index 99, beyond the 9 vertices; it has to be skipped whole, or the
    // normals of vertices 0 and 1 could change and memory outside the array be read.
    const std::uint32_t indices[] = { 0, 1, 2, 0, 3, 4, 5, 6, 7, 0, 1, 99 };
    Vector3f normals[9];
    // Non-zero start values show that the function clears normals before adding; vertex 8, in no
    // triangle, must end at 0 and not 7.
    for (Vector3f& n : normals)
        n = Vector3f(7, 7, 7);
    RecalculateNormalsFromTriangles(reinterpret_cast<const std::uint8_t*>(positions), sizeof(Vector3f), indices, 9, 4,
        reinterpret_cast<std::uint8_t*>(normals), sizeof(Vector3f));
    // (0, 0, 16) + (1, 0, 0) normalised: the large face dominates.
    ExpectVector3Near(normals[0], Normalize(Vector3f(1, 0, 16)), 1e-5f, "shared vertex");
    ExpectVector3Near(normals[1], Vector3f(0, 0, 1), 1e-5f, "large face only");
    ExpectVector3Near(normals[3], Vector3f(1, 0, 0), 1e-5f, "small face only");
    // The degenerate triangle's cross product is zero, and normalising a zero sum must give zero
    // and not NaN.
    for (int i : { 5, 6, 7, 8 })
        ExpectVector3Near(normals[i], Vector3f(0, 0, 0), 1e-5f, "nothing added");
}

namespace
{
// A vertex buffer with one CPU stream that counts its mappings and can refuse them.
class MappingVBO : public VBO
{
public:
    // 24 bytes per vertex: three floats of position and three of normal.
    explicit MappingVBO(int vertices) : bytes(std::size_t(vertices) * 24, 0) {}
    std::vector<std::uint8_t> bytes;
    bool refuse = false;
    int maps = 0, unmaps = 0;
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void Draw(const VertexChannelBindings&, std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t) override {}
    void DrawWithIndices(const VertexChannelBindings&, const std::uint16_t*, std::uint32_t, std::int32_t, std::uint32_t,
        std::uint32_t, std::uint32_t) override {}
    bool MapVertexStream(VertexStreamData& out, std::uint32_t stream) override
    {
        // A refused mapping leaves both maps and out untouched, so an unmap without a mapping
        // would stand out in the counters.
        if (refuse || stream != 0)
            return false;
        ++maps;
        out.buffer = bytes.data();
        out.channelMask = kVertexChannelMaskVertex | kVertexChannelMaskNormal;
        out.stride = 24;
        out.vertexCount = std::uint32_t(bytes.size() / 24);
        return true;
    }
    void UnmapVertexStream(std::uint32_t) override { ++unmaps; }
    bool IsVertexBufferLost() const override { return false; }
    void Cleanup() override {}
};

class SkinJobDeviceTest : public gltest::GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        gltest::GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Remembers whether this fixture made the scheduler, so TearDown does not destroy one that
        // existed before.
        m_Scheduler = GetJobScheduler() == nullptr;
        if (m_Scheduler)
            CreateJobScheduler();
    }
    void TearDown() override
    {
        for (MappingVBO* vbo : m_Buffers)
            ORVEL_DELETE(vbo, kMemGfxDevice);
        if (m_Scheduler)
            DestroyJobScheduler();
        gltest::GLES20DeviceTest::TearDown();
    }
    // A buffer holding `vertices` packed position-normal vertices of zeros.
    MappingVBO* MakeBuffer(int vertices)
    {
        MappingVBO* vbo = ORVEL_NEW(MappingVBO, kMemGfxDevice)(vertices);
        m_Buffers.push_back(vbo);
        return vbo;
    }
    static Vector3f Written(const MappingVBO& vbo, int vertex)
    {
        Vector3f p;
        std::memcpy(&p, vbo.bytes.data() + vertex * 24, sizeof(p));
        return p;
    }
    bool m_Scheduler = false;
    std::vector<MappingVBO*> m_Buffers;
};
} // namespace

TEST_F(SkinJobDeviceTest, FourJobsRunAsOneGroupAndEveryBufferIsMappedAndUnmapped)
{
    ASSERT_NE(GetJobScheduler(), nullptr);
    const float vertex[6] = { 1, 2, 3, 0, 0, 1 };
    // source and influences are shared by all four jobs and must outlive WaitSkinJobs, as the jobs
    // hold plain pointers to them.
    std::vector<std::uint8_t> source(24 * 5);
    for (int v = 0; v < 5; ++v)
        std::memcpy(source.data() + v * 24, vertex, sizeof(vertex));
    std::vector<std::int32_t> influences(5, 0);

    for (int j = 0; j < 4; ++j)
        MakeBuffer(5);
    m_Device->BeginSkinJobs(4);
    // Measured after BeginSkinJobs, so whatever that reserves is not taken for bone matrices.
    const std::size_t skinBytesBefore = GetMemoryManager().GetUsedBytesOfLabel(kMemSkinning);
    for (int j = 0; j < 4; ++j)
    {
        MappingVBO* vbo = m_Buffers[std::size_t(j)];
        // A fresh local for each buffer: the device works on its own copy, which also takes over
        // the matrices, so the test frees nothing.
        SkinJob job;
        job.Clear();
        job.bonesPerVertex = 1;
        job.boneCount = 1;
        job.influences = influences.data();
        job.source = source.data();
        job.sourceStride = job.destinationStride = 24;
        job.hasNormals = true;
        job.normalOffset = 12;
        job.vertexCount = 5;
        job.AllocateBoneMatrices(1);
        // Buffer j is moved by j + 1, so x ends at 1 + (j + 1) = j + 2 and a job writing into the
        // wrong buffer would show.
        job.boneMatrices[0] = Translation(float(j + 1), 0, 0);
        ASSERT_TRUE(m_Device->QueueSkinJob(job, vbo));
        // Mapped while queueing: the test sets no job.destination, so it has to come from the
        // mapping.
        EXPECT_EQ(vbo->maps, 1);
    }
    EXPECT_EQ(m_Device->GetQueuedSkinJobCount(), 4);
    EXPECT_GE(GetMemoryManager().GetUsedBytesOfLabel(kMemSkinning), skinBytesBefore + 4 * sizeof(Matrix4x4f))
        << "the queued copies hold their matrices until the wait";
    m_Device->WaitSkinJobs();
    EXPECT_EQ(m_Device->GetQueuedSkinJobCount(), 0);
    EXPECT_EQ(GetMemoryManager().GetUsedBytesOfLabel(kMemSkinning), skinBytesBefore) << "every job's matrices freed";
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(m_Buffers[std::size_t(j)]->unmaps, 1) << "buffer " << j;
        for (int v = 0; v < 5; ++v)
            ExpectVector3Near(Written(*m_Buffers[std::size_t(j)], v), Vector3f(float(j + 2), 2, 3), 1e-5f, "skinned into its own buffer");
    }
}

TEST_F(SkinJobDeviceTest, JobsThatCannotBeWrittenAreDroppedWithTheirMatrices)
{
    std::vector<std::uint8_t> source(24, 0);
    std::vector<std::int32_t> influences(1, 0);
    auto makeJob = [&](SkinJob& job) {
        job.Clear();
        job.bonesPerVertex = 1;
        job.boneCount = 1;
        job.influences = influences.data();
        job.source = source.data();
        job.sourceStride = job.destinationStride = 24;
        job.vertexCount = 1;
        job.AllocateBoneMatrices(1);
    };
    m_Device->BeginSkinJobs(2);
    MappingVBO* refusing = MakeBuffer(1);
    refusing->refuse = true;
    SkinJob job;
    makeJob(job);
    EXPECT_FALSE(m_Device->QueueSkinJob(job, refusing)) << "a buffer that cannot be mapped";
    // The matrices go even though the job was refused; the null pointer keeps the caller from
    // using or freeing them again.
    EXPECT_EQ(job.boneMatrices, nullptr);
    makeJob(job);
    EXPECT_FALSE(m_Device->QueueSkinJob(job, nullptr)) << "no buffer and no destination of its own";
    EXPECT_EQ(job.boneMatrices, nullptr);
    EXPECT_EQ(m_Device->GetQueuedSkinJobCount(), 0);

    // Without a buffer, a job with its own destination is queued and written.
    std::vector<std::uint8_t> own(24, 0xCD);
    makeJob(job);
    job.boneMatrices[0] = Translation(0, 0, 4);
    // A destination of its own takes the place of the mapping; the source position is zero, so the
    // bone's translation (0, 0, 4) is the whole result.
    job.destination = own.data();
    EXPECT_TRUE(m_Device->QueueSkinJob(job, nullptr));
    m_Device->WaitSkinJobs();
    Vector3f p;
    std::memcpy(&p, own.data(), sizeof(p));
    ExpectVector3Near(p, Vector3f(0, 0, 4), 1e-5f, "own destination");
    // A mapping that failed must not be undone either.
    EXPECT_EQ(refusing->unmaps, 0);
}
