using System.Collections.Generic;
using GameTests;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // A surface relay on a 20 x 20 quad with a mesh collider in front of the main camera, and a
    // second camera far off looking at two relayed controls: a 40 x 40 control at its centre and
    // one beside it, at a quarter of its width to the right.
    [TestFixture]
    public class RenderSurfaceRelayTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        Camera main, surface;
        UIRenderSurfaceRelay relay;
        PlainSpriteControl centre, side;
        GameObject root;
        Mesh quad;

        GameObject Keep(GameObject go) { made.Add(go); return go; }

        Camera MakeCamera(string name, Vector3 at, bool isMain)
        {
            GameObject go = Keep(new GameObject(name));
            go.transform.position = at;
            Camera c = go.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(c, true, 128f, 0.3f, 100f, ref full, -1, -1, 2, ref black, 0f);
            if (isMain)
                RenderingProbe.SetTag(go, 5);
            return c;
        }

        PlainSpriteControl Control(string name, Vector3 at)
        {
            GameObject go = Keep(new GameObject(name));
            go.SetActive(false);
            go.transform.parent = root.transform;
            go.transform.position = at;
            PlainSpriteControl c = go.AddComponent<PlainSpriteControl>();
            c.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            c.width = 40;
            c.height = 40;
            go.SetActive(true);
            c.Start();
            c.CreateCollider();
            return c;
        }

        [SetUp]
        public void MakeScene()
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            main = MakeCamera("MainCamera", new Vector3(0, 0, -20), true);
            surface = MakeCamera("SurfaceCamera", new Vector3(1000, 0, -20), false);
            root = Keep(new GameObject("gui"));
            root.transform.position = new Vector3(1000, 0, 0);
            centre = Control("centre", new Vector3(1000, 0, 0));
            side = Control("side", surface.ScreenToWorldPoint(new Vector3(0.75f * surface.pixelWidth, 0.5f * surface.pixelHeight, 20f)));

            quad = new Mesh();
            quad.vertices = new[] { new Vector3(-10, -10, 0), new Vector3(10, -10, 0), new Vector3(10, 10, 0), new Vector3(-10, 10, 0) };
            quad.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(1, 1), new Vector2(0, 1) };
            quad.triangles = new[] { 0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3 };
            GameObject go = Keep(new GameObject("surface"));
            go.SetActive(false);
            go.AddComponent<MeshCollider>().sharedMesh = quad;
            relay = go.AddComponent<UIRenderSurfaceRelay>();
            relay.surfaceCamera = surface;
            relay.guiRoot = root;
            go.SetActive(true);
            // The physics scene takes the new colliders in a frame.
            EngineProbe.RunFrames(1, 1f / 60f);
        }

        [TearDown]
        public void Clear()
        {
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
            made.Clear();
            Object.DestroyImmediate(quad);
        }

        // The main camera's record of a pointer over the surface at a point of the quad.
        POINTER_INFO OverSurface(float x, float y)
        {
            POINTER_INFO record = new POINTER_INFO();
            record.camera = main;
            record.rayReach = float.PositiveInfinity;
            record.ray = new Ray(new Vector3(x, y, -20), Vector3.forward);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(record.ray, out hit, 100f, -1), "the surface is hit");
            record.hit = hit;
            return record;
        }

        [Test]
        public void TheSurfacesCentreIsTheSecondCamerasCentre()
        {
            float w = surface.pixelWidth, h = surface.pixelHeight;
            Assert.Greater(w, 0f);
            POINTER_INFO record = OverSurface(0, 0);
            Assert.AreEqual(new Vector2(0.5f, 0.5f), record.hit.textureCoord);
            Assert.AreSame(centre, relay.ResolveControl(ref record));
            record.kind = (int)PointerEventKind.Press;
            record.moveDelta = new Vector3(3, 4, 0.25f);
            relay.RelayInput(ref record);
            Assert.AreEqual(new Vector3(w / 2f, h / 2f, 0), record.position);
            Assert.AreEqual(new Vector3(0, 0, 0.25f), record.moveDelta, "a first record moves nothing but keeps its wheel");
            Assert.AreSame(surface, record.camera);
            Assert.IsTrue(record.hit.collider == centre.GetComponent<Collider>());
        }

        [Test]
        public void MovementIsMeasuredOnTheSurface()
        {
            POINTER_INFO first = OverSurface(0, 0);
            POINTER_INFO record = OverSurface(5, 0);
            record.previousRay = first.ray;
            relay.RelayInput(ref record);
            // A quarter of the quad's width is a quarter of the second camera's.
            float w = surface.pixelWidth;
            Assert.AreEqual(0.75f * w, record.position.x, 1e-3f);
            Assert.AreEqual(0.25f * w, record.moveDelta.x, 1e-3f);
            Assert.AreEqual(0f, record.moveDelta.y, 1e-3f);
            record = OverSurface(5, 0);
            Assert.AreSame(side, relay.ResolveControl(ref record), "the point beside the centre shows the side control");
        }

        [Test]
        public void RegisteringTwiceLeavesOneHandlerPerControlAndSkipsDestroyedOnes()
        {
            relay.Register();
            relay.Register();
            Assert.AreEqual(2, relay.relayedControls.Count);
            Assert.AreEqual(1, centre.InputHandlers.GetInvocationList().Length);
            Assert.AreEqual(1, side.InputHandlers.GetInvocationList().Length);
            Object.DestroyImmediate(side.gameObject);
            relay.Register();
            Assert.AreEqual(1, relay.relayedControls.Count);
            relay.RemoveControl(centre);
            Assert.IsNull(centre.InputHandlers);
        }

        [Test]
        public void TheCameraGoesOffHalfASecondAfterTheHoverLeaves()
        {
            relay.deactivateCamera = true;
            relay.deactivateDelay = 0.5f;
            POINTER_INFO record = OverSurface(0, 0);
            Assert.AreSame(centre, relay.ResolveControl(ref record));
            Assert.IsTrue(surface.gameObject.activeSelf, "kept on while an enabled control is under the pointer");
            record.kind = (int)PointerEventKind.HoverExit;
            relay.RelayInput(ref record);
            Assert.IsTrue(relay.deactivationPending);
            EngineProbe.RunFrames(24, 1f / 60f);
            Assert.IsTrue(surface.gameObject.activeSelf, "not yet after 0.4 s");
            EngineProbe.RunFrames(12, 1f / 60f);
            Assert.IsFalse(surface.gameObject.activeSelf);
            record = OverSurface(0, 0);
            Assert.AreSame(centre, relay.ResolveControl(ref record));
            Assert.IsTrue(surface.gameObject.activeSelf, "switched on again for a control");
        }
    }
}
