/*
 * Checks blend weights, tree traversal, output records and failed allocations against numbers
 * small enough to work out by hand. The weight checks fill a constant, call a weight function and
 * compare the result child by child. The tree checks build nodes into a constant block, then a run
 * object creates the memory, output and workspace, writes the parameters and evaluates; leaves and
 * duration are read back from the output. The block has to outlive the run object, which keeps a
 * bare pointer to the tree, so the tests declare it first.
 */
#include "PosarinTestBuilder.h"

using namespace posarin;
using namespace posarin_test;

namespace
{
const UInt32 kSpeed = 0x51;

// Weights start at -1, a value no expectation contains, so a child the function fails to write is
// reported. Scratch holds one entry per child for the freeform variants. A type other than the two
// directional ones takes the Cartesian branch.
std::vector<float> Weights(const std::vector<float2>& positions, UInt32 type, float x, float y)
{
    ConstantBlock block;
    const Blend2dDataConstant* data = Build2dData(block, type, positions);
    std::vector<float> weights(positions.size(), -1);
    std::vector<float2> scratch(positions.size());
    if (type == kBlendSimpleDirectional2d)
        GetWeightsSimpleDirectional(*data, weights.data(), x, y);
    else if (type == kBlendFreeformDirectional2d)
        GetWeightsFreeformDirectional(*data, weights.data(), scratch.data(), x, y);
    else
        GetWeightsFreeformCartesian(*data, weights.data(), scratch.data(), x, y);
    return weights;
}

// The size check comes first because the loop indexes both vectors by the length of actual. Its
// ASSERT leaves just this helper; the calling test goes on.
void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance = 1e-4f)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "child " << i;
}

// Owns the three records for one tree, frees them through the allocator that made them and then
// checks that nothing is left. The records survive between evaluations, so a second call also
// shows whether old results are cleared.
struct TreeRun
{
    const BlendTreeConstant* tree;
    RecordingAllocator allocator;
    BlendTreeMemory* memory;
    BlendTreeOutput* output;
    BlendTreeWorkspace* workspace;
    explicit TreeRun(const BlendTreeConstant* t) : tree(t)
    {
        memory = CreateBlendTreeMemory(tree, allocator);
        output = CreateBlendTreeOutput(tree, GetBlendTreeMaxLeafCount(tree), allocator);
        workspace = CreateBlendTreeWorkspace(tree, allocator);
    }
    ~TreeRun()
    {
        DestroyBlendTreeMemory(memory, allocator);
        DestroyBlendTreeOutput(output, allocator);
        DestroyBlendTreeWorkspace(workspace, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // Writes speed to the parameter whose ID is kSpeed and direction to the others, then returns
    // the number of leaves written. For a tree built without parameters the write is skipped and
    // the arguments have no effect.
    UInt32 Evaluate(float speed, float direction = 0)
    {
        const ValueArrayConstant* parameters = tree->m_BlendEventArrayConstant.Get();
        if (parameters)
        {
            ValueArray* values = memory->m_BlendValueArray.Get();
            for (UInt32 i = 0; i < parameters->m_Count; ++i)
                ValueArrayWriteFloat(values, parameters->m_ValueArray[i],
                    parameters->m_ValueArray[i].m_ID == kSpeed ? speed : direction);
        }
        return EvaluateBlendTree(tree, memory, output, workspace);
    }
};
}

TEST(PosarinBlendTree, OneDimensionalWeights)
{
    ConstantBlock block;
    Blend1dDataConstant* data = block.New<Blend1dDataConstant>();
    block.Array(data->m_ChildCount, data->m_ChildThresholdArray, std::vector<float>{0, 1, 2});
    struct Case { float x; std::vector<float> weights; };
    // Between two thresholds the split is linear: at 1.5, (1.5 - 1) / (2 - 1) = 0.5 goes to the
    // last child and the rest to the middle one. Inputs outside the range, -3 and 9, give the end
    // child the whole weight.
    const Case cases[] = {{1.5f, {0, 0.5f, 0.5f}}, {-3, {1, 0, 0}}, {0.25f, {0.75f, 0.25f, 0}}, {9, {0, 0, 1}}};
    for (const Case& c : cases)
    {
        std::vector<float> weights(3, -1);
        GetWeights1d(*data, weights.data(), c.x);
        ExpectWeights(weights, c.weights);
    }
    // Equal neighbouring thresholds: no division by zero, the weights still sum to 1.
    Blend1dDataConstant* equal = block.New<Blend1dDataConstant>();
    block.Array(equal->m_ChildCount, equal->m_ChildThresholdArray, std::vector<float>{0, 1, 1, 2});
    // The inputs lie below, on and above the doubled threshold 1. How the two equal children share
    // the weight is left open.
    for (float x : {0.5f, 1.f, 1.5f})
    {
        std::vector<float> weights(4, -1);
        GetWeights1d(*equal, weights.data(), x);
        float sum = 0;
        for (float w : weights)
        {
            EXPECT_TRUE(std::isfinite(w));
            sum += w;
        }
        EXPECT_NEAR(sum, 1.f, 1e-6f) << x;
    }
    // A lone child takes the full weight even though the input 0 is not its threshold 3.
    Blend1dDataConstant* one = block.New<Blend1dDataConstant>();
    block.Array(one->m_ChildCount, one->m_ChildThresholdArray, std::vector<float>{3});
    float single = -1;
    GetWeights1d(*one, &single, 0);
    EXPECT_EQ(single, 1.f);
}

TEST(PosarinBlendTree, TwoDimensionalWeights)
{
    const std::vector<float2> plus = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // The point is 0.3 along the axis of child 1 and 0.2 along that of child 2; the remaining 0.5
    // goes to the centre child.
    ExpectWeights(Weights(plus, kBlendSimpleDirectional2d, 0.3f, 0.2f), {0.5f, 0.3f, 0.2f, 0, 0});
    // Without a centre child the leftover 0.5 is spread over all four, 0.125 each, so the first
    // gets 0.3 + 0.125 = 0.425.
    ExpectWeights(Weights({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, kBlendSimpleDirectional2d, 0.3f, 0.2f),
        {0.425f, 0.325f, 0.125f, 0.125f});
    ExpectWeights(Weights(plus, kBlendSimpleDirectional2d, 0, 0), {1, 0, 0, 0, 0});
    ExpectWeights(Weights({{1, 0}, {0, 1}}, kBlendSimpleDirectional2d, 0, 0), {0.5f, 0.5f});
    // With two children on the origin and one that has a direction, the weights are 0, so a caller
    // can't count on a sum of 1.
    ExpectWeights(Weights({{0, 0}, {1, 0}, {0, 0}}, kBlendSimpleDirectional2d, 0.5f, 0.5f), {0, 0, 0});

    // A child's influence is the smallest fraction left along the lines to the other children:
    // 0.7, 0.3 and 0.2 for the first three, 0 for the last two. Divided by their sum 1.2 they give
    // the expected values.
    ExpectWeights(Weights(plus, kBlendFreeformCartesian2d, 0.3f, 0.2f), {0.5833f, 0.25f, 0.1667f, 0, 0});
    // No usable neighbour set (every child on one spot): even spread instead of a division by 0.
    ExpectWeights(Weights({{2, 2}, {2, 2}}, kBlendFreeformCartesian2d, -5, 0), {0.5f, 0.5f});

    const std::vector<float2> ring = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    ExpectWeights(Weights(ring, kBlendFreeformDirectional2d, 1, 0), {1, 0, 0, 0});
    // This direction is 45 degrees, midway between the first two children, hence the equal shares.
    ExpectWeights(Weights(ring, kBlendFreeformDirectional2d, 0.7071f, 0.7071f), {0.5f, 0.5f, 0, 0}, 1e-3f);
    const std::vector<float> centre = Weights(plus, kBlendFreeformDirectional2d, 0, 0);
    EXPECT_NEAR(centre[0], 1.f, 1e-5f);
}

TEST(PosarinBlendTree, TraversalWritesWeightedLeavesAndDuration)
{
    ConstantBlock block;
    const ValueArrayConstant* parameters = BuildValueConstant(block, {{kSpeed, 0, kFloatType, 0}});
    TreeNode root;
    root.parameterX = kSpeed;
    root.children = {1, 2, 3};
    root.thresholds = {0, 1, 2};
    // Children are indices into this node list, with the root at 0. The negative duration of leaf
    // 11 means reversed playback; its size, 2, is what counts towards the tree's duration.
    const BlendTreeConstant* tree = BuildBlendTree(block, {root, Leaf(10, 1), Leaf(11, -2, true, 0.25f), Leaf(12, 3)}, parameters);
    // A 1D node gives weight to two neighbouring children at most, so three leaves need room for
    // two.
    EXPECT_EQ(GetBlendTreeMaxLeafCount(tree), 2u);
    TreeRun run(tree);
    // Speed 1.5 gives weights 0, 0.5, 0.5. Leaf 10 is skipped and leaf 11 lands in entry 0:
    // entries are packed, not indexed by child.
    EXPECT_EQ(run.Evaluate(1.5f), 2u);
    const BlendTreeLeaf* leaves = run.output->m_Leaves;
    EXPECT_EQ(leaves[0].m_ID, 11);
    EXPECT_FLOAT_EQ(leaves[0].m_Weight, 0.5f);
    EXPECT_TRUE(leaves[0].m_Reverse);
    EXPECT_TRUE(leaves[0].m_Mirror);
    EXPECT_EQ(leaves[0].m_CycleOffset, 0.25f);
    EXPECT_EQ(leaves[1].m_ID, 12);
    EXPECT_FALSE(leaves[1].m_Reverse);
    EXPECT_FLOAT_EQ(run.output->m_Duration, 0.5f * 2 + 0.5f * 3);
    // Weight-0 leaves are not written; the rest of the output is cleared.
    EXPECT_EQ(run.Evaluate(0), 1u);
    EXPECT_EQ(leaves[0].m_ID, 10);
    // Entry 1 held leaf 12 after the previous run; ID -1 marks it as unused.
    EXPECT_EQ(leaves[1].m_ID, -1);
}

TEST(PosarinBlendTree, AbsentParameterReadsZeroAndEdgeTrees)
{
    ConstantBlock block;
    TreeNode root;
    root.parameterX = 0xDEAD;  // not in the tree's values
    root.children = {1, 2};
    root.thresholds = {-1, 1};
    const BlendTreeConstant* tree = BuildBlendTree(block, {root, Leaf(1), Leaf(2)}, nullptr);
    TreeRun run(tree);
    // The parameter isn't found and reads 0, halfway between the thresholds -1 and 1.
    EXPECT_EQ(run.Evaluate(0), 2u);
    EXPECT_FLOAT_EQ(run.output->m_Leaves[0].m_Weight, 0.5f);

    const BlendTreeConstant* leafRoot = BuildBlendTree(block, {Leaf(7, 2.5f)}, nullptr);
    TreeRun leafRun(leafRoot);
    EXPECT_EQ(leafRun.Evaluate(0), 1u);
    EXPECT_EQ(leafRun.output->m_Leaves[0].m_Weight, 1.f);
    EXPECT_EQ(leafRun.output->m_Duration, 2.5f);

    // With no nodes the records are still created and freed, and the duration falls back to 1
    // instead of 0.
    const BlendTreeConstant* empty = BuildBlendTree(block, {}, nullptr);
    EXPECT_EQ(GetBlendTreeMaxLeafCount(empty), 0u);
    TreeRun emptyRun(empty);
    EXPECT_EQ(emptyRun.Evaluate(0), 0u);
    EXPECT_EQ(emptyRun.output->m_Duration, 1.f);

    // Leaves that all get weight 0 (an unknown blend type leaves the zeroed weights): duration 1.
    TreeNode odd;
    odd.type = 9;
    odd.children = {1};
    const BlendTreeConstant* zero = BuildBlendTree(block, {odd, Leaf(3, 4)}, nullptr);
    TreeRun zeroRun(zero);
    EXPECT_EQ(zeroRun.Evaluate(0), 0u);
    EXPECT_EQ(zeroRun.output->m_Duration, 1.f);
}

TEST(PosarinBlendTree, MaximumLeafCounts)
{
    ConstantBlock block;
    TreeNode twoD;
    twoD.type = kBlendFreeformCartesian2d;
    twoD.children = {1, 2, 3};
    twoD.positions = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_EQ(GetBlendTreeMaxLeafCount(BuildBlendTree(block, {twoD, Leaf(0), Leaf(1), Leaf(2)}, nullptr)), 3u);

    // 1D over (leaf, 2D of three leaves, leaf): the 2D child and a neighbour, 3 + 1.
    TreeNode oneD;
    oneD.children = {1, 2, 6};
    oneD.thresholds = {0, 1, 2};
    TreeNode inner = twoD;
    inner.children = {3, 4, 5};
    // Node order fixes the indices: 2 is the inner 2D node, 3 to 5 are its leaves, 1 and 6 the
    // outer leaves. The children count 1, 3 and 1, and the total of 5 is never reached because the
    // outer two aren't neighbours.
    const BlendTreeConstant* nested = BuildBlendTree(block, {oneD, Leaf(0), inner, Leaf(1), Leaf(2), Leaf(3), Leaf(4)}, nullptr);
    EXPECT_EQ(GetBlendTreeMaxLeafCount(nested), 4u);
}

TEST(PosarinBlendTree, CreateFailsCleanly)
{
    ConstantBlock block;
    const ValueArrayConstant* parameters = BuildValueConstant(block, {{kSpeed, 0, kFloatType, 0}});
    const BlendTreeConstant* tree = BuildBlendTree(block, {Leaf(0)}, parameters);
    // One allocator serves the three creations in turn, so moving the failure point can reach
    // different records. Each result goes straight to its destroy call, which therefore has to
    // take null.
    for (int failAt = 0; failAt < 5; ++failAt)
    {
        RecordingAllocator failing;
        failing.FailAfter(failAt);
        DestroyBlendTreeMemory(CreateBlendTreeMemory(tree, failing), failing);
        DestroyBlendTreeOutput(CreateBlendTreeOutput(tree, 2, failing), failing);
        DestroyBlendTreeWorkspace(CreateBlendTreeWorkspace(tree, failing), failing);
        EXPECT_TRUE(failing.live.empty());
    }
    FarApartAllocator far;
    EXPECT_EQ(CreateBlendTreeMemory(tree, far), nullptr);
    EXPECT_TRUE(far.live.empty());
}
