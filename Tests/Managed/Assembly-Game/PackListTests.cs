using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The pack list over three packs (locked by 30 stars, one level, four levels) and its closing
    // entry, on frames of 1/15 s.
    [TestFixture]
    public class PackListTests : MenuFixture
    {
        LevelSelectScreen screen;
        LevelPack locked, single, four;

        static LevelPack Pack(int number, string packName, int levels, GameObject entry)
        {
            LevelPack pack = new LevelPack();
            pack.packNumber = number;
            pack.packName = packName;
            pack.listEntryPrefab = entry;
            for (int i = 0; i < levels; ++i)
            {
                LevelInfo level = new LevelInfo();
                level.pack = pack;
                level.sceneName = packName + " " + i;
                pack.levels.Add(level);
            }
            return pack;
        }

        GameObject Entry(string entryName)
        {
            GameObject go = Make(entryName);
            go.SetActive(false);
            go.AddComponent<BoxCollider>();
            go.AddComponent<UIListEntryGroup>();
            go.AddComponent<LevelListItem>();
            return go;
        }

        // A badge prefab: a text sprite child of the given name and two icon children.
        GameObject Badge(string badgeName, string textChild)
        {
            GameObject go = Make(badgeName);
            go.SetActive(false);
            go.transform.localScale = new Vector3(0.5f, 0.5f, 0.5f);
            SpriteText text = BlockFont.NewText(made);
            text.gameObject.name = textChild;
            // Copies find their font through the definition.
            text.fontDefinition = BlockDefinition;
            text.transform.parent = go.transform;
            foreach (string icon in new[] { MenuNames.StarIconChild, MenuNames.ScoreIconChild })
                Child(go, icon, Vector3.zero).AddComponent<QuadProbeSprite>();
            return go;
        }

        [SetUp]
        public void MakeList()
        {
            GameObject entry = Entry("pack entry");
            locked = Pack(71, "locked", 3, entry);
            locked.starsRequired = 30;
            single = Pack(72, "single", 1, entry);
            single.levels[0].bestScore = 1234;
            four = Pack(73, "four", 4, entry);
            int[] stars = { 3, 3, 0, 0 };
            for (int i = 0; i < 4; ++i)
                four.levels[i].stars = stars[i];
            four.levels[0].bonus1 = true;
            four.levels[2].bonus2 = true;
            locked.SetUnlocked(false);
            single.SetUnlocked(true);
            four.SetUnlocked(true);
            flow.packs = new[] { locked, single, four };
            flow.currentPack = four;

            GameObject go = Make("pack list");
            go.SetActive(false);
            screen = go.AddComponent<LevelSelectScreen>();
            GameObject listObject = Child(go, "list", Vector3.zero);
            listObject.SetActive(false);
            screen.listView = listObject.AddComponent<UIListView>();
            screen.listView.viewableArea = new Vector2(10f, 4f);
            screen.listView.itemSpacing = 1f;
            listObject.SetActive(true);
            screen.backPanel = Child(go, "back panel", Vector3.zero).AddComponent<BasicPanel>();
            screen.backButton = PushButton("back", screen.backPanel.gameObject);
            screen.leaderboardPanel = Child(go, "leaderboard panel", Vector3.zero).AddComponent<BasicPanel>();
            screen.lastEntryPrefab = Entry("closing entry");
            screen.lockBadgePrefab = Badge("lock badge", "count");
            screen.progressBadgePrefab = Badge("progress badge", MenuNames.ProgressTextChild);
            screen.singleLevelBadgePrefab = Badge("single badge", MenuNames.BestResultChild);
            go.SetActive(true);
            Frames(2);
        }

        [TearDown]
        public void DropPacks()
        {
            flow.StopAllCoroutines();
            flow.packs = null;
        }

        void Enter(GameState previous)
        {
            IEnumerator routine = screen.Enter(previous);
            while (routine.MoveNext())
                Frames(1);
        }

        LevelListItem ItemOf(LevelPack pack) { return screen.items.Find(i => i.pack == pack); }

        static string BadgeText(GameObject badge, string child)
        {
            foreach (SpriteText t in badge.GetComponentsInChildren<SpriteText>(true))
                if (t.name == child)
                    return t.Text;
            return null;
        }

        // A locked pack's notice shows once however often it is tapped while the notice is up.
        [Test]
        public void ASecondTapOnALockedPackWhileItsNoticeShowsAddsNothing()
        {
            PopupQueue.Clear();
            try
            {
                screen.SayWhatOpens(locked);
                Assert.AreEqual(1, PopupQueue.Count, "the first tap's notice");
                screen.SayWhatOpens(locked);
                Assert.AreEqual(1, PopupQueue.Count, "no second notice");
            }
            finally
            {
                PopupQueue.Clear();
            }
        }

        [Test]
        public void OneEntryPerPackInOrderThenTheClosingEntry()
        {
            Assert.AreEqual(4, screen.items.Count);
            Assert.AreEqual(new object[] { locked, single, four, null }, screen.items.ConvertAll(i => (object)i.pack).ToArray());
            foreach (LevelListItem item in screen.items)
            {
                Assert.AreSame(screen, item.screen);
                Assert.IsNotNull(item.button);
                Assert.AreSame(item.button, item.entry);
            }
        }

        [Test]
        public void EachPackShowsTheBadgeOfItsState()
        {
            Enter(GameState.MainMenu);
            LevelListItem l = ItemOf(locked), s = ItemOf(single), f = ItemOf(four);
            Assert.IsTrue(l.lockBadge != null && l.lockBadge.activeSelf);
            Assert.AreEqual("30", BadgeText(l.lockBadge, "count"));
            Assert.IsFalse(l.lockBadge.transform.Find(MenuNames.StarIconChild).GetComponent<SpriteRoot>().IsHidden);
            Assert.IsTrue(l.lockBadge.transform.Find(MenuNames.ScoreIconChild).GetComponent<SpriteRoot>().IsHidden);
            Assert.AreEqual(new Vector3(-2.2f, -2.5f, -0.1f), l.lockBadge.transform.localPosition);
            Assert.AreEqual("40" + MenuNames.PercentSuffix, BadgeText(f.progressBadge, MenuNames.ProgressTextChild));
            Assert.AreEqual(Vector3.one, f.progressBadge.transform.localScale, "the progress badge has unit scale");
            Assert.AreEqual("1234", BadgeText(s.singleLevelBadge, MenuNames.BestResultChild));
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0.5f), s.singleLevelBadge.transform.localScale, "the prefab's own scale");
            Assert.IsNull(ItemOf(null).lockBadge ?? ItemOf(null).progressBadge ?? ItemOf(null).singleLevelBadge, "the closing entry has none");

            // Unlocked since: the lock badge goes and the progress badge comes.
            locked.SetUnlocked(true);
            screen.RefreshItems();
            Assert.IsFalse(l.lockBadge.activeSelf);
            Assert.IsTrue(l.progressBadge.activeSelf);
            locked.SetUnlocked(false);
        }

        [TestCase(30, 0, "StarIcon", "30")]
        [TestCase(30, 5000, "ScoreIcon", "5000")]
        [TestCase(0, 0, "", "7")]
        public void TheLockBadgeKeepsTheChildOfTheRequirementThatApplies(int stars, int score, string kept, string shown)
        {
            GameObject badge = Badge("badge", "count");
            badge.GetComponentsInChildren<SpriteText>(true)[0].Text = "7";
            LevelListItem.ShowRequirement(badge.transform, stars, score);
            Assert.AreEqual(shown, BadgeText(badge, "count"));
            foreach (string icon in new[] { MenuNames.StarIconChild, MenuNames.ScoreIconChild })
                Assert.AreEqual(icon != kept, badge.transform.Find(icon).GetComponent<SpriteRoot>().IsHidden, icon);
        }

        [Test]
        public void TheSelectedEntryPopsInTo12AndTheOthersTo1()
        {
            Enter(GameState.MainMenu);
            Assert.AreSame(ItemOf(four).entry, screen.selectedEntry, "the current pack is selected");
            Frames(15);
            foreach (LevelListItem item in screen.items)
                AssertNear(Vector3.one * (item.pack == four ? 1.2f : 1f), item.transform.localScale, 1e-3f, item.name);
        }

        POINTER_INFO TapOn(LevelListItem item, float travel)
        {
            POINTER_INFO p = Pointer(PointerEventKind.Tap, item.button);
            p.pressPosition = new Vector3(100f, 50f, 0f);
            p.position = new Vector3(100f + travel, 50f, 0f);
            return p;
        }

        [TestCase(0f, GameState.PackSelect)]
        [TestCase(50f, GameState.PackSelect)]
        [TestCase(-51f, GameState.LevelSelect)]
        public void ATapOnTheCentredPackOpensItUnlessItTravelledFurtherThan50(float travel, GameState expected)
        {
            flow.state = GameState.LevelSelect;
            Enter(GameState.MainMenu);
            POINTER_INFO p = TapOn(ItemOf(four), travel);
            screen.OnEntryTap(ref p);
            Assert.AreEqual(expected, flow.state);
            if (expected == GameState.PackSelect)
            {
                Assert.AreSame(four, flow.currentPack);
                Assert.AreEqual(-1, four.currentLevel);
                Assert.IsTrue(screen.leaving);
                p = TapOn(ItemOf(four), 0f);
                screen.OnEntryTap(ref p);
                Assert.AreEqual("3", States, "a second tap while leaving does nothing");
            }
        }

        [Test]
        public void ATapOnAnEntryThatIsNotCentredDoesNotOpenIt()
        {
            flow.state = GameState.LevelSelect;
            Enter(GameState.MainMenu);
            foreach (LevelPack pack in new[] { single, locked })
            {
                POINTER_INFO p = TapOn(ItemOf(pack), 0f);
                screen.OnEntryTap(ref p);
            }
            Assert.AreEqual("", States);
        }

        [Test]
        public void TheCentredOneLevelPackPlaysItsLevelAndALockedPackStaysShut()
        {
            flow.state = GameState.LevelSelect;
            flow.currentPack = locked;
            Enter(GameState.MainMenu);
            POINTER_INFO p = TapOn(ItemOf(locked), 0f);
            screen.OnEntryTap(ref p);
            Assert.AreEqual("", States, "a locked pack is not opened");
            flow.currentPack = single;
            Enter(GameState.PackSelect);
            p = TapOn(ItemOf(single), 0f);
            screen.OnEntryTap(ref p);
            Assert.AreEqual("4", States);
            Assert.AreEqual(0, single.currentLevel);
        }

        [Test]
        public void BackTwiceInOneFrameGoesBackOnce()
        {
            flow.state = GameState.LevelSelect;
            Enter(GameState.MainMenu);
            Assert.IsTrue(GameFlow.ButtonsEnabled, "the screen opened the gate");
            Tap(screen.OnBackTap);
            Tap(screen.OnBackTap);
            Assert.AreEqual("1", States);
        }

        [Test]
        public void WithoutTheGameServiceTheLeaderboardPanelStaysAtScaleZero()
        {
            Enter(GameState.MainMenu);
            Assert.IsFalse(screen.leaderboardShown);
            Assert.AreEqual(Vector3.zero, screen.leaderboardPanel.transform.localScale);
            IEnumerator leave = screen.Leave(GameState.MainMenu);
            while (leave.MoveNext())
                Frames(1);
            Assert.AreEqual(Vector3.zero, screen.leaderboardPanel.transform.localScale, "leaving leaves it untouched");
        }

        [Test]
        public void ListsBuiltWithoutACatalogueLoadItAndShowOnlyTheClosingEntry()
        {
            flow.packs = null;
            screen.listView.ClearList(true);
            string saved = GameFlow.CataloguePath;
            GameFlow.CataloguePath = "Tests/NoCatalogueHere";
            try
            {
                using (GameLogLines log = new GameLogLines())
                {
                    screen.BuildList();
                    Assert.AreEqual(1, log.Count("no level catalogue"), log.Joined);
                }
            }
            finally
            {
                GameFlow.CataloguePath = saved;
            }
            Assert.IsNotNull(flow.packs, "the flow loaded its packs");
            Assert.AreEqual(1, screen.items.Count);
            Assert.IsNull(screen.items[0].pack);
        }

        [Test]
        public void TheTotalsAreShownAndTheEdgesPlaceTheSides()
        {
            GameObject starsObject = Child(screen, "stars", Vector3.zero);
            screen.starsText = BlockFont.NewText(made);
            screen.leftMarkerFollower = Child(screen, "left follower", Vector3.zero).transform;
            screen.rightMarkerFollower = starsObject.transform;
            screen.Layout();
            Assert.AreEqual(LeftEdge, screen.backPanel.transform.localPosition.x);
            Assert.AreEqual(LeftEdge, screen.leftMarkerFollower.localPosition.x);
            Assert.AreEqual(RightEdge, screen.leaderboardPanel.transform.localPosition.x);
            Assert.AreEqual(RightEdge, screen.rightMarkerFollower.localPosition.x);
            Enter(GameState.MainMenu);
            Assert.AreEqual(GameRoot.get_GameConfig().GetTotalStars().ToString(), screen.starsText.Text);
        }
    }
}
