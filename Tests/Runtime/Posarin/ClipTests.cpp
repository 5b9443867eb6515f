/*
 * Checks sampling of streamed and dense clips, and creation of their memory and output under
 * failing allocators. Builders place a clip in a constant block, and a run object creates the
 * mutable state that evaluation reads and advances. The streamed cursor and its cached
 * coefficients live on between samples, so the order of the sampled times is part of what is
 * tested.
 */
#include "PosarinTestBuilder.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
// Returns memory and output to the allocator that made them, then asserts that nothing is left
// live, so a leak fails the test that used the run.
struct ClipRun
{
    const Clip* clip;
    RecordingAllocator allocator;
    ClipMemory* memory;
    ClipOutput* output;
    explicit ClipRun(const Clip* c) : clip(c)
    {
        memory = CreateClipMemory(clip, allocator);
        output = CreateClipOutput(clip, allocator);
    }
    ~ClipRun()
    {
        DestroyClipMemory(memory, allocator);
        DestroyClipOutput(output, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // Advances the shared memory, so a result can depend on the times sampled before. The output
    // keeps the other curves' values, which tests read afterwards without evaluating again.
    float Sample(float time, UInt32 curve = 0)
    {
        ClipInput input;
        input.m_Time = time;
        EvaluateClip(clip, input, memory, output);
        return output->m_Values->m_FloatValues[curve];
    }
};
}

TEST(PosarinClip, StreamedSamplingReadsFramesOnlyOnceTimePassesThem)
{
    ConstantBlock block;
    const Clip* clip = BuildStreamedClip(block, 2,
        {{0.f, {{0, 0, 0, 2, 1}, {1, 0, 0, 0, -1}}}, {1.f, {{0, 1, 0, 0, 5}}}, {3.f, {{1, 0, 0, 1, 0}}}});
    ClipRun run(clip);
    // Created cursor and a zeroed cache.
    EXPECT_EQ(run.memory->m_StreamedClipMemory.m_CursorOffset, 0u);
    // No finite time equals an infinite one, so the first sample cannot pass for a repeat of the
    // cursor's time.
    EXPECT_TRUE(std::isinf(run.memory->m_StreamedClipMemory.m_CursorTime));
    EXPECT_EQ(run.memory->m_StreamedClipMemory.m_Caches[1].coefficient[3], 0.f);
    EXPECT_EQ(run.memory->m_PairCount, 2u);
    EXPECT_EQ(run.memory->m_Pairs[1].first, -1);

    // At exactly 1.0 the frame at 1.0 is not yet used: the segment from 0 gives 1 + 2 x 1.
    EXPECT_FLOAT_EQ(run.Sample(1.0f), 3.f);
    const UInt32 afterFirst = run.memory->m_StreamedClipMemory.m_CursorOffset;
    // A frame takes 8 bytes for its time and key count, and 20 for each key's curve index and four
    // coefficients: 8 + 2 x 20 = 48.
    EXPECT_EQ(afterFirst, 8u + 2 * 20u);
    // At 1.5 the key (1, 0, 0, 5) of the frame at 1.0: 5 + 0.5^3.
    EXPECT_FLOAT_EQ(run.Sample(1.5f), 5.125f);
    EXPECT_FLOAT_EQ(run.output->m_Values->m_FloatValues[1], -1.f);

    // The same time reads nothing: a changed cache entry shows through.
    run.memory->m_StreamedClipMemory.m_Caches[0].coefficient[3] = 9;
    EXPECT_FLOAT_EQ(run.Sample(1.5f), 9.125f);

    // Past the last frame the seek stops at the end of the words.
    EXPECT_FLOAT_EQ(run.Sample(4.f, 1), 1.f);
    EXPECT_EQ(run.memory->m_StreamedClipMemory.m_CursorOffset, clip->m_StreamedClip.dataSize * 4);

    // An earlier time rewinds and rereads from the first frame.
    EXPECT_FLOAT_EQ(run.Sample(0.2f), 1.4f);
    EXPECT_EQ(run.memory->m_StreamedClipMemory.m_CursorOffset, afterFirst);
    EXPECT_FLOAT_EQ(run.output->m_Values->m_FloatValues[1], -1.f);

    ClipInput input;
    input.m_Time = 2.f;
    EXPECT_FLOAT_EQ(EvaluateClipCurve(clip, input, run.memory, 0), 5 + 1.f);
    EXPECT_EQ(EvaluateClipCurve(clip, input, run.memory, 7), 0.f);
}

TEST(PosarinClip, StreamedFourAtATimeMatchesOneByOne)
{
    ConstantBlock block;
    std::vector<StreamKey> keys;
    for (SInt32 c = 0; c < 7; ++c)
        keys.push_back({c, 0.1f * c, -0.3f, 0.5f * c, static_cast<float>(c)});
    // Seven curves make one group of four with three left over. At 1.75 the local time is 1.5, so
    // curve 2 gives 0.2 x 3.375 - 0.3 x 2.25 + 1 x 1.5 + 2 = 3.5.
    const Clip* clip = BuildStreamedClip(block, 7, {{0.25f, keys}});
    ClipRun run(clip);
    run.Sample(1.75f);
    ClipInput input;
    input.m_Time = 1.75f;
    for (UInt32 c = 0; c < 7; ++c)
        EXPECT_EQ(run.output->m_Values->m_FloatValues[c], EvaluateClipCurve(clip, input, run.memory, c)) << c;
}

TEST(PosarinClip, DenseSamplingInterpolatesClampsAndExtrapolatesBackward)
{
    ConstantBlock block;
    // 4 frames of 2 curves at rate 10 from 0.5: curve 0 = 10 f, curve 1 = -f.
    const Clip* clip = BuildDenseClip(block, 4, 2, 10, 0.5f, {0, 0, 10, -1, 20, -2, 30, -3});
    ClipRun run(clip);
    struct Case { float time, curve0; };
    // The frame position is (time - 0.5) x 10: 0.62 gives 1.2 and thus 12. Less than one frame
    // before the start the first segment is extended, so 0.45 gives -0.5 and thus -5; further
    // back, 0.39 gives the first sample.
    const Case cases[] = {
        {0.62f, 12}, {0.5f, 0}, {0.8f, 30}, {1.5f, 30}, {0.39f, 0}, {-2.f, 0}, {0.45f, -5}, {0.7f, 20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(run.Sample(c.time), c.curve0, 1e-4f) << c.time;
    EXPECT_NEAR(run.output->m_Values->m_FloatValues[1], -2.f, 1e-5f);
    ClipInput input;
    input.m_Time = 0.62f;
    EXPECT_NEAR(EvaluateClipCurve(clip, input, run.memory, 1), -1.2f, 1e-5f);
    EXPECT_EQ(EvaluateClipCurve(clip, input, run.memory, 2), 0.f);

    ConstantBlock single;
    const Clip* one = BuildDenseClip(single, 1, 1, 30, 0, {7});
    ClipRun oneRun(one);
    for (float t : {-1.f, 0.f, 0.3f, 100.f})
        EXPECT_EQ(oneRun.Sample(t), 7.f);
}

TEST(PosarinClip, CreateFailsCleanly)
{
    ConstantBlock block;
    const Clip* clip = BuildStreamedClip(block, 3, {{0.f, {{0, 0, 0, 0, 1}}}});
    for (int failAt = 0; failAt < 4; ++failAt)
    {
        // One allocator serves both creations, and the destroy calls take whatever the creators
        // returned, so they have to cope with a failed creation.
        RecordingAllocator failing;
        failing.FailAfter(failAt);
        ClipMemory* memory = CreateClipMemory(clip, failing);
        ClipOutput* output = CreateClipOutput(clip, failing);
        DestroyClipMemory(memory, failing);
        DestroyClipOutput(output, failing);
        EXPECT_TRUE(failing.live.empty());
    }
    FarApartAllocator far;
    EXPECT_EQ(CreateClipMemory(clip, far), nullptr);
    EXPECT_EQ(CreateClipOutput(clip, far), nullptr);
    EXPECT_TRUE(far.live.empty());
}
