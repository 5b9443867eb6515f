using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A bagging mode that is only driven by the tests: no level sequence of its own.
    public class DrivenBagging : BaggingMode
    {
        protected override IEnumerator Start() { yield break; }
    }

    // The bagging mode's own screens: what it builds, hides, opens and shows at the level's end.
    [TestFixture]
    public class BaggingScreensTests : CardsFixture
    {
        DrivenBagging bagging;
        BaggingAssets kit;

        [SetUp]
        public void MakeMode()
        {
            GameObject go = Make("Bagging");
            go.SetActive(false);
            kit = go.AddComponent<BaggingAssets>();
            bagging = go.AddComponent<DrivenBagging>();
            bagging.assets = kit;
            go.SetActive(true);
            bagging.levelInfo = new LevelInfo();
            Assert.AreSame(bagging, BaggingMode.Instance);
        }

        [TearDown]
        public void Unpause()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            if (flow != null)
                flow.Resume();
            ThemeSelector.ThemesActive = true;
        }

        GameObject Template<T>(string name) where T : Component
        {
            GameObject go = Make(name);
            go.SetActive(false);
            go.AddComponent<T>();
            return go;
        }

        [Test]
        public void TheScreensAreBuiltFromTheAssetsAndParkedOutOfView()
        {
            kit.leaderboardScreenPrefab = Template<LeaderboardScreen>("BoardTemplate");
            kit.hudPrefab = Template<GameHud>("HudTemplate");
            kit.pauseMenuPrefab = Template<PauseMenu>("PauseTemplate");
            kit.resultsScreenPrefab = Template<MoreScreen>("EndCardTemplate");
            bagging.BuildResultsScreen();
            foreach (Component c in new Component[] { bagging.leaderboardScreen, bagging.hud, bagging.pauseMenu, bagging.scoreScreen })
                if (c != null)
                    made.Add(c.gameObject);
            Assert.IsNotNull(bagging.leaderboardScreen, "the level board");
            Assert.AreEqual(BaggingMode.LeaderboardPosition, bagging.leaderboardScreen.transform.position);
            Assert.IsTrue(bagging.leaderboardScreen.gameObject.activeSelf);
            Assert.IsNotNull(bagging.hud);
            Assert.IsFalse(bagging.hud.gameObject.activeSelf, "the start card waits for the intro");
            Assert.AreEqual(-30f, bagging.hud.transform.position.x, 1e-4f);
            Assert.IsNotNull(bagging.pauseMenu);
            Assert.AreEqual(PauseMenu.HiddenPosition, bagging.pauseMenu.transform.position, "closed at once");
            Assert.IsNotNull(bagging.scoreScreen);
            Assert.IsFalse(bagging.scoreScreen.gameObject.activeSelf, "the end card waits for the results");
            Assert.IsNull(bagging.themeScreen, "no prefab, no theme screen");
            Assert.AreSame(bagging.leaderboardScreen, BaggingCards.ModeBoard(), "the cards borrow the mode's board");
        }

        [Test]
        public void HidingTheStartCardLetsGoOfTheBoardItHolds()
        {
            GameObject card = Make("Hud");
            GameHud hud = card.AddComponent<GameHud>();
            GameObject board = Make("Board");
            board.transform.parent = card.transform;
            hud.borrowedBoard = board.AddComponent<LeaderboardScreen>();
            GameObject other = Make("Other");
            other.transform.position = new Vector3(1f, 2f, 3f);
            MonoBehaviour plain = other.AddComponent<LevelCompanion>();
            bagging.StartCoroutine(bagging.HideScreenRoutine(hud));
            bagging.StartCoroutine(bagging.HideScreenRoutine(plain));
            Assert.IsNull(board.transform.parent, "the board goes back to the scene");
            Assert.IsNull(hud.borrowedBoard);
            Assert.IsFalse(card.activeSelf);
            Assert.IsFalse(other.activeSelf, "done in the routine's first step");
            Assert.AreEqual(new Vector3(-29f, 2f, 3f), other.transform.position);
        }

        [Test]
        public void ThePauseMenuOpensFromTheModeAndPausesTheGame()
        {
            GameObject menu = Make("Pause");
            bagging.pauseMenu = menu.AddComponent<PauseMenu>();
            bagging.pauseMenu.Close();
            bagging.OpenPauseScreen();
            GameFlow flow = GameRoot.get_GameFlow();
            Assert.IsTrue(flow.paused);
            Assert.AreEqual(0f, Time.timeScale);
            Assert.AreEqual(PauseMenu.ShownPosition, menu.transform.position);
            flow.Resume();
            bagging.pauseMenu = null;
            bagging.OpenPauseScreen();
            Assert.IsTrue(flow.paused, "without a menu the game still pauses");
        }

        static readonly object[] HintCases =
        {
            // wins, tutorial, hint made and themes on
            new object[] { 0, true, false },
            new object[] { 0, false, true },
            new object[] { 1, true, true },
        };

        [TestCaseSource("HintCases")]
        public void TheFloatingHintAndThemesWaitForTheFirstTutorial(int wins, bool tutorial, bool shown)
        {
            kit.floatingHintPrefab = Template<FloatingHint>("HintTemplate");
            bagging.levelInfo.wins = wins;
            bagging.tutorialEnabled = tutorial;
            ThemeSelector.ThemesActive = !shown;
            using (new LogRecorder())
                bagging.ShowOverlay();
            if (bagging.hint != null)
                made.Add(bagging.hint.gameObject);
            Assert.AreEqual(shown, bagging.hint != null);
            Assert.AreEqual(shown, ThemeSelector.ThemesActive);
        }

        [Test]
        public void TheResultsRoutineShowsTheEndCardWithTheLevelsScoreAndCoins()
        {
            GameObject end = Make("EndCard");
            bagging.scoreScreen = end.AddComponent<MoreScreen>();
            bagging.scoreScreen.Hide();
            GameObject combo = Make("Combo");
            bagging.comboDisplay = combo.AddComponent<ComboDisplay>();
            bagging.objective = Make("Score").AddComponent<HudCounter>();
            bagging.objective.SetValue(1234.7f);
            bagging.levelSnapshot = new LevelInfo();
            bagging.coinsAtStart = 40;
            bagging.coinsAtEnd = 65;
            bagging.StartCoroutine(bagging.ResultsRoutine());
            Assert.AreEqual(4, bagging.comboDisplay.phase);
            Assert.IsFalse(end.activeSelf, "a fifth of a second first");
            Frames(5);
            Assert.IsTrue(end.activeSelf);
            Assert.AreEqual(MoreScreen.ShownPosition, end.transform.position);
            Assert.AreEqual(1234f, bagging.scoreScreen.score);
            Assert.AreEqual(25, bagging.scoreScreen.coinsEarned);
            Assert.IsNotNull(bagging.scoreScreen.onReplay);
            Assert.IsNotNull(bagging.scoreScreen.onMenu);
        }

        [Test]
        public void TheEndCardsLinkOpensTheSupportMail()
        {
            List<string> mails = new List<string>();
            ExternalLinks.opener = mails.Add;
            try
            {
                MoreScreen card = Make("EndCard").AddComponent<MoreScreen>();
                POINTER_INFO tap = TapRecord();
                card.OnLinkTap(ref tap);
                Assert.AreEqual(1, mails.Count);
                StringAssert.StartsWith("mailto:" + ExternalLinks.SupportAddress + "?subject=", mails[0]);
            }
            finally
            {
                ExternalLinks.opener = Application.OpenURL;
            }
        }

        [Test]
        public void TheEndCardSwitchesTheBoardsLoginButtonsOffWhileItCounts()
        {
            GameObject boardObject = Make("Board");
            LeaderboardScreen board = boardObject.AddComponent<LeaderboardScreen>();
            board.facebookLoginButton = Child(boardObject, "FB", Vector3.zero).AddComponent<UIObjectButton>();
            board.gameCenterLoginButton = null;
            bagging.leaderboardScreen = board;
            GameObject end = Make("EndCard");
            MoreScreen card = end.AddComponent<MoreScreen>();
            card.Hide();
            card.Show(300000f, new LevelInfo(), 0, null, null);
            Assert.AreSame(board, card.board, "the card holds the mode's board");
            Assert.IsFalse(board.facebookLoginButton.ControlEnabled, "off while the score counts");
            card.skipRequested = true;
            Frames(40);
            Assert.IsTrue(board.facebookLoginButton.ControlEnabled, "on again after the count");
        }
    }

    // The bagging mode's score report and the pause menu's social record, over the native
    // stand-in of the two services.
    [TestFixture]
    public class BaggingReportTests : OnlineFixture
    {
        DrivenBagging bagging;
        LeaderboardScreen board;

        [SetUp]
        public void MakeMode()
        {
            GameObject go = new GameObject("Bagging");
            made.Add(go);
            go.SetActive(false);
            go.AddComponent<BaggingAssets>();
            bagging = go.AddComponent<DrivenBagging>();
            go.SetActive(true);
            bagging.levelInfo = new LevelInfo();
            bagging.levelInfo.bestScore = 77;
            bagging.objective = go.AddComponent<HudCounter>();
            bagging.objective.SetValue(1234.9f);
            GameObject boardObject = new GameObject("Board");
            made.Add(boardObject);
            board = boardObject.AddComponent<LeaderboardScreen>();
            board.fixedEntries = new[] { new Friend() };
            bagging.leaderboardScreen = board;
            GameRoot.get_GameConfig().SetMenuPage(LeaderboardScreen.NoTab);
        }

        [TearDown]
        public void DropPack()
        {
            GameFlow flow = GameRoot.get_GameFlow();
            flow.currentPack = null;
            flow.gameMode = null;
        }

        void SignInGameService()
        {
            OrvelPluginTests.ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
            GameCenterReporter.Init();
        }

        static readonly object[] PackCases =
        {
            // pack kind, leaderboard (empty: none)
            new object[] { 5, GameCenterReporter.IdPrefix + "pack5" },
            new object[] { 8, GameCenterReporter.Type8Leaderboard },
            new object[] { 7, "" },
        };

        [TestCaseSource("PackCases")]
        public void AFinishedLevelReportsItsScoreToThePacksLeaderboardAndTheSocialNetwork(int kind, string leaderboard)
        {
            SignInGameService();
            GameRoot.get_GameFlow().currentPack = new LevelPack { packKind = kind };
            Graph("me", Me);
            Graph("42/scores", "true");
            Graph("me/friends", Friends(new[] { FriendJson(1, true, 5) }));
            FacebookGraphClient.instance.appAccessToken = "APPTOKEN";
            bagging.ReportResults();
            int reports = JournalCount("_gameCenterReportScore(");
            if (leaderboard.Length > 0)
                CollectionAssert.Contains(Journal(), "_gameCenterReportScore(l1234, u0, \"" + leaderboard + "\")");
            else
                Assert.AreEqual(0, reports, "a pack without a leaderboard reports nothing to the game service");
            Pump(() => logged.Any(l => l.StartsWith("Leaderboard: score 1234", System.StringComparison.Ordinal)));
            int post = Enumerable.Range(0, OrvelEngineTests.HttpProbe.HttpRequestCount())
                .First(i => RequestLine(i).StartsWith("POST", System.StringComparison.Ordinal));
            StringAssert.Contains("score=1234", RequestBody(post));
            Assert.AreEqual(1, Requests("GET /gph/me/friends"), "the board asks for the friends' standings after the post");
            Assert.IsTrue(logged.Any(l => l.Contains("1234") && l.Contains("published")), "the published score is logged");
        }

        [Test]
        public void WithoutASessionTheBoardStillRefreshesThePlayersRow()
        {
            OrvelPluginTests.ServicePluginProbe.Reset();
            Assert.IsFalse(FacebookControl.IsLoggedIn());
            GameRoot.get_GameFlow().gameMode = bagging;
            bagging.ReportResults();
            Assert.AreEqual(77, board.fixedEntries[0].score, "the local entries show the level's best");
            Pump(5);
            Assert.AreEqual(0, Requests("POST"), "nothing is published");
            Assert.IsFalse(logged.Any(l => l.Contains("published")));
        }

        [Test]
        public void TheBaseModeReportsOnlyToTheGameService()
        {
            SignInGameService();
            GameRoot.get_GameFlow().currentPack = new LevelPack { packKind = 4 };
            GameObject go = new GameObject("Rules");
            made.Add(go);
            go.SetActive(false);
            GameModeB rules = go.AddComponent<GameModeB>();
            go.SetActive(true);
            rules.objective = go.AddComponent<HudCounter>();
            rules.objective.SetValue(88.5f);
            rules.ReportResults();
            CollectionAssert.Contains(Journal(), "_gameCenterReportScore(l88, u0, \"" + GameCenterReporter.IdPrefix + "pack4\")");
            Pump(5);
            Assert.AreEqual(0, Requests("GET /gph/me"), "the social network is not asked");
        }

        [Test]
        public void TheShopsOffersPublishThroughTheSocialNetworksStoryDialog()
        {
            FacebookControl.Init();
            Assert.IsTrue(BaggingCards.SocialLoggedIn());
            // The stand-in has no network: it answers every dialog with a failure.
            List<bool> done = new List<bool>();
            BaggingCards.PostScore(done.Add);
            string dialog = Journal().Single(l => l.StartsWith("_facebookShowDialog", System.StringComparison.Ordinal));
            StringAssert.Contains(FacebookControl.StoryDialog, dialog);
            Pump(() => done.Count > 0);
            CollectionAssert.AreEqual(new[] { false }, done, "the dialog's answer reaches the offer once");
            BaggingCards.PostAchievement(done.Add);
            Assert.AreEqual(2, JournalCount("_facebookShowDialog"));
            Pump(() => done.Count > 1);
            Pump(3);
            CollectionAssert.AreEqual(new[] { false, false }, done);
        }

        SpriteText RecordLabel()
        {
            TextTableFixture.ListResources();
            SpriteText label = BlockFont.NewText(made, Resources.Load(TextTableFixture.FontMaterialPath) as Material);
            label.SetTextureSize(BlockFont.TextureWidth, BlockFont.TextureHeight);
            label.fontDefinition = PopupFixture.BlockDefinition;
            label.Text = "A";
            return label;
        }

        [Test]
        public void ThePauseMenuShowsThePlayersSocialScoreWhileLoggedIn()
        {
            Graph("me", Me);
            GameRoot.get_GameFlow().gameMode = bagging;
            GameObject menu = new GameObject("Pause");
            made.Add(menu);
            PauseMenu pause = menu.AddComponent<PauseMenu>();
            pause.recordText = RecordLabel();
            Pump(() => FacebookControl.CurrentUser != null);
            Pump(2);
            Assert.AreEqual("RECORD: 300", pause.recordText.Text);
            FacebookControl.Reset();
            OrvelPluginTests.ServicePluginProbe.Reset();
            GameObject second = new GameObject("Pause2");
            made.Add(second);
            PauseMenu local = second.AddComponent<PauseMenu>();
            local.recordText = RecordLabel();
            Frames(1);
            Assert.AreEqual("RECORD: 77", local.recordText.Text, "logged out: the level's best");
        }
    }
}
