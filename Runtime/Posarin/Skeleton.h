#pragma once
// Skeletons, skeleton poses and skeleton masks.
//
// A skeleton is the flat, parent-indexed node list of an avatar, read-only inside a constant
// block; a skeleton pose is one xform per node, in local space (relative to the parent) or global
// space (relative to the avatar root); a skeleton mask holds a layer's per-node weights. Poses and
// masks are created through a Posarin allocator and owned by their creator.
//
// The pose operations neither allocate nor check indices: callers pass poses made for the same
// skeleton, and constants from outside have passed CheckSkeleton (PosarinConstantChecks.h), which
// guarantees that every parent index is below its child's, so the conversions terminate.
// Node counts come from the first pose argument; the others must hold at least as many records.
// Nothing is locked: each operation touches only the records passed to it.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/Xform.h"

namespace posarin
{

struct SkeletonNode
{
    SInt32 m_ParentId = 0;  // -1 for a root
    SInt32 m_AxesId = 0;    // -1 when the node has no muscle axes
};

// The muscle axes of one node (see SkeletonMuscle.h for what they mean).
struct Axes
{
    float4 m_PreQ;    // applied before the muscle rotation
    float4 m_PostQ;   // its conjugate applied after; its x axis is the node's twist axis
    float4 m_Sgn;     // per-lane sign of the tangent types' angles
    float4 m_LimitMin;  // angle reached at muscle -1 (radians)
    float4 m_LimitMax;  // angle reached at muscle +1
    float m_Length = 0;
    UInt32 m_Type = 0;    // 1 swing then twist, 2 twist then swing, 3 Euler, other: plain tangent
};

struct Skeleton
{
    UInt32 m_Count = 0;
    OffsetPtr<SkeletonNode> m_Node;
    OffsetPtr<UInt32> m_ID;
    UInt32 m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;
};

// 16 bytes, as the animation playback code allocates and packs it.
struct alignas(16) SkeletonPose
{
    UInt32 m_Count = 0;
    OffsetPtr<xform> m_X;
};
static_assert(sizeof(SkeletonPose) == 16, "pose header size");

struct SkeletonMaskElement
{
    SInt32 m_Index = 0;
    float m_Weight = 0;
};

struct SkeletonMask
{
    UInt32 m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;
};

// Bits of the per-node pose mask word that the pose operations read.
const UInt32 kPoseMaskEvaluatedBit = 1u << 24;  // set by clip evaluation
const UInt32 kPoseMaskBoundBit = 1u << 25;      // set by the controller binding

// Null when an allocation fails or the array cannot be linked to its header.
SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
SkeletonMask* CreateSkeletonMask(UInt32 count, const SkeletonMaskElement* elements, memory::Allocator& allocator);
void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator);

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
void SkeletonPoseCopyMasked(const SkeletonPose* source, SkeletonPose* destination, const UInt32* maskWords);
void SkeletonPoseCopyToIndices(const SkeletonPose* source, SkeletonPose* destination, UInt32 count, const SInt32* indices);

SInt32 SkeletonFindNode(const Skeleton* skeleton, UInt32 nodeID);
void SkeletonSetChainBits(const Skeleton* skeleton, UInt32* words, SInt32 nodeIndex, SInt32 stopIndex, UInt32 bits);

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
void SkeletonPoseComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
    SInt32 nodeIndex, SInt32 stopIndex);
void SkeletonPoseComputeGlobalQChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
    SInt32 nodeIndex, SInt32 stopIndex);
void SkeletonPoseComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
    SInt32 nodeIndex, SInt32 stopIndex);
void SkeletonPoseComputeLocalQChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
    SInt32 nodeIndex, SInt32 stopIndex);

void SkeletonPoseInvMul(SkeletonPose* result, const SkeletonPose* a, const SkeletonPose* b);
void SkeletonPoseBlend(SkeletonPose* result, const SkeletonPose* const* poses, const float* weights, UInt32 count);
void SkeletonPoseBlendMasked(SkeletonPose* a, const SkeletonPose* b, const float4& weight, const UInt32* maskWords);
void SkeletonPoseAddMasked(SkeletonPose* a, const SkeletonPose* b, const float4& weight, const UInt32* maskWords);

} // namespace posarin
