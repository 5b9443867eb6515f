using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The screen behind a queued popup, captured: a white backdrop over the whole 64 x 48 headless
    // surface under the root's popup dimmer, drawn with the test sprite shader.
    [TestFixture]
    public class PopupDimmerPixelTests : PopupFixture
    {
        Material material, overMaterial;
        Texture white;

        [SetUp]
        public void MakeView()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            Color background = new Color(0, 0, 0, 1);
            GameObject view = GraphicsProbe.NewOrthographicCamera(24, ref background);
            made.Add(view);
            view.transform.position = new Vector3(0f, 0f, -50f);
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            white = GraphicsProbe.NewPaintedTexture(1, 1, new byte[] { 255, 255, 255, 255 });
            material.mainTexture = white;
            StaticSprite backdrop = StaticSprite.Create("backdrop", new Vector3(0f, 0f, 10f));
            made.Add(backdrop.gameObject);
            backdrop.Setup(64, 48, new Vector2(0, 1), new Vector2(1, 1), material);
            backdrop.Start();
            SpriteRoot dimmer = screens.popupDimmer;
            dimmer.transform.localScale = Vector3.one * 100f;
            // Its quad is built again at the new size.
            dimmer.Init();
            // Drawn after the backdrop, as the transparent layer it is.
            overMaterial = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader.Replace("SubShader { Pass {",
                "SubShader { Tags { \"Queue\"=\"Transparent\" } Pass {"));
            Assert.IsTrue(overMaterial != null, "the transparent sprite shader compiles");
            overMaterial.mainTexture = white;
            dimmer.GetComponent<Renderer>().sharedMaterial = overMaterial;
        }

        [TearDown]
        public void DropView()
        {
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(overMaterial);
            Object.DestroyImmediate(white);
        }

        [Test]
        public void AQueuedPopupDimsTheScreenBehindItToEightTenthsBlack()
        {
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(new Color32(255, 255, 255, 255), 2, 2);
            PopupQueue.Enqueue(Record(PopupKind.Message, "a"));
            Frames(10);
            GraphicsProbe.RenderFrame();
            // White under black at 0.8: 0.2 of 255.
            SpritePixelTests.AssertPixel(new Color32(51, 51, 51, 255), 2, 2);
            SpritePixelTests.AssertPixel(new Color32(51, 51, 51, 255), 61, 45);
            Shown(PopupKind.Message).Close();
            Frames(16);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(new Color32(255, 255, 255, 255), 2, 2);
        }
    }
}
