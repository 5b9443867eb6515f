#include "Runtime/Animator/AnimatorManager.h"

#include "Runtime/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
AnimatorManager* gAnimatorManager = nullptr;

void RemoveAt(std::vector<Animator*>& list, SInt32 index, void (Animator::*setIndex)(SInt32))
{
    if (index < 0 || index >= SInt32(list.size()))
        return;
    Animator* last = list.back();
    list[std::size_t(index)] = last;
    (last->*setIndex)(index);
    list.pop_back();
}
} // namespace

AnimatorManager* GetAnimatorManager()
{
    return gAnimatorManager;
}

void CreateAnimatorManager()
{
    if (gAnimatorManager == nullptr)
        gAnimatorManager = new AnimatorManager();
}

void DestroyAnimatorManager()
{
    delete gAnimatorManager;
    gAnimatorManager = nullptr;
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() || !animator.HasAvatarAndController())
        return;
    if (animator.IsInManagerList())
        return;
    if (animator.GetAnimatePhysics())
    {
        animator.SetPhysicsManagerIndex(SInt32(m_FixedAnimators.size()));
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        animator.SetManagerIndex(SInt32(m_Animators.size()));
        m_Animators.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.GetManagerIndex() != -1)
    {
        RemoveAt(m_Animators, animator.GetManagerIndex(), &Animator::SetManagerIndex);
        animator.SetManagerIndex(-1);
    }
    if (animator.GetPhysicsManagerIndex() != -1)
    {
        RemoveAt(m_FixedAnimators, animator.GetPhysicsManagerIndex(), &Animator::SetPhysicsManagerIndex);
        animator.SetPhysicsManagerIndex(-1);
    }
}

namespace
{
void RunPass(const std::vector<Animator*>& list, float dt, bool first)
{
    if (list.empty() || dt == 0)
        return;
    // A copy: building a runtime may send messages whose handlers change the list.
    const std::vector<Animator*> animators(list);
    UpdateAnimators(animators.data(), int(animators.size()), dt, first, !first);
}

float FrameDelta()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float FixedDelta()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}
} // namespace

void AnimatorManager::FixedUpdateFirstPass() { RunPass(m_FixedAnimators, FixedDelta(), true); }
void AnimatorManager::FixedUpdateSecondPass() { RunPass(m_FixedAnimators, FixedDelta(), false); }
void AnimatorManager::UpdateFirstPass() { RunPass(m_Animators, FrameDelta(), true); }
void AnimatorManager::UpdateSecondPass() { RunPass(m_Animators, FrameDelta(), false); }

void UpdateAnimators(Animator* const* animators, int count, float deltaTime, bool firstPass, bool secondPass)
{
    // Both passes start by building what is missing; an Animator whose build fails stays listed
    // and is tried again by the next pass. Evaluating a built runtime is not implemented yet: in
    // this program no runtime is ever built (the asset classes are absent).
    (void)deltaTime;
    if (!firstPass && !secondPass)
        return;
    for (int i = 0; i < count; ++i)
        animators[i]->IsRuntimeReady();
}

void AnimatorManagerFixedUpdateFirstPass()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->FixedUpdateFirstPass();
}

void AnimatorManagerFixedUpdateSecondPass()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->FixedUpdateSecondPass();
}

void AnimatorManagerUpdateFirstPass()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->UpdateFirstPass();
}

void AnimatorManagerUpdateSecondPass()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->UpdateSecondPass();
}
