#pragma once

// Threads that run managed code. The main thread is attached by the runtime's start-up; any
// other thread attaches itself before it calls into managed code and detaches when done. At
// most four other threads are attached at a time; an attached thread keeps its one slot however
// often it attaches, and detaches from the runtime when its count drops to zero.

#include <cstdint>

struct _MonoDomain;

// The calling thread's ID (non-zero) when it is attached afterwards, 0 when all four slots
// belong to other threads. A thread already attached (by an earlier call, or by the runtime
// itself, as the main thread is) keeps its attachment: the runtime never attaches it twice.
std::uintptr_t AttachThreadToRuntime(_MonoDomain* domain);
// Lowers the calling thread's count; at zero detaches it from the runtime. True when the thread
// had a slot.
bool DetachThreadFromRuntime();
// The domain the calling thread runs managed code in (the root domain before the first
// assembly load); null before the runtime is up. Loading threads attach with it.
_MonoDomain* GetCurrentScriptingDomain();

// True when the calling thread has a runtime thread object (it may run managed code).
bool IsThreadAttachedToRuntime();
// IsThreadAttachedToRuntime, logging "Thread is not attached to scripting runtime" when not.
bool CheckThreadAttachedToRuntime();

// Attaches the calling thread for the scope's lifetime (nothing when it already was attached).
class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(_MonoDomain* domain = nullptr);
    ~ScriptingThreadAttachScope();
    bool IsAttached() const { return m_Attached; }

    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    bool m_Attached;
    bool m_OwnsSlot;
};

enum { kMaxAttachedScriptingThreads = 4 };
