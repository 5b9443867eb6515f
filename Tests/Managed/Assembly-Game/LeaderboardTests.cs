using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using OrvelPluginTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Leaderboard rows made in code as the row prefab holds them: block-font labels, a quad
    // background, an object button for the action, a picture renderer, two action prefabs, and
    // the two layout markers in the scene.
    public abstract class LeaderboardFixture : OnlineFixture
    {
        protected static readonly Color[] RankColours = { Color.red, Color.green, Color.blue, Color.cyan };
        protected static readonly Color OwnColour = new Color(1, 0, 1, 1);
        protected GameObject rowTemplate;
        protected Texture2D defaultPicture;
        protected GameObject markerA, markerB;

        [SetUp]
        public void MakeRowTemplate()
        {
            TextTableFixture.ListResources();
            markerA = Make(LeaderboardList.MarkerA);
            markerA.transform.position = new Vector3(2, 0, 0);
            markerB = Make(LeaderboardList.MarkerB);
            markerB.transform.position = new Vector3(4, 0, 0);
            defaultPicture = new Texture2D(2, 2);
            rowTemplate = RowTemplate();
            Listen();
        }

        SpriteText Label(GameObject parent, string name, float x)
        {
            SpriteText label = BlockFont.NewText(made, Resources.Load(TextTableFixture.FontMaterialPath) as Material);
            label.SetTextureSize(BlockFont.TextureWidth, BlockFont.TextureHeight);
            label.fontDefinition = PopupFixture.BlockDefinition;
            label.name = name;
            label.transform.parent = parent.transform;
            label.transform.localPosition = new Vector3(x, 0, 0);
            label.Text = "A";
            return label;
        }

        protected GameObject Quad(string name, float width)
        {
            GameObject go = Make(name);
            QuadProbeSprite quad = go.AddComponent<QuadProbeSprite>();
            quad.width = width;
            quad.height = 1;
            quad.Start();
            return go;
        }

        GameObject RowTemplate()
        {
            GameObject root = Make("RowTemplate");
            root.transform.position = new Vector3(0, -300, 0);
            UIToggleButton item = root.AddComponent<UIToggleButton>();
            item.width = 12;
            item.height = 1;
            item.Start();
            LeaderboardList row = root.AddComponent<LeaderboardList>();
            row.rankLabelA = Label(root, "RankA", -5);
            row.rankLabelB = Label(root, "RankB", -5);
            row.nameLabel = Label(root, "Name", -3);
            row.nameText = row.nameLabel.gameObject.AddComponent<LocalizedText>();
            row.nameText.textSprite = row.nameLabel;
            row.scoreLabelA = Label(root, "ScoreA", -3);
            row.scoreLabelB = Label(root, "ScoreB", -3);
            GameObject background = Quad("Background", 12);
            background.transform.parent = root.transform;
            row.background = background.GetComponent<QuadProbeSprite>();
            GameObject anchor = Make("ActionAnchor");
            anchor.transform.parent = root.transform;
            row.actionAnchor = anchor.transform;
            GameObject group = Make("Group");
            group.transform.parent = root.transform;
            row.markerAlignedGroup = group.transform;
            GameObject button = Make("Action");
            button.transform.parent = root.transform;
            row.actionButton = button.AddComponent<UIObjectButton>();
            GameObject picture = Make("Picture");
            picture.transform.parent = root.transform;
            row.pictureRenderer = picture.AddComponent("MeshRenderer") as Renderer;
            row.defaultPicture = defaultPicture;
            row.rankColours = RankColours;
            row.ownColour = OwnColour;
            row.ownActionPrefab = Quad("OwnActionTemplate", 1);
            row.ownActionPrefab.transform.position = new Vector3(0, -400, 0);
            row.challengePrefab = Quad("ChallengeTemplate", 1);
            row.challengePrefab.transform.position = new Vector3(0, -400, 0);
            return root;
        }

        protected LeaderboardList NewRow()
        {
            GameObject copy = (GameObject)Object.Instantiate(rowTemplate);
            made.Add(copy);
            Frames(1);
            LeaderboardList row = copy.GetComponent<LeaderboardList>();
            foreach (Transform child in copy.transform)
                if (!made.Contains(child.gameObject))
                    made.Add(child.gameObject);
            return row;
        }

        protected static string HandlerOf(UIControl3D control)
        {
            FieldInfo field = typeof(UIControl3D).GetField("inputHandler", BindingFlags.NonPublic | BindingFlags.Instance);
            Delegate handler = (Delegate)field.GetValue(control);
            return handler == null ? "none" : handler.Method.Name;
        }

        protected static void Press(UIControl3D control, int kind = 3)
        {
            FieldInfo field = typeof(UIControl3D).GetField("inputHandler", BindingFlags.NonPublic | BindingFlags.Instance);
            ControlInputDelegate handler = (ControlInputDelegate)field.GetValue(control);
            POINTER_INFO pointer = new POINTER_INFO();
            pointer.kind = kind;
            if (handler != null)
                handler(ref pointer);
        }

        protected static Friend F(string name, int source, bool plays, int score, bool me = false, bool placeholder = false, string id = null)
        {
            return new Friend { name = name, source = source, installed = plays, score = score, isCurrentUser = me, nameIsTextKey = placeholder, id = id ?? name };
        }
    }

    [TestFixture]
    public class LeaderboardRowTests : LeaderboardFixture
    {
        static object[] Row(string what, Friend entry, string name, string score, string handler, bool ownShown, bool ownColour)
        {
            return new object[] { what, entry, name, score, handler, ownShown, ownColour };
        }

        static readonly object[] Entries =
        {
            Row("social player with 2", F("Ann", 0, true, 2), "ANN", "2", "none", false, false),
            Row("social player with 1", F("Ann", 0, true, 1), "ANN", LeaderboardList.NoScoreText, "none", false, false),
            Row("social player with 0", F("Ann", 0, true, 0), "ANN", LeaderboardList.NoScoreText, "none", false, false),
            Row("social friend not playing", F("Bo", 0, false, 0), "BO", LeaderboardList.InviteKey, "OnInviteTap", false, false),
            Row("service friend not playing", F("Cy", 1, false, 5), "CY", LeaderboardList.NoScoreText, "none", false, false),
            Row("service player", F("Di", 1, true, 1500), "DI", "1,500", "none", false, false),
            Row("the player on the network", F("Me", 0, true, 300, me: true), "ME", "300", "OnOwnRowTap", true, true),
            Row("the player on the service", F("Me", 1, true, 300, me: true), "ME", "300", "none", false, true),
            Row("a fixed entry", F("FIXED_ENTRY_KEY", 0, true, 2, placeholder: true), "FIXED_ENTRY_KEY", "2", "none", false, false),
        };

        [TestCaseSource("Entries")]
        public void AnEntryGivesItsTextsHandlerOwnActionAndColour(string what, Friend entry, string name, string score, string handler,
            bool ownShown, bool ownColour)
        {
            LeaderboardList row = NewRow();
            row.SetRank(7);
            row.SetFriend(entry);
            // The block font shows capitals; a fixed entry's name is the key of its localised text.
            Assert.AreEqual(name, entry.nameIsTextKey ? row.nameText.textKey : row.nameLabel.Text, what);
            Assert.AreEqual(score, row.scoreLabelA.Text, what);
            Assert.AreEqual(score, row.scoreLabelB.Text, what);
            Assert.AreEqual(handler, HandlerOf(row.actionButton), what);
            Assert.AreEqual(ownShown, row.OwnActionShown, what);
            Assert.AreEqual(ownColour ? OwnColour : RankColours[3], row.background.color, what);
        }

        [Test]
        public void TheLayoutFollowsTheMarkersAndTheTextsShrinkToTheirRoom()
        {
            LeaderboardList row = NewRow();
            Assert.AreEqual(4.3f, row.actionAnchor.localPosition.x, 1e-4f);
            Assert.AreEqual(0.8f, row.markerAlignedGroup.localPosition.x, 1e-4f);
            Assert.AreEqual(row.shownPosition + Vector3.right * 5f, row.hiddenPosition);
            Assert.AreEqual(row.hiddenPosition, row.ownAction.transform.localPosition, "hidden at start");
            Assert.AreEqual(row.hiddenPosition, row.challengeMark.transform.localPosition);
            Assert.Greater(row.textWidth, 0f);
            row.SetScoreText("1");
            Assert.AreEqual(1.0f, row.scoreLabelA.characterSize, 1e-4f, "text that fits keeps its size");
            Assert.AreEqual(1.0f, row.scoreLabelB.characterSize, 1e-4f);
            row.SetScoreText("AAAAAAAA");
            row.scoreLabelA.SetCharacterSize(1.0f);
            Frames(1);
            float w = GameUtil.GetRendererBounds(row.scoreLabelA.gameObject).size.x;
            Assert.Greater(w, 0f, "the label's rendered width");
            row.textWidth = w / 2f;
            row.FitScoreText();
            Assert.AreEqual(0.45f, row.scoreLabelA.characterSize, 1e-3f, "twice the room: 1 x 1/2 x 0.9");
            Assert.AreEqual(0.45f, row.scoreLabelB.characterSize, 1e-3f);
        }

        // A row whose prefab brings no own action (as the bagging board's rows) gives its texts the
        // room up to its action button, and its score shows at its size.
        [Test]
        public void ARowWithoutAnOwnActionMeasuresUpToItsActionButtonAndShowsItsScore()
        {
            rowTemplate.GetComponent<LeaderboardList>().ownActionPrefab = null;
            GameObject plate = Quad("ActionPlate", 1);
            plate.transform.parent = rowTemplate.GetComponent<LeaderboardList>().actionAnchor;
            plate.transform.localPosition = Vector3.zero;
            LeaderboardList row = NewRow();
            Assert.IsNull(row.ownAction);
            float actionAt = row.actionAnchor.localPosition.x;
            float nameLeft = row.transform.InverseTransformPoint(GameUtil.GetRendererBounds(row.nameLabel.gameObject).min).x;
            Assert.LessOrEqual(row.textWidth, actionAt - nameLeft - row.textMargin + 1e-3f, "the room ends at the action");
            Assert.Greater(row.textWidth, actionAt - 0.5f - nameLeft - row.textMargin - 1e-3f);
            row.SetFriend(F("FIXED_ENTRY_KEY", 0, true, 1200, placeholder: true));
            Assert.AreEqual("1,200", row.scoreLabelA.Text);
            Assert.AreEqual(1.0f, row.scoreLabelA.characterSize, 1e-4f, "the score keeps its size");

            // Without an action button to measure to, the room is not measured and texts keep their size.
            rowTemplate.GetComponent<LeaderboardList>().actionAnchor = null;
            LeaderboardList bare = NewRow();
            bare.SetFriend(F("FIXED_ENTRY_KEY", 0, true, 1200, placeholder: true));
            Assert.AreEqual(1.0f, bare.scoreLabelA.characterSize, 1e-4f);
        }

        [Test]
        public void AMissingMarkerIsLoggedOnceAndThePositionsStay()
        {
            Object.DestroyImmediate(markerB);
            typeof(LeaderboardList).GetField("s_MarkerMissingLogged", BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, false);
            LeaderboardList first = NewRow();
            LeaderboardList second = NewRow();
            Assert.AreEqual(1, logged.Count(l => l.Contains(LeaderboardList.MarkerB)));
            Assert.AreEqual(0f, first.actionAnchor.localPosition.x);
            Assert.DoesNotThrow(() => second.SetFriend(F("Ann", 0, false, 0)));
        }

        [Test]
        public void RanksPickTheirColourAndWithoutColoursTheBackgroundKeepsItsOwn()
        {
            LeaderboardList row = NewRow();
            row.SetRank(7);
            Assert.AreEqual(RankColours[3], row.background.color);
            Assert.AreEqual("7", row.rankLabelA.Text);
            row.rankColours = new Color[0];
            row.background.SetColor(new Color(0.5f, 0.5f, 0.5f, 1));
            Assert.DoesNotThrow(() => row.SetRank(8));
            Assert.AreEqual(new Color(0.5f, 0.5f, 0.5f, 1), row.background.color);
        }

        [Test]
        public void ClearingRestoresTheRankColourAndALatePictureNeverReachesTheRow()
        {
            LeaderboardList row = NewRow();
            row.SetRank(2);
            Friend me = F("Me", 0, true, 300, me: true);
            row.SetFriend(me);
            Assert.AreEqual(OwnColour, row.background.color);
            Assert.AreEqual(1, me.PictureListenerCount);
            row.Clear();
            Assert.AreEqual(RankColours[2], row.background.color);
            Assert.AreEqual("none", HandlerOf(row.actionButton));
            Assert.AreEqual(0, me.PictureListenerCount);
            Assert.IsNull(row.friend);
            Friend other = F("Ann", 0, true, 5);
            row.SetFriend(other);
            Assert.AreEqual(1, other.PictureListenerCount, "the new entry's picture reaches the row");
            Assert.AreEqual(0, me.PictureListenerCount, "a picture arriving for the old entry does not");
            row.gameObject.SetActive(false);
            Assert.AreEqual(0, other.PictureListenerCount, "a disabled row listens to nothing");
        }

        [Test]
        public void APictureIsShownAsItArrivesAndNoneShowsTheDefault()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            LeaderboardList row = NewRow();
            row.pictureRenderer.sharedMaterial = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Texture2D face = new Texture2D(16, 16);
            try
            {
                row.SetFriend(F("Ann", 0, true, 5));
                Assert.AreSame(defaultPicture, row.ShownPicture, "the default until the picture comes");
                row.OnPictureLoaded(face);
                Assert.AreSame(face, row.ShownPicture);
                row.OnPictureLoaded(null);
                Assert.AreSame(defaultPicture, row.ShownPicture, "no picture: the default");
                row.OnPictureLoaded(face);
                row.Clear();
                Assert.AreSame(defaultPicture, row.ShownPicture, "a cleared row shows the default");
            }
            finally
            {
                Object.DestroyImmediate(face);
            }
        }

        [Test]
        public void TheThreeTapsInviteOfferTheLogOutAndChallenge()
        {
            LeaderboardList row = NewRow();
            row.SetFriend(F("Bo", 0, false, 0, id: "f9"));
            Press(row.actionButton, 2);
            Assert.AreEqual(0, JournalCount("_facebookShowDialog"), "only a tap acts");
            Press(row.actionButton);
            Assert.AreEqual(1, Journal().Count(l => l.StartsWith("_facebookShowDialog", StringComparison.Ordinal) && l.Contains("f9")));

            row.SetFriend(F("Me", 0, true, 300, me: true));
            Press(row.actionButton);
            Settle();
            Popup prompt = Shown(PopupKind.Picture);
            Assert.AreEqual(Popups.FriendPromptTitleKey, prompt.data.title);
            Tap(prompt, false);
            Settle();
            Assert.AreEqual(1, JournalCount("_facebookLogout"));

            ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
            GameCenterControl.GetLocalPlayer().score = 1500;
            row.SetFriend(F("Cy", 1, true, 100, id: "G:2"));
            row.SetChallenge(true);
            Assert.IsTrue(row.ChallengeShown);
            Press(row.actionButton);
            Assert.IsFalse(row.ChallengeShown, "the mark goes once the challenge is sent");
            Assert.AreEqual("none", HandlerOf(row.actionButton));
            Assert.AreEqual(1, Journal().Count(l => l.StartsWith("_gameCenterIssueScoreChallenge(l1500, l0", StringComparison.Ordinal) && l.Contains("G:2")));
            Settle();
            Popup score = Shown(PopupKind.Picture);
            Assert.AreEqual(Popups.FriendScoreKeyA + " Cy, " + Popups.FriendScoreKeyB, score.data.body,
                "the two texts around the friend's name (this table has no texts with the score's place)");
        }
    }
}

namespace GameTests
{
    using OrvelPluginTests;

    // The friends screen with its 60 rows in a list view, made in code as the scene holds it, over
    // the social session of the stand-in and the loopback graph server.
    [TestFixture]
    public class LeaderboardScreenTests : LeaderboardFixture
    {
        LeaderboardScreen screen;

        [TearDown]
        public void ForgetTheTab()
        {
            BuildInfo.ClearOverride();
            GameRoot.get_GameConfig().SetMenuPage(0);
        }

        // A login bar of object buttons, or of sprite push buttons.
        GameObject Bar(string name, params string[] buttons) { return Bar(name, false, buttons); }

        GameObject Bar(string name, bool sprites, params string[] buttons)
        {
            GameObject bar = Make(name);
            foreach (string button in buttons)
            {
                GameObject b = Make(button);
                b.transform.parent = bar.transform;
                if (sprites)
                    b.AddComponent<UIPushButton>();
                else
                    b.AddComponent<UIObjectButton>();
            }
            return bar;
        }

        LeaderboardScreen MakeScreen(int capacity = 60, Action<LeaderboardScreen> configure = null)
        {
            GameObject host = Make("Leaderboard");
            host.SetActive(false);
            LeaderboardScreen made = host.AddComponent<LeaderboardScreen>();
            made.maxRows = capacity;
            GameObject cameraObject = Make("ListCamera");
            Camera view = cameraObject.AddComponent<Camera>();
            GameObject listObject = Make("List");
            listObject.SetActive(false);
            UIListView list = listObject.AddComponent<UIListView>();
            list.viewableArea = new Vector2(100, 200);
            list.itemSpacing = 0.1f;
            list.renderCamera = view;
            listObject.SetActive(true);
            list.Start();
            made.list = list;
            made.rowPrefab = rowTemplate;
            made.spinner = Make("Spinner");
            made.spinnerBackdrop = Make("Backdrop");
            made.tabBar = Make("TabBar");
            made.headerPanel = Make("Header");
            made.facebookTabButton = Make("TabFB").AddComponent<UIObjectButton>();
            made.gameCenterTabButton = Make("TabGC").AddComponent<UIObjectButton>();
            made.dualLoginBarPrefab = Bar("DualBar", "LoginFB", "LoginGC");
            made.facebookLoginBarPrefab = Bar("SocialBar", "Login");
            made.gameCenterLoginBarPrefab = Bar("ServiceBar", "Login");
            made.fixedEntries = Enumerable.Range(0, 5).Select(i => F("FIXED_" + i, 0, true, 100 * (5 - i), placeholder: true)).ToArray();
            made.facebookTabMarker = Quad("MarkerFB", 1).GetComponent<QuadProbeSprite>();
            made.gameCenterTabMarker = Quad("MarkerGC", 1).GetComponent<QuadProbeSprite>();
            if (configure != null)
                configure(made);
            host.SetActive(true);
            screen = made;
            foreach (LeaderboardList row in made.rows)
                this.made.Add(row.gameObject);
            if (made.loginBar != null)
                this.made.Add(made.loginBar);
            return made;
        }

        string[] Names() { return screen.rows.Where(r => r.friend != null).Select(r => r.friend.name).ToArray(); }

        void SignInSocial(string friendsJson, string me = Me)
        {
            Graph("me", me);
            Graph("me/friends", friendsJson);
            FacebookControl.SetState(FacebookControl.FacebookState.LoggedIn);
        }

        void ShowTab(int tab, int capacity = 60)
        {
            GameRoot.get_GameConfig().SetMenuPage(tab);
            MakeScreen(capacity);
        }

        [Test]
        public void SixtyRowsRankedInOrderAndTheLoginBarOfTheOfferedServices()
        {
            MakeScreen();
            Assert.AreEqual(60, screen.rows.Length);
            CollectionAssert.AreEqual(Enumerable.Range(1, 60).ToArray(), screen.rows.Select(r => r.rank).ToArray());
            Assert.IsNotNull(screen.facebookLoginButton, "the social bar alone");
            Assert.IsNull(screen.gameCenterLoginButton);
            Assert.AreEqual("OnFacebookLoginTap", HandlerOf(screen.facebookLoginButton));
            Assert.AreEqual(0, Names().Length, "filled one frame later");
            Frames(2);
            CollectionAssert.AreEqual(Enumerable.Range(0, 5).Select(i => "FIXED_" + i).ToArray(), Names(), "the local entries");
            Assert.IsTrue(screen.fixedEntries.All(e => e.nameIsTextKey));
            Assert.IsTrue(screen.loginBar.activeSelf);

            ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            MakeScreen();
            Assert.AreEqual("LoginFB", screen.facebookLoginButton.name);
            Assert.AreEqual("LoginGC", screen.gameCenterLoginButton.name);
            Assert.AreEqual("OnGameCenterLoginTap", HandlerOf(screen.gameCenterLoginButton));

            ServicePluginProbe.Reset();
            BuildInfo.OverrideForTests(1, 1, 2, 2, 2);
            MakeScreen();
            Assert.IsNull(screen.loginBar, "no service, no bar");
            Assert.DoesNotThrow(() => screen.SetLoginButtonsEnabled(false));
        }

        [Test]
        public void ALoginBarOfSpritePushButtonsIsLoggedAsHavingNoControl()
        {
            ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            Assert.DoesNotThrow(() => MakeScreen(1, s => s.dualLoginBarPrefab = Bar("SpriteBar", true, "LoginFB", "LoginGC")));
            Assert.IsNull(screen.facebookLoginButton, "a push button is a sprite control, not a 3-D one");
            Assert.IsNull(screen.gameCenterLoginButton);
            Assert.AreEqual(1, logged.Count(l => l.Contains("SpriteBar") && l.Contains("no 3-D GUI control")));
            MakeScreen(1);
            Assert.AreEqual(1, logged.Count(l => l.Contains("no 3-D GUI control")), "a bar of object buttons is sound");
        }

        // The tab bar, the header and the two markers after RefreshTabs, by the signed-in services,
        // the build and the selected tab.
        [TestCase(false, false, 0, 1, "bar off", TestName = "no service signed in: no tab bar")]
        [TestCase(true, false, 0, 1, "bar off, header on", TestName = "the social network alone: the header")]
        [TestCase(true, true, 1, 1, "bar off, header on", TestName = "a build without the game service: the header")]
        [TestCase(true, true, 0, 0, "bar off, header on", TestName = "both and no tab: the header")]
        [TestCase(true, true, 0, 1, "bar on, header off, social marker on, service marker off", TestName = "both, the social tab")]
        [TestCase(true, true, 0, 2, "bar on, header off, social marker off, service marker on", TestName = "both, the service tab")]
        public void TheTabBarFollowsTheSignedInServicesAndTheSelectedTab(bool social, bool service, int subTarget, int tab, string shown)
        {
            if (subTarget == 1)
                BuildInfo.OverrideForTests(1, 1, 2, 2, 2);
            MakeScreen(1);
            Frames(2);
            screen.enabled = false;
            if (service)
                ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            if (social)
                FacebookControl.SetState(FacebookControl.FacebookState.LoggedIn);
            screen.tabBar.SetActive(true);
            screen.headerPanel.SetActive(false);
            screen.facebookTabMarker.Hide(true);
            screen.gameCenterTabMarker.Hide(true);
            screen.SetSelectedTab(tab);
            string state = "bar " + (screen.tabBar.activeSelf ? "on" : "off");
            if (social)
                state += ", header " + (screen.headerPanel.activeSelf ? "on" : "off");
            if (screen.tabBar.activeSelf)
            {
                state += ", social marker " + (screen.facebookTabMarker.IsHidden ? "off" : "on") + ", service marker "
                    + (screen.gameCenterTabMarker.IsHidden ? "off" : "on");
                Assert.AreEqual("OnFacebookTabTap", HandlerOf(screen.facebookTabButton));
                Assert.AreEqual("OnGameCenterTabTap", HandlerOf(screen.gameCenterTabButton));
            }
            Assert.AreEqual(shown, state);
        }

        [Test]
        public void TheSelectedTabIsStoredForTheNextStart()
        {
            MakeScreen(1);
            screen.SetSelectedTab(2);
            GameRoot.get_GameConfig().Save();
            Assert.AreEqual(2, new GameConfig(GameConfig.DocumentName).GetMenuPage(), "read back from the saved configuration");
        }

        [Test]
        public void TheLocalEntriesGiveThePlayersEntryTheLevelsBestScore()
        {
            GameObject modeObject = Make("Mode");
            modeObject.SetActive(false);
            TestMode mode = modeObject.AddComponent<TestMode>();
            mode.levelInfo = new LevelInfo();
            mode.levelInfo.bestScore = 4321;
            GameRoot.get_GameFlow().gameMode = mode;
            try
            {
                MakeScreen();
                Frames(2);
                Assert.AreEqual(4321, screen.rows[0].friend.score);
                Assert.AreEqual("4,321", screen.rows[0].scoreLabelA.Text);
                Assert.AreEqual(400, screen.rows[1].friend.score, "the other fixed entries keep theirs");
            }
            finally
            {
                GameRoot.get_GameFlow().gameMode = null;
            }
        }

        [Test]
        public void AStoredTabIsShownOnlyWhileItsServiceIsSignedIn()
        {
            ShowTab(1);
            Frames(2);
            Assert.AreEqual(5, Names().Length, "no session: the local entries");
            Assert.AreEqual(1, LeaderboardScreen.GetSelectedTab(), "and the stored tab stays");
        }

        [Test]
        public void FriendsAreRankedWithThePlayerBeforeEqualScores()
        {
            SignInSocial(Friends(new[] { FriendJson(1, true, 120), FriendJson(2, true, 500), FriendJson(3, true, 300) }));
            ShowTab(1);
            Frames(2);
            Assert.IsTrue(screen.spinning);
            Pump(() => Names().Length == 4);
            CollectionAssert.AreEqual(new[] { "F2", "Me", "F3", "F1" }, Names());
            Assert.IsFalse(screen.spinning);
            Assert.IsFalse(screen.refreshOnShow);
            Assert.AreSame(screen.list.GetItem(1), screen.list.ScrollTarget, "the list scrolls to the player's row");
        }

        [Test]
        public void TenRowsHoldThePlayersThePlayerAndSixDrawnOthers()
        {
            OrvelEngine.Random.seed = 11;
            string me = "{\"id\":\"42\",\"name\":\"Me\",\"scores\":{\"data\":[{\"score\":500,\"application\":{\"id\":\"APP\"}}]}}";
            SignInSocial(Friends(new[] { FriendJson(1, true, 900), FriendJson(2, true, 500), FriendJson(3, true, 100) }
                .Concat(Enumerable.Range(10, 20).Select(i => FriendJson(i, false, 0)))), me);
            ShowTab(1, 10);
            Pump(() => Names().Length == 10);
            CollectionAssert.AreEqual(new[] { "F1", "Me", "F2", "F3" }, Names().Take(4).ToArray(), "the player above the equal 500");
            Assert.AreEqual(6, Names().Skip(4).Distinct().Count(n => n.StartsWith("F1") || n.StartsWith("F2")));
        }

        [Test]
        public void SeventyPlayersFillAllRowsAndNoOtherIsDrawn()
        {
            SignInSocial(Friends(Enumerable.Range(0, 80).Select(i => FriendJson(i, i < 70, 1000 - i))));
            ShowTab(1);
            Pump(() => Names().Length == 60);
            Assert.IsTrue(screen.rows.All(r => r.friend.installed));
        }

        [Test]
        public void TwoPlayersAndThreeOthersFillSixRowsTheOthersDrawnBySeed()
        {
            OrvelEngine.Random.seed = 5;
            SignInSocial(Friends(new[] { FriendJson(1, true, 900), FriendJson(2, true, 100), FriendJson(3, false, 0),
                FriendJson(4, false, 0), FriendJson(5, false, 0) }));
            ShowTab(1);
            Pump(() => Names().Length == 6);
            string[] names = Names();
            CollectionAssert.AreEqual(new[] { "F1", "Me", "F2" }, names.Take(3).ToArray());
            CollectionAssert.AreEquivalent(new[] { "F3", "F4", "F5" }, names.Skip(3).ToArray());
            Assert.IsTrue(screen.rows.Skip(3).Take(3).All(r => r.scoreLabelA.Text == LeaderboardList.InviteKey));
            Assert.IsNull(screen.rows[6].friend);
        }

        // Ten thousand friends, a third of them without a name under one id, and the best with a
        // picture address that answers with no image; then a service list of nameless entries.
        [Test]
        public void AHostileListIsCutAtSixtyRows()
        {
            string nameless = "{\"id\":\"x\",\"installed\":true,\"scores\":{\"data\":[{\"score\":50,\"application\":{\"id\":\"APP\"}}]}}";
            string badPicture = "{\"id\":\"p\",\"name\":\"Pic\",\"installed\":true,\"picture\":{\"data\":{\"url\":\"" + server
                + "/pictures/bad.png\",\"is_silhouette\":false}},\"scores\":{\"data\":[{\"score\":99999,\"application\":{\"id\":\"APP\"}}]}}";
            HttpProbe.SetHttpPathAnswer("/pictures/bad.png", 200, "<html>not an image</html>");
            SignInSocial(Friends(new[] { badPicture }.Concat(Enumerable.Range(1, 9999).Select(i => i % 3 == 0 ? nameless : FriendJson(i, i % 2 == 0, i)))));
            ShowTab(1);
            Pump(() => Names().Length > 5);
            Assert.AreEqual(60, Names().Length);
            Assert.IsFalse(screen.spinning);
            Assert.AreEqual("Pic", screen.rows[0].friend.name);
            Pump(() => Requests("GET /pictures/bad.png") > 0);
            Pump(5);
            Assert.IsNull(screen.rows[0].friend.picture, "no image, no picture: the row keeps the default");

            // The social controller drops entries without a name; the service's list reaches the
            // rows as it comes, nameless entries under one id and an entry without an id included.
            screen.SetSelectedTab(2);
            Assert.DoesNotThrow(() => screen.OnGameCenterScores(new[] { F(null, 1, true, 500, id: "G:9"), F(null, 1, true, 400, id: "G:9"),
                F("Zed", 1, true, 300), null }));
            LeaderboardList[] unnamed = screen.rows.Where(r => r.friend != null && r.friend.name == null).ToArray();
            Assert.AreEqual(2, unnamed.Length, "the entries of one id each have their row");
            Assert.IsTrue(unnamed.All(r => r.nameLabel.Text == ""), "a missing name shows empty");
        }

        [Test]
        public void EqualScoresCompareEqualAndKeepTheirOrder()
        {
            Friend a = F("A", 0, true, 300), b = F("B", 0, true, 300), c = F("C", 0, true, 500), me = F("Me", 0, true, 300, me: true);
            Assert.AreEqual(0, LeaderboardScreen.CompareScores(a, b));
            Assert.AreEqual(-1, LeaderboardScreen.CompareScores(c, a));
            Assert.AreEqual(1, LeaderboardScreen.CompareScores(a, c));
            CollectionAssert.AreEqual(new[] { "C", "Me", "A", "B" }, LeaderboardScreen.RankWithPlayer(new[] { a, b, c }, me).Select(f => f.name).ToArray());
            CollectionAssert.AreEqual(new[] { "C", "Me", "B", "A" }, LeaderboardScreen.RankWithPlayer(new[] { b, a, c }, me).Select(f => f.name).ToArray(),
                "equal scores stay in their list order, the player before them");
        }

        [Test]
        public void HugeRewardAmountsSaturateTheBalance()
        {
            Content("{\"facebook_reward_rank_01\":2147483647,\"facebook_reward_friends_cap_max\":2147483647}");
            Stored(2000, 1, 1000);
            PlayerData.AddCoins(1000, false);
            LeaderboardScreen.GrantReward(true, true, 2000);
            Assert.AreEqual(int.MaxValue, PlayerData.GetBalance());
        }

        static void Content(string json)
        {
            PlayerData.GetContentDocument().remoteLayer = (Dictionary<string, object>)PlainJson.Decode(json);
        }

        static void Stored(int score, int rank, int count)
        {
            GameConfig config = GameRoot.get_GameConfig();
            config.SetSocialValue(1, score);
            config.SetSocialValue(2, rank);
            config.SetSocialValue(3, count);
        }

        static int[] StoredValues()
        {
            GameConfig config = GameRoot.get_GameConfig();
            return new[] { config.GetSocialValue(1), config.GetSocialValue(2), config.GetSocialValue(3) };
        }

        [TestCase(true, true, 2, 4, 60, TestName = "a returning player at rank 2 with 4 friends is capped at 30, credited twice")]
        [TestCase(true, true, 5, 4, 56, TestName = "rank 5 pays the lower-rank amount per friend")]
        [TestCase(true, true, 0, 4, 0, TestName = "rank 0 pays nothing")]
        [TestCase(true, false, 2, 4, 50, TestName = "a player not returning gets the connection reward twice")]
        [TestCase(false, true, 2, 4, 0, TestName = "a failed post pays nothing and keeps the stored values")]
        public void TheRewardTable(bool posted, bool returning, int rank, int count, int credited)
        {
            Content("{\"facebook_reward_rank_01\":20,\"facebook_reward_rank_02\":10,\"facebook_reward_rank_03\":8," +
                "\"facebook_reward_rank_others\":7,\"facebook_reward_friends_cap_max\":30,\"facebook_reward_first_connect\":25}");
            if (rank == 5)
                Content("{\"facebook_reward_rank_others\":7,\"facebook_reward_friends_cap_max\":100}");
            Stored(2000, rank, count);
            int before = PlayerData.GetBalance();
            LeaderboardScreen.GrantReward(posted, returning, 2000);
            Assert.AreEqual(credited, PlayerData.GetBalance() - before);
            CollectionAssert.AreEqual(posted ? new[] { 1, 0, 0 } : new[] { 2000, rank, count }, StoredValues());
            Assert.AreEqual(posted ? 1 : 0, PopupQueue.Count);
        }

        [Test]
        public void NegativeAmountsCountAsNothing()
        {
            Content("{\"facebook_reward_rank_02\":-10,\"facebook_reward_friends_cap_max\":-5,\"facebook_reward_first_connect\":-99}");
            Stored(2000, 2, 4);
            int before = PlayerData.GetBalance();
            LeaderboardScreen.GrantReward(true, true, 2000);
            LeaderboardScreen.GrantReward(true, false, 2000);
            Assert.AreEqual(before, PlayerData.GetBalance());
        }

        [Test]
        public void AReturningPlayerFoundAtZeroPostsOneAndIsRewarded()
        {
            Content("{\"facebook_reward_rank_01\":20,\"facebook_reward_friends_cap_max\":100}");
            Stored(800, 1, 3);
            GameRoot.get_GameConfig().SetSocialFlag(false);
            FacebookGraphClient.instance.appAccessToken = "APPTOKEN";
            Graph("42/scores", "true");
            int before = PlayerData.GetBalance();
            SignInSocial(Friends(new[] { FriendJson(1, true, 900) }), "{\"id\":\"42\",\"name\":\"Me\"}");
            ShowTab(1);
            Pump(() => PlayerData.GetBalance() != before);
            Assert.AreEqual(120, PlayerData.GetBalance() - before, "3 friends x 20, twice");
            StringAssert.Contains("score=1", RequestBody(Enumerable.Range(0, HttpProbe.HttpRequestCount())
                .First(i => RequestLine(i).StartsWith("POST /gph/42/scores", StringComparison.Ordinal))));
            CollectionAssert.AreEqual(new[] { 1, 0, 0 }, StoredValues());
        }

        [Test]
        public void AFirstViewAtZeroPostsOneWithoutAReward()
        {
            Content("{\"facebook_reward_first_connect\":25}");
            Stored(0, 0, 0);
            GameRoot.get_GameConfig().SetSocialFlag(true);
            FacebookGraphClient.instance.appAccessToken = "APPTOKEN";
            Graph("42/scores", "true");
            int before = PlayerData.GetBalance();
            SignInSocial(Friends(new[] { FriendJson(1, true, 900) }), "{\"id\":\"42\",\"name\":\"Me\"}");
            ShowTab(1);
            Pump(() => Requests("POST /gph/42/scores") > 0);
            Pump(10);
            Assert.IsFalse(GameRoot.get_GameConfig().GetSocialFlag(), "the first view is over");
            Assert.AreEqual(before, PlayerData.GetBalance(), "the first post of 1 pays nothing");
        }

        [Test]
        public void TheRankRecordCountsRealScoresAndThePlayer()
        {
            SignInSocial(Friends(new Friend[0].Select(f => "")));
            FacebookControl.WithCurrentUser(false, null);
            Pump(() => FacebookControl.CurrentUser != null);
            Friend[] players = { F("A", 0, true, 500), F("B", 0, true, 300), F("C", 0, true, 1), F("D", 0, true, 120) };
            LeaderboardScreen.OnFacebookScoresForRank(players, new Friend[0]);
            CollectionAssert.AreEqual(new[] { 300, 2, 4 }, StoredValues(), "the player before the equal 300; 1 is no real score");
        }

        void SignInService()
        {
            ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
        }

        [TestCase(6, 400, 2, TestName = "the beaten friends below the player get a mark on system 6")]
        [TestCase(5, 400, 0, TestName = "none on system 5")]
        [TestCase(6, 0, 0, TestName = "none while the player has no score")]
        public void ServiceFriendsWithFixedEntriesAndChallengeMarks(int os, int myScore, int marks)
        {
            SignInService();
            GameCenterControl.osMajorVersion = () => os;
            GameCenterControl.GetLocalPlayer().score = myScore;
            MakeScreen();
            Frames(2);
            screen.SetSelectedTab(2);
            Friend[] friends = { F("G500", 1, true, 500), F("G350", 1, true, 350), F("G0", 1, false, -1) };
            screen.OnGameCenterScores(friends);
            string[] names = Names();
            Assert.AreEqual(3 + 1 + 4, names.Length, "fixed entries 1 to 4 are appended");
            CollectionAssert.DoesNotContain(names, "FIXED_0");
            Assert.AreEqual(marks, screen.rows.Count(r => r.ChallengeShown));
            if (marks > 0)
                CollectionAssert.AreEqual(new[] { "G350", "G0" }, screen.rows.Where(r => r.ChallengeShown).Select(r => r.friend.name).ToArray(),
                    "not the fixed entries, not the friend above");
        }

        [Test]
        public void AScoresReplyAfterSigningOutShowsTheListWithoutThePlayer()
        {
            MakeScreen();
            screen.SetSelectedTab(2);
            Assert.DoesNotThrow(() => screen.OnGameCenterScores(new[] { F("G500", 1, true, 500), null }));
            Assert.AreEqual(1 + 4, Names().Length);
            Assert.AreEqual(0, screen.rows.Count(r => r.ChallengeShown));
        }

        [Test]
        public void MovingTheOwnRowUpShiftsTheBeatenServiceFriendsDownWithMarks()
        {
            SignInService();
            MakeScreen();
            Frames(2);
            screen.ClearRows();
            Friend me = F("Me", 1, true, 450, me: true);
            foreach (int score in new[] { 900, 800, 700, 600, 500 })
                screen.AddRow(F("G" + score, 1, true, score));
            screen.AddRow(me);
            Assert.AreEqual(0, screen.MoveRow(null), "no entry: nothing changes");
            Assert.AreEqual(5, screen.MoveRow(me), "an unchanged score stays");
            me.score = 750;
            Assert.AreEqual(2, screen.MoveRow(me));
            CollectionAssert.AreEqual(new[] { "G900", "G800", "Me", "G700", "G600", "G500" }, Names());
            LeaderboardList r3 = screen.rows[3];
            Assert.IsNotNull(r3.challengeMark, "mark made at start; active " + r3.gameObject.activeInHierarchy);
            CollectionAssert.AreEqual(new[] { false, false, false, true, true, true }, screen.rows.Take(6).Select(r => r.ChallengeShown).ToArray(),
                "at " + r3.challengeMark.transform.localPosition + " shown " + r3.shownPosition + " hidden " + r3.hiddenPosition);
            Assert.AreEqual(-1, screen.MoveRow(F("Stranger", 1, true, 5000)), "an entry no row holds");
            CollectionAssert.AreEqual(new[] { "G900", "G800", "Me", "G700", "G600", "G500" }, Names(), "and nothing changed");
        }

        [Test]
        public void AfterALevelTheOwnRowMovesAndTheRankIsRecorded()
        {
            SignInSocial(Friends(new[] { FriendJson(1, true, 900), FriendJson(2, true, 500), FriendJson(3, true, 100) }));
            ShowTab(1);
            Pump(() => Names().Length == 4);
            CollectionAssert.AreEqual(new[] { "F1", "F2", "Me", "F3" }, Names());
            FacebookControl.CurrentUser.score = 600;
            screen.LoginFacebook();
            CollectionAssert.AreEqual(new[] { "F1", "Me", "F2", "F3" }, Names(), "the own row moved up at once");
            Pump(() => StoredValues()[1] == 2);
            CollectionAssert.AreEqual(new[] { 600, 2, 4 }, StoredValues());
            GameRoot.get_GameConfig().SetMenuPage(0);
            screen.RefreshOwnRow();
            Assert.AreEqual(5, Names().Length, "no tab: the local entries again");
        }

        [Test]
        public void TheSpinnerTurnsAHundredDegreesASecond()
        {
            MakeScreen();
            Frames(2);
            screen.ShowSpinner();
            Frames(15);
            Assert.AreEqual(260f, screen.spinner.transform.eulerAngles.z, 1.0f);
            screen.HideSpinner();
            Assert.IsFalse(screen.spinner.activeSelf);
        }

        [Test]
        public void ARepliesForADeselectedTabIsDroppedAndTheSpinnerStays()
        {
            MakeScreen();
            Frames(2);
            screen.SetSelectedTab(2);
            screen.ShowSpinner();
            string[] before = Names();
            screen.OnFacebookScores(new[] { F("A", 0, true, 5) }, new Friend[0]);
            CollectionAssert.AreEqual(before, Names());
            Assert.IsTrue(screen.spinning);
        }

        [Test]
        public void ADisabledScreenDropsOnlyItsOwnCallbacks()
        {
            SignInSocial(Friends(new[] { FriendJson(1, true, 900) }));
            ShowTab(1);
            Frames(2);
            Assert.AreEqual(1, FacebookControl.PendingFriendsCallbacks, "the screen's request is in flight");
            FriendsHeard other = new FriendsHeard();
            FacebookControl.RequestFriends(false, other.Take);
            screen.enabled = false;
            Assert.AreEqual(1, FacebookControl.PendingFriendsCallbacks, "the other holder's stays");
            Pump(() => other.calls > 0);
            Pump(3);
            Assert.AreEqual(0, Names().Length, "nothing reaches the disabled screen");
        }

        [Test]
        public void StateChangesAndTabTapsChooseTheDisplay()
        {
            SignInService();
            MakeScreen();
            Frames(2);
            screen.OnGameCenterStateChanged(1);
            Assert.AreEqual(2, LeaderboardScreen.GetSelectedTab());
            Assert.IsTrue(screen.spinning);
            Press(screen.gameCenterTabButton);
            Assert.AreEqual(2, LeaderboardScreen.GetSelectedTab(), "the selected tab's own tap does nothing");
            screen.OnFacebookStateChanged(0);
            Assert.AreEqual(2, LeaderboardScreen.GetSelectedTab(), "the service is still signed in");
            ServicePluginProbe.Reset();
            screen.OnGameCenterStateChanged(0);
            Assert.AreEqual(5, Names().Length, "no service left: the local entries");
            Assert.IsFalse(screen.spinning);
        }
    }
}
