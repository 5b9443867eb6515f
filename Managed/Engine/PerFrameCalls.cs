using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // One script node's per-frame call: the instance, and the call of its script's method, which
    // takes the instance as its argument (the engine reads the pair as two references, the
    // instance first). Every instance of a class shares its class's call.
    internal struct PerFrameCall
    {
        public Object target;
        public Action<Object> call;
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

        // A method's call with the instance as its argument: an Action<T> for the method's class
        // T, seen as an Action<Object> so that one loop calls every class's. Only an instance of
        // T is ever handed to it: BindPerFrameCall pairs them.
        [StructLayout(LayoutKind.Explicit)]
        private struct OpenCall
        {
            [FieldOffset(0)] public Delegate typed;
            [FieldOffset(0)] public Action<Object> call;
        }

        private struct PerFrameMethod
        {
            public Type owner;
            public Action<Object> call;
        }

        // The methods given a number by MakePerFrameMethod, from 1; kept for the domain's life.
        private static readonly List<PerFrameMethod> s_PerFrameMethods =
            new List<PerFrameMethod> { new PerFrameMethod() };

        // The number of the per-frame call of the method, or 0 when the runtime will not bind it
        // as one that takes its instance and returns nothing (a method that is static, takes
        // parameters or returns a value). Asked once per script class and method.
        internal static int MakePerFrameMethod(MethodInfo method)
        {
            Type owner = method.DeclaringType;
            if (method.IsStatic || owner == null || owner.ContainsGenericParameters)
                return 0;
            OpenCall open = new OpenCall();
            open.typed = Delegate.CreateDelegate(typeof(Action<>).MakeGenericType(owner), null, method, false);
            if (open.typed == null)
                return 0;
            s_PerFrameMethods.Add(new PerFrameMethod { owner = owner, call = open.call });
            return s_PerFrameMethods.Count - 1;
        }

        // Puts the call of the method (a number from MakePerFrameMethod) on the target at the
        // number (no call when the target is not of the method's class), in the array or, when
        // there is none yet or the number lies beyond it, in a larger copy; returns the array
        // that holds it.
        internal static PerFrameCall[] BindPerFrameCall(PerFrameCall[] calls, int number, Object target, int method)
        {
            if (calls == null || number >= calls.Length)
            {
                int length = calls == null ? 256 : calls.Length * 2;
                while (length <= number)
                    length *= 2;
                Array.Resize(ref calls, length);
            }
            bool fits = method > 0 && method < s_PerFrameMethods.Count && (object)target != null &&
                s_PerFrameMethods[method].owner.IsInstanceOfType(target);
            calls[number].target = fits ? target : null;
            calls[number].call = fits ? s_PerFrameMethods[method].call : null;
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
            for (int at = index; at < end; ++at)
            {
                BehaviourCall* slot = pass->slots + at;
                if (slot->node == IntPtr.Zero)
                    continue;
                int number = slot->batchCall;
                if ((uint)number >= (uint)calls.Length)
                    return index = at;
                Object target = calls[number].target;
                // Compared as a reference (the engine's equality asks native code), and the
                // pointers as pointers (the runtime calls the IntPtr operator).
                if ((object)target == null || (void*)target.m_CachedPtr != (void*)slot->owner)
                    return index = at;
                index = at;
                calling = target;
                pass->hiddenBegin = (IntPtr)(at + 1);
                calls[number].call(target);
            }
            return end;
        }
    }
}
