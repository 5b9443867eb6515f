using System;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // What a coroutine may yield besides null. The engine recognises these classes by name and
    // reads the seconds of WaitForSeconds from its first field.
    [StructLayout(LayoutKind.Sequential)]
    public class WaitInstruction
    {
    }

    // Resumes once the seconds have passed, never in the frame that yielded it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : WaitInstruction
    {
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    // Resumes after the next fixed step.
    public sealed class WaitForFixedUpdate : WaitInstruction
    {
    }

    // Resumes at the end of the frame, after rendering.
    public sealed class WaitForEndOfFrame : WaitInstruction
    {
    }
}
