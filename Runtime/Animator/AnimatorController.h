#pragma once
// AnimatorController (class 91): the state machines, layers and clips an Animator plays. It
// holds a Posarin controller constant inside a constant block of its own, the list of its clip
// references (one per motion slot: layer by layer, state by state, the motions of the layer's
// motion set), and two user lists: the Animators that use it, which hear of every change as
// "OnDidModifyAnimatorController", and the clips it uses, whose changes it passes on the same way.
//
// The constant is checked when it is set; a refused constant is reported once and the controller
// then has none. Registered only by programs that call RegisterClass_AnimatorController; no
// stored form beyond its name.
//
// Main thread only.

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/PosarinConstantBlock.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"

#include <vector>

namespace posarin
{
struct ControllerConstant;
}

class AnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(AnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AnimatorController(MemLabelId label);
    ~AnimatorController() override;

    // Replaces the constant by a copy of the block holding it; false, with an error logged and no
    // constant left, when it is refused. The users hear of it either way.
    bool SetControllerConstant(const void* block, std::size_t size, const posarin::ControllerConstant* constant);
    const posarin::ControllerConstant* GetAsset() const;

    void SetAnimationClips(const std::vector<PPtr<AnimationClip>>& clips);
    const std::vector<PPtr<AnimationClip>>& GetAnimationClips() const { return m_AnimationClips; }
    // Links the user list of every clip of the list that exists to this controller, in list
    // order, after dropping the previous links.
    void UpdateClipUsers();

    UserList& GetUserList() { return m_UserList; }
    const UserList& GetClipUsers() const { return m_ClipUsers; }
    // Sends "OnDidModifyAnimatorController" to every user.
    void NotifyModified();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    PosarinConstantBlock m_Constant;
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
    UserList m_UserList;
    UserList m_ClipUsers;
};

void RegisterClass_AnimatorController();
