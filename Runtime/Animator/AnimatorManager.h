#pragma once
// The AnimatorManager: the Animators to evaluate, in a frame list and a fixed-step list. An
// Animator sits in the fixed-step list when it animates physics, else in the frame list, at the
// index it records; removal moves the last entry into the freed slot. The player loop's four
// passes (Runtime/Animation/AnimatorManager.h) run UpdateAnimators on one list with the frame's
// or the fixed step's delta time; a delta of 0 runs nothing. Created by the Animator class's
// initialisation, destroyed by its cleanup. Main thread only.

#include "Runtime/Animation/AnimatorManager.h"

#include <vector>

class Animator;

class AnimatorManager
{
public:
    // Only an enabled Animator on an active game object with both references enters a list.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    void FixedUpdateFirstPass();
    void FixedUpdateSecondPass();
    void UpdateFirstPass();
    void UpdateSecondPass();

    const std::vector<Animator*>& GetFrameList() const { return m_Animators; }
    const std::vector<Animator*>& GetFixedList() const { return m_FixedAnimators; }

private:
    std::vector<Animator*> m_Animators;
    std::vector<Animator*> m_FixedAnimators;
};

AnimatorManager* GetAnimatorManager();
void CreateAnimatorManager();
void DestroyAnimatorManager();

class JobScheduler;

// The passes over count Animators (either or both): the first evaluates the controllers in one
// job group and applies the root motion; the second runs IK and retargeting of the human ones,
// writes the poses into the bound transforms and notifies them. Animators whose runtime is not
// ready (built on the way when it can be) are skipped; invisible ones skip the second pass. Job
// groups run on the engine's scheduler (or on the given one); script messages, root motion and
// notifications stay on the calling thread. The write jobs see only transforms resolved on the
// calling thread, again after every round of "OnAnimatorIK" messages (a script may destroy bound
// transforms as well as Animators).
void UpdateAnimators(Animator* const* animators, int count, float deltaTime, bool firstPass, bool secondPass);
void UpdateAnimatorsWithScheduler(JobScheduler* scheduler, Animator* const* animators, int count, float deltaTime,
    bool firstPass, bool secondPass);
