using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The headless 64 x 48 surface, through the calls the test runner registers for the tests.
    static class GraphicsProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool StartHeadlessDevice();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material NewShaderMaterial(string source);

        // A 2 x 2 point-sampled checker: texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture NewCheckerTexture();

        // A point-sampled texture of width x height RGBA bytes, the bottom row first; null when the
        // array has another length.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture NewPaintedTexture(int width, int height, byte[] rgba);

        // An orthographic camera of that half height at (0, 0, -10) looking along +z.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject NewOrthographicCamera(float size, ref Color background);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RenderFrame();

        // The first object of the named class in the serialized file at the absolute path.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadStoredAsset(string path, string className);

        // Draw calls of the last RenderFrame.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int LastFrameDrawCalls();

        // 0xRRGGBBAA; -1 outside the surface.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern long ReadPixel(int x, int y);

        public static Color32 Pixel(int x, int y)
        {
            long p = ReadPixel(x, y);
            return new Color32((byte)(p >> 24), (byte)(p >> 16), (byte)(p >> 8), (byte)p);
        }
    }

    // The objects a test made, destroyed after it.
    public abstract class MadeObjectsFixture
    {
        protected readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
            made.Clear();
        }
    }

    // An orthographic camera of half height 24 over the 64 x 48 headless surface (1 unit = 1 pixel,
    // the world origin at pixel (32, 24)), and the objects a test made, destroyed after it.
    public abstract class HeadlessCameraFixture : MadeObjectsFixture
    {
        protected Camera cam;

        [SetUp]
        public void MakeCamera()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color background = new Color(0, 0, 0, 1);
            GameObject go = GraphicsProbe.NewOrthographicCamera(24, ref background);
            made.Add(go);
            cam = go.GetComponent<Camera>();
        }
    }
}
