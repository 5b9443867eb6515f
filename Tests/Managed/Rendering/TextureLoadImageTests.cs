using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Texture2D.LoadImage: a PNG replaces the texture's size and pixels (the file's top row becomes
    // the last row GetPixels gives); bytes that are no image, and no bytes, leave the 8x8
    // placeholder, a red question mark on white, and still answer true, with one error line saying
    // the bytes were no image.
    [TestFixture]
    public class TextureLoadImageTests
    {
        [Test]
        public void APngReplacesTheSizeAndPixels()
        {
            // Top row: red, green, blue; bottom row: white, black, half-transparent grey.
            byte[] rgba = {
                255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                255, 255, 255, 255, 0, 0, 0, 255, 100, 100, 100, 50,
            };
            Texture2D texture = new Texture2D(16, 16);
            try
            {
                Assert.IsTrue(texture.LoadImage(PngWriter.Rgba(3, 2, rgba)));
                Assert.AreEqual(3, texture.width);
                Assert.AreEqual(2, texture.height);
                Assert.AreEqual(TextureFormat.ARGB32, texture.format);
                Color[] pixels = texture.GetPixels();
                Assert.AreEqual(6, pixels.Length);
                for (int i = 0; i < 6; ++i)
                {
                    // GetPixels starts at the bottom row, the file at the top one.
                    int file = ((1 - i / 3) * 3 + i % 3) * 4;
                    Assert.AreEqual(rgba[file] / 255f, pixels[i].r, 0.01f, "texel " + i);
                    Assert.AreEqual(rgba[file + 1] / 255f, pixels[i].g, 0.01f, "texel " + i);
                    Assert.AreEqual(rgba[file + 2] / 255f, pixels[i].b, 0.01f, "texel " + i);
                    Assert.AreEqual(rgba[file + 3] / 255f, pixels[i].a, 0.01f, "texel " + i);
                }
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void BytesThatAreNoImageLeaveTheQuestionMark()
        {
            foreach (byte[] bytes in new[] { Encoding.ASCII.GetBytes("no image at all"), null, new byte[0] })
            {
                Texture2D texture = new Texture2D(4, 4);
                var lines = new System.Collections.Generic.List<string>();
                Application.RegisterLogCallback((condition, stackTrace, type) => {
                    if (type == LogType.Error && condition.Contains("Texture2D.LoadImage"))
                        lines.Add(condition);
                });
                try
                {
                    Assert.IsFalse(texture.LoadImage(bytes), "no image is no success");
                    Assert.AreEqual(1, lines.Count);
                    StringAssert.Contains("the " + (bytes == null ? 0 : bytes.Length) + " bytes are neither a PNG nor a JPEG",
                        lines[0]);
                    Assert.AreEqual(8, texture.width);
                    Assert.AreEqual(8, texture.height);
                    Assert.AreEqual(TextureFormat.RGB24, texture.format);
                    Color[] pixels = texture.GetPixels();
                    // The bottom row: white, white, white, red, red, white, white, white.
                    for (int x = 0; x < 8; ++x)
                    {
                        bool red = x == 3 || x == 4;
                        Assert.AreEqual(1f, pixels[x].r, 0.01f);
                        Assert.AreEqual(red ? 0f : 1f, pixels[x].g, 0.01f, "texel " + x);
                        Assert.AreEqual(red ? 0f : 1f, pixels[x].b, 0.01f, "texel " + x);
                    }
                    // The third row from the bottom is all white (the gap under the dot).
                    for (int x = 0; x < 8; ++x)
                        Assert.AreEqual(1f, pixels[16 + x].g, 0.01f, "texel " + (16 + x));
                }
                finally
                {
                    Application.RegisterLogCallback(null);
                    OrvelEngine.Object.DestroyImmediate(texture);
                }
            }
        }
    }
}
