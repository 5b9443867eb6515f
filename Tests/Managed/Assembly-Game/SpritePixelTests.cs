using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Own-mesh sprites on real frames: an orthographic camera of half height 24 over the 64 × 48
    // headless surface (1 unit = 1 pixel, the origin at pixel (32, 24)), a 2 × 2 checker atlas.
    [TestFixture]
    public class SpritePixelTests : HeadlessCameraFixture
    {
        // Texture times vertex colour, alpha blended, unlit (the text sprites' pixel tests draw with it too).
        internal const string SpriteShader =
            "Shader \"Test/Sprite\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "SubShader { Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n" +
            "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
            "varying vec4 c; varying vec2 t;\n#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesColor;\n" +
            "attribute vec4 _glesMultiTexCoord0; uniform mat4 glstate_matrix_mvp;\n" +
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; c = _glesColor; t = _glesMultiTexCoord0.xy; }\n#endif\n" +
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvoid main() { gl_FragColor = texture2D(_MainTex, t) * c; }\n#endif\n" +
            "\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

        internal static readonly Color32 kBlack = new Color32(0, 0, 0, 255);
        internal static readonly Color32 kGreen = new Color32(0, 255, 0, 255);

        Material material;
        Texture atlas;

        [SetUp]
        public void MakeAtlas()
        {
            material = GraphicsProbe.NewShaderMaterial(SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
            atlas = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = atlas;
        }

        [TearDown]
        public void DestroyAtlas()
        {
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(atlas);
        }

        // A 16 × 16 sprite centred on the origin showing the texel at that pixel origin (y from the top).
        StaticSprite Cell(float originX, float originY)
        {
            StaticSprite s = StaticSprite.Create("cell", Vector3.zero);
            made.Add(s.gameObject);
            s.Setup(16, 16, new Vector2(originX, originY), new Vector2(1, 1), material);
            s.Start();
            return s;
        }

        // The pixel of the last frame at (x, y), within 2 of the expected colour on each channel.
        internal static void AssertPixel(Color32 expected, int x, int y)
        {
            Color32 actual = GraphicsProbe.Pixel(x, y);
            string where = "(" + x + ", " + y + "): " + actual.r + "," + actual.g + "," + actual.b;
            Assert.LessOrEqual(Math.Abs(expected.r - actual.r), 2, where);
            Assert.LessOrEqual(Math.Abs(expected.g - actual.g), 2, where);
            Assert.LessOrEqual(Math.Abs(expected.b - actual.b), 2, where);
        }

        [Test]
        public void TheBottomRightTexelCountedFromTheTopFillsExactlyTheQuad()
        {
            StaticSprite s = Cell(1, 1);
            Rect uv = s.UVRect;
            CollectionAssert.AreEqual(new[] { 0.5f, 0f, 0.5f, 0.5f }, new[] { uv.x, uv.y, uv.width, uv.height });
            GraphicsProbe.RenderFrame();
            // Pixels 24..39 by 16..31 are the quad.
            foreach (int[] p in new[] { new[] { 24, 16 }, new[] { 39, 16 }, new[] { 39, 31 }, new[] { 24, 31 }, new[] { 32, 24 } })
                AssertPixel(kGreen, p[0], p[1]);
            foreach (int[] p in new[] { new[] { 23, 24 }, new[] { 40, 24 }, new[] { 32, 15 }, new[] { 32, 32 } })
                AssertPixel(kBlack, p[0], p[1]);
        }

        // Each pixel origin names one texel of the checker.
        [TestCase(0, 1, 255, 0, 0)]
        [TestCase(1, 1, 0, 255, 0)]
        [TestCase(0, 0, 0, 0, 255)]
        [TestCase(1, 0, 255, 255, 255)]
        public void PixelOriginsPickTheirTexel(float x, float y, int r, int g, int b)
        {
            Cell(x, y);
            GraphicsProbe.RenderFrame();
            AssertPixel(new Color32((byte)r, (byte)g, (byte)b, 255), 32, 24);
        }

        [Test]
        public void TrimmingTheRightHalfLeavesTheLeftColumns()
        {
            StaticSprite s = Cell(1, 1);
            s.TrimRight(0.5f);
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 24, 24);
            AssertPixel(kGreen, 31, 24);
            AssertPixel(kBlack, 33, 24);
            AssertPixel(kBlack, 39, 24);
        }

        [Test]
        public void AClipRectangleThroughTheMiddleLeavesTheUpperHalf()
        {
            StaticSprite s = Cell(1, 1);
            s.SetClippingRect(new Rect3D(new Rect(-100, 0, 200, 100)));
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 32, 25);
            AssertPixel(kGreen, 32, 31);
            AssertPixel(kBlack, 32, 23);
            AssertPixel(kBlack, 32, 16);
        }

        [Test]
        public void AHiddenSpriteDrawsNothingAndShowsAgain()
        {
            StaticSprite s = Cell(1, 1);
            s.Hide(true);
            GraphicsProbe.RenderFrame();
            AssertPixel(kBlack, 32, 24);
            s.Hide(false);
            GraphicsProbe.RenderFrame();
            AssertPixel(kGreen, 32, 24);
        }

        [Test]
        public void HalfAlphaBlendsOverTheBackgroundByTheFormula()
        {
            StaticSprite s = Cell(1, 0);   // white texel
            s.SetColor(new Color(1, 0, 0, 0.5f));
            GraphicsProbe.RenderFrame();
            // src × a + dst × (1 - a) over black: red at about half.
            Color32 p = GraphicsProbe.Pixel(32, 24);
            Assert.LessOrEqual(Math.Abs(p.r - 128), 2, "red " + p.r);
            Assert.LessOrEqual(p.g, 2);
            Assert.LessOrEqual(p.b, 2);
        }
    }
}
