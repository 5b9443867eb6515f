/*
 * Builds pose and mask records through an allocator and runs the per-node work on them: copying,
 * node lookup, conversion between local and global space, and blending. The full conversion runs
 * forward over the node array, so a parent's global xform is ready before its children need it.
 * The chain variants handle one node and its ancestors up to and including a stop node, so a
 * caller that changed one limb refreshes just that limb.
 */
#include "Runtime/Posarin/Skeleton.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <algorithm>
#include <cstring>

namespace posarin
{

namespace
{
inline SInt32 Parent(const Skeleton* skeleton, SInt32 node) { return skeleton->m_Node[node].m_ParentId; }
inline bool MaskSelects(UInt32 word)
{
    // Both bits must be set, so a node that was evaluated but not bound takes no part in masked
    // blends. SkeletonPoseCopyMasked tests the evaluated bit alone.
    const UInt32 bits = kPoseMaskEvaluatedBit | kPoseMaskBoundBit;
    return (word & bits) == bits;
}
}

SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = allocator.Construct<SkeletonPose>(16);
    if (pose == nullptr)
        return nullptr;
    pose->m_Count = skeleton ? skeleton->m_Count : 0;
    // The array is not zeroed. A null skeleton gives count 0, which succeeds with a null link.
    if (!AllocateLinkedArray(pose->m_X, pose->m_Count, 16, allocator, false))
    {
        DestroySkeletonPose(pose, allocator);
        return nullptr;
    }
    return pose;
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    allocator.Free(pose->m_X);
    allocator.Deallocate(pose);
}

SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, memory::Allocator& allocator)
{
    SkeletonMask* mask = allocator.Construct<SkeletonMask>();
    if (mask == nullptr)
        return nullptr;
    mask->m_Count = count;
    if (!AllocateLinkedArray(mask->m_Data, count, alignof(SkeletonMaskElement), allocator, false))
    {
        DestroySkeletonMask(mask, allocator);
        return nullptr;
    }
    // With count 0 the link is null and elements may be null too, so there is nothing to copy
    // between.
    if (count > 0)
        std::memcpy(mask->m_Data.Get(), elements, sizeof(SkeletonMaskElement) * count);
    return mask;
}

void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    allocator.Free(mask->m_Data);
    allocator.Deallocate(mask);
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    const UInt32 count = std::min(source->m_Count, destination->m_Count);
    xform* out = destination->m_X.Get();
    const xform* in = source->m_X.Get();
    for (UInt32 i = 0; i < count; ++i)
        out[i] = in[i];
}

void SkeletonPoseCopyMasked(const SkeletonPose* source, SkeletonPose* destination, const UInt32* maskWords)
{
    const UInt32 count = std::min(source->m_Count, destination->m_Count);
    for (UInt32 i = 0; i < count; ++i)
        if (maskWords[i] & kPoseMaskEvaluatedBit)
            destination->m_X[i] = source->m_X[i];
}

// Scatters the first count xforms: with indices {4, 7}, source 0 lands on node 4 and source 1 on
// node 7. The indices are used unchecked, so -1 cannot mark a skipped entry; of two equal indices
// the later wins.
void SkeletonPoseCopyToIndices(const SkeletonPose* source, SkeletonPose* destination, UInt32 count, const SInt32* indices)
{
    for (UInt32 i = 0; i < count; ++i)
        destination->m_X[indices[i]] = source->m_X[i];
}

SInt32 SkeletonFindNode(const Skeleton* skeleton, UInt32 nodeID)
{
    for (UInt32 i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == nodeID)
            return static_cast<SInt32>(i);
    return -1;
}

// The stop node gets the bits too. When stopIndex is not on the way up, for instance -1, the walk
// marks everything up to the root.
void SkeletonSetChainBits(const Skeleton* skeleton, UInt32* words, SInt32 nodeIndex, SInt32 stopIndex, UInt32 bits)
{
    for (SInt32 node = nodeIndex; node != -1; node = Parent(skeleton, node))
    {
        words[node] |= bits;
        if (node == stopIndex)
            break;
    }
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    const UInt32 count = global->m_Count;
    if (count == 0)
        return;
    xform* out = global->m_X.Get();
    const xform* in = local->m_X.Get();
    out[0] = in[0];
    // Parents lie below their children in the array, so out[parent] is already final here.
    for (UInt32 i = 1; i < count; ++i)
        out[i] = xformMul(out[Parent(skeleton, static_cast<SInt32>(i))], in[i]);
}

// Recurses up to the stop node first and multiplies on the way back. In a chain 0-1-2-3 with node
// 3 and stop 2, it rebuilds 2 from the existing global of 1, then 3. The global of the stop node's
// parent must therefore be current beforehand.
void SkeletonPoseComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
    SInt32 nodeIndex, SInt32 stopIndex)
{
    const SInt32 parent = Parent(skeleton, nodeIndex);
    if (parent == -1)
    {
        global->m_X[nodeIndex] = local->m_X[nodeIndex];
        return;
    }
    if (nodeIndex != stopIndex)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, parent, stopIndex);
    global->m_X[nodeIndex] = xformMul(global->m_X[parent], local->m_X[nodeIndex]);
}

void SkeletonPoseComputeGlobalQChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
    SInt32 nodeIndex, SInt32 stopIndex)
{
    const SInt32 parent = Parent(skeleton, nodeIndex);
    if (parent == -1)
    {
        global->m_X[nodeIndex].q = local->m_X[nodeIndex].q;
        return;
    }
    if (nodeIndex != stopIndex)
        SkeletonPoseComputeGlobalQChain(skeleton, local, global, parent, stopIndex);
    // Only the rotation is written, so global translations keep their old values. Normalizing at
    // each link keeps rounding error from growing along the chain.
    global->m_X[nodeIndex].q = quatNormalize(quatMul(global->m_X[parent].q, local->m_X[nodeIndex].q));
}

void SkeletonPoseComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
    SInt32 nodeIndex, SInt32 stopIndex)
{
    for (SInt32 node = nodeIndex;;)
    {
        const SInt32 parent = Parent(skeleton, node);
        if (parent == -1)
        {
            local->m_X[node] = global->m_X[node];
            return;
        }
        // Reads nothing but globals, so the walk can go from child to parent without recursion.
        // The stop node's parent needs a current global as well.
        local->m_X[node] = xformInvMul(global->m_X[parent], global->m_X[node]);
        if (node == stopIndex)
            return;
        node = parent;
    }
}

void SkeletonPoseComputeLocalQChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
    SInt32 nodeIndex, SInt32 stopIndex)
{
    for (SInt32 node = nodeIndex;;)
    {
        const SInt32 parent = Parent(skeleton, node);
        if (parent == -1)
        {
            local->m_X[node].q = global->m_X[node].q;
            return;
        }
        local->m_X[node].q = quatNormalize(quatMul(quatConj(global->m_X[parent].q), global->m_X[node].q));
        if (node == stopIndex)
            return;
        node = parent;
    }
}

void SkeletonPoseInvMul(SkeletonPose* result, const SkeletonPose* a, const SkeletonPose* b)
{
    // Gives a relative to b: the inverse of b goes on the left.
    for (UInt32 i = 0; i < result->m_Count; ++i)
        result->m_X[i] = xformInvMul(b->m_X[i], a->m_X[i]);
}

void SkeletonPoseBlend(SkeletonPose* result, const SkeletonPose* const* poses, const float* weights, UInt32 count)
{
    xform* out = result->m_X.Get();
    // The result is reset before the inputs are read, so it must not be one of the poses.
    for (UInt32 i = 0; i < result->m_Count; ++i)
        out[i] = xformBlendBegin();
    float weightSum = 0;
    for (UInt32 k = 0; k < count; ++k)
    {
        const xform* in = poses[k]->m_X.Get();
        for (UInt32 i = 0; i < result->m_Count; ++i)
            xformBlendAdd(out[i], in[i], weights[k]);
        weightSum += weights[k];
    }
    for (UInt32 i = 0; i < result->m_Count; ++i)
        xformBlendEnd(out[i], weightSum);
}

void SkeletonPoseBlendMasked(SkeletonPose* a, const SkeletonPose* b, const float4& weight, const UInt32* maskWords)
{
    const float w = weight.x;
    // Written as !(w > 0) so that a NaN weight also leaves a untouched.
    if (!(w > 0) || a->m_Count == 0)
        return;
    for (UInt32 i = 0; i < a->m_Count; ++i)
    {
        if (!MaskSelects(maskWords[i]))
            continue;
        // From weight 1 upwards b is taken over unblended, so larger weights do not overshoot.
        a->m_X[i] = w < 1 ? xformBlend(a->m_X[i], b->m_X[i], w) : b->m_X[i];
    }
}

void SkeletonPoseAddMasked(SkeletonPose* a, const SkeletonPose* b, const float4& weight, const UInt32* maskWords)
{
    const float w = weight.x;
    if (!(w > 0) || a->m_Count == 0)
        return;
    // Unlike the blend, this has no upper cut-off: a weight of 1.5 reaches xformWeight as 1.5.
    for (UInt32 i = 0; i < a->m_Count; ++i)
        if (MaskSelects(maskWords[i]))
            a->m_X[i] = xformMul(a->m_X[i], xformWeight(b->m_X[i], w));
}

} // namespace posarin
