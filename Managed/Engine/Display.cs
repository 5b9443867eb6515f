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
            get
            {
                int width, height;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int renderingHeight
        {
            get
            {
                int width, height;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public int systemWidth
        {
            get
            {
                int width, height;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int systemHeight
        {
            get
            {
                int width, height;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return color;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color, depth;
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return depth;
            }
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
