/*
 * Keeps the Animators to evaluate in two index-tracked lists and drives their evaluation passes.
 * The player loop steps call the manager, which hands a copy of one list to UpdateAnimators; that
 * splits the work into job groups, each awaited before the next step starts. Between groups the
 * calling thread applies motion, sends script messages and resolves transforms. Scripts may
 * destroy Animators at those points, so instance IDs are taken beforehand and the lists are
 * filtered against them afterwards.
 */
#include "Runtime/Animator/AnimatorManager.h"

#include "Runtime/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Posarin/AvatarRecords.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

#include <algorithm>
#include <unordered_map>

namespace
{
AnimatorManager* gAnimatorManager = nullptr;

// Constant-time removal that doesn't keep the order. With [A, B, C] and index 0, C moves to slot
// 0, is told index 0, and the list becomes [C, B]. An index out of range, including -1, changes
// nothing.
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
    // The pointer is reset so that later pass calls find no manager and CreateAnimatorManager can
    // make a new one.
    delete gAnimatorManager;
    gAnimatorManager = nullptr;
}

void AnimatorManager::AddAnimator(Animator& animator)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() || !animator.HasAvatarAndController())
        return;
    // Keeps an Animator from being listed twice; a second entry would not match the single index
    // it records.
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
    // Both indices are tested instead of the current physics setting, so an Animator is found in
    // the list it was put in even if that setting has changed since.
    if (animator.GetManagerIndex() != -1)
    {
        RemoveAt(m_Animators, animator.GetManagerIndex(), &Animator::SetManagerIndex);
        // Must follow RemoveAt: when the Animator is itself the last entry, RemoveAt writes its
        // old index back into it, and this line then marks it as unlisted.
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
    // Passing first and !first means that one call runs exactly one of the two passes.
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

namespace
{
// One job per Animator of list, awaited; without a scheduler (or workers) they run here.
void RunGroup(JobScheduler* scheduler, const std::vector<Animator*>& list, JobFunction job)
{
    // Returns before a group is opened, so callers may pass an empty list.
    if (list.empty())
        return;
    if (scheduler == nullptr || scheduler->GetWorkerCount() == 0)
    {
        for (Animator* animator : list)
            job(animator);
        return;
    }
    // The group is opened with the number of jobs submitted below; the two must stay equal for the
    // wait to match the work.
    const int group = scheduler->BeginGroup(int(list.size()));
    for (Animator* animator : list)
        scheduler->SubmitJob(group, job, animator, nullptr);
    // Makes each group a barrier: results of one job kind are complete before the caller starts
    // the next kind.
    scheduler->WaitForGroup(group);
}

// A script message may destroy or disable any Animator: an entry counts only while its component
// is alive (looked up by the instance ID taken before the messages), listed and built.
bool IsLive(Animator* animator, SInt32 instanceID)
{
    // The ID lookup and pointer comparison come first, and short-circuiting keeps a destroyed
    // Animator from being dereferenced. Comparing the pointer alone would not do, since its memory
    // may be gone.
    return DynamicCastByClassID<Animator>(Object::IDToPointerNoLock(instanceID)) == animator && animator->IsInManagerList() &&
        animator->IsBuilt();
}

// Compacts both vectors in step and in order, so that ids[i] still belongs to list[i]. If B of [A,
// B, C] is gone, C moves to slot 1 and both sizes become 2.
void DropGone(std::vector<Animator*>& list, std::vector<SInt32>& ids)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (!IsLive(list[i], ids[i]))
            continue;
        list[kept] = list[i];
        ids[kept] = ids[i];
        ++kept;
    }
    list.resize(kept);
    ids.resize(kept);
}

// Reads every entry, so it has to run while all of them are still alive, before any message is
// sent.
void TakeIDs(const std::vector<Animator*>& list, std::vector<SInt32>& ids)
{
    ids.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        ids[i] = list[i]->GetInstanceID();
}

// The write-back of list: Animators whose bound transforms another one of the list binds too
// (nested Animators) are written here one after another in list order, after the others' group.
void WriteSkeletons(JobScheduler* scheduler, const std::vector<Animator*>& list)
{
    std::vector<Animator*> parallel;
    std::vector<Animator*> serial;
    parallel.reserve(list.size());
    for (Animator* animator : list)
        (animator->WritesSerially() ? serial : parallel).push_back(animator);
    // RunGroup waits, so the serial writes below never overlap with the parallel ones.
    RunGroup(scheduler, parallel, &Animator::WriteSkeletonJob);
    for (Animator* animator : serial)
        Animator::WriteSkeletonJob(animator);
}

// Resolves every Animator's bound transforms on this thread and marks those that share one.
void ResolveTransforms(const std::vector<Animator*>& list)
{
    std::unordered_map<Transform*, Animator*> owners;
    std::size_t bound = 0;
    for (Animator* animator : list)
    {
        animator->ResolveBoundTransforms();
        // Clears the mark of an earlier call, since the bindings or the set of Animators may have
        // changed.
        animator->SetWritesSerially(false);
        bound += animator->GetResolvedTransforms().size();
    }
    // The sum counts empty slots and slot 0 too, so it is an upper limit on the entries inserted
    // below.
    owners.reserve(bound);
    for (Animator* animator : list)
    {
        const std::vector<Transform*>& transforms = animator->GetResolvedTransforms();
        // Slot 0 takes no part in the sharing test.
        for (std::size_t i = 1; i < transforms.size(); ++i)
        {
            if (transforms[i] == nullptr)
                continue;
            auto inserted = owners.emplace(transforms[i], animator);
            // A transform repeated within one Animator is no conflict; only a different owner
            // counts.
            if (!inserted.second && inserted.first->second != animator)
            {
                // The first owner stays in the map, so every sharer gets marked: if A, B and C
                // bind the same transform, B marks A and B, then C marks A and C.
                inserted.first->second->SetWritesSerially(true);
                animator->SetWritesSerially(true);
            }
        }
    }
}
// The notifications of the Animators whose write flag is set, which is cleared.
void NotifyWritten(const std::vector<Animator*>& list)
{
    // Clearing the flag means a later call notifies an Animator again only if the flag was set
    // anew in between.
    for (Animator* animator : list)
        if (animator->GetWriteFlag())
        {
            animator->NotifyTransformsChanged();
            animator->SetWriteFlag(false);
        }
}
} // namespace

void UpdateAnimators(Animator* const* animators, int count, float deltaTime, bool firstPass, bool secondPass)
{
    UpdateAnimatorsWithScheduler(GetJobScheduler(), animators, count, deltaTime, firstPass, secondPass);
}

void UpdateAnimatorsWithScheduler(JobScheduler* scheduler, Animator* const* animators, int count, float deltaTime,
    bool firstPass, bool secondPass)
{
    if (count <= 0 || (!firstPass && !secondPass))
        return;
    std::vector<Animator*> input(animators, animators + count);
    std::vector<SInt32> inputIDs;
    TakeIDs(input, inputIDs);
    if (firstPass)
    {
        // Holds just the Animators evaluated in this pass, with their IDs kept parallel; input
        // itself stays complete for the second pass.
        std::vector<Animator*> ready;
        std::vector<SInt32> readyIDs;
        ready.reserve(input.size());
        readyIDs.reserve(input.size());
        for (std::size_t i = 0; i < input.size(); ++i)
            if (input[i]->IsRuntimeReady())
            {
                ready.push_back(input[i]);
                readyIDs.push_back(inputIDs[i]);
            }
        // Every Animator is prepared on the calling thread before the first job is submitted.
        for (Animator* animator : ready)
            animator->PrepareEvaluation(deltaTime);
        RunGroup(scheduler, ready, &Animator::EvaluateJob);
        // ApplyMove may run scripts that remove Animators further down the list, hence the check
        // right before each call.
        for (std::size_t i = 0; i < ready.size(); ++i)
            if (IsLive(ready[i], readyIDs[i]))
                ready[i]->ApplyMove();
        // Keep the input entries the scripts left alive.
        std::size_t kept = 0;
        // Looser than IsLive: an entry that still exists but has been unlisted stays, and the
        // second pass decides by readiness and visibility. This matters to calls that run both
        // passes.
        for (std::size_t i = 0; i < input.size(); ++i)
            if (DynamicCastByClassID<Animator>(Object::IDToPointerNoLock(inputIDs[i])) == input[i])
            {
                input[kept] = input[i];
                inputIDs[kept++] = inputIDs[i];
            }
        input.resize(kept);
        inputIDs.resize(kept);
    }
    if (!secondPass)
        return;
    std::vector<Animator*> all;
    std::vector<Animator*> human;
    all.reserve(input.size());
    human.reserve(input.size());
    for (Animator* animator : input)
        if (animator->IsRuntimeReady() && animator->IsVisible())
            all.push_back(animator);
    // The highest layer count of all the Animators bounds the layer loop further down.
    UInt32 layers = 0;
    for (Animator* animator : all)
    {
        layers = std::max(layers, animator->GetLayerCount());
        if (animator->IsHuman())
        {
            human.push_back(animator);
            animator->SetHumanFlag(true);
        }
        animator->SetWriteFlag(true);
    }
    std::vector<SInt32> allIDs;
    std::vector<SInt32> humanIDs;
    TakeIDs(all, allIDs);
    TakeIDs(human, humanIDs);
    // Has to precede the first write group, which uses the pointers and the serial marks set here.
    ResolveTransforms(all);
    // IK, retargeting and writing are separate groups because each needs the finished result of
    // the one before.
    RunGroup(scheduler, human, &Animator::IKJob);
    RunGroup(scheduler, human, &Animator::RetargetJob);
    WriteSkeletons(scheduler, human);
    NotifyWritten(human);
    bool messagesSent = false;
    for (UInt32 k = 0; k < layers; ++k)
    {
        bool sentInLayer = false;
        for (std::size_t h = 0; h < human.size(); ++h)
        {
            // Liveness is tested only once a message has been sent.
            if (messagesSent && !IsLive(human[h], humanIDs[h]))
                continue;
            Animator* animator = human[h];
            const posarin::ControllerConstant* controller = animator->GetControllerConstant();
            // The layer count is tested first because k runs to the highest count. With Animators
            // of 1 and 3 layers, k reaches 2, and the first one gets false for k = 1 and 2 without
            // its layers being indexed.
            const bool ik = k < animator->GetLayerCount() && posarin::ControllerLayer(controller, k)->m_IKPass;
            if (ik)
            {
                animator->SendAnimatorIK(int(k));
                messagesSent = sentInLayer = true;
                // The handler may have removed this very Animator, so its flags are touched only
                // if it is still live.
                if (!IsLive(animator, humanIDs[h]))
                    continue;
            }
            // Both flags follow the IK setting of layer k, so NotifyWritten below skips human
            // Animators without an IK pass on this layer.
            animator->SetHumanFlag(ik);
            animator->SetWriteFlag(ik);
        }
        // The scripts may have destroyed Animators and bound transforms alike: the write-backs
        // that follow use only what is still there.
        if (sentInLayer)
        {
            DropGone(human, humanIDs);
            ResolveTransforms(human);
        }
        RunGroup(scheduler, human, &Animator::RetargetJob);
        WriteSkeletons(scheduler, human);
        NotifyWritten(human);
    }
    if (messagesSent)
    {
        // all still holds the entries from before the messages; DropGone on human did not touch
        // it.
        DropGone(all, allIDs);
        ResolveTransforms(all);
    }
    // At this point the human Animators' write flags have been cleared by NotifyWritten, while the
    // others still carry the flag set at the start of the pass.
    WriteSkeletons(scheduler, all);
    for (Animator* animator : all)
        animator->FinishSecondPass(deltaTime);
}

void AnimatorManagerFixedUpdateFirstPass()
{
    // Without a manager the step does nothing, so the loop steps can stay registered before its
    // creation and after its destruction.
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

namespace
{
    // The animators' two passes around the animation update, in each fixed step and in the frame.
    const bool gAnimatorManagerPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFixedFirstPass, &AnimatorManagerFixedUpdateFirstPass) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFixedSecondPass, &AnimatorManagerFixedUpdateSecondPass) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorFirstPass, &AnimatorManagerUpdateFirstPass) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimatorSecondPass, &AnimatorManagerUpdateSecondPass);
}
