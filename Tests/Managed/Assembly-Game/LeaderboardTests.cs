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
            SpriteText label = BlockFont.NewText(made);
            label.fontDefinition = PopupFixture.BlockDefinition;
            label.name = name;
            label.transform.parent = parent.transform;
            label.transform.localPosition = new Vector3(x, 0, 0);
            label.Text = "A";
            return label;
        }

        GameObject Quad(string name, float width)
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
