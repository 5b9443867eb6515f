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
