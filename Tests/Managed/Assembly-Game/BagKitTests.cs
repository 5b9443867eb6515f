using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The bag's kit parts while it closes: the finishing panels, the depart sprite and the level
    // decoration that rocks and darkens until the bag has settled.
    [TestFixture]
    public class BagFinishingTests : BagWorldFixture
    {
        readonly List<string> ended = new List<string>();
        EventJournal journal;

        [TearDown]
        public void StopTweens()
        {
            if (journal != null)
                journal.Dispose();
            journal = null;
            ended.Clear();
            if (mode != null)
                mode.altStyle = false;
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
        }

        GameObject PanelTemplate(string panelName)
        {
            GameObject template = Keep(new GameObject(panelName));
            template.transform.position = new Vector3(0, -200, 0);
            template.AddComponent<BasicPanel>();
            template.SetActive(false);
            return template;
        }

        QuadProbeSprite Sprite(string spriteName, Transform parent)
        {
            GameObject go = new GameObject(spriteName);
            go.transform.parent = parent;
            go.transform.localPosition = Vector3.zero;
            QuadProbeSprite s = go.AddComponent<QuadProbeSprite>();
            s.width = 2;
            s.height = 2;
            s.Start();
            s.SetColor(Color.white);
            return s;
        }

        // The world's bag replaced by one with both panel prefabs and a depart sprite, started in
        // the next frame; every panel transition that ends is listed with the number of bag
        // measurements (event 11) seen by then.
        BagController MakeFinishingBag(bool altStyle)
        {
            mode.altStyle = altStyle;
            Object.DestroyImmediate(bag.gameObject);
            bag = MakeBag(Vector3.zero, 8, 12, 2);
            bag.finishPanelPrefab = PanelTemplate("FinishPanel");
            bag.altFinishPanelPrefab = PanelTemplate("AltFinishPanel");
            bag.departSprite = Sprite("Depart", bag.transform);
            mode.bag = bag;
            mode.bagGrid = grid = bag.grid;
            journal = new EventJournal();
            Frames(1);
            foreach (UIPanelBase panel in new[] { bag.finishPanel, bag.altFinishPanel })
                if (panel != null)
                {
                    UIPanelBase p = panel;
                    p.SetChangeHandler(c => ended.Add(p.name + " " + p.LastTransitionIndex + " scored=" + journal.OfKind(11).Count));
                }
            return bag;
        }

        // An Euler angle in (-180, 180].
        static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

        static void AssertColour(Color expected, Color actual, string what)
        {
            float[] e = { expected.r, expected.g, expected.b, expected.a }, a = { actual.r, actual.g, actual.b, actual.a };
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(e[i], a[i], 1e-4f, what + " (component " + "rgba"[i] + ")");
        }

        void Finish()
        {
            mode.bagFinishDelay = 0.5f;
            mode.StartCoroutine(mode.FinishBagRoutine());
        }

        [Test]
        public void TheStartMakesTheHiddenPanelsUnderTheBagAndHidesTheDepartSprite()
        {
            BagController b = MakeFinishingBag(true);
            Assert.IsNotNull(b.finishPanel);
            Assert.AreNotSame(b.finishPanelPrefab, b.finishPanel.gameObject, "a copy of the prefab");
            Assert.AreSame(b.transform, b.finishPanel.transform.parent);
            // Over the grid's centre line (the bag's root is its grid's corner).
            Assert.AreEqual(new Vector3(4, 7.6f, 0), b.finishPanel.transform.localPosition);
            Assert.AreEqual(Vector3.zero, b.finishPanel.transform.localScale, "it grows in with its transition");
            Assert.IsFalse(b.finishPanel.gameObject.activeSelf);
            Assert.IsNotNull(b.altFinishPanel);
            Assert.AreSame(b.transform, b.altFinishPanel.transform.parent);
            Assert.AreEqual(new Vector3(4, 6.5f, 2.5f), b.altFinishPanel.transform.localPosition);
            Assert.AreEqual(Vector3.one, b.altFinishPanel.transform.localScale, "its scale is kept");
            Assert.IsFalse(b.altFinishPanel.gameObject.activeSelf);
            Assert.IsTrue(b.departSprite.IsHidden);
            Assert.IsEmpty(ended, "nothing presented yet");
        }

        [Test]
        public void WithoutTheAlternativeStyleOnlyThePlainPanelIsMade()
        {
            BagController b = MakeFinishingBag(false);
            Assert.IsNotNull(b.finishPanel);
            Assert.IsNull(b.altFinishPanel);
        }

        [Test]
        public void APanelPrefabWithoutAPanelIsLoggedAndLeftOut()
        {
            Object.DestroyImmediate(bag.gameObject);
            bag = MakeBag(Vector3.zero, 8, 12, 2);
            GameObject plain = Keep(new GameObject("NotAPanel"));
            plain.SetActive(false);
            bag.finishPanelPrefab = plain;
            using (LogRecorder log = new LogRecorder())
            {
                Frames(1);
                Assert.IsTrue(log.Contains("NotAPanel"), "the prefab is named");
            }
            Assert.IsNull(bag.finishPanel);
            Assert.AreEqual(1, Object.FindObjectsOfType(typeof(BagController)).Length);
        }

        [TestCase(true, new[] { "FinishPanel(Clone) 0 scored=0", "AltFinishPanel(Clone) 0 scored=0",
            "FinishPanel(Clone) 2 scored=0", "AltFinishPanel(Clone) 2 scored=0" })]
        [TestCase(false, new[] { "FinishPanel(Clone) 0 scored=0", "FinishPanel(Clone) 2 scored=0" })]
        public void ThePanelsArePresentedWhileTheBagClosesAndWithdrawnBeforeItIsMeasured(bool altStyle, string[] expected)
        {
            BagController b = MakeFinishingBag(altStyle);
            UIPanelBase panel = b.finishPanel;
            Place(1, 0, 0);
            Frames(3);
            Finish();
            FramesUntil(() => journal.OfKind(10).Count == 1, 10);
            Assert.IsTrue(panel.gameObject.activeSelf, "activated to come in");
            Assert.AreEqual(altStyle ? 2 : 1, ended.Count, "presented as the bag closes");
            FramesUntil(() => journal.OfKind(11).Count == 1, 200);
            Assert.AreEqual(expected, ended.ToArray());
        }

        [Test]
        public void TheSendOffShowsTheDepartSpriteFadingIn()
        {
            BagController b = MakeFinishingBag(false);
            SpriteRoot depart = b.departSprite;
            Place(1, 0, 0);
            Frames(3);
            Finish();
            FramesUntil(() => journal.OfKind(11).Count == 1, 200);
            FramesUntil(() => !depart.IsHidden, 5);
            Assert.Less(depart.Color.a, 1.0f, "it starts clear");
            Frames(15);
            AssertColour(Color.white, depart.Color, "white after 0.2 s");
            FramesUntil(() => journal.OfKind(12).Count == 1, 200);
        }

        [Test]
        public void TheDecorationRocksAndDarkensUntilTheBagHasSettled()
        {
            MakeFinishingBag(false);
            GameObject decoration = Keep(new GameObject("Decoration"));
            decoration.transform.position = new Vector3(0, -300, 0);
            QuadProbeSprite lamp = Sprite("Lamp", decoration.transform);
            QuadProbeSprite floor = Sprite("Floor", decoration.transform);
            Color brown = new Color(0.45f, 0.32f, 0.22f, 1);
            floor.SetColor(brown);
            GameObject bare = new GameObject("Bare");
            bare.transform.parent = decoration.transform;
            mode.levelObjects = decoration;
            Place(1, 0, 0);
            Frames(3);
            mode.bagFinishDelay = 1.0f;
            mode.StartCoroutine(mode.FinishBagRoutine());
            FramesUntil(() => journal.OfKind(10).Count == 1, 10);
            // Sampled for 50 frames of the second the bag settles: one swing is 0.6 s.
            float least = 0, most = 0;
            Color dark = Color.white, darkFloor = Color.white;
            for (int i = 0; i < 50; ++i)
            {
                float z = Signed(decoration.transform.localEulerAngles.z);
                least = Mathf.Min(least, z);
                most = Mathf.Max(most, z);
                if (i == 20)
                {
                    dark = lamp.Color;
                    darkFloor = floor.Color;
                }
                Frames(1);
            }
            AssertColour(new Color(0.5f, 0.5f, 0.5f, 1), dark, "darkened by a half, the alpha kept");
            AssertColour(new Color(0.225f, 0.16f, 0.11f, 1), darkFloor, "a dark sprite darkened by half of its own colour, not to black");
            Assert.Less(least, -0.5f, "it rocks one way");
            Assert.Greater(most, 0.5f, "and the other");
            Assert.LessOrEqual(most, 0.6f + 1e-3f);
            Assert.GreaterOrEqual(least, -0.6f - 1e-3f);
            FramesUntil(() => journal.OfKind(11).Count == 1, 200);
            Frames(40);
            Assert.AreEqual(0f, Signed(decoration.transform.localEulerAngles.z), 1e-3f, "rocked back to rest");
            AssertColour(Color.white, lamp.Color, "the darkening undone");
            AssertColour(brown, floor.Color, "the dark sprite's colour back");
            mode.levelObjects = null;
        }
    }

    // The debug load label's text sprite.
    [TestFixture]
    public class LoadBadgeTests : BagWorldFixture
    {
        [Test]
        public void TheLabelShowsEachGroceryItsLoadInTheLoadColour()
        {
            Assert.IsFalse(UIManager.Exists, "the bag world has no router of its own");
            UIManager router = Keep(new GameObject("Router")).AddComponent<UIManager>();
            bool savedBadges = settings.showLoadBadges;
            router.labelFont = BitmapFontTests.StoredDefinition();
            settings.showLoadBadges = true;
            try
            {
                QOB_Grocery bottom = Place(1, 3, 0), middle = Place(2, 3, 1), top = Place(3, 3, 2);
                Frames(3);
                foreach (QOB_Grocery g in new[] { bottom, middle, top })
                {
                    Assert.IsNotNull(g.badge.text, g.name + " has its text");
                    Assert.AreSame(g.badge.label, g.badge.text.gameObject);
                    Assert.AreEqual(g.badge.labelText, g.badge.text.Text, g.name);
                    Assert.AreEqual(g.badge.colour, g.badge.text.Color, g.name);
                    Assert.AreEqual(GroceryBadge.CharacterSize, g.badge.text.characterSize);
                }
                StringAssert.EndsWith("= 8.0", bottom.badge.text.Text);
                Assert.AreEqual(Color.yellow, bottom.badge.text.Color, "at the warning load");
                StringAssert.EndsWith("= 4.0", middle.badge.text.Text);
                Assert.AreEqual(Color.green, middle.badge.text.Color);
                Assert.AreEqual("= 0.0", top.badge.text.Text, "nothing on it: only the total");
                Assert.AreEqual(Color.green, top.badge.text.Color);
            }
            finally
            {
                settings.showLoadBadges = savedBadges;
            }
        }
    }

    // The dragged grocery's warning that dropping it here would break it under its own weight.
    [TestFixture]
    public class SelfBreakPreviewTests : BagWorldFixture
    {
        [SetUp]
        public void NoTouchUpdates() { drag.enabled = false; }

        [TearDown]
        public void TouchUpdatesAgain() { drag.enabled = true; }

        // Held from the bag: its drop is the empty rows beneath it.
        QOB_Grocery Hold(int row, float selfBreakWeight, bool overBelt)
        {
            QOB_Grocery g = MakeGrocery(4, 5, row);
            g.fragility.selfBreakWeight = selfBreakWeight;
            g.placed = true;
            bag.OnGroceryReleased(g);
            Frames(1);
            drag.BeginDrag(g);
            drag.overBelt = overBelt;
            Frames(2);
            return g;
        }

        // A drop of 6 rows weighs 6, of 3 rows 5, of 1 row 4.33 (4 to 6 over 6 rows).
        [TestCase(6, 5.5f, false, true)]
        [TestCase(3, 5.0f, false, true)]
        [TestCase(3, 5.5f, false, false)]
        [TestCase(1, 4.5f, false, false)]
        [TestCase(6, -1.0f, false, false)]
        [TestCase(6, 5.5f, true, false)]
        public void ItWarnsWhenTheDropWouldBreakIt(int row, float selfBreakWeight, bool overBelt, bool warns)
        {
            QOB_Grocery g = Hold(row, selfBreakWeight, overBelt);
            Assert.AreEqual(QOB_Grocery.StateDragged, g.state);
            Assert.AreEqual(warns, g.fragility.willBreak, "stress");
            Assert.AreEqual(warns, g.fragility.warn, "warning face");
            Assert.AreEqual(warns, g.fragility.stressShown);
            Assert.IsFalse(g.record.crushed, "a preview breaks nothing");
        }

        // One from the belt is not in the bag's grid yet: its drop cannot be measured and counts
        // as the highest, so it warns wherever it is held over the bag.
        [TestCase(5.5f, true)]
        [TestCase(6.5f, false)]
        public void OneFromTheBeltCountsTheHighestDrop(float selfBreakWeight, bool warns)
        {
            QOB_Grocery g = MakeGrocery(4, 5, 1);
            g.fragility.selfBreakWeight = selfBreakWeight;
            Frames(1);
            drag.BeginDrag(g);
            drag.overBelt = false;
            Frames(2);
            Assert.AreEqual(warns, g.fragility.willBreak);
            Assert.AreEqual(warns, g.fragility.warn);
        }

        [Test]
        public void AGroceryThatIsNotTheDraggedOneNeverWarns()
        {
            QOB_Grocery held = Hold(6, 5.5f, false);
            Assert.IsTrue(held.fragility.willBreak);
            drag.draggedGrocery = null;
            Frames(1);
            Assert.IsFalse(held.fragility.willBreak, "in the dragged state but let go of");
        }

        [TestCase(false, 5.333f)]
        [TestCase(true, 0f)]
        public void AGroceryHeldOverItsBeltSlotPreviewsNothingOnTheBag(bool overBelt, float previewed)
        {
            QOB_Grocery below = Place(1, 5, 0);
            Frames(3);
            QOB_Grocery held = Hold(5, -1.0f, overBelt);
            Assert.AreEqual(QOB_Grocery.StateDragged, held.state);
            Assert.AreEqual(previewed, below.fragility.prevPreviewImpact, 1e-3f, "the landing of 4 rows");
        }
    }

    // The names of the grocery types in the current language.
    [TestFixture]
    public class GroceryNameTests
    {
        [TestCase(3, "Carrots")]
        [TestCase(10, "Melon")]
        [TestCase(0, "Anything")]
        [TestCase(4, "grocery_name_4")]
        public void TheNameIsTheTextOfTheTypesKey(int type, string expected)
        {
            LanguageSheet sheet = new LanguageSheet { sheetName = "EnglishGB", languageName = "English" };
            sheet.texts.Add(new TextEntry { key = "grocery_name_0", text = "Anything" });
            sheet.texts.Add(new TextEntry { key = "grocery_name_1", text = "Apples" });
            sheet.texts.Add(new TextEntry { key = "grocery_name_3", text = "Carrots" });
            sheet.texts.Add(new TextEntry { key = "grocery_name_10", text = "Melon" });
            TextTable.AddSheet(sheet, true);
            try
            {
                GroceryRecord record = new GroceryRecord();
                record.groceryType = (GroceryType)type;
                Assert.AreEqual(expected, record.GetDisplayName());
            }
            finally
            {
                TextTable.Reset();
            }
        }
    }
}
