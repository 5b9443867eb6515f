using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // A stack holding three basic panels A, B and C (indexes 0, 1, 2, made in the order C, A, B so
    // that only the sort puts them in order); every transition end is written down as
    // "panel:kind". Their transitions animate nothing, so each ends inside its request.
    [TestFixture]
    public class PanelStackTests : PanelFixture
    {
        UIPanelStack stack;
        BasicPanel a, b, c;
        readonly List<string> ends = new List<string>();

        BasicPanel Member(string name, int index)
        {
            BasicPanel panel = Panel<BasicPanel>(name, stack.transform, Vector3.zero);
            panel.index = index;
            panel.AddChangeHandler(p => ends.Add(name + ":" + panel.LastTransitionIndex));
            return panel;
        }

        void MakeStack(bool active)
        {
            GameObject go = Keep(new GameObject("stack"));
            go.SetActive(false);
            stack = go.AddComponent<UIPanelStack>();
            c = Member("C", 2);
            a = Member("A", 0);
            b = Member("B", 1);
            go.SetActive(active);
        }

        [SetUp]
        public void MakeScene()
        {
            StartScene(6f);
            ends.Clear();
            MakeStack(true);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        string Ends()
        {
            string joined = string.Join(" ", ends.ToArray());
            ends.Clear();
            return joined;
        }

        static string Names(UIPanelBase[] panels)
        {
            var names = new List<string>();
            foreach (UIPanelBase p in panels)
                names.Add(p == null ? "-" : p.name);
            return string.Join(" ", names.ToArray());
        }

        [Test]
        public void ShowNextFromNothingBringsTheFirstPanelInForward()
        {
            Assert.IsTrue(stack.ShowNext());
            Assert.AreEqual("A B C", Names(stack.Panels), "sorted by index");
            Assert.AreSame(a, stack.Current);
            Assert.AreEqual("A:0", Ends());
            Assert.AreSame(stack, a.Holder);
            Assert.IsTrue(stack.ShowNext());
            Assert.AreEqual("A:2 B:0", Ends());
            Assert.IsFalse(stack.ShowNext(), "no further step after the last panel");
            Assert.IsFalse(stack.ShowNext(), "and none past the end");
            Assert.AreSame(c, stack.Current);
            Assert.AreEqual("B:2 C:0", Ends());
        }

        // From the current panel to another: which transitions leave and enter, by the indexes
        // and the direction asked for.
        [TestCase("A", "C", PanelDirection.Auto, "A:2 C:0")]
        [TestCase("C", "A", PanelDirection.Auto, "C:3 A:1")]
        [TestCase("A", "C", PanelDirection.Back, "A:3 C:1")]
        [TestCase("C", "A", PanelDirection.Forward, "C:2 A:0")]
        [TestCase("A", "B", (PanelDirection)7, "A:3 B:1")]
        [TestCase("B", "B2", PanelDirection.Auto, "B:2 B2:0")]
        public void TheDirectionComesFromTheIndexes(string from, string to, PanelDirection dir, string expected)
        {
            BasicPanel b2 = Member("B2", 1);
            stack.ShowPanelNamed(from);
            Ends();
            stack.ShowPanelDir(to == "B2" ? b2 : stack.transform.Find(to).GetComponent<BasicPanel>(), (int)dir);
            Assert.AreEqual(expected, Ends());
            stack.ShowPanelNamed(to.ToLowerInvariant());
            Assert.AreEqual("", Ends(), "showing the current panel does nothing");
        }

        [Test]
        public void HistoryMarksWhatWasHiddenAndGoesBackThroughIt()
        {
            stack.HideCurrent();
            Assert.AreEqual("", Names(stack.History), "no marker on an empty history");
            stack.ShowPanel(a);
            stack.ShowPanel(b);
            stack.HideCurrent();
            Assert.IsNull(stack.Current);
            Assert.AreEqual("A B -", Names(stack.History));
            Ends();
            Assert.IsTrue(stack.ShowPrevious());
            Assert.AreSame(b, stack.Current, "the marker is removed and B comes back");
            Assert.AreEqual("B:1", Ends());
            Assert.IsFalse(stack.ShowPrevious());
            Assert.AreSame(a, stack.Current);
            Assert.AreEqual("B:3 A:1", Ends());
            Assert.IsFalse(stack.ShowPrevious(), "one entry left: nothing to go back to");
            Assert.AreSame(a, stack.Current);
        }

        [Test]
        public void OutAtTheEndsTakesTheCurrentPanelOut()
        {
            stack.outAtEnds = true;
            stack.ShowPanel(c);
            Ends();
            Assert.IsFalse(stack.ShowNext());
            Assert.IsNull(stack.Current);
            Assert.AreEqual("C:2", Ends());
            Assert.AreEqual("C -", Names(stack.History));
            Assert.IsTrue(stack.ShowNext());
            Assert.AreSame(a, stack.Current, "from nothing the next is the first");
        }

        [Test]
        public void ShowNextPastTheEndOfAnEmptyHistoryStillMarksIt()
        {
            stack.outAtEnds = true;
            typeof(UIPanelStack).GetField("current", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(stack, c);
            Assert.IsFalse(stack.ShowNext());
            Assert.AreEqual("-", Names(stack.History));
        }

        [Test]
        public void WrapAroundGoesRoundAndBackInListOrder()
        {
            stack.wrapAround = true;
            var shown = new List<string>();
            for (int i = 0; i < 4; ++i)
            {
                Assert.IsTrue(stack.ShowNext());
                shown.Add(stack.Current.name);
            }
            CollectionAssert.AreEqual(new[] { "A", "B", "C", "A" }, shown);
            Assert.IsTrue(stack.backInListOrder, "forced at start-up");
            Ends();
            Assert.IsTrue(stack.ShowPrevious());
            Assert.AreSame(c, stack.Current);
            Assert.AreEqual("A:3 C:1", Ends());
            Assert.AreEqual("A B C A", Names(stack.History), "list order leaves the history alone");
        }

        [Test]
        public void BackInListOrderStopsAtTheFirstPanel()
        {
            stack.backInListOrder = true;
            stack.ShowPanel(b);
            Assert.IsFalse(stack.ShowPrevious());
            Assert.AreSame(a, stack.Current);
            Assert.IsFalse(stack.ShowPrevious());
            Assert.AreSame(a, stack.Current, "no out at the ends");
            stack.outAtEnds = true;
            Assert.IsFalse(stack.ShowPrevious());
            Assert.IsNull(stack.Current);
            Assert.AreEqual("B", Names(stack.History));
        }

        [Test]
        public void ImmediateFormsEndBothTransitionsAtOnce()
        {
            foreach (BasicPanel p in new[] { a, b })
                for (int kind = 0; kind < 4; ++kind)
                    Scale(p, kind, 0.5f, kind < 2 ? 1f : 0.25f, 10f);
            stack.ShowPanel(a);
            Assert.AreEqual(1, stack.RunningTransitionCount());
            stack.PresentPanel(b);
            Assert.IsFalse(a.IsTransitioning());
            Assert.IsFalse(b.IsTransitioning());
            Assert.AreEqual(0, stack.RunningTransitionCount());
            Assert.AreEqual(0.25f, a.transform.localScale.x, 1e-5f, "A's out-transition at its end");
            Assert.AreEqual(1f, b.transform.localScale.x, 1e-5f, "B's in-transition at its end");
            Assert.AreEqual("A:0 A:2 B:0", Ends(), "A's in-transition was cut short by its out-transition");

            stack.PresentPanel(b);
            Assert.AreEqual("", Ends(), "the current panel is left alone");
            stack.WithdrawCurrent();
            Assert.AreEqual("B:3", Ends(), "withdrawing without a direction goes back");
            Assert.AreEqual(0.25f, b.transform.localScale.x, 1e-5f);
            Assert.IsNull(stack.Current);
        }

        [Test]
        public void KeepOthersInactiveDeactivatesThemAFrameAfterStartUp()
        {
            EndScene();
            StartScene(6f);
            MakeStack(false);
            stack.keepOthersInactive = true;
            stack.firstPanel = b;
            stack.gameObject.SetActive(true);
            stack.Start();
            Assert.AreSame(b, stack.Current);
            Assert.IsTrue(a.gameObject.activeSelf && c.gameObject.activeSelf, "still active in the start-up frame");
            Step(1);
            Assert.IsFalse(a.gameObject.activeSelf);
            Assert.IsTrue(b.gameObject.activeSelf);
            Assert.IsFalse(c.gameObject.activeSelf);
            Assert.IsFalse(new UIPanelStack.StartUp(stack).MoveNext(), "a second run ends at once");

            stack.ShowPanel(c);
            Assert.IsTrue(c.gameObject.activeSelf, "activated before it comes in");
            Assert.IsTrue(c.Started);
            Assert.AreEqual("B:2 C:0", Ends());
        }

        [Test]
        public void AnIndexNoPanelHasIsWarnedAbout()
        {
            stack.ShowPanel(a);
            using (LogRecorder log = new LogRecorder())
            {
                stack.ShowPanelAt(7);
                stack.PresentPanelAt(7);
                Assert.AreEqual(2, log.Entries.FindAll(e => e.type == LogType.Warning
                    && e.condition == SpriteKitNames.NoPanelAtIndexWarning + "7").Count);
            }
            Assert.AreSame(a, stack.Current);
            stack.ShowPanelAt(2);
            Assert.AreSame(c, stack.Current);
            stack.ShowPanelNamed("nothing");
            Assert.AreSame(c, stack.Current);
        }

        [Test]
        public void TheFirstStackToWakeIsTheInstanceAndHostsLaterPanels()
        {
            Assert.AreSame(stack, UIPanelStack.Instance());
            UIPanelStack second = Keep(new GameObject("second")).AddComponent<UIPanelStack>();
            Assert.AreSame(stack, UIPanelStack.Instance());
            GameObject late = new GameObject("late");
            late.AddComponent<BasicPanel>().index = -1;
            second.MakeChild(late);
            Assert.AreSame(second, late.GetComponent<BasicPanel>().Holder);
            Assert.AreEqual(1, second.Count());
            second.RemoveChild(late);
            Assert.AreEqual(0, second.Count());
            Assert.IsNull(late.GetComponent<BasicPanel>().Holder);
            GameObject first = stack.gameObject;
            made.Remove(first);
            Object.DestroyImmediate(first);
            Assert.IsNull(UIPanelStack.Instance(), "destroying the instance clears it");
        }
    }
}
