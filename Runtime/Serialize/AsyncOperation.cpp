/*
 * Keeps an operation alive by an atomic count and holds one completion callback with its clean-up
 * and user data. The callback leaves by one of two paths, InvokeCoroutine on completion or
 * CleanupCoroutine on cancelling, and both empty the fields before calling out. The last Release
 * takes the second path before deleting.
 */
#include "Runtime/Serialize/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/AtomicOps.h"

AsyncOperation::AsyncOperation()
    : m_RefCount(1)
    , m_CoroutineCallback(nullptr)
    , m_CoroutineCleanup(nullptr)
    , m_CoroutineUserData(nullptr)
    , m_CoroutineObjectInstanceID(0)
{
}

AsyncOperation::~AsyncOperation()
{
}

int AsyncOperation::GetPriority()
{
    return 0;
}

void AsyncOperation::SetPriority(int priority)
{
    (void)priority;
}

bool AsyncOperation::GetAllowSceneActivation()
{
    return true;
}

void AsyncOperation::SetAllowSceneActivation(bool allow)
{
    (void)allow;
}

void AsyncOperation::Retain()
{
    AtomicIncrement(&m_RefCount);
}

void AsyncOperation::Release()
{
    // The result is the new count: going from 2 to 1 returns here, going from 1 to 0 carries on to
    // the delete.
    if (AtomicDecrement(&m_RefCount) != 0)
        return;
    // A waiting coroutine's user data belongs to its clean-up: dropping the operation without it
    // would leak that data and leave the coroutine's bookkeeping dangling.
    CleanupCoroutine();
    delete this;
}

int AsyncOperation::GetRetainCount() const
{
    return AtomicLoad(&m_RefCount);
}

void AsyncOperation::SetCoroutineCallback(DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup)
{
    // Overwriting a callback that is still set would lose its user data without its clean-up
    // running.
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    // The ID is kept instead of the pointer, so an object destroyed while the operation runs is
    // not left dangling here.
    m_CoroutineObjectInstanceID = object != nullptr ? object->GetInstanceID() : 0;
}

void AsyncOperation::InvokeCoroutine()
{
    DelayedCall* callback = m_CoroutineCallback;
    if (callback == nullptr)
        return;
    // After the fields are cleared only these locals are used, so the callback may even release
    // the last reference.
    CleanupUserData* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const SInt32 instanceID = m_CoroutineObjectInstanceID;
    // Forget the callback before calling out, so a re-entrant call does nothing.
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineObjectInstanceID = 0;

    Object* object = instanceID != 0 ? PPtrDereference(instanceID) : nullptr;
    if (object != nullptr)
        callback(object, userData);
    // Runs after the callback, which still needs userData.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    // Already null once InvokeCoroutine has run, so a later Release does not clean up twice.
    if (m_CoroutineCallback == nullptr)
        return;
    CleanupUserData* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineObjectInstanceID = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}
