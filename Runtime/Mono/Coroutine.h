#pragma once
// Coroutines: a managed enumerator run step by step on a script behaviour. Each step calls
// MoveNext; the value it yields (Current) decides when the next step runs: the delayed-call
// queue (null, WaitForSeconds, WaitForFixedUpdate, WaitForEndOfFrame, anything else), the
// completion of an asynchronous operation, or the end of another coroutine.
//
// The record is reference-counted: one reference for the step that runs, one per pending
// continuation (a queued delayed call, an operation's completion callback, a coroutine waited
// for). When the count reaches 0 the record is done: its links are cleared, the enumerator's
// pinned handle is freed and the record is deleted, unless a managed OrvelEngine.Coroutine
// object still points at it, whose finaliser deletes it later (on the main thread: the release
// is posted there). A release of a done record is refused with an error and changes nothing.
// Main thread only.

#include "Runtime/BaseClasses/BehaviourManager.h"

#include <cstdint>

struct _MonoObject;
struct ScriptingMethod;
class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // The delayed-call, operation and coroutine continuation: one step when the object is the
    // coroutine's behaviour, else "Coroutine continue failure".
    static void ContinueCoroutine(Object* behaviour, void* coroutine);
    // The continuations' clean-up.
    static void Release(void* coroutine);
    static void Run(Coroutine* coroutine);
    // The managed Coroutine object was finalised (posted to the main thread when it arrives on
    // another one).
    static void CleanupFromManaged(void* coroutine);
    // Match function of StopCoroutine: the starting method's name equals the text.
    static int CompareMethodName(void* coroutine, void* name);

    bool IsDone() const { return m_Done; }
    int GetRefCount() const { return m_RefCount; }
    bool IsInList() const { return m_ListNode.IsInList(); }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }

    // Records not done yet, and records not deleted yet (tests and diagnostics).
    static int GetActiveCount();
    static int GetAllocatedCount();

private:
    friend class MonoBehaviour;
    friend _MonoObject* CreateManagedCoroutineObject(Coroutine* coroutine);

    bool InvokeMoveNext(bool& raised);
    void ProcessCurrent();
    void HandleYieldInstruction(_MonoObject* value);
    void QueueContinuation(float delay, int mode);
    void Retain() { ++m_RefCount; }

    ListNode<Coroutine> m_ListNode;
    _MonoObject* m_Enumerator;
    std::uint32_t m_Handle;
    ScriptingMethod* m_StartingMethod;
    ScriptingMethod* m_MoveNext;
    ScriptingMethod* m_Current;
    MonoBehaviour* m_Behaviour;
    int m_RefCount;
    bool m_IsReferencedByManaged;
    bool m_Done;
    Coroutine* m_Waiter;
    Coroutine* m_Awaited;
    AsyncOperation* m_AsyncOperation;
};

// A managed OrvelEngine.Coroutine over the record (no constructor runs); null for null.
_MonoObject* CreateManagedCoroutineObject(Coroutine* coroutine);
