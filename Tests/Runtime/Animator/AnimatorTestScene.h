#pragma once
// Scenes for the Animator tests and benchmarks: the Posarin rigs of the runtime tests turned into
// real assets (an Avatar with the rig's avatar constant and a path per node, one AnimationClip
// per clip constant with its curves bound to nodes by value IDs, an AnimatorController with the
// rig's controller and clip list) and a game-object hierarchy shaped like the rig's skeleton,
// with an Animator on its root.

#include "Tests/Runtime/Animator/AnimatorMessageRecorder.h"
#include "Tests/Runtime/Posarin/PosarinRigs.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorController.h"
#include "Runtime/Animator/AnimatorManager.h"
#include "Runtime/Animator/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Posarin/BuiltinValues.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Common/EngineClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace animator_test
{

// The asset classes are not in the player's class list; the tests register them, with the
// recorder that stands for scripts.
inline void RegisterAnimatorAssetClasses()
{
    RegisterClass_Avatar();
    RegisterClass_AnimatorController();
    RegisterMessageRecorder();
}

inline void StartAnimatorTestClasses()
{
    StartEngineClassesOnce(&RegisterAnimatorAssetClasses);
}

template<class T>
T* NewAsset(const char* name)
{
    T* asset = NewObjectWithLabel<T>(kMemAnimation);
    AllocateAndRegisterInstanceID(asset);
    asset->SetName(name);
    return asset;
}

inline const char* ChannelName(SInt32 channel)
{
    static const char* const kNames[] = {"PositionX", "PositionY", "PositionZ", "", "QuaternionX", "QuaternionY",
        "QuaternionZ", "QuaternionW", "ScaleX", "ScaleY", "ScaleZ"};
    return kNames[channel];
}

// Gives a clip constant of block the value bindings equal to a host's curve pairs (node IDs of
// skeleton, built-in channel IDs); a pair without a node gets a value of no built-in kind.
inline void BindClipValues(posarin_test::ConstantBlock& block, posarin::ClipMuscleConstant& clip,
    const std::vector<posarin::ClipCurvePair>& pairs, const posarin::Skeleton& skeleton)
{
    std::vector<posarin::ValueConstant> values;
    const UInt32 curves = posarin::ClipCurveCount(&clip);
    for (UInt32 b = 0; b < curves; ++b)
    {
        posarin::ValueConstant value;
        value.m_Type = posarin::kFloatType;
        value.m_Index = b;
        if (b < pairs.size() && pairs[b].first >= 0)
        {
            value.m_ID = skeleton.m_ID[pairs[b].first];
            value.m_TypeID = posarin::ComputeValueID(ChannelName(pairs[b].second));
        }
        else
            value.m_TypeID = 0x1234567;
        values.push_back(value);
    }
    posarin_test::ConstantBlock::Link(clip.m_Clip->m_Binding, posarin_test::BuildValueConstant(block, values));
}

inline std::string NodeName(UInt32 node)
{
    return "Node" + std::to_string(node);
}

// The assets of one rig, shared by every Animator that plays it.
struct RigAssets
{
    Avatar* avatar = nullptr;
    AnimatorController* controller = nullptr;
    std::vector<AnimationClip*> clips;

    // Node n of the skeleton is found at the path NodeName(n).
    template<class Rig>
    void Make(Rig& rig, const char* prefix = "Rig")
    {
        const posarin::Skeleton& skeleton = *rig.avatar->m_AvatarSkeleton.Get();
        for (std::vector<posarin_test::HostClip>& layer : rig.clips)
            for (posarin_test::HostClip& leaf : layer)
                if (leaf.clip != nullptr)
                    BindClipValues(rig.block, const_cast<posarin::ClipMuscleConstant&>(*leaf.clip), leaf.bindings, skeleton);
        avatar = NewAsset<Avatar>((std::string(prefix) + "Avatar").c_str());
        std::map<UInt32, std::string> table;
        for (UInt32 n = 1; n < skeleton.m_Count; ++n)
            table[skeleton.m_ID[n]] = NodeName(n);
        avatar->SetTOS(table);
        avatar->SetAvatarConstant(rig.block.Data(), rig.block.Size(), rig.avatar);
        std::vector<PPtr<AnimationClip>> references;
        int index = 0;
        for (std::vector<posarin_test::HostClip>& layer : rig.clips)
            for (posarin_test::HostClip& leaf : layer)
            {
                AnimationClip* clip = nullptr;
                if (leaf.clip != nullptr)
                {
                    clip = NewAsset<AnimationClip>((std::string(prefix) + "Clip" + std::to_string(index++)).c_str());
                    clip->SetMuscleClipBlock(rig.block.Data(), rig.block.Size(), leaf.clip);
                    clips.push_back(clip);
                }
                references.push_back(PPtr<AnimationClip>(clip));
            }
        controller = NewAsset<AnimatorController>((std::string(prefix) + "Controller").c_str());
        controller->SetControllerConstant(rig.block.Data(), rig.block.Size(), rig.controller);
        controller->SetAnimationClips(references);
    }
    void Destroy()
    {
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
        clips.clear();
        if (controller)
            DestroySingleObject(controller);
        if (avatar)
            DestroySingleObject(avatar);
        controller = nullptr;
        avatar = nullptr;
    }
};

// A hierarchy shaped like skeleton (node 0 the root, node n named NodeName(n) under its parent's
// game object), with an Animator on the root when animator is set.
struct RigObject
{
    GameObject* root = nullptr;
    std::vector<Transform*> nodes;
    Animator* animator = nullptr;

    void Make(const posarin::Skeleton& skeleton, const char* name, GameObject* parent = nullptr)
    {
        root = NewGameObjectWithTransform(name);
        nodes.assign(skeleton.m_Count, nullptr);
        nodes[0] = root->QueryComponent<Transform>();
        if (parent != nullptr)
            nodes[0]->SetParent(parent->QueryComponent<Transform>());
        for (UInt32 n = 1; n < skeleton.m_Count; ++n)
        {
            GameObject* child = NewGameObjectWithTransform(NodeName(n).c_str());
            nodes[n] = child->QueryComponent<Transform>();
            const SInt32 up = skeleton.m_Node[n].m_ParentId;
            nodes[n]->SetParent(nodes[up >= 0 ? std::size_t(up) : 0]);
        }
    }
    // The Animator, its references set before it wakes like a loaded one.
    Animator* AddAnimator(const RigAssets& assets, SInt32 cullingMode = Animator::kCullingAlwaysAnimate,
        bool physics = false)
    {
        animator = static_cast<Animator*>(AddComponent(*root, ClassID(Animator)));
        animator->SetAvatarInstanceID(assets.avatar ? assets.avatar->GetInstanceID() : 0);
        animator->SetControllerInstanceID(assets.controller ? assets.controller->GetInstanceID() : 0);
        animator->SetCullingMode(cullingMode);
        animator->SetAnimatePhysics(physics);
        animator->AwakeAfterLoad(kDefaultAwakeFromLoad);
        return animator;
    }
    void Destroy()
    {
        if (root)
            DestroyObjectWithChecks(root, true);
        root = nullptr;
        animator = nullptr;
    }
};

// The managers a headless player loop needs for the Animator's frames: a time manager over a
// stepped clock and the delayed-call manager, installed in the manager context from Start to Stop,
// and the engine's job scheduler with its workers as the player has it.
struct LoopManagers
{
    static double& Clock()
    {
        static double now = 10.0;
        return now;
    }
    static double ReadClock() { return Clock(); }

    TimeManager* time = nullptr;
    DelayedCallManager* delayed = nullptr;
    bool ownsScheduler = false;

    void Start()
    {
        ownsScheduler = GetJobScheduler() == nullptr;
        if (ownsScheduler)
            CreateJobScheduler();
        Clock() = 10.0;
        TimeManager::SetRealtimeSource(&ReadClock);
        time = NewObjectWithLabel<TimeManager>(kMemManager);
        AllocateAndRegisterInstanceID(time);
        time->Reset();
        time->AwakeAfterLoad(kDefaultAwakeFromLoad);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        delayed = NewObjectWithLabel<DelayedCallManager>(kMemManager);
        AllocateAndRegisterInstanceID(delayed);
        SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
        // The first frames after a reset advance by nominal steps.
        Frame();
        Frame();
    }
    void Stop()
    {
        if (time == nullptr)
            return;
        SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(delayed);
        DestroySingleObject(time);
        delayed = nullptr;
        time = nullptr;
        TimeManager::SetRealtimeSource(nullptr);
        if (ownsScheduler)
            DestroyJobScheduler();
        ownsScheduler = false;
    }
    // One PlayerLoop with the clock 1/60 s on; with played false the game clock stands still
    // (time scale 0) and the frame's delta is 0. The frame's delta time.
    float Frame(bool played = true)
    {
        Clock() += 1.0 / 60.0;
        if (!played)
            time->SetTimeScale(0.0f);
        PlayerLoop();
        if (!played)
            time->SetTimeScale(1.0f);
        return time->GetDeltaTime();
    }
};

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// The components of node's bound transform that its flags say are written, against the host's
// evaluated pose of that node.
inline void ExpectTransformIsPose(const Transform& transform, const posarin::xform& pose, UInt32 flags, bool exact, int frame,
    UInt32 node)
{
    const posarin::float4 q = posarin::quatNormalize(pose.q);
    const Vector3f& p = transform.GetLocalPosition();
    const Quaternionf& r = transform.GetLocalRotation();
    const float expected[7] = {pose.t.x, pose.t.y, pose.t.z, q.x, q.y, q.z, q.w};
    const float actual[7] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w};
    for (int i = 0; i < 7; ++i)
    {
        if ((flags & (i < 3 ? 0x7000u : 0xF0000u)) == 0)
            continue;
        if (exact)
            EXPECT_TRUE(SameBits(expected[i], actual[i]))
                << "frame " << frame << " node " << node << " component " << i << ": " << expected[i] << " vs " << actual[i];
        else
            EXPECT_NEAR(expected[i], actual[i], 2e-4f) << "frame " << frame << " node " << node << " component " << i;
    }
}
// The human rig's controller with the IK pass on layer 1 only.
inline const posarin::ControllerConstant* IKOnLayerOne(posarin_test::HumanRig& rig)
{
    const posarin::ControllerConstant* c = rig.controller;
    std::vector<posarin_test::LayerSpec> layers(3);
    std::vector<const posarin::StateMachineConstant*> machines;
    for (UInt32 l = 0; l < 3; ++l)
    {
        const posarin::LayerConstant* layer = posarin::ControllerLayer(c, l);
        layers[l].machine = layer->m_StateMachineIndex;
        layers[l].mask = layer->m_BodyMask;
        layers[l].mode = layer->m_LayerBlendingMode;
        layers[l].weight = layer->m_DefaultWeight;
        layers[l].ikPass = l == 1;
        machines.push_back(posarin::ControllerStateMachine(c, l));
    }
    return posarin_test::BuildController(rig.block, layers, machines,
        {{posarin_test::kRigParameterX, 0, posarin::kFloatType, 0}, {posarin_test::kRigParameterY, 0, posarin::kFloatType, 1}},
        {0.3f, 0.6f});
}
} // namespace animator_test
