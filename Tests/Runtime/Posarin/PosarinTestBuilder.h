#pragma once
// Builders of Posarin constants for the tests: each lays its records out in a ConstantBlock.

#include "PosarinTestUtility.h"

#include "Runtime/Posarin/Skeleton.h"

#include <vector>

namespace posarin_test
{

// Identity axes of the given type with symmetric limits (radians) on all three lanes.
inline posarin::Axes MakeAxes(UInt32 type, float limit = 1.f)
{
    posarin::Axes axes;
    axes.m_PreQ = float4(0, 0, 0, 1);
    axes.m_PostQ = float4(0, 0, 0, 1);
    axes.m_Sgn = float4(1, 1, 1, 1);
    axes.m_LimitMin = float4(-limit, -limit, -limit, 0);
    axes.m_LimitMax = float4(limit, limit, limit, 0);
    axes.m_Length = 0;
    axes.m_Type = type;
    return axes;
}

// A skeleton of parents; IDs default to 100 + index; axesIds default to -1.
inline posarin::Skeleton* BuildSkeleton(ConstantBlock& block, const std::vector<SInt32>& parents,
    std::vector<UInt32> ids = {}, std::vector<SInt32> axesIds = {}, const std::vector<posarin::Axes>& axes = {})
{
    posarin::Skeleton* skeleton = block.New<posarin::Skeleton>();
    std::vector<posarin::SkeletonNode> nodes(parents.size());
    if (ids.empty())
        for (std::size_t i = 0; i < parents.size(); ++i)
            ids.push_back(100 + static_cast<UInt32>(i));
    if (axesIds.empty())
        axesIds.assign(parents.size(), -1);
    for (std::size_t i = 0; i < parents.size(); ++i)
        nodes[i] = posarin::SkeletonNode{parents[i], axesIds[i]};
    block.Array(skeleton->m_Count, skeleton->m_Node, nodes);
    UInt32 idCount = 0;
    block.Array(idCount, skeleton->m_ID, ids);
    block.Array(skeleton->m_AxesCount, skeleton->m_AxesArray, axes);
    return skeleton;
}

// A skeleton pose inside a constant block.
inline posarin::SkeletonPose* BuildSkeletonPose(ConstantBlock& block, const std::vector<xform>& transforms)
{
    posarin::SkeletonPose* pose = block.New<posarin::SkeletonPose>();
    block.Array(pose->m_Count, pose->m_X, transforms);
    return pose;
}

} // namespace posarin_test

#include "Runtime/Posarin/Clip.h"

namespace posarin_test
{

inline posarin::ValueArrayConstant* BuildValueConstant(ConstantBlock& block, const std::vector<posarin::ValueConstant>& values)
{
    posarin::ValueArrayConstant* constant = block.New<posarin::ValueArrayConstant>();
    block.Array(constant->m_Count, constant->m_ValueArray, values);
    return constant;
}

// count float values with IDs 1000 + i in slots 0 ... count - 1.
inline posarin::ValueArrayConstant* BuildFloatBinding(ConstantBlock& block, UInt32 count)
{
    std::vector<posarin::ValueConstant> values;
    for (UInt32 i = 0; i < count; ++i)
        values.push_back({1000 + i, 0, posarin::kFloatType, i});
    return BuildValueConstant(block, values);
}

struct StreamKey
{
    SInt32 curve;
    float c0, c1, c2, c3;
};
struct StreamFrame
{
    float time;
    std::vector<StreamKey> keys;
};

inline std::vector<UInt32> EncodeStream(const std::vector<StreamFrame>& frames)
{
    std::vector<UInt32> words;
    auto push = [&words](auto value) {
        UInt32 word;
        std::memcpy(&word, &value, 4);
        words.push_back(word);
    };
    for (const StreamFrame& frame : frames)
    {
        push(frame.time);
        push(static_cast<SInt32>(frame.keys.size()));
        for (const StreamKey& key : frame.keys)
        {
            push(key.curve);
            push(key.c0);
            push(key.c1);
            push(key.c2);
            push(key.c3);
        }
    }
    return words;
}

inline posarin::Clip* BuildStreamedClip(ConstantBlock& block, UInt32 curveCount, const std::vector<StreamFrame>& frames)
{
    posarin::Clip* clip = block.New<posarin::Clip>();
    block.Array(clip->m_StreamedClip.dataSize, clip->m_StreamedClip.data, EncodeStream(frames));
    clip->m_StreamedClip.curveCount = curveCount;
    ConstantBlock::Link(clip->m_Binding, BuildFloatBinding(block, curveCount));
    return clip;
}

inline posarin::Clip* BuildDenseClip(ConstantBlock& block, SInt32 frameCount, UInt32 curveCount, float rate, float begin,
    const std::vector<float>& samples)
{
    posarin::Clip* clip = block.New<posarin::Clip>();
    clip->m_DenseClip.m_FrameCount = frameCount;
    clip->m_DenseClip.m_CurveCount = curveCount;
    clip->m_DenseClip.m_SampleRate = rate;
    clip->m_DenseClip.m_BeginTime = begin;
    block.Array(clip->m_DenseClip.m_SampleArraySize, clip->m_DenseClip.m_SampleArray, samples);
    ConstantBlock::Link(clip->m_Binding, BuildFloatBinding(block, curveCount));
    return clip;
}

} // namespace posarin_test
