using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // A vertical list through the shell's touches under a camera of one unit per pixel: ten entries of
    // 200 x 100 in a 200 x 300 area at the origin (entry 1 in its middle), no spacing, under a
    // router reading touches.
    [TestFixture]
    public class ListTouchTests : ShellTouchFixture
    {
        UIManager router;
        UIListView list;
        readonly List<UIToggleButton> entries = new List<UIToggleButton>();
        int listChanges, entryChanges;

        T Entry<T>(string name) where T : UIToggleButton
        {
            GameObject go = Keep(new GameObject(name));
            go.SetActive(false);
            T e = go.AddComponent<T>();
            e.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            e.width = 200;
            e.height = 100;
            go.SetActive(true);
            e.Start();
            return e;
        }

        void MakeList(bool pushEntries)
        {
            GameObject go = Keep(new GameObject("list"));
            go.SetActive(false);
            list = go.AddComponent<UIListView>();
            list.orientation = UIListView.ORIENTATION.VERTICAL;
            list.viewableArea = new Vector2(200, 300);
            list.spacingAtEnds = false;
            go.SetActive(true);
            list.Start();
            list.AddChangeHandler(c => ++listChanges);
            for (int i = 0; i < 10; ++i)
            {
                UIToggleButton e = pushEntries ? Entry<UIListPushButton>("entry" + i) : Entry<UIToggleButton>("entry" + i);
                e.AddChangeHandler(c => ++entryChanges);
                entries.Add(e);
                list.AddItem(e);
            }
        }

        [SetUp]
        public void MakeScene()
        {
            // Half the surface's 48 pixels: one unit per pixel.
            StartScene(24f);
            entries.Clear();
            listChanges = entryChanges = 0;
            GameObject go = Keep(new GameObject("router"));
            go.SetActive(false);
            router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Touch;
            router.logNonControlHits = false;
            go.SetActive(true);
        }

        [TearDown]
        public void Clear() { EndScene(); }

        float MoverY { get { return list.Mover.transform.localPosition.y; } }

        // A finger pressed at a point, moved by the given steps (one frame each) and lifted.
        void Drag(Vector2 from, params float[] steps)
        {
            Vector2 at = from;
            Finger(0, Began, at);
            Step(1);
            foreach (float dy in steps)
            {
                at.y += dy;
                Finger(0, Moved, at);
                Step(1);
            }
            Finger(0, Ended, at);
            Step(1);
        }

        Vector2 Centre { get { return Pixel(Vector3.zero); } }

        [Test]
        public void AHundredPixelDragMovesTheMoverAHundredUnits()
        {
            MakeList(false);
            Step(1);
            Assert.AreEqual(700f, list.ScrollRange, 1e-3f);
            Finger(0, Began, Centre);
            Step(1);
            Finger(0, Moved, Centre + new Vector2(0, 100));
            Step(1);
            Assert.AreEqual(100f, MoverY, 1e-2f);
            Assert.AreEqual(100f / 700f, list.ScrollPosition, 1e-5f);
            Finger(0, Ended, Centre + new Vector2(0, 100));
            Step(1);
        }

        [Test]
        public void AFlickCoastsAfterTheReleaseAndStops()
        {
            MakeList(false);
            Step(1);
            Drag(Centre, 10, 20, 20, 20);
            float atRelease = MoverY;
            Step(3);
            Assert.IsTrue(list.IsScrolling);
            Assert.Greater(MoverY, atRelease, "the momentum carries on");
            Step(600);
            Assert.IsFalse(list.IsScrolling);
            float rest = MoverY;
            Step(5);
            Assert.AreEqual(rest, MoverY, 1e-4f);
            Assert.GreaterOrEqual(list.ScrollPosition, 0f);
            Assert.LessOrEqual(list.ScrollPosition, 1.001f);
        }

        // Past the last end by part of the allowance, a drag step gets through only in part.
        [TestCase(0.5f, 0.5f)]
        [TestCase(1f, 0f)]
        public void APullPastTheEndMeetsResistance(float pastEnd, float through)
        {
            MakeList(false);
            Step(1);
            float allowance = list.OverscrollAllowance;
            Finger(0, Began, Centre);
            Step(1);
            Finger(0, Moved, Centre + new Vector2(0, 20));
            Step(1);
            list.ScrollToPosition(1f + pastEnd * allowance);
            float before = MoverY;
            Finger(0, Moved, Centre + new Vector2(0, 22));
            Step(1);
            // A 2-pixel step: its own length counts against the allowance too.
            float expected = 2f * Mathf.Clamp01(through - 2f / 700f / allowance);
            Assert.AreEqual(expected, MoverY - before, 0.02f);
            Finger(0, Ended, Centre + new Vector2(0, 22));
            Step(1);
        }

        [Test]
        public void ATapOnAToggleEntrySelectsIt()
        {
            MakeList(false);
            Step(1);
            FingerAt(0, Began, Vector3.zero);
            Step(1);
            FingerAt(0, Ended, Vector3.zero);
            Step(1);
            Assert.AreSame(entries[1], list.SelectedItem);
            Assert.IsTrue(entries[1].selected);
            Assert.AreEqual(1, listChanges);
            Assert.AreSame(entries[1], list.LastClickedControl);
        }

        [Test]
        public void ADragPastTheThresholdScrollsShowsNormalAndDoesNotFire()
        {
            MakeList(false);
            Step(1);
            Drag(Centre, 30, 30);
            Assert.IsNull(list.SelectedItem);
            Assert.AreEqual((int)UIPushButton.ButtonState.Normal, entries[1].State);
            Assert.AreEqual(0, entryChanges, "the tap became a release");
            Assert.AreEqual(0, listChanges);
            Assert.Greater(MoverY, 0f);
        }

        [Test]
        public void APushEntryReportsItsClickAndFires()
        {
            MakeList(true);
            Step(1);
            FingerAt(0, Began, Vector3.zero);
            Step(1);
            FingerAt(0, Ended, Vector3.zero);
            Step(1);
            Assert.AreSame(entries[1], list.LastClickedControl);
            Assert.IsNull(list.SelectedItem);
            Assert.AreEqual(1, listChanges);
            Assert.AreEqual(1, entryChanges);
        }

        [Test]
        public void ADisabledEntryStillScrollsAndEndsTheDrag()
        {
            MakeList(false);
            Step(1);
            entries[1].controlEnabled = false;
            Drag(Centre, 30, 30, 30);
            float atRelease = MoverY;
            Assert.Greater(atRelease, 0f);
            Step(2);
            Assert.Greater(MoverY, atRelease, "the release handed the momentum on");
            Assert.AreEqual(0, entryChanges);
            Assert.IsNull(list.SelectedItem);
        }

        [Test]
        public void WheelInputFromTheRaySourceIsIgnored()
        {
            MakeList(false);
            Step(1);
            POINTER_INFO wheel = new POINTER_INFO();
            wheel.kind = (int)PointerEventKind.Hover;
            wheel.moveDelta = new Vector3(0, 0, 0.5f);
            wheel.source = (int)PointerSource.Ray;
            list.TakePointer(wheel);
            Assert.AreEqual(0f, list.ScrollPosition);
            wheel.source = (int)PointerSource.Mouse;
            list.TakePointer(wheel);
            Assert.AreEqual(0f, list.ScrollPosition, "the wheel moves toward the first end from there");
            list.ScrollToPosition(0.5f);
            list.TakePointer(wheel);
            Assert.AreEqual(0.5f - 0.5f * 100f / 700f, list.ScrollPosition, 1e-5f);
        }

        // Entries that are groups of a 200 x 100 button each: a tap on the button fires it and is
        // reported to the list as a click of that button; a drag on it scrolls the list.
        [Test]
        public void AChildButtonInAGroupReportsItsClick()
        {
            GameObject go = Keep(new GameObject("list"));
            go.SetActive(false);
            list = go.AddComponent<UIListView>();
            list.orientation = UIListView.ORIENTATION.VERTICAL;
            list.viewableArea = new Vector2(200, 300);
            list.spacingAtEnds = false;
            go.SetActive(true);
            list.Start();
            list.AddChangeHandler(c => ++listChanges);
            List<UIPushButton> buttons = new List<UIPushButton>();
            for (int i = 0; i < 5; ++i)
            {
                GameObject root = Keep(new GameObject("group" + i));
                UIListEntryGroup group = root.AddComponent<UIListEntryGroup>();
                GameObject child = Keep(new GameObject("button" + i));
                child.SetActive(false);
                child.transform.parent = root.transform;
                UIPushButton b = child.AddComponent<UIPushButton>();
                b.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
                b.width = 200;
                b.height = 100;
                child.SetActive(true);
                b.Start();
                b.AddChangeHandler(c => ++entryChanges);
                group.Start();
                buttons.Add(b);
                list.AddItem(group);
            }
            Step(1);
            FingerAt(0, Began, Vector3.zero);
            Step(1);
            FingerAt(0, Ended, Vector3.zero);
            Step(1);
            Assert.AreEqual(1, entryChanges, "the button fired");
            Assert.AreSame(buttons[1], list.LastClickedControl);
            Assert.AreEqual(1, listChanges);
            Drag(Centre, 30, 30);
            Assert.Greater(MoverY, 0f);
            Assert.AreEqual(1, entryChanges, "a drag does not fire");
        }
    }
}
