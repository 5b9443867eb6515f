#include "Runtime/Misc/UserAuthorizationManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Hide flag 1: the dialog is not part of the scene the user sees or saves.
    const int kDialogHideFlags = 1;

    UserAuthorizationManager gUserAuthorizationManager;
}

bool UserAuthorizationManager::UserAuthorizationManagerOperation::IsDone()
{
    // Done once it is no longer the pending request. While it is, this is the same as "no bits
    // requested"; but an answered request must not look unanswered again when a later one starts
    // (a coroutine yielding the old handle would never be resumed).
    return m_Manager.m_PendingOperation != this;
}

UserAuthorizationManager::UserAuthorizationManager()
    : m_Granted(kWebCam | kMicrophone), m_Requested(0), m_PendingOperation(nullptr), m_Dialog(0)
{
}

UserAuthorizationManager::~UserAuthorizationManager()
{
    // At process exit the object model and the coroutines are gone: a still pending operation
    // is left to the end of the process rather than calling its clean-up into torn-down code.
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_PendingOperation != nullptr)
    {
        ErrorString("A RequestUserAuthorization is already pending.");
        return new UserAuthorizationManagerErrorOperation();
    }
    if (HasUserAuthorization(mode))
        return new UserAuthorizationManagerErrorOperation();

    m_Requested = mode;
    m_PendingOperation = new UserAuthorizationManagerOperation(*this);
    m_PendingOperation->Retain();
    return m_PendingOperation;
}

bool UserAuthorizationManager::HasUserAuthorization(int mode) const
{
    return (m_Granted & mode) == mode;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    (void)remember;
    if (granted)
        m_Granted |= m_Requested;
    m_Requested = 0;
    if (m_PendingOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        m_PendingOperation = nullptr;
        operation->InvokeCoroutine();
        operation->Release();
    }
}

Component* UserAuthorizationManager::Update()
{
    if (m_Requested == 0)
    {
        if (m_Dialog != 0)
        {
            Object* dialog = Object::IDToPointer(m_Dialog);
            m_Dialog = 0;
            if (dialog != nullptr)
                DestroyObjectWithChecks(dialog, true);
        }
        return nullptr;
    }

    GameObject* dialog = m_Dialog != 0 ? DynamicCastByClassID<GameObject>(Object::IDToPointer(m_Dialog)) : nullptr;
    if (dialog == nullptr)
    {
        dialog = CreateGameObjectWithComponents("", "Transform", "UserAuthorizationDialog", (const char*)nullptr);
        if (dialog == nullptr)
        {
            m_Dialog = 0;
            return nullptr;
        }
        m_Dialog = dialog->GetInstanceID();
        dialog->SetHideFlags(kDialogHideFlags);
    }
    return dialog->QueryComponentDerivedFrom(ClassID(MonoBehaviour));
}

void UserAuthorizationManager::Reset()
{
    m_Requested = 0;
    if (m_Dialog != 0)
    {
        Object* dialog = Object::IDToPointer(m_Dialog);
        m_Dialog = 0;
        if (dialog != nullptr)
            DestroyObjectWithChecks(dialog, true);
    }
    if (m_PendingOperation != nullptr)
    {
        UserAuthorizationManagerOperation* operation = m_PendingOperation;
        m_PendingOperation = nullptr;
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_Granted = kWebCam | kMicrophone;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    return gUserAuthorizationManager;
}
