using System;
using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelPluginTests
{
    static partial class ServicePluginProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptAuthenticatedGameService(string alias, string playerId);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialSession(string token, string permissions);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InjectMessage(string objectName, string method, string text);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialLogin(string token, string permissions);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ScriptSocialReauthorization(bool grants);
    }
}

namespace GameTests
{
    using OrvelEngineTests;
    using OrvelPluginTests;

    // The social and game-service controllers over the native stand-in (an open social session
    // and, where a test scripts it, a signed-in game service) and the loopback server standing in
    // for the graph service, with the popups of the popup fixture; every controller starts afresh.
    public abstract class OnlineFixture : PopupFixture
    {
        protected string server;
        protected readonly List<string> logged = new List<string>();

        [SetUp]
        public void StartOnline()
        {
            System.Threading.Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
            server = "http://127.0.0.1:" + HttpProbe.StartHttpServer();
            FacebookGraphClient client = FacebookGraphClient.instance;
            client.baseUrl = server + "/gph/";
            client.accessToken = "T";
            client.appAccessToken = null;
            client.debugRequests = false;
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            ServicePluginProbe.ScriptSocialSession("T", "[\"publish_actions\"]");
            FacebookControl.Reset();
            FacebookControl.applicationId = "APP";
            FacebookControl.applicationSecret = "";
            GameCenterControl.Reset();
            GameCenterControl.osMajorVersion = () => 6;
            GameCenterReporter.Reset();
            logged.Clear();
            Listen();
        }

        // Log recorders of the helpers unregister every callback: a fixture listens again after them.
        protected void Listen()
        {
            Application.RegisterLogCallback((condition, stack, type) => logged.Add(condition));
        }

        [TearDown]
        public void StopOnline()
        {
            Application.RegisterLogCallback(null);
            HttpProbe.StopHttpServer();
            FacebookGraphClient.instance.baseUrl = FacebookGraphSettings.graphBase;
            FacebookGraphClient.instance.appAccessToken = null;
            FacebookControl.Reset();
            GameCenterControl.Reset();
            GameCenterControl.osMajorVersion = () => DeviceHelper.GetOSVersion().major;
            GameCenterReporter.Reset();
            ServicePluginProbe.SetJournalEnabled(false);
            ServicePluginProbe.Reset();
        }

        protected static void Graph(string path, string body) { HttpProbe.SetHttpPathAnswer("/gph/" + path, 200, body); }

        protected static int Requests(string path)
        {
            int n = 0;
            for (int i = 0; i < HttpProbe.HttpRequestCount(); ++i)
                if (RequestLine(i).StartsWith(path, StringComparison.Ordinal))
                    ++n;
            return n;
        }

        // "GET /gph/me?..." of request `index`.
        protected static string RequestLine(int index)
        {
            string raw = Encoding.UTF8.GetString(HttpProbe.HttpRequestBytes(index));
            string line = raw.Substring(0, raw.IndexOf("\r\n", StringComparison.Ordinal));
            return line.Substring(0, line.LastIndexOf(' '));
        }

        protected static string RequestBody(int index) { return Encoding.UTF8.GetString(HttpProbe.HttpRequestBody(index)); }

        protected static void Pump(Func<bool> condition)
        {
            DateTime start = DateTime.UtcNow;
            while (!condition())
            {
                if ((DateTime.UtcNow - start).TotalSeconds > 10)
                    Assert.Fail("timed out waiting for the services");
                Frames(1);
                HttpProbe.TurnRunLoop(0.003);
            }
        }

        protected static void Pump(int frames)
        {
            for (int i = 0; i < frames; ++i)
            {
                Frames(1);
                HttpProbe.TurnRunLoop(0.003);
            }
        }

        protected static string[] Journal() { return ServicePluginProbe.Journal(); }
        protected static int JournalCount(string prefix) { return Journal().Count(l => l.StartsWith(prefix, StringComparison.Ordinal)); }

        protected const string Me = "{\"id\":\"42\",\"name\":\"Me\",\"scores\":{\"data\":[{\"score\":300,\"application\":{\"id\":\"app\"}}]}}";

        protected static string FriendJson(int i, bool installed, int score)
        {
            return "{\"id\":\"f" + i + "\",\"name\":\"F" + i + "\",\"installed\":" + (installed ? "true" : "false")
                + ",\"picture\":{\"data\":{\"url\":\"" + "http://127.0.0.1/p" + i + ".png\",\"is_silhouette\":false}}"
                + ",\"scores\":{\"data\":[{\"score\":" + score + ",\"application\":{\"id\":\"APP\"}}]}}";
        }

        protected static string Friends(IEnumerable<string> entries) { return "{\"data\":[" + string.Join(",", entries.ToArray()) + "]}"; }

        protected sealed class FriendsHeard
        {
            public int calls;
            public Friend[] playing, others;
            public void Take(Friend[] p, Friend[] o) { ++calls; playing = p; others = o; }
        }
    }

    [TestFixture]
    public class SocialNetworkTests : OnlineFixture
    {
        [TestCase(120, 100, 0)]
        [TestCase(30, 30, 70)]
        public void AnAnswerKeepsAtMostAHundredFriendsThosePlayingFirstInListOrder(int installed, int playing, int others)
        {
            Graph("me", Me);
            Graph("me/friends", Friends(Enumerable.Range(0, 150).Select(i => FriendJson(i, i % 5 < installed * 5 / 150, i))));
            FriendsHeard heard = new FriendsHeard();
            FacebookControl.RequestFriends(false, heard.Take);
            Pump(() => heard.calls > 0);
            Assert.AreEqual(playing, heard.playing.Length);
            Assert.AreEqual(others, heard.others.Length);
            Assert.IsTrue(heard.playing.All(f => f.installed && f.source == Friend.SocialNetwork));
            int[] order = heard.playing.Select(f => int.Parse(f.id.Substring(1))).ToArray();
            CollectionAssert.AreEqual(order.OrderBy(i => i).ToArray(), order, "list order");
            Assert.AreEqual(int.Parse(heard.playing[0].id.Substring(1)), heard.playing[0].score, "the score of this application");
        }

        [Test]
        public void ASecondCallerQueuesBehindTheRequestAndCachedListsAnswerAtOnce()
        {
            Graph("me", Me);
            Graph("me/friends", Friends(new[] { FriendJson(1, true, 5), FriendJson(2, false, 0) }));
            FriendsHeard first = new FriendsHeard(), second = new FriendsHeard(), third = new FriendsHeard();
            FacebookControl.RequestFriends(false, first.Take);
            FacebookControl.RequestFriends(true, second.Take);
            Pump(() => first.calls > 0);
            Assert.AreEqual(1, second.calls);
            Assert.AreSame(first.playing, second.playing);
            Assert.AreSame(first.others, second.others);
            Assert.AreEqual(1, Requests("GET /gph/me/friends"), "one request served both");
            FacebookControl.RequestFriends(false, third.Take);
            Assert.AreEqual(1, third.calls, "answered synchronously from the cache");
            Assert.AreSame(first.playing, third.playing);
            Assert.AreEqual(0, FacebookControl.PendingFriendsCallbacks);
        }

        [Test]
        public void HostileEntriesAreSkippedOrReadAsNothing()
        {
            Graph("me", Me);
            Graph("me/friends", "{\"data\":[7,\"x\",null,{\"id\":\"n\"},{\"name\":5}," +
                "{\"name\":\"Sil\",\"installed\":true,\"picture\":{\"data\":{\"url\":\"http://x/s.png\",\"is_silhouette\":true}}," +
                "\"scores\":{\"data\":[{\"score\":\"many\",\"application\":{\"id\":\"app\"}}]}}," +
                "{\"name\":\"Str\",\"id\":3,\"picture\":\"http://x/p.png\",\"scores\":[1]}]}");
            FriendsHeard heard = new FriendsHeard();
            FacebookControl.RequestFriends(false, heard.Take);
            Pump(() => heard.calls > 0);
            Assert.AreEqual(1, heard.playing.Length);
            Friend sil = heard.playing[0];
            Assert.AreEqual("", sil.pictureUrl, "a silhouette gives no address");
            Assert.AreEqual(0, sil.score, "a score text that does not parse");
            Assert.AreEqual(1, heard.others.Length);
            Friend str = heard.others[0];
            Assert.AreEqual("http://x/p.png", str.pictureUrl);
            Assert.AreEqual("", str.id, "an id that is no text");
            Assert.AreEqual(0, str.score);
        }

        [Test]
        public void ScoresArePublishedOnlyWhenTheyBeatTheKnownOne()
        {
            Graph("me", Me);
            FacebookGraphClient.instance.appAccessToken = "APPTOKEN";
            Graph("42/scores", "true");
            List<bool> done = new List<bool>();
            FacebookControl.SubmitScore(200, done.Add);
            Pump(() => FacebookControl.CurrentUser != null);
            Pump(10);
            Assert.AreEqual(0, Requests("POST"), "300 is known: 200 is not published");
            Assert.AreEqual(0, done.Count, "and nothing is reported");
            FacebookControl.SubmitScore(500, done.Add);
            Assert.AreEqual(500, FacebookControl.CurrentUser.score, "raised before the post");
            Pump(() => done.Count > 0);
            CollectionAssert.AreEqual(new[] { true }, done);
            int post = Enumerable.Range(0, HttpProbe.HttpRequestCount()).First(i => RequestLine(i).StartsWith("POST", StringComparison.Ordinal));
            Assert.AreEqual("POST /gph/42/scores", RequestLine(post));
            StringAssert.Contains("score=500", RequestBody(post));
            StringAssert.Contains("access_token=APPTOKEN", RequestBody(post));
        }

        [Test]
        public void WithoutASecretNoTokenIsAskedForAndThePublicationFails()
        {
            Graph("me", Me);
            List<bool> done = new List<bool>();
            FacebookControl.SubmitScore(900, done.Add);
            Pump(() => done.Count > 0);
            CollectionAssert.AreEqual(new[] { false }, done);
            Assert.AreEqual(0, Requests("POST"), "no token request, no post");
            Assert.IsTrue(logged.Any(l => l.Contains("no application secret")));
        }

        [Test]
        public void ARefusedTokenEndsThePublicationAfterOneRequest()
        {
            Graph("me", Me);
            FacebookControl.applicationSecret = "S";
            HttpProbe.SetHttpPathAnswer("/gph/oauth/access_token", 400, "no");
            List<bool> done = new List<bool>();
            FacebookControl.SubmitScore(900, done.Add);
            Pump(() => done.Count > 0);
            Pump(20);
            CollectionAssert.AreEqual(new[] { false }, done);
            Assert.AreEqual(1, Requests("POST /gph/oauth/access_token"));
            Assert.IsFalse(RequestLine(0).Contains("S"), "the secret travels in the body only");
        }

        [Test]
        public void AFailedPublicationOffersTheConnectPopupOnce()
        {
            Graph("me", Me);
            FacebookGraphClient.instance.appAccessToken = "APPTOKEN";
            HttpProbe.SetHttpPathAnswer("/gph/42/scores", 500, "{}");
            FacebookControl.SubmitScore(400, null);
            Pump(() => Requests("POST /gph/42/scores") > 0);
            Pump(() => PopupQueue.Count > 0);
            Assert.IsFalse(FacebookControl.ConnectPromptArmed);
            FacebookControl.SubmitScore(450, null);
            Pump(() => logged.Count(l => l.Contains("request failed")) >= 2);
            Pump(2);
            Assert.AreEqual(1, PopupQueue.Count, "offered once");
        }

        [TestCase(460, true, 1)]
        [TestCase(463, false, 1)]
        [TestCase(999, false, 0)]
        public void ASessionErrorReauthorizesDirectlyOrThroughThePopup(int subcode, bool popup, int reauthorizations)
        {
            Graph("me", "{\"error\":{\"code\":190,\"error_subcode\":" + subcode + "}}");
            FacebookControl.WithCurrentUser(false, me => Assert.Fail("no record"));
            Pump(() => logged.Any(l => l.Contains("graph error 190, subcode " + subcode)));
            Pump(2);
            Assert.AreEqual(popup ? 1 : 0, PopupQueue.Count);
            if (popup)
            {
                Assert.AreEqual(0, JournalCount("_facebookReauthorizeWithReadPermissions"), "only the confirm reauthorizes");
                Settle();
                Tap(Shown(PopupKind.Picture), false);
                Settle();
            }
            Assert.AreEqual(reauthorizations, JournalCount("_facebookReauthorizeWithReadPermissions"));
        }

        [Test]
        public void ARateLimitIsTriedThreeTimesWithGrowingWaitsThenTheCallersGetTheKnownLists()
        {
            Graph("me", Me);
            Graph("me/friends", "{\"error\":{\"code\":17}}");
            FriendsHeard heard = new FriendsHeard();
            FacebookControl.RequestFriends(false, heard.Take);
            List<float> arrivals = new List<float>();
            Pump(() =>
            {
                if (Requests("GET /gph/me/friends") > arrivals.Count)
                    arrivals.Add(Time.time);
                return heard.calls > 0;
            });
            Assert.AreEqual(4, arrivals.Count, "three retries");
            float[] gaps = { arrivals[1] - arrivals[0], arrivals[2] - arrivals[1], arrivals[3] - arrivals[2] };
            Assert.GreaterOrEqual(gaps[0], 1.0f - Frame, "the first retry after a second");
            Assert.GreaterOrEqual(gaps[1], 2.0f - Frame, "then two");
            Assert.GreaterOrEqual(gaps[2], 4.0f - Frame, "then four");
            Assert.AreEqual(0, heard.playing.Length);
            Assert.AreEqual(0, FacebookControl.PendingFriendsCallbacks);
        }

        [Test]
        public void AFailedFriendsRequestStillAnswersItsCallers()
        {
            Graph("me", Me);
            HttpProbe.SetHttpPathAnswer("/gph/me/friends", 500, "broken");
            FriendsHeard heard = new FriendsHeard();
            FacebookControl.RequestFriends(false, heard.Take);
            Pump(() => heard.calls > 0);
            Assert.AreEqual(0, heard.playing.Length + heard.others.Length);
            Assert.IsTrue(logged.Any(l => l.Contains("request failed")));
        }

        [Test]
        public void AnErrorCodeThatIsNoIntegerCountsAsNone()
        {
            FacebookControl.ErrorOutcome outcome = FacebookControl.HandleError(null,
                new Dictionary<string, object> { { "error", new Dictionary<string, object> { { "code", "17" }, { "error_subcode", 1.5 } } } }, null, 0);
            Assert.AreEqual(FacebookControl.ErrorOutcome.None, outcome);
            Assert.IsTrue(logged.Any(l => l.Contains("graph error -1, subcode -1")));
        }

        [Test]
        public void LogoutClearsTheCachesRaisesTheStateAndArmsTheFirstView()
        {
            GameRoot.get_GameConfig().SetSocialFlag(false);
            List<FacebookControl.FacebookState> states = new List<FacebookControl.FacebookState>();
            Action<FacebookControl.FacebookState> heard = states.Add;
            FacebookControl.StateChanged += heard;
            try
            {
                FacebookControl.SetState(FacebookControl.FacebookState.LoggedIn);
                FacebookControl.Logout();
            }
            finally
            {
                FacebookControl.StateChanged -= heard;
            }
            CollectionAssert.AreEqual(new[] { FacebookControl.FacebookState.LoggedIn, FacebookControl.FacebookState.LoggedOut }, states);
            Assert.IsTrue(GameRoot.get_GameConfig().GetSocialFlag());
            Assert.IsNull(FacebookControl.CurrentUser);
            Assert.AreEqual(1, JournalCount("_facebookLogout"));
        }

        [Test]
        public void APictureAddressThatIsNoImageGivesNoPicture()
        {
            HttpProbe.SetHttpPathAnswer("/pictures/p1.png", 200, "<html>not an image</html>");
            Friend friend = new Friend { name = "F", pictureUrl = server + "/pictures/p1.png" };
            List<Texture2D> arrived = new List<Texture2D>();
            friend.AddPictureLoaded(arrived.Add);
            friend.LoadPicture();
            Pump(() => arrived.Count > 0);
            Assert.IsNull(arrived[0]);
            Assert.IsNull(friend.picture);
            Friend none = new Friend { name = "N" };
            none.AddPictureLoaded(arrived.Add);
            none.LoadPicture();
            Pump(() => arrived.Count > 1);
            Assert.AreEqual(1, HttpProbe.HttpRequestCount(), "an empty address is not requested");
        }

        [Test]
        public void AFreshLoginIsSignedInOnlyOnceThePublishPermissionIsGranted()
        {
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            ServicePluginProbe.ScriptSocialLogin("T2", "[\"basic_info\"]");
            ServicePluginProbe.ScriptSocialReauthorization(true);
            Graph("me", Me);
            FacebookControl.Init();
            Assert.AreEqual(FacebookControl.FacebookState.LoggedOut, FacebookControl.State);
            List<FacebookControl.FacebookState> states = new List<FacebookControl.FacebookState>();
            Action<FacebookControl.FacebookState> heard = states.Add;
            FacebookControl.StateChanged += heard;
            try
            {
                FacebookControl.Login();
                Pump(() => FacebookControl.State == FacebookControl.FacebookState.LoggedIn);
            }
            finally
            {
                FacebookControl.StateChanged -= heard;
            }
            CollectionAssert.AreEqual(new[] { FacebookControl.FacebookState.LoggedIn }, states);
            Assert.AreEqual(1, JournalCount("_facebookReauthorizeWithPublishPermissions(\"publish_actions\", i20)"));
            Pump(() => FacebookControl.CurrentUser != null);
            Assert.AreEqual("42", FacebookControl.CurrentUser.id, "the own record is asked for when the session opens");
        }

        [Test]
        public void TheRootResetsTheLoginBehaviourOnResume()
        {
            GameRoot.get_GameFlow();
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
            GameRoot.Instance.SendMessage("OnApplicationPause", false);
            CollectionAssert.Contains(Journal(), "_facebookSetSessionLoginBehavior(i3)");
        }

        [Test]
        public void InvitingAFriendAddressesTheRequestDialogToIt()
        {
            FacebookControl.InviteFriend(new Friend { id = "f7", name = "Seven" });
            string dialog = Journal().Single(l => l.StartsWith("_facebookShowDialog", StringComparison.Ordinal));
            StringAssert.Contains("apprequests", dialog);
            StringAssert.Contains("f7", dialog);
        }
    }

    [TestFixture]
    public class GameServiceTests : OnlineFixture
    {
        const string Manager = "GameCenterManager";

        protected void SignIn()
        {
            ServicePluginProbe.ScriptAuthenticatedGameService("Me", "G:1");
            GameCenterControl.Init();
            Assert.AreEqual(GameCenterControl.GameCenterState.Authenticated, GameCenterControl.State);
        }

        [Test]
        public void AReportedScoreGoesOutWhileTheLocalRecordKeepsTheBetterOne()
        {
            SignIn();
            GameCenterControl.GetLocalPlayer().score = 900;
            GameCenterControl.ReportScore(700, "board");
            Assert.AreEqual(900, GameCenterControl.GetLocalPlayer().score);
            CollectionAssert.Contains(Journal(), "_gameCenterReportScore(l700, u0, \"board\")");
            GameCenterControl.ReportScore(950, "board");
            Assert.AreEqual(950, GameCenterControl.GetLocalPlayer().score);
        }

        [Test]
        public void CancelledSignInsCountUpToThree()
        {
            SignIn();
            ServicePluginProbe.Reset();
            for (int i = 0; i < 4; ++i)
                ServicePluginProbe.InjectMessage(Manager, "playerAuthenticationFailed", "The user Cancelled the sign-in");
            ServicePluginProbe.InjectMessage(Manager, "playerAuthenticationFailed", "network down");
            Frames(1);
            Assert.AreEqual(GameCenterControl.GameCenterState.NotAuthenticated, GameCenterControl.State);
            Assert.AreEqual(3, GameCenterControl.AuthAttempts);
            Assert.AreEqual(3, GameRoot.get_GameConfig().GetGameServiceValue());
        }

        [Test]
        public void FriendsAndScoresAreMatchedIgnoringCaseAndPhotosAreRemembered()
        {
            SignIn();
            ServicePluginProbe.InjectMessage(Manager, "loadProfilePhotoDidLoad", "/docs/G2.png");
            ServicePluginProbe.InjectMessage(Manager, "loadProfilePhotoDidLoad", "/docs/noextension");
            ServicePluginProbe.InjectMessage(Manager, "loadProfilePhotoDidLoad", "/docs/");
            Frames(1);
            Assert.AreEqual("file:///docs/G2.png", GameCenterControl.PhotoUrls["G2"]);
            Assert.AreEqual("file:///docs/noextension", GameCenterControl.PhotoUrls["noextension"]);
            Assert.AreEqual(2, GameCenterControl.PhotoUrls.Count, "an empty identifier is ignored");
            List<Friend[]> friends = new List<Friend[]>();
            GameCenterControl.RequestFriends(friends.Add);
            GameCenterControl.RequestFriends(friends.Add);
            Assert.AreEqual(1, JournalCount("_gameCenterRetrieveFriends"), "the second only queues");
            Pump(() => friends.Count == 2);
            Assert.AreSame(friends[0], friends[1], "one answer for both");
            ServicePluginProbe.InjectMessage(Manager, "loadPlayerDataDidLoad",
                "[{\"playerId\":\"G2\",\"alias\":\"Two\"},{\"playerId\":\"G3\",\"alias\":\"Three\"}]");
            Pump(() => GameCenterControl.Friends != null && GameCenterControl.Friends.Length == 2);
            Friend[] loaded = GameCenterControl.Friends;
            Assert.AreEqual("file:///docs/G2.png", loaded[0].pictureUrl, "the photo remembered before the friends came");
            Assert.AreEqual(Friend.GameService, loaded[1].source);
            List<Friend[]> scores = new List<Friend[]>();
            GameCenterControl.RequestScores(scores.Add, "board");
            CollectionAssert.Contains(Journal(), "_gameCenterRetrieveScoresForLeaderboard(b1, i2, i1, i100, \"board\")");
            Pump(() => scores.Count > 0);
            Assert.AreSame(loaded, scores[0], "the scores reply hands on the whole friends array");
            ServicePluginProbe.InjectMessage(Manager, "retrieveScoresDidLoad",
                "[{\"playerId\":\"g3\",\"value\":350},{\"playerId\":\"G:1\",\"value\":400},{\"playerId\":\"stranger\",\"value\":9}]");
            Pump(() => loaded[1].installed);
            Assert.AreEqual(350, loaded[1].score);
            Assert.IsFalse(loaded[0].installed, "no score, not playing");
            Assert.AreEqual(400, GameCenterControl.GetLocalPlayer().score);
        }

        [Test]
        public void ALoadTheServiceNeverAnswersDeliversTheCacheAfterTenSeconds()
        {
            SignIn();
            List<Friend[]> friends = new List<Friend[]>();
            GameCenterControl.RequestFriends(friends.Add);
            GameCenterControl.Shutdown();
            Pump(15 * 9);
            Assert.AreEqual(0, friends.Count);
            Pump(15 * 2);
            Assert.AreEqual(1, friends.Count);
            Assert.IsNull(friends[0], "nothing was cached");
            Assert.AreEqual(0, GameCenterControl.PendingFriendsCallbacks);
        }

        [TestCase(5, 0)]
        [TestCase(6, 1)]
        public void AChallengeNeedsSystemSix(int major, int sent)
        {
            SignIn();
            GameCenterControl.osMajorVersion = () => major;
            GameCenterControl.IssueScoreChallenge(1234, "board", new[] { "G2" }, "beat me");
            Assert.AreEqual(sent, JournalCount("_gameCenterIssueScoreChallenge(l1234, l0, \"board\""));
        }

        [Test]
        public void TheReporterTruncatesScoresAndMapsPacksToTheirLeaderboards()
        {
            SignIn();
            GameCenterReporter.Init();
            Assert.AreEqual(1, GameCenterReporter.GetProvider());
            GameCenterReporter.ReportScore("board", 1234.9f);
            CollectionAssert.Contains(Journal(), "_gameCenterReportScore(l1234, u0, \"board\")");
            string[] ids = Enumerable.Range(4, 5).Select(kind => GameCenterReporter.GetLeaderboardId(new LevelPack { packKind = kind })).ToArray();
            Assert.AreEqual(GameCenterReporter.IdPrefix + "pack4", ids[0]);
            Assert.AreEqual(GameCenterReporter.IdPrefix + "pack5", ids[1]);
            Assert.AreEqual(GameCenterReporter.IdPrefix + "pack6", ids[2]);
            Assert.AreEqual("", ids[3], "kind 7 has none");
            Assert.AreEqual(GameCenterReporter.Type8Leaderboard, ids[4]);
            Assert.AreEqual("", GameCenterReporter.GetLeaderboardId(null));
        }

        [Test]
        public void AfterThreeAttemptsTheReporterShowsThePromptWithOneMoreSignIn()
        {
            GameRoot.get_GameConfig().SetGameServiceValue(3);
            GameCenterReporter.Init();
            Assert.AreEqual(3, GameCenterReporter.SignInAttempts);
            GameCenterReporter.PromptSignIn();
            Assert.AreEqual(0, JournalCount("_gameCenterAuthenticateLocalPlayer"), "no automatic sign-in without the service");
            Pump(2);
            Assert.AreEqual(1, PopupQueue.Count, "the prompt");
            GameRoot.get_GameConfig().SetGameServiceValue(1);
            GameCenterReporter.Reset();
            GameCenterReporter.Init();
            GameCenterReporter.PromptSignIn();
            Assert.AreEqual(1, JournalCount("_gameCenterAuthenticateLocalPlayer"), "under three, a sign-in is asked for");
            GameRoot.get_GameConfig().SetGameServiceValue(0);
        }

        [Test]
        public void AchievementsArePercentagesAndCompletedOnesAreSentUntilConfirmed()
        {
            GameObject holder = new GameObject("Achievements");
            made.Add(holder);
            using (new LogRecorder())
                holder.AddComponent<AchievementManager>();
            AchievementManager manager = AchievementManager.instance;
            manager.crushedGroceries.progress = 40;
            manager.fullBag.progress = 1;
            SignIn();
            GameCenterReporter.Init();
            Dictionary<string, float> map = GameCenterReporter.GetProgressMap(manager);
            Assert.AreEqual(40f, map[manager.crushedGroceries.GetServiceId()], 1e-3f);
            Assert.AreEqual(100f, map[manager.fullBag.GetServiceId()]);
            Assert.IsFalse(map.ContainsKey(manager.everyType.GetServiceId()), "one step, incomplete");
            string full = manager.fullBag.GetServiceId();
            ServicePluginProbe.InjectMessage(Manager, "achievementsDidLoad", "[]");
            Frames(1);
            Assert.AreEqual(1, JournalCount("_gameCenterReportAchievement(\"" + full + "\", f100"));
            ServicePluginProbe.InjectMessage(Manager, "achievementsDidLoad", "[{\"identifier\":\"" + full + "\",\"completed\":true}]");
            Frames(1);
            Assert.AreEqual(1, JournalCount("_gameCenterReportAchievement(\"" + full + "\", f100"), "confirmed: not sent again");
            Assert.AreEqual(2, JournalCount("_gameCenterReportAchievement(\"" + manager.crushedGroceries.GetServiceId() + "\", f40"));
        }
    }

    [TestFixture]
    public class NativeBridgeTests : OnlineFixture
    {
        [Test]
        public void ASecondReceiverRemovesItselfAndMessagesWithoutHandlersAreDropped()
        {
            NativeCallbackReceiver first = NativeCallbackReceiver.Instance;
            GameObject a = null;
            if (first == null)
            {
                a = new GameObject("ReceiverA");
                first = a.AddComponent<NativeCallbackReceiver>();
            }
            GameObject b = new GameObject("ReceiverB");
            made.Add(b);
            b.AddComponent<NativeCallbackReceiver>();
            Frames(1);
            Assert.IsTrue(b == null, "the newcomer's object is destroyed");
            Assert.AreSame(first, NativeCallbackReceiver.Instance);
            Assert.DoesNotThrow(() => first.OnMessageC("dropped"));
            List<string> heard = new List<string>();
            Action<string> listen = heard.Add;
            NativeCallbackReceiver.EventC += listen;
            first.OnMessageC("kept");
            NativeCallbackReceiver.EventC -= listen;
            CollectionAssert.AreEqual(new[] { "kept" }, heard);
        }

        [Test]
        public void ForwardingToAMissingObjectLogsAndSendsNothing()
        {
            NativeCallbackReceiver receiver = NativeCallbackReceiver.Instance;
            if (receiver == null)
                receiver = new GameObject("Receiver").AddComponent<NativeCallbackReceiver>();
            receiver.SetForward("NoSuchObject", "Go");
            receiver.Forward();
            Assert.IsTrue(logged.Any(l => l == NativeBridge.LogPrefix + "No object named NoSuchObject to forward to"));
            Assert.IsFalse(NativeBridge.IsAlternateStoreBuild());
        }
    }
}
