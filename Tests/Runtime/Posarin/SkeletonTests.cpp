/*
 * Checks how skeleton poses and masks are created and freed, how poses convert between local and
 * global space, and how they are copied, blended and layered under a mask. PoseFixture gives each
 * test a five-node skeleton, a local pose filled with distinct transforms and a global pose left
 * at identity, so a node that a call did not touch is easy to recognise. Poses that a test creates
 * on top of these must be destroyed before it ends, because TearDown expects the allocator to hold
 * nothing.
 */
#include "PosarinTestBuilder.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
// root 0 - 1 - 2 - 3, and 4 under 1.
const std::vector<SInt32> kParents = {-1, 0, 1, 2, 1};

// Translation, rotation and scale all depend on the index, so mixing up two nodes cannot go
// unnoticed. Index 0 gives translation (0.5, 1, -0.25), 15 degrees and scale (1.1, 1, 0.9); tests
// pass a shifted index to get a second, different pose.
xform LocalOf(int i)
{
    const float f = static_cast<float>(i + 1);
    return xform(float4(0.5f * f, 1, -0.25f * f, 0), AxisAngle(1, f, 0.5f, 15 * f), float4(1 + 0.1f * f, 1, 0.9f, 1));
}

// The initializers run in declaration order and depend on it: the skeleton needs the block, and
// the poses need the skeleton and the allocator.
struct PoseFixture : ::testing::Test
{
    ConstantBlock block;
    Skeleton* skeleton = BuildSkeleton(block, kParents);
    RecordingAllocator allocator;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);

    void SetUp() override
    {
        for (UInt32 i = 0; i < local->m_Count; ++i)
            local->m_X[i] = LocalOf(static_cast<int>(i));
    }
    void TearDown() override
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
        // Reports any block still held, including those of extra poses made by the test itself.
        EXPECT_TRUE(allocator.live.empty());
    }
};
}

TEST(PosarinSkeleton, CreateAnnouncesEachAllocationAndStartsAtIdentity)
{
    ConstantBlock block;
    Skeleton* skeleton = BuildSkeleton(block, kParents);
    RecordingAllocator allocator;
    SkeletonPose* pose = CreateSkeletonPose(skeleton, allocator);
    ASSERT_NE(pose, nullptr);
    // One allocation for the header and one for the transform array, each announced separately.
    ASSERT_EQ(allocator.hooks.size(), 2u);
    EXPECT_EQ(allocator.hooks[0].size, 16u);
    EXPECT_EQ(allocator.hooks[0].count, 1u);
    // The announced size is the total in bytes, 48 * 5 = 240, not the size of one element.
    EXPECT_EQ(allocator.hooks[1].size, 48u * 5);
    EXPECT_EQ(allocator.hooks[1].count, 5u);
    for (const auto& hook : allocator.hooks)
    {
        EXPECT_EQ(hook.alignment, 16u);
        EXPECT_EQ(hook.typeName, "unknow");
        EXPECT_EQ(hook.file, nullptr);
        EXPECT_EQ(hook.line, 0);
    }
    for (UInt32 i = 0; i < pose->m_Count; ++i)
        EXPECT_TRUE(NearXform(pose->m_X[i], xform(), 0));
    DestroySkeletonPose(pose, allocator);
    EXPECT_TRUE(allocator.live.empty());

    // No nodes: no array and no hook for it.
    ConstantBlock emptyBlock;
    RecordingAllocator second;
    // With zero nodes only the header is allocated, and the array link stays null.
    SkeletonPose* empty = CreateSkeletonPose(BuildSkeleton(emptyBlock, {}), second);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_X.IsNull());
    EXPECT_EQ(second.hooks.size(), 1u);
    DestroySkeletonPose(empty, second);
    // Destroying a null pose is allowed and frees nothing.
    DestroySkeletonPose(nullptr, second);
}

TEST_F(PoseFixture, WholeAndChainConversionsAgreeBothWays)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // The root has no parent to multiply with, so it must be an exact copy, hence the zero
    // tolerance.
    EXPECT_TRUE(NearXform(global->m_X[0], local->m_X[0], 0));
    // Each parent in kParents has a lower index than its child, so one pass in index order has the
    // parent's global ready.
    for (UInt32 i = 1; i < 5; ++i)
        EXPECT_TRUE(NearXform(global->m_X[i], xformMul(global->m_X[kParents[i]], local->m_X[i])));

    SkeletonPose* chain = CreateSkeletonPose(skeleton, allocator);
    // A stop index of -1 runs the chain from node 3 up to the root. Node 4 hangs under node 1 but
    // is no ancestor of 3, so it keeps identity.
    SkeletonPoseComputeGlobalChain(skeleton, local, chain, 3, -1);
    for (int i : {0, 1, 2, 3})
        EXPECT_TRUE(NearXform(chain->m_X[i], global->m_X[i]));
    EXPECT_TRUE(NearXform(chain->m_X[4], xform(), 0));  // off the chain

    // Back to local from the end of the chain to the root.
    SkeletonPose* back = CreateSkeletonPose(skeleton, allocator);
    // Going back needs the inverse of the parent's transform, so the tolerance is twice the
    // default.
    SkeletonPoseComputeLocalChain(skeleton, global, back, 3, -1);
    for (int i : {0, 1, 2, 3})
        EXPECT_TRUE(NearXform(back->m_X[i], local->m_X[i], 2e-5f));
    DestroySkeletonPose(chain, allocator);
    DestroySkeletonPose(back, allocator);
}

TEST_F(PoseFixture, ChainStopIndexRules)
{
    SkeletonPoseComputeGlobal(skeleton, local, global);
    // Stop at the node itself: only that node is recomputed, from its parent's current global.
    const xform parentBefore = global->m_X[2];
    // The parent gets a value that local could not produce. If the chain call recomputed node 2,
    // the 10 would be gone; if it ignored it, node 3 would not follow.
    global->m_X[2].t = float4(10, 0, 0, 0);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, 3, 3);
    EXPECT_TRUE(NearXform(global->m_X[3], xformMul(global->m_X[2], local->m_X[3])));
    EXPECT_EQ(global->m_X[2].t.x, 10.f);
    // Puts the true parent back so that the conversions below start from a consistent global pose.
    global->m_X[2] = parentBefore;
    SkeletonPoseComputeGlobal(skeleton, local, global);

    // Global to local with an ancestor as stop: nodes above the stop node keep their values.
    SkeletonPose* out = CreateSkeletonPose(skeleton, allocator);
    // The stop node itself is still converted, so nodes 3 and 2 are written while 1 and 0 keep the
    // identity they were created with.
    SkeletonPoseComputeLocalChain(skeleton, global, out, 3, 2);
    EXPECT_TRUE(NearXform(out->m_X[3], local->m_X[3], 2e-5f));
    EXPECT_TRUE(NearXform(out->m_X[2], local->m_X[2], 2e-5f));
    EXPECT_TRUE(NearXform(out->m_X[1], xform(), 0));
    EXPECT_TRUE(NearXform(out->m_X[0], xform(), 0));

    // Rotation-only variants touch nothing but q.
    SkeletonPose* rotations = CreateSkeletonPose(skeleton, allocator);
    // A fresh pose has zero translation and unit scale, so any write outside q would be visible.
    SkeletonPoseComputeGlobalQChain(skeleton, local, rotations, 3, -1);
    EXPECT_TRUE(SameRotation(rotations->m_X[3].q, global->m_X[3].q));
    EXPECT_TRUE(Near4(rotations->m_X[3].t, float4(0, 0, 0, 0)));
    SkeletonPose* localQ = CreateSkeletonPose(skeleton, allocator);
    SkeletonPoseComputeLocalQChain(skeleton, global, localQ, 3, -1);
    for (int i : {0, 1, 2, 3})
    {
        EXPECT_TRUE(SameRotation(localQ->m_X[i].q, local->m_X[i].q, 2e-5f));
        EXPECT_TRUE(Near4(localQ->m_X[i].s, float4(1, 1, 1, 1)));
    }
    DestroySkeletonPose(out, allocator);
    DestroySkeletonPose(rotations, allocator);
    DestroySkeletonPose(localQ, allocator);
}

TEST(PosarinSkeleton, SingleNodeConversionsCopy)
{
    ConstantBlock block;
    Skeleton* skeleton = BuildSkeleton(block, {-1});
    RecordingAllocator allocator;
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    local->m_X[0] = LocalOf(2);
    SkeletonPoseComputeGlobal(skeleton, local, global);
    EXPECT_TRUE(NearXform(global->m_X[0], local->m_X[0], 0));
    // Clears the earlier result, so the match below proves that the chain call wrote the node.
    global->m_X[0] = xform();
    // Start and stop are both the root, which has no parent to read, so the call comes down to a
    // copy.
    SkeletonPoseComputeGlobalChain(skeleton, local, global, 0, 0);
    EXPECT_TRUE(NearXform(global->m_X[0], local->m_X[0], 0));
    local->m_X[0] = xform();
    SkeletonPoseComputeLocalChain(skeleton, global, local, 0, -1);
    EXPECT_TRUE(NearXform(global->m_X[0], local->m_X[0], 0));
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
}

TEST(PosarinSkeleton, FindNodeAndChainBits)
{
    ConstantBlock block;
    Skeleton* skeleton = BuildSkeleton(block, kParents, {7, 8, 9, 8, 11});
    // Nodes 1 and 3 share this ID, and the lower index wins.
    EXPECT_EQ(SkeletonFindNode(skeleton, 8), 1);  // first of two
    EXPECT_EQ(SkeletonFindNode(skeleton, 11), 4);
    EXPECT_EQ(SkeletonFindNode(skeleton, 12), -1);

    std::vector<UInt32> words(5, 0);
    // Marks node 3 and its ancestors up to and including node 1; the root is beyond the stop and
    // stays 0.
    SkeletonSetChainBits(skeleton, words.data(), 3, 1, 0x10);
    EXPECT_EQ(words, (std::vector<UInt32>{0, 0x10, 0x10, 0x10, 0}));
    // Node 4 is not an ancestor of 3: the whole path to the root is marked.
    SkeletonSetChainBits(skeleton, words.data(), 3, 4, 0x1);
    EXPECT_EQ(words, (std::vector<UInt32>{0x1, 0x11, 0x11, 0x11, 0}));
}

TEST_F(PoseFixture, CopiesMaskedAndToIndices)
{
    // Only the evaluated bit decides. The bound bit alone copies nothing, and further bits beside
    // the evaluated one do not prevent the copy.
    std::vector<UInt32> mask = {kPoseMaskEvaluatedBit, 0, kPoseMaskBoundBit, kPoseMaskEvaluatedBit | 3, 0};
    SkeletonPoseCopyMasked(local, global, mask.data());
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_TRUE(NearXform(global->m_X[i], (mask[i] & kPoseMaskEvaluatedBit) ? local->m_X[i] : xform(), 0));

    SkeletonPose* out = CreateSkeletonPose(skeleton, allocator);
    const SInt32 indices[] = {4, 2};
    // Entry i of the list is where source node i goes: node 0 lands on 4 and node 1 on 2. Target
    // nodes not listed keep their value.
    SkeletonPoseCopyToIndices(local, out, 2, indices);
    EXPECT_TRUE(NearXform(out->m_X[4], local->m_X[0], 0));
    EXPECT_TRUE(NearXform(out->m_X[2], local->m_X[1], 0));
    EXPECT_TRUE(NearXform(out->m_X[0], xform(), 0));
    SkeletonPoseCopy(local, out);
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_TRUE(NearXform(out->m_X[i], local->m_X[i], 0));
    DestroySkeletonPose(out, allocator);
}

TEST_F(PoseFixture, WeightedBlendAddsTheMissingWeightAsIdentity)
{
    SkeletonPose* other = CreateSkeletonPose(skeleton, allocator);
    for (UInt32 i = 0; i < 5; ++i)
        other->m_X[i] = LocalOf(static_cast<int>(i) + 3);
    const SkeletonPose* poses[] = {local, other};

    struct Case { float w0, w1; };
    // Weights 0.3 and 0.2 leave 0.5 for identity; 0.7 and 0.6 add up to 1.3, so nothing is left
    // and saturate gives 0.
    for (Case c : {Case{0.3f, 0.2f}, Case{0.7f, 0.6f}})
    {
        const float weights[] = {c.w0, c.w1};
        SkeletonPoseBlend(global, poses, weights, 2);
        for (UInt32 i = 0; i < 5; ++i)
        {
            const xform& a = local->m_X[i];
            const xform& b = other->m_X[i];
            // q and -q are the same rotation, so the second one is flipped when it points away
            // from the first; otherwise the two would partly cancel.
            float4 q = c.w0 * a.q + (dot4(c.w0 * a.q, b.q) < 0 ? -c.w1 : c.w1) * b.q;
            q.w += saturate(1 - c.w0 - c.w1);
            EXPECT_TRUE(SameRotation(global->m_X[i].q, quatNormalize(q)));
            // Translations are a plain weighted sum. The missing weight adds zero, and a total
            // above 1 is not scaled back.
            EXPECT_TRUE(Near4(global->m_X[i].t, c.w0 * a.t + c.w1 * b.t));
        }
    }
    // No poses at all leaves the whole weight to identity, and with a count of zero the weights
    // may be null.
    SkeletonPoseBlend(global, poses, nullptr, 0);
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_TRUE(NearXform(global->m_X[i], xform(), 0));
    DestroySkeletonPose(other, allocator);
}

TEST_F(PoseFixture, MaskedBlendAndAdditiveLayer)
{
    const UInt32 both = kPoseMaskEvaluatedBit | kPoseMaskBoundBit;
    // A node takes part only if both bits are set, so nodes 0, 2 and 4 change while 1 and 3 have
    // one bit each and must not.
    std::vector<UInt32> mask = {both, kPoseMaskEvaluatedBit, both, kPoseMaskBoundBit, both};
    SkeletonPose* b = CreateSkeletonPose(skeleton, allocator);
    for (UInt32 i = 0; i < 5; ++i)
        b->m_X[i] = LocalOf(static_cast<int>(i) + 2);

    SkeletonPoseCopy(local, global);
    SkeletonPoseBlendMasked(global, b, float4(0), mask.data());
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_TRUE(NearXform(global->m_X[i], local->m_X[i], 0));

    SkeletonPoseBlendMasked(global, b, float4(1), mask.data());
    for (UInt32 i = 0; i < 5; ++i)
        EXPECT_TRUE(NearXform(global->m_X[i], mask[i] == both ? b->m_X[i] : local->m_X[i], 0));

    SkeletonPoseCopy(local, global);
    SkeletonPoseBlendMasked(global, b, float4(0.25f), mask.data());
    EXPECT_TRUE(NearXform(global->m_X[2], xformBlend(local->m_X[2], b->m_X[2], 0.25f), 0));

    // Additive layer with 1.5: 1.5 times the translation and the rotation fraction 1.5.
    SkeletonPoseCopy(local, global);
    SkeletonPoseAddMasked(global, b, float4(1.5f), mask.data());
    for (UInt32 i = 0; i < 5; ++i)
    {
        // The weighted layer multiplies on the right, so it acts in the node's own space. Nodes
        // that fail the mask keep the base transform.
        const xform expected = mask[i] == both ? xformMul(local->m_X[i], xformWeight(b->m_X[i], 1.5f)) : local->m_X[i];
        EXPECT_TRUE(NearXform(global->m_X[i], expected, 0));
    }
    xform plain;
    plain.t = float4(1, 0, 0, 0);
    b->m_X[0] = plain;
    global->m_X[0] = xform();
    SkeletonPoseAddMasked(global, b, float4(1.5f), mask.data());
    EXPECT_TRUE(Near4(global->m_X[0].t, float4(1.5f, 0, 0, 0)));
    // A negative weight counts as zero: x stays 1.5, where applying -1 would have given 0.5.
    SkeletonPoseAddMasked(global, b, float4(-1), mask.data());
    EXPECT_TRUE(Near4(global->m_X[0].t, float4(1.5f, 0, 0, 0)));
    DestroySkeletonPose(b, allocator);
}

TEST(PosarinSkeleton, MaskCopiesItsElements)
{
    RecordingAllocator allocator;
    const SkeletonMaskElement elements[] = {{3, 0.5f}, {1, 1.f}};
    // The indices are out of order on purpose, as the elements are expected in the given order,
    // not sorted.
    SkeletonMask* mask = CreateSkeletonMask(2, elements, allocator);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->m_Count, 2u);
    EXPECT_EQ(mask->m_Data[0].m_Index, 3);
    EXPECT_EQ(mask->m_Data[1].m_Weight, 1.f);
    DestroySkeletonMask(mask, allocator);
    DestroySkeletonMask(nullptr, allocator);
    EXPECT_TRUE(allocator.live.empty());
}

TEST(PosarinSkeleton, CreateFailsCleanly)
{
    ConstantBlock block;
    Skeleton* skeleton = BuildSkeleton(block, kParents);
    // Header allocated, array refused: nothing left behind.
    RecordingAllocator failing;
    // The first allocation succeeds and the second returns null, so an empty live set means the
    // header was freed on the way out.
    failing.FailAfter(1);
    EXPECT_EQ(CreateSkeletonPose(skeleton, failing), nullptr);
    EXPECT_TRUE(failing.live.empty());

    // Header and array more than 4 GiB apart cannot be linked.
    FarApartAllocator far;
    // Both allocations succeed here, the header in one region and the array 5 GiB away, so the
    // failure comes from the link and both blocks have to be released.
    EXPECT_EQ(CreateSkeletonPose(skeleton, far), nullptr);
    EXPECT_EQ(far.allocations, 2);
    EXPECT_TRUE(far.live.empty());
    const SkeletonMaskElement elements[] = {{0, 1.f}};
    EXPECT_EQ(CreateSkeletonMask(1, elements, far), nullptr);
    EXPECT_TRUE(far.live.empty());

    // The in-place allocator refuses what does not fit.
    alignas(16) UInt8 buffer[64];
    // The header needs 16 bytes and the array 240, which exceeds the 64 available.
    memory::InPlaceAllocator small(buffer, sizeof(buffer));
    EXPECT_EQ(CreateSkeletonPose(skeleton, small), nullptr);
}
