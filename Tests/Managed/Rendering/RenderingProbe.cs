using System;
using System.Runtime.CompilerServices;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Calls the rendering runner registers for these tests: the headless 64x48 device, a frame of
    // the first-frame scene fixture, pixels read back, what scripts only read of a camera, and
    // screens connected to the display manager.
    static class RenderingProbe
    {
        // Opens the device (once) inside an open frame; false without a headless context.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartDevice();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RenderFrame();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReadPixel(int x, int y, out Color32 color);

        // A full-target green quad at clip depth z, drawn with the depth test "less".
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawDepthQuad(float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCamera(Camera camera, bool orthographic, float size, float nearPlane, float farPlane,
            ref Rect viewport, int cullingMask, int eventMask, int clearFlags, ref Color background, float depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTag(GameObject gameObject, int tag);

        // One texel of an ARGB32 texture's memory copy at a mip level.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool WriteTexel(Texture2D texture, int level, int x, int y, ref Color32 color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MarkTextureUnreadable(Texture2D texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsTextureReadable(Texture2D texture);

        // 1 gamma, 0 linear.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int TextureColorSpace(Texture2D texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool TextureHasMipChain(Texture2D texture);

        // A new external screen of that many pixels (scale 1); its native handle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr ConnectScreen(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DisconnectScreen(IntPtr screen);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr ScreenColorBuffer(IntPtr screen);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr ScreenDepthBuffer(IntPtr screen);

        // The rendering width the screen was last asked for (-1 when none).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float RequestedRenderingWidth(IntPtr screen);

        // The GUI's built-in shaders, made in memory (the runner has no built-in resource file).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InstallGUIShaders();

        // What the phone's screen reports (the shell starts it at 640 x 960).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenSize(int width, int height);

        // Draws one minus the source into the destination (null: the back buffer).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvertInto(RenderTexture source, RenderTexture destination);

        // The number of image filters in the camera's opaque (true) or final (false) array.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int CountImageFilters(Camera camera, bool opaque);

        // A perspective camera over the whole target that clears it to black before anything else.
        public static GameObject BlackCamera(string name)
        {
            GameObject holder = new GameObject(name);
            Camera camera = holder.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            SetCamera(camera, false, 5f, 0.3f, 1000f, ref full, -1, -1, 2, ref black, 0f);
            return holder;
        }

        public static Color32 Pixel(int x, int y)
        {
            Color32 color;
            ReadPixel(x, y, out color);
            return color;
        }

        public static bool Near(Color32 actual, int r, int g, int b)
        {
            return Math.Abs(actual.r - r) <= 2 && Math.Abs(actual.g - g) <= 2 && Math.Abs(actual.b - b) <= 2;
        }

        public static string Describe(Color32 c)
        {
            return "(" + c.r + ", " + c.g + ", " + c.b + ", " + c.a + ")";
        }
    }

    // The runner's engine probes these tests use (registered under this class's name).
    static class EngineProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterScriptForType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int PendingMainThreadReleases();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void MakeDynamicFont(Font font, int fontSize);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DefineLayer(int layer, string layerName);
    }
}
