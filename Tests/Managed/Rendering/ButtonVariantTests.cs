using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The platform answers the address-opening controls read: the network reachability (0 none,
    // 1 carrier, 2 local network; below 0 the device as it was) and the journal of opened addresses.
    static class PlatformJournalProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetReachability(int code);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] TakeOpenedUrls();
    }

    // The push-button variants tapped by a finger: a panel stack of two panels "Panel A" (index 0)
    // and "Panel B" (index 1) whose transitions animate nothing, and the button under test below
    // them.
    [TestFixture]
    public class ButtonVariantTests : PanelTouchFixture
    {
        static readonly Vector3 AtButton = new Vector3(0, -300, 0);
        UIPanelStack stack;
        BasicPanel panelA, panelB;
        readonly List<PointerEventKind> heard = new List<PointerEventKind>();

        [SetUp]
        public void MakeScene()
        {
            StartScene(480f);
            MakeRouter(UIManager.PointerMode.Touch);
            GameObject go = Keep(new GameObject("stack"));
            go.SetActive(false);
            stack = go.AddComponent<UIPanelStack>();
            panelA = Panel<BasicPanel>("Panel A", go.transform, new Vector3(0, 200, 0));
            panelB = Panel<BasicPanel>("Panel B", go.transform, new Vector3(0, 200, 0));
            panelB.index = 1;
            go.SetActive(true);
            heard.Clear();
            Step(1);
        }

        [TearDown]
        public void Clear()
        {
            EndScene();
            PlatformJournalProbe.SetReachability(-1);
            PlatformJournalProbe.TakeOpenedUrls();
        }

        T Variant<T>(Action<T> setUp) where T : UIPushButton
        {
            T button = Button<T>(typeof(T).Name, null, AtButton, setUp);
            button.AddInputHandler((ref POINTER_INFO p) => heard.Add((PointerEventKind)p.kind));
            return button;
        }

        [TestCase(true, new[] { "Press 0", "Unchanged 2", "Unchanged 2", "Tap 2", "Press 0" })]
        [TestCase(false, new[] { "Press -5", "Unchanged -5", "Unchanged -5", "Tap 1", "Press 1" })]
        public void TheRayTriggerWritesTheRayButton(bool whileActive, string[] expected)
        {
            var written = new List<string>();
            UIRayTriggerButton button = Variant<UIRayTriggerButton>(b => b.fireWhileActive = whileActive);
            button.AddInputHandler((ref POINTER_INFO p) => written.Add((PointerEventKind)p.kind + " " + router.RayButtonOverride));
            router.RayButtonOverride = -5;
            Down(AtButton);
            for (int i = 0; i < 2; ++i)
            {
                FingerAt(0, Stationary, AtButton);
                Step(1);
            }
            Up(AtButton);
            Down(AtButton);
            CollectionAssert.AreEqual(expected, written);
            Up(AtButton);
        }

        // One tap of a navigation button on a stack whose current panel was set first.
        [TestCase(UIPanelNavButton.NavAction.ShowPanel, "panel b", "Panel A", "Panel B")]
        [TestCase(UIPanelNavButton.NavAction.ShowPanelBack, "Panel B", "Panel A", "Panel B")]
        [TestCase(UIPanelNavButton.NavAction.ShowPanelForward, "PANEL A", "Panel B", "Panel A")]
        [TestCase(UIPanelNavButton.NavAction.DismissIfCurrent, "panel b", "Panel A", "Panel A")]
        [TestCase(UIPanelNavButton.NavAction.DismissIfCurrent, "PANEL A", "Panel A", "-")]
        [TestCase(UIPanelNavButton.NavAction.DismissCurrentPanel, null, "Panel A", "-")]
        [TestCase(UIPanelNavButton.NavAction.ToggleNamedPanel, "PANEL A", "-", "Panel A")]
        [TestCase(UIPanelNavButton.NavAction.ToggleNamedPanel, "PANEL A", "Panel A", "-")]
        [TestCase(UIPanelNavButton.NavAction.ToggleNamedPanel, "panel a", "Panel B", "Panel A")]
        [TestCase(UIPanelNavButton.NavAction.ShowNext, null, "Panel A", "Panel B")]
        [TestCase(UIPanelNavButton.NavAction.ShowPrevious, null, "Panel B", "Panel A")]
        [TestCase(UIPanelNavButton.NavAction.ShowPanelAtOnce, "Panel B", "Panel A", "Panel B")]
        [TestCase(UIPanelNavButton.NavAction.DismissCurrentAtOnce, null, "Panel B", "-")]
        [TestCase((UIPanelNavButton.NavAction)42, "Panel B", "Panel A", "Panel A")]
        public void ANavigationButtonDrivesTheStack(UIPanelNavButton.NavAction action, string panelName, string before, string after)
        {
            UIPanelNavButton button = Variant<UIPanelNavButton>(b =>
            {
                b.navAction = (int)action;
                b.panelName = panelName;
            });
            stack.ShowPanel(panelA);
            if (before != "Panel A")
                stack.ShowPanelNamed(before == "-" ? "none" : before);
            if (before == "-")
                stack.HideCurrent();
            int changes = 0;
            button.AddChangeHandler(x => ++changes);
            Tap(AtButton);
            Assert.AreEqual(after, stack.Current == null ? "-" : stack.Current.name);
            Assert.AreSame(stack, button.targetStack, "bound to the scene's stack at its first firing");
            Assert.AreEqual(1, changes, "and it still fires as a push button");
        }

        [Test]
        public void WithoutAStackItIsAPlainButton()
        {
            GameObject go = stack.gameObject;
            made.Remove(go);
            Object.DestroyImmediate(go);
            UIPanelNavButton button = Variant<UIPanelNavButton>(b => b.navAction = (int)UIPanelNavButton.NavAction.ShowNext);
            int changes = 0;
            button.AddChangeHandler(x => ++changes);
            Tap(AtButton);
            Assert.IsNull(button.targetStack);
            Assert.AreEqual(1, changes);
        }

        // Fired on the press: with the pointer released the button hears a release away and the
        // held finger's records stop coming; kept, they keep coming.
        [TestCase(true, new[] { PointerEventKind.ReleaseAway, PointerEventKind.Press })]
        [TestCase(false, new[] { PointerEventKind.Press, PointerEventKind.Unchanged, PointerEventKind.Unchanged })]
        public void ReleasingThePointerStopsItsDelivery(bool release, PointerEventKind[] expected)
        {
            Variant<UIPanelNavButton>(b =>
            {
                b.navAction = (int)UIPanelNavButton.NavAction.ShowNext;
                b.invokeEvent = (int)PointerEventKind.Press;
                b.releasePointer = release;
            });
            Down(AtButton);
            for (int i = 0; i < 2; ++i)
            {
                FingerAt(0, Stationary, AtButton);
                Step(1);
            }
            CollectionAssert.AreEqual(expected, heard);
            Assert.AreSame(panelA, stack.Current);
            Up(AtButton);
        }

        [Test]
        public void AnEmptyLayerEntryIsReportedOnceAndSkipped()
        {
            using (ControlLog log = new ControlLog())
            {
                UIPanelNavButton button = Variant<UIPanelNavButton>(b =>
                {
                    b.layers = new SpriteRoot[] { null };
                    b.navAction = (int)UIPanelNavButton.NavAction.ShowNext;
                });
                Tap(AtButton);
                button.ControlEnabled = false;
                button.ControlEnabled = true;
                Assert.AreEqual(1, log.errors.Count);
            }
            Assert.AreSame(panelA, stack.Current);
        }

        const string Missing = "NoSuchScene";

        // The game time at which each load of the missing scene was asked for (it logs that it
        // is not in the build).
        static List<float> LoadsAsked(LogRecorder log)
        {
            var times = new List<float>();
            log.onEntry = condition =>
            {
                if (condition.StartsWith("Level '" + Missing + "'"))
                    times.Add(Time.time);
            };
            return times;
        }

        [Test]
        public void ASceneButtonLoadsItsDelayAndOneFrameAfterTheTapOncePerLoad()
        {
            Variant<UISceneLoadButton>(b =>
            {
                b.sceneName = Missing;
                b.invokeDelay = 2f;
            });
            using (LogRecorder log = new LogRecorder())
            {
                List<float> loads = LoadsAsked(log);
                Tap(AtButton);
                float tapped = Time.time;
                Tap(AtButton);
                Tap(AtButton);
                Step(130);
                Assert.AreEqual(1, loads.Count, "taps during the wait are ignored");
                Assert.That(loads[0] - tapped, Is.InRange(2f + Frame * 0.5f, 2f + Frame * 2.5f), "the delay, then one frame");
                Tap(AtButton);
                Step(130);
                Assert.AreEqual(2, loads.Count, "a load that could not start leaves the button free");
            }
        }

        [Test]
        public void ALoadingPanelComesInThroughItsStackBeforeTheLoad()
        {
            Variant<UISceneLoadButton>(b =>
            {
                b.sceneName = Missing;
                b.loadingPanel = panelB;
            });
            stack.ShowPanel(panelA);
            using (LogRecorder log = new LogRecorder())
            {
                List<float> loads = LoadsAsked(log);
                Down(AtButton);
                FingerAt(0, Ended, AtButton);
                Step(1);
                Assert.AreSame(panelB, stack.Current);
                Assert.AreEqual(0, loads.Count, "the load waits a frame after the panel came in");
                Step(1);
                Assert.AreEqual(1, loads.Count);
                Step(3);
                Assert.AreEqual(1, loads.Count);
            }
        }

        [Test]
        public void ALoadingPanelOutsideAStackRejectsTheFiring()
        {
            BasicPanel outer = Panel("outer");
            BasicPanel loading = Panel<BasicPanel>("loading", outer.transform, Vector3.zero);
            outer.Start();
            Variant<UISceneLoadButton>(b =>
            {
                b.sceneName = Missing;
                b.loadingPanel = loading;
            });
            int ends = 0;
            loading.AddChangeHandler(x => ++ends);
            using (LogRecorder log = new LogRecorder())
            {
                List<float> loads = LoadsAsked(log);
                Tap(AtButton);
                Step(3);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.condition.Contains("InvalidCastException")).Count);
                Assert.AreEqual(0, loads.Count);
                Assert.AreEqual(0, ends, "nothing was brought in");
            }
        }

        [TestCase(0, new string[0])]
        [TestCase(2, new[] { "https://example.com/bags", "https://example.com/bags" })]
        [TestCase(1, new[] { "https://example.com/bags", "https://example.com/bags" })]
        public void TheUrlButtonOpensOncePerTapOnlyOnline(int reachability, string[] opened)
        {
            PlatformJournalProbe.SetReachability(reachability);
            PlatformJournalProbe.TakeOpenedUrls();
            Variant<UIUrlButton>(b => b.url = "https://example.com/bags");
            Tap(AtButton);
            Step(2);
            Tap(AtButton);
            Step(2);
            CollectionAssert.AreEqual(opened, PlatformJournalProbe.TakeOpenedUrls());
        }

        [Test]
        public void VariantsCopyTheirOwnSettingsUnderTheSettingsFlag()
        {
            UIPanelNavButton from = Variant<UIPanelNavButton>(b =>
            {
                b.panelName = "Panel B";
                b.navAction = 5;
                b.releasePointer = false;
                b.targetStack = stack;
            });
            UIPanelNavButton to = Button<UIPanelNavButton>("copy", null, Vector3.zero, null);
            to.CopySelected(from, ControlCopyFlags.Label);
            Assert.IsNull(to.panelName);
            to.CopySelected(from, ControlCopyFlags.Settings);
            Assert.AreEqual("Panel B", to.panelName);
            Assert.AreEqual(5, to.navAction);
            Assert.AreSame(stack, to.targetStack);
            Assert.IsTrue(to.releasePointer, "not copied");
            UIUrlButton url = Button<UIUrlButton>("url", null, Vector3.zero, b => b.url = "u");
            UIUrlButton urlCopy = Button<UIUrlButton>("url copy", null, Vector3.zero, null);
            urlCopy.Copy(url);
            Assert.AreEqual("u", urlCopy.url);
            UISceneLoadButton scene = Button<UISceneLoadButton>("scene", null, Vector3.zero, b => b.sceneName = "s");
            UISceneLoadButton sceneCopy = Button<UISceneLoadButton>("scene copy", null, Vector3.zero, null);
            sceneCopy.CopySelected(scene, ControlCopyFlags.Settings);
            Assert.AreEqual("s", sceneCopy.sceneName);
        }
    }

    // The kit's coroutine steps and the camera that hides itself after its controls' input.
    [TestFixture]
    public class KitCoroutineStepTests : PanelFixture
    {
        UIAutoHideCamera hider;
        GameObject overlay;

        [SetUp]
        public void MakeScene()
        {
            StartScene(6f);
            overlay = Keep(new GameObject("overlay camera"));
            overlay.AddComponent<Camera>();
            hider = Keep(new GameObject("hider")).AddComponent<UIAutoHideCamera>();
            hider.cam = overlay.GetComponent<Camera>();
            Step(1);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        void Input()
        {
            POINTER_INFO p = new POINTER_INFO();
            hider.OnControlInput(ref p);
        }

        [Test]
        public void StepObjectsEndWhenDisposedAndCannotBeReset()
        {
            UISceneLoadButton button = Keep(new GameObject("b")).AddComponent<UISceneLoadButton>();
            UIPanelStack stack = Keep(new GameObject("s")).AddComponent<UIPanelStack>();
            var steps = new IEnumerator<object>[]
            {
                new UISceneLoadButton.LoadLevelNextFrame(button), new UIAutoHideCamera.HideAtEndOfFrame(hider),
                new UIAutoHideCamera.HideAfterDelay(hider, 3f), new UIPanelStack.StartUp(stack)
            };
            foreach (IEnumerator<object> step in steps)
            {
                step.Dispose();
                Assert.IsFalse(step.MoveNext(), step.GetType().Name);
                Assert.IsNull(step.Current);
                Assert.Throws<NotSupportedException>(() => step.Reset());
            }
            Assert.IsFalse(stack.Started, "a disposed start-up did nothing");
            Assert.IsTrue(overlay.activeSelf);
        }

        [Test]
        public void WithoutADelayTheCameraHidesAtTheEndOfTheNextFrame()
        {
            Input();
            Assert.IsTrue(hider.HidePending);
            Assert.IsTrue(overlay.activeSelf);
            Step(1);
            Assert.IsFalse(overlay.activeSelf);
        }

        [Test]
        public void ADelayedHideWaitsItsSecondsAndANewInputStartsItAgain()
        {
            hider.hideDelay = 0.5f;
            Input();
            Step(18);
            Assert.IsTrue(overlay.activeSelf, "0.3 s in");
            Input();
            Step(24);
            Assert.IsTrue(overlay.activeSelf, "0.4 s after the second input, 0.7 s after the first");
            Step(8);
            Assert.IsFalse(overlay.activeSelf);
        }

        [Test]
        public void WithoutAutoHideNothingHides()
        {
            hider.autoHide = false;
            Input();
            hider.HideAtFrameEnd();
            Step(3);
            Assert.IsTrue(overlay.activeSelf);
            Assert.IsFalse(hider.HidePending);
            hider.autoHide = true;
            hider.HideAtFrameEnd();
            Assert.IsTrue(overlay.activeSelf);
            Step(1);
            Assert.IsFalse(overlay.activeSelf);
        }
    }
}
