using System;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngine.SocialPlatforms;
using OrvelEngine.SocialPlatforms.GameCenter;

namespace OrvelEngineTests
{
    // The social records and the platform's entry points that convert and store what the bridge
    // delivers, called as the bridge calls them (by name).
    [TestFixture]
    public class SocialRecordTests : InvariantCultureFixture
    {
        internal static object Entry(string name, params object[] arguments)
        {
            MethodInfo method = typeof(GameCenterPlatform).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
            Assert.IsNotNull(method, name);
            return method.Invoke(null, arguments);
        }

        internal static T Static<T>(string field)
        {
            return (T)typeof(GameCenterPlatform).GetField(field, BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
        }

        internal static void SetStatic(string field, object value)
        {
            typeof(GameCenterPlatform).GetField(field, BindingFlags.NonPublic | BindingFlags.Static).SetValue(null, value);
        }

        [TestCase(0, -1, 4294967295L)]
        [TestCase(1, 0, 4294967296L)]
        [TestCase(-1, -1, -1L)]
        [TestCase(2, 5, 8589934597L)]
        [TestCase(-2147483648, 0, long.MinValue)]
        public void ScoreJoinsTheHalvesWithTheLowHalfUnsigned(int high, int low, long expected)
        {
            GcScoreData data = new GcScoreData { category = "board", valueHigh = high, valueLow = low, date = 90061, formattedValue = "f", playerID = "p", rank = 4 };
            Score score = data.ToScore();
            Assert.AreEqual(expected, score.value);
            Assert.AreEqual(new DateTime(1970, 1, 2, 1, 1, 1), score.date);
            Assert.AreEqual("board", score.leaderboardID);
            Assert.AreEqual("p", score.userID);
            Assert.AreEqual(4, score.rank);
        }

        [Test]
        public void AchievementDatesCountFrom1970AndFlagsAreNonZero()
        {
            Achievement epoch = new GcAchievementData { identifier = "a", percentCompleted = 12.5, completed = 0, hidden = 7, lastReportedDate = 0 }.ToAchievement();
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 0, 0), epoch.lastReportedDate);
            Assert.IsFalse(epoch.completed);
            Assert.IsTrue(epoch.hidden);
            Assert.AreEqual(12.5, epoch.percentCompleted);
            Assert.AreEqual(new DateTime(2001, 9, 9, 1, 46, 40), new GcAchievementData { lastReportedDate = 1000000000 }.ToAchievement().lastReportedDate);
        }

        [TestCase(0, false)]
        [TestCase(1, true)]
        [TestCase(2, false)]
        [TestCase(-1, false)]
        public void OnlyOneMakesAFriend(int flag, bool friend)
        {
            UserProfile profile = new GcUserProfileData { userName = "n", userID = "i", isFriend = flag }.ToUserProfile();
            Assert.AreEqual(friend, profile.isFriend);
            Assert.AreEqual(UserState.Offline, profile.state);
        }

        [Test]
        public void ProfileArraysKeepARightSizedArrayAndRefuseBadIndexes()
        {
            Entry("ClearFriends", 2);
            UserProfile[] cache = Static<UserProfile[]>("friendCache");
            Assert.AreEqual(2, cache.Length);
            Entry("SetFriends", new GcUserProfileData { userName = "Ann", userID = "A:1", isFriend = 1 }, 1);
            Entry("ClearFriends", 2);
            Assert.AreSame(cache, Static<UserProfile[]>("friendCache"));
            Assert.AreEqual("Ann", cache[1].userName);

            using (LogRecorder log = new LogRecorder())
            {
                Texture2D texture = new Texture2D(4, 4);
                Entry("SetFriendImage", texture, 5);
                Entry("SetFriendImage", texture, -1);
                Entry("SetFriends", new GcUserProfileData { userName = "Out" }, 2);
                Assert.AreEqual(5, log.Entries.Count);
                Assert.AreEqual(39, log.Entries[0].condition.Length);
                Assert.AreEqual(44, log.Entries[1].condition.Length);
                Assert.AreEqual(49, log.Entries[4].condition.Length);
                Entry("SetFriendImage", texture, 1);
                Assert.AreSame(texture, cache[1].image);
            }
            Entry("ClearFriends", 3);
            Assert.AreEqual(3, Static<UserProfile[]>("friendCache").Length);
            Assert.IsNull(Static<UserProfile[]>("friendCache")[1]);
        }

        [Test]
        public void DescriptionCacheOfTheSameLengthIsKept()
        {
            Entry("ClearAchievementDescriptions", 2);
            AchievementDescription[] cache = Static<AchievementDescription[]>("achievementDescriptionCache");
            Entry("SetAchievementDescription", new GcAchievementDescriptionData { identifier = "first", title = "T", hidden = 3, points = 20 }, 0);
            Entry("ClearAchievementDescriptions", 2);
            Assert.AreSame(cache, Static<AchievementDescription[]>("achievementDescriptionCache"));
            Assert.AreEqual("first", cache[0].id);
            Assert.IsTrue(cache[0].hidden);
            Assert.AreEqual(20, cache[0].points);
            using (LogRecorder log = new LogRecorder())
            {
                Entry("SetAchievementDescriptionImage", new Texture2D(2, 2), 2);
                Assert.AreEqual(1, log.Entries.Count);
                Assert.AreEqual(63, log.Entries[0].condition.Length);
            }
            Entry("ClearAchievementDescriptions", 1);
            Assert.AreEqual(1, Static<AchievementDescription[]>("achievementDescriptionCache").Length);
        }

        [Test]
        public void AnswersGoToTheLatestCallbackAndArraysAreConverted()
        {
            IAchievement[] received = null;
            SetStatic("achievementsCallback", (Action<IAchievement[]>)(list => received = list));
            Entry("AchievementCallbackWrapper", (object)new[] {
                new GcAchievementData { identifier = "x", percentCompleted = 100, completed = 1, lastReportedDate = 60 },
                new GcAchievementData { identifier = "y", percentCompleted = 5 } });
            Assert.AreEqual(2, received.Length);
            Assert.IsTrue(received[0].completed);
            Assert.AreEqual(new DateTime(1970, 1, 1, 0, 1, 0), received[0].lastReportedDate);
            Assert.AreEqual("y", received[1].id);

            IScore[] scores = null;
            SetStatic("scoresCallback", (Action<IScore[]>)(list => scores = list));
            Entry("ScoreLoaderCallbackWrapper", (object)new[] { new GcScoreData { category = "c", valueLow = 7, rank = 1 } });
            Assert.AreEqual(7L, scores[0].value);

            bool? progress = null;
            SetStatic("progressCallback", (Action<bool>)(ok => progress = ok));
            Entry("ProgressCallbackWrapper", true);
            Assert.AreEqual(true, progress);
        }

        [Test]
        public void NewRecordsCarryTheirDefaults()
        {
            Leaderboard board = new Leaderboard();
            Assert.AreEqual(1, board.range.from);
            Assert.AreEqual(10, board.range.count);
            Assert.AreEqual(UserScope.Global, board.userScope);
            Assert.AreEqual(TimeScope.AllTime, board.timeScope);
            Assert.AreEqual(7, board.id.Length);
            Assert.AreEqual(0, board.scores.Length);
            Assert.AreEqual(0L, board.localUserScore.value);

            UserProfile profile = new UserProfile();
            Assert.AreEqual(13, profile.userName.Length);
            Assert.AreEqual(1, profile.id.Length);
            Assert.AreEqual(32, profile.image.width);

            Achievement achievement = new Achievement();
            Assert.AreEqual(7, achievement.id.Length);
            Assert.AreEqual(DateTime.MinValue, achievement.lastReportedDate);
            Assert.AreEqual(profile.id + " - " + profile.userName + " - False - Offline", profile.ToString());

            GameCenterPlatform platform = new GameCenterPlatform();
            Assert.IsInstanceOf<Achievement>(platform.CreateAchievement());
            Assert.IsInstanceOf<Leaderboard>(platform.CreateLeaderboard());
        }
    }
}
