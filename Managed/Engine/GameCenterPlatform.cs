using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

// The game-service platform: requests go to the native bridge through internal calls, and the
// bridge answers by calling the static entry points below by name (the list and image entries
// on the thread that delivers them, the triggers one per frame from the frame loop).
namespace OrvelEngine.SocialPlatforms.GameCenter
{
    // The records the native bridge writes, field by field in this order.
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public UserProfile ToUserProfile()
        {
            return new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image);
        }

        public void StoreInto(UserProfile[] array, int number)
        {
            if (array != null && number >= 0 && number < array.Length)
                array[number] = ToUserProfile();
            else
                Debug.Log("Profile index out of range while storing the data");
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public AchievementDescription ToAchievementDescription()
        {
            return new AchievementDescription(identifier, title, image, achievedDescription, unachievedDescription, hidden != 0, points);
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;

        public Achievement ToAchievement()
        {
            return new Achievement(identifier, percentCompleted, completed != 0, hidden != 0, GameCenterPlatform.DateFromSeconds(lastReportedDate));
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        public Score ToScore()
        {
            long value = ((long)valueHigh << 32) + (long)(uint)valueLow;
            return new Score(category, value, playerID, GameCenterPlatform.DateFromSeconds(date), formattedValue, rank);
        }
    }

    // One leaderboard load of a script's board: the bridge's request and the board it fills.
    public sealed class GcLeaderboard
    {
        private IntPtr nativeLeaderboard;
        private Leaderboard genericLeaderboard;

        internal GcLeaderboard(Leaderboard board)
        {
            genericLeaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        internal bool Wraps(ILeaderboard board)
        {
            return ReferenceEquals(genericLeaderboard, board);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();

        // Entry points the bridge calls on the request of a finished load.
        private void SetScores(GcScoreData[] scoreDatas)
        {
            if (genericLeaderboard == null)
                return;
            Score[] scores = new Score[scoreDatas.Length];
            for (int i = 0; i < scoreDatas.Length; ++i)
                scores[i] = scoreDatas[i].ToScore();
            genericLeaderboard.SetScores(scores);
        }

        private void SetLocalScore(GcScoreData scoreData)
        {
            if (genericLeaderboard != null)
                genericLeaderboard.SetLocalUserScore(scoreData.ToScore());
        }

        private void SetMaxRange(uint maxRange)
        {
            if (genericLeaderboard != null)
                genericLeaderboard.SetMaxRange(maxRange);
        }

        private void SetTitle(string title)
        {
            if (genericLeaderboard != null)
                genericLeaderboard.SetTitle(title);
        }
    }

    public class GameCenterPlatform : ISocialPlatform
    {
        private static Action<bool> authenticateCallback;
        private static Action<bool> friendsCallback;
        private static Action<IAchievementDescription[]> achievementDescriptionsCallback;
        private static Action<IAchievement[]> achievementsCallback;
        private static Action<bool> progressCallback;
        private static Action<bool> scoreCallback;
        private static Action<IScore[]> scoresCallback;
        private static Action<bool> leaderboardCallback;
        private static Action<IUserProfile[]> usersCallback;
        private static AchievementDescription[] achievementDescriptionCache = new AchievementDescription[0];
        private static UserProfile[] friendCache = new UserProfile[0];
        private static UserProfile[] userCache = new UserProfile[0];
        private static Action<bool> resetAchievementsCallback;
        private static LocalUser localUserInstance;
        private static List<GcLeaderboard> leaderboardRequests = new List<GcLeaderboard>();

        private static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, 0);

        internal static DateTime DateFromSeconds(int seconds)
        {
            return Epoch.AddSeconds(seconds);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        // --- What scripts call -------------------------------------------------------------

        public void Authenticate(ILocalUser user, Action<bool> callback)
        {
            authenticateCallback = callback;
            Internal_Authenticate();
        }

        public ILocalUser localUser
        {
            get
            {
                if (localUserInstance == null)
                    localUserInstance = new LocalUser();
                if (Internal_Authenticated() && localUserInstance.id == SocialPlaceholders.UserID)
                    RefreshLocalUser();
                return localUserInstance;
            }
        }

        public void LoadFriends(ILocalUser user, Action<bool> callback)
        {
            friendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new UserProfile[0]);
                return;
            }
            usersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new AchievementDescription[0]);
                return;
            }
            achievementDescriptionsCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new Achievement[0]);
                return;
            }
            achievementsCallback = callback;
            Internal_LoadAchievements();
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            progressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            scoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!RequireAuthentication())
            {
                callback(new Score[0]);
                return;
            }
            scoresCallback = callback;
            Internal_LoadScores(category);
        }

        public void LoadScores(ILeaderboard board, Action<bool> callback)
        {
            if (!RequireAuthentication())
            {
                callback(false);
                return;
            }
            leaderboardCallback = callback;
            Leaderboard genericBoard = (Leaderboard)board;
            GcLeaderboard request = new GcLeaderboard(genericBoard);
            leaderboardRequests.Add(request);
            string[] filter = genericBoard.GetUserFilter();
            if (filter != null && filter.Length > 0)
                request.Internal_LoadScoresWithUsers(genericBoard.id, (int)genericBoard.timeScope, filter);
            else
                request.Internal_LoadScores(genericBoard.id, genericBoard.range.from, genericBoard.range.count, (int)genericBoard.userScope, (int)genericBoard.timeScope);
        }

        public bool GetLoading(ILeaderboard board)
        {
            if (!RequireAuthentication())
                return false;
            Leaderboard genericBoard = (Leaderboard)board;
            foreach (GcLeaderboard request in leaderboardRequests)
                if (request.Wraps(genericBoard))
                    return request.Loading();
            return false;
        }

        public IAchievement CreateAchievement()
        {
            return new Achievement();
        }

        public ILeaderboard CreateLeaderboard()
        {
            return new Leaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            resetAchievementsCallback = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public static void ShowSpecificLeaderboardUI(string leaderboardID, TimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        private bool RequireAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log("Must authenticate first");
                return false;
            }
            return true;
        }

        private static LocalUser TheLocalUser()
        {
            if (localUserInstance == null)
                localUserInstance = new LocalUser();
            return localUserInstance;
        }

        private static void RefreshLocalUser()
        {
            LocalUser user = TheLocalUser();
            user.SetAuthenticated(Internal_Authenticated());
            user.SetUserName(Internal_UserName());
            user.SetUserID(Internal_UserID());
            user.SetUnderage(Internal_Underage());
            user.SetImage(Internal_UserImage());
        }

        // --- What the bridge calls by name ------------------------------------------------

        private static void AuthenticateCallbackWrapper(int result)
        {
            if (authenticateCallback == null)
                return;
            RefreshLocalUser();
            authenticateCallback(result == 1);
        }

        private static void ClearFriends(int size)
        {
            ResetProfileArray(ref friendCache, size);
        }

        private static void SetFriends(GcUserProfileData data, int number)
        {
            data.StoreInto(friendCache, number);
        }

        private static void SetFriendImage(Texture2D texture, int number)
        {
            SetProfileImage(friendCache, texture, number);
        }

        // The bridge's answer to a friend request it refuses at once (nobody signed in).
        private static void FriendsCallbackWrapper(int result)
        {
            if (friendsCallback != null)
                friendsCallback(result == 1);
        }

        private static void TriggerFriendsCallbackWrapper(int result)
        {
            if (friendCache != null)
                TheLocalUser().SetFriendList(friendCache);
            if (friendsCallback != null)
                friendsCallback(result == 1);
        }

        private static void ClearUsers(int size)
        {
            ResetProfileArray(ref userCache, size);
        }

        private static void SetUser(GcUserProfileData data, int number)
        {
            data.StoreInto(userCache, number);
        }

        private static void SetUserImage(Texture2D texture, int number)
        {
            SetProfileImage(userCache, texture, number);
        }

        private static void TriggerUsersCallbackWrapper()
        {
            if (usersCallback != null)
                usersCallback(userCache);
        }

        private static void ClearAchievementDescriptions(int size)
        {
            if (achievementDescriptionCache == null || achievementDescriptionCache.Length != size)
                achievementDescriptionCache = new AchievementDescription[size];
        }

        private static void SetAchievementDescription(GcAchievementDescriptionData data, int number)
        {
            if (achievementDescriptionCache != null && number >= 0 && number < achievementDescriptionCache.Length)
                achievementDescriptionCache[number] = data.ToAchievementDescription();
        }

        private static void SetAchievementDescriptionImage(Texture2D texture, int number)
        {
            if (achievementDescriptionCache == null || number < 0 || number >= achievementDescriptionCache.Length)
            {
                Debug.Log("Achievement description index out of range for the image cache.");
                return;
            }
            achievementDescriptionCache[number].SetImage(texture);
        }

        private static void TriggerAchievementDescriptionCallback()
        {
            if (achievementDescriptionsCallback == null || achievementDescriptionCache == null)
                return;
            if (achievementDescriptionCache.Length == 0)
                Debug.Log("No achievement descriptions returned.");
            achievementDescriptionsCallback(achievementDescriptionCache);
        }

        private static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (achievementsCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned.");
            Achievement[] achievements = new Achievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].ToAchievement();
            achievementsCallback(achievements);
        }

        private static void ProgressCallbackWrapper(bool success)
        {
            if (progressCallback != null)
                progressCallback(success);
        }

        private static void ScoreCallbackWrapper(bool success)
        {
            if (scoreCallback != null)
                scoreCallback(success);
        }

        private static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (scoresCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].ToScore();
            scoresCallback(scores);
        }

        private static void LeaderboardCallbackWrapper(bool success)
        {
            if (leaderboardCallback != null)
                leaderboardCallback(success);
        }

        private static void TriggerResetAchievementCallback(bool result)
        {
            if (resetAchievementsCallback != null)
                resetAchievementsCallback(result);
        }

        // --- Profile arrays -----------------------------------------------------------------

        private static void ResetProfileArray(ref UserProfile[] array, int size)
        {
            if (array == null || array.Length != size)
                array = new UserProfile[size];
        }

        private static void SetProfileImage(UserProfile[] array, Texture2D texture, int number)
        {
            if (array != null && number >= 0 && number < array.Length && array[number] != null)
            {
                array[number].SetImage(texture);
                return;
            }
            Debug.Log("Profile image index is out of the range");
            Debug.Log("The texture was not put in the profile list.");
        }
    }
}
