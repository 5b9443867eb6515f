#pragma once

// Script per-frame calls in batches: the behaviour managers' passes make the Update, LateUpdate
// and FixedUpdate calls of scripts from one entry into managed code per run of script slots
// (OrvelEngine.SetupCoroutine.RunPerFrameCalls), instead of one entry per call through the
// method's native thunk, whose switches of the thread's runtime state cost more than the call.
//
// The managed side holds, in one array that this side keeps pinned, a closed delegate per script
// node (the method bound to the instance), at a number handed out here and stored in the node,
// from where the manager copies it into the node's slot. A node gets its number the first time
// its script is called the ordinary way and is ready for the fast way: bound, started, with the
// method; it keeps it while it leaves and joins the managers, and gives it back when the
// behaviour is destroyed. The managed loop calls a slot only while the slot holds its node and
// the delegate's instance is still bound to the slot's behaviour; it leaves any other slot to
// the pass, which then forgets the number and calls that behaviour the ordinary way (binding a
// fresh delegate for the instance bound then). Each call is guarded on its own: an exception ends
// the run, is logged here with the behaviour as context, exactly as the ordinary call logs it,
// and the pass goes on with the next slot. Main thread only.

#include <cstddef>
#include <cstdint>

class Behaviour;
class BehaviourListNode;
struct BehaviourCallView;
struct ScriptingMethod;
struct _MonoObject;

// Gives the node a batch call of the parameterless method on the instance when it has none and
// the managed side can make one; a call the runtime refuses to bind leaves the node without one.
void EnsureScriptBatchCall(BehaviourListNode& node, _MonoObject* instance, ScriptingMethod* method);
// Makes the node's batch call for its owner, alone, the way a batch makes it; false when the
// managed side left it (the node then has no batch call any more) and nothing was called.
bool CallScriptBatchCall(BehaviourListNode& node, Behaviour* owner);
// Takes the node's batch call away and frees its entry (no managed code runs).
void ReleaseScriptBatchCall(BehaviourListNode& node);
// The behaviour managers' batch runner (BehaviourBatchRunner).
std::size_t RunScriptBatchCalls(BehaviourCallView& view, std::size_t begin, std::size_t end);

// Entries held in the managed call array (tests and diagnostics).
int GetScriptBatchCallCount();
