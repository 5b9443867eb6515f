#pragma once

// AsyncOperation: the reference-counted handle of work that completes later (a level loaded in
// the background, the unloading of unused assets, a pending request for the user's permission).
// Scripts hold one through a managed handle and may yield it from a coroutine; the coroutine is
// resumed through the completion callback stored here, run once on the main thread.
//
// The count starts at 1 (the creator's reference); every further holder (the preload queue, a
// script handle, a waiting coroutine) retains and releases its own. The last release deletes the
// operation; a completion callback still set at that point is cancelled first, so its clean-up
// always runs exactly once and the user data it owns is never leaked.

#include <cstdint>

typedef std::int32_t SInt32;

class Object;

class AsyncOperation
{
public:
    typedef void DelayedCall(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);

    AsyncOperation();
    virtual ~AsyncOperation();

    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;

    // Higher runs first on the preload queue. The base ignores the value and answers 0.
    virtual int GetPriority();
    virtual void SetPriority(int priority);

    // Whether the operation may run its main-thread part now. The base answers true and ignores
    // changes.
    virtual bool GetAllowSceneActivation();
    virtual void SetAllowSceneActivation(bool allow);

    // Reference count +1 / -1 (atomic); the last release deletes the operation.
    void Retain();
    void Release();
    int GetRetainCount() const;

    // Stores the completion callback, its clean-up, the user data and the object's instance ID
    // (0 for a null object). The coroutine code checks HasCoroutineCallback first: a callback is
    // set at most once.
    void SetCoroutineCallback(DelayedCall* callback, Object* object, void* userData, CleanupUserData* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }

    // Main thread, when the operation completes: resolves the instance ID (loading the object if
    // needed) and, when the object exists, calls callback(object, userData); then the clean-up
    // in any case, and forgets the callback. Does nothing when no callback is set.
    void InvokeCoroutine();
    // Main thread: runs only the clean-up and forgets the callback (the operation was cancelled).
    void CleanupCoroutine();

private:
    volatile SInt32 m_RefCount;
    DelayedCall* m_CoroutineCallback;
    CleanupUserData* m_CoroutineCleanup;
    void* m_CoroutineUserData;
    SInt32 m_CoroutineObjectInstanceID;
};
