using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The GUI elements' calls: a GUI texture's pixel inset, the element and layer hit tests, and
    // the GUI's texture drawing.
    [TestFixture]
    public class GUIElementTests : MadeObjectsFixture
    {
        // A GUI texture at the origin with no scale: its screen rectangle is its pixel inset
        // whatever the window's size.
        GUITexture InsetElement(Rect inset)
        {
            GameObject holder = Keep(new GameObject("Element"));
            holder.transform.position = new Vector3(0, 0, 0);
            holder.transform.localScale = new Vector3(0, 0, 1);
            var element = (GUITexture)holder.AddComponent("GUITexture");
            element.pixelInset = inset;
            return element;
        }

        [Test]
        public void ThePixelInsetCrossesWhole()
        {
            GUITexture element = InsetElement(new Rect(10, 20, 30, 40));
            Rect inset = element.pixelInset;
            Assert.AreEqual(10f, inset.x);
            Assert.AreEqual(20f, inset.y);
            Assert.AreEqual(30f, inset.width);
            Assert.AreEqual(40f, inset.height);
        }

        [Test]
        public void TheElementHitTestTakesTheLeftAndBottomEdgesButNotTheRightAndTop()
        {
            GUIElement element = InsetElement(new Rect(10, 20, 30, 40));
            Assert.IsTrue(element.HitTest(new Vector3(10, 20, 0)), "left bottom corner");
            Assert.IsTrue(element.HitTest(new Vector3(39.5f, 59.5f, 0)), "just inside the far corner");
            Assert.IsFalse(element.HitTest(new Vector3(40, 30, 0)), "right edge");
            Assert.IsFalse(element.HitTest(new Vector3(20, 60, 0)), "top edge");
            Assert.IsFalse(element.HitTest(new Vector3(9.9f, 30, 0)), "left of it");
        }

        [Test]
        public void ALayerFindsNothingBeforeItsCameraRendered()
        {
            InsetElement(new Rect(0, 0, 4000, 4000));
            GameObject cameraObject = Keep(new GameObject("GUICamera"));
            cameraObject.AddComponent("Camera");
            var layer = (GUILayer)cameraObject.AddComponent("GUILayer");
            Assert.IsNull(layer.HitTest(new Vector3(5, 5, 0)), "a new element waits for the next render");
        }

        [Test]
        public void DrawTextureReachesTheEngineWithItsArguments()
        {
            using (LogRecorder log = new LogRecorder())
            {
                var arguments = new InternalDrawTextureArguments();
                arguments.screenRect = new Rect(0, 0, 8, 8);
                arguments.sourceRect = new Rect(0, 0, 1, 1);
                arguments.color = new Color32(255, 255, 255, 255);
                Graphics.DrawTexture(ref arguments);
                Assert.IsTrue(log.Has("DrawGUITexture: texture is null", LogType.Error), "the texture field crossed as null");
            }
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            using (LogRecorder log = new LogRecorder())
            {
                var arguments = new InternalDrawTextureArguments();
                arguments.screenRect = new Rect(0, 0, 8, 8);
                arguments.texture = GraphicsProbe.NewCheckerTexture();
                arguments.sourceRect = new Rect(0, 0, 1, 1);
                arguments.leftBorder = 1;
                arguments.color = new Color32(255, 255, 255, 255);
                arguments.mat = GraphicsProbe.NewShaderMaterial(
                    "Shader \"Test/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
                    "SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
                Graphics.DrawTexture(ref arguments);
                Assert.IsFalse(log.Has("DrawGUITexture: texture is null", LogType.Error), "the texture field crossed");
                Object.DestroyImmediate(arguments.mat);
                Object.DestroyImmediate(arguments.texture);
            }
        }
    }
}
