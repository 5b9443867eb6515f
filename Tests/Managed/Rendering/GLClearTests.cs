using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Clears from a script's OnPostRender on the headless device: after the camera's own red
    // clear, GL.Clear clears colour, depth or both, and a later depth-tested quad shows the depth.
    public class ClearAfterRender : MonoBehaviour
    {
        public static bool clearDepth;
        public static bool clearColor;
        public static float depth = 1f;
        public static int calls;

        void OnPostRender()
        {
            ++calls;
            if (depth == 1f)
                GL.Clear(clearDepth, clearColor, new Color(0f, 0f, 1f, 1f));
            else
                GL.Clear(clearDepth, clearColor, new Color(0f, 0f, 1f, 1f), depth);
        }
    }

    [TestFixture]
    public class GLClearTests
    {
        GameObject m_Camera;

        [SetUp]
        public void SetUp()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            EngineProbe.RegisterScriptForType(typeof(ClearAfterRender));
            m_Camera = new GameObject("Clearing camera");
            m_Camera.transform.position = new Vector3(0f, 0f, -10f);
            Camera camera = m_Camera.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color red = new Color(1f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(camera, true, 24f, 0.3f, 100f, ref full, -1, -1, 2, ref red, 0f);
            m_Camera.AddComponent<ClearAfterRender>();
            ClearAfterRender.calls = 0;
        }

        [TearDown]
        public void TearDown()
        {
            if (m_Camera != null)
                OrvelEngine.Object.DestroyImmediate(m_Camera);
        }

        // depth: the depth value cleared to (window depth 0..1); quadZ: the quad's clip depth,
        // window depth (quadZ + 1) / 2, drawn where it is nearer than the stored depth.
        [TestCase(false, true, 1f, 0, 0, 255, 0.9f, true, TestName = "ColourOnlyKeepsTheCamerasDepth")]
        [TestCase(true, false, 0.25f, 255, 0, 0, 0f, false, TestName = "DepthOnlyKeepsTheColourAndFarQuadsFail")]
        [TestCase(true, false, 0.25f, 255, 0, 0, -0.8f, true, TestName = "DepthOnlyLetsNearerQuadsThrough")]
        [TestCase(true, true, 1f, 0, 0, 255, 0.9f, true, TestName = "BothClearToTheDefaultDepthOfOne")]
        [TestCase(true, true, 0.5f, 0, 0, 255, 0.2f, false, TestName = "BothWithAGivenDepth")]
        [TestCase(false, false, 1f, 255, 0, 0, 0.9f, true, TestName = "NeitherChangesNothing")]
        public void ClearFromOnPostRender(bool clearDepth, bool clearColor, float depth, int r, int g, int b, float quadZ,
            bool quadPasses)
        {
            ClearAfterRender.clearDepth = clearDepth;
            ClearAfterRender.clearColor = clearColor;
            ClearAfterRender.depth = depth;
            RenderingProbe.RenderFrame();
            Assert.AreEqual(1, ClearAfterRender.calls);
            Color32 cleared = RenderingProbe.Pixel(32, 24);
            Assert.IsTrue(RenderingProbe.Near(cleared, r, g, b), RenderingProbe.Describe(cleared));
            Assert.IsTrue(RenderingProbe.Near(RenderingProbe.Pixel(0, 47), r, g, b));

            RenderingProbe.DrawDepthQuad(quadZ);
            Color32 after = RenderingProbe.Pixel(32, 24);
            if (quadPasses)
                Assert.IsTrue(RenderingProbe.Near(after, 0, 255, 0), "the quad should pass: " + RenderingProbe.Describe(after));
            else
                Assert.IsTrue(RenderingProbe.Near(after, r, g, b), "the quad should fail: " + RenderingProbe.Describe(after));
        }
    }
}
