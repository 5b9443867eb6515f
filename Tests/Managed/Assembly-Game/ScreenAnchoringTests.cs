using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Records the order in which anchored objects are moved.
    public class MoveRecorder : MonoBehaviour
    {
        public static readonly List<string> moves = new List<string>();
        void OnScreenAnchorMoved() { moves.Add(name); }
    }

    // Anchoring against the orthographic camera over the 64 × 48 headless surface: screen (32, 24)
    // is the world origin, one pixel one unit, the camera at z -10.
    [TestFixture]
    public class ScreenAnchoringTests : HeadlessCameraFixture
    {
        [SetUp]
        public void ClearMoves()
        {
            MoveRecorder.moves.Clear();
        }

        ScreenAnchoring Anchored(string name, ScreenAnchorReference.SCREEN_X_REF x, ScreenAnchorReference.SCREEN_Y_REF y,
                                 Vector3 screenPos, bool start = true)
        {
            var go = new GameObject(name);
            made.Add(go);
            go.transform.position = new Vector3(5, 6, 7);
            go.AddComponent<MoveRecorder>();
            ScreenAnchoring a = go.AddComponent<ScreenAnchoring>();
            a.reference = new ScreenAnchorReference(a);
            a.reference.horizontal = x;
            a.reference.vertical = y;
            a.screenPos = screenPos;
            if (start)
                a.Initialize();
            return a;
        }

        static void Near(Vector3 expected, Vector3 actual)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-3f, "x");
            Assert.AreEqual(expected.y, actual.y, 1e-3f, "y");
            Assert.AreEqual(expected.z, actual.z, 1e-3f, "z");
        }

        [TestCase(ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT, ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, 0, 0, -32, 24)]
        [TestCase(ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT, ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, -10, -20, 22, 4)]
        [TestCase(ScreenAnchorReference.SCREEN_X_REF.X_FROM_CENTRE, ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_CENTRE, 0, 0, 0, 0)]
        [TestCase(ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT, ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM, 3, 4, -29, -20)]
        [TestCase(ScreenAnchorReference.SCREEN_X_REF.X_UNCHANGED, ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_CENTRE, 100, 2, 5, 2)]
        public void AxisReferences(ScreenAnchorReference.SCREEN_X_REF x, ScreenAnchorReference.SCREEN_Y_REF y,
                                   float sx, float sy, float wx, float wy)
        {
            ScreenAnchoring a = Anchored("a", x, y, new Vector3(sx, sy, 1));
            a.SetCameraTo(cam);
            // z: one unit in front of the camera.
            Near(new Vector3(wx, wy, -9), a.transform.position);
        }

        [Test]
        public void NothingMovesBeforeStartUp()
        {
            ScreenAnchoring a = Anchored("a", ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, new Vector3(0, 0, 1), false);
            a.SetCameraTo(cam);
            a.ApplyScreenPosition();
            Near(new Vector3(5, 6, 7), a.transform.position);
            Assert.AreSame(cam, a.RenderCamera, "the camera is taken all the same");
        }

        [Test]
        public void KeepWorldDepthLeavesZAndStoresTheDistance()
        {
            ScreenAnchoring a = Anchored("a", ScreenAnchorReference.SCREEN_X_REF.X_FROM_CENTRE,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_CENTRE, new Vector3(1, 2, 1));
            a.keepWorldDepth = true;
            a.SetCameraTo(cam);
            Near(new Vector3(1, 2, 7), a.transform.position);
            Assert.AreEqual(17f, a.screenPos.z, 1e-3f);
        }

        [Test]
        public void AScreenPositionFromAWorldPointPutsTheObjectThere()
        {
            ScreenAnchoring a = Anchored("a", ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, new Vector3(0, 0, 1));
            a.SetCameraTo(cam);
            a.SetScreenPosFromWorld(new Vector3(-3, 8, 2));
            Near(new Vector3(-3 + 32 - 64, 8 + 24 - 48, 12), a.screenPos);
            a.ApplyScreenPosition();
            Near(new Vector3(-3, 8, 2), a.transform.position);
        }

        [Test]
        public void AChainIsPlacedFromItsFarEnd()
        {
            ScreenAnchoring c = Anchored("C", ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM, new Vector3(10, 10, 1));
            ScreenAnchoring b = Anchored("B", ScreenAnchorReference.SCREEN_X_REF.X_FROM_OBJECT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_OBJECT, new Vector3(5, 0, 1));
            ScreenAnchoring a = Anchored("A", ScreenAnchorReference.SCREEN_X_REF.X_FROM_OBJECT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_OBJECT, new Vector3(0, 7, 1));
            b.relativeObject = c.transform;
            a.relativeObject = b.transform;
            foreach (ScreenAnchoring s in new[] { a, b, c })
                s.renderCamera = cam;
            a.SetCameraTo(cam);
            CollectionAssert.IsSubsetOf(new[] { "C", "B", "A" }, MoveRecorder.moves);
            Assert.AreEqual("C,B,A", string.Join(",", MoveRecorder.moves.GetRange(MoveRecorder.moves.Count - 3, 3).ToArray()));
            Near(new Vector3(-22, -14, -9), c.transform.position);
            Near(new Vector3(-17, -14, -9), b.transform.position);
            Near(new Vector3(-17, -7, -9), a.transform.position);
        }

        [Test]
        public void ALoopingChainIsReportedOnceAndPlacesTheObjectAlone()
        {
            ScreenAnchoring b = Anchored("B", ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM, new Vector3(1, 1, 1));
            ScreenAnchoring a = Anchored("A", ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM, new Vector3(2, 2, 1));
            a.relativeObject = b.transform;
            b.relativeObject = a.transform;
            Assert.IsFalse(a.IsReferenceChainAcyclic());
            using (LogRecorder log = new LogRecorder())
            {
                a.SetCameraTo(cam);
                Assert.AreEqual(1, log.lines.FindAll(l => l.Contains("'A'") && l.Contains("loops")).Count,
                                string.Join("\n", log.lines.ToArray()));
            }
            Near(new Vector3(-30, -22, -9), a.transform.position);
            Assert.IsFalse(MoveRecorder.moves.Contains("B"));
        }

        [Test]
        public void AnObjectAnchoredToItselfDoesNotOverflow()
        {
            ScreenAnchoring a = Anchored("Self", ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM, new Vector3(2, 2, 1));
            a.relativeObject = a.transform;
            using (new LogRecorder())
                a.SetCameraTo(cam);
            Near(new Vector3(-30, -22, -9), a.transform.position);
        }

        [Test]
        public void ASpriteHandsItsCameraToTheAnchoringOnItsObject()
        {
            var go = new GameObject("anchored sprite");
            made.Add(go);
            ScreenAnchoring a = go.AddComponent<ScreenAnchoring>();
            a.reference = new ScreenAnchorReference(a);
            a.reference.horizontal = ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT;
            a.screenPos = new Vector3(-10, -20, 5);
            a.Initialize();
            QuadProbeSprite s = go.AddComponent<QuadProbeSprite>();
            s.renderCamera = cam;
            s.Init();
            Near(new Vector3(22, 4, -5), go.transform.position);
        }

        // An anchoring kept across a scene load whose camera went with the old scene takes the main
        // camera of the new one (here half the size and 100 units to the right, so 0.5 world units a
        // pixel) when it is placed again, whichever way, and at the level load by itself; it is not
        // placed through the destroyed camera and logs no missing camera.
        [TestCase("set camera")]
        [TestCase("screen position")]
        [TestCase("world point")]
        [TestCase("level load")]
        public void AnAnchoringWhoseCameraWasDestroyedTakesTheNewMainCamera(string placing)
        {
            ScreenAnchoring a = Anchored("kept", ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, new Vector3(-10, -20, 1));
            a.SetCameraTo(cam);
            Near(new Vector3(22, 4, -9), a.transform.position);
            Object.DestroyImmediate(cam.gameObject);
            Color background = new Color(0, 0, 0, 1);
            GameObject next = GraphicsProbe.NewOrthographicCamera(12, ref background);
            made.Add(next);
            next.tag = "MainCamera";
            next.transform.position = new Vector3(100, 0, -10);
            Camera main = next.GetComponent<Camera>();
            Assert.AreSame(main, Camera.main);
            MoveRecorder.moves.Clear();
            using (LogRecorder log = new LogRecorder())
            {
                switch (placing)
                {
                    case "set camera": a.SetCamera(); break;
                    case "screen position": a.SetScreenPos(-10, -20, 1); break;
                    case "world point": a.SetScreenPosFromWorld(new Vector3(111, 2, -9)); break;
                    default: a.SendMessage("OnLevelWasLoaded", 1); break;
                }
                Assert.AreEqual(0, log.lines.Count, string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreSame(main, a.RenderCamera);
            Near(new Vector3(111, 2, -9), a.transform.position);
            Near(new Vector3(-10, -20, 1), a.screenPos);
            Assert.AreEqual(1, MoveRecorder.moves.Count);
        }

        // A level load leaves an anchoring whose camera still lives where it is.
        [Test]
        public void ALevelLoadLeavesAnAnchoringWithALiveCamera()
        {
            ScreenAnchoring a = Anchored("kept", ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT,
                                         ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP, new Vector3(-10, -20, 1));
            a.SetCameraTo(cam);
            MoveRecorder.moves.Clear();
            a.SendMessage("OnLevelWasLoaded", 1);
            Assert.AreSame(cam, a.RenderCamera);
            Assert.AreEqual(0, MoveRecorder.moves.Count);
        }
    
        // The level screens lay out against the edge markers: a marker that follows the view's
        // edge is read where its anchoring puts it, though its own start-up has not run yet.
        [Test]
        public void AnEdgeMarkerIsReadAtTheViewsEdge()
        {
            ScreenAnchoring left = Anchored(GameNames.LeftEdgeMarker, ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT,
                                            ScreenAnchorReference.SCREEN_Y_REF.Y_UNCHANGED, new Vector3(0, 0, 1), false);
            ScreenAnchoring right = Anchored(GameNames.RightEdgeMarker, ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT,
                                             ScreenAnchorReference.SCREEN_Y_REF.Y_UNCHANGED, new Vector3(-4, 0, 1), false);
            left.renderCamera = right.renderCamera = cam;
            left.keepWorldDepth = right.keepWorldDepth = true;
            Assert.AreEqual(-32f, LevelScreens.EdgeX(LevelScreens.LeftEdgeName, 99f), 1e-3f);
            Assert.AreEqual(28f, LevelScreens.EdgeX(LevelScreens.RightEdgeName, 99f), 1e-3f);
            Assert.AreEqual(7f, right.transform.position.z, 1e-3f, "the marker keeps its depth");
        }

        // The overlay refreshes its anchors right after it is made, before their start-up: each
        // is placed all the same, the first time as well as after the view changed.
        [Test]
        public void TheOverlaysRefreshPlacesAnchorsThatHaveNotStarted()
        {
            GameObject host = new GameObject("Overlay");
            made.Add(host);
            InGameOverlay overlay = host.AddComponent<InGameOverlay>();
            ScreenAnchoring pause = Anchored("Pause", ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT,
                                             ScreenAnchorReference.SCREEN_Y_REF.Y_UNCHANGED, new Vector3(-10, 0, 1), false);
            pause.renderCamera = cam;
            pause.keepWorldDepth = true;
            pause.transform.parent = host.transform;
            overlay.RefreshAnchors();
            Near(new Vector3(22, 6, 7), pause.transform.position);
            pause.transform.position = new Vector3(0, 6, 7);
            overlay.RefreshAnchors();
            Near(new Vector3(22, 6, 7), pause.transform.position);
        }
}
}
