using System;
using System.Diagnostics;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;

// The test runner's probes this assembly uses, declared under the names the runner binds them by.
namespace OrvelEngineTests
{
    static class EngineProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFixedDeltaTime(float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyState(int code, bool down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetPreferencesStorePath(string path);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterScriptForType(Type type);
    }

    // The rendering runner's headless 64 x 48 device, its GUI shaders, the phone screen's reported
    // size and pixels read back (from the bottom left).
    static class RenderingProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartDevice();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReadPixel(int x, int y, out OrvelEngine.Color32 color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetCamera(OrvelEngine.Camera camera, bool orthographic, float size, float nearPlane, float farPlane,
            ref OrvelEngine.Rect viewport, int cullingMask, int eventMask, int clearFlags, ref OrvelEngine.Color background, float depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InstallGUIShaders();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetScreenSize(int width, int height);
    }

    // The platform's journal: the addresses opened since the last call, oldest first (emptied).
    static class PlatformJournalProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] TakeOpenedUrls();
    }

    // Fingers through the shell's 320 x 480-point view, and frames that first run the shell's input step.
    static class ShellInputProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Start();

        // phase: 0 began, 1 moved, 2 stationary, 3 ended.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Touch(int finger, int phase, float x, float y, int taps);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);
    }
}
