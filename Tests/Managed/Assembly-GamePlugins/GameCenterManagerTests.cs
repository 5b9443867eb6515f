using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    [TestFixture]
    public class GameCenterManagerTests : PluginFixture
    {
        const string Player = "{\"playerId\":\"G:123\", \"alias\":\"Bob\", \"displayName\":\"Bobby\", \"isFriend\":true}";
        const string Score = "{\"category\":\"board\", \"date\":86400.25, \"formattedValue\":\"1,234\", \"playerId\":\"G:1\", "
            + "\"context\":\"18446744073709551615\", \"rank\":2, \"value\":1234, \"maxRange\":50, \"alias\":\"\", \"isFriend\":false}";
        const string Achievement = "{\"identifier\":\"ach\", \"hidden\":false, \"completed\":true, \"percentComplete\":12.5, "
            + "\"lastReportedDate\":0}";
        const string Metadata = "{\"identifier\":\"ach\", \"title\":\"First\", \"achievedDescription\":\"yes\", "
            + "\"unachievedDescription\":\"no\", \"maximumPoints\":10, \"hidden\":true}";
        const string Challenge = "{\"issuingPlayerID\":\"G:1\", \"receivingPlayerID\":\"G:2\", \"state\":1, \"issueDate\":60, "
            + "\"completionDate\":0, \"message\":\"beat me\", \"hash\":4294967295, "
            + "\"score\":{\"category\":\"board\", \"value\":5, \"context\":\"0\", \"rank\":1, \"date\":0, \"formattedValue\":\"5\", \"playerId\":\"G:1\"}}";
        const string AchievementChallenge = "{\"issuingPlayerID\":\"G:1\", \"state\":2, \"achievement\":{\"identifier\":\"ach\", "
            + "\"hidden\":false, \"completed\":false, \"percentComplete\":50, \"lastReportedDate\":0}}";

        // What a payload reads as, so one table can hold every receiver.
        static string Describe(object payload)
        {
            if (payload == null) return "null";
            IList list = payload as IList;
            if (list != null)
            {
                List<string> items = new List<string>();
                foreach (object item in list)
                    items.Add(Describe(item));
                return "[" + string.Join(" | ", items.ToArray()) + "]";
            }
            return payload.ToString();
        }

        // message, argument, the payload as described (none: "()").
        static readonly object[] Receivers =
        {
            new object[] { "playerAuthenticationFailed", "no network", "no network" },
            new object[] { "loadPlayerDataDidLoad", "[" + Player + "]", "[<Player> playerId: G:123, alias: Bob, displayName: Bobby, isFriend: True]" },
            new object[] { "gameCenterDisabled", "whatever", "()" },
            new object[] { "playerDidAuthenticate", "Bob", "Bob" },
            new object[] { "playerDidLogOut", "", "()" },
            new object[] { "loadPlayerDataDidFail", "err", "err" },
            new object[] { "loadProfilePhotoDidLoad", "/docs/G123.png", "/docs/G123.png" },
            new object[] { "loadProfilePhotoDidFail", "G:1 : Bob - err", "G:1 : Bob - err" },
            new object[] { "categoriesDidLoad", "{\"High\":\"board.high\", \"Low\":\"board.low\", \"Odd\":3}",
                "[<Leaderboard> leaderboardId: board.high, title: High | <Leaderboard> leaderboardId: board.low, title: Low | <Leaderboard> leaderboardId: , title: Odd]" },
            new object[] { "loadCategoryTitlesDidFail", "err", "err" },
            new object[] { "reportScoreDidFinish", "board", "board" },
            new object[] { "reportScoreDidFail", "board", "board" },
            new object[] { "retrieveScoresDidLoad", "[" + Score + "]",
                "[<Score> category: board, formattedValue: 1,234, date: 1970-01-02 00:00:00Z, rank: 2, alias: , maxRange: 50, value: 1234, context: 18446744073709551615]" },
            new object[] { "retrieveScoresDidFail", "err", "err" },
            new object[] { "retrieveScoresForPlayerIdDidLoad", "[]", "[]" },
            new object[] { "retrieveScoresForPlayerIdDidFail", "err", "err" },
            new object[] { "reportAchievementDidFinish", "ach", "ach" },
            new object[] { "reportAchievementDidFail", "err", "err" },
            new object[] { "achievementsDidLoad", "[" + Achievement + "]",
                "[<Achievement> identifier: ach, hidden: False, completed: True, percentComplete: 12.5, lastReportedDate: 1970-01-01 00:00:00Z]" },
            new object[] { "loadAchievementsDidFail", "err", "err" },
            new object[] { "resetAchievementsDidFinish", "ignored", "()" },
            new object[] { "resetAchievementsDidFail", "err", "err" },
            new object[] { "achievementMetadataDidLoad", "[" + Metadata + "]",
                "[<AchievementMetaData> identifier: ach, hidden: True, maxPoints: 10, title: First, achievedDescription: yes, unachievedDescription: no]" },
            new object[] { "retrieveAchievementsMetaDataDidFail", "err", "err" },
            new object[] { "selectChallengeablePlayerIDsDidFinish", "[\"G:1\", \"G:2\"]", "[G:1 | G:2]" },
            new object[] { "localPlayerDidSelectChallenge", Challenge,
                "<Challenge> issuingPlayerID: G:1, receivingPlayerID: G:2, message: beat me, state: Pending, score: <Score> category: board, formattedValue: 5, date: 1970-01-01 00:00:00Z, rank: 1, alias: Anonymous, maxRange: 0, value: 5, context: 0, achievement: , hash: 4294967295" },
            new object[] { "localPlayerDidCompleteChallenge", AchievementChallenge,
                "<Challenge> issuingPlayerID: G:1, receivingPlayerID: , message: , state: Completed, score: , achievement: <Achievement> identifier: ach, hidden: False, completed: False, percentComplete: 50, lastReportedDate: 1970-01-01 00:00:00Z, hash: 0" },
            new object[] { "remotePlayerDidCompleteChallenge", "{\"message\":\"plain\"}",
                "<Challenge> issuingPlayerID: , receivingPlayerID: , message: plain, state: Invalid, score: , achievement: , hash: 0" },
            new object[] { "challengesLoaded", "[]", "[]" },
            new object[] { "challengesFailedToLoad", "err", "err" },
        };

        // Subscribes a recorder to the message's event (by its name), delivers the message to the
        // manager's receiver and returns what the event got.
        static List<string> Deliver(string message, string argument)
        {
            EventInfo info = typeof(GameCenterManager).GetEvent(message + "Event");
            Assert.IsNotNull(info, message);
            List<string> heard = new List<string>();
            Type handlerType = info.EventHandlerType;
            Delegate handler;
            if (handlerType == typeof(Action))
                handler = (Action)(() => heard.Add("()"));
            else
            {
                MethodInfo record = typeof(GameCenterManagerTests).GetMethod("Recorder", BindingFlags.NonPublic | BindingFlags.Static)
                    .MakeGenericMethod(handlerType.GetGenericArguments()[0]);
                handler = (Delegate)record.Invoke(null, new object[] { heard });
            }
            info.AddEventHandler(null, handler);
            try
            {
                GameCenterManager manager = (GameCenterManager)OrvelEngine.Object.FindObjectOfType(typeof(GameCenterManager));
                typeof(GameCenterManager).GetMethod(message).Invoke(manager, new object[] { argument });
            }
            finally
            {
                info.RemoveEventHandler(null, handler);
            }
            return heard;
        }

        static Action<T> Recorder<T>(List<string> heard)
        {
            return payload => heard.Add(Describe(payload));
        }

        [TestCaseSource("Receivers")]
        public void EachMessageRaisesItsEventWithItsPayload(string message, string argument, string expected)
        {
            Assert.AreEqual(new[] { expected }, Deliver(message, argument).ToArray());
        }

        [Test]
        public void TheManagerHasOneReceiverPerEventAndNoMore()
        {
            Assert.AreEqual(30, Receivers.Length);
            Assert.AreEqual(30, typeof(GameCenterManager).GetEvents().Length);
            foreach (EventInfo info in typeof(GameCenterManager).GetEvents())
                Assert.IsNotNull(typeof(GameCenterManager).GetMethod(info.Name.Replace("Event", "")), info.Name);
        }

        [Test]
        public void TheManagerExistsOnceUnderTheHolderAfterFirstUse()
        {
            GameCenterManager.playerDidLogOutEvent += NoOp;
            GameCenterManager.playerDidLogOutEvent -= NoOp;
            RestKitManagerBase.initialize(typeof(GameCenterManager));
            OrvelEngine.Object[] found = OrvelEngine.Object.FindObjectsOfType(typeof(GameCenterManager));
            Assert.AreEqual(1, found.Length);
            GameObject managerObject = ((GameCenterManager)found[0]).gameObject;
            Assert.AreEqual("GameCenterManager", managerObject.name);
            Assert.AreSame(RestKitManagerBase.holderObject.transform, managerObject.transform.parent);
            Assert.Contains(managerObject.GetInstanceID(), OrvelEngineTests.EngineProbe.KeptAcrossLevelLoads());
        }

        static void NoOp() { }

        [Test]
        public void AnInjectedMessageReachesTheEventInTheNextFrame()
        {
            List<string> heard = new List<string>();
            Action<string> handler = alias => heard.Add(alias);
            GameCenterManager.playerDidAuthenticateEvent += handler;
            try
            {
                ServicePluginProbe.InjectMessage("GameCenterManager", "playerDidAuthenticate", "Bob");
                Assert.AreEqual(0, heard.Count, "not before the frame delivers it");
                Frames(1);
                Assert.AreEqual(new[] { "Bob" }, heard.ToArray());
            }
            finally
            {
                GameCenterManager.playerDidAuthenticateEvent -= handler;
            }
        }

        [Test]
        public void TheUnreachableServiceAnswersAuthenticationWithItsFailure()
        {
            List<string> failures = new List<string>();
            Action<string> handler = error => failures.Add(error);
            GameCenterManager.playerAuthenticationFailedEvent += handler;
            try
            {
                GameCenterBinding.authenticateLocalPlayer();
                Frames(1);
                Assert.AreEqual(new[] { "The game service is not available" }, failures.ToArray());
            }
            finally
            {
                GameCenterManager.playerAuthenticationFailedEvent -= handler;
            }
        }

        [Test]
        public void TheScriptedServicesPhotoLoadsWhereThePlayerRecordLooks()
        {
            ServicePluginProbe.ScriptAuthenticatedGameService("Bob", "G:123");
            List<string> loaded = new List<string>();
            Action<string> handler = path => loaded.Add(path);
            GameCenterManager.loadProfilePhotoDidLoadEvent += handler;
            try
            {
                GameCenterBinding.loadProfilePhotoForLocalPlayer();
                Frames(1);
            }
            finally
            {
                GameCenterManager.loadProfilePhotoDidLoadEvent -= handler;
            }
            GameCenterPlayer player = new GameCenterPlayer(new JsonObject { { "playerId", "G:123" } });
            Assert.AreEqual(Path.Combine(Application.persistentDataPath, "G123.png"), player.profilePhotoPath);
            Assert.AreEqual(new[] { player.profilePhotoPath }, loaded.ToArray());
            Assert.IsTrue(player.hasProfilePhoto);
            File.Delete(player.profilePhotoPath);
            Assert.IsFalse(player.hasProfilePhoto);
            Assert.IsNull(player.profilePhoto);
        }

        [Test]
        public void HostileMessagesGiveALogLineAndAnEmptyOrNullPayload()
        {
            string brackets = new string('[', 1 << 20);
            StringBuilderList many = new StringBuilderList();
            using (LogLines log = new LogLines())
            {
                Assert.AreEqual(new[] { "[]" }, Deliver("retrieveScoresDidLoad", "[{\"value\":1").ToArray());
                Assert.AreEqual(new[] { "[]" }, Deliver("achievementsDidLoad", brackets).ToArray());
                Assert.AreEqual(new[] { "[]" }, Deliver("categoriesDidLoad", "[1, 2]").ToArray());
                Assert.AreEqual(new[] { "[]" }, Deliver("selectChallengeablePlayerIDsDidFinish", "{\"not\":\"a list\"}").ToArray());
                Assert.AreEqual(new[] { "null" }, Deliver("localPlayerDidSelectChallenge", "{\"state\":\"pending\"}").ToArray());
                Assert.AreEqual(new[] { "null" }, Deliver("localPlayerDidCompleteChallenge", "\"text\"").ToArray());
                Assert.AreEqual(6, log.lines.Count, log.Joined);
            }
            List<string> heard = Deliver("retrieveScoresDidLoad", many.Scores(10000));
            Assert.AreEqual(1, heard.Count);
            Assert.AreEqual(10000, heard[0].Split('|').Length);
        }

        sealed class StringBuilderList
        {
            public string Scores(int count)
            {
                System.Text.StringBuilder text = new System.Text.StringBuilder("[");
                for (int i = 0; i < count; ++i)
                    text.Append(i == 0 ? "" : ",").Append("{\"value\":").Append(i).Append(", \"rank\":").Append(i + 1).Append('}');
                return text.Append(']').ToString();
            }
        }

        [Test]
        public void ABadElementIsSkippedWithAWarningAndTheRestArrive()
        {
            string scores = "[{\"value\":1}, {\"value\":\"many\"}, 7, {\"value\":3, \"isFriend\":\"yes\"}, {\"value\":4, \"date\":1e300}, {\"value\":5}]";
            using (LogLines log = new LogLines())
            {
                List<GameCenterScore> built = GameCenterScore.fromJSON(scores);
                Assert.AreEqual(new long[] { 1, 5 }, built.ConvertAll(score => score.value).ToArray());
                foreach (int index in new[] { 1, 2, 3, 4 })
                    Assert.AreEqual(1, log.Count("Skipped GameCenterScore " + index + " "), log.Joined);
                Assert.AreEqual(LogType.Warning, log.types[0]);
            }
        }
    }
}
