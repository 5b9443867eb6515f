using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // A control that writes down every record the router hands it.
    public class RecordingControl : MonoBehaviour, IUIObject
    {
        public readonly List<POINTER_INFO> heard = new List<POINTER_INFO>();
        public IUIObject resolveTo;

        public List<PointerEventKind> Kinds(bool withUnchanged)
        {
            var kinds = new List<PointerEventKind>();
            foreach (POINTER_INFO p in heard)
                if (withUnchanged || p.kind != (int)PointerEventKind.Unchanged)
                    kinds.Add((PointerEventKind)p.kind);
            return kinds;
        }

        public bool ControlEnabled { get { return true; } set { } }
        public bool ReleasePointersOnDisable { get { return false; } set { } }
        public IUIObject ResolveControl(ref POINTER_INFO pointer) { return resolveTo ?? this; }
        public IUIObject Holder { get { return null; } set { } }
        public bool AcceptHost(IUIObject candidate) { return false; }
        public bool TakesKeyFocus { get { return false; } }
        public void TakePointer(POINTER_INFO pointer) { heard.Add(pointer); }
        public void SetInputHandler(ControlInputDelegate handler) { }
        public void AddInputHandler(ControlInputDelegate handler) { }
        public void RemoveInputHandler(ControlInputDelegate handler) { }
        public void SetChangeHandler(ControlChangedDelegate handler) { }
        public void AddChangeHandler(ControlChangedDelegate handler) { }
        public void RemoveChangeHandler(ControlChangedDelegate handler) { }
    }

    // Fingers through the shell's view on the router: an orthographic main camera (half height 6)
    // looks at two trigger boxes A (left) and B (right), 2 x 2 units and 0.001 deep, and a plain
    // box C above them that carries no control.
    [TestFixture]
    public class RouterTouchTests : ShellTouchFixture
    {
        static readonly Vector3 AtA = new Vector3(-2, 0, 0), AtB = new Vector3(2, 0, 0), AtC = new Vector3(0, 4, 0);
        static readonly Vector3 Nowhere = new Vector3(0, -4, 0);

        readonly List<POINTER_INFO> heard = new List<POINTER_INFO>();
        UIManager router;
        RecordingControl a, b;

        RecordingControl Box(string name, Vector3 at, bool control)
        {
            GameObject go = Keep(new GameObject(name));
            go.transform.position = at;
            BoxCollider box = go.AddComponent<BoxCollider>();
            box.size = new Vector3(2, 2, 0.001f);
            box.isTrigger = true;
            return control ? go.AddComponent<RecordingControl>() : null;
        }

        [SetUp]
        public void MakeScene()
        {
            StartScene(6f);
            a = Box("A", AtA, true);
            b = Box("B", AtB, true);
            Box("C", AtC, false);
            router = Keep(new GameObject("router")).AddComponent<UIManager>();
            router.logNonControlHits = false;
            heard.Clear();
            router.AddPointerListener(p => heard.Add(p));
            Step(1);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        PointerEventKind LastHeard { get { return (PointerEventKind)heard[heard.Count - 1].kind; } }

        static PointerEventKind[] K(params PointerEventKind[] kinds) { return kinds; }

        // Press, move by (dx, dy) pixels in a moved frame, release where it stands.
        [TestCase(0f, 0f, PointerEventKind.Tap)]
        [TestCase(9f, 0f, PointerEventKind.Release)]
        [TestCase(0f, -9f, PointerEventKind.Release)]
        [TestCase(8f, 8f, PointerEventKind.Tap)]
        public void TheTapTestLooksAtEachAxisOnItsOwn(float dx, float dy, PointerEventKind expected)
        {
            Vector2 start = Pixel(Nowhere);
            Finger(0, Began, start);
            Step(1);
            Assert.AreEqual(PointerEventKind.Press, LastHeard);
            Assert.IsTrue(heard[heard.Count - 1].down);
            Assert.AreEqual(PointerSource.Touch, (PointerSource)heard[heard.Count - 1].source);
            Vector2 moved = start + new Vector2(dx, dy);
            if (dx != 0f || dy != 0f)
            {
                Finger(0, Moved, moved);
                Step(1);
                Assert.AreEqual(PointerEventKind.Drag, LastHeard);
            }
            Finger(0, Ended, moved);
            Step(1);
            Assert.AreEqual(expected, LastHeard);
            Assert.IsFalse(heard[heard.Count - 1].down);
            Assert.AreEqual(0f, heard[heard.Count - 1].pressTime);
        }

        [Test]
        public void ALargeDeltaOnlyInTheReleaseFrameStaysATap()
        {
            Finger(0, Began, Pixel(Nowhere));
            Step(1);
            Finger(0, Ended, Pixel(Nowhere) + new Vector2(60f, 0f));
            Step(1);
            Assert.AreEqual(PointerEventKind.Tap, LastHeard);
        }

        [Test]
        public void HighFingerSlotsShareTheLastSlotAndASixthTouchIsNotRead()
        {
            Assert.AreEqual(5, router.PointerCount);
            for (int f = 0; f < 6; ++f)
                Finger(f, Began, Pixel(Nowhere) + new Vector2(f * 3f, 0f));
            Step(1);
            Assert.AreEqual(6, Input.touchCount);
            Assert.AreEqual(5, heard.Count, "five of six touches are read");
            for (int f = 0; f < 5; ++f)
                Assert.AreEqual(f, heard[f].index);

            // Lifting every finger but the one in the highest touch-table slot leaves it in slot 4.
            for (int f = 0; f < 5; ++f)
                Finger(f, Ended, Pixel(Nowhere));
            Step(1);
            heard.Clear();
            Step(1);
            Assert.AreEqual(1, Input.touchCount);
            Assert.GreaterOrEqual(Input.GetTouch(0).fingerId, 5);
            Assert.AreEqual(1, heard.Count);
            Assert.AreEqual(4, heard[0].index);
        }

        // One finger pressed on A, optionally moved through some points, released at the last.
        [TestCase("tap on A", new[] { 0 }, new[] { PointerEventKind.Press, PointerEventKind.Tap }, new PointerEventKind[0])]
        [TestCase("tap released over B", new[] { 1 }, new[] { PointerEventKind.Press, PointerEventKind.Tap }, new PointerEventKind[0])]
        [TestCase("drag released over B", new[] { 1, 1 },
            new[] { PointerEventKind.Press, PointerEventKind.Drag, PointerEventKind.ReleaseAway },
            new[] { PointerEventKind.Release })]
        [TestCase("drag released over nothing", new[] { 2, 2 },
            new[] { PointerEventKind.Press, PointerEventKind.Drag, PointerEventKind.ReleaseAway },
            new PointerEventKind[0])]
        public void APressedControlKeepsThePointerUntilRelease(string name, int[] path, PointerEventKind[] toA, PointerEventKind[] toB)
        {
            Vector3[] spots = { AtA, AtB, Nowhere };
            FingerAt(0, Began, AtA);
            Step(1);
            Assert.IsTrue(router.DidPointerHitUi(0), "the press binds the pointer to A");
            for (int i = 0; i + 1 < path.Length; ++i)
            {
                FingerAt(0, Moved, spots[path[i]]);
                Step(1);
            }
            FingerAt(0, Ended, spots[path[path.Length - 1]]);
            Step(1);
            CollectionAssert.AreEqual(toA, a.Kinds(false), name);
            CollectionAssert.AreEqual(toB, b.Kinds(false), name);
            Assert.IsNull(heard[heard.Count - 1].target, "a lifted finger keeps no target");
        }

        [Test]
        public void AHeldFingerKeepsFeedingThePressedControlEvenOverNothing()
        {
            FingerAt(0, Began, AtA);
            Step(1);
            FingerAt(0, Moved, Nowhere);
            Step(1);
            FingerAt(0, Stationary, Nowhere);
            Step(2);
            List<PointerEventKind> kinds = a.Kinds(true);
            Assert.AreEqual(PointerEventKind.Press, kinds[0]);
            Assert.AreEqual(PointerEventKind.Drag, kinds[1]);
            Assert.GreaterOrEqual(kinds.Count, 3);
            Assert.AreEqual(PointerEventKind.Unchanged, kinds[kinds.Count - 1]);
        }

        [Test]
        public void LockedInputBindsNothingAndExtraUnlocksClampAtZero()
        {
            router.LockInput();
            FingerAt(0, Began, AtA);
            Step(1);
            CollectionAssert.IsEmpty(a.heard);
            Assert.IsFalse(router.DidPointerHitUi(0));
            FingerAt(0, Ended, AtA);
            Step(1);

            router.UnlockInput();
            router.UnlockInput();
            Assert.IsFalse(router.InputLocked);
            router.LockInput();
            Assert.IsTrue(router.InputLocked, "one lock after extra unlocks locks again");
            router.UnlockInput();
            Assert.IsFalse(router.InputLocked);
            FingerAt(0, Began, AtA);
            Step(1);
            CollectionAssert.AreEqual(K(PointerEventKind.Press), a.Kinds(false));
        }

        [Test]
        public void AControlMayNameAnotherToReceiveThePointer()
        {
            a.resolveTo = b;
            FingerAt(0, Began, AtA);
            Step(1);
            CollectionAssert.IsEmpty(a.heard);
            CollectionAssert.AreEqual(K(PointerEventKind.Press), b.Kinds(false));
            Assert.AreSame(b, heard[heard.Count - 1].target);
        }

        [Test]
        public void NonControlHitsReachTheirListenersOncePerSlot()
        {
            var nonUi = new List<POINTER_INFO>();
            router.AddNonUiHitListener(p => nonUi.Add(p));
            Camera second = Keep(new GameObject("second")).AddComponent<Camera>();
            second.transform.position = new Vector3(0, 0, -20);
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(second, true, 6f, 0.3f, 100f, ref full, -1, -1, 0, ref black, 1f);
            router.AddCamera(second, -1, float.PositiveInfinity, 9);
            FingerAt(0, Began, AtC);
            FingerAt(1, Began, AtA);
            Step(1);
            Assert.AreEqual(1, nonUi.Count, "slot 0 hit C through both cameras, reported once");
            Assert.AreEqual(0, nonUi[0].index);
            Assert.AreEqual("C", nonUi[0].hit.collider.gameObject.name);
        }

        [Test]
        public void APointerTakenInTheFirstCameraNeverReachesTheSecond()
        {
            Camera second = Keep(new GameObject("second")).AddComponent<Camera>();
            second.transform.position = new Vector3(0, 0, -20);
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(second, true, 6f, 0.3f, 100f, ref full, -1, -1, 0, ref black, 1f);
            FingerAt(0, Began, AtA);
            Step(1);
            Assert.IsTrue(router.DidPointerHitUi(0));

            // Appending a camera rebuilds the tables: the held finger is bound no more.
            router.AddCamera(second, -1, float.PositiveInfinity, 99);
            Assert.AreEqual(2, router.cameras.Length);
            Assert.AreSame(second, router.cameras[1].camera, "a position past the end appends");
            POINTER_INFO record;
            Assert.IsFalse(router.GetPointerOnControl(a, out record), "every pointer is unbound");

            heard.Clear();
            FingerAt(0, Ended, AtA);
            FingerAt(1, Began, AtB);
            Step(1);
            int secondRow = 0;
            foreach (POINTER_INFO p in heard)
                if (p.index == 1 && p.camera == second)
                    ++secondRow;
            Assert.AreEqual(0, secondRow, "B took finger 1 in the first camera");
            Assert.AreEqual(1, b.Kinds(false).Count);
        }

        [Test]
        public void HitQueriesForTheRayAndForSlotsPastTheTable()
        {
            // Fingers take the touch table's slots in order: the fifth finger, on A, is slot 4.
            for (int f = 0; f < 4; ++f)
                Finger(f, Began, Pixel(Nowhere) + new Vector2(f * 3f, 0f));
            FingerAt(4, Began, AtA);
            Step(1);
            Assert.IsFalse(router.DidPointerHitUi(-1), "no ray pointer in touch mode");
            Assert.IsTrue(router.DidPointerHitUi(4));
            Assert.IsTrue(router.DidPointerHitUi(40), "a slot past the table answers for the last");
            Assert.IsFalse(router.DidPointerHitUi(0));
            Assert.IsTrue(router.DidAnyPointerHitUi());
            POINTER_INFO record;
            Assert.IsTrue(router.GetPointer(4, 0, out record));
            Assert.AreSame(a, record.target);
            Assert.IsTrue(router.GetPointer(0, 0, out record));
            Assert.IsNull(record.target);
            Assert.IsFalse(router.GetPointer(5, 0, out record), "past the slots");
            Assert.IsFalse(router.GetPointer(4, 1, out record), "there is one camera row");
        }

        [Test]
        public void ASecondRouterStaysIdleSoEveryTapArrivesOnce()
        {
            UIManager second = Keep(new GameObject("second router")).AddComponent<UIManager>();
            Assert.AreSame(router, UIManager.instance);
            Assert.AreNotSame(router, second);
            FingerAt(0, Began, AtA);
            Step(1);
            FingerAt(0, Ended, AtA);
            Step(1);
            CollectionAssert.AreEqual(K(PointerEventKind.Press, PointerEventKind.Tap), a.Kinds(false));
        }

        [Test]
        public void ADestroyedInputCameraIsSkippedUntilASceneLoadReattachesIt()
        {
            Camera second = Keep(new GameObject("second")).AddComponent<Camera>();
            router.AddCamera(second, -1, float.PositiveInfinity, 0);
            Object.DestroyImmediate(second.gameObject);
            FingerAt(0, Began, AtB);
            Step(1);
            CollectionAssert.AreEqual(K(PointerEventKind.Press), b.Kinds(false), "the live row still routes");
            router.LockInput();
            router.OnLevelWasLoaded(0);
            Assert.AreSame(cam, router.cameras[0].camera, "the destroyed entry gets the main camera");
            Assert.IsFalse(router.InputLocked, "a scene load resets the lock");
        }

        [Test]
        public void AMouseCameraDestroyedDuringAPressLeavesTheFramesRecordsAndGoesAfterIt()
        {
            router.pointerMode = UIManager.PointerMode.Mouse;
            router.Start();
            Camera second = Keep(new GameObject("second")).AddComponent<Camera>();
            router.AddCamera(second, -1, float.PositiveInfinity, 99);
            FingerAt(0, Began, AtA);
            Step(1);
            Object.DestroyImmediate(second.gameObject);
            FingerAt(0, Ended, AtA);
            Step(1);
            CollectionAssert.AreEqual(K(PointerEventKind.Press, PointerEventKind.Tap), a.Kinds(false),
                "the release read in the frame that found the camera gone reaches A");
            Assert.AreEqual(1, router.cameras.Length, "the dead row is dropped after that frame's dispatch");
        }

        // The ray pointer goes along the main camera's view from its position: moving the camera
        // moves the unpressed pointer from A to B, where it rests; then it is pressed over nothing.
        [Test]
        public void AnUnpressedPointerMovingFromAToBExitsAHoversBAndAPressElsewhereExitsB()
        {
            router.pointerMode = UIManager.PointerMode.Ray;
            router.rayButtonName = "";
            router.Start();
            cam.transform.position = new Vector3(AtA.x, AtA.y, -20);
            Step(1);
            cam.transform.position = new Vector3(AtB.x, AtB.y, -20);
            Step(2);
            CollectionAssert.AreEqual(K(PointerEventKind.Hover, PointerEventKind.HoverExit), a.Kinds(true));
            CollectionAssert.AreEqual(K(PointerEventKind.Hover, PointerEventKind.Hover), b.Kinds(true),
                "resting still over B is a hover every frame");
            cam.transform.position = new Vector3(Nowhere.x, Nowhere.y, -20);
            router.RayButtonOverride = 1;
            Step(1);
            CollectionAssert.AreEqual(K(PointerEventKind.Hover, PointerEventKind.Hover, PointerEventKind.HoverExit), b.Kinds(true),
                "the press landed elsewhere");
            Assert.IsTrue(b.heard[2].down, "told by the press itself");
            Assert.AreEqual(2, a.heard.Count);
        }

        [Test]
        public void ReleasingAPointerByCodeSendsReleaseAwayAndUnbinds()
        {
            FingerAt(0, Began, AtA);
            Step(1);
            router.ReleasePointer(0);
            CollectionAssert.AreEqual(K(PointerEventKind.Press, PointerEventKind.ReleaseAway), a.Kinds(false));
            Assert.IsFalse(a.heard[1].down);
            POINTER_INFO record;
            Assert.IsFalse(router.GetPointerOnControl(a, out record));
        }
    }
}
