/*
 * Drives a managed enumerator one step at a time. Run calls MoveNext, ProcessCurrent fetches the
 * yielded value, and HandleYieldInstruction hands ContinueCoroutine to whatever will resume the
 * record, which leads back to Run. A continuation takes a reference when it is set up and gives it
 * back through Release, so a coroutine with nothing left to resume it reaches count 0 and is torn
 * down there. Waiting between coroutines uses a pair of pointers, m_Waiter and m_Awaited, that are
 * set and cleared together.
 */
#include "Runtime/Mono/Coroutine.h"

#include <cstring>

#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/AsyncOperation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The active count drops when a record's references run out, the allocated count when it is
    // deleted. They differ by the finished records that a managed object still keeps.
    int gAllocatedCoroutines = 0;
    int gActiveCoroutines = 0;

    const CommonScriptingClasses* CommonClasses()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager ? &manager->GetCommonClasses() : nullptr;
    }

    bool Derives(MonoClass* klass, MonoClass* base)
    {
        return klass != nullptr && base != nullptr && IsManagedSubclass(klass, base);
    }

    // The first declared instance field of the object's class (the seconds of a WaitForSeconds).
    float FirstFloatField(MonoObject* object)
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(mono_object_get_class(object), &iterator))
        {
            // A static field has no storage inside the object, so its offset must not be applied
            // to this pointer.
            if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
                continue;
            float value = 0.0f;
            std::memcpy(&value, reinterpret_cast<char*>(object) + mono_field_get_offset(field), sizeof(value));
            return value;
        }
        return 0.0f;
    }
}

Coroutine::Coroutine()
    : m_ListNode(this), m_Enumerator(nullptr), m_Handle(0), m_StartingMethod(nullptr), m_MoveNext(nullptr),
      m_Current(nullptr), m_Behaviour(nullptr), m_RefCount(1), m_IsReferencedByManaged(false), m_Done(false),
      m_Waiter(nullptr), m_Awaited(nullptr), m_AsyncOperation(nullptr)
{
    ++gAllocatedCoroutines;
    ++gActiveCoroutines;
}

Coroutine::~Coroutine()
{
    --gAllocatedCoroutines;
}

int Coroutine::GetActiveCount()
{
    return gActiveCoroutines;
}

int Coroutine::GetAllocatedCount()
{
    return gAllocatedCoroutines;
}

// Returns false both when the enumerator has ended and when it threw; raised tells the two apart,
// so that Run resumes a waiter only after a normal end.
bool Coroutine::InvokeMoveNext(bool& raised)
{
    ScriptingInvocationNoArgs invocation(m_MoveNext);
    invocation.object = m_Enumerator;
    invocation.logContext = m_Behaviour;
    MonoObject* result = invocation.Invoke();
    raised = invocation.exception != nullptr;
    return !raised && result != nullptr && *static_cast<ScriptingBool*>(mono_object_unbox(result)) != 0;
}

void Coroutine::Run(Coroutine* coroutine)
{
    // The step holds its own reference because the managed code it runs may cause other references
    // to be released, which could otherwise delete the record during the call.
    coroutine->Retain();
    bool raised = false;
    const bool advanced = coroutine->InvokeMoveNext(raised);

    // Read before Release, which may delete the record and this field with it.
    const int count = coroutine->m_RefCount;
    Release(coroutine);
    // That was the last reference: the record is done (and may be gone).
    if (count == 1)
        return;
    // After an exception no continuation is set up and the waiter is not run. The waiter stays
    // attached until this record's count reaches 0, where Release lets go of it.
    if (raised)
        return;
    if (advanced)
    {
        // The step's own reference is already gone here; a count above 1 showed that another
        // holder still keeps the record alive.
        if (coroutine->m_Behaviour != nullptr)
            coroutine->ProcessCurrent();
        return;
    }
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        // Both pointers are cleared before the waiter runs, since its next step may yield on
        // another coroutine and set m_Awaited again. The Release below returns the reference taken
        // when the wait began.
        coroutine->m_Waiter = nullptr;
        waiter->m_Awaited = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent()
{
    ScriptingInvocationNoArgs invocation(m_Current);
    invocation.object = m_Enumerator;
    invocation.logContext = m_Behaviour;
    MonoObject* value = invocation.Invoke();
    // Nothing is queued if reading the current value throws, so this step leaves the coroutine
    // without a continuation.
    if (invocation.exception != nullptr)
        return;
    if (value == nullptr)
    {
        QueueContinuation(0.0f, DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame);
        return;
    }
    HandleYieldInstruction(value);
}

void Coroutine::QueueContinuation(float delay, int mode)
{
    // Pairs with the Release passed as the call's clean-up; without it the record could be deleted
    // while the queue still holds its pointer.
    Retain();
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(m_Behaviour), delay, this, 0.0f, &Coroutine::Release, mode);
}

void Coroutine::HandleYieldInstruction(MonoObject* value)
{
    const int kNextFrame = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
    const CommonScriptingClasses* common = CommonClasses();
    MonoClass* klass = mono_object_get_class(value);
    if (common == nullptr)
    {
        // Without the class table the yielded value cannot be classified, so it is treated like a
        // null yield and resumes next frame.
        QueueContinuation(0.0f, kNextFrame);
        return;
    }
    if (Derives(klass, common->waitForSeconds))
    {
        // A WaitForSeconds holding 2.0 queues the next step with a delay of 2 seconds.
        QueueContinuation(FirstFloatField(value), kNextFrame);
        return;
    }
    if (Derives(klass, common->waitForFixedUpdate))
    {
        QueueContinuation(0.0f, DelayedCallManager::kRunFixedFrameRate);
        return;
    }
    if (Derives(klass, common->waitForEndOfFrame))
    {
        QueueContinuation(0.0f, DelayedCallManager::kEndOfFrame);
        return;
    }
    if (Derives(klass, common->coroutine))
    {
        Coroutine* other = static_cast<Coroutine*>(NativeValuePointer(value));
        if (other == nullptr)
            return;
        if (other->m_Done)
        {
            // A finished coroutine will not resume anyone, so the next step runs at once, nested
            // in this call, with no frame in between.
            ContinueCoroutine(m_Behaviour, this);
            return;
        }
        if (other->m_Waiter != nullptr)
        {
            LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!",
                m_Behaviour);
            // There is a single waiter slot, and the first waiter keeps it. This coroutine gets no
            // continuation from the yield.
            return;
        }
        // This reference belongs to the other coroutine's m_Waiter; Run or Release gives it back
        // when that pointer is cleared.
        Retain();
        other->m_Waiter = this;
        m_Awaited = other;
        return;
    }
    if (Derives(klass, common->www))
    {
        // A disposed request never resumes the coroutine.
        if (WWW* www = static_cast<WWW*>(NativeValuePointer(value)))
        {
            Retain();
            WWW::SetCoroutineCallback(*www, &Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::Release);
        }
        return;
    }
    if (Derives(klass, common->asyncOperation))
    {
        if (AsyncOperation* operation = static_cast<AsyncOperation*>(NativeValuePointer(value)))
        {
            if (operation->IsDone())
            {
                // The operation has already completed, so the step goes through the delayed-call
                // queue instead of relying on a completion callback.
                QueueContinuation(0.0f, kNextFrame);
                return;
            }
            if (!operation->HasCoroutineCallback())
            {
                Retain();
                // A coroutine resumed by an earlier operation lets go of it now.
                if (m_AsyncOperation != nullptr)
                    m_AsyncOperation->Release();
                operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::Release);
                // Keeps the operation alive so that Release can still reach it to remove the
                // callback if the coroutine ends first.
                operation->Retain();
                m_AsyncOperation = operation;
                return;
            }
            ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An asynchronous "
                              "operation can only be yielded once.", m_Behaviour);
            QueueContinuation(0.0f, kNextFrame);
            return;
        }
    }
    QueueContinuation(0.0f, kNextFrame);
}

void Coroutine::ContinueCoroutine(Object* behaviour, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // The behaviour may be gone, or may no longer be the one this record belongs to, by the time a
    // continuation fires; no step runs then.
    if (behaviour == nullptr || behaviour != coroutine->m_Behaviour)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    Run(coroutine);
}

void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->m_RefCount <= 0)
    {
        // Running the clean-up again would free the handle and the record a second time.
        ErrorString("A coroutine was released after it had finished; the release is ignored");
        return;
    }
    if (--coroutine->m_RefCount > 0)
        return;

    // Set before the links are undone, so the nested Release of the waiter already sees this
    // record as done.
    coroutine->m_Done = true;
    --gActiveCoroutines;
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        coroutine->m_Waiter = nullptr;
        waiter->m_Awaited = nullptr;
        // The waiter is released, not run: a coroutine that is torn down does not resume the one
        // waiting for it.
        Release(waiter);
    }
    if (Coroutine* awaited = coroutine->m_Awaited)
    {
        // Otherwise the awaited coroutine would later run or release this record through a stale
        // pointer.
        awaited->m_Waiter = nullptr;
        coroutine->m_Awaited = nullptr;
    }
    coroutine->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        // Forget the callback without running its clean-up: that clean-up is this release.
        if (operation->HasCoroutineCallback())
            operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    FreeManagedHandle(coroutine->m_Handle);
    coroutine->m_Handle = 0;
    coroutine->m_Enumerator = nullptr;
    // Exactly one side deletes the record: this line when no managed object points at it, else
    // CleanupFromManaged.
    if (!coroutine->m_IsReferencedByManaged)
        delete coroutine;
}

void Coroutine::CleanupFromManaged(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (!Thread::CurrentThreadIsMainThread())
        ErrorString("Coroutine record released off the main thread");
    if (coroutine == nullptr || !coroutine->m_IsReferencedByManaged)
        return;
    if (coroutine->m_RefCount > 0)
    {
        // The managed object went first while references remain. Clearing the flag passes the
        // deletion to Release, which does it when the count reaches 0.
        coroutine->m_IsReferencedByManaged = false;
        return;
    }
    if (coroutine->IsInList())
    {
        AssertString("coroutine->IsInList()");
        coroutine->m_ListNode.RemoveFromList();
    }
    delete coroutine;
}

int Coroutine::CompareMethodName(void* userData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A record without a starting method matches no name.
    if (coroutine->m_StartingMethod == nullptr)
        return 0;
    return std::strcmp(MethodName(coroutine->m_StartingMethod), static_cast<const char*>(name)) == 0 ? 1 : 0;
}

MonoObject* CreateManagedCoroutineObject(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->coroutine == nullptr)
        return nullptr;
    MonoObject* object = NewManagedObject(common->coroutine);
    if (object == nullptr)
        return nullptr;
    // Set only once the object exists. Set earlier, a failed allocation would leave the record
    // waiting for a finaliser that never comes, and Release would not delete it.
    coroutine->m_IsReferencedByManaged = true;
    SetNativeValuePointer(object, coroutine);
    return object;
}
