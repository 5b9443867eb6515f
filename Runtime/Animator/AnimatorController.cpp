/*
 * Keeps a controller's checked constant and clip references, and relays changes along a chain of
 * user lists. A changed clip reaches the controller as a motion message, which OnClipModified
 * turns into NotifyModified, so the controller's users hear of clip edits without linking to clips
 * themselves. New constants and new clip lists end in the same NotifyModified call. The motion
 * handler is registered in InitializeClass.
 */
#include "Runtime/Animator/AnimatorController.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"
#include "Runtime/Utilities/LogAssert.h"

AnimatorController::AnimatorController(MemLabelId label) : NamedObject(label), m_UserList(this), m_ClipUsers(this)
{
}

AnimatorController::~AnimatorController()
{
    // Both directions of links are dropped here, while the two list members still exist.
    m_ClipUsers.Clear();
    m_UserList.Clear();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

bool AnimatorController::SetControllerConstant(const void* block, std::size_t size,
    const posarin::ControllerConstant* constant)
{
    // The assignment comes before the notification, so a handler that calls GetAsset meets the new
    // state, which is null after a refusal.
    const bool accepted = m_Constant.AssignChecked(block, size, constant, &posarin::CheckControllerConstant,
        "AnimatorController: the controller constant lies outside its block", this);
    NotifyModified();
    return accepted;
}

const posarin::ControllerConstant* AnimatorController::GetAsset() const
{
    return m_Constant.GetRoot<posarin::ControllerConstant>();
}

void AnimatorController::SetAnimationClips(const std::vector<PPtr<AnimationClip>>& clips)
{
    // Stores the references only; the links to the clips' user lists stay as they were until
    // UpdateClipUsers runs.
    m_AnimationClips = clips;
    NotifyModified();
}

void AnimatorController::UpdateClipUsers()
{
    // The Animators' links live in the other list and stay.
    m_ClipUsers.Clear();
    // An upper bound: with three references of which one resolves to null, two links are made.
    m_ClipUsers.Reserve(m_AnimationClips.size());
    for (const PPtr<AnimationClip>& reference : m_AnimationClips)
        if (AnimationClip* clip = reference)
            m_ClipUsers.AddUser(clip->GetUserList());
}

void AnimatorController::NotifyModified()
{
    m_UserList.SendMessage(kDidModifyAnimatorController);
}

namespace
{
void OnClipModified(Object* receiver, int, MessagePayload&)
{
    // The cast relies on InitializeClass registering this handler under the AnimatorController
    // class ID.
    static_cast<AnimatorController*>(receiver)->NotifyModified();
}
} // namespace

Object* AnimatorController::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<AnimatorController>(label);
}

void AnimatorController::RegisterClassRecord()
{
    RegisterClass(ClassID(AnimatorController), ClassID(NamedObject), "AnimatorController",
        int(sizeof(AnimatorController)), &AnimatorController::CreateInstance, false);
}

void AnimatorController::InitializeClass()
{
    RegisterMessageHandler(ClassID(AnimatorController), kDidModifyMotion, &OnClipModified, 0);
}

void RegisterClass_AnimatorController()
{
    RegisterClassCallbacks(ClassID(AnimatorController), &AnimatorController::RegisterClassRecord,
        &AnimatorController::InitializeClass, nullptr, nullptr);
}
