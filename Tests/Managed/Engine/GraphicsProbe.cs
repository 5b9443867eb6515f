using System.Runtime.CompilerServices;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The headless 64 x 48 OpenGL ES 2.0 surface the tests draw on, through calls the test runner
    // registers for the tests alone.
    static class GraphicsProbe
    {
        // True once the context and the engine's device are up (made on the first call).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartHeadlessDevice();

        // A material of a shader parsed from its source text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material NewShaderMaterial(string source);

        // A 2 x 2 point-sampled checker: texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture NewCheckerTexture();

        // An orthographic camera of that half height at (0, 0, -10) looking along +z, clearing to
        // the colour.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject NewOrthographicCamera(float size, ref Color background);

        // The frame's rendering: visibility changes, pending renderers, every camera.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RenderFrame();

        // 0xRRGGBBAA; -1 outside the surface.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long ReadPixel(int x, int y);

        // The renderer's material list length (script members see only its first slot).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MaterialSlotCount(Renderer renderer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMaterialSlotCount(Renderer renderer, int count);

        // The first mesh stored in the serialized file at the absolute path, or null.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Mesh LoadStoredMesh(string path);

        public static Color32 Pixel(int x, int y)
        {
            long p = ReadPixel(x, y);
            return new Color32((byte)(p >> 24), (byte)(p >> 16), (byte)(p >> 8), (byte)p);
        }
    }
}
