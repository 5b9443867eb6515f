// Arbitrary bytes read as Posarin constants from an asset: the first byte picks a clip, a state
// machine (with its blend trees and the controller's value list) or a clip muscle constant, which
// is evaluated as a generic avatar's layer does (motion, values, curves onto a skeleton pose with
// the root-motion node re-expressed) and as a human avatar's layer does (the whole muscle clip). Each goes through its constant
// check; what passes is sampled or stepped with records from an in-place allocator. Nothing may
// read outside the block, divide into a not-a-number time the next step trips over, or allocate
// past the buffer.

#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Runtime/Posarin/Clip.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"
#include "Runtime/Posarin/StateMachine.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
void Quiet(const char*, const char*, LogType) {}
void QuietConsole(int, const char*, va_list) {}

alignas(64) unsigned char gRecords[1 << 20];
alignas(64) unsigned char gInput[(1 << 16) + 64];

void SampleClip(const posarin::Clip* clip)
{
    posarin::memory::InPlaceAllocator allocator(gRecords, sizeof(gRecords));
    posarin::ClipMemory* memory = posarin::CreateClipMemory(clip, allocator);
    posarin::ClipOutput* output = posarin::CreateClipOutput(clip, allocator);
    if (memory && output)
    {
        const float times[] = {0, 0.5f, 2, 1, -3, 1e30f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
        for (float time : times)
        {
            posarin::ClipInput input;
            input.m_Time = time;
            posarin::EvaluateClip(clip, input, memory, output);
            posarin::EvaluateClipCurve(clip, input, memory, 0);
            posarin::EvaluateClipCurve(clip, input, memory, 3);
        }
    }
    posarin::DestroyClipOutput(output, allocator);
    posarin::DestroyClipMemory(memory, allocator);
}

void StepStateMachine(const posarin::StateMachineConstant* machine, const posarin::ValueArrayConstant* values)
{
    UInt32 capacity = 1;
    for (UInt32 s = 0; s < machine->m_StateConstantCount; ++s)
    {
        const posarin::StateConstant* state = machine->m_StateConstantArray[s].Get();
        for (UInt32 t = 0; t < state->m_BlendTreeCount; ++t)
            if (const posarin::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[t].Get())
                capacity = std::max(capacity, posarin::GetBlendTreeMaxLeafCount(tree));
    }
    posarin::memory::InPlaceAllocator allocator(gRecords, sizeof(gRecords));
    posarin::ValueArray* parameters = posarin::CreateValueArray(values, allocator);
    posarin::StateMachineMemory* memory = posarin::CreateStateMachineMemory(machine, allocator);
    posarin::StateMachineWorkspace* workspace = posarin::CreateStateMachineWorkspace(machine, capacity, allocator);
    posarin::StateMachineOutput* output = posarin::CreateStateMachineOutput(machine, capacity, allocator);
    if (parameters && memory && workspace && output)
    {
        workspace->m_ValuesConstant = values;
        for (UInt32 i = 0; i < parameters->m_FloatCount; ++i)
            parameters->m_FloatValues[i] = 0.37f * static_cast<float>(i) - 0.5f;
        for (UInt32 i = 0; i < parameters->m_BoolCount; ++i)
            parameters->m_BoolValues[i] = static_cast<UInt8>(i & 1);
        std::vector<float> weights(machine->m_MotionSetCount, 0.75f);
        for (int step = 0; step < 12; ++step)
        {
            posarin::StateMachineInput input;
            input.m_DeltaTime = step == 5 ? 0 : 0.1f;
            input.m_Values = parameters;
            input.m_MotionSetWeights = weights.data();
            input.m_ForceTime = step == 7;
            input.m_ForcedTime = 0.5f;
            posarin::EvaluateStateMachine(machine, input, output, memory, workspace);
        }
    }
    posarin::DestroyStateMachineOutput(output, allocator);
    posarin::DestroyStateMachineWorkspace(workspace, allocator);
    posarin::DestroyStateMachineMemory(memory, allocator);
    posarin::DestroyValueArray(parameters, allocator);
}
}

// A three-node generic avatar (root, root-motion node, child), laid out once.
struct GenericAvatar
{
    alignas(16) unsigned char block[4096];
    posarin::AvatarConstant* avatar;
    GenericAvatar()
    {
        std::memset(block, 0, sizeof(block));
        unsigned char* p = block;
        auto take = [&p](std::size_t bytes) {
            unsigned char* result = p;
            p += (bytes + 15) & ~std::size_t(15);
            return result;
        };
        avatar = new (take(sizeof(posarin::AvatarConstant))) posarin::AvatarConstant;
        posarin::Skeleton* skeleton = new (take(sizeof(posarin::Skeleton))) posarin::Skeleton;
        posarin::SkeletonNode* nodes = reinterpret_cast<posarin::SkeletonNode*>(take(3 * sizeof(posarin::SkeletonNode)));
        UInt32* ids = reinterpret_cast<UInt32*>(take(3 * sizeof(UInt32)));
        for (int i = 0; i < 3; ++i)
        {
            nodes[i].m_ParentId = i - 1;
            nodes[i].m_AxesId = -1;
            ids[i] = 100 + i;
        }
        skeleton->m_Count = 3;
        skeleton->m_Node.Set(nodes);
        skeleton->m_ID.Set(ids);
        posarin::SkeletonPose* pose = new (take(sizeof(posarin::SkeletonPose))) posarin::SkeletonPose;
        posarin::xform* transforms = reinterpret_cast<posarin::xform*>(take(3 * sizeof(posarin::xform)));
        for (int i = 0; i < 3; ++i)
            new (transforms + i) posarin::xform;
        pose->m_Count = 3;
        pose->m_X.Set(transforms);
        avatar->m_AvatarSkeleton.Set(skeleton);
        avatar->m_DefaultPose.Set(pose);
        avatar->m_RootMotionBoneIndex = 1;
    }
};

void EvaluateClipConstant(const posarin::ClipMuscleConstant* clip, const std::uint8_t* data, std::size_t size)
{
    static GenericAvatar generic;
    posarin::memory::InPlaceAllocator allocator(gRecords, sizeof(gRecords));
    posarin::ClipMuscleOutput* output = posarin::CreateClipMuscleOutput(clip, allocator);
    posarin::ClipMuscleMemory* memory = posarin::CreateClipMuscleMemory(clip, 1, generic.avatar->m_AvatarSkeleton.Get(), allocator);
    posarin::AvatarOutput* avatarOutput = posarin::CreateAvatarOutput(generic.avatar, allocator);
    posarin::SkeletonPose* pose = posarin::CreateSkeletonPose(generic.avatar->m_AvatarSkeleton.Get(), allocator);
    if (output && memory && avatarOutput && pose)
    {
        // Curve bindings as the host would make them: a node of the avatar or none, a channel 0-11.
        posarin::ClipCurvePair* pairs = memory->m_Memory->m_Pairs.Get();
        for (UInt32 k = 0; k < memory->m_Memory->m_PairCount; ++k)
        {
            const std::uint8_t byte = data[k % size];
            pairs[k].first = static_cast<SInt32>(byte % 4) - 1;
            pairs[k].second = static_cast<SInt32>(byte % 12);
        }
        const float times[][2] = {{0, 0.25f}, {0.25f, 0.9f}, {0.9f, 1.1f}, {1.1f, 0.1f}, {0.5f, 0.5f}, {-2, 3}, {1e20f, -1e20f},
            {std::numeric_limits<float>::quiet_NaN(), 0.5f}};
        for (const auto& time : times)
        {
            posarin::ClipMuscleInput input;
            input.m_PreviousTime = time[0];
            input.m_Time = time[1];
            input.m_TargetIndex = static_cast<SInt32>(data[1] % 6);
            input.m_TargetTime = (data[2] & 1) ? 1.0f : 1.8f;
            input.m_Mirror = (data[2] & 2) != 0;
            input.m_Reverse = (data[2] & 4) != 0;
            posarin::EvaluateClipMotion(clip, input, output, memory);
            posarin::EvaluateClipValues(clip, input, output, memory);
            posarin::ApplyClipToSkeletonPose(generic.avatar, pose, avatarOutput->m_SkeletonPoseOutput, avatarOutput->m_NodeFlags,
                avatarOutput->m_SkeletonPoseStart, avatarOutput->m_SkeletonPoseStop, generic.avatar->m_DefaultPose.Get(), clip,
                output, memory->m_Memory);
            posarin::EvaluateClipMuscle(clip, input, output, memory);
            posarin::HumanPoseSub(output->m_Pose, output->m_Pose, *memory->m_StartPose);
        }
    }
    posarin::DestroySkeletonPose(pose, allocator);
    posarin::DestroyAvatarOutput(avatarOutput, allocator);
    posarin::DestroyClipMuscleMemory(memory, allocator);
    posarin::DestroyClipMuscleOutput(output, allocator);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        SetLogCallback(&Quiet, true);
        SetConsoleCallback(&QuietConsole);
        return true;
    }();
    (void)quiet;
    if (size < 16 || size > sizeof(gInput))
        return 0;
    // The block as it would lie in memory: 16-byte aligned, the selector and the value-list offset
    // in a 16-byte header before the constants.
    unsigned char* block = gInput;
    std::memcpy(block, data, size);
    unsigned char* constants = block + 16;
    const std::size_t constantsSize = size - 16;
    if ((data[0] & 3) == 2)
    {
        const posarin::ClipMuscleConstant* clip = reinterpret_cast<const posarin::ClipMuscleConstant*>(constants);
        if (constantsSize >= sizeof(posarin::ClipMuscleConstant) && posarin::CheckClipMuscleConstant(constants, constantsSize, clip))
            EvaluateClipConstant(clip, data, size);
        return 0;
    }
    if ((data[0] & 1) == 0)
    {
        const posarin::Clip* clip = reinterpret_cast<const posarin::Clip*>(constants);
        if (constantsSize >= sizeof(posarin::Clip) && posarin::CheckClip(constants, constantsSize, clip))
            SampleClip(clip);
        return 0;
    }
    std::uint32_t valuesOffset;
    std::memcpy(&valuesOffset, data + 4, 4);
    valuesOffset &= ~15u;
    const posarin::StateMachineConstant* machine = reinterpret_cast<const posarin::StateMachineConstant*>(constants);
    if (constantsSize < sizeof(posarin::StateMachineConstant) || valuesOffset >= constantsSize)
        return 0;
    const posarin::ValueArrayConstant* values = reinterpret_cast<const posarin::ValueArrayConstant*>(constants + valuesOffset);
    if (posarin::CheckStateMachine(constants, constantsSize, machine) &&
        posarin::CheckValueArrayConstant(constants, constantsSize, values))
        StepStateMachine(machine, values);
    return 0;
}
