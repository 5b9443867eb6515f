using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // A running coroutine, as StartCoroutine returns it. Yielding it waits for it to finish.
    // Only the engine makes one: it writes the native record's address into the field.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : WaitInstruction
    {
        internal IntPtr m_Ptr;

        private Coroutine()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
