using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // What a button calls by name after its delay.
    public class InvokeCounter : MonoBehaviour
    {
        public int calls;
        public void Clicked() { ++calls; }
    }

    // Touches through the shell's view on kit controls: an orthographic main camera of one unit per
    // pixel (the 640 x 960 screen, the world origin at its centre), a router, and two push buttons A
    // (left) and B (right) of 100 x 60 with fitted trigger boxes; a plain box C (no control) above.
    [TestFixture]
    public class ControlTouchTests : ShellTouchFixture
    {
        static readonly double ToneRms = 0.5 / System.Math.Sqrt(2.0);
        static readonly Vector3 AtA = new Vector3(-150, 0, 0), AtB = new Vector3(150, 0, 0), AtC = new Vector3(0, 200, 0);
        static readonly Vector3 Nowhere = new Vector3(0, -300, 0);

        UIManager router;
        UIPushButton a, b;
        InvokeCounter counter;
        AudioSource click;
        AudioClip tone;
        readonly List<PointerEventKind> heardByA = new List<PointerEventKind>();
        int changes;

        UIPushButton Button(string name, Vector3 at)
        {
            GameObject go = Keep(new GameObject(name));
            go.SetActive(false);
            go.transform.position = at;
            UIPushButton button = go.AddComponent<UIPushButton>();
            button.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            button.width = 100;
            button.height = 60;
            go.SetActive(true);
            // Started now: the first frame of a test's scene may come before the engine starts it.
            button.Start();
            return button;
        }

        [SetUp]
        public void MakeScene()
        {
            StartScene(480f);
            AudioProbe.Start();
            EngineProbe.RegisterScriptForType(typeof(InvokeCounter));
            GameObject holder = cam.gameObject;
            holder.AddComponent<AudioListener>();
            GameObject c = Keep(new GameObject("C"));
            c.transform.position = AtC;
            BoxCollider plain = c.AddComponent<BoxCollider>();
            plain.size = new Vector3(100, 60, 0.001f);
            plain.isTrigger = true;
            a = Button("A", AtA);
            b = Button("B", AtB);
            counter = Keep(new GameObject("counter")).AddComponent<InvokeCounter>();
            a.invokeTarget = counter;
            a.invokeMethod = "Clicked";
            tone = AudioProbe.ToneClip(1f, 0.5f, 440f, 1);
            // At the listener, so that the one-shot sounds at its full level.
            click = holder.AddComponent<AudioSource>();
            click.clip = tone;
            a.clickSound = click;
            heardByA.Clear();
            changes = 0;
            a.AddInputHandler((ref POINTER_INFO p) => heardByA.Add((PointerEventKind)p.kind));
            a.AddChangeHandler(x => ++changes);
        }

        // The router, in the given pointer mode, made after the scene so that its set-up sees it.
        void Route(UIManager.PointerMode mode)
        {
            GameObject go = Keep(new GameObject("router"));
            go.SetActive(false);
            router = go.AddComponent<UIManager>();
            router.pointerMode = mode;
            router.logNonControlHits = false;
            go.SetActive(true);
            Step(1);
        }

        [TearDown]
        public void Clear()
        {
            EndScene();
            Object.DestroyImmediate(tone);
            AudioProbe.Stop();
        }

        // How many one-shots of the tone sound together now: the mixed level in tone levels.
        static double OneShotsSounding()
        {
            AudioProbe.Update();
            AudioProbe.Mix(4410);
            return AudioProbe.Rms(0, 0, 4410) / ToneRms;
        }

        void Tap(Vector3 at)
        {
            FingerAt(0, Began, at);
            Step(1);
            FingerAt(0, Ended, at);
            Step(1);
        }

        [Test]
        public void ATapPressesThenFiresOnceAfterTheDelay()
        {
            Route(UIManager.PointerMode.Touch);
            a.invokeDelay = 0.1f;
            Assert.IsNotNull(a.GetComponent<BoxCollider>(), "the button fitted a box at its start");
            FingerAt(0, Began, AtA);
            Step(1);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, a.State);
            Assert.AreEqual(0, changes, "a press alone does not fire");
            FingerAt(0, Ended, AtA);
            Step(1);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State, "a lifted finger leaves the button normal");
            CollectionAssert.AreEqual(new[] { PointerEventKind.Press, PointerEventKind.Tap }, heardByA);
            Assert.AreEqual(1, changes);
            Assert.That(OneShotsSounding(), Is.InRange(0.5, 1.5), "one click, not two");
            Assert.AreEqual(0, counter.calls, "the call waits for its delay");
            Step(8);
            Assert.AreEqual(1, counter.calls);
            Step(8);
            Assert.AreEqual(1, counter.calls);
        }

        // One pointer pressed on A, moved through the points, released at the last.
        [TestCase("mouse tap over A", UIManager.PointerMode.Mouse, new[] { 0 }, UIPushButton.ButtonState.Over, 1)]
        [TestCase("touch tap", UIManager.PointerMode.Touch, new[] { 0 }, UIPushButton.ButtonState.Normal, 1)]
        [TestCase("dragged off and released", UIManager.PointerMode.Touch, new[] { 2, 2 }, UIPushButton.ButtonState.Normal, 0)]
        public void WhereThePointerEndsDecidesTheState(string name, UIManager.PointerMode mode, int[] path,
                                                       UIPushButton.ButtonState expected, int fired)
        {
            Route(mode);
            Vector3[] spots = { AtA, AtB, Nowhere };
            FingerAt(0, Began, AtA);
            Step(1);
            for (int i = 0; i + 1 < path.Length; ++i)
            {
                FingerAt(0, Moved, spots[path[i]]);
                Step(1);
                Assert.AreEqual((int)UIPushButton.ButtonState.Active, a.State, name + ": a drag keeps it pressed");
            }
            FingerAt(0, Ended, spots[path[path.Length - 1]]);
            Step(1);
            Assert.AreEqual((int)expected, a.State, name);
            Assert.AreEqual(fired, changes, name);
            if (fired == 0)
                Assert.AreEqual(PointerEventKind.ReleaseAway, heardByA[heardByA.Count - 1], name);
        }

        [Test]
        public void AMouseRestingOverAButtonHoversItEveryFrame()
        {
            Route(UIManager.PointerMode.Mouse);
            Tap(AtA);
            heardByA.Clear();
            Step(3);
            CollectionAssert.AreEqual(new[] { PointerEventKind.Hover, PointerEventKind.Hover, PointerEventKind.Hover }, heardByA,
                "the mouse keeps its target and rests over it");
            Assert.AreEqual((int)UIPushButton.ButtonState.Over, a.State);
            Assert.AreEqual(1, changes, "hovering fires nothing");
        }

        // A tap leaves the mouse hovering over A; the next press lands elsewhere.
        [TestCase("on B", true)]
        [TestCase("on nothing", false)]
        public void APressElsewhereEndsTheHoverOfTheLastButton(string name, bool onB)
        {
            Route(UIManager.PointerMode.Mouse);
            Tap(AtA);
            Assert.AreEqual((int)UIPushButton.ButtonState.Over, a.State);
            heardByA.Clear();
            FingerAt(0, Began, onB ? AtB : Nowhere);
            Step(1);
            CollectionAssert.AreEqual(new[] { PointerEventKind.HoverExit }, heardByA, name);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State, name);
            Assert.AreEqual((int)(onB ? UIPushButton.ButtonState.Active : UIPushButton.ButtonState.Normal), b.State, name);
        }

        [Test]
        public void FiringWhileActiveFiresOnThePressWithoutTheClick()
        {
            Route(UIManager.PointerMode.Touch);
            a.fireWhileActive = true;
            FingerAt(0, Began, AtA);
            Step(1);
            Assert.AreEqual(1, changes, "the press leaves it active");
            FingerAt(0, Stationary, AtA);
            Step(1);
            Assert.AreEqual(2, changes, "so does every record while held");
            FingerAt(0, Ended, AtA);
            Step(1);
            Assert.AreEqual(2, changes, "the tap leaves it normal");
            Assert.AreEqual(0.0, OneShotsSounding(), 0.01, "the click plays on taps only");
        }

        // A press transition of half a second on A (a scale tween).
        YqTransition SlowPressTransition()
        {
            YqTransition press = a.stateTransitions[(int)UIPushButton.ButtonState.Active].transitions[0];
            YqTweenSettings scale = press.AddElementOfType(YqAnimation.ANIM_TYPE.Scale);
            scale.duration = 0.5f;
            scale.vectorA = new Vector3(1.2f, 1.2f, 1f);
            return press;
        }

        [Test]
        public void AChangeWaitsForThePressTransitionAndDisablingAppliesIt()
        {
            Route(UIManager.PointerMode.Touch);
            YqTransition press = SlowPressTransition();
            a.waitForActiveTransition = true;
            Tap(AtA);
            Assert.AreSame(press, a.CurrentTransition);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, a.State, "the release waits");
            Assert.AreEqual(1, changes, "the tap fired all the same");
            Step(40);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State, "applied when the press transition ended");

            Tap(AtA);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, a.State);
            a.gameObject.SetActive(false);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State, "disabling applies the waiting change");

            // Enabling lands the state's transition on its end values at once.
            a.gameObject.SetActive(true);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State);
            Assert.IsTrue(a.CurrentTransition == null || !a.CurrentTransition.IsRunning);
        }

        [Test]
        public void ASuppressedChangeBehindThePressTransitionLandsAtOnce()
        {
            Route(UIManager.PointerMode.Touch);
            SlowPressTransition();
            a.waitForActiveTransition = true;
            FingerAt(0, Began, AtA);
            Step(1);
            a.ChangeState((int)UIPushButton.ButtonState.Over, true);
            Assert.AreEqual((int)UIPushButton.ButtonState.Over, a.State);
            Assert.IsTrue(a.CurrentTransition == null || !a.CurrentTransition.IsRunning);
        }

        [Test]
        public void LayersWithoutTheStateAreHiddenInIt()
        {
            GameObject go = Keep(new GameObject("layer"));
            go.SetActive(false);
            StateSprite layer = go.AddComponent<StateSprite>();
            layer.states = new[] { new TextureSequence(SpriteKitNames.LayerNormal), new TextureSequence(SpriteKitNames.LayerActive) };
            go.SetActive(true);
            GameObject buttonObject = Keep(new GameObject("layered"));
            buttonObject.SetActive(false);
            UIPushButton layered = buttonObject.AddComponent<UIPushButton>();
            layered.layers = new SpriteRoot[] { layer, null };
            buttonObject.SetActive(true);
            using (var log = new ControlLog())
            {
                layered.Start();
                Assert.AreEqual(1, log.errors.Count, "the empty entry is reported");
            }
            Assert.IsFalse(layer.IsHidden);
            layered.ControlEnabled = false;
            Assert.IsTrue(layer.IsHidden, "no disabled state");
            layered.ControlEnabled = true;
            Assert.IsFalse(layer.IsHidden);
        }

        [Test]
        public void ADisabledOrHiddenButtonGetsNothing()
        {
            Route(UIManager.PointerMode.Touch);
            a.ControlEnabled = false;
            Assert.AreEqual((int)UIPushButton.ButtonState.Disabled, a.State);
            Tap(AtA);
            CollectionAssert.IsEmpty(heardByA);
            Assert.AreEqual(0, changes);

            a.ControlEnabled = true;
            a.Hide(true);
            Assert.AreEqual(Vector3.zero, a.GetComponent<BoxCollider>().size, "a hidden control's box has no size");
            Tap(AtA);
            CollectionAssert.IsEmpty(heardByA);
            Assert.AreEqual(0, changes);
        }

        [Test]
        public void AnObjectButtonTapsAndItsSuppressedChangesLeaveTransitionsAlone()
        {
            Route(UIManager.PointerMode.Touch);
            GameObject go = Keep(new GameObject("object"));
            go.transform.position = AtB + new Vector3(0, 150, 0);
            BoxCollider box = go.AddComponent<BoxCollider>();
            box.size = new Vector3(100, 60, 0.001f);
            box.isTrigger = true;
            UIObjectButton button = go.AddComponent<UIObjectButton>();
            int fired = 0;
            button.AddChangeHandler(x => ++fired);
            Step(1);
            FingerAt(0, Began, go.transform.position);
            Step(1);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, button.State);
            FingerAt(0, Ended, go.transform.position);
            Step(1);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, button.State);
            Assert.AreEqual(1, fired);

            // A change without its transition.
            YqTransition before = button.CurrentTransition;
            button.ChangeState((int)UIPushButton.ButtonState.Over, true);
            Assert.AreEqual((int)UIPushButton.ButtonState.Over, button.State);
            Assert.AreSame(before, button.CurrentTransition);

            // Behind a running press transition a suppressed change is dropped.
            YqTransition press = button.stateTransitions[(int)UIPushButton.ButtonState.Active].transitions[1];
            press.AddElementOfType(YqAnimation.ANIM_TYPE.Scale).duration = 0.5f;
            button.waitForActiveTransition = true;
            button.ChangeState((int)UIPushButton.ButtonState.Active);
            Assert.IsTrue(button.CurrentTransition.IsRunning);
            button.ChangeState((int)UIPushButton.ButtonState.Normal, true);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, button.State);
            button.ControlEnabled = true;
            Step(40);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, button.State, "the queued change waited for the end");
        }

        // ---- Drag and drop ----

        readonly List<string> drags = new List<string>();

        void WatchDrags(UIPushButton dragged)
        {
            drags.Clear();
            dragged.draggable = true;
            dragged.AddDragDropHandler(p =>
            {
                string what = ((YqDragDropEvent)p.kind).ToString();
                if (p.kind == (int)YqDragDropEvent.EnterTarget || p.kind == (int)YqDragDropEvent.ExitTarget)
                    what += " " + dragged.DropCandidate.name;
                if (drags.Count == 0 || drags[drags.Count - 1] != what)
                    drags.Add(what);
            });
        }

        [Test]
        public void ADragFollowsTheFingerEntersAndLeavesTargetsAndReturnsWhenNotAccepted()
        {
            Route(UIManager.PointerMode.Touch);
            WatchDrags(a);
            a.ReturnDuration = 0.25f;
            Vector3 start = a.transform.position;
            // Grabbed where the finger has left the tap distance, straight below the button.
            Vector2 grab = Pixel(AtA) - new Vector2(0f, 10f);
            FingerAt(0, Began, AtA);
            Step(1);
            Finger(0, Moved, grab);
            Step(1);
            Assert.IsTrue(a.DragActive);
            Vector3 offset = start - World(grab);
            for (int i = 1; i <= 3; ++i)
            {
                Vector2 at = grab + new Vector2(i, -i);
                Finger(0, Moved, at);
                Step(1);
                // Where the finger holds it, on the plane through its start, lifted by its depth
                // toward the camera.
                Assert.AreEqual(World(at).x + offset.x, a.transform.position.x, 1e-2f);
                Assert.AreEqual(World(at).y + offset.y, a.transform.position.y, 1e-2f);
                Assert.AreEqual(start.z - a.DragDepth, a.transform.position.z, 1e-4f);
            }
            FingerAt(0, Moved, AtC);
            Step(1);
            FingerAt(0, Moved, AtB);
            Step(1);
            FingerAt(0, Moved, Nowhere);
            Step(1);
            FingerAt(0, Ended, Nowhere);
            Step(1);
            CollectionAssert.AreEqual(new[] { "Begin", "Update", "EnterTarget C", "Update", "ExitTarget C", "EnterTarget B",
                                              "Update", "ExitTarget B", "Update", "Dropped", "Cancelled" }, drags);
            Assert.IsFalse(a.DragActive);
            Step(30);
            Assert.AreEqual("ReturnDone", drags[drags.Count - 1]);
            Assert.AreEqual(start, a.transform.position, "back at its exact start");
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, a.State, "the cancel released the button");
        }

        [Test]
        public void TargetsHearTheirMessagesAndADestroyedOneIsOnlyToldToTheHandlers()
        {
            Route(UIManager.PointerMode.Touch);
            EngineProbe.RegisterScriptForType(typeof(DropReceiver));
            DropReceiver onB = b.gameObject.AddComponent<DropReceiver>();
            GameObject c = GameObject.Find("C");
            var kinds = new List<YqDragDropEvent>();
            a.draggable = true;
            a.AddDragDropHandler(p => kinds.Add((YqDragDropEvent)p.kind));
            FingerAt(0, Began, AtA);
            Step(1);
            Finger(0, Moved, Pixel(AtA) - new Vector2(0f, 10f));
            Step(1);
            FingerAt(0, Moved, AtB);
            Step(1);
            FingerAt(0, Moved, AtC);
            Step(1);
            // The candidate hears every event while it is under the dragged control.
            CollectionAssert.AreEqual(new[] { YqDragDropEvent.EnterTarget, YqDragDropEvent.Update, YqDragDropEvent.ExitTarget },
                onB.heard);
            Assert.AreSame(c, a.DropCandidate);
            made.Remove(c);
            Object.DestroyImmediate(c);
            kinds.Clear();
            FingerAt(0, Moved, Nowhere);
            Step(1);
            CollectionAssert.AreEqual(new[] { YqDragDropEvent.ExitTarget, YqDragDropEvent.Update }, kinds,
                "the handlers hear that the destroyed target was left");
            Assert.IsNull(a.DropCandidate);
        }

        [Test]
        public void WhereTheFirstCameraFindsNoTargetTheNextCamerasViewIsTried()
        {
            Route(UIManager.PointerMode.Touch);
            // A second camera looking at the world 1000 units to the right.
            Camera second = Keep(new GameObject("second")).AddComponent<Camera>();
            second.transform.position = new Vector3(1000, 0, -20);
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(second, true, 480f, 0.3f, 100f, ref full, -1, -1, 0, ref black, 1f);
            router.AddCamera(second, -1, float.PositiveInfinity, 9);
            GameObject d = Keep(new GameObject("D"));
            d.transform.position = Nowhere + new Vector3(1000, 0, 0);
            BoxCollider box = d.AddComponent<BoxCollider>();
            box.size = new Vector3(100, 60, 0.001f);
            box.isTrigger = true;
            WatchDrags(a);
            FingerAt(0, Began, AtA);
            Step(1);
            Finger(0, Moved, Pixel(AtA) - new Vector2(0f, 10f));
            Step(1);
            FingerAt(0, Moved, Nowhere);
            Step(1);
            Assert.AreSame(d, a.DropCandidate, "nothing but the dragged button under the finger in the first view");
            CollectionAssert.AreEqual(new[] { "Begin", "EnterTarget D", "Update" }, drags);
        }

        // The world point under a pixel, on the buttons' plane.
        Vector3 World(Vector2 pixel)
        {
            Vector3 w = cam.ScreenToWorldPoint(new Vector3(pixel.x, pixel.y, 20f));
            return new Vector3(w.x, w.y, 0f);
        }

        [Test]
        public void AnAcceptedDropStaysAndATapNeverDrags()
        {
            Route(UIManager.PointerMode.Touch);
            WatchDrags(a);
            a.AddDragDropHandler(p => { if (p.kind == (int)YqDragDropEvent.Dropped) a.DropAccepted = true; });
            Tap(AtA);
            CollectionAssert.IsEmpty(drags, "a tap keeps its tap flag");

            Vector2 grab = Pixel(AtA) - new Vector2(0f, 10f);
            Vector3 offset = AtA - World(grab);
            FingerAt(0, Began, AtA);
            Step(1);
            Finger(0, Moved, grab);
            Step(1);
            FingerAt(0, Moved, AtB);
            Step(1);
            FingerAt(0, Ended, AtB);
            Step(1);
            CollectionAssert.AreEqual(new[] { "Begin", "EnterTarget B", "Update", "Dropped" }, drags,
                "no cancel, no leaving the last target");
            Step(30);
            Assert.AreEqual(AtB.x + offset.x, a.transform.position.x, 1e-2f, "it stays where it was dropped");
            Assert.AreEqual(AtB.y + offset.y, a.transform.position.y, 1e-2f);
        }

        // A push button that is a child of a prefab copy made at run time, started by the engine,
        // takes the tap through the handler code gave it.
        [Test]
        public void APushButtonOfAnInstantiatedPrefabTakesATap()
        {
            Route(UIManager.PointerMode.Touch);
            GameObject template = Keep(new GameObject("BarTemplate"));
            template.SetActive(false);
            GameObject child = new GameObject("Login");
            child.transform.parent = template.transform;
            child.transform.localPosition = AtC + new Vector3(0, 80, 0);
            UIPushButton shape = child.AddComponent<UIPushButton>();
            shape.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            shape.width = 100;
            shape.height = 60;
            GameObject bar = Keep((GameObject)Object.Instantiate(template));
            bar.SetActive(true);
            UIPushButton button = bar.GetComponentInChildren<UIPushButton>();
            List<PointerEventKind> heard = new List<PointerEventKind>();
            button.SetInputHandler((ref POINTER_INFO p) => heard.Add((PointerEventKind)p.kind));
            Step(2);
            Tap(AtC + new Vector3(0, 80, 0));
            Assert.IsNotNull(button.GetComponent<BoxCollider>(), "the copy fitted its own box at its start");
            CollectionAssert.AreEqual(new[] { PointerEventKind.Press, PointerEventKind.Tap }, heard);
        }
    }

    // Writes down the drag-and-drop messages its object receives.
    public class DropReceiver : MonoBehaviour
    {
        public readonly List<YqDragDropEvent> heard = new List<YqDragDropEvent>();
        public void OnDragDrop(YqDragDropParams parms) { heard.Add((YqDragDropEvent)parms.kind); }
    }

    // Errors logged while alive.
    public sealed class ControlLog : System.IDisposable
    {
        public readonly List<string> errors = new List<string>();

        public ControlLog()
        {
            Application.RegisterLogCallback((condition, stackTrace, type) =>
            {
                if (type == LogType.Error)
                    errors.Add(condition);
            });
        }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }
}
