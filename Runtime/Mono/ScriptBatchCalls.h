#pragma once

// Script per-frame calls in batches: the behaviour managers' passes make the Update, LateUpdate
// and FixedUpdate calls of scripts from one entry into managed code per run of script slots
// (OrvelEngine.SetupCoroutine.RunPerFrameCalls), instead of one entry per call through the
// method's native thunk, whose switches of the thread's runtime state cost more than the call.
//
// The managed side makes, once per script class and method, one call of the method that takes
// the instance as its argument, and holds, in one array that this side keeps pinned, an entry
// per script node: the instance and its class's call, at a number handed out here and stored in
// the node, from where the manager copies it into the node's slot. A pass over many scripts thus
// reads, per call, its slot, the entry and the instance the call works on, nothing made per
// instance besides. A node gets its number the first time its script is called the ordinary way
// and is ready for the fast way: bound, started, with the method; it keeps it while it leaves
// and joins the managers, and gives it back when its instance is unbound (bound anew, or the
// behaviour destroyed). A number given back while a batch runs is handed out again only after
// the batch, so that within one batch a number names one instance. The managed loop calls a slot
// only while the slot holds its node and the entry's instance is still bound to the slot's
// behaviour; it leaves any other slot to the pass, which then forgets the number and calls that
// behaviour the ordinary way. Each call is guarded on its own: an exception ends the run, is
// logged here with the behaviour as context, exactly as the ordinary call logs it, and the pass
// goes on with the next slot. Main thread only.

#include <cstddef>
#include <cstdint>

class Behaviour;
class BehaviourListNode;
struct BehaviourCallView;
struct MonoScriptCache;
struct _MonoObject;

// Gives the node a batch call of the script's per-frame method at the cache's slot (0 to 2) on
// the instance when it has none and the method can be called that way, which is decided once per
// class and slot; a method the managed side cannot call that way is left to the ordinary calls.
void EnsureScriptBatchCall(BehaviourListNode& node, _MonoObject* instance, MonoScriptCache& cache, int slot);
// Makes the node's batch call for its owner, alone, the way a batch makes it; false when the
// managed side left it (the node then has no batch call any more) and nothing was called.
bool CallScriptBatchCall(BehaviourListNode& node, Behaviour* owner);
// Takes the node's batch call away and frees its entry (no managed code runs). A node without
// one is left alone, so a behaviour read on the loading thread never reaches the shared state.
void ReleaseScriptBatchCall(BehaviourListNode& node);
// The behaviour managers' batch runner (BehaviourBatchRunner).
std::size_t RunScriptBatchCalls(BehaviourCallView& view, std::size_t begin, std::size_t end);

// Entries held in the managed call array (tests and diagnostics).
int GetScriptBatchCallCount();
