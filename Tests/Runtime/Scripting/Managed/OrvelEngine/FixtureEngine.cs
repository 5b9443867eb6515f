// A small stand-in for the engine API assembly, with just what the scripting host's own tests
// need: the wrapper root and a few engine classes, the engine exception, and the stack-trace and
// unhandled-exception entry points the host calls. Its behaviour is chosen to be observable.
using System;
using System.Diagnostics;
using System.Globalization;
using System.Text;

namespace OrvelEngine
{
    public class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }
        public IntPtr CachedPointer { get { return m_CachedPtr; } }
    }

    public class Component : Object {}
    public class Behaviour : Component {}
    public class MonoBehaviour : Behaviour {}
    public class ScriptableObject : Object {}
    public class GameObject : Object {}
    public class Transform : Component {}

    // The yield instructions and holders the coroutine machinery recognises by name, and the
    // reflection fallback of calls by name.
    public class WaitInstruction {}
    public sealed class WaitForSeconds : WaitInstruction
    {
        internal float m_Seconds;
        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }
    public sealed class Coroutine : WaitInstruction
    {
        internal IntPtr m_Ptr;
        public IntPtr Pointer { get { return m_Ptr; } }
    }
    public class AsyncOperation : WaitInstruction
    {
        internal IntPtr m_Ptr;
        public IntPtr Pointer { get { return m_Ptr; } }
    }
    public static class SetupCoroutine
    {
        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = variable == null ? null : new object[] { variable };
            return behaviour.GetType().InvokeMember(name, (System.Reflection.BindingFlags)0x134, null, behaviour, arguments,
                null, null, null);
        }
    }

    // An engine-record holder like the engine API's: the record's address first, made by the real
    // Init and released by the real Cleanup from the finaliser.
    public sealed class RectOffset
    {
        internal IntPtr m_Ptr;
        public RectOffset() { Init(); }
        ~RectOffset() { Cleanup(); }
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Init();
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public class OrvelException : Exception
    {
        public OrvelException(string message) : base(message) {}
    }

    // An exception that carries the trace text the stack-trace utility reports for it.
    public class PresetTraceException : Exception
    {
        public readonly string PresetTrace;
        public PresetTraceException(string message, string trace) : base(message) { PresetTrace = trace; }
    }

    public static class StackTraceUtility
    {
        public static string ProjectFolder = "";
        public static int PostprocessCalls;

        internal static void SetProjectFolder(string folder) { ProjectFolder = folder; }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            Exception e = (Exception)exceptiono;
            if (e.Message == "fail while extracting")
                throw new ArgumentOutOfRangeException("extract");
            message = e.GetType().Name + ": " + e.Message;
            PresetTraceException preset = e as PresetTraceException;
            if (preset != null)
            {
                stackTrace = preset.PresetTrace;
                return;
            }
            var text = new StringBuilder();
            foreach (StackFrame frame in new StackTrace(e, true).GetFrames() ?? new StackFrame[0])
            {
                var method = frame.GetMethod();
                text.Append(method.DeclaringType.FullName).Append(":").Append(method.Name).Append(" ()");
                if (frame.GetFileName() != null)
                    text.Append(" (at ").Append(frame.GetFileName()).Append(":")
                        .Append(frame.GetFileLineNumber().ToString(CultureInfo.InvariantCulture)).Append(")");
                text.Append("\n");
            }
            stackTrace = text.ToString();
        }

        // Drops the lines that name the engine's own machinery (here: lines containing "Internal.").
        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            PostprocessCalls++;
            if (!stripEngineInternalInformation)
                return oldString;
            var kept = new StringBuilder();
            foreach (string line in oldString.Split('\n'))
                if (line.Length > 0 && line.IndexOf("Internal.", StringComparison.Ordinal) < 0)
                    kept.Append(line).Append("\n");
            return kept.ToString();
        }
    }

    public static class UnhandledExceptionHandler
    {
        public static int Registrations;
        private static void RegisterUECatcher() { Registrations++; }
    }
}
