#pragma once
// Blend trees: a state's motion as a tree of nodes whose inner nodes spread their weight over
// their children by one or two float parameters (1D, 2D simple directional, 2D freeform
// directional, 2D freeform cartesian) and whose leaves name clips. Evaluation turns the current
// parameter values into a short list of weighted leaves plus a weighted duration.
//
// Per state and motion set the caller creates three records: the memory (the tree's parameters,
// filled before each evaluation), the output (leaves, sized by GetBlendTreeMaxLeafCount) and the
// workspace (per-node scratch). Evaluation allocates nothing and never writes past the output's
// capacity. Where the weight rules would divide by zero the results stay defined: equal
// neighbouring 1D thresholds give the lower child of the pair 0 there, a cartesian weight sum of
// 0 gives every child 1/count, and an absent parameter reads 0. A constant from outside has
// passed CheckBlendTree (PosarinConstantChecks.h): children after their parent, data arrays sized
// for the children.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/ValueArray.h"

namespace posarin
{

struct float2
{
    float x = 0, y = 0;
};

enum BlendTreeType
{
    kBlend1d = 0,
    kBlendSimpleDirectional2d = 1,
    kBlendFreeformDirectional2d = 2,
    kBlendFreeformCartesian2d = 3,
};

struct Blend1dDataConstant
{
    UInt32 m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;
};

struct MotionNeighborList
{
    UInt32 m_Count = 0;
    OffsetPtr<UInt32> m_NeighborArray;
};

struct Blend2dDataConstant
{
    UInt32 m_ChildPositionCount = 0;
    OffsetPtr<float2> m_ChildPositionArray;
    UInt32 m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    UInt32 m_ChildPairVectorCount = 0;
    OffsetPtr<float2> m_ChildPairVectorArray;  // child i, neighbour j at i + j * child count
    UInt32 m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    UInt32 m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendTreeNodeConstant
{
    UInt32 m_BlendType = 0;
    UInt32 m_BlendEventID = 0;
    UInt32 m_BlendEventYID = 0;
    UInt32 m_ChildCount = 0;
    OffsetPtr<UInt32> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    SInt32 m_ClipID = -1;  // -1: inner node
    float m_Duration = 0;  // negative: reversed playback
    float m_CycleOffset = 0;
    bool m_Mirror = false;
};

struct BlendTreeConstant
{
    UInt32 m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
    OffsetPtr<ValueArrayConstant> m_BlendEventArrayConstant;
};

struct BlendTreeMemory
{
    OffsetPtr<ValueArray> m_BlendValueArray;  // null when the tree reads no parameter
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    SInt32 m_ID = -1;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    UInt32 m_MaxLeafs = 0;
    float m_Duration = 0;
};

struct BlendTreeWorkspace
{
    UInt32 m_NodeCount = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    UInt32* m_NodeWords = nullptr;
    float2* m_Scratch = nullptr;
};

BlendTreeMemory* CreateBlendTreeMemory(const BlendTreeConstant* tree, memory::Allocator& allocator);
void DestroyBlendTreeMemory(BlendTreeMemory* memory, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant* tree, UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant* tree, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

UInt32 GetBlendTreeMaxLeafCount(const BlendTreeConstant* tree);
// Returns the number of leaves written.
UInt32 EvaluateBlendTree(const BlendTreeConstant* tree, const BlendTreeMemory* memory, BlendTreeOutput* output,
    BlendTreeWorkspace* workspace);

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, float x, float y);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, float2* scratch, float x, float y);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, float2* scratch, float x, float y);

} // namespace posarin
