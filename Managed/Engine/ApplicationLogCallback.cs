using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    public delegate void LogCallback(string condition, string stackTrace, LogType type);

    // The log callback of Application: the engine hands every log entry to the registered
    // handler through CallLogCallback.
    public sealed partial class Application
    {
        private static volatile LogCallback s_LogCallback;

        // Entries logged on the main thread only.
        public static void RegisterLogCallback(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, false);
        }

        // Entries logged on any thread: the handler must be safe to run on several threads.
        public static void RegisterLogCallbackThreaded(LogCallback handler)
        {
            s_LogCallback = handler;
            SetLogCallbackDefined(handler != null, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetLogCallbackDefined(bool defined, bool threaded);

        // Called by the engine for each forwarded entry.
        private static void CallLogCallback(string logString, string stackTrace, LogType type)
        {
            LogCallback handler = s_LogCallback;
            if (handler != null)
                handler(logString, stackTrace, type);
        }
    }
}
