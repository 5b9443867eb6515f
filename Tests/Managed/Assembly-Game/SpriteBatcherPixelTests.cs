using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    // Batched sprites on real frames over the 64 × 48 surface (pixel (32 + x, 24 + y) is world
    // (x, y)): one skinned mesh, one draw call, each quad carried by its own transform.
    [TestFixture]
    public class SpriteBatcherPixelTests : BatcherFixture
    {
        static readonly Color32 kBlack = SpritePixelTests.kBlack;
        static readonly Color32 kRed = new Color32(255, 0, 0, 255);
        static readonly Color32 kGreen = SpritePixelTests.kGreen;
        static readonly Color32 kBlue = new Color32(0, 0, 255, 255);

        static void AssertPixel(Color32 expected, int x, int y) { SpritePixelTests.AssertPixel(expected, x, y); }

        SpriteBatcher b;
        StaticSprite red, green, blue;

        protected override void SetUpScene()
        {
            b = Batcher();
            b.transform.position = new Vector3(5, -3, 2);   // the batcher's own place moves nothing
            b.Initialize();
            red = Sprite(b, "red", new Vector3(-16, 0, 0), 0, 0, 1);
            green = Sprite(b, "green", new Vector3(0, 0, 0), 1, 1, 1);
            blue = Sprite(b, "blue", new Vector3(16, 0, 0), 2, 0, 0);
            b.FlushChanges();
        }

        [Test]
        public void ThreeSpritesDrawInOneCallEachAtItsOwnPlace()
        {
            GraphicsProbe.RenderFrame();
            Assert.AreEqual(1, GraphicsProbe.LastFrameDrawCalls());
            AssertPixel(kRed, 16, 24);
            AssertPixel(kGreen, 32, 24);
            AssertPixel(kBlue, 48, 24);
            // Each quad is 8 × 8: pixels 28..35 around the green one's centre.
            AssertPixel(kGreen, 28, 20);
            AssertPixel(kGreen, 35, 27);
            AssertPixel(kBlack, 27, 24);
            AssertPixel(kBlack, 36, 24);
            AssertPixel(kBlack, 24, 24);
            AssertPixel(kBlack, 40, 24);
        }

        [Test]
        public void MovingATransformMovesItsQuadWithoutSendingVertices()
        {
            GraphicsProbe.RenderFrame();
            b.uploads.Reset();
            green.transform.position = new Vector3(0, 12, 0);
            red.transform.rotation = Quaternion.Euler(0, 0, 45);
            b.FlushChanges();
            Assert.AreEqual(0, b.uploads.bytes, "no array is sent for a moved sprite");
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 32, 36);
            AssertPixel(kBlack, 32, 24);
            // The turned square reaches its corners' old x along the axes: 4·√2 ≈ 5.6 from its centre.
            AssertPixel(kRed, 16, 28);
            AssertPixel(kBlack, 12, 20);
            AssertPixel(kBlue, 48, 24);
        }

        [Test]
        public void HiddenAndReleasedSlotsDrawNothing()
        {
            green.Hide(true);
            b.UnregisterSprite(blue);
            b.FlushChanges();
            GraphicsProbe.RenderFrame();
            AssertPixel(kRed, 16, 24);
            AssertPixel(kBlack, 32, 24);
            AssertPixel(kBlack, 48, 24);

            green.Hide(false);
            b.FlushChanges();
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 32, 24);
        }

        [Test]
        public void DrawLayersDecideWhichQuadCovers()
        {
            // Red over green's place, under it by layer, then brought to the front.
            red.transform.position = Vector3.zero;
            b.FlushChanges();
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 32, 24);
            b.BringToFront((SpriteBatchedMesh)red.Geometry);
            b.FlushChanges();
            GraphicsProbe.RenderFrame();
            AssertPixel(kRed, 32, 24);
        }
    }
}
