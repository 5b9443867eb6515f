using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngine.SocialPlatforms;
using OrvelEngine.SocialPlatforms.GameCenter;

namespace OrvelEngineTests
{
    // The platform API over the native bridge and the service's stand-in, with answers that come
    // from the service's worker thread and reach scripts through the frame loop.
    [TestFixture]
    public class GameCenterBridgeTests : InvariantCultureFixture
    {
        GameCenterPlatform m_Platform;

        [SetUp]
        public void FreshService()
        {
            GameCenterProbe.Reset("6.1");
            SocialRecordTests.SetStatic("localUserInstance", null);
            SocialRecordTests.SetStatic("authenticateCallback", null);
            m_Platform = new GameCenterPlatform();
        }

        [TearDown]
        public void RestoreService()
        {
            GameCenterProbe.Restore();
            SocialRecordTests.SetStatic("localUserInstance", null);
        }

        // One frame after the service's worker has run everything queued so far.
        static void Frame()
        {
            GameCenterProbe.WaitUntilIdle();
            EngineProbe.RunFrames(1, 0.02f);
        }

        static void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                Frame();
        }

        static List<string> Calls() { return GameCenterProbe.Calls().ToList(); }

        void SignInAndAuthenticate()
        {
            GameCenterProbe.SignIn("Ann", "G:1", false, 8, 8);
            bool? answer = null;
            m_Platform.Authenticate(m_Platform.localUser, ok => answer = ok);
            Assert.AreEqual(true, answer, "a signed-in player answers at once");
        }

        [Test]
        public void BelowTheFirstSupportedSystemAuthenticationFailsAtOnceWithOneWarning()
        {
            GameCenterProbe.Reset("4.0");
            GameCenterProbe.SignIn("Ann", "G:1", false, 8, 8);
            bool? answer = null;
            m_Platform.Authenticate(m_Platform.localUser, ok => answer = ok);
            Assert.AreEqual(false, answer);
            m_Platform.Authenticate(m_Platform.localUser, ok => answer = ok);
            Assert.IsFalse(m_Platform.localUser.authenticated);
            string warning = "Warning, GameCenter is not supported on this device\n";
            Assert.AreEqual(1, GameCenterProbe.Console().Count(line => line == warning));
            Assert.AreEqual(0, GameCenterProbe.Journal().Length, "the service is never asked");
        }

        [Test]
        public void SignInAnswersInALaterFrameWithThePlayersValues()
        {
            GameCenterProbe.SignIn("Ann", "G:1", true, 8, 8);
            bool? answer = null;
            // Before the first answer the service says the player is signed in, so reading the
            // local user refreshes it; sign out for the round trip of a real sign-in.
            GameCenterProbe.Reset("6.1");
            m_Platform.Authenticate(m_Platform.localUser, ok => answer = ok);
            GameCenterProbe.SignIn("Ann", "G:1", true, 8, 8);
            // The frame that handles the sign-in asks for the photo; the answer comes with the
            // photo, at the earliest in the next frame (and at the latest in the one after it,
            // whichever frame's pass picks the photo up).
            Frames(1);
            Assert.IsNull(answer, "the answer waits for the photo");
            Assert.Contains("User authenticated (>iOS5)\n", GameCenterProbe.Console());
            Frames(2);
            Assert.AreEqual(true, answer);
            Assert.AreEqual(1, Calls().Count(call => call == "AuthenticateCallbackWrapper(1)"));
            ILocalUser user = m_Platform.localUser;
            Assert.IsTrue(user.authenticated);
            Assert.AreEqual("Ann", user.userName);
            Assert.AreEqual("G:1", user.id);
            Assert.IsTrue(((LocalUser)user).underage);
            Assert.AreEqual(8, ((LocalUser)user).image.width, "the photo's size");
        }

        [Test]
        public void FailedSignInAnswersFalseWithTheReason()
        {
            GameCenterProbe.SetAuthenticationError("Nobody is signed in");
            bool? answer = null;
            m_Platform.Authenticate(m_Platform.localUser, ok => answer = ok);
            Assert.IsNull(answer);
            Frames(3);
            Assert.AreEqual(false, answer);
            Assert.Contains("Failed to authenticate local user Nobody is signed in\n", GameCenterProbe.Console());
            Assert.Contains("AuthenticateCallbackWrapper(0)", Calls());
        }

        [Test]
        public void GuardedMembersAnswerAtOnceWhenNotAuthenticated()
        {
            bool? friends = null, progress = null, score = null, board = null;
            IUserProfile[] users = null;
            IAchievement[] achievements = null;
            IAchievementDescription[] descriptions = null;
            IScore[] scores = null;
            using (LogRecorder log = new LogRecorder())
            {
                m_Platform.LoadFriends(m_Platform.localUser, ok => friends = ok);
                m_Platform.LoadUsers(new[] { "x" }, list => users = list);
                m_Platform.LoadAchievements(list => achievements = list);
                m_Platform.LoadAchievementDescriptions(list => descriptions = list);
                m_Platform.ReportProgress("a", 10, ok => progress = ok);
                m_Platform.ReportScore(5, "b", ok => score = ok);
                m_Platform.LoadScores("b", list => scores = list);
                m_Platform.LoadScores(m_Platform.CreateLeaderboard(), ok => board = ok);
                Assert.AreEqual(7, log.Count("Must authenticate first"));
            }
            Assert.AreEqual(false, friends);
            Assert.Contains("Must authenticate first\n", GameCenterProbe.Console());
            Assert.AreEqual(false, progress);
            Assert.AreEqual(false, score);
            Assert.AreEqual(false, board);
            Assert.AreEqual(0, users.Length);
            Assert.AreEqual(0, achievements.Length);
            Assert.AreEqual(0, descriptions.Length);
            Assert.AreEqual(0, scores.Length);
            Assert.IsFalse(m_Platform.GetLoading(m_Platform.CreateLeaderboard()));
            Assert.IsNull(SocialRecordTests.Static<Action<bool>>("progressCallback"), "an answered guard stores nothing");
        }

        [Test]
        public void EmptyFriendListClearsAtOnceAndTriggersInALaterFrame()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetFriends(new string[0], false);
            bool? answer = null;
            m_Platform.LoadFriends(m_Platform.localUser, ok => answer = ok);
            int frames = 0;
            while (!Calls().Contains("ClearFriends(0)") && frames < 5)
            {
                Frame();
                ++frames;
            }
            Assert.Contains("ClearFriends(0)", Calls());
            Assert.IsNull(answer, "the trigger comes in a later frame than the clear");
            Frame();
            Assert.AreEqual(true, answer);
            Assert.AreEqual("TriggerFriendsCallbackWrapper(1)", Calls().Last());
        }

        [Test]
        public void FriendsWithPhotosArriveBeforeTheirTrigger()
        {
            SignInAndAuthenticate();
            GameCenterProbe.AddPlayer("Bob", "G:2", 4, 4);
            GameCenterProbe.AddPlayer("Cy", "G:3", 0, 0);
            GameCenterProbe.SetFriends(new[] { "G:2", "G:3" }, false);
            bool? answer = null;
            m_Platform.LoadFriends(m_Platform.localUser, ok => answer = ok);
            Frames(6);
            Assert.AreEqual(true, answer);
            List<string> calls = Calls();
            int trigger = calls.IndexOf("TriggerFriendsCallbackWrapper(1)");
            Assert.Greater(trigger, calls.IndexOf("SetFriendImage(0)"));
            Assert.Greater(trigger, calls.IndexOf("SetFriendImage(1)"));
            Assert.Greater(calls.IndexOf("SetFriendImage(0)"), calls.IndexOf("SetFriends(1)"));
            IUserProfile[] friends = ((LocalUser)m_Platform.localUser).friends;
            Assert.AreEqual(2, friends.Length);
            Assert.AreEqual("Bob", friends[0].userName);
            Assert.IsTrue(friends[0].isFriend);
            Assert.AreEqual(4, ((UserProfile)friends[0]).image.width);
            Assert.AreEqual(76, ((UserProfile)friends[1]).image.width, "no photo: the blank image");
            Assert.Contains("The user probably does not have a profile photo set up\n", GameCenterProbe.Console());
        }

        [Test]
        public void FailedFriendRequestStillTriggersWithOne()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetFriends(new[] { "G:2" }, true);
            bool? answer = null;
            m_Platform.LoadFriends(m_Platform.localUser, ok => answer = ok);
            Frames(3);
            Assert.AreEqual(true, answer);
            Assert.IsFalse(Calls().Any(call => call.StartsWith("ClearFriends")));
        }

        [Test]
        public void SecondLowerReportIsNotSentAndAnswersZero()
        {
            SignInAndAuthenticate();
            List<bool> answers = new List<bool>();
            m_Platform.ReportProgress("medal", 50, ok => answers.Add(ok));
            m_Platform.ReportProgress("medal", 40, ok => answers.Add(ok));
            Frames(6);
            CollectionAssert.AreEqual(new[] { "medal 50 banner 0" }, GameCenterProbe.ReportedAchievements());
            Assert.AreEqual(2, answers.Count);
            CollectionAssert.AreEquivalent(new[] { true, false }, answers);
            Assert.Contains("Already reported medal\n", GameCenterProbe.Console());
        }

        [Test]
        public void FailedCacheLoadAnswersZero()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetAchievements(new string[0], new double[0], true);
            bool? answer = null;
            m_Platform.ReportProgress("medal", 50, ok => answer = ok);
            Frames(3);
            Assert.AreEqual(false, answer);
            Assert.Contains("Failed to populate achievement cache\n", GameCenterProbe.Console());
            Assert.AreEqual(0, GameCenterProbe.ReportedAchievements().Length);
        }

        [Test]
        public void ThreeQueuedAnswersReachScriptsInThreeConsecutiveFrames()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetManualExecutor(true);
            List<string> order = new List<string>();
            // The progress report first loads the cache; once that work has run, its report waits
            // in the service together with the two below.
            m_Platform.ReportProgress("medal", 100, ok => order.Add("progress " + ok));
            GameCenterProbe.RunHandlers();
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(0, order.Count);
            m_Platform.ReportScore(10, "board", ok => order.Add("score " + ok));
            GameCenterPlatform.ResetAllAchievements(ok => order.Add("reset " + ok));
            GameCenterProbe.RunHandlers();
            int queued = GameCenterProbe.PendingAnswers();
            Assert.AreEqual(3, queued);
            int before = 0;
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(before + 1, order.Count);
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(before + 2, order.Count);
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(before + 3, order.Count);
            Assert.AreEqual(0, GameCenterProbe.PendingAnswers());
            CollectionAssert.AreEqual(new[] { "progress True", "score True", "reset True" }, order);
        }

        [Test]
        public void CategoryScoresAreTheAllTimeTopScore()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetBoard("board", "Best", 3, new[] { "G:1", "G:2", "G:3" }, new[] { 4294967296L + 5, 7L, 1L }, false);
            IScore[] scores = null;
            m_Platform.LoadScores("board", list => scores = list);
            Frames(2);
            Assert.IsNotNull(scores);
            Assert.AreEqual(1, scores.Length);
            Score top = (Score)scores[0];
            Assert.AreEqual(4294967301L, top.value);
            Assert.AreEqual(1, top.rank);
            Assert.AreEqual("G:1", top.userID);
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 16, 40), top.date);
            Assert.Contains("loadScores board 1 1 0 2", GameCenterProbe.Journal());
        }

        [Test]
        public void LeaderboardLoadFillsTheBoardBeforeItsCallback()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetBoard("board", "Best", 3, new[] { "G:2", "G:1", "G:3" }, new[] { 9L, 8L, 7L }, false);
            Leaderboard board = (Leaderboard)m_Platform.CreateLeaderboard();
            board.id = "board";
            board.range = new OrvelEngine.SocialPlatforms.Range(1, 2);
            board.timeScope = TimeScope.Week;
            bool? answer = null;
            int scoresAtAnswer = -1;
            m_Platform.LoadScores(board, ok => { answer = ok; scoresAtAnswer = board.scores.Length; });
            Assert.IsTrue(m_Platform.GetLoading(board) || GameCenterProbe.Journal().Contains("loadScores board 1 2 0 1"));
            Frames(3);
            Assert.AreEqual(true, answer);
            Assert.AreEqual(2, scoresAtAnswer);
            Assert.AreEqual("Best", board.title);
            Assert.AreEqual(3u, board.maxRange);
            Assert.AreEqual(8L, board.localUserScore.value);
            Assert.AreEqual(2, ((Score)board.localUserScore).rank);
            Assert.IsFalse(m_Platform.GetLoading(board));
        }

        [Test]
        public void FailedLeaderboardAnswersFalse()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetBoard("board", "Best", 3, new string[0], new long[0], true);
            Leaderboard board = (Leaderboard)m_Platform.CreateLeaderboard();
            board.id = "board";
            bool? answer = null;
            m_Platform.LoadScores(board, ok => answer = ok);
            Frames(3);
            Assert.AreEqual(false, answer);
        }

        [Test]
        public void UserFilterAsksRanksOneToTenGlobally()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetBoard("board", "Best", 3, new[] { "G:2", "G:1" }, new[] { 9L, 8L }, false);
            Leaderboard board = (Leaderboard)m_Platform.CreateLeaderboard();
            board.id = "board";
            board.range = new OrvelEngine.SocialPlatforms.Range(40, 3);
            board.userScope = UserScope.FriendsOnly;
            board.SetUserFilter(new[] { "G:2" });
            bool? answer = null;
            m_Platform.LoadScores(board, ok => answer = ok);
            Frames(3);
            Assert.AreEqual(true, answer);
            Assert.Contains("loadScores board 1 10 0 2 players 1", GameCenterProbe.Journal());
            Assert.AreEqual(1, board.scores.Length);
            Assert.AreEqual("G:2", ((Score)board.scores[0]).userID);
        }

        [Test]
        public void DisposeTwiceAndLoadingAfterDisposeDoNothing()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetBoard("board", "Best", 3, new[] { "G:1" }, new[] { 1L }, false);
            GameCenterProbe.SetManualExecutor(true);
            Leaderboard board = (Leaderboard)m_Platform.CreateLeaderboard();
            board.id = "board";
            m_Platform.LoadScores(board, ok => { });
            List<GcLeaderboard> requests = SocialRecordTests.Static<List<GcLeaderboard>>("leaderboardRequests");
            GcLeaderboard request = requests[requests.Count - 1];
            FieldInfo native = typeof(GcLeaderboard).GetField("nativeLeaderboard", BindingFlags.NonPublic | BindingFlags.Instance);
            Assert.AreNotEqual(IntPtr.Zero, (IntPtr)native.GetValue(request));
            Assert.IsTrue(m_Platform.GetLoading(board));
            request.Dispose();
            Assert.AreEqual(IntPtr.Zero, (IntPtr)native.GetValue(request));
            request.Dispose();
            Assert.IsFalse(m_Platform.GetLoading(board));
            // The answer of the disposed request finds nobody to fill.
            GameCenterProbe.RunHandlers();
            EngineProbe.RunFrames(2, 0.02f);
            Assert.AreEqual(0, board.scores.Length);
        }

        [Test]
        public void DescriptionsWithImagesThenTheTrigger()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetDescriptions(new[] { "d0", "d1", "d2" }, 6, 1, false);
            IAchievementDescription[] received = null;
            m_Platform.LoadAchievementDescriptions(list => received = list);
            Frames(4);
            Assert.AreEqual(3, received.Length);
            AchievementDescription second = (AchievementDescription)received[1];
            Assert.AreEqual("Title d1", second.title);
            Assert.IsTrue(second.hidden);
            Assert.AreEqual(20, second.points);
            Assert.IsNull(second.image);
            Assert.AreEqual(6, ((AchievementDescription)received[2]).image.width);
            Assert.Contains("Failed to load achievement image nr 1\n", GameCenterProbe.Console());
        }

        [Test]
        public void AchievementsLoadWithTheirDates()
        {
            SignInAndAuthenticate();
            GameCenterProbe.SetAchievements(new[] { "a", "b" }, new[] { 100.0, 30.0 }, false);
            IAchievement[] received = null;
            m_Platform.LoadAchievements(list => received = list);
            Frames(2);
            Assert.AreEqual(2, received.Length);
            Assert.IsTrue(received[0].completed);
            Assert.AreEqual(30.0, received[1].percentCompleted);
            Assert.AreEqual(new DateTime(1970, 1, 3, 0, 0, 0), received[1].lastReportedDate, "seconds truncated");
        }

        [Test]
        public void OtherPlayersAnswerWithTheUserCache()
        {
            SignInAndAuthenticate();
            GameCenterProbe.AddPlayer("Dee", "G:4", 3, 3);
            IUserProfile[] users = null;
            m_Platform.LoadUsers(new[] { "G:4" }, list => users = list);
            Frames(4);
            Assert.AreEqual(1, users.Length);
            Assert.AreEqual("Dee", users[0].userName);
            Assert.IsFalse(users[0].isFriend);
            Assert.Contains("TriggerUsersCallbackWrapper()", Calls());
        }

        [Test]
        public void ScreensArePresentedAndDismissedOnFinish()
        {
            m_Platform.ShowAchievementsUI();
            m_Platform.ShowLeaderboardUI();
            GameCenterPlatform.ShowSpecificLeaderboardUI("board", TimeScope.Week);
            CollectionAssert.AreEqual(new[] { "GKAchievementViewController presented", "GKLeaderboardViewController presented",
                "GKLeaderboardViewController presented board 1" }, GameCenterProbe.Screens());
            GameCenterProbe.FinishScreen(0);
            GameCenterProbe.FinishScreen(2);
            CollectionAssert.AreEqual(new[] { "GKAchievementViewController presented dismissed", "GKLeaderboardViewController presented",
                "GKLeaderboardViewController presented dismissed board 1" },
                GameCenterProbe.Screens());
        }
    }
}
