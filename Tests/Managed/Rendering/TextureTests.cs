using System;
using System.Reflection;
using System.Runtime.Serialization;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Textures made from script: creation and its refusals, size and format, and the pixel reads
    // with every check made before an array is allocated.
    [TestFixture]
    public class TextureTests
    {
        const string kInvalidParameters = "Failed to create texture because of invalid parameters.";

        static int LiveTextureCount()
        {
            return Resources.FindObjectsOfTypeAll(typeof(Texture2D)).Length;
        }

        [Test]
        public void ANewTextureIsArgb32MipMappedGammaAndBlack()
        {
            Texture2D texture = new Texture2D(4, 4);
            try
            {
                Assert.AreEqual(4, texture.width);
                Assert.AreEqual(4, texture.height);
                Assert.AreEqual(TextureFormat.ARGB32, texture.format);
                Assert.IsTrue(RenderingProbe.TextureHasMipChain(texture));
                Assert.AreEqual(1, RenderingProbe.TextureColorSpace(texture));
                Color[] pixels = texture.GetPixels();
                Assert.AreEqual(16, pixels.Length);
                foreach (Color pixel in pixels)
                    Assert.IsTrue(pixel.r == 0f && pixel.g == 0f && pixel.b == 0f && pixel.a == 0f, pixel.ToString());

                Texture2D linear = new Texture2D(8, 2, TextureFormat.RGB24, false, true);
                Assert.AreEqual(TextureFormat.RGB24, linear.format);
                Assert.IsFalse(RenderingProbe.TextureHasMipChain(linear));
                Assert.AreEqual(0, RenderingProbe.TextureColorSpace(linear));
                OrvelEngine.Object.DestroyImmediate(linear);
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(texture);
            }
        }

        [TestCase(-1, 4, TextureFormat.ARGB32)]
        [TestCase(4, -1, TextureFormat.ARGB32)]
        [TestCase(10001, 4, TextureFormat.ARGB32)]
        [TestCase(20000, 4, TextureFormat.RGB24)]
        [TestCase(4, 4, (TextureFormat)99)]
        public void ParametersTheTextureRefusesRaiseAndLeaveNoObject(int width, int height, TextureFormat format)
        {
            int before = LiveTextureCount();
            OrvelException thrown = Assert.Throws<OrvelException>(() => new Texture2D(width, height, format, true));
            Assert.AreEqual(kInvalidParameters, thrown.Message);
            Assert.AreEqual(before, LiveTextureCount());
        }

        // A GL name is 32 bits: a wider native handle is refused, not cut to its low half.
        [TestCase(0x100000001L, false)]
        [TestCase(-1L, false)]
        [TestCase(0L, true)]
        public void ANativeHandleMustFitAGLName(long handle, bool accepted)
        {
            if (IntPtr.Size < 8 && !accepted)
                Assert.Ignore("pointers are 32 bits here");
            MethodInfo create = typeof(Texture2D).GetMethod("Internal_Create", BindingFlags.NonPublic | BindingFlags.Static);
            Texture2D texture = (Texture2D)FormatterServices.GetUninitializedObject(typeof(Texture2D));
            int before = LiveTextureCount();
            object[] arguments = { texture, 4, 4, TextureFormat.ARGB32, false, false, new IntPtr(handle) };
            if (accepted)
            {
                create.Invoke(null, arguments);
                Assert.AreEqual(4, texture.width);
                OrvelEngine.Object.DestroyImmediate(texture);
                return;
            }
            TargetInvocationException thrown = Assert.Throws<TargetInvocationException>(() => create.Invoke(null, arguments));
            Assert.IsInstanceOf<OrvelException>(thrown.InnerException);
            Assert.AreEqual(kInvalidParameters, thrown.InnerException.Message);
            Assert.AreEqual(before, LiveTextureCount());
            Assert.Throws<NullReferenceException>(() => { int unused = texture.width; });
        }

        // Level sizes shift by the level's low five bits and never drop below 1.
        [TestCase(64, 32, 0, 2048)]
        [TestCase(64, 32, 5, 2)]
        [TestCase(64, 32, 6, 1)]
        [TestCase(4, 4, 2, 1)]
        public void AWholeLevelIsReadAtItsSize(int width, int height, int level, int expected)
        {
            Texture2D texture = new Texture2D(width, height);
            Assert.AreEqual(expected, texture.GetPixels(level).Length);
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        [TestCase(-1, 0, 4, 4, 0)]
        [TestCase(0, 0, 65536, 65536, 0)]
        [TestCase(3, 3, 2, 2, 0)]
        [TestCase(0, -2, 1, 1, 0)]
        [TestCase(0, 0, -4, 4, 0)]
        [TestCase(1, 1, 2, 2, 1)]
        [TestCase(2147483647, 0, 2, 1, 0)]
        public void ABlockOutsideItsLevelRaisesNamingTheValues(int x, int y, int w, int h, int level)
        {
            Texture2D texture = new Texture2D(4, 4);
            ArgumentException thrown = Assert.Throws<ArgumentException>(() => texture.GetPixels(x, y, w, h, level));
            StringAssert.Contains("x " + x + ", y " + y + ", width " + w + ", height " + h, thrown.Message);
            StringAssert.Contains("4x4", thrown.Message);
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        [TestCase(31)]
        [TestCase(3)]
        [TestCase(-1)]
        public void ALevelOutsideTheChainLogsAndGivesAnEmptyArray(int level)
        {
            Texture2D texture = new Texture2D(4, 4);
            using (LogRecorder log = new LogRecorder())
            {
                Color[] pixels = texture.GetPixels(0, 0, 1, 1, level);
                Assert.IsNotNull(pixels);
                Assert.AreEqual(0, pixels.Length);
                Assert.IsTrue(log.Has("Invalid mip level", LogType.Error));
            }
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        static void Near(Color expected, Color actual)
        {
            const float tolerance = 0.5f / 255f;
            Assert.IsTrue(Math.Abs(expected.r - actual.r) <= tolerance && Math.Abs(expected.g - actual.g) <= tolerance &&
                Math.Abs(expected.b - actual.b) <= tolerance && Math.Abs(expected.a - actual.a) <= tolerance,
                "expected " + expected + ", got " + actual);
        }

        // Blocks count from their own corner, row by row, in the level asked for.
        [Test]
        public void PixelsComeFromTheBlockAndLevelAsked()
        {
            Texture2D texture = new Texture2D(8, 4);
            Color32 orange = new Color32(255, 128, 0, 64);
            Color32 blue = new Color32(0, 0, 255, 255);
            Assert.IsTrue(RenderingProbe.WriteTexel(texture, 0, 5, 2, ref orange));
            Assert.IsTrue(RenderingProbe.WriteTexel(texture, 1, 2, 1, ref blue));
            Color expectedOrange = new Color(1f, 128f / 255f, 0f, 64f / 255f);
            Color expectedBlue = new Color(0f, 0f, 1f, 1f);
            Near(expectedOrange, texture.GetPixels(5, 2, 1, 1, 0)[0]);
            Color[] block = texture.GetPixels(4, 1, 2, 2, 0);
            Near(expectedOrange, block[3]);
            Near(new Color(0f, 0f, 0f, 0f), block[2]);
            Near(expectedOrange, texture.GetPixels()[5 + 2 * 8]);
            Near(expectedBlue, texture.GetPixels(1)[2 + 1 * 4]);
            Near(expectedBlue, texture.GetPixels(2, 1, 1, 1, 1)[0]);
            Near(new Color(0f, 0f, 0f, 0f), texture.GetPixels(1, 2, 1, 1, 0)[0]);
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void BlocksInsideTheLevelAreRead()
        {
            Texture2D texture = new Texture2D(4, 4);
            Assert.AreEqual(4, texture.GetPixels(0, 0, 2, 2, 1).Length);
            Assert.AreEqual(6, texture.GetPixels(1, 1, 3, 2, 0).Length);
            Assert.AreEqual(0, texture.GetPixels(4, 4, 0, 0, 0).Length);
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void AnUnreadableTextureRaisesBeforeAnythingElse()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.name = "Locked";
            Assert.IsTrue(RenderingProbe.MarkTextureUnreadable(texture));
            // Even a block that would be refused or would be huge: the readable check comes first.
            foreach (int size in new[] { 1, 65536 })
            {
                OrvelException thrown = Assert.Throws<OrvelException>(() => texture.GetPixels(0, 0, size, size, 0));
                StringAssert.StartsWith("Texture 'Locked' is not readable, the texture memory can not be accessed from scripts.",
                    thrown.Message);
            }
            OrvelEngine.Object.DestroyImmediate(texture);
        }

        [Test]
        public void ADestroyedTextureRaisesTheNullReference()
        {
            Texture2D texture = new Texture2D(2, 2);
            OrvelEngine.Object.DestroyImmediate(texture);
            Assert.Throws<NullReferenceException>(() => { int unused = texture.width; });
            Assert.Throws<NullReferenceException>(() => { TextureFormat unused = texture.format; });
            Assert.Throws<NullReferenceException>(() => texture.GetPixels());
        }
    }
}
