using System;
using System.Reflection;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // One script node's per-frame call: the method bound to the instance, and the instance (the
    // engine reads the pair as two references, the instance first).
    internal struct PerFrameCall
    {
        public Object target;
        public Action call;
    }

    // The per-frame passes' calls of scripts' Update, LateUpdate and FixedUpdate, made from one
    // entry into managed code per run of script slots. The engine keeps one call per script node
    // in an array of these pairs, at a number it stores in the node's slot; a pass hands its run
    // of slots to RunPerFrameCalls, which reads them in place (the engine's records, laid out
    // below) and calls each in turn.
    internal static partial class SetupCoroutine
    {
        // A slot of a behaviour manager's call array (BehaviourCall).
        [StructLayout(LayoutKind.Sequential)]
        private struct BehaviourCall
        {
            public IntPtr node;
            public IntPtr owner;
            public IntPtr gameObject;
            public IntPtr instance;
            public int batchCall;
            public int unused;
        }

        // What a pass shares with the loop while its calls run (BehaviourCallView): a call may
        // run a pass of its own, which can move the slots and reads where this one has got to.
        [StructLayout(LayoutKind.Sequential)]
        private unsafe struct BehaviourCallView
        {
            public BehaviourCall* slots;
            public IntPtr hiddenBegin;
            public IntPtr hiddenEnd;
        }

        // Puts the call of the parameterless method on the target at the number (no call when the
        // runtime will not bind it), in the array or, when there is none yet or the number lies
        // beyond it, in a larger copy; returns the array that holds it.
        internal static PerFrameCall[] BindPerFrameCall(PerFrameCall[] calls, int number, Object target,
            MethodInfo method)
        {
            if (calls == null || number >= calls.Length)
            {
                int length = calls == null ? 256 : calls.Length * 2;
                while (length <= number)
                    length *= 2;
                Array.Resize(ref calls, length);
            }
            Action call = Delegate.CreateDelegate(typeof(Action), target, method, false) as Action;
            calls[number].target = call != null ? target : null;
            calls[number].call = call;
            return calls;
        }

        // Calls the slots [begin, end) in order. A slot whose node left is passed over; the loop
        // stops at a slot it cannot call itself (no call at its number, or a call whose instance
        // is no longer bound to the slot's behaviour) and returns it. Before each call the pass's
        // progress is set, as the pass sets it. An exception ends the loop: it is handed back with
        // the instance ID of the behaviour that raised it, and the slot after is returned.
        internal static unsafe int RunPerFrameCalls(IntPtr view, int begin, int end, PerFrameCall[] calls,
            out Exception thrown, out int context)
        {
            thrown = null;
            context = 0;
            int index = begin;
            Object calling = null;
            try
            {
                return CallSlots((BehaviourCallView*)view, ref index, end, calls, ref calling);
            }
            catch (Exception exception)
            {
                thrown = exception;
                context = calling.GetInstanceID();
                return index + 1;
            }
        }

        // The loop itself, outside the handler, with the slot and the instance being called kept
        // where the handler reads them.
        private static unsafe int CallSlots(BehaviourCallView* pass, ref int index, int end, PerFrameCall[] calls,
            ref Object calling)
        {
            for (; index < end; ++index)
            {
                BehaviourCall* slot = pass->slots + index;
                if (slot->node == IntPtr.Zero)
                    continue;
                int number = slot->batchCall;
                if ((uint)number >= (uint)calls.Length)
                    return index;
                PerFrameCall entry = calls[number];
                // Compared as a reference: the engine's equality asks native code.
                if ((object)entry.target == null || entry.target.m_CachedPtr != slot->owner)
                    return index;
                calling = entry.target;
                pass->hiddenBegin = (IntPtr)(index + 1);
                entry.call();
            }
            return end;
        }
    }
}
