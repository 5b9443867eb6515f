using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Fingers on panels that answer pointers themselves, under a camera of one unit per pixel: a
    // panel of 300 x 300 at the origin with a trigger box, a push button K inside it (in front of
    // the panel's box), a push button O outside it to the right, and empty space below.
    public abstract class PanelTouchFixture : PanelFixture
    {
        protected static readonly Vector3 OnPanel = new Vector3(100, 100, 0), OnChild = new Vector3(0, 0, -1);
        protected static readonly Vector3 OnOutside = new Vector3(400, 0, 0), Empty = new Vector3(0, -400, 0);
        protected UIPushButton child, outside;

        protected UIPushButton Button(string name, Transform parent, Vector3 at) { return Button<UIPushButton>(name, parent, at, null); }

        // A button of 100 x 60 with a fitted box, set up by the given step before it is enabled.
        protected T Button<T>(string name, Transform parent, Vector3 at, System.Action<T> setUp) where T : UIPushButton
        {
            GameObject go = new GameObject(name);
            if (parent == null)
                Keep(go);
            go.SetActive(false);
            go.transform.parent = parent;
            go.transform.position = at;
            T button = go.AddComponent<T>();
            if (setUp != null)
                setUp(button);
            button.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            button.width = 100;
            button.height = 60;
            go.SetActive(true);
            button.Start();
            return button;
        }

        protected T TouchPanel<T>() where T : UIPanelBase
        {
            StartScene(480f);
            MakeRouter(UIManager.PointerMode.Touch);
            T panel = Panel<T>("panel", null, Vector3.zero);
            BoxCollider box = panel.gameObject.AddComponent<BoxCollider>();
            box.size = new Vector3(300, 300, 0.001f);
            box.isTrigger = true;
            child = Button("K", panel.transform, OnChild);
            outside = Button("O", null, OnOutside);
            panel.Start();
            Step(1);
            return panel;
        }

        protected void Down(Vector3 at) { FingerAt(0, Began, at); Step(1); }
        protected void Up(Vector3 at) { FingerAt(0, Ended, at); Step(1); }
        protected void Tap(Vector3 at) { Down(at); Up(at); }

        // A record of a pointer straight down the view at a world point.
        protected static POINTER_INFO At(PointerEventKind kind, Vector3 world)
        {
            POINTER_INFO p = new POINTER_INFO();
            p.kind = (int)kind;
            p.source = (int)PointerSource.Touch;
            p.ray = new Ray(new Vector3(world.x, world.y, -20f), Vector3.forward);
            p.previousRay = p.ray;
            p.rayReach = float.PositiveInfinity;
            return p;
        }

        protected static void SetFlags(object target, string flags)
        {
            if (string.IsNullOrEmpty(flags))
                return;
            foreach (string pair in flags.Split(','))
            {
                string[] parts = pair.Split('=');
                target.GetType().GetField(parts[0]).SetValue(target, bool.Parse(parts[1]));
            }
        }
    }

    [TestFixture]
    public class TwoStatePanelTests : PanelTouchFixture
    {
        UIBistateInteractivePanel panel;
        int changes;

        [SetUp]
        public void MakeScene()
        {
            panel = TouchPanel<UIBistateInteractivePanel>();
            changes = 0;
            panel.AddStateChangedDelegate(s => ++changes);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        void Act(string action)
        {
            switch (action)
            {
                case "tap panel": Tap(OnPanel); break;
                case "down panel": Down(OnPanel); break;
                case "up panel": Up(OnPanel); break;
                case "tap child": Tap(OnChild); break;
                case "down outside": Down(OnOutside); Up(OnOutside); break;
                case "down empty": Down(Empty); Up(Empty); break;
                default: Assert.Fail("no action " + action); break;
            }
        }

        [TestCase("press and tap of one touch count once", "actOnTap=false,openWhenTouched=false", new[] { "tap panel" }, true, 1)]
        [TestCase("a touch counts on its tap", "", new[] { "down panel" }, false, 0)]
        [TestCase("its tap opens", "", new[] { "down panel", "up panel" }, true, 1)]
        [TestCase("touching toggles", "openWhenTouched=false", new[] { "tap panel", "tap panel" }, false, 2)]
        [TestCase("touching opens only", "", new[] { "tap panel", "tap panel" }, true, 1)]
        [TestCase("a child's touch opens", "", new[] { "tap child" }, true, 1)]
        [TestCase("and leaves it open", "", new[] { "tap child", "tap child" }, true, 1)]
        [TestCase("or closes it", "closeOnChildTouch=true", new[] { "tap child", "tap child" }, false, 2)]
        [TestCase("a child's touch that does not open", "openOnChildTouch=false", new[] { "tap child" }, false, 0)]
        [TestCase("a press on empty space closes", "", new[] { "tap panel", "down empty" }, false, 2)]
        [TestCase("a press on another control does not", "", new[] { "tap panel", "down outside" }, true, 1)]
        [TestCase("pressing elsewhere closes", "closeOnPressOutside=false,closeOnPressElsewhere=true",
                  new[] { "tap panel", "down outside" }, false, 2)]
        [TestCase("empty space is elsewhere too", "closeOnPressOutside=false,closeOnPressElsewhere=true",
                  new[] { "tap panel", "down empty" }, false, 2)]
        [TestCase("a press inside is not", "closeOnPressOutside=false,closeOnPressElsewhere=true",
                  new[] { "tap panel", "tap child", "down panel", "up panel" }, true, 1)]
        [TestCase("without either flag nothing listens", "closeOnPressOutside=false", new[] { "tap panel", "down empty" }, true, 1)]
        public void TouchesOpenAndCloseItByTheFlags(string name, string flags, string[] actions, bool open, int changed)
        {
            SetFlags(panel, flags);
            Assert.IsFalse(panel.IsOpen(), "closed as it woke");
            foreach (string action in actions)
                Act(action);
            Assert.AreEqual(open, panel.IsOpen(), name);
            Assert.AreEqual(changed, changes, name);
            Assert.AreEqual(open && (panel.closeOnPressOutside || panel.closeOnPressElsewhere), panel.IsListeningOutside, name);
        }

        [Test]
        public void PresentAndWithdrawOnlyOpenAndClose()
        {
            panel.Withdraw();
            Assert.AreEqual(0, changes, "closed already");
            panel.Present();
            panel.Present();
            Assert.IsTrue(panel.IsOpen());
            Assert.AreEqual(1, changes);
            panel.RunTransition((int)UIPanelBase.TransitionKind.OutBack);
            Assert.IsFalse(panel.IsOpen());
            Assert.AreEqual((int)UIPanelBase.TransitionKind.OutForward, panel.LastTransitionIndex, "the back kinds are never run");
        }

        // A pointer leaving the panel: onto one of its children (the ray still hits the panel) the
        // host hears it as a hover or a release; off the panel it closes.
        [TestCase(PointerEventKind.HoverExit, true, PointerEventKind.Hover, true)]
        [TestCase(PointerEventKind.ReleaseAway, true, PointerEventKind.Release, true)]
        [TestCase(PointerEventKind.HoverExit, false, PointerEventKind.HoverExit, false)]
        [TestCase(PointerEventKind.ReleaseAway, false, PointerEventKind.ReleaseAway, false)]
        public void APointerLeavingOntoAChildKeepsItOpen(PointerEventKind kind, bool overPanel, PointerEventKind heard, bool open)
        {
            RecordingControl host = Keep(new GameObject("host")).AddComponent<RecordingControl>();
            panel.Holder = host;
            panel.closeWhenPointerLeaves = true;
            panel.OpenPanel();
            panel.TakePointer(At(kind, overPanel ? OnChild : Empty));
            Assert.AreEqual(open, panel.IsOpen());
            Assert.AreEqual(1, host.heard.Count);
            Assert.AreEqual((int)heard, host.heard[0].kind);
            Assert.IsTrue(host.heard[0].viaChild);
        }

        [Test]
        public void ADisabledPanelIgnoresAndPassesNothing()
        {
            RecordingControl host = Keep(new GameObject("host")).AddComponent<RecordingControl>();
            panel.Holder = host;
            panel.ControlEnabled = false;
            panel.TakePointer(At(PointerEventKind.Tap, OnPanel));
            Assert.IsFalse(panel.IsOpen());
            Assert.AreEqual(0, host.heard.Count);
        }

        static bool Holds(UIManager router, string list, object panel)
        {
            System.Delegate d = (System.Delegate)typeof(UIManager).GetField(list, BindingFlags.NonPublic | BindingFlags.Instance)
                .GetValue(router);
            if (d == null)
                return false;
            foreach (System.Delegate each in d.GetInvocationList())
                if (each.Target == panel)
                    return true;
            return false;
        }

        // The handler joins the list of the pointer kind that opened the panel and leaves that list
        // however the panel stops being open: closed, disabled or destroyed.
        [TestCase(PointerSource.Touch, "pointerListeners", "close")]
        [TestCase(PointerSource.Ray, "rayListeners", "close")]
        [TestCase(PointerSource.Touch, "pointerListeners", "disable")]
        [TestCase(PointerSource.Ray, "rayListeners", "destroy")]
        [TestCase(PointerSource.Touch, "pointerListeners", "destroy")]
        public void TheOutsidePressHandlerLeavesTheListItJoined(PointerSource source, string list, string how)
        {
            POINTER_INFO tap = At(PointerEventKind.Tap, OnPanel);
            tap.source = (int)source;
            tap.sequence = 77;
            panel.TakePointer(tap);
            Assert.IsTrue(panel.IsOpen());
            Assert.IsTrue(Holds(router, list, panel), "joined " + list);
            if (how == "close")
                panel.ClosePanel();
            else if (how == "disable")
                panel.enabled = false;
            else
            {
                made.Remove(panel.gameObject);
                Object.DestroyImmediate(panel.gameObject);
            }
            Assert.IsFalse(Holds(router, "pointerListeners", panel));
            Assert.IsFalse(Holds(router, "rayListeners", panel));
            if (how == "disable")
            {
                panel.enabled = true;
                Assert.IsTrue(Holds(router, list, panel), "an open panel enabled again listens again");
            }
            else if (how == "destroy")
            {
                using (ControlLog log = new ControlLog())
                {
                    Down(Empty);
                    Up(Empty);
                    CollectionAssert.IsEmpty(log.errors, "presses after the panel is gone reach nothing of it");
                }
            }
        }
    }

    [TestFixture]
    public class MovablePanelTests : PanelTouchFixture
    {
        UIMovablePanel panel;
        RecordingControl host;

        [SetUp]
        public void MakeScene()
        {
            panel = TouchPanel<UIMovablePanel>();
            host = Keep(new GameObject("host")).AddComponent<RecordingControl>();
        }

        [TearDown]
        public void Clear() { EndScene(); }

        POINTER_INFO Record(string what)
        {
            switch (what)
            {
                case "hover": return At(PointerEventKind.Hover, OnPanel);
                case "exit off": return At(PointerEventKind.HoverExit, Empty);
                case "exit onto child": return At(PointerEventKind.HoverExit, OnChild);
                case "release off": return At(PointerEventKind.ReleaseAway, Empty);
                case "press": return At(PointerEventKind.Press, OnPanel);
                case "tap": return At(PointerEventKind.Tap, OnPanel);
                case "drag":
                    POINTER_INFO drag = At(PointerEventKind.Drag, OnPanel + new Vector3(10, 0, 0));
                    drag.previousRay = At(PointerEventKind.Drag, OnPanel).ray;
                    drag.moveDelta = new Vector3(10, 0, 0);
                    return drag;
            }
            Assert.Fail("no record " + what);
            return new POINTER_INFO();
        }

        [TestCase(new[] { "hover" }, UIMovablePanel.STATE.Over, 6)]
        [TestCase(new[] { "hover", "exit off" }, UIMovablePanel.STATE.Normal, 4)]
        [TestCase(new[] { "hover", "exit onto child" }, UIMovablePanel.STATE.Over, 6)]
        [TestCase(new[] { "hover", "drag" }, UIMovablePanel.STATE.Dragging, 8)]
        [TestCase(new[] { "hover", "drag", "press", "tap" }, UIMovablePanel.STATE.Dragging, 8)]
        [TestCase(new[] { "hover", "drag", "release off" }, UIMovablePanel.STATE.Normal, 5)]
        [TestCase(new[] { "hover", "drag", "hover" }, UIMovablePanel.STATE.Over, 7)]
        [TestCase(new[] { "drag", "hover" }, UIMovablePanel.STATE.Over, 7)]
        public void PointerStatesRunTheirEntries(string[] records, UIMovablePanel.STATE expected, int entry)
        {
            panel.draggable = true;
            foreach (string r in records)
                panel.TakePointer(Record(r));
            Assert.AreEqual(expected, panel.State);
            Assert.AreSame(panel.TransitionAt(entry), panel.RunningTransition);
            Assert.IsTrue(panel.IsTransitioning(), "a state transition stays recorded");
        }

        [Test]
        public void NineTransitionsAndAnExitOntoAChildIsAHoverForTheHost()
        {
            Assert.AreEqual(9, panel.TransitionList.transitions.Length);
            CollectionAssert.AreEqual(new[] { SpriteKitNames.BringInForward, SpriteKitNames.BringInBack, SpriteKitNames.DismissForward,
                SpriteKitNames.DismissBack, SpriteKitNames.OverToNormal, SpriteKitNames.DraggedToNormal, SpriteKitNames.NormalToOver,
                SpriteKitNames.DraggedToOver, SpriteKitNames.ToDragging }, panel.TransitionNames());
            panel.Holder = host;
            panel.TakePointer(Record("hover"));
            panel.TakePointer(Record("exit onto child"));
            Assert.AreEqual((int)PointerEventKind.Hover, host.heard[1].kind);
            panel.TakePointer(Record("exit off"));
            Assert.AreEqual((int)PointerEventKind.HoverExit, host.heard[2].kind);
        }

        [Test]
        public void AFingerDragsItByTheRayDeltaOnItsPlane()
        {
            panel.draggable = true;
            Down(OnPanel);
            FingerAt(0, Moved, OnPanel + new Vector3(30, -20, 0));
            Step(1);
            FingerAt(0, Moved, OnPanel + new Vector3(60, -40, 0));
            Step(1);
            Assert.AreEqual(60f, panel.transform.position.x, 1e-3f);
            Assert.AreEqual(-40f, panel.transform.position.y, 1e-3f);
            Assert.AreEqual(0f, panel.transform.position.z, 1e-3f);
            Assert.AreEqual(UIMovablePanel.STATE.Dragging, panel.State);
            Up(OnPanel + new Vector3(60, -40, 0));
            Assert.AreEqual(UIMovablePanel.STATE.Dragging, panel.State, "a release leaves the state");
        }

        // Drags that must not move it: not draggable, or starting on a hosted control.
        [TestCase(false, "panel")]
        [TestCase(true, "child")]
        public void DragsThatLeaveItInPlace(bool draggable, string from)
        {
            panel.draggable = draggable;
            Vector3 start = from == "child" ? OnChild : OnPanel;
            Down(start);
            FingerAt(0, Moved, start + new Vector3(40, 40, 0));
            Step(1);
            FingerAt(0, Moved, start + new Vector3(80, 80, 0));
            Step(1);
            Assert.AreEqual(Vector3.zero, panel.transform.position);
            Assert.AreNotEqual(UIMovablePanel.STATE.Dragging, panel.State);
            Up(start + new Vector3(80, 80, 0));
        }

        [Test]
        public void ABoxOfOnePointHoldsItThere()
        {
            panel.draggable = true;
            panel.constrainToBounds = true;
            panel.minBound = panel.maxBound = new Vector3(5, 5, 0);
            panel.TakePointer(Record("drag"));
            Assert.AreEqual(new Vector3(5, 5, 0), panel.transform.position);
            Assert.AreEqual(UIMovablePanel.STATE.Dragging, panel.State);
            panel.minBound = new Vector3(-100, -100, -1);
            panel.maxBound = new Vector3(12, 100, 1);
            panel.TakePointer(Record("drag"));
            Assert.AreEqual(new Vector3(12, 5, 0), panel.transform.position, "clamped per axis");
        }
    }
}
