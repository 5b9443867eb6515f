// Animation component benchmarks.
//   ComponentCrossFade  one Animation component cross-fading two looping states over 30 child
//                       transforms, each animated by rotation, position and scale curves (10 float
//                       curves per transform and clip), stepped at 60 frames per second through the
//                       animation manager's frame pass.
//   PlainCurveLoop      the same curves evaluated at the same times, blended half and half and
//                       written into the same transforms by a plain loop (the baseline).
// The program prints microseconds per update and the ratio to the baseline.

#include "Benchmarks/Core/MathBenchmarkReporter.h"
#include "Benchmarks/Core/ObjectModelSetup.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
const int kBones = 30;
const int kCurvesPerBone = 10;   // rotation x y z w, position x y z, scale x y z
const int kKeys = 8;
const float kClipLength = 2.0f;
const double kFrame = 1.0 / 60.0;

const char* const kAttributes[kCurvesPerBone] = {
    "m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w",
    "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z",
    "m_LocalScale.x", "m_LocalScale.y", "m_LocalScale.z",
};

// A looping curve of kKeys keys over the clip: values around base, the first and last key equal.
AnimationCurve MakeCurve(std::mt19937& random, float base, float spread)
{
    std::uniform_real_distribution<float> value(-spread, spread);
    AnimationCurve curve;
    float first = 0.0f;
    for (int k = 0; k < kKeys; ++k)
    {
        const float v = k == kKeys - 1 ? first : base + value(random);
        if (k == 0)
            first = v;
        Keyframe key(float(k) * (kClipLength / (kKeys - 1)), v);
        key.inSlope = key.outSlope = value(random);
        curve.AddKey(key);
    }
    curve.SetPreInfinity(kWrapModeLoop);
    curve.SetPostInfinity(kWrapModeLoop);
    return curve;
}

struct Rig
{
    TimeManager* time = nullptr;
    AnimationManager* manager = nullptr;
    GameObject* root = nullptr;
    Animation* animation = nullptr;
    std::vector<Transform*> bones;
    // curves[clip][bone * kCurvesPerBone + attribute]
    std::array<std::vector<AnimationCurve>, 2> curves;
    std::vector<AnimationClip*> clips;
};

template<class T>
T* MakeRegistered()
{
    T* object = NewObjectWithLabel<T>(kMemAnimation);
    AllocateAndRegisterInstanceID(object);
    return object;
}

Rig& GetRig()
{
    static Rig rig = [] {
        InitializeObjectModelOnce();
        Rig made;
        made.time = MakeRegistered<TimeManager>();
        made.time->ResetTime();
        made.manager = MakeRegistered<AnimationManager>();
        SetManagerInContext(ManagerContext::kTimeManager, made.time);
        SetManagerInContext(ManagerContext::kAnimationManager, made.manager);
        made.root = NewGameObjectWithTransform("Root");
        for (int b = 0; b < kBones; ++b)
        {
            GameObject* bone = NewGameObjectWithTransform(("Bone" + std::to_string(b)).c_str());
            bone->QueryComponent<Transform>()->SetParent(made.root->QueryComponent<Transform>());
            made.bones.push_back(bone->QueryComponent<Transform>());
        }
        made.animation = static_cast<Animation*>(AddComponent(*made.root, ClassID(Animation)));
        std::mt19937 random(11);
        const char* const names[2] = { "walk", "run" };
        for (int c = 0; c < 2; ++c)
        {
            AnimationClip* clip = MakeRegistered<AnimationClip>();
            clip->SetName(names[c]);
            clip->SetWrapMode(kWrapModeLoop);
            for (int b = 0; b < kBones; ++b)
            {
                for (int a = 0; a < kCurvesPerBone; ++a)
                {
                    // Rotations near identity (w near 1), positions near the origin, scales near 1.
                    const float base = a == 3 ? 1.0f : a < 3 ? 0.0f : a < 7 ? 0.0f : 1.0f;
                    made.curves[c].push_back(MakeCurve(random, base, a < 4 ? 0.2f : 0.5f));
                    clip->SetCurve(EngineString(("Bone" + std::to_string(b)).c_str()), ClassID(Transform), 0,
                        EngineString(kAttributes[a]), &made.curves[c].back());
                }
            }
            made.animation->AddClip(*clip);
            made.clips.push_back(clip);
        }
        return made;
    }();
    return rig;
}

void ComponentCrossFade(benchmark::State& state)
{
    Rig& rig = GetRig();
    if (rig.animation == nullptr)
    {
        state.SkipWithError("no Animation component");
        return;
    }
    // The middle of a cross-fade: both states enabled at equal weight on one layer, held there.
    for (const char* name : { "walk", "run" })
    {
        AnimationState* animationState = rig.animation->GetState(EngineString(name));
        if (animationState == nullptr)
        {
            state.SkipWithError("a clip has no state");
            return;
        }
        animationState->SetEnabled(true);
        animationState->SetWeight(0.5f);
    }
    double t = 0.0;
    rig.time->SetTime(t);
    for (auto _ : state)
    {
        t += kFrame;
        rig.time->SetTime(t);
        AnimationManagerUpdate();
    }
    // The component must have written the blend the baseline computes.
    const float time = float(t);
    const float expected = 0.5f * rig.curves[0][4].Evaluate(time) + 0.5f * rig.curves[1][4].Evaluate(time);
    if (std::fabs(rig.bones[0]->GetLocalPosition().x - expected) > 1e-3f)
        state.SkipWithError("the component did not write the half-and-half blend");
    state.SetItemsProcessed(state.iterations());
}

void PlainCurveLoop(benchmark::State& state)
{
    Rig& rig = GetRig();
    double t = 0.0;
    for (auto _ : state)
    {
        t += kFrame;
        const float time = float(t);
        for (int b = 0; b < kBones; ++b)
        {
            float values[kCurvesPerBone];
            for (int a = 0; a < kCurvesPerBone; ++a)
            {
                const int index = b * kCurvesPerBone + a;
                values[a] = 0.5f * rig.curves[0][index].Evaluate(time) + 0.5f * rig.curves[1][index].Evaluate(time);
            }
            Transform& bone = *rig.bones[b];
            bone.SetLocalRotation(NormalizeSafe(Quaternionf(values[0], values[1], values[2], values[3])));
            bone.SetLocalPosition(Vector3f(values[4], values[5], values[6]));
            bone.SetLocalScale(Vector3f(values[7], values[8], values[9]));
        }
    }
    benchmark::DoNotOptimize(rig.bones[0]->GetLocalPosition());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ComponentCrossFade);
BENCHMARK(PlainCurveLoop);
}

int main(int argc, char** argv)
{
    RecordingReporter reporter;
    if (!RunBenchmarks(argc, argv, reporter))
        return 1;
    double component = 0, plain = 0;
    if (reporter.Seconds("ComponentCrossFade", component) && reporter.Seconds("PlainCurveLoop", plain))
    {
        std::printf("component cross-fade: %.2f us per update (%d transforms, 2 states)\n", component * 1e6, kBones);
        std::printf("plain curve loop:     %.2f us per update\n", plain * 1e6);
        std::printf("component / plain: %.2f\n", component / plain);
    }
    return 0;
}
