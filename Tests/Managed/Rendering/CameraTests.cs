using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The camera calls against the native camera in the 64x48 window.
    [TestFixture]
    public class CameraTests
    {
        const int kMainCameraTag = 5;

        GameObject[] m_Made = new GameObject[0];

        Camera Make(string name, float depth, bool orthographic = false)
        {
            GameObject go = new GameObject(name);
            Array.Resize(ref m_Made, m_Made.Length + 1);
            m_Made[m_Made.Length - 1] = go;
            Camera camera = go.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, orthographic, 24f, 0.3f, 1000f, ref full, -1, -1, 2, ref black, depth);
            return camera;
        }

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
        }

        [TearDown]
        public void TearDown()
        {
            foreach (GameObject go in m_Made)
                if (go != null)
                    OrvelEngine.Object.DestroyImmediate(go);
            m_Made = new GameObject[0];
        }

        static void Near(Vector3 expected, Vector3 actual, float tolerance)
        {
            Assert.IsTrue(Math.Abs(expected.x - actual.x) <= tolerance && Math.Abs(expected.y - actual.y) <= tolerance &&
                Math.Abs(expected.z - actual.z) <= tolerance, "expected " + expected + ", got " + actual);
        }

        [TestCase(-1, 0, 2, 100f)]
        [TestCase(5, 1 << 8, 3, 0.5f)]
        [TestCase(int.MinValue, int.MaxValue, 4, 12345f)]
        [TestCase(0, -5, 1, 1f)]
        public void StoredFieldsReadBack(int cullingMask, int eventMask, int clearFlags, float far)
        {
            Camera camera = Make("Fields", 0f);
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, false, 5f, 0.01f, far, ref full, cullingMask, eventMask, clearFlags, ref black, 0f);
            Assert.AreEqual(cullingMask, camera.cullingMask);
            Assert.AreEqual(eventMask, camera.eventMask);
            Assert.AreEqual(clearFlags, camera.clearFlags);
            Assert.AreEqual(far, camera.farClipPlane);
            Assert.IsNull(camera.targetTexture);
        }

        [TestCase(0f, 0f, 1f, 1f, 0f, 0f, 64f, 48f)]
        [TestCase(0.25f, 0.25f, 0.5f, 0.5f, 16f, 12f, 32f, 24f)]
        [TestCase(0.5f, 0.5f, 1f, 1f, 32f, 24f, 32f, 24f)]
        [TestCase(-0.5f, 0f, 1f, 0.5f, 0f, 0f, 32f, 24f)]
        public void ThePixelRectIsTheViewportScaledAndClipped(float x, float y, float w, float h, float px, float py, float pw,
            float ph)
        {
            Camera camera = Make("Viewport", 0f);
            Rect viewport = new Rect(x, y, w, h);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, false, 5f, 0.3f, 100f, ref viewport, -1, -1, 2, ref black, 0f);
            Rect pixels = camera.pixelRect;
            Assert.IsTrue(pixels.Equals(new Rect(px, py, pw, ph)), pixels.ToString());
            Assert.AreEqual((int)pw, camera.pixelWidth);
            Assert.AreEqual((int)ph, camera.pixelHeight);
        }

        [TestCase(false, 0f, 0f, 10f)]
        [TestCase(false, 3f, -2f, 25f)]
        [TestCase(true, 3f, -2f, 25f)]
        [TestCase(true, -20f, 11f, 2f)]
        public void ConversionsRoundTrip(bool orthographic, float x, float y, float z)
        {
            Camera camera = Make("Converting", 0f, orthographic);
            camera.transform.position = new Vector3(1f, 2f, -3f);
            Vector3 world = new Vector3(x, y, z);
            Vector3 screen = camera.WorldToScreenPoint(world);
            Near(world, camera.ScreenToWorldPoint(screen), 1e-3f);
            Vector3 viewport = camera.WorldToViewportPoint(world);
            Near(world, camera.ViewportToWorldPoint(viewport), 1e-3f);
            // Screen and viewport differ by the pixel size of the window; z is the distance.
            Near(new Vector3(viewport.x * 64f, viewport.y * 48f, viewport.z), screen, 1e-3f);
            Assert.AreEqual(z + 3f, screen.z, 1e-3f);
        }

        [Test]
        public void TheViewCentreIsTheMiddleOfTheWindow()
        {
            Camera camera = Make("Centre", 0f);
            Near(new Vector3(32f, 24f, 10f), camera.WorldToScreenPoint(new Vector3(0f, 0f, 10f)), 1e-3f);
            Near(new Vector3(0.5f, 0.5f, 7f), camera.WorldToViewportPoint(new Vector3(0f, 0f, 7f)), 1e-4f);
            Near(new Vector3(0f, 0f, 4f), camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 4f)), 1e-4f);
        }

        [Test]
        public void ScreenPointToRayIgnoresZ()
        {
            Camera camera = Make("Rays", 0f);
            Ray near = camera.ScreenPointToRay(new Vector3(32f, 24f, 0f));
            Ray far = camera.ScreenPointToRay(new Vector3(32f, 24f, 500f));
            Near(near.origin, far.origin, 0f);
            Near(near.direction, far.direction, 0f);
            Near(new Vector3(0f, 0f, 1f), near.direction, 1e-4f);
            Ray corner = camera.ScreenPointToRay(new Vector3(64f, 48f, 0f));
            Assert.IsTrue(corner.direction.x > 0f && corner.direction.y > 0f, corner.direction.ToString());
        }

        [Test]
        public void MainIsTheFirstEnabledCameraTaggedMainCamera()
        {
            Camera untagged = Make("Untagged", 0f);
            Assert.IsNull(Camera.main);
            Camera disabled = Make("Disabled", 0f);
            RenderingProbe.SetTag(disabled.gameObject, kMainCameraTag);
            disabled.enabled = false;
            Assert.IsNull(Camera.main);
            Camera tagged = Make("Tagged", 0f);
            RenderingProbe.SetTag(tagged.gameObject, kMainCameraTag);
            Assert.AreEqual(tagged, Camera.main);
            disabled.enabled = true;
            Assert.AreEqual(disabled, Camera.main);
            Assert.AreNotEqual(untagged, Camera.main);
        }

        [Test]
        public void AllCamerasAreListedInDepthOrder()
        {
            Assert.AreEqual(0, Camera.allCameras.Length);
            Camera second = Make("Second", 5f);
            Camera first = Make("First", -1f);
            Camera[] all = Camera.allCameras;
            Assert.AreEqual(2, all.Length);
            Assert.AreEqual(first, all[0]);
            Assert.AreEqual(second, all[1]);
            first.enabled = false;
            Assert.AreEqual(new[] { second }, Camera.allCameras);
        }

        [Test]
        public void ADeadCameraRaises()
        {
            Camera camera = Make("Dead", 0f);
            OrvelEngine.Object.DestroyImmediate(camera);
            Assert.Throws<NullReferenceException>(() => { float unused = camera.farClipPlane; });
            Assert.Throws<NullReferenceException>(() => camera.WorldToScreenPoint(Vector3.zero));
            Assert.Throws<NullReferenceException>(() => { Rect unused = camera.pixelRect; });
        }
    }
}
