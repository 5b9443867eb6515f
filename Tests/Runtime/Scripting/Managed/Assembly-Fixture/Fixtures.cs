// Script-side fixtures of the scripting host's tests.
using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace Fixtures
{
    public class BaseScript
    {
        public int OnlyInBase() { return 1; }
        public virtual int Overridden() { return 10; }
    }

    public class DerivedScript : BaseScript
    {
        public int Own() { return 3; }
        public override int Overridden() { return 20; }
        // The same name as an instance method with parameters and as a static method without.
        public int Both(int value) { return value; }
        public static int Both() { return 5; }
    }

    public class MyBehaviour : OrvelEngine.MonoBehaviour {}

    public class Calls
    {
        public static string Last = "";
        public int InstanceValue;

        public Calls() { InstanceValue = 7; }

        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        public static void TakeBool(bool value) { Last = "bool:" + value; }
        public static void TakeInt(int value) { Last = "int:" + value; }
        public static void TakeFloat(float value) { Last = "float:" + F(value); }
        public static void TakeString(string value) { Last = "string:" + (value == null ? "null" : value); }
        public static void TakeObject(object value) { Last = "object:" + (value == null ? "null" : value.GetType().Name); }
        public static void TakeArray(int[] value) { int sum = 0; foreach (int v in value) sum += v; Last = "array:" + value.Length + ":" + sum; }
        public static void TakeCalls(Calls value) { Last = "calls:" + (value == null ? "null" : value.InstanceValue.ToString()); }
        public static void TakeTen(bool a, int b, float c, string d, object e, int[] f, int g, int h, int i, int j)
        {
            Last = string.Join(",", new[] { a.ToString(), b.ToString(), F(c), d, e == null ? "null" : e.GetType().Name,
                f.Length.ToString(), g.ToString(), h.ToString(), i.ToString(), j.ToString() });
        }

        public static bool ReturnTrue() { return true; }
        public static bool ReturnFalse() { return false; }
        public static bool ThrowBool() { throw new InvalidOperationException("bool failed"); }
        public static void Throw() { throw new InvalidOperationException("boom"); }
        public static void ThrowPreset(string message, string trace) { throw new OrvelEngine.PresetTraceException(message, trace); }
        public int GetInstanceValue() { return InstanceValue; }

        // Kept out of line, so the loop below pays for a real managed call.
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Empty() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int Add(int a, int b);

        public static int AddLoop(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
                sum = Add(sum, 1);
            return sum;
        }

        public static int EmptyLoop(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; ++i)
            {
                Empty();
                sum += 1;
            }
            return sum;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void NativeRaise(int kind, string message);

        // "type|message" of what the native call raised, or "none".
        public static string CatchNative(int kind, string message)
        {
            try
            {
                NativeRaise(kind, message);
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
        }
    }

    // A managed holder of one native value (its address in the first field).
    public class ValueHolder
    {
        private IntPtr m_Ptr;
        public IntPtr Pointer { get { return m_Ptr; } }
    }

    public class NoDefaultConstructor
    {
        public int Value = 1;
        public NoDefaultConstructor(int value) { Value = value; }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor() { throw new InvalidOperationException("constructor failed"); }
    }
}

namespace Fixtures
{
    // Rect offsets that are made and dropped at once, then collected with their finalisers run
    // (on the runtime's finaliser thread).
    public static class RectOffsets
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static void Make(int count)
        {
            for (int i = 0; i < count; ++i)
                new OrvelEngine.RectOffset();
        }

        public static void MakeGarbageAndCollect(int count)
        {
            Make(count);
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }
    }
}
