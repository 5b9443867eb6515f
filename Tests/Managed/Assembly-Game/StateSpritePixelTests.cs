using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A script that plays its object's first state when it starts.
    public class PlaysFirstStateOnStart : MonoBehaviour
    {
        public void Start()
        {
            GetComponent<StateSprite>().PlayAnimationIndex(0);
        }
    }

    // Animated sprites on the headless surface under stepped time: a 16 × 16 quad at the origin
    // (pixels 24..39 by 16..31) over the 2 × 2 colour-coded checker atlas.
    [TestFixture]
    public class StateSpritePixelTests : HeadlessCameraFixture
    {
        static readonly Color32 kRed = new Color32(255, 0, 0, 255);
        static readonly Color32 kGreen = new Color32(0, 255, 0, 255);
        static readonly Color32 kBlue = new Color32(0, 0, 255, 255);
        static readonly Color32 kWhite = new Color32(255, 255, 255, 255);

        Material material;
        Texture atlas;

        [SetUp]
        public void MakeAtlas()
        {
            // The runner may call this before the fixture's own set-up: the shader needs the device.
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
            atlas = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = atlas;
            // The first frame makes the engine's frame managers, which the updater's coroutine needs.
            EngineProbe.RunFrames(1, 0.01f);
        }

        [TearDown]
        public void DestroyAtlas()
        {
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(atlas);
        }

        [Test]
        public void AStateSpriteShowsCellIAtFrameI()
        {
            StateSprite s = StateSprite.Create("cells", Vector3.zero);
            made.Add(s.gameObject);
            s.SetSizeAndMaterial(16, 16, material);
            s.Start();
            GraphicsProbe.RenderFrame();
            // Cells across rows from the top: blue, white, then red, green.
            var cells = new FrameAnimation();
            cells.BuildUVAnim(new Vector2(0f, 0.5f), new Vector2(0.5f, 0.5f), 2, 2, 4);
            cells.frameRate = 10f;
            cells.loopCycles = -1;
            cells.index = 0;
            s.AddAnimation(cells);
            s.PlayAnimationIndex(0);
            Color32[] expected = { kBlue, kWhite, kRed, kGreen, kBlue };
            for (int i = 0; i < expected.Length; ++i)
            {
                if (i > 0)
                    EngineProbe.RunFrames(1, 0.101f);
                GraphicsProbe.RenderFrame();
                SpritePixelTests.AssertPixel(expected[i], 32, 24);
                SpritePixelTests.AssertPixel(expected[i], 25, 17);
                SpritePixelTests.AssertPixel(expected[i], 38, 30);
            }
        }

        // Captures at 0, 0.5 and 1.0 s of stepped time after a script started a 2 fps state.
        [Test]
        public void AScriptStartedStateShowsItsCellsAtTheCaptureTimes()
        {
            StateSprite s = StateSprite.Create("scripted", Vector3.zero);
            made.Add(s.gameObject);
            s.SetSizeAndMaterial(16, 16, material);
            var cells = new FrameAnimation();
            cells.BuildUVAnim(new Vector2(0f, 0.5f), new Vector2(0.5f, 0.5f), 2, 2, 4);
            cells.frameRate = 2f;
            cells.index = 0;
            s.AddAnimation(cells);
            s.gameObject.AddComponent<PlaysFirstStateOnStart>();
            EngineProbe.RunFrames(1, 0.02f);
            Assert.IsTrue(s.IsAnimating, "the script's Start played the state");
            Color32[] expected = { kBlue, kWhite, kRed };
            for (int capture = 0; capture < expected.Length; ++capture)
            {
                if (capture > 0)
                    EngineProbe.RunFrames(10, 0.0505f);
                GraphicsProbe.RenderFrame();
                SpritePixelTests.AssertPixel(expected[capture], 32, 24);
            }
        }

        [Test]
        public void ScrollingAPixelSpriteMovesItsTexels()
        {
            PixelSprite s = PixelSprite.Create("scroll", Vector3.zero);
            made.Add(s.gameObject);
            // Two texels wide: the left half of the quad shows the first, the right half the next.
            s.Setup(16, 16, new Vector2(0, 1), new Vector2(2, 1), material);
            s.Start();
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(kRed, 27, 24);
            SpritePixelTests.AssertPixel(kGreen, 36, 24);
            s.SetFramePixelOrigin(0, 0);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(kBlue, 27, 24);
            SpritePixelTests.AssertPixel(kWhite, 36, 24);
            s.SetFramePixelOrigin(1, 0);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(kWhite, 27, 24);
        }

        [Test]
        public void APixelSpriteGridAnimationWalksItsCells()
        {
            PixelSprite s = PixelSprite.Create("grid", Vector3.zero);
            made.Add(s.gameObject);
            s.Setup(16, 16, new Vector2(0, 1), new Vector2(1, 1), material);
            s.Start();
            var top = new GridFrameAnimation();
            top.gridOrigin = new Vector2(0, 0);
            top.cellSize = new Vector2(1, 1);
            top.columns = 2;
            top.rows = 1;
            top.cellCount = 2;
            var bottom = new GridFrameAnimation(top);
            bottom.gridOrigin = new Vector2(0, 1);
            var walk = new MultiFrameAnimation();
            walk.frameRate = 10f;
            walk.parts = new[] { top, bottom };
            s.AddAnimation(walk);
            walk.BuildUVAnim(s);
            s.PlayAnimation(walk);
            Color32[] expected = { kBlue, kWhite, kRed, kGreen };
            for (int i = 0; i < expected.Length; ++i)
            {
                if (i > 0)
                    EngineProbe.RunFrames(1, 0.101f);
                GraphicsProbe.RenderFrame();
                SpritePixelTests.AssertPixel(expected[i], 32, 24);
            }
        }
    }
}
