#include "Runtime/Mono/ScriptBatchCalls.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Scripting/ScriptingMethod.h"

namespace
{
    // OrvelEngine.SetupCoroutine.MakePerFrameMethod(MethodInfo method) -> the method's number, 0
    // when it cannot be called in batches.
    typedef std::int32_t (*MakeThunk)(MonoObject* method, MonoException** failure);
    // OrvelEngine.SetupCoroutine.BindPerFrameCall(PerFrameCall[] calls, int number, Object target,
    // int method) -> the array holding the call (made, or a larger copy, when needed).
    typedef MonoArray* (*BindThunk)(MonoArray* calls, std::int32_t number, MonoObject* target, std::int32_t method,
        MonoException** failure);
    // OrvelEngine.SetupCoroutine.RunPerFrameCalls(IntPtr view, int begin, int end, PerFrameCall[] calls,
    // out Exception thrown, out int context) -> the slot where it stopped.
    typedef std::int32_t (*RunThunk)(BehaviourCallView* view, std::int32_t begin, std::int32_t end, MonoArray* calls,
        MonoObject** thrown, std::int32_t* context, MonoException** failure);

    // An entry of the managed call array: the instance and its class's call (OrvelEngine.PerFrameCall).
    struct CallEntry
    {
        MonoObject* target;
        MonoObject* call;
    };

    // What a script cache records for a per-frame method once it is decided (perFrameBatchMethods).
    const std::int32_t kNotBatched = -1;
    const std::int32_t kUndecided = 0;

    struct BatchCalls
    {
        // The engine image the methods were found in; they are looked up again for another.
        MonoImage* engine = nullptr;
        MakeThunk make = nullptr;
        BindThunk bind = nullptr;
        RunThunk run = nullptr;
        // The managed call array, held by a pinned handle (its address is kept).
        MonoArray* calls = nullptr;
        std::uint32_t handle = 0;
        // Its entries and their count, for the fetches ahead of each part.
        const CallEntry* entries = nullptr;
        std::int32_t length = 0;
        // Numbers handed out count from 1; given-back numbers are handed out again first.
        std::int32_t nextNumber = 1;
        std::vector<std::int32_t> freeNumbers;
        // Numbers given back while a batch runs, free once no batch runs.
        std::vector<std::int32_t> heldNumbers;
        // Batches running now: the array may not be replaced under them.
        int runDepth = 0;
    };
    BatchCalls gBatch;

    CallEntry* Entry(MonoArray* calls, std::int32_t number)
    {
        return reinterpret_cast<CallEntry*>(mono_array_addr_with_size(calls, sizeof(CallEntry), number));
    }

    void Pin(MonoArray* calls)
    {
        const std::uint32_t previous = gBatch.handle;
        gBatch.handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(calls), true);
        gBatch.calls = calls;
        gBatch.entries = Entry(calls, 0);
        gBatch.length = (std::int32_t)mono_array_length(calls);
        if (previous != 0)
            mono_gchandle_free(previous);
    }

    template<class Thunk>
    Thunk FindThunk(MonoClass* klass, const char* name, int parameters)
    {
        MonoMethod* method = klass ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
        return method ? reinterpret_cast<Thunk>(mono_method_get_unmanaged_thunk(method)) : nullptr;
    }

    // The managed side, found in the engine image that is loaded now; false without it, or when
    // its entries are not the two references this side reads and clears.
    bool Ready()
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoImage* engine = manager != nullptr ? manager->GetEngineImage() : nullptr;
        if (engine == nullptr)
            return false;
        if (engine != gBatch.engine)
        {
            gBatch.engine = engine;
            gBatch.make = nullptr;
            gBatch.bind = nullptr;
            gBatch.run = nullptr;
            MonoClass* entry = mono_class_from_name(engine, "OrvelEngine", "PerFrameCall");
            if (entry == nullptr || mono_class_array_element_size(entry) != (int)sizeof(CallEntry))
                return false;
            MonoClass* klass = mono_class_from_name(engine, "OrvelEngine", "SetupCoroutine");
            gBatch.make = FindThunk<MakeThunk>(klass, "MakePerFrameMethod", 1);
            gBatch.bind = FindThunk<BindThunk>(klass, "BindPerFrameCall", 4);
            gBatch.run = FindThunk<RunThunk>(klass, "RunPerFrameCalls", 6);
        }
        return gBatch.make != nullptr && gBatch.bind != nullptr && gBatch.run != nullptr;
    }

    // The managed number of the cache's per-frame method at the slot, decided at the first ask.
    std::int32_t BatchMethod(MonoScriptCache& cache, int slot)
    {
        std::int32_t& decided = cache.perFrameBatchMethods[slot];
        if (decided != kUndecided)
            return decided;
        decided = kNotBatched;
        ScriptingMethod* method = cache.GetMethod(slot);
        if (method == nullptr || !Ready())
            return decided;
        MonoObject* reflected =
            reinterpret_cast<MonoObject*>(mono_method_get_object(mono_domain_get(), method->monoMethod, nullptr));
        MonoException* failure = nullptr;
        const std::int32_t number = reflected != nullptr ? gBatch.make(reflected, &failure) : 0;
        if (failure == nullptr && number > 0)
            decided = number;
        return decided;
    }

    std::int32_t TakeNumber()
    {
        if (!gBatch.freeNumbers.empty())
        {
            const std::int32_t number = gBatch.freeNumbers.back();
            gBatch.freeNumbers.pop_back();
            return number;
        }
        return gBatch.nextNumber++;
    }

    void GiveBack(std::int32_t number)
    {
        (gBatch.runDepth > 0 ? gBatch.heldNumbers : gBatch.freeNumbers).push_back(number);
    }

    struct RunScope
    {
        RunScope() { ++gBatch.runDepth; }
        ~RunScope()
        {
            if (--gBatch.runDepth > 0 || gBatch.heldNumbers.empty())
                return;
            gBatch.freeNumbers.insert(gBatch.freeNumbers.end(), gBatch.heldNumbers.begin(), gBatch.heldNumbers.end());
            gBatch.heldNumbers.clear();
        }
    };
}

void EnsureScriptBatchCall(BehaviourListNode& node, MonoObject* instance, MonoScriptCache& cache, int slot)
{
    if (node.GetBatchCall() != 0 || instance == nullptr)
        return;
    const std::int32_t method = BatchMethod(cache, slot);
    if (method == kNotBatched)
        return;
    const std::int32_t number = TakeNumber();
    // A run in progress holds the array: one that would have to grow waits for a later call.
    if (number >= gBatch.length && gBatch.runDepth > 0)
    {
        GiveBack(number);
        return;
    }
    MonoException* failure = nullptr;
    MonoArray* calls = gBatch.bind(gBatch.calls, number, instance, method, &failure);
    if (calls != nullptr && calls != gBatch.calls)
        Pin(calls);
    if (failure != nullptr || calls == nullptr || Entry(calls, number)->call == nullptr)
    {
        GiveBack(number);
        return;
    }
    node.SetBatchCall(number);
}

void ReleaseScriptBatchCall(BehaviourListNode& node)
{
    const std::int32_t number = node.GetBatchCall();
    if (number == 0)
        return;
    node.SetBatchCall(0);
    // Null stores need no barrier.
    if (number < gBatch.length)
        *Entry(gBatch.calls, number) = CallEntry{ nullptr, nullptr };
    GiveBack(number);
}

namespace
{
    // Slots per entry into managed code: while one part runs, the instances of the next are
    // fetched, which the managed loop cannot ask for itself.
    const std::size_t kPartLength = 256;

    // A fetch is only a hint: an entry that is empty or gone costs nothing, never a fault.
    void FetchPart(const BehaviourCallView& view, std::size_t begin, std::size_t end)
    {
        const CallEntry* entries = gBatch.entries;
        const std::int32_t length = gBatch.length;
        for (std::size_t index = begin; index < end; ++index)
        {
            const std::int32_t number = view.slots[index].batchCall;
            if (number > 0 && number < length)
                __builtin_prefetch(entries[number].target);
        }
    }
}

std::size_t RunScriptBatchCalls(BehaviourCallView& view, std::size_t begin, std::size_t end)
{
    if (gBatch.run == nullptr || gBatch.calls == nullptr)
        return begin;
    RunScope running;
    std::size_t partBegin = begin;
    std::size_t partEnd = std::min(end, begin + kPartLength);
    FetchPart(view, partBegin, partEnd);
    while (partBegin < end)
    {
        // The slots may have moved during the last part (a call ran a pass that appended).
        FetchPart(view, partEnd, std::min(end, partEnd + kPartLength));
        MonoObject* thrown = nullptr;
        std::int32_t context = 0;
        MonoException* failure = nullptr;
        const std::size_t stop = (std::size_t)gBatch.run(&view, (std::int32_t)partBegin, (std::int32_t)partEnd,
            gBatch.calls, &thrown, &context, &failure);
        if (failure != nullptr)
        {
            // The loop guards every call; what escapes it is the runtime's own. The rest of this
            // run waits for the next pass rather than risk a second call.
            LogManagedException(reinterpret_cast<MonoObject*>(failure), 0, "");
            return end;
        }
        if (thrown != nullptr)
        {
            LogManagedException(thrown, context, "");
            return stop;
        }
        if (stop < partEnd)
        {
            // A slot left with its batch call: the entry's instance is no longer its behaviour's.
            // The pass calls it the ordinary way, which binds anew.
            BehaviourCall& slot = view.slots[stop];
            if (slot.node != nullptr && slot.batchCall != 0)
                ReleaseScriptBatchCall(*slot.node);
            return stop;
        }
        partBegin = partEnd;
        partEnd = std::min(end, partEnd + kPartLength);
    }
    return end;
}

bool CallScriptBatchCall(BehaviourListNode& node, Behaviour* owner)
{
    if (node.GetBatchCall() == 0)
        return false;
    BehaviourCall slot = { &node, owner, nullptr, nullptr, node.GetBatchCall(), 0 };
    BehaviourCallView view;
    view.slots = &slot;
    return RunScriptBatchCalls(view, 0, 1) == 1;
}

int GetScriptBatchCallCount()
{
    return gBatch.nextNumber - 1 - (int)gBatch.freeNumbers.size() - (int)gBatch.heldNumbers.size();
}
