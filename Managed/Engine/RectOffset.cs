using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // Four integer edge offsets (left, right, top, bottom) kept in an engine record. A RectOffset
    // either owns its record (made by Init in the public constructors, freed once by Cleanup from
    // the finaliser, on the main thread's release queue) or borrows one inside another object's
    // record (a GUI style's margins), holding that owner so the record outlives the wrapper; a
    // borrowed record is never freed here.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class RectOffset
    {
        [NonSerialized]
        internal IntPtr m_Ptr;
        private readonly object m_SourceStyle;

        public RectOffset()
        {
            Init();
        }

        // Engine code only: the address is another object's record and is trusted as such.
        internal RectOffset(object sourceStyle, IntPtr source)
        {
            m_SourceStyle = sourceStyle;
            m_Ptr = source;
        }

        public RectOffset(int left, int right, int top, int bottom)
        {
            Init();
            this.left = left;
            this.right = right;
            this.top = top;
            this.bottom = bottom;
        }

        ~RectOffset()
        {
            if (m_SourceStyle == null)
                Cleanup();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Init();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup();

        public extern int left
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int right
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int top
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int horizontal
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int vertical
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Grown by the offsets.
        public Rect Add(Rect rect)
        {
            Rect value;
            INTERNAL_CALL_Add(this, ref rect, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Add(RectOffset self, ref Rect rect, out Rect value);

        // Shrunk by the offsets.
        public Rect Remove(Rect rect)
        {
            Rect value;
            INTERNAL_CALL_Remove(this, ref rect, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Remove(RectOffset self, ref Rect rect, out Rect value);

        public override string ToString()
        {
            return TextFormat.Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", new object[] { left, right, top, bottom });
        }
    }
}
