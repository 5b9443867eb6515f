using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A game script that slides its sprite across the screen and fades it to red with the kit's
    // tweens, as the game's screens do.
    public class TweenedSpriteScript : MonoBehaviour
    {
        public SpriteRoot sprite;

        public void Start()
        {
            YqAnimPosition.Run(gameObject, YqAnimation.VALUE_MODE.Explicit, new Vector3(-16, 0, 0), new Vector3(16, 0, 0),
                               YqAnimation.Linear, 1f, 0f, null, null);
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, new Color(1, 0, 0, 1), YqAnimation.Linear, 1f, 0f, null, null);
        }
    }

    // The tweened sprite on the headless surface (1 unit = 1 pixel, the origin at pixel (32, 24)),
    // captured at stepped 0, 0.5 and 1 s: the quad's columns and its colour.
    [TestFixture]
    public class TweenPixelTests : HeadlessCameraFixture
    {
        Material material;
        Texture atlas;

        [SetUp]
        public void MakeAtlas()
        {
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
            atlas = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = atlas;
            TweenFixture.StartRunnerLoop();
        }

        [TearDown]
        public void DestroyAtlas()
        {
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(atlas);
        }

        // The quad's columns on row 24, and the colour in its middle.
        static void AssertQuad(int firstColumn, Color32 colour, string when)
        {
            for (int x = 0; x < 64; ++x)
            {
                Color32 p = GraphicsProbe.Pixel(x, 24);
                bool inside = x >= firstColumn && x < firstColumn + 16;
                Color32 expected = inside ? colour : new Color32(0, 0, 0, 255);
                string where = when + " column " + x + ": " + p.r + "," + p.g + "," + p.b;
                Assert.LessOrEqual(Math.Abs(expected.r - p.r), 2, where);
                Assert.LessOrEqual(Math.Abs(expected.g - p.g), 2, where);
                Assert.LessOrEqual(Math.Abs(expected.b - p.b), 2, where);
            }
        }

        [Test]
        public void TheSpriteSlidesAndTurnsRedFrameByFrame()
        {
            StaticSprite s = StaticSprite.Create("tweened", Vector3.zero);
            made.Add(s.gameObject);
            s.Setup(16, 16, new Vector2(1, 0), new Vector2(1, 1), material);   // the white texel
            s.Start();
            s.gameObject.AddComponent<TweenedSpriteScript>().sprite = s;
            EngineProbe.RunFrames(1, 0f);   // the script starts its tweens: time 0
            GraphicsProbe.RenderFrame();
            AssertQuad(8, new Color32(255, 255, 255, 255), "at 0 s");
            EngineProbe.RunFrames(8, 0.0625f);
            GraphicsProbe.RenderFrame();
            AssertQuad(24, new Color32(255, 128, 128, 255), "at 0.5 s");
            EngineProbe.RunFrames(8, 0.0625f);
            GraphicsProbe.RenderFrame();
            AssertQuad(40, new Color32(255, 0, 0, 255), "at 1 s");
        }
    }
}
