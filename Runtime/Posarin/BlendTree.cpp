/*
 * Turns a tree of clips and blend nodes into a flat list of weighted leaves for one evaluation.
 * EvaluateBlendTree starts with weight 1 at node 0 and walks the nodes in index order. At each
 * blend node it reads the parameters from the memory record, has one weight function split the
 * node's weight among its children, and writes the clips it reaches to the output. This single
 * pass relies on children having larger indices than their parents. Memory, output and workspace
 * must be created first; the workspace arrays are overwritten from node to node and carry nothing
 * between evaluations.
 */
#include "Runtime/Posarin/BlendTree.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace posarin
{

namespace
{
const float kPi = 3.14159265358979f;

// An exact test without tolerance: a child placed slightly off the centre counts as a direction,
// not as a centre child.
inline bool AtOrigin(const float2& p) { return p.x == 0 && p.y == 0; }
inline float Length(const float2& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The index is not checked, so callers keep it below m_NodeCount.
const BlendTreeNodeConstant& Node(const BlendTreeConstant* tree, UInt32 index) { return *tree->m_NodeArray[index].Get(); }

// The node's 2D data matches its children, so the weight functions stay inside it.
bool Data2dFits(const Blend2dDataConstant* data, UInt32 children)
{
    // The pair tables are square, indexed as i + j * count, so they need children squared entries.
    // The weight functions take their count from the position array alone and do not repeat this
    // check.
    return data && data->m_ChildPositionCount == children && data->m_ChildMagnitudeCount == children &&
        data->m_ChildPairVectorCount == children * children && data->m_ChildPairAvgMagInvCount == children * children &&
        data->m_ChildNeighborListCount == children;
}

float ReadParameter(const BlendTreeConstant* tree, const BlendTreeMemory* memory, UInt32 id)
{
    // The constant array maps the ID to a value and the memory holds the values themselves.
    // Without memory, a null value array is passed on.
    return ValueArrayFloatByID(tree->m_BlendEventArrayConstant.Get(), memory ? memory->m_BlendValueArray.Get() : nullptr, id);
}
}

// Builds the parameter values that persist between evaluations. A tree without a parameter
// constant gets a valid record with no value array, so null means only that an allocation or the
// linking failed.
BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant* tree, memory::Allocator& allocator)
{
    BlendTreeMemory* memory = allocator.Construct<BlendTreeMemory>();
    if (memory == nullptr)
        return nullptr;
    const ValueArrayConstant* values = tree->m_BlendEventArrayConstant.Get();
    if (values)
    {
        ValueArray* array = CreateValueArray(values, allocator);
        if (array == nullptr || !memory->m_BlendValueArray.Set(array))
        {
            // The array is not yet linked when Set fails, so destroying the record would not reach
            // it; it has to be freed on its own first.
            DestroyValueArray(array, allocator);
            DestroyBlendTreeMemory(memory, allocator);
            return nullptr;
        }
    }
    return memory;
}

void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The value array is reached through the record, so it goes before the record's own block.
    DestroyValueArray(memory->m_BlendValueArray.Get(), allocator);
    memory->m_BlendValueArray.Reset();
    allocator.Deallocate(memory);
}

// The tree is not consulted: the caller chooses the capacity. A capacity of 0 is not a failure;
// evaluation then writes no leaf and returns 0.
BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant*, UInt32 leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>();
    if (output == nullptr)
        return nullptr;
    if (leafCapacity > 0)
    {
        output->m_Leaves = allocator.ConstructArray<BlendTreeLeaf>(leafCapacity);
        if (output->m_Leaves == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_MaxLeafs = leafCapacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant* tree, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>();
    if (workspace == nullptr)
        return nullptr;
    const UInt32 count = tree->m_NodeCount;
    workspace->m_NodeCount = count;
    // Every array has one entry per node. That is enough for the child weights and the scratch
    // too, because evaluation skips a node that claims more children than the tree has nodes. The
    // chain stops at the first failure, and the destroy call then frees the arrays made so far.
    if (!AllocateScratchArray(workspace->m_NodeWeights, count, allocator) ||
        !AllocateScratchArray(workspace->m_ChildWeights, count, allocator) ||
        !AllocateScratchArray(workspace->m_NodeWords, count, allocator) ||
        !AllocateScratchArray(workspace->m_Scratch, count, allocator))
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_NodeWords);
    allocator.Deallocate(workspace->m_Scratch);
    allocator.Deallocate(workspace);
}

// Gives an upper bound on the leaves that can have weight at once, computed without any parameter
// values. The result for the tree is that of node 0.
UInt32 GetBlendTreeMaxLeafCount(const BlendTreeConstant* tree)
{
    const UInt32 count = tree->m_NodeCount;
    if (count == 0)
        return 0;
    // Children have larger indices than their parents, so one pass from the last node up gives
    // every node's count after its children's. No tree holds more active leaves than it has
    // leaves, which also bounds shared children.
    UInt32 leafNodes = 0;
    for (UInt32 i = 0; i < count; ++i)
        leafNodes += Node(tree, i).m_ClipID != -1;
    std::vector<UInt32> f(count, 0);
    for (UInt32 n = count; n-- > 0;)
    {
        const BlendTreeNodeConstant& node = Node(tree, n);
        UInt32 value = node.m_ClipID != -1 ? 1 : 0;
        UInt32 previous = 0;
        for (UInt32 c = 0; c < node.m_ChildCount; ++c)
        {
            const UInt32 child = node.m_ChildIndices[c];
            // A child index that evaluation would ignore, not above its parent or past the end,
            // counts as no leaves here as well.
            const UInt32 fc = child > n && child < count ? f[child] : 0;
            // A 1D blend gives weight to at most two neighbouring children, so the largest
            // neighbouring pair counts: children with 1, 3 and 2 leaves give max(1, 4, 5) = 5. The
            // 2D blends may weight all children at once, so theirs are summed, here to 6.
            if (node.m_BlendType == kBlend1d)
                value = std::max(value, std::min(leafNodes, fc + previous));
            else
                value = std::min(leafNodes, value + fc);
            previous = fc;
        }
        f[n] = std::min(value, leafNodes);
    }
    return f[0];
}

// Interpolates linearly between the two thresholds around x; the thresholds must be in ascending
// order. With thresholds 0, 1, 3 and x = 1.5, child 1 gets (1.5 - 3) / (1 - 3) = 0.75, child 2
// gets (1.5 - 1) / (3 - 1) = 0.25 and child 0 gets 0.
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const UInt32 count = data.m_ChildCount;
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.Get();
    // An input outside the range plays the end child at full weight. This reads the last
    // threshold, so the empty case has to return before it.
    x = clamp(x, thresholds[0], thresholds[count - 1]);
    for (UInt32 i = 0; i < count; ++i)
    {
        const float v = thresholds[i];
        if (x >= v)
        {
            if (i + 1 == count)
            {
                weights[i] = 1;
                continue;
            }
            const float b = thresholds[i + 1];
            // Equal neighbouring thresholds: the lower child of the pair gets 0.
            weights[i] = (x > b || b == v) ? 0 : (x - b) / (v - b);
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1;
                continue;
            }
            const float b = thresholds[i - 1];
            weights[i] = (x < b || b == v) ? 0 : (x - b) / (v - b);
        }
    }
}

// Blends the nearest child direction on each side of the input with the centre. The weights are
// cleared first because the early returns and the final loop, which adds to them, depend on it.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const UInt32 count = data.m_ChildPositionCount;
    for (UInt32 i = 0; i < count; ++i)
        weights[i] = 0;
    if (count == 0)
        return;
    if (count == 1)
    {
        weights[0] = 1;
        return;
    }
    const float2* positions = data.m_ChildPositionArray.Get();
    // An input at the origin has no direction to compare. The first centre child takes all the
    // weight; without one, the children share it equally.
    if (x == 0 && y == 0)
    {
        for (UInt32 i = 0; i < count; ++i)
            if (AtOrigin(positions[i]))
            {
                weights[i] = 1;
                return;
            }
        for (UInt32 i = 0; i < count; ++i)
            weights[i] = 1.f / count;
        return;
    }
    SInt32 centre = -1, left = -1, right = -1;
    float bestLeft = -100000.f, bestRight = -100000.f;
    for (UInt32 i = 0; i < count; ++i)
    {
        const float2& p = positions[i];
        if (AtOrigin(p))
        {
            if (centre >= 0)
                return;  // two centre children: all weights 0
            centre = static_cast<SInt32>(i);
            continue;
        }
        const float length = Length(p);
        const float nx = p.x / length, ny = p.y / length;
        // The dot product with the unit direction is the input length times the cosine of the
        // angle between them, so the largest value marks the child closest in angle, whatever its
        // distance from the centre.
        const float d = x * nx + y * ny;
        // The sign of the cross product tells on which side of the child the input lies. A child
        // exactly in line with the input gives 0 and falls to the other branch.
        if (y * nx - x * ny > 0)
        {
            if (d > bestLeft)
            {
                bestLeft = d;
                left = static_cast<SInt32>(i);
            }
        }
        else if (d > bestRight)
        {
            bestRight = d;
            right = static_cast<SInt32>(i);
        }
    }
    // The share left for the centre. It stays 1 when children lie on only one side of the input,
    // since no pair can then be solved.
    float h = 1;
    if (left >= 0 && right >= 0)
    {
        const float2& pf = positions[left];
        const float2& pe = positions[right];
        // Solves input = v * pf + w * pe by determinants. With pf = (1, 0), pe = (0, 1) and input
        // (0.25, 0.5), u is 1, v is 0.25, w is 0.5 and the centre keeps h = 0.25. Parallel
        // directions make u 0 and leave everything to the centre.
        const float u = pe.y * pf.x - pe.x * pf.y;
        float v = u != 0 ? (x * pe.y - y * pe.x) / u : 0;
        float w = u != 0 ? (y * pf.x - x * pf.y) / u : 0;
        h = 1 - v - w;
        // The input lies beyond the line joining the two children. Scaling by the sum brings it
        // back onto that line: v = 1 and w = 2 become 1/3 and 2/3. The sum is above 1 here, so the
        // division is defined.
        if (h < 0)
        {
            h = 0;
            const float sum = v + w;
            v /= sum;
            w /= sum;
        }
        else if (h > 1)
        {
            h = 1;
            v = w = 0;
        }
        weights[left] = v;
        weights[right] = w;
    }
    if (centre >= 0)
        weights[centre] = h;
    else
        for (UInt32 i = 0; i < count; ++i)
            weights[i] += h / count;
}

// Each child starts from a weight based on its angle to the input, which every neighbour may
// lower; the results are then normalized. The scratch needs one entry per child: x holds the
// signed angle from child to input, y the input length minus the child's magnitude. All entries
// are filled before the second loop, which also reads those of neighbours.
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, float2* scratch, float x, float y)
{
    const UInt32 count = data.m_ChildPositionCount;
    const float2* positions = data.m_ChildPositionArray.Get();
    const float* magnitudes = data.m_ChildMagnitudeArray.Get();
    const float2* pairVectors = data.m_ChildPairVectorArray.Get();
    const float* pairScales = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    const float e = std::sqrt(x * x + y * y);
    const bool inputAtOrigin = x == 0 && y == 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        const float2& p = positions[i];
        float angle = 0;
        if (!inputAtOrigin && !AtOrigin(p))
        {
            // Rounding can push the cosine just past 1 or -1, where acos returns NaN; the clamp
            // prevents that. acos gives no sign, so the cross product below supplies it.
            angle = std::acos(clamp((x * p.x + y * p.y) / (e * Length(p)), -1.f, 1.f));
            if (y * p.x - x * p.y < 0)
                angle = -angle;
        }
        scratch[i].x = angle;
        scratch[i].y = e - magnitudes[i];
    }
    float sum = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        // Falls from 1 for a child in line with the input to 0 for one directly opposite; at a
        // right angle it is 0.5.
        float weight = 1 - std::fabs(scratch[i].x) / kPi;
        const MotionNeighborList& list = neighbours[i];
        for (UInt32 n = 0; n < list.m_Count; ++n)
        {
            const UInt32 j = list.m_NeighborArray[n];
            if (j >= count)
                continue;
            const float2& pair = pairVectors[i + j * count];
            const float s = pairScales[i + j * count];
            float P = pair.x;
            const float Q = pair.y;
            float A = scratch[i].x;
            // A point at the origin has no angle of its own, so the stored pair angle is replaced
            // by the angle between the input and the other child of the pair.
            if (AtOrigin(positions[i]))
                P = scratch[j].x;
            else if (AtOrigin(positions[j]))
                P = scratch[i].x;
            else if (P == 0)
                A = 0;
            else if (inputAtOrigin)
                A = P;
            const float denominator = P * P + Q * Q;
            if (denominator == 0)
                continue;
            // Projects the input's offset from child i onto the vector towards neighbour j: h is 1
            // at the child and reaches 0 at the neighbour. The smallest h over the neighbours
            // wins, and once one reaches 0 the rest cannot raise it.
            const float h = 1 - (P * A + Q * scratch[i].y * s) / denominator;
            if (h <= 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    for (UInt32 i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.f / count;
}

// The same neighbour scheme on plain x and y offsets, without angles. For a pair vector (2, 0)
// with scale 0.25, an input 0.5 to the right of child i gives h = 1 - 0.5 * 2 * 0.25 = 0.75.
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, float2* scratch, float x, float y)
{
    const UInt32 count = data.m_ChildPositionCount;
    const float2* positions = data.m_ChildPositionArray.Get();
    const float2* pairVectors = data.m_ChildPairVectorArray.Get();
    const float* pairScales = data.m_ChildPairAvgMagInvArray.Get();
    const MotionNeighborList* neighbours = data.m_ChildNeighborListArray.Get();
    float sum = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        scratch[i].x = x - positions[i].x;
        scratch[i].y = y - positions[i].y;
        float weight = 1;
        const MotionNeighborList& list = neighbours[i];
        for (UInt32 n = 0; n < list.m_Count; ++n)
        {
            const UInt32 j = list.m_NeighborArray[n];
            if (j >= count)
                continue;
            const float2& pair = pairVectors[i + j * count];
            const float h = 1 - (scratch[i].x * pair.x + scratch[i].y * pair.y) * pairScales[i + j * count];
            if (h < 0)
            {
                weight = 0;
                break;
            }
            weight = std::min(weight, h);
        }
        weights[i] = weight;
        sum += weight;
    }
    // A sum of 0 (no usable neighbour set) spreads the weight evenly instead of dividing by it.
    for (UInt32 i = 0; i < count; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.f / count;
}

UInt32 EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace)
{
    // Clears every slot, so those past the returned count read as -1 and not as leaves of an
    // earlier evaluation.
    for (UInt32 i = 0; i < output->m_MaxLeafs; ++i)
        output->m_Leaves[i].m_ID = -1;
    output->m_Duration = 0;
    UInt32 leafCount = 0;
    // The smaller count keeps the walk inside the workspace arrays if they were made for a smaller
    // tree.
    const UInt32 count = std::min(tree->m_NodeCount, workspace->m_NodeCount);
    for (UInt32 i = 0; i < count; ++i)
        workspace->m_NodeWeights[i] = i == 0 ? 1.f : 0.f;

    for (UInt32 n = 0; n < count; ++n)
    {
        const BlendTreeNodeConstant& node = Node(tree, n);
        const float nodeWeight = workspace->m_NodeWeights[n];
        if (node.m_ClipID != -1)
        {
            // Clips without weight take no slot, and clips beyond the capacity are dropped
            // together with their share of the duration.
            if (nodeWeight > 0 && leafCount < output->m_MaxLeafs)
            {
                BlendTreeLeaf& leaf = output->m_Leaves[leafCount++];
                leaf.m_Weight = nodeWeight;
                leaf.m_ID = node.m_ClipID;
                // A negative duration marks a clip played backwards; only its size enters the
                // blended duration. Durations 1 and -2 with weights 0.75 and 0.25 give 0.75 + 0.5
                // = 1.25, with the second leaf reversed.
                leaf.m_Reverse = node.m_Duration < 0;
                leaf.m_Mirror = node.m_Mirror;
                leaf.m_CycleOffset = node.m_CycleOffset;
                output->m_Duration += std::fabs(node.m_Duration) * nodeWeight;
            }
            continue;
        }
        const UInt32 children = node.m_ChildCount;
        // The child weights array is only sure to hold count entries, so a larger child count
        // would write past its end.
        if (children == 0 || children > count)
            continue;
        const float x = ReadParameter(tree, memory, node.m_BlendEventID);
        const float y = node.m_BlendType == kBlend1d ? 0.f : ReadParameter(tree, memory, node.m_BlendEventYID);
        float* weights = workspace->m_ChildWeights;
        switch (node.m_BlendType)
        {
            case kBlend1d:
            {
                const Blend1dDataConstant* data = node.m_Blend1dData.Get();
                if (data && data->m_ChildCount == children)
                    GetWeights1d(*data, weights, x);
                else
                    std::fill(weights, weights + children, 0.f);
                break;
            }
            case kBlendSimpleDirectional2d:
            case kBlendFreeformDirectional2d:
            case kBlendFreeformCartesian2d:
            {
                const Blend2dDataConstant* data = node.m_Blend2dData.Get();
                if (!Data2dFits(data, children))
                    std::fill(weights, weights + children, 0.f);
                else if (node.m_BlendType == kBlendSimpleDirectional2d)
                    GetWeightsSimpleDirectional(*data, weights, x, y);
                else if (node.m_BlendType == kBlendFreeformDirectional2d)
                    GetWeightsFreeformDirectional(*data, weights, workspace->m_Scratch, x, y);
                else
                    GetWeightsFreeformCartesian(*data, weights, workspace->m_Scratch, x, y);
                break;
            }
            default:
                break;  // other types leave the child weights as they were
        }
        for (UInt32 c = 0; c < children; ++c)
        {
            const UInt32 child = node.m_ChildIndices[c];
            // A leaf's weight is thus the product of the shares on its path: 0.5 below a node of
            // weight 0.25 gives 0.125. The test above admits only nodes the walk has yet to visit.
            if (child > n && child < count)
                workspace->m_NodeWeights[child] = nodeWeight * weights[c];
        }
    }
    // With nothing playing, the duration is 1 and not 0, so it stays usable as a divisor.
    if (leafCount == 0)
        output->m_Duration = 1;
    return leafCount;
}

} // namespace posarin
