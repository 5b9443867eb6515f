using System.Collections.Generic;
using System.IO;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Scripts' OnRenderImage as image filters of their camera: registered when the script enters
    // its managers, in component order, in the opaque or the final array as the method's attribute
    // says, run with the frame, and removed when the script is disabled.
    public class InvertingFilterA : MonoBehaviour
    {
        public static List<string> log = new List<string>();

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            log.Add("A" + (source != null ? "" : " without a source"));
            RenderingProbe.InvertInto(source, destination);
        }
    }

    public class InvertingFilterB : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            InvertingFilterA.log.Add("B");
            RenderingProbe.InvertInto(source, destination);
        }
    }

    public class OpaqueInvertingFilter : MonoBehaviour
    {
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            InvertingFilterA.log.Add("opaque");
            RenderingProbe.InvertInto(source, destination);
        }
    }

    // One parameter: not an image filter.
    public class WrongFilter : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source)
        {
            InvertingFilterA.log.Add("wrong");
        }
    }

    [TestFixture]
    public class ImageFilterTests
    {
        GameObject m_Camera;

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            EngineProbe.RegisterScriptForType(typeof(InvertingFilterA));
            EngineProbe.RegisterScriptForType(typeof(InvertingFilterB));
            EngineProbe.RegisterScriptForType(typeof(OpaqueInvertingFilter));
            EngineProbe.RegisterScriptForType(typeof(WrongFilter));
            m_Camera = new GameObject("Filtered camera");
            Camera camera = m_Camera.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color red = new Color(1f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, false, 5f, 0.3f, 100f, ref full, -1, -1, 2, ref red, 0f);
            InvertingFilterA.log.Clear();
        }

        [TearDown]
        public void TearDown()
        {
            if (m_Camera != null)
                OrvelEngine.Object.DestroyImmediate(m_Camera);
        }

        Camera TheCamera
        {
            get { return m_Camera.GetComponent<Camera>(); }
        }

        // The frame as a PNG beside the test run, for a look at what the filters made.
        static void Capture(string name)
        {
            const int width = 64, height = 48;
            byte[] rgba = new byte[width * height * 4];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    Color32 c = RenderingProbe.Pixel(x, height - 1 - y);
                    int i = (y * width + x) * 4;
                    rgba[i] = c.r;
                    rgba[i + 1] = c.g;
                    rgba[i + 2] = c.b;
                    rgba[i + 3] = 255;
                }
            File.WriteAllBytes(name + ".png", PngWriter.Rgba(width, height, rgba));
        }

        [Test]
        public void AScriptsFilterInvertsTheFrame()
        {
            InvertingFilterA filter = m_Camera.AddComponent<InvertingFilterA>();
            Assert.AreEqual(1, RenderingProbe.CountImageFilters(TheCamera, false));
            Assert.AreEqual(0, RenderingProbe.CountImageFilters(TheCamera, true));
            RenderingProbe.RenderFrame();
            Capture("ImageFilterInverted");
            Assert.AreEqual(new[] { "A" }, InvertingFilterA.log.ToArray());
            Color32 centre = RenderingProbe.Pixel(32, 24);
            Assert.IsTrue(RenderingProbe.Near(centre, 0, 255, 255), "the red clear inverted: " + RenderingProbe.Describe(centre));
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(0, 0), 0, 255, 255));
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(63, 47), 0, 255, 255));

            // Disabled, the script leaves the camera's chain and the frame is red again.
            filter.enabled = false;
            Assert.AreEqual(0, RenderingProbe.CountImageFilters(TheCamera, false));
            InvertingFilterA.log.Clear();
            RenderingProbe.RenderFrame();
            Assert.AreEqual(0, InvertingFilterA.log.Count);
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(32, 24), 255, 0, 0));
            filter.enabled = true;
            Assert.AreEqual(1, RenderingProbe.CountImageFilters(TheCamera, false));
        }

        [Test]
        public void FiltersRunInComponentOrder()
        {
            m_Camera.AddComponent<InvertingFilterB>();
            m_Camera.AddComponent<InvertingFilterA>();
            RenderingProbe.RenderFrame();
            Assert.AreEqual(new[] { "B", "A" }, InvertingFilterA.log.ToArray());
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(32, 24), 255, 0, 0), "inverted twice");
        }

        [Test]
        public void AnOpaqueFilterRunsAfterTheOpaqueGeometryBeforeTheFinalOnes()
        {
            m_Camera.AddComponent<InvertingFilterA>();
            m_Camera.AddComponent<OpaqueInvertingFilter>();
            Assert.AreEqual(1, RenderingProbe.CountImageFilters(TheCamera, true));
            Assert.AreEqual(1, RenderingProbe.CountImageFilters(TheCamera, false));
            RenderingProbe.RenderFrame();
            Assert.AreEqual(new[] { "opaque", "A" }, InvertingFilterA.log.ToArray());
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(32, 24), 255, 0, 0), "inverted twice");
        }

        [Test]
        public void AScriptWithoutACameraOrWithTheWrongParametersAddsNoFilter()
        {
            GameObject plain = new GameObject("No camera");
            try
            {
                plain.AddComponent<InvertingFilterA>();
                m_Camera.AddComponent<WrongFilter>();
                Assert.AreEqual(0, RenderingProbe.CountImageFilters(TheCamera, false));
                RenderingProbe.RenderFrame();
                Assert.AreEqual(0, InvertingFilterA.log.Count);
                Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(32, 24), 255, 0, 0));
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(plain);
            }
        }
    }
}
