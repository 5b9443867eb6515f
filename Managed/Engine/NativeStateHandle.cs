using System;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // The managed handle of a native record that is not an engine object (an animation state).
    // The engine writes the record's address and makes the handle without running a constructor;
    // it sets the address to zero when the record goes, and from then on the handle compares
    // equal to null. Scripts never make one.
    [StructLayout(LayoutKind.Sequential)]
    public class NativeStateHandle
    {
        internal IntPtr m_Ptr;

        public NativeStateHandle()
        {
        }

        private static bool IsGone(NativeStateHandle handle)
        {
            return (object)handle == null || handle.m_Ptr == IntPtr.Zero;
        }

        public static bool operator ==(NativeStateHandle lhs, NativeStateHandle rhs)
        {
            bool lhsNull = (object)lhs == null;
            bool rhsNull = (object)rhs == null;
            if (lhsNull && rhsNull)
                return true;
            if (lhsNull)
                return rhs.m_Ptr == IntPtr.Zero;
            if (rhsNull)
                return lhs.m_Ptr == IntPtr.Zero;
            return lhs.m_Ptr == rhs.m_Ptr;
        }

        public static bool operator !=(NativeStateHandle lhs, NativeStateHandle rhs)
        {
            return !(lhs == rhs);
        }

        public static implicit operator bool(NativeStateHandle handle)
        {
            return !IsGone(handle);
        }

        public override bool Equals(object other)
        {
            return (other as NativeStateHandle) == this;
        }

        public override int GetHashCode()
        {
            return unchecked((int)m_Ptr.ToInt64());
        }
    }
}
