#pragma once
// AnimationManager (class 71, manager slot 8): advances the legacy animation components, once per
// frame (after the scripts' Update and its delayed calls) and once per fixed step (after the
// scripts' FixedUpdate). It keeps two lists: the components animated per frame and those animated
// in the fixed step (the ones that animate physics); each Update advances the list that matches
// the time manager's current mode, with the time manager's current time.
//
// The list nodes live in the components; the manager holds only the two heads, and nothing of it
// is stored beyond its GlobalGameManager part. A pass moves the list into a temporary head and
// takes the nodes back one at a time before advancing each, so a component that leaves, joins
// or is destroyed during the pass (from an event function, say) is handled: every node is in
// exactly one list at each moment, a removed node simply leaves whichever list holds it, and a
// node added during the pass is advanced only by the next call.
//
// Main thread only (player loop).

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Animation/AnimationClassEntryPoints.h"

// What the manager advances; the animation component is one. Its node is in at most one of the
// manager's lists; destroying the client unlinks it.
class AnimationManagerClient
{
public:
    AnimationManagerClient() : m_AnimationManagerNode(this) {}
    virtual ~AnimationManagerClient() {}
    virtual void UpdateAnimation(double now) = 0;

    ListNode<AnimationManagerClient>& GetAnimationManagerNode() { return m_AnimationManagerNode; }

private:
    ListNode<AnimationManagerClient> m_AnimationManagerNode;
};

class AnimationManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(AnimationManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef List<AnimationManagerClient> ClientList;

    explicit AnimationManager(MemLabelId label);
    ~AnimationManager() override;

    void Update();

    // Links the client at the end of the fixed-step or the frame list (leaving any other list).
    void AddClient(AnimationManagerClient& client, bool animatePhysics);
    static void RemoveClient(AnimationManagerClient& client);

    ClientList& GetFrameAnimations() { return m_FrameAnimations; }
    ClientList& GetFixedAnimations() { return m_FixedAnimations; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    ClientList m_FrameAnimations;
    ClientList m_FixedAnimations;
};

// Legacy animation playback: the manager samples every playing Animation component (the
// fixed-step list while a fixed step is active, else the frame list).
void AnimationManagerUpdate();
