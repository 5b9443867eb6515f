using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Fingers through the shell's view on the value controls and the router: an orthographic main
    // camera of one unit per pixel with the world origin at the screen's centre.
    [TestFixture]
    public class ValueTouchTests : ShellTouchFixture
    {
        readonly List<string> changes = new List<string>();

        [SetUp]
        public void MakeScene()
        {
            StartScene(480f);
            changes.Clear();
            GameObject go = Keep(new GameObject("router"));
            go.SetActive(false);
            UIManager router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Touch;
            router.logNonControlHits = false;
            go.SetActive(true);
            Step(1);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        // A control of w x h at the point; ownBox gives it a trigger box of that size before it wakes
        // (a slider's bar is cut to its value, so a box fitted to it would shrink with the value).
        T Control<T>(string name, Vector3 at, float w, float h, System.Action<T> settings = null, bool ownBox = false)
            where T : UISpriteControl
        {
            GameObject go = Keep(new GameObject(name));
            go.SetActive(false);
            go.transform.position = at;
            if (ownBox)
            {
                BoxCollider box = go.AddComponent<BoxCollider>();
                box.size = new Vector3(w, h, 0.001f);
                box.isTrigger = true;
            }
            T c = go.AddComponent<T>();
            c.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            c.width = w;
            c.height = h;
            if (settings != null)
                settings(c);
            go.SetActive(true);
            c.Start();
            if (c.GetComponent<Collider>() == null)
                c.CreateCollider();
            c.AddChangeHandler(x => changes.Add(x.name));
            return c;
        }

        [Test]
        public void APressOnTheBarJumpsThereAndTheFingerThenDragsTheThumb()
        {
            UIValueSlider slider = Control<UIValueSlider>("slider", Vector3.zero, 200, 40,
                s => s.knobDimensions = new Vector2(20, 20), true);
            var values = new List<float>();
            slider.AddChangeHandler(x => values.Add(slider.Value));
            FingerAt(0, Began, new Vector3(50, 0, 0));
            Step(1);
            Assert.AreEqual(0.75f, slider.Value, 1e-4f, "(50 - -100) / 200");
            Assert.AreEqual(50f, slider.Knob.transform.localPosition.x, 1e-3f);
            // Point by point, so that each step is a drag of the thumb.
            float[] xs = { 30, 0, -50 };
            foreach (float x in xs)
            {
                FingerAt(0, Moved, new Vector3(x, 0, 0));
                Step(1);
                Assert.AreEqual(x, slider.Knob.transform.localPosition.x, 0.5f, "the thumb follows the finger");
                Assert.AreEqual(slider.Knob.GetValue(), slider.Value, 1e-5f, "the value is the thumb's fraction");
            }
            FingerAt(0, Moved, new Vector3(400, 0, 0));
            Step(1);
            Assert.AreEqual(1f, slider.Value, 1e-5f, "clamped at the end");
            FingerAt(0, Ended, new Vector3(400, 0, 0));
            Step(1);
            Assert.AreEqual(1f, values[values.Count - 1], 1e-5f);
            foreach (float v in values)
                Assert.That(v, Is.InRange(0f, 1f));
        }

        [Test]
        public void ATapSwitchesOneMemberOnAndTheOthersOff()
        {
            UIRadioButton a = null, b = null, c = null;
            System.Action<UIRadioButton> group = r => { r.groupByParent = false; r.groupNumber = 7057; };
            a = Control<UIRadioButton>("A", new Vector3(-150, 0, 0), 80, 40, r => { group(r); r.initialValue = true; });
            b = Control<UIRadioButton>("B", new Vector3(0, 0, 0), 80, 40, group);
            c = Control<UIRadioButton>("C", new Vector3(150, 0, 0), 80, 40, group);
            FingerAt(0, Began, b.transform.position);
            Step(1);
            Assert.IsFalse(b.Value, "a press only gives feedback");
            Assert.AreEqual(UIRadioButton.ActiveColumn, b.AppliedLayerColumn);
            FingerAt(0, Ended, b.transform.position);
            Step(1);
            CollectionAssert.AreEqual(new[] { "A", "B" }, changes);
            Assert.AreEqual(new[] { false, true, false }, new[] { a.Value, b.Value, c.Value });
            Tap(b.transform.position);
            CollectionAssert.AreEqual(new[] { "A", "B" }, changes, "tapping the one that is on changes nothing");
        }

        [Test]
        public void TapsStepACycleButtonRoundItsStates()
        {
            UICycleButton cycle = Control<UICycleButton>("cycle", Vector3.zero, 80, 40, b =>
            {
                b.stateAnimations = new[] { new TextureSequence("a"), new TextureSequence("b"), new TextureSequence("c"),
                                            new TextureSequence(SpriteKitNames.StateDisabled) };
                b.stateTransitions = new[] { new YqTransitionSet(), new YqTransitionSet(), new YqTransitionSet(),
                                             new YqTransitionSet() };
            });
            changes.Clear();
            var seen = new List<int>();
            for (int i = 0; i < 4; ++i)
            {
                Tap(Vector3.zero);
                seen.Add(cycle.CurrentStateIndex);
            }
            CollectionAssert.AreEqual(new[] { 1, 2, 0, 1 }, seen);
            Assert.AreEqual(4, changes.Count);
            cycle.ControlEnabled = false;
            Tap(Vector3.zero);
            Assert.AreEqual(1, cycle.CurrentStateIndex, "a disabled button does not cycle");
        }

        void Tap(Vector3 at)
        {
            FingerAt(0, Began, at);
            Step(1);
            FingerAt(0, Ended, at);
            Step(1);
        }
    }
}
