using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Stands for the gameplay's showcase: writes the messages it is sent.
    public class ShowcaseProbe : MonoBehaviour
    {
        public readonly List<string> heard = new List<string>();
        public void Show() { heard.Add("show"); }
        public void Hide() { heard.Add("hide"); }
    }

    // The main menu's entering and leaving, its buttons and layout; the settings and achievements
    // screens; on frames of 1/15 s.
    [TestFixture]
    public class MenuScreenTests : MenuFixture
    {
        MainMenuScreen menu;
        ShowcaseProbe showcase;
        UIPanelStack stack;
        bool routineDone;

        UIPanelStack Stack(GameObject parent, int panels)
        {
            GameObject go = Child(parent, "stack", Vector3.zero);
            go.SetActive(false);
            UIPanelStack s = go.AddComponent<UIPanelStack>();
            for (int i = 0; i < panels; ++i)
                Child(go, "panel " + i, Vector3.zero).AddComponent<BasicPanel>().index = i;
            go.SetActive(true);
            return s;
        }

        [SetUp]
        public void MakeMenu()
        {
            GameObject go = Make("main menu");
            go.SetActive(false);
            menu = go.AddComponent<MainMenuScreen>();
            GameObject curtain = Child(go, "curtain", Vector3.zero);
            curtain.SetActive(false);
            menu.menuFrame = curtain.AddComponent<AnimatedIcon>();
            stack = menu.menuFrame.panelStack = Stack(curtain, 1);
            curtain.SetActive(true);
            menu.mainPanel = Child(go, "main panel", Vector3.zero).AddComponent<BasicPanel>();
            menu.playButton = PushButton("play", menu.mainPanel.gameObject);
            menu.leftPanel = Child(go, "left panel", new Vector3(0f, -2f, 0f)).AddComponent<BasicPanel>();
            menu.leftFollower = Child(go, "left follower", Vector3.zero).transform;
            menu.rightPanel = Child(go, "right panel", new Vector3(0f, -2f, 0f)).AddComponent<BasicPanel>();
            menu.settingsButton = PushButton("settings", menu.rightPanel.gameObject);
            menu.title = Child(go, "title", new Vector3(0f, 3f, 0f)).AddComponent<QuadProbeSprite>();
            menu.levelsButton = ObjectButton("levels", go);
            menu.quickPlayButton = ObjectButton("quick play", go);
            showcase = Child(go, "showcase", Vector3.zero).AddComponent<ShowcaseProbe>();
            menu.groceryShowcase = showcase;
            go.SetActive(true);
            Frames(2);
            routineDone = false;
        }

        [TearDown]
        public void StopRoutines()
        {
            flow.StopAllCoroutines();
            BannerAds.bannerHeight = 0f;
        }

        IEnumerator Tracked(IEnumerator routine)
        {
            yield return flow.StartCoroutine(routine);
            routineDone = true;
        }

        // Runs a screen routine on the flow, as the flow does.
        void Run(IEnumerator routine) { flow.StartCoroutine(Tracked(routine)); }

        // A routine that ends in its first step answers false to its first resumption.
        static bool EndsInItsFirstStep(IEnumerator routine) { return !routine.MoveNext(); }

        ScreenController.Fader Fader { get { return screens.Layer(ScreenController.SceneLayer); } }

        [Test]
        public void AtLaunchTheVisitIsCountedTheFadeWaitsATenthAndTheTitleSpringsIn()
        {
            GameConfig config = GameRoot.get_GameConfig();
            int visits = config.GetMenuVisitCount();
            int launches = config.GetLaunchCount();
            screens.SetSceneColour(Color.black);
            GameFlow.ButtonsEnabled = false;
            Run(menu.Enter(GameState.None));
            Assert.AreEqual(visits + 1, config.GetMenuVisitCount());
            Assert.AreEqual(launches + 1, config.GetLaunchCount(), "the launch is counted by the first menu");
            Assert.AreEqual(0f, Fader.duration, "no fade before the tenth of a second");
            Assert.AreEqual(Vector3.zero, menu.title.transform.localScale);
            Assert.IsFalse(GameFlow.ButtonsEnabled);
            Frames(2);
            Assert.IsTrue(routineDone);
            Assert.AreEqual(Color.clear, Fader.to, "the fade-in started");
            Assert.AreEqual(1f, Fader.duration);
            Assert.IsTrue(GameFlow.ButtonsEnabled, "the gate opens at the end");
            Assert.AreEqual(new[] { "show" }, showcase.heard.ToArray());
            Assert.AreEqual(new System.Action(Popups.ShowMenuPrompt), ScreenOrientationHelper.firstHandler, "back asks whether to quit");
            Frames(1);
            Assert.AreEqual(0f, menu.title.transform.localScale.x, 1e-3f, "the spring waits 0.2 s");
            Frames(12);
            Assert.AreEqual(1f, menu.title.transform.localScale.x, 1e-3f, "and ends 0.8 s after it was asked");
            Assert.AreEqual(1f, menu.title.Color.a, 1e-3f);
        }

        [TestCase(GameState.LevelSelect)]
        [TestCase(GameState.Settings)]
        public void ComingBackFromThePackListOrSettingsThereIsNoFade(GameState previous)
        {
            int launches = GameRoot.get_GameConfig().GetLaunchCount();
            screens.SetSceneColour(Color.clear);
            Run(menu.Enter(previous));
            Frames(1);
            Assert.IsTrue(routineDone);
            Assert.AreEqual(launches, GameRoot.get_GameConfig().GetLaunchCount(), "only the first menu of a run counts a launch");
            Assert.AreEqual(0f, Fader.duration, "no fade");
            Assert.IsTrue(GameFlow.ButtonsEnabled);
        }

        [Test]
        public void ComingBackFromTheAchievementsTheFadeStartsAtOnce()
        {
            Assert.IsTrue(EndsInItsFirstStep(menu.Enter(GameState.Achievements)));
            Assert.AreEqual(1f, Fader.duration);
        }

        [Test]
        public void PlayReplacesThePlayPanelByTheTwoRockingModeButtons()
        {
            Run(menu.Enter(GameState.LevelSelect));
            Assert.IsFalse(menu.levelsButton.gameObject.activeSelf, "the mode buttons wait");
            Tap(menu.OnPlayTap);
            Assert.AreEqual((int)UIPanelBase.TransitionKind.OutForward, menu.mainPanel.LastTransitionIndex, "the Play panel goes");
            foreach (UIControl3D b in new[] { menu.levelsButton, menu.quickPlayButton })
                Assert.IsTrue(b.gameObject.activeSelf);
            Frames(8);
            AssertNear(Vector3.one, menu.levelsButton.transform.localScale, 1e-4f, "popped in");
            float low = float.MaxValue, high = float.MinValue;
            for (int i = 0; i < 20; ++i)
            {
                Frames(1);
                float z = menu.quickPlayButton.transform.eulerAngles.z;
                z = z > 180f ? z - 360f : z;
                low = Mathf.Min(low, z);
                high = Mathf.Max(high, z);
            }
            Assert.AreEqual(-1f, low, 0.1f, "it rocks between -1 and 1 degrees");
            Assert.AreEqual(1f, high, 0.1f);
            Run(menu.Enter(GameState.LevelSelect));
            Assert.IsFalse(menu.levelsButton.gameObject.activeSelf, "the next entrance puts them away");
        }

        [Test]
        public void LevelsAsksForThePackListOnceAndTheLeaveTakesASecond()
        {
            flow.state = GameState.MainMenu;
            Run(menu.Enter(GameState.LevelSelect));
            Tap(menu.OnPlayTap);
            Tap(menu.OnLevelsTap, menu.levelsButton);
            Tap(menu.OnLevelsTap, menu.levelsButton);
            Tap(menu.OnQuickPlayTap, menu.quickPlayButton);
            Assert.AreEqual("2", States, "the mode buttons take the gate");
            flow.StopAllCoroutines();
            stack.PresentPanelAt(0);
            Frames(1);
            routineDone = false;
            Run(menu.Leave(GameState.LevelSelect));
            Assert.AreEqual(Color.white, Fader.to, "the fade to white runs with the curtain");
            Assert.AreEqual(1f, Fader.duration);
            Assert.AreEqual("hide", showcase.heard[showcase.heard.Count - 1]);
            Frames(14);
            Assert.IsFalse(routineDone, "the hand-over takes a second");
            Assert.IsNotNull(stack.Current);
            Frames(2);
            Assert.IsTrue(routineDone);
        }

        [TestCase(GameState.Settings)]
        [TestCase(GameState.Achievements)]
        public void LeavingForSettingsOrAchievementsWithdrawsInTheSameFrame(GameState next)
        {
            screens.SetSceneColour(Color.clear);
            Assert.IsTrue(EndsInItsFirstStep(menu.Leave(next)));
            Assert.AreEqual(0f, Fader.duration, "no fade");
        }

        [TestCase(0f, 0f, 0f)]
        [TestCase(2f, 0.6f, 2f)]
        public void BannersMoveTheTitleAndPlayPanelByATenthsAndTheColumnsByAHeight(float height, float up, float columns)
        {
            BannerAds.bannerHeight = height;
            Vector3 title = menu.title.transform.position, left = menu.leftPanel.transform.position;
            Vector3 right = menu.rightPanel.transform.position, main = menu.mainPanel.transform.position;
            menu.ShiftForBanner();
            Assert.AreEqual(title.y + up, menu.title.transform.position.y, 1e-5f);
            Assert.AreEqual(main.y + up, menu.mainPanel.transform.position.y, 1e-5f);
            Assert.AreEqual(left.y + columns, menu.leftPanel.transform.position.y, 1e-5f);
            Assert.AreEqual(right.y + columns, menu.rightPanel.transform.position.y, 1e-5f);
        }

        [Test]
        public void TheColumnsAreLaidOutAgainstTheEdgeMarkers()
        {
            Assert.AreEqual(LeftEdge - 0.1f, menu.leftPanel.transform.localPosition.x, 1e-5f);
            Assert.AreEqual(RightEdge + 0.1f, menu.rightPanel.transform.localPosition.x, 1e-5f);
            AssertNear(menu.leftPanel.transform.position + new Vector3(0f, 0f, 1f), menu.leftFollower.transform.position, 1e-5f, "follower");
        }

        [Test]
        public void AMissingEdgeMarkerIsLoggedOnceAndTheLayoutSkipped()
        {
            MenuNames.ForgetReported();
            Object.DestroyImmediate(GameObject.Find(MenuNames.RightEdgeMarker));
            menu.leftPanel.transform.localPosition = Vector3.zero;
            using (GameLogLines log = new GameLogLines())
            {
                menu.Layout();
                menu.Layout();
                Assert.AreEqual(1, log.Count(MenuNames.RightEdgeMarker), log.Joined);
            }
            Assert.AreEqual(0f, menu.leftPanel.transform.localPosition.x, "nothing moved");
            MenuNames.ForgetReported();
        }

        // Settings and achievements ----------------------------------------------------------

        [Test]
        public void SettingsPresentsPanelOneAndItsBackHandlerEmptiesTheSlotsFirst()
        {
            GameObject go = Make("settings");
            go.SetActive(false);
            SettingsScreen settings = go.AddComponent<SettingsScreen>();
            settings.panelStack = Stack(go, 2);
            settings.backButton = PushButton("back", go);
            settings.linkBButton = PushButton("link b", go);
            settings.linkBButton.transform.localPosition = new Vector3(0f, 4f, 2f);
            settings.linkAButton = PushButton("link a", go);
            settings.reachLinkButton = PushButton("reach", go);
            settings.spareButtonA = PushButton("spare", go);
            go.SetActive(true);
            Frames(2);
            Assert.IsFalse(settings.spareButtonA.controlEnabled);
            Assert.IsTrue(settings.spareButtonA.IsHidden);
            GameFlow.ButtonsEnabled = false;
            Run(settings.Enter(GameState.MainMenu));
            Assert.AreEqual(1, settings.panelStack.Current.index);
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            Assert.AreEqual(LeftEdge + 0.3f, settings.backButton.transform.localPosition.x, 1e-5f, "back, inside the left edge");
            AssertNear(new Vector3(RightEdge - 0.3f, 4f, 2f), settings.linkBButton.transform.localPosition, 1e-5f, "link b, inside the right edge");
            AssertNear(new Vector3(RightEdge - 2.55f, 4f, 2f), settings.linkAButton.transform.localPosition, 1e-5f, "link a");
            AssertNear(new Vector3(RightEdge - 4.85f, 4f, 2f), settings.reachLinkButton.transform.localPosition, 1e-5f, "reach");
            ScreenOrientationHelper.Push();
            ScreenOrientationHelper.FireFirst();
            Assert.AreEqual(0, ScreenOrientationHelper.SavedDepth, "the saved slots are emptied");
            Assert.IsNull(ScreenOrientationHelper.firstHandler);
            Assert.AreEqual("1", States);
        }

        [Test]
        public void TheSettingsLinksRecordTheirActionsAndOpenTheirLinks()
        {
            List<string> opened = new List<string>();
            System.Action<string> saved = ExternalLinks.opener;
            ExternalLinks.opener = opened.Add;
            try
            {
                SettingsScreen settings = Make("settings").AddComponent<SettingsScreen>();
                Tap(settings.OnLinkBTap);
                Tap(settings.OnLinkATap);
                Tap(settings.OnLinkCTap);
                Assert.AreEqual(new[] { ExternalLinks.LinkB, ExternalLinks.LinkA, ExternalLinks.LinkC }, opened.ToArray());
                List<string> names = TrackedNames();
                Assert.AreEqual(new[] { Tracking.ScreenPrefix + Tracking.screenActionNames[6], Tracking.ScreenPrefix + Tracking.screenActionNames[5] },
                    names.FindAll(n => n.StartsWith(Tracking.ScreenPrefix)).ToArray());
            }
            finally
            {
                ExternalLinks.opener = saved;
            }
        }

        [TestCase(3, 8, "37")]
        [TestCase(0, 8, "0")]
        [TestCase(8, 8, "100")]
        [TestCase(0, 0, "0")]
        public void TheAchievementPercentageIsFloored(int done, int all, string shown)
        {
            Assert.AreEqual(shown + MenuNames.PercentSuffix, AchievementsScreen.Percent(all > 0 ? done / (float)all : 0f));
        }

        [TestCase(5, 4, 1)]
        [TestCase(3, 4, 3)]
        [TestCase(2, 1, 0)]
        public void ATileTakesTheBackgroundColourOfItsPosition(int position, int colours, int expected)
        {
            Color[] table = new Color[colours];
            for (int i = 0; i < colours; ++i)
                table[i] = new Color(i / 10f, 0f, 0f, 1f);
            Color c;
            Assert.IsTrue(AchievementTile.ColourAt(table, position, out c));
            Assert.AreEqual(table[expected], c);
        }

        [Test]
        public void ATileWithoutBackgroundColoursKeepsItsOwnAndShowsItsProgress()
        {
            GameObject go = Make("tile");
            AchievementTile tile = go.AddComponent<AchievementTile>();
            tile.background = Child(go, "background", Vector3.zero).AddComponent<QuadProbeSprite>();
            tile.background.SetColor(Color.green);
            tile.percentText = BlockFont.NewText(made);
            tile.pointsText = BlockFont.NewText(made);
            GameObject frame = Child(go, "bar frame", Vector3.zero);
            tile.progressBar = Child(frame, "bar", Vector3.zero).AddComponent<UIFillBar>();
            tile.progressBar.gameObject.SetActive(false);
            Achievement a = new Achievement("two_of_three", 3);
            a.progress = 2;
            a.points = 15;
            Assert.DoesNotThrow(() => tile.Setup(a, 5));
            Assert.AreEqual(Color.green, tile.background.Color);
            Assert.AreEqual("67" + MenuNames.PercentSuffix, tile.percentText.Text);
            Assert.AreEqual("15", tile.pointsText.Text);
            Assert.IsTrue(tile.progressBar.gameObject.activeSelf);
            Assert.AreEqual(2f / 3f, tile.progressBar.Value, 1e-5f);
            a.progress = 3;
            tile.Setup(a, 5);
            Assert.IsFalse(frame.activeSelf, "a completed achievement hides the bar's holder");
        }

        [Test]
        public void TheAchievementsScreenReturnsToThePreviousStateAndBackGoesToTheMenu()
        {
            AchievementsScreen screen = Make("achievements").AddComponent<AchievementsScreen>();
            flow.state = GameState.Achievements;
            flow.previousState = GameState.MainMenu;
            GameFlow.ButtonsEnabled = false;
            Assert.IsTrue(EndsInItsFirstStep(screen.Enter(GameState.MainMenu)));
            Assert.IsTrue(GameFlow.ButtonsEnabled);
            Assert.AreEqual(1f, Fader.duration);
            ScreenOrientationHelper.FireFirst();
            Assert.AreEqual("1", States);
            flow.StopAllCoroutines();
            Tap(screen.OnBackTap);
            Assert.AreEqual("1,1", States);
        }
    }
}
