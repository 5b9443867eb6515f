/*
 * Advances animation clients with one common time per call, from whichever of two lists matches
 * the time manager's mode. Clients are linked through a node of their own. The player loop reaches
 * Update through AnimationManagerUpdate, which is registered for both the fixed and the frame step
 * and does nothing while there is no manager.
 */
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

AnimationManager::AnimationManager(MemLabelId label) : GlobalGameManager(label)
{
}

// The lists hold nodes that live inside the clients, so emptying them destroys no client.
AnimationManager::~AnimationManager()
{
    m_FrameAnimations.Reset();
    m_FixedAnimations.Reset();
}

void AnimationManager::AddClient(AnimationManagerClient& client, bool animatePhysics)
{
    (animatePhysics ? m_FixedAnimations : m_FrameAnimations).push_back(client.GetAnimationManagerNode());
}

void AnimationManager::RemoveClient(AnimationManagerClient& client)
{
    client.GetAnimationManagerNode().RemoveFromList();
}

void AnimationManager::Update()
{
    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return;
    const double now = time->GetCurTime();
    ClientList& list = time->IsUsingFixedTimeStep() ? m_FixedAnimations : m_FrameAnimations;

    ClientList pending;
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<AnimationManagerClient>* node = pending.front();
        // Relinking comes before the call because the client may unlink or destroy itself in it;
        // the node is not touched afterwards. If A of A, B, C removes B, the next front is C.
        list.push_back(*node);
        node->GetData()->UpdateAnimation(now);
    }
    pending.Reset();
}

template<class TransferFunction>
void AnimationManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationManager)

Object* AnimationManager::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimationManager>(label);
}

void AnimationManager::RegisterClassRecord()
{
    // The base class record is needed before this class is registered on top of it.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(AnimationManager), int(sizeof(AnimationManager)), &AnimationManager::CreateInstance);
}

void RegisterClass_AnimationManager()
{
    RegisterClassCallbacks(ClassID(AnimationManager), &AnimationManager::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(AnimationManager);

void AnimationManagerUpdate()
{
    if (AnimationManager* manager = GetAnimationManager())
        manager->Update();
}

namespace
{
    // One update serves both lists: it animates the fixed-step list while a fixed step is active.
    const bool gAnimationManagerPlayerLoopStepsRegistered =
        RegisterPlayerLoopStep(kPlayerLoopAnimationFixedUpdate, &AnimationManagerUpdate) &&
        RegisterPlayerLoopStep(kPlayerLoopAnimationUpdate, &AnimationManagerUpdate);
}
