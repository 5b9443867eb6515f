using GameTests;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The reward box under fingers through the shell's view: its lid (a 2 x 1 box at y 2 on the
    // popup layer) travels 0.2 units down, so the box opens after 20 pixels of downward drag.
    [TestFixture]
    public class RewardBoxTouchTests : ShellTouchFixture
    {
        const int PopupLayer = 13;
        PopupWide box;
        Vector3 home;

        [SetUp]
        public void MakeBox()
        {
            StartScene(6f);
            EngineProbe.DefineLayer(PopupLayer, Popup.PopupLayerName);
            GameObject lid = Keep(new GameObject("lid"));
            lid.transform.position = new Vector3(0f, 2f, 0f);
            lid.layer = PopupLayer;
            BoxCollider hit = lid.AddComponent<BoxCollider>();
            hit.size = new Vector3(2f, 1f, 0.001f);
            hit.isTrigger = true;
            GameObject go = Keep(new GameObject("reward box"));
            go.SetActive(false);
            box = go.AddComponent<PopupWide>();
            box.closedGroup = Child(go, "closed");
            box.openedGroup = Child(go, "opened");
            box.lidSprite = lid.AddComponent<QuadProbeSprite>();
            box.lidCollider = hit;
            box.shrinkObject = Child(box.closedGroup, "shrink");
            box.prizeObject = Child(go, "prize");
            box.lidTravel = new Vector2(0f, -0.2f);
            go.SetActive(true);
            home = box.lidHome;
            // A few frames, so that the physics scene has the lid's box.
            Step(5);
        }

        [TearDown]
        public void LiftFingers() { EndScene(); }

        static GameObject Child(GameObject parent, string name)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = parent.transform;
            return go;
        }

        Vector2 Lid() { return Pixel(box.lidSprite.transform.position); }

        [Test]
        public void AFingerDragsTheLidDownNeverAboveHomeAndOpensTheBoxOnce()
        {
            Vector2 start = Lid();
            Finger(0, Began, start);
            Step(1);
            Assert.IsTrue(box.dragging, "the touch began on the lid");
            Finger(0, Moved, start + new Vector2(0f, 10f));
            Step(1);
            Assert.AreEqual(home, box.lidSprite.transform.localPosition, "an upward drag leaves the lid home");
            Finger(0, Moved, start + new Vector2(0f, 5f));
            Step(1);
            Assert.AreEqual(-5f, box.pulled, 1e-3f, "the way back down counts");
            Finger(0, Moved, start + new Vector2(0f, -5f));
            Step(1);
            Assert.AreEqual(0.25f, box.Progress, 1e-3f);
            Assert.AreEqual(home.y - 0.05f, box.lidSprite.transform.localPosition.y, 1e-4f, "the lid follows");
            Assert.AreEqual(0.85f, box.shrinkObject.transform.localScale.x, 1e-4f, "the part under the lid shrinks");
            Assert.AreEqual(-2f, TweenAngles.Delta(0f, box.prizeObject.transform.eulerAngles.z), 0.05f, "the prize tilts");
            Assert.IsFalse(box.opened);
            Finger(0, Moved, start + new Vector2(0f, -12f));
            Step(1);
            Assert.IsFalse(box.opened, "0.6 is not open");
            Finger(0, Moved, start + new Vector2(0f, -19f));
            Step(1);
            Assert.IsTrue(box.opened, "open at nine tenths");
            float reached = box.Progress;
            Finger(0, Moved, start + new Vector2(0f, -30f));
            Step(1);
            Assert.AreEqual(reached, box.Progress, 1e-5f, "moves after the opening are not followed");
            Finger(0, Ended, start + new Vector2(0f, -30f));
            Step(70);
            Assert.IsFalse(box.dragging);
            Assert.IsTrue(box.openedGroup.activeSelf && !box.closedGroup.activeSelf, "revealed");
            Assert.AreEqual(home.y - 0.2f * reached - 0.4f, box.lidSprite.transform.localPosition.y, 1e-3f,
                "one reveal flew the lid off by twice its travel");
        }

        [Test]
        public void ATouchThatBeginsOffTheLidDragsNothing()
        {
            Vector2 off = Pixel(new Vector3(0f, -3f, 0f));
            Finger(1, Began, off);
            Step(1);
            Finger(1, Moved, off + new Vector2(0f, -15f));
            Step(1);
            Assert.IsFalse(box.dragging);
            Assert.AreEqual(0f, box.pulled);
            Assert.AreEqual(home, box.lidSprite.transform.localPosition);
        }
    }
}
