/*
 * Keeps a count of attachments for each thread in a small fixed table, so that nested attach and
 * detach pairs reach the runtime only at the outermost level. AttachThreadToRuntime and
 * DetachThreadFromRuntime find the caller's slot by its pthread ID under gAttachMutex, and
 * ScriptingThreadAttachScope pairs the two calls for a block of code. A static initializer at the
 * end hands the same functions to the preload code as hooks.
 */
#include "Runtime/Scripting/ScriptingThreads.h"

#include <pthread.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PreloadManager.h"

namespace
{
    // A slot is in use exactly while attachCount is above zero. runtimeThread stays null when the
    // runtime had already attached the thread itself, which tells the detach to leave the runtime
    // alone.
    struct AttachedThread
    {
        std::uintptr_t threadID;
        MonoThread* runtimeThread;
        std::int32_t attachCount;
    };

    Mutex gAttachMutex;
    AttachedThread gAttachedThreads[kMaxAttachedScriptingThreads];

    std::uintptr_t CurrentThreadKey()
    {
        return (std::uintptr_t)pthread_self();
    }
}

bool IsThreadAttachedToRuntime()
{
    // The runtime keeps the current domain per thread: attached threads have one, others none.
    return mono_get_root_domain() != nullptr && mono_domain_get() != nullptr;
}

bool CheckThreadAttachedToRuntime()
{
    if (IsThreadAttachedToRuntime())
        return true;
    ErrorString("Thread is not attached to scripting runtime");
    return false;
}

std::uintptr_t AttachThreadToRuntime(MonoDomain* domain)
{
    const std::uintptr_t self = CurrentThreadKey();
    Mutex::AutoLock lock(gAttachMutex);

    // The search goes on past a free slot, because the thread's own slot may lie behind it. With
    // slot 0 free and slot 1 its own, stopping at slot 0 would give the thread a second count.
    AttachedThread* mine = nullptr;
    AttachedThread* firstFree = nullptr;
    for (AttachedThread& entry : gAttachedThreads)
    {
        if (entry.attachCount > 0 && entry.threadID == self)
        {
            mine = &entry;
            break;
        }
        if (entry.attachCount == 0 && firstFree == nullptr)
            firstFree = &entry;
    }
    if (mine != nullptr)
    {
        ++mine->attachCount;
        return mine->threadID;
    }
    if (firstFree == nullptr)
        return 0;

    // The slot is filled only after this point, so a return of 0 leaves the table unchanged.
    if (domain == nullptr)
        domain = mono_get_root_domain();
    if (domain == nullptr)
        return 0;
    // A thread the runtime attached on its own (the main thread) is not attached a second time;
    // it takes a slot so that its detach stays balanced, but never detaches from the runtime.
    MonoThread* runtimeThread = nullptr;
    if (mono_domain_get() == nullptr)
        runtimeThread = mono_thread_attach(domain);
    firstFree->threadID = self;
    firstFree->runtimeThread = runtimeThread;
    firstFree->attachCount = 1;
    return self;
}

bool DetachThreadFromRuntime()
{
    const std::uintptr_t self = CurrentThreadKey();
    Mutex::AutoLock lock(gAttachMutex);
    for (AttachedThread& entry : gAttachedThreads)
    {
        if (entry.attachCount > 0 && entry.threadID == self)
        {
            // After two attaches the first detach only lowers the count from 2 to 1; the second
            // reaches 0 and frees the slot.
            if (--entry.attachCount == 0)
            {
                if (entry.runtimeThread != nullptr)
                    mono_thread_detach(entry.runtimeThread);
                entry.threadID = 0;
                entry.runtimeThread = nullptr;
            }
            return true;
        }
    }
    return false;
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope(MonoDomain* domain)
    : m_Attached(false), m_OwnsSlot(false)
{
    // No slot is taken here, so the destructor leaves an attachment made outside the scope in
    // place.
    if (IsThreadAttachedToRuntime())
    {
        m_Attached = true;
        return;
    }
    m_OwnsSlot = AttachThreadToRuntime(domain) != 0;
    m_Attached = m_OwnsSlot && IsThreadAttachedToRuntime();
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_OwnsSlot)
        DetachThreadFromRuntime();
}

_MonoDomain* GetCurrentScriptingDomain()
{
    return mono_domain_get();
}

namespace
{
    // The loading thread joins the runtime through these, so that what it reads may create managed objects.
    const bool gPreloadHooksInstalled = [] {
        PreloadScriptingThreadHooks hooks;
        hooks.getCurrentDomain = &GetCurrentScriptingDomain;
        hooks.attachThread = [](_MonoDomain* domain) { return AttachThreadToRuntime(domain) != 0; };
        hooks.detachThread = [] { DetachThreadFromRuntime(); };
        InstallPreloadScriptingThreadHooks(hooks);
        return true;
    }();
}
