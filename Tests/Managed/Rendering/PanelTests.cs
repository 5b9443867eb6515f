using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // What panel tests build: panels (made inactive, configured, then enabled), scale tweens in
    // their transitions, and frames stepped until a condition holds.
    public abstract class PanelFixture : ShellTouchFixture
    {
        protected UIManager router;

        protected void MakeRouter(UIManager.PointerMode mode)
        {
            GameObject go = Keep(new GameObject("router"));
            go.SetActive(false);
            router = go.AddComponent<UIManager>();
            router.pointerMode = mode;
            router.logNonControlHits = false;
            go.SetActive(true);
        }

        // A panel of that type; a root is kept (and destroyed after the test), a child goes with
        // its parent.
        protected T Panel<T>(string name, Transform parent, Vector3 at) where T : UIPanelBase
        {
            GameObject go = new GameObject(name);
            if (parent == null)
                Keep(go);
            go.SetActive(false);
            go.transform.parent = parent;
            go.transform.localPosition = at;
            T panel = go.AddComponent<T>();
            go.SetActive(true);
            return panel;
        }

        protected BasicPanel Panel(string name) { return Panel<BasicPanel>(name, null, Vector3.zero); }

        // A scale tween from one uniform scale to another in the transition of that kind.
        protected static YqTransition Scale(UIPanelBase panel, int kind, float from, float to, float seconds)
        {
            YqTransition t = panel.TransitionAt(kind);
            YqTweenSettings s = t.AddElementOfType(YqAnimation.ANIM_TYPE.Scale);
            s.mode = YqAnimation.VALUE_MODE.Explicit;
            s.vectorA = Vector3.one * from;
            s.vectorB = Vector3.one * to;
            s.duration = seconds;
            return t;
        }

        // Tweens run on real time: frames are stepped until the condition holds (at most a limit).
        protected static bool StepUntil(Func<bool> done, int limit)
        {
            for (int i = 0; i < limit && !done(); ++i)
                Step(1);
            return done();
        }

        protected static List<GameObject> Extras(YqTransition t)
        {
            var found = new List<GameObject>();
            for (YqTransition.SubjectHolder h = t.ExtraSubjects.Head; h != null; h = (YqTransition.SubjectHolder)h.next)
                found.Add(h.subject);
            return found;
        }
    }

    [TestFixture]
    public class PanelTransitionTests : PanelFixture
    {
        const int InForward = 0, InBack = 1, OutForward = 2, OutBack = 3;

        [SetUp]
        public void MakeScene()
        {
            StartScene(6f);
            MakeRouter(UIManager.PointerMode.Touch);
            Step(1);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        [Test]
        public void PresentScalesInAndUnlocksTheRouterAtItsEnd()
        {
            BasicPanel panel = Panel("panel");
            Scale(panel, InForward, 0f, 1f, 0.25f);
            int once = 0, changes = 0;
            panel.AddTransitionEndDelegate((p, t) => ++once);
            panel.AddChangeHandler(c => ++changes);
            panel.Present();
            Assert.IsTrue(router.InputLocked, "locked while it comes in");
            Step(1);
            Assert.That(panel.transform.localScale.x, Is.GreaterThan(0f).And.LessThan(1f));
            Assert.IsTrue(StepUntil(() => !panel.IsTransitioning(), 600));
            Assert.AreEqual(Vector3.one, panel.transform.localScale);
            Assert.IsFalse(router.InputLocked);
            Assert.AreEqual(1, once);
            Assert.AreEqual(1, changes);
            panel.Withdraw();
            Assert.AreEqual(1, once, "one-shot listeners are gone after their end");
            Assert.AreEqual(2, changes, "the change handler hears every end");
        }

        // Every lock is given back exactly once, however a transition is cut short: a lock taken
        // outside the panel stays, and the panel holds none when it is done.
        [TestCase("present, then withdraw", new[] { "present", "withdraw" })]
        [TestCase("present twice", new[] { "present", "present" })]
        [TestCase("withdraw, then present", new[] { "withdraw", "present" })]
        [TestCase("present, then disable", new[] { "present", "disable" })]
        [TestCase("out with deactivation, then present", new[] { "deactivating withdraw", "present" })]
        public void EveryLockIsReleasedOnce(string name, string[] steps)
        {
            BasicPanel panel = Panel("panel");
            foreach (int kind in new[] { InForward, OutForward })
                Scale(panel, kind, 1f, 2f, 10f);
            router.LockInput();
            foreach (string step in steps)
            {
                if (step == "present")
                    panel.Present();
                else if (step == "withdraw")
                    panel.Withdraw();
                else if (step == "disable")
                    panel.gameObject.SetActive(false);
                else
                {
                    panel.deactivateWhenOut = true;
                    panel.Withdraw();
                }
            }
            if (panel.gameObject.activeSelf)
            {
                Assert.IsTrue(panel.IsTransitioning(), name);
                panel.RunningTransition.End();
                Assert.IsFalse(panel.IsTransitioning(), name);
            }
            Assert.IsTrue(router.InputLocked, name + ": the outside lock is still held");
            router.UnlockInput();
            Assert.IsFalse(router.InputLocked, name + ": and it was the only one");
        }

        [Test]
        public void PresentStopsARunningOutTransitionAndComesInActive()
        {
            BasicPanel panel = Panel("panel");
            panel.deactivateWhenOut = true;
            Scale(panel, InForward, 0f, 1f, 10f);
            Scale(panel, OutForward, 1f, 0f, 10f);
            var ended = new List<string>();
            panel.AddChangeHandler(c => ended.Add(panel.LastTransitionIndex + (panel.gameObject.activeSelf ? " active" : " inactive")));
            panel.Withdraw();
            Step(1);
            Assert.IsTrue(panel.gameObject.activeSelf, "active until its out-transition ends");
            panel.Present();
            CollectionAssert.AreEqual(new[] { "2 inactive" }, ended, "the out-transition's end ran first");
            Assert.IsTrue(panel.gameObject.activeSelf);
            Assert.AreSame(panel.TransitionAt(InForward), panel.RunningTransition);
            panel.RunningTransition.End();
            panel.Withdraw();
            panel.RunningTransition.End();
            Assert.IsFalse(panel.gameObject.activeSelf, "deactivated when out");
        }

        [Test]
        public void ATransitionWithNothingToAnimateEndsInsideTheRequest()
        {
            BasicPanel panel = Panel("empty");
            int changes = 0, late = 0;
            panel.AddChangeHandler(c => ++changes);
            panel.Present();
            Assert.IsFalse(panel.IsTransitioning());
            Assert.AreEqual(1, changes);
            Assert.IsFalse(router.InputLocked);
            panel.AddTransitionEndDelegate((p, t) => ++late);
            Step(2);
            Assert.AreEqual(0, late, "a listener added afterwards waits for the next transition");
            panel.Withdraw();
            Assert.AreEqual(1, late);
        }

        [Test]
        public void OneShotListenersAddedDuringATransitionHearItsEndOnce()
        {
            BasicPanel panel = Panel("panel");
            Scale(panel, InForward, 0f, 1f, 10f);
            var heard = new List<string>();
            panel.AddTransitionEndDelegate((p, t) => heard.Add("before " + t.name));
            panel.Present();
            panel.AddTransitionEndDelegate((p, t) => heard.Add("during " + t.name));
            panel.RunningTransition.End();
            panel.Present();
            panel.RunningTransition.End();
            CollectionAssert.AreEqual(new[] { "before " + SpriteKitNames.BringInForward, "during " + SpriteKitNames.BringInForward }, heard);
        }

        [Test]
        public void NamedTransitionsIgnoreCaseAndAnUnknownNameDoesNothing()
        {
            BasicPanel panel = Panel("panel");
            Scale(panel, OutBack, 1f, 0f, 10f);
            panel.RunTransitionNamed("NoSuchTransition");
            Assert.IsFalse(panel.IsTransitioning());
            Assert.IsFalse(router.InputLocked, "not even the lock");
            panel.RunTransitionNamed(SpriteKitNames.DismissBack.ToUpperInvariant());
            Assert.AreSame(panel.TransitionAt(OutBack), panel.RunningTransition);
            Assert.AreEqual(OutBack, panel.LastTransitionIndex);
            Assert.IsTrue(router.InputLocked);
            panel.RunningTransition.End();
            Assert.IsFalse(router.InputLocked);
            Assert.AreSame(panel.TransitionAt(InBack), panel.TransitionNamed(SpriteKitNames.BringInBack.ToLowerInvariant()));
            Assert.IsNull(panel.TransitionNamed("nothing"));
        }

        [Test]
        public void ABasicPanelHoldsTheFourKindsInOrder()
        {
            BasicPanel panel = BasicPanel.Create("made", new Vector3(1, 2, 3), Quaternion.Euler(0, 0, 90));
            Keep(panel.gameObject);
            CollectionAssert.AreEqual(new[] { SpriteKitNames.BringInForward, SpriteKitNames.BringInBack,
                                              SpriteKitNames.DismissForward, SpriteKitNames.DismissBack }, panel.TransitionNames());
            Assert.AreEqual(4, panel.TransitionList.transitions.Length);
            Assert.IsNull(panel.TransitionAt(-1));
            Assert.IsNull(panel.TransitionAt(4));
            Assert.AreEqual(new Vector3(1, 2, 3), panel.transform.position);
            Assert.AreEqual(90f, panel.transform.eulerAngles.z, 1e-3f);
            Assert.AreEqual(2, UIPanelBase.CompareByIndex(Panel("later").Index(3), Panel("sooner").Index(1)));
        }

        // A stored lock table shorter than the four kinds leaves the missing kinds unlocked.
        [TestCase(new bool[0], false, false)]
        [TestCase(new[] { true }, true, false)]
        [TestCase(new[] { false, false, true }, false, true)]
        [TestCase(null, false, false)]
        public void ShortLockTablesLockOnlyTheKindsTheyHold(bool[] table, bool presentLocks, bool withdrawLocks)
        {
            BasicPanel panel = Panel("panel");
            panel.lockInputDuring = table;
            Scale(panel, InForward, 0f, 1f, 10f);
            Scale(panel, OutForward, 1f, 0f, 10f);
            panel.Present();
            Assert.AreEqual(presentLocks, router.InputLocked);
            panel.Withdraw();
            Assert.AreEqual(withdrawLocks, router.InputLocked);
            panel.RunningTransition.End();
            Assert.IsFalse(router.InputLocked);
        }

        [Test]
        public void AControlTwoPanelsDeepIsHostedByTheInnerPanelWhoseSubjectsGoUp()
        {
            BasicPanel outer = Panel("outer");
            BasicPanel inner = Panel<BasicPanel>("inner", outer.transform, Vector3.zero);
            GameObject buttonObject = new GameObject("button");
            buttonObject.transform.parent = inner.transform;
            UIPushButton button = buttonObject.AddComponent<UIPushButton>();
            button.Start();
            outer.Start();
            inner.Start();
            Assert.AreSame(inner, button.Holder, "only the nearest panel hosts it");
            Assert.AreSame(outer, inner.Holder);
            CollectionAssert.Contains(outer.ChildControls, button, "the outer panel still lists it");
            CollectionAssert.AreEqual(new[] { inner }, outer.ChildPanels);
            CollectionAssert.Contains(Extras(outer.TransitionAt(InForward)), buttonObject, "and animates it");

            GameObject caret = Keep(new GameObject("caret"));
            inner.AddSubject(caret);
            inner.AddSubject(caret);
            foreach (YqTransition t in outer.TransitionList.transitions)
                Assert.AreEqual(1, Extras(t).FindAll(g => g == caret).Count, "passed up once: " + t.name);
            inner.RemoveSubject(caret);
            Assert.IsFalse(outer.HasSubject(caret));
            CollectionAssert.DoesNotContain(Extras(outer.TransitionAt(OutBack)), caret);

            // A host set again adds nothing twice and removes nothing.
            inner.AddSubject(caret);
            inner.Holder = outer;
            Assert.AreEqual(1, Extras(outer.TransitionAt(InForward)).FindAll(g => g == caret).Count);
            Assert.IsTrue(outer.HasSubject(caret));
        }

        [Test]
        public void HostingByAddAndRemoveChild()
        {
            BasicPanel panel = Panel("panel");
            panel.Start();
            GameObject go = Keep(new GameObject("late"));
            UIPushButton late = go.AddComponent<UIPushButton>();
            panel.MakeChild(go);
            made.Remove(go);
            Assert.AreSame(panel, late.Holder);
            Assert.AreSame(panel.transform, go.transform.parent);
            Assert.IsTrue(panel.HasSubject(go));
            panel.RemoveChild(go);
            Assert.IsNull(late.Holder);
            CollectionAssert.DoesNotContain(panel.ChildControls, late);
            Assert.IsFalse(panel.HasSubject(go));
        }

        [Test]
        public void ARecordClimbsToTheHostMarkedAsFromInside()
        {
            BasicPanel panel = Panel("panel");
            GameObject hostObject = Keep(new GameObject("host"));
            RecordingControl host = hostObject.AddComponent<RecordingControl>();
            POINTER_INFO record = new POINTER_INFO();
            record.kind = (int)PointerEventKind.Tap;
            panel.TakePointer(record);
            panel.Holder = host;
            panel.TakePointer(record);
            Assert.AreEqual(1, host.heard.Count, "nothing climbs without a host");
            Assert.IsTrue(host.heard[0].viaChild);
            Assert.AreEqual((int)PointerEventKind.Tap, host.heard[0].kind);
        }
    }

    static class PanelTestExtensions
    {
        public static UIPanelBase Index(this UIPanelBase panel, int index)
        {
            panel.index = index;
            return panel;
        }
    }
}
