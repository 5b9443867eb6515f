using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // A handle on a native animation event record: the one an event function receives while it
    // runs (detached afterwards), or one this object owns and frees when it is finalised.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal IntPtr m_Ptr;
        private int m_OwnsRecord;

        ~AnimationEvent()
        {
            if (m_OwnsRecord != 0)
                Destroy();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Destroy();
    }
}
