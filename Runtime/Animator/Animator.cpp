#include "Runtime/Animator/Animator.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/CRC32.h"
#include "Runtime/Animator/AnimatorClassEntryPoints.h"
#include "Runtime/Animator/AnimatorManager.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Runtime/Utilities/LogAssert.h"

Animator::Animator(MemLabelId label) : Behaviour(label)
{
}

Animator::~Animator()
{
    ClearObject();
    ClearRendererCallbacks();
}

// --- Stored form ------------------------------------------------------------------------------

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.TransferWithTypeString(m_CullingMode, "m_CullingMode", "int");
        transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullingBasedOnRenderers;
    m_ApplyRootMotion = true;
    m_AnimatePhysics = false;
}

// --- Life cycle and membership ----------------------------------------------------------------

void Animator::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
    {
        CreateObject();
        SetupCulling();
    }
    SyncManagerMembership();
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->RemoveAnimator(*this);
}

bool Animator::HasAvatarAndController() const
{
    return m_Avatar.GetInstanceID() != 0 && m_Controller.GetInstanceID() != 0;
}

void Animator::SyncManagerMembership()
{
    const bool wanted = HasAvatarAndController() && IsAddedToManager();
    const bool present = IsInManagerList();
    if (wanted && !present)
        AddToManager();
    else if (present && !wanted)
        RemoveFromManager();
}

void Animator::TransformChanged(SInt32 mask)
{
    if (!IsBuilt())
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    if (mask & 1)
    {
        const Vector3f position = transform->GetPosition();
        m_AvatarMemory->m_AvatarX.t = posarin::float4(position.x, position.y, position.z, 0);
    }
    if (mask & 2)
    {
        const Quaternionf rotation = transform->GetRotation();
        m_AvatarMemory->m_AvatarX.q = posarin::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
}

void Animator::LogWarning(const char* text) const
{
    WarningStringObject(text, this);
}

// --- Culling ------------------------------------------------------------------------------------

void Animator::ClearRendererCallbacks()
{
    for (Component* renderer : m_VisibilityRenderers)
        renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_VisibilityRenderers.clear();
    m_VisibilityRenderers.shrink_to_fit();
}

bool Animator::AnyWatchedRendererVisible() const
{
    for (Component* renderer : m_VisibilityRenderers)
        if (static_cast<Renderer*>(renderer)->IsVisible())
            return true;
    return false;
}

void Animator::SetupCulling()
{
    ClearRendererCallbacks();
    if (m_CullingMode != kCullingBasedOnRenderers)
    {
        m_Visible = true;
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        CollectFirstRenderers(*transform, m_VisibilityRenderers);
    for (Component* renderer : m_VisibilityRenderers)
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    m_Visible = AnyWatchedRendererVisible();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
    case kBecameVisibleEvent: animator.SetVisible(true); break;
    case kBecameInvisibleEvent: animator.SetVisible(animator.AnyWatchedRendererVisible()); break;
    case kWillDestroyEvent:
    {
        std::vector<Component*>& renderers = animator.m_VisibilityRenderers;
        for (std::size_t i = 0; i < renderers.size(); ++i)
            if (renderers[i] == sender)
            {
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        animator.SetVisible(animator.AnyWatchedRendererVisible());
        break;
    }
    default: break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool was = m_Visible;
    m_Visible = visible;
    if (was || !visible || !IsInManagerList())
        return;
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (dt == 0 || !IsRuntimeReady())
        return;
    const bool first = TakeFirstEvaluation();
    Animator* self = this;
    UpdateAnimators(&self, 1, dt, first, true);
}

// --- Runtime ------------------------------------------------------------------------------------

bool Animator::IsRuntimeReady()
{
    if (m_AvatarMemory == nullptr || m_ControllerMemory == nullptr)
        CreateObject();
    if (m_AvatarMemory == nullptr)
        return false;
    return m_ControllerMemory != nullptr;
}

void Animator::CreateObject()
{
    ClearObject();
    // The avatar's class is not part of this program: whatever the reference names resolves to
    // no avatar, and the build stops here.
}

void Animator::ClearObject()
{
    m_AvatarConstant = nullptr;
    m_ControllerConstant = nullptr;
    m_AvatarInput = nullptr;
    m_AvatarWorkspace = nullptr;
    m_AvatarMemory = nullptr;
    m_AvatarOutput = nullptr;
    m_ControllerMemory = nullptr;
    m_LayerCount = 0;
    m_AvatarMemorySize = 0;
}

bool Animator::IsHuman() const
{
    return m_AvatarConstant != nullptr && posarin::AvatarIsHuman(m_AvatarConstant);
}

bool Animator::TakeFirstEvaluation()
{
    if (m_AvatarMemory == nullptr)
        return false;
    const bool first = m_AvatarMemory->m_FirstEval;
    m_AvatarMemory->m_FirstEval = true;
    return first;
}

// --- Registration -------------------------------------------------------------------------------

namespace
{
void OnTransformChangedMessage(Object* receiver, int, MessagePayload& data)
{
    static_cast<Animator*>(receiver)->TransformChanged(data.GetInt());
}

void OnAssetModifiedMessage(Object* receiver, int, MessagePayload&)
{
    static_cast<Animator*>(receiver)->ClearObject();
}

void OnDidAddComponentMessage(Object* receiver, int, MessagePayload& data)
{
    Object* added = data.GetObject();
    if (added != nullptr && added->IsDerivedFrom(ClassID(Renderer)))
        static_cast<Animator*>(receiver)->SetupCulling();
}
} // namespace

Object* Animator::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Animator>(label);
}

void Animator::RegisterClassRecord()
{
    if (ClassIDToClassRecord(ClassID(Behaviour)) == nullptr)
        RegisterClass_Behaviour();
    RegisterClassWithBases(ClassID(Animator), int(sizeof(Animator)), &Animator::CreateInstance);
}

void Animator::InitializeClass()
{
    RegisterMessageHandler(ClassID(Animator), kTransformChanged, &OnTransformChangedMessage, kMessageKindInt);
    RegisterMessageHandler(ClassID(Animator), kDidModifyAnimatorController, &OnAssetModifiedMessage, 0);
    RegisterMessageHandler(ClassID(Animator), kDidModifyAvatar, &OnAssetModifiedMessage, 0);
    RegisterMessageHandler(ClassID(Animator), kDidAddComponent, &OnDidAddComponentMessage, ClassID(Component));
    CreateAnimatorManager();
    InitCRC32Table();
}

void Animator::CleanupClass()
{
    DestroyAnimatorManager();
}

void RegisterClass_Animator()
{
    RegisterClassCallbacks(ClassID(Animator), &Animator::RegisterClassRecord, &Animator::InitializeClass, nullptr,
        &Animator::CleanupClass);
}
