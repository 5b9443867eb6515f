#pragma once
// The two rigs the runtime tests and benchmarks play through the test host.
//
// Generic: three nodes (root, a root-motion node, a child), a two-state controller whose states
// play one looping clip each and pass from the first to the second by an exit-time transition
// of duration 0.25. Both clips move the root-motion node along z at 1 unit per second and turn
// the child about different axes. A generic rig of any node count plays one clip on one layer.
//
// Human: the 24-bone test human with a base layer playing a 2D blend tree of five clips, an
// override layer masked to the upper body and an additive layer; feet IK and an IK pass on the
// base layer.

#include "PosarinTestHost.h"

#include "Runtime/Posarin/BuiltinValues.h"

#include <cmath>

namespace posarin_test
{

const UInt32 kRigParameterX = 0x5101;
const UInt32 kRigParameterY = 0x5102;

inline float4 RigTurn(float x, float y, float z, float degrees) { return AxisAngle(x, y, z, degrees); }

struct GenericRig
{
    ConstantBlock block{1 << 22};
    posarin::AvatarConstant* avatar = nullptr;
    posarin::ControllerConstant* controller = nullptr;
    std::vector<std::vector<HostClip>> clips;
    posarin::ClipMuscleConstant* clipA = nullptr;
    posarin::ClipMuscleConstant* clipB = nullptr;
    UInt32 nodes = 3;

    // The child's rotation in clip a (0) or b (1) at clip time t.
    static float4 ChildRotation(int clip, float t)
    {
        return clip == 0 ? RigTurn(1, 0, 0, 60 * t) : (clip == 1 ? RigTurn(0, 0, 1, -40 * t) : RigTurn(0, 1, 0, 50 * t));
    }

    // A clip moving node 1 along z, turning node 2 (and, for a wider rig, every later node).
    posarin::ClipMuscleConstant* MakeClip(int which, HostClip& host)
    {
        using namespace posarin;
        std::vector<Curve> curves =
            TransformCurves([](float t) { return float4(0, 1, t, 0); }, [](float) { return quatIdentity(); });
        for (UInt32 node = 2; node < nodes; ++node)
            for (int i = 0; i < 4; ++i)
                curves.push_back([which, i, node](float t) { return ChildRotation(which, t + 0.01f * static_cast<float>(node - 2))[i]; });
        ClipMuscleConstant* clip = BuildClipMuscle(block, curves, 1, 60);
        PointSlots(clip, kClipMotionSlot, 0);
        clip->m_LoopBlend = true;
        clip->m_MotionStartX.t = float4(0, 1, 0, 0);
        clip->m_MotionStopX.t = float4(0, 1, 1, 0);
        host.clip = clip;
        host.bindings.clear();
        for (SInt32 c = 0; c < 3; ++c)
            host.bindings.push_back({1, c});
        for (SInt32 c = 0; c < 4; ++c)
            host.bindings.push_back({1, 4 + c});
        for (UInt32 node = 2; node < nodes; ++node)
            for (SInt32 c = 0; c < 4; ++c)
                host.bindings.push_back({static_cast<SInt32>(node), 4 + c});
        host.id = 7000 + which;
        return clip;
    }

    explicit GenericRig(UInt32 nodeCount = 3, bool twoStates = true) : nodes(nodeCount)
    {
        using namespace posarin;
        std::vector<SInt32> parents = {-1, 0};
        std::vector<xform> pose(nodes);
        pose[1].t = float4(0, 1, 0, 0);
        for (UInt32 i = 2; i < nodes; ++i)
        {
            parents.push_back(static_cast<SInt32>(i - 1));
            pose[i].t = float4(0, 0.5f, 0, 0);
        }
        Skeleton* skeleton = BuildSkeleton(block, parents);
        avatar = BuildAvatar(block, skeleton, BuildSkeletonPose(block, pose), nullptr, {}, 1);

        const ValueArrayConstant* none = nullptr;
        StateSpec a;
        a.trees = {BuildBlendTree(block, {Leaf(0, 1)}, none)};
        a.treePerSet = {0};
        a.clipsPerSet = {{0}};
        a.firstSlotPerSet = {0};
        StateSpec b;
        b.trees = {BuildBlendTree(block, {Leaf(1, 1)}, none)};
        b.treePerSet = {0};
        b.clipsPerSet = {{1}};
        b.firstSlotPerSet = {1};
        TransitionSpec toB;
        toB.conditions = {ConditionSpec{kConditionExitTime, 0, 0, 0.75f}};
        toB.destination = 1;
        toB.duration = 0.25f;
        if (twoStates)
            a.transitions = {toB};
        std::vector<StateSpec> states = {a};
        if (twoStates)
            states.push_back(b);
        const StateMachineConstant* machine = BuildStateMachine(block, states, {}, 0, 1);
        controller = BuildController(block, {LayerSpec{}}, {machine}, {{kRigParameterX, 0, kFloatType, 0}});
        clips.assign(1, std::vector<HostClip>(twoStates ? 2 : 1));
        clipA = MakeClip(0, clips[0][0]);
        if (twoStates)
            clipB = MakeClip(1, clips[0][1]);
    }

    std::unique_ptr<TestHost> Host(posarin::memory::Allocator* shared = nullptr) const
    {
        return std::unique_ptr<TestHost>(new TestHost(block, avatar, controller, clips, shared));
    }
};

struct HumanRig
{
    ConstantBlock block{1 << 22};
    TestHuman test;
    posarin::AvatarConstant* avatar = nullptr;
    posarin::ControllerConstant* controller = nullptr;
    std::vector<std::vector<HostClip>> clips;
    xform leftFoot, rightFoot;  // the reference feet relative to the body root

    // A human clip: root moving forward at speed along its heading, turning by turn per clip,
    // the feet under the hips, and muscle curves m -> value(m, t).
    posarin::ClipMuscleConstant* MakeClip(float speed, float turn, std::function<float(int, float)> muscle, int firstMuscle,
        int muscleCount)
    {
        using namespace posarin;
        const xform root = test.human->m_RootX;
        std::vector<Curve> curves = TransformCurves(
            [root, speed](float t) { return float4(root.t.x, root.t.y, root.t.z + speed * t, 0); },
            [turn](float t) { return RigTurn(0, 1, 0, turn * t); });
        const xform feet[2] = {leftFoot, rightFoot};
        for (const xform& foot : feet)
            for (const Curve& c : TransformCurves([foot](float) { return foot.t; }, [foot](float) { return foot.q; }))
                curves.push_back(c);
        for (int m = 0; m < muscleCount; ++m)
            curves.push_back([muscle, m, firstMuscle](float t) { return muscle(firstMuscle + m, t); });
        ClipMuscleConstant* clip = BuildClipMuscle(block, curves, 1, 60);
        PointSlots(clip, kClipRootSlot, 0);
        PointSlots(clip, kClipGoalSlot, 7);
        PointSlots(clip, kClipGoalSlot + 7, 14);
        for (int m = 0; m < muscleCount; ++m)
            clip->m_IndexArray[kClipMuscleSlot + firstMuscle + m] = 21 + m;
        clip->m_StartX = root;
        clip->m_LoopBlend = true;
        clip->m_DeltaPose.m_RootX.q = RigTurn(0, 1, 0, -turn);
        clip->m_DeltaPose.m_RootX.t = float4(0, 0, -speed, 0);
        return clip;
    }

    HumanRig()
    {
        using namespace posarin;
        test = BuildTestHuman(block);
        const UInt32 nodes = test.skeleton->m_Count;
        std::vector<SInt32> index;
        for (UInt32 i = 0; i < nodes; ++i)
            index.push_back(static_cast<SInt32>(i));
        avatar = BuildAvatar(block, test.skeleton, test.reference, test.human, index, -1);
        std::vector<xform> global(nodes);
        SkeletonPose* globalPose = BuildSkeletonPose(block, global);
        SkeletonPoseComputeGlobal(test.skeleton, test.reference, globalPose);
        leftFoot = xformInvMul(test.human->m_RootX, globalPose->m_X[test.human->m_HumanBoneIndex[kLeftFoot]]);
        rightFoot = xformInvMul(test.human->m_RootX, globalPose->m_X[test.human->m_HumanBoneIndex[kRightFoot]]);

        // Base layer: a simple directional blend tree of five clips over the two parameters.
        const ValueArrayConstant* parameters =
            BuildValueConstant(block, {{kRigParameterX, 0, kFloatType, 0}, {kRigParameterY, 0, kFloatType, 1}});
        TreeNode directional;
        directional.type = kBlendSimpleDirectional2d;
        directional.parameterX = kRigParameterX;
        directional.parameterY = kRigParameterY;
        directional.children = {1, 2, 3, 4, 5};
        directional.positions = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        StateSpec moving;
        moving.trees = {BuildBlendTree(block, {directional, Leaf(0), Leaf(1), Leaf(2), Leaf(3), Leaf(4)}, parameters)};
        moving.treePerSet = {0};
        moving.clipsPerSet = {{0, 1, 2, 3, 4}};
        moving.firstSlotPerSet = {0};
        moving.flag = true;  // feet IK
        const StateMachineConstant* base = BuildStateMachine(block, {moving}, {}, 0, 1);

        StateSpec arms;
        arms.trees = {BuildBlendTree(block, {Leaf(0)}, nullptr)};
        arms.treePerSet = {0};
        arms.clipsPerSet = {{0}};
        const StateMachineConstant* upper = BuildStateMachine(block, {arms}, {}, 0, 1);
        const StateMachineConstant* added = BuildStateMachine(block, {arms}, {}, 0, 1);

        LayerSpec baseLayer;
        baseLayer.ikPass = true;
        LayerSpec overrideLayer;
        overrideLayer.machine = 1;
        overrideLayer.mask = UpperBodyMask();
        overrideLayer.weight = 0.8f;
        LayerSpec additiveLayer;
        additiveLayer.machine = 2;
        additiveLayer.mode = kLayerBlendingAdditive;
        additiveLayer.mask = UpperBodyMask();
        additiveLayer.weight = 0.5f;
        controller = BuildController(block, {baseLayer, overrideLayer, additiveLayer}, {base, upper, added},
            {{kRigParameterX, 0, kFloatType, 0}, {kRigParameterY, 0, kFloatType, 1}}, {0.3f, 0.6f});

        const float speeds[5] = {0, 1.5f, 1.2f, 1.0f, 0.8f};
        const float turns[5] = {0, 20, -20, 0, 10};
        clips.assign(3, {});
        for (int k = 0; k < 5; ++k)
        {
            HostClip leaf;
            leaf.clip = MakeClip(speeds[k], turns[k],
                [k](int m, float t) { return 0.2f * std::sin(6.2831853f * t + 0.5f * static_cast<float>(k + m)); }, 18, 16);
            leaf.id = 8000 + k;
            clips[0].push_back(leaf);
        }
        HostClip arm;
        arm.clip = MakeClip(0, 0, [](int m, float t) { return 0.3f + 0.1f * t - 0.01f * static_cast<float>(m); }, 34, 18);
        arm.id = 8100;
        clips[1].push_back(arm);
        HostClip bump;
        bump.clip = MakeClip(0, 0, [](int, float t) { return 0.25f * t; }, 0, 6);
        bump.id = 8200;
        clips[2].push_back(bump);
    }

    std::unique_ptr<TestHost> Host(posarin::memory::Allocator* shared = nullptr) const
    {
        return std::unique_ptr<TestHost>(new TestHost(block, avatar, controller, clips, shared));
    }
};

} // namespace posarin_test
