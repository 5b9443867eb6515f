// Particle drawing on the headless ES 2.0 context: billboards where the projection puts them,
// the quad chunks and the batch, sorting, and the mesh mode, read back as pixels, device counters
// and the recorded chunk contents.

#include "Tests/Runtime/ParticleDrawing/ParticleDrawingTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace particledraw;

namespace
{
// Pixels per world unit at distance d for the 60-degree camera over 48 rows.
float PixelsPerUnit(float distance)
{
    // Half the view height at this distance is distance x tan(30°), and it spans 24 of the 48
    // rows. At distance 10 that is 24 / 5.77, about 4.16 pixels per unit.
    return 24.0f / (distance * std::tan(30.0f * 3.14159265f / 180.0f));
}

TEST_F(ParticleDrawTest, ABillboardCoversTheSquareTheProjectionPredicts)
{
    MakeCamera();
    // At distance 10 the two sizes should light about 8.3 and 16.6 pixels. The tolerance of one
    // pixel absorbs quad edges that fall between pixel centres.
    for (float size : { 2.0f, 4.0f })
    {
        ParticleSystem& system = MakeSystem({ Particle(Vector3f(0, 0, 0), size) });
        RenderFrame();
        const float predicted = size * PixelsPerUnit(10.0f);
        EXPECT_NEAR(float(LitInRow(24)), predicted, 1.0f) << "size " << size;
        EXPECT_NEAR(float(LitInColumn(32)), predicted, 1.0f) << "size " << size;
        EXPECT_EQ(Counters().drawCalls, 1);
        // The system has to go before the next size is drawn, or both quads would be in the frame
        // and the draw call count would be 2.
        DestroySystem(system);
    }
}

TEST_F(ParticleDrawTest, AMaximumSizeOfHalfTheViewportCapsAParticleOnPerspectiveAndOrthographicCameras)
{
    struct Case
    {
        const char* name;
        // Zero leaves the camera in perspective; MakeCamera switches to orthographic only for a
        // positive size.
        float orthographicSize;
        float distance;
    };
    const Case cases[] = { { "near perspective", 0.0f, 10.0f }, { "far perspective", 0.0f, 30.0f },
        { "orthographic near", 24.0f, 10.0f }, { "orthographic far", 24.0f, 40.0f } };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.orthographicSize, Vector3f(0, 0, -c.distance));
        // Far wider than the view.
        ParticleSystem& system = MakeSystem({ Particle(Vector3f(0, 0, 0), 1000.0f) });
        // Half of the 64-pixel width is 32 pixels, whatever the distance or projection. Without
        // the cap this particle would light the whole row.
        RendererOf(system).SetMaxParticleSize(0.5f);
        RenderFrame();
        EXPECT_NEAR(float(LitInRow(24)), 32.0f, 1.0f) << c.name;
        DestroySystem(system);
        DestroyGameObjectHierarchy(camera.GetGameObject());
        // MakeCamera pushed this camera last and MakeSystem adds nothing to m_Objects, so popping
        // the back entry removes exactly the destroyed object. Left in the list, it would be
        // destroyed a second time in TearDown.
        m_Objects.pop_back();
    }
}

TEST_F(ParticleDrawTest, TwelveThousandBillboardsAreThreeChunksOfAtMost5333)
{
    MakeCamera();
    // 12000 particles split as 5333 + 5333 + 1334, with four vertices for each quad.
    std::vector<ParticleRecord> particles(12000, Particle(Vector3f(0, 0, 0), 0.1f));
    MakeSystem(particles);
    RenderFrame();
    // A fatal check, because the lines below index the three chunks directly.
    ASSERT_EQ(Chunks().size(), 3u);
    EXPECT_EQ(Chunks()[0].vertices, 5333u * 4);
    EXPECT_EQ(Chunks()[1].vertices, 5333u * 4);
    EXPECT_EQ(Chunks()[2].vertices, 1334u * 4);
    for (const RecordedChunk& chunk : Chunks())
    {
        EXPECT_EQ(chunk.channelMask, 47u);
        EXPECT_EQ(chunk.mode, kDrawQuads);
        EXPECT_EQ(chunk.indices, 0u);
    }
    EXPECT_EQ(Counters().drawCalls, 3);
}

TEST_F(ParticleDrawTest, BatchedRenderersShareAChunkUpTo5333Particles)
{
    struct Case
    {
        const char* name;
        std::vector<int> counts;
        // Expected quads in each chunk. The number of entries is also the expected number of draw
        // calls.
        std::vector<std::uint32_t> chunkQuads;
        int batches;
    };
    // 2000 + 2000 = 4000 fits within 5333, so the two renderers merge. 3000 + 3000 = 6000 does
    // not, so each keeps its own chunk. 6000 alone splits into 5333 + 667, and the following 1000
    // is not added to the partly filled chunk.
    const Case cases[] = {
        { "two of 2000 share one chunk", { 2000, 2000 }, { 4000 }, 1 },
        { "two of 3000 are two groups", { 3000, 3000 }, { 3000, 3000 }, 0 },
        { "one of 6000 alone in its own chunks", { 6000, 1000 }, { 5333, 667, 1000 }, 0 },
    };
    MakeCamera();
    for (const Case& c : cases)
    {
        std::vector<ParticleSystem*> systems;
        for (int count : c.counts)
            systems.push_back(&MakeSystem(std::vector<ParticleRecord>(std::size_t(count), Particle(Vector3f(0, 0, 0), 0.1f))));
        RenderFrame();
        // The transparent queue orders renderers at one spot as it likes: compare the sizes as a set.
        std::vector<std::uint32_t> quads;
        for (const RecordedChunk& chunk : Chunks())
            quads.push_back(chunk.vertices / 4);
        std::vector<std::uint32_t> expected = c.chunkQuads;
        std::sort(quads.begin(), quads.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(quads, expected) << c.name;
        EXPECT_EQ(Counters().drawCalls, int(c.chunkQuads.size())) << c.name;
        EXPECT_EQ(Counters().batches, c.batches) << c.name;
        if (c.batches == 1)
        {
            // The batched counters describe the work that was merged: two renderers' draws count
            // as 2 here, although the device made a single draw call. The 4000 quads give 16000
            // vertices and 8000 triangles.
            EXPECT_EQ(Counters().batchedDrawCalls, 2) << c.name;
            EXPECT_EQ(Counters().batchedVertices, 4 * 4000) << c.name;
            EXPECT_EQ(Counters().batchedTriangles, 2 * 4000) << c.name;
        }
        for (ParticleSystem* system : systems)
            DestroySystem(*system);
    }
}

TEST_F(ParticleDrawTest, SortingByDistanceDrawsTheNearParticleOnTopWhateverTheEmissionOrder)
{
    MakeCamera();
    // Red is 15 units from the camera and green 10, and both cover the centre pixel. The material
    // writes no depth, so the quad drawn last wins there, and only sorting can make that green in
    // both emission orders.
    const ParticleRecord farRed = Particle(Vector3f(0, 0, 5), 4.0f, ColorRGBA(255, 0, 0, 255));
    const ParticleRecord nearGreen = Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA(0, 255, 0, 255));
    for (bool greenFirst : { false, true })
    {
        ParticleSystem& system = MakeSystem(greenFirst ? std::vector<ParticleRecord>{ nearGreen, farRed } : std::vector<ParticleRecord>{ farRed, nearGreen });
        RendererOf(system).SetSortMode(kSortByDistance);
        RenderFrame();
        const Pixel centre = ReadPixel(32, 24);
        EXPECT_GT(centre.g, 200) << "green first " << greenFirst;
        EXPECT_LT(centre.r, 50) << "green first " << greenFirst;
        // The store itself is left in the drawn order: farthest first.
        ParticleRecord stored[2];
        system.GetParticles(stored, 2);
        EXPECT_FLOAT_EQ(stored[0].position.z, 5.0f);
        EXPECT_FLOAT_EQ(stored[1].position.z, 0.0f);
        DestroySystem(system);
    }
}

TEST_F(ParticleDrawTest, AgeSortsDrawYoungestOrOldestFirst)
{
    struct Case
    {
        int mode;
        float firstAge;
    };
    // The particles are emitted with ages 2, 3, 1. The first one is neither the youngest nor the
    // oldest, so each mode leaves a different age at the front and an unsorted store still shows
    // 2.
    const Case cases[] = { { kSortYoungestFirst, 1.0f }, { kSortOldestFirst, 3.0f }, { kSortNone, 2.0f } };
    MakeCamera();
    for (const Case& c : cases)
    {
        std::vector<ParticleRecord> particles;
        for (float age : { 2.0f, 3.0f, 1.0f })
        {
            ParticleRecord p = Particle(Vector3f(0, 0, 0), 1.0f);
            // Age is startLifetime minus the remaining lifetime, and Particle() sets startLifetime
            // to 5, so age 2 is stored as lifetime 3.
            p.lifetime = 5.0f - age;
            particles.push_back(p);
        }
        ParticleSystem& system = MakeSystem(particles);
        RendererOf(system).SetSortMode(c.mode);
        RenderFrame();
        ParticleRecord stored[3];
        system.GetParticles(stored, 3);
        EXPECT_FLOAT_EQ(stored[0].startLifetime - stored[0].lifetime, c.firstAge) << "mode " << c.mode;
        DestroySystem(system);
    }
}

TEST_F(ParticleDrawTest, AParentDrawsItsRendererLessChildInWorldSpace)
{
    MakeCamera();
    ParticleSystem& parent = MakeSystem({ Particle(Vector3f(0, 0, 0), 1.0f, ColorRGBA(255, 0, 0, 255)) }, kRenderBillboard, Vector3f(-3, 0, 0));
    MakeChildSystem(parent, Vector3f(3, 0, 0), { Particle(Vector3f(0, 0, 0), 1.0f, ColorRGBA(0, 0, 255, 255)) });
    RenderFrame();
    // Parent and child go into one chunk: vertices 0 to 3 are the parent's quad and 4 to 7 the
    // child's.
    ASSERT_EQ(Chunks().size(), 1u);
    const std::vector<ParticleVertex> v = Vertices(Chunks()[0]);
    ASSERT_EQ(v.size(), 8u);
    // Both moved by their own transforms: centres at camera-space x -3 and +3, depth -10.
    EXPECT_NEAR((v[0].position.x + v[2].position.x) * 0.5f, -3.0f, 1e-4f);
    // Vertices 4 and 6 are opposite corners, so their midpoint is the quad's centre.
    EXPECT_NEAR((v[4].position.x + v[6].position.x) * 0.5f, 3.0f, 1e-4f);
    EXPECT_NEAR(v[4].position.z, -10.0f, 1e-4f);
    EXPECT_EQ(v[4].color.b, 255);
    // Three units are about 12.5 pixels at depth 10, truncated to 12, so the samples are taken at
    // columns 44 and 20, inside quads about 4 pixels wide.
    EXPECT_GT(ReadPixel(32 + int(3 * PixelsPerUnit(10)), 24).b, 200);
    EXPECT_GT(ReadPixel(32 - int(3 * PixelsPerUnit(10)), 24).r, 200);
}

TEST_F(ParticleDrawTest, ARefusedChunkDrawsNothingAndFreesItsMemory)
{
    MakeCamera();
    MakeSystem(std::vector<ParticleRecord>(100, Particle(Vector3f(0, 0, 0), 1.0f)));
    // The recording wrapper is created on the first GetDynamicVBO call, so this call ensures that
    // it exists before the flag is set on it.
    m_Recording->GetDynamicVBO();
    m_Recording->recording->refuse = true;
    RenderFrame();
    // A refused GetChunk returns before it reaches the inner buffer, and chunks are recorded only
    // on release, so an empty list shows that nothing was released after the refusal.
    EXPECT_TRUE(Chunks().empty());
    EXPECT_EQ(Counters().drawCalls, 0);
    m_Recording->recording->refuse = false;
}
} // namespace
