#pragma once
// Builders of the constants one animated object plays: clip muscle constants over dense clips
// sampled from functions, avatars, layers and controllers, laid out in a ConstantBlock.

#include "PosarinTestBuilder.h"

#include "Runtime/Posarin/AvatarRecords.h"

#include <functional>

namespace posarin_test
{

using Curve = std::function<float(float)>;

// A dense clip of the curves sampled at rate over [0, stop] (the last frame at stop), inside a
// clip muscle constant with every slot -1; the test points slots at curves and sets options.
inline posarin::ClipMuscleConstant* BuildClipMuscle(ConstantBlock& block, const std::vector<Curve>& curves, float stop = 1,
    float rate = 120)
{
    posarin::ClipMuscleConstant* constant = block.New<posarin::ClipMuscleConstant>();
    posarin::InitClipMuscleConstant(*constant);
    // The tests set each option they use.
    constant->m_KeepOriginalPositionY = false;
    const SInt32 frames = static_cast<SInt32>(std::lround(stop * rate)) + 1;
    std::vector<float> samples;
    for (SInt32 f = 0; f < frames; ++f)
        for (const Curve& curve : curves)
            samples.push_back(curve(static_cast<float>(f) / rate));
    const UInt32 count = static_cast<UInt32>(curves.size());
    ConstantBlock::Link(constant->m_Clip, BuildDenseClip(block, frames, count, rate, 0, samples));
    constant->m_StartTime = 0;
    constant->m_StopTime = stop;
    return constant;
}

// The seven slots of a transform (t.x, t.y, t.z, q.x, q.y, q.z, q.w) pointed at curves first ...
inline void PointSlots(posarin::ClipMuscleConstant* constant, int firstSlot, UInt32 firstCurve, int count = 7)
{
    for (int i = 0; i < count; ++i)
        constant->m_IndexArray[firstSlot + i] = static_cast<SInt32>(firstCurve) + i;
}

// Curves of a transform from functions of time: translation and heading about an axis.
inline std::vector<Curve> TransformCurves(std::function<float4(float)> translation, std::function<float4(float)> rotation)
{
    std::vector<Curve> curves;
    for (int i = 0; i < 3; ++i)
        curves.push_back([translation, i](float t) { return translation(t)[i]; });
    for (int i = 0; i < 4; ++i)
        curves.push_back([rotation, i](float t) { return rotation(t)[i]; });
    return curves;
}

inline posarin::AvatarConstant* BuildAvatar(ConstantBlock& block, posarin::Skeleton* skeleton, posarin::SkeletonPose* pose,
    posarin::Human* human, const std::vector<SInt32>& humanIndex, SInt32 rootMotion)
{
    posarin::AvatarConstant* avatar = block.New<posarin::AvatarConstant>();
    ConstantBlock::Link(avatar->m_AvatarSkeleton, skeleton);
    ConstantBlock::Link(avatar->m_DefaultPose, pose);
    if (human)
        ConstantBlock::Link(avatar->m_Human, human);
    block.Array(avatar->m_HumanSkeletonIndexCount, avatar->m_HumanSkeletonIndexArray, humanIndex);
    avatar->m_RootMotionBoneIndex = rootMotion;
    return avatar;
}

struct LayerSpec
{
    UInt32 machine = 0;
    UInt32 motionSet = 0;
    posarin::HumanPoseMask mask = posarin::FullHumanPoseMask();
    std::vector<posarin::SkeletonMaskConstantElement> skeletonMask;
    bool hasSkeletonMask = false;
    SInt32 mode = posarin::kLayerBlendingOverride;
    float weight = 1;
    bool ikPass = false;
    bool syncedTiming = false;
};

// values: the controller's parameters; float defaults in the order of the float pool.
inline posarin::ControllerConstant* BuildController(ConstantBlock& block, const std::vector<LayerSpec>& layers,
    const std::vector<const posarin::StateMachineConstant*>& machines, const std::vector<posarin::ValueConstant>& values,
    const std::vector<float>& floatDefaults = {})
{
    using namespace posarin;
    ControllerConstant* controller = block.New<ControllerConstant>();
    LinkList(block, controller->m_StateMachineCount, controller->m_StateMachineArray, machines,
        [](const StateMachineConstant* machine) { return machine; });
    LinkList(block, controller->m_LayerCount, controller->m_LayerArray, layers, [&block](const LayerSpec& spec) {
        LayerConstant* layer = block.New<LayerConstant>();
        layer->m_StateMachineIndex = spec.machine;
        layer->m_StateMachineMotionSetIndex = spec.motionSet;
        layer->m_BodyMask = spec.mask;
        if (spec.hasSkeletonMask)
        {
            SkeletonMaskConstant* mask = block.New<SkeletonMaskConstant>();
            block.Array(mask->m_Count, mask->m_Data, spec.skeletonMask);
            ConstantBlock::Link(layer->m_SkeletonMask, mask);
        }
        layer->m_LayerBlendingMode = spec.mode;
        layer->m_DefaultWeight = spec.weight;
        layer->m_IKPass = spec.ikPass;
        layer->m_SyncedLayerAffectsTiming = spec.syncedTiming;
        return layer;
    });
    ValueArrayConstant* constant = BuildValueConstant(block, values);
    ConstantBlock::Link(controller->m_Values, constant);
    ValueArray* defaults = block.New<ValueArray>();
    UInt32 pools[5] = {0, 0, 0, 0, 0};
    for (const ValueConstant& value : values)
        if (value.m_Type < 5)
            pools[value.m_Type] = std::max(pools[value.m_Type], value.m_Index + 1);
    std::vector<float> floats = floatDefaults;
    floats.resize(pools[kFloatType], 0.f);
    block.Array(defaults->m_FloatCount, defaults->m_FloatValues, floats);
    block.Array(defaults->m_BoolCount, defaults->m_BoolValues, std::vector<UInt8>(pools[kBoolType], 0));
    block.Array(defaults->m_IntCount, defaults->m_IntValues, std::vector<SInt32>(pools[kIntType], 0));
    block.Array(defaults->m_VectorCount, defaults->m_VectorValues, std::vector<float4>(pools[kVectorType]));
    ConstantBlock::Link(controller->m_DefaultValues, defaults);
    return controller;
}

// The human-pose mask of the upper body: spine to head muscles, the arms and the hand goals.
inline posarin::HumanPoseMask UpperBodyMask()
{
    posarin::HumanPoseMask mask{{0, 0}};
    for (int m = 0; m < 52; ++m)
    {
        const bool legs = m >= 18 && m < 34;  // the leg muscles of the muscle order
        if (!legs)
            posarin::MaskSet(mask, posarin::kMaskFirstMuscleBit + m, true);
    }
    posarin::MaskSet(mask, posarin::kMaskFirstGoalBit + posarin::kLeftHandGoal, true);
    posarin::MaskSet(mask, posarin::kMaskFirstGoalBit + posarin::kRightHandGoal, true);
    posarin::MaskSet(mask, posarin::kMaskLeftHandBit, true);
    posarin::MaskSet(mask, posarin::kMaskRightHandBit, true);
    return mask;
}

} // namespace posarin_test
