using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Script logging into the engine's log. Callable from any thread attached to the runtime.
    public sealed class Debug
    {
        // Logged in place of a null message by Log and the one-argument LogError.
        internal const string kNullMessageText = "Null";

        private Debug()
        {
        }

        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : kNullMessageText, null);
        }

        // A null message raises a null-reference error before anything is logged.
        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message != null ? message.ToString() : kNullMessageText, null);
        }

        // The entry records the context object's instance ID. A null message raises a
        // null-reference error before anything is logged.
        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        // Level 0 plain log, 1 warning, anything else an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_Log(int level, string msg, Object obj);

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            DrawLine(start, end, color, 0.0f);
        }

        // Debug lines are not drawn in the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        // No effect in the player.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();
    }
}
