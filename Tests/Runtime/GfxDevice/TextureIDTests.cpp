/*
 * Checks that texture IDs start at a fixed value and come out without repeats or gaps, even when
 * eight threads ask at once. A global test environment creates a short-lived device before the
 * first test and keeps the first ID it hands out; the test then compares that value with the IDs
 * drawn from the fixture's own device. Numbering is expected to carry on from one device to the
 * next, so the environment has to take its ID before any test asks for one.
 */
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <algorithm>
#include <thread>
#include <vector>

using namespace gltest;

namespace
{
// Takes the very first texture ID of the process before any test runs.
std::int32_t gFirstTextureID = 0;

class FirstTextureIDEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        HeadlessGLContext context;
        if (!context.IsValid())
            return;
        GfxDevice* device = ORVEL_NEW(GfxDeviceGLES20, kMemGfxDevice)();
        gFirstTextureID = device->NewTextureID();
        ORVEL_DELETE(device, kMemGfxDevice);
    }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FirstTextureIDEnvironment);
} // namespace

using TextureIDTest = GLES20DeviceTest;

TEST_F(TextureIDTest, StartAtElevenAndAreUniqueAcrossThreads)
{
    EXPECT_EQ(gFirstTextureID, 11);

    const int kThreads = 8;
    const int kPerThread = 2000;
    std::vector<std::vector<std::int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    GfxDevice* device = &Device();
    for (int t = 0; t < kThreads; ++t)
    {
        // Each thread appends to its own inner vector, and the outer one is sized beforehand, so
        // the threads share nothing here but the device.
        threads.emplace_back([device, &ids, t] {
            ids[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(device->NewTextureID());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<std::int32_t> all;
    for (const std::vector<std::int32_t>& list : ids)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an ID was handed out twice";
    EXPECT_GT(all.front(), gFirstTextureID);
    // Consecutive: every value between the first and the last was handed out exactly once.
    EXPECT_EQ(all.back() - all.front() + 1, kThreads * kPerThread);
}
