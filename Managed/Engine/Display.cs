using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // A colour or depth buffer of a display. The engine writes the buffer's native handle into
    // the second field, found by its name, so the handle keeps its full pointer width.
    [StructLayout(LayoutKind.Sequential)]
    public struct RenderBuffer
    {
        internal int m_RenderTextureInstanceID;
        internal IntPtr m_BufferPtr;

        public IntPtr GetNativeRenderBufferPtr()
        {
            return m_BufferPtr;
        }
    }

    // A screen the engine can draw to. The engine refreshes the list through RecreateDisplays
    // whenever a screen connects or goes; until then it holds one placeholder with no native
    // display, whose queries answer zeros (with a logged error) like any handle that does not
    // name a connected display.
    public sealed class Display
    {
        internal IntPtr nativeDisplay;

        internal Display()
        {
            nativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        public static Display[] displays = new Display[] { new Display() };

        private static Display s_MainDisplay = new Display();

        public static Display main
        {
            get { return s_MainDisplay; }
        }

        public int renderingWidth
        {
            get { return RenderingExtent(false); }
        }

        public int renderingHeight
        {
            get { return RenderingExtent(true); }
        }

        public int systemWidth
        {
            get { return SystemExtent(false); }
        }

        public int systemHeight
        {
            get { return SystemExtent(true); }
        }

        public RenderBuffer colorBuffer
        {
            get { return RenderingBuffer(false); }
        }

        public RenderBuffer depthBuffer
        {
            get { return RenderingBuffer(true); }
        }

        private int RenderingExtent(bool height)
        {
            int w, h;
            GetRenderingExtImpl(nativeDisplay, out w, out h);
            return height ? h : w;
        }

        private int SystemExtent(bool height)
        {
            int w, h;
            GetSystemExtImpl(nativeDisplay, out w, out h);
            return height ? h : w;
        }

        private RenderBuffer RenderingBuffer(bool depth)
        {
            RenderBuffer colorBuffer, depthBuffer;
            GetRenderingBuffersImpl(nativeDisplay, out colorBuffer, out depthBuffer);
            return depth ? depthBuffer : colorBuffer;
        }

        // Sizes of 0 or below are refused with a logged error.
        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

        // Called by the engine with the native handles of the connected screens.
        private static void RecreateDisplays(IntPtr[] nativeDisplay)
        {
            int count = nativeDisplay != null ? nativeDisplay.Length : 0;
            Display[] list = new Display[count];
            for (int i = 0; i < count; ++i)
                list[i] = new Display(nativeDisplay[i]);
            displays = list;
            s_MainDisplay = count > 0 ? list[0] : new Display();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color, out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);
    }
}
