using System;
using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Ends the process on an unhandled managed exception of the main thread. The engine
    // registers it right after it loads the assemblies.
    internal sealed class UnhandledExceptionHandler
    {
        private UnhandledExceptionHandler()
        {
        }

        private static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        // On the main thread the process ends at once; on any other thread nothing happens and
        // the runtime's own handling continues.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void HandleUnhandledException(object sender, object args);
    }
}
