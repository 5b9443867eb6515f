using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Radio buttons that bring panels in, tapped by a finger: a stack holding the basic panels P1
    // and P2 (indexes 0 and 1) and a panel "solo" outside it. Every transition end is written down
    // as "panel:kind"; the transitions animate nothing, so each ends inside its request.
    [TestFixture]
    public class RadioPanelButtonTests : PanelTouchFixture
    {
        static readonly Vector3 LeftTab = new Vector3(-150, -100, 0), RightTab = new Vector3(150, -100, 0);
        UIPanelStack stack;
        BasicPanel first, second, solo;
        readonly List<string> ends = new List<string>();

        BasicPanel Logged(BasicPanel panel)
        {
            panel.AddChangeHandler(p => ends.Add(panel.name + ":" + panel.LastTransitionIndex));
            return panel;
        }

        [SetUp]
        public void MakeScene()
        {
            StartScene(480f);
            MakeRouter(UIManager.PointerMode.Touch);
            ends.Clear();
            GameObject go = Keep(new GameObject("stack"));
            go.SetActive(false);
            stack = go.AddComponent<UIPanelStack>();
            first = Logged(Panel<BasicPanel>("P1", go.transform, Vector3.zero));
            second = Logged(Panel<BasicPanel>("P2", go.transform, Vector3.zero));
            second.index = 1;
            go.SetActive(true);
            stack.Start();
            solo = Logged(Panel("solo"));
            Step(1);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        // A tab of one group, off at start unless the set-up says otherwise.
        UIRadioPanelButton Tab(string name, Vector3 at, UIPanelBase panel, System.Action<UIRadioPanelButton> setUp = null)
        {
            return Button<UIRadioPanelButton>(name, null, at, b =>
            {
                b.groupByParent = false;
                b.groupNumber = 7106;
                b.panel = panel;
                b.shownAtStart = false;
                if (setUp != null)
                    setUp(b);
            });
        }

        string Ends()
        {
            string joined = string.Join(" ", ends.ToArray());
            ends.Clear();
            return joined;
        }

        [Test]
        public void TabsOverOneStackSwapTheirPanels()
        {
            UIRadioPanelButton left = Tab("T1", LeftTab, first), right = Tab("T2", RightTab, second);
            Assert.AreSame(stack, left.panelStack, "the stack is found from the panel's holder");
            Assert.AreEqual("", Ends(), "starting touches no panel");
            Tap(LeftTab);
            Assert.AreSame(first, stack.Current);
            Assert.AreEqual("P1:0", Ends());
            Tap(RightTab);
            Assert.AreEqual(new[] { false, true }, new[] { left.Value, right.Value });
            Assert.AreEqual("P1:3 P2:0", Ends(), "the tab switched off dismisses its panel backwards");
            Assert.AreSame(second, stack.Current);
            Tap(RightTab);
            Assert.AreEqual("", Ends(), "the tab that is on changes nothing");
            Tap(LeftTab);
            Assert.AreEqual("P2:3 P1:0", Ends());
            // A tab switched off while another panel is current leaves the stack alone.
            stack.ShowPanel(second);
            Ends();
            Tap(RightTab);
            Assert.AreEqual("", Ends());
            Assert.AreSame(second, stack.Current);
            Assert.AreEqual(new[] { false, true }, new[] { left.Value, right.Value });
        }

        [Test]
        public void InToggleModeEachTapOpensOrClosesThePanelAndTheValueFollows()
        {
            UIRadioPanelButton tab = Tab("T", LeftTab, first, b => b.toggleMode = true);
            Assert.AreEqual("", Ends(), "switched off at start, nothing of it was current");
            var seen = new List<string>();
            for (int i = 0; i < 3; ++i)
            {
                Tap(LeftTab);
                seen.Add(Ends() + (tab.Value ? " on" : " off"));
            }
            CollectionAssert.AreEqual(new[] { "P1:0 on", "P1:2 off", "P1:0 on" }, seen);
            tab.Value = false;
            Assert.AreEqual("P1:3", Ends(), "a value set from outside moves the panel");
            Assert.IsNull(stack.Current);
            Assert.IsFalse(tab.panelShown);
            tab.Value = false;
            Assert.AreEqual("", Ends(), "nothing of it is current any more");
        }

        // Without a stack the panel itself is brought in and withdrawn: at start (toggle mode
        // only), on a tap and on a value set from outside.
        [TestCase(false, true, new string[0], "", true)]
        [TestCase(false, true, new[] { "off" }, "solo:2", false)]
        [TestCase(false, false, new[] { "tap" }, "solo:0 solo:0", true)]
        [TestCase(false, false, new[] { "on", "on" }, "solo:0", true)]
        [TestCase(true, true, new string[0], "solo:0", true)]
        [TestCase(true, false, new string[0], "solo:2", false)]
        [TestCase(true, true, new[] { "tap" }, "solo:0 solo:2", false)]
        [TestCase(true, true, new[] { "tap", "tap" }, "solo:0 solo:2 solo:0", true)]
        [TestCase(true, false, new[] { "on" }, "solo:2 solo:0", true)]
        public void WithoutAStackThePanelIsPresentedAndWithdrawn(bool toggle, bool shownAtStart, string[] steps, string expected, bool on)
        {
            UIRadioPanelButton tab = Tab("T", LeftTab, solo, b => { b.toggleMode = toggle; b.shownAtStart = shownAtStart; });
            Assert.IsNull(tab.panelStack);
            foreach (string step in steps)
            {
                if (step == "tap")
                    Tap(LeftTab);
                else
                    tab.Value = step == "on";
            }
            Assert.AreEqual(expected, Ends());
            Assert.AreEqual(on, tab.Value);
            Assert.AreEqual(on, tab.panelShown);
            Assert.IsFalse(tab.HandlingInput);
        }

        // A button given a stack but no panel is a plain radio button: the stack's current panel
        // stays, nothing is dismissed and no empty entry enters the history.
        [Test]
        public void AButtonWithAStackButNoPanelLeavesTheStackAlone()
        {
            stack.ShowPanel(first);
            Ends();
            UIRadioPanelButton plain = Tab("plain", LeftTab, null, b => b.panelStack = stack);
            UIRadioPanelButton other = Tab("other", RightTab, null, b => b.panelStack = stack);
            Tap(LeftTab);
            Assert.AreEqual(new[] { true, false }, new[] { plain.Value, other.Value });
            Tap(RightTab);
            Assert.AreEqual(new[] { false, true }, new[] { plain.Value, other.Value });
            other.Value = false;
            plain.TogglePanel();
            Assert.AreEqual("", Ends());
            Assert.AreSame(first, stack.Current);
            CollectionAssert.AreEqual(new[] { first }, stack.History);
        }

        [Test]
        public void APanelHeldByAnotherPanelIsLoggedAndDrivenWithoutAStack()
        {
            BasicPanel outer = Panel("outer");
            BasicPanel inner = Logged(Panel<BasicPanel>("inner", outer.transform, Vector3.zero));
            outer.Start();
            Assert.AreSame(outer, inner.Holder);
            UIRadioPanelButton tab;
            using (LogRecorder log = new LogRecorder())
            {
                tab = Tab("T", LeftTab, inner);
                Assert.AreEqual(1, log.Entries.FindAll(e => e.type == LogType.Error
                    && e.condition == SpriteKitNames.TabPanelHolderError + "T").Count);
            }
            Assert.IsNull(tab.panelStack);
            Tap(LeftTab);
            Assert.AreEqual("inner:0 inner:0", Ends());
        }

        [Test]
        public void CopyingTakesTheSettingsAndTheValueThroughThePanel()
        {
            UIRadioPanelButton source = Tab("source", LeftTab, first, b => { b.toggleMode = true; b.shownAtStart = true; });
            Assert.AreEqual("P1:0", Ends());
            UIRadioPanelButton copy = Tab("copy", RightTab, null, b => b.groupNumber = 7107);
            copy.CopySelected(source, ControlCopyFlags.Settings);
            Assert.AreEqual(new object[] { true, stack, first, true }, new object[] { copy.toggleMode, copy.panelStack, copy.panel, copy.shownAtStart });
            Assert.AreEqual("", Ends(), "settings alone move no panel");
            stack.HideCurrent();
            Assert.AreEqual("P1:3", Ends());
            copy.CopySelected(source, ControlCopyFlags.State);
            Assert.IsTrue(copy.Value);
            Assert.AreEqual("P1:0", Ends(), "the copied value brings the panel in");
        }
    }
}
