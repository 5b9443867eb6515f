using System;
using System.Collections.Generic;
using OrvelEngine;

// The game's controller of the platform game service for the friends leaderboard: the sign-in
// state with a limited number of automatic attempts, the local player and the friends as Friend
// records with their photos, the friends' scores of one leaderboard, score reports and score
// challenges. It talks to the service through the binding and its event manager only. One
// friends load and one scores load are in flight at a time; a load the service leaves
// unanswered for LoadTimeout seconds delivers what is cached. Main thread only.
public static class GameCenterControl
{
    public enum GameCenterState
    {
        NotAuthenticated = 0,
        Authenticated = 1,
    }

    public const int MaxAuthAttempts = 3;
    public const string CancelMarker = "cancel";
    public const string FileAddressPrefix = "file://";
    public const float LoadTimeout = 10f;

    static GameCenterState state = GameCenterState.NotAuthenticated;
    static Friend localPlayer;
    static Friend[] friends;
    static readonly Dictionary<string, string> photoUrls = new Dictionary<string, string>();
    static int authAttempts;
    static bool subscribed;
    static int friendsLoad;
    static int scoresLoad;

    public static event Action<GameCenterState> StateChanged;
    static Action<Friend[]> friendsReceived;
    static Action<Friend[]> scoresReceived;

    public static event Action<Friend[]> FriendsReceived
    {
        add { friendsReceived += value; }
        remove { friendsReceived -= value; }
    }

    public static event Action<Friend[]> ScoresReceived
    {
        add { scoresReceived += value; }
        remove { scoresReceived -= value; }
    }

    // The operating system's major version; tests give the device one.
    public static Func<int> osMajorVersion = () => DeviceHelper.GetOSVersion().major;

    public static int PendingFriendsCallbacks { get { return Count(friendsReceived); } }
    public static int PendingScoresCallbacks { get { return Count(scoresReceived); } }
    public static int AuthAttempts { get { return authAttempts; } }
    public static Friend[] Friends { get { return friends; } }
    public static IDictionary<string, string> PhotoUrls { get { return photoUrls; } }

    static int Count(Delegate handlers)
    {
        return handlers == null ? 0 : handlers.GetInvocationList().Length;
    }

    public static void Init()
    {
        SetState(IsAuthenticated() ? GameCenterState.Authenticated : GameCenterState.NotAuthenticated);
        Subscribe();
    }

    public static void Shutdown()
    {
        Unsubscribe();
    }

    // Back to the state of a fresh launch (the photo addresses stay, as they do for the run).
    public static void Reset()
    {
        Unsubscribe();
        state = GameCenterState.NotAuthenticated;
        localPlayer = null;
        friends = null;
        authAttempts = 0;
        friendsReceived = null;
        scoresReceived = null;
        photoUrls.Clear();
    }

    public static bool IsAvailable()
    {
        return GameCenterBinding.isGameCenterAvailable();
    }

    public static bool IsAuthenticated()
    {
        return IsAvailable() && GameCenterBinding.isPlayerAuthenticated();
    }

    public static void Authenticate()
    {
        if (!IsAvailable() || GameCenterBinding.isPlayerAuthenticated())
            return;
        if (authAttempts < MaxAuthAttempts)
        {
            ++authAttempts;
            GameCenterBinding.authenticateLocalPlayer();
        }
        else
            Popups.ShowGameCenterPrompt();
    }

    public static GameCenterState State { get { return state; } }

    public static void SetState(GameCenterState s)
    {
        if (s == state)
            return;
        state = s;
        Action<GameCenterState> handlers = StateChanged;
        if (handlers != null)
            handlers(s);
    }

    public static Friend GetLocalPlayer()
    {
        if (!IsAuthenticated())
            return null;
        if (localPlayer == null)
        {
            localPlayer = new Friend();
            localPlayer.name = GameCenterBinding.playerAlias() ?? "";
            localPlayer.id = GameCenterBinding.playerIdentifier() ?? "";
            localPlayer.source = Friend.GameService;
            localPlayer.nameIsTextKey = false;
            localPlayer.isCurrentUser = true;
            localPlayer.installed = true;
            localPlayer.score = -1;
            string url;
            if (photoUrls.TryGetValue(localPlayer.id, out url))
                localPlayer.pictureUrl = url;
            GameCenterBinding.loadProfilePhotoForLocalPlayer();
        }
        return localPlayer;
    }

    public static void RequestFriends(Action<Friend[]> callback)
    {
        if (!IsAuthenticated())
            return;
        if (callback != null)
            friendsReceived += callback;
        if (PendingFriendsCallbacks > 1)
            return;
        if (friends != null)
        {
            Deliver(ref friendsReceived, friends);
            return;
        }
        int load = ++friendsLoad;
        GameCenterBinding.retrieveFriends(true, true);
        GameRoot.StartCoroutineFor(LoadTimeout, () =>
        {
            if (load == friendsLoad && friendsReceived != null)
            {
                Debug.Log("Game service: the friends load was not answered; the known friends are delivered");
                Deliver(ref friendsReceived, friends);
            }
        });
    }

    public static void RequestScores(Action<Friend[]> callback, string leaderboardId)
    {
        if (!IsAuthenticated())
            return;
        if (callback != null)
            scoresReceived += callback;
        if (PendingScoresCallbacks > 1)
            return;
        GetLocalPlayer();
        int load = ++scoresLoad;
        GameCenterBinding.retrieveScoresForLeaderboard(true, GameCenterLeaderboardTimeScope.AllTime, 1, 100, leaderboardId);
        GameRoot.StartCoroutineFor(LoadTimeout, () =>
        {
            if (load == scoresLoad && scoresReceived != null)
            {
                Debug.Log("Game service: the scores load was not answered; the known friends are delivered");
                Deliver(ref scoresReceived, friends);
            }
        });
    }

    public static void ReportScore(int score, string leaderboardId)
    {
        if (!IsAuthenticated())
            return;
        Friend lp = GetLocalPlayer();
        if (lp != null && score > lp.score)
            lp.score = score;
        GameCenterBinding.reportScore(score, leaderboardId);
    }

    public static void IssueScoreChallenge(int score, string leaderboardId, string[] playerIds, string message)
    {
        if (!IsAuthenticated() || osMajorVersion() < 6)
            return;
        GameCenterBinding.issueScoreChallenge(score, 0, leaderboardId, playerIds, message);
    }

    public static void CancelRequests()
    {
        friendsReceived = null;
        scoresReceived = null;
    }

    // ---- Binding events ------------------------------------------------------------------------

    static void Subscribe()
    {
        if (subscribed)
            return;
        subscribed = true;
        GameCenterManager.playerDidAuthenticateEvent += OnPlayerAuthenticated;
        GameCenterManager.playerDidLogOutEvent += OnPlayerLoggedOut;
        GameCenterManager.playerAuthenticationFailedEvent += OnAuthenticationFailed;
        GameCenterManager.loadPlayerDataDidLoadEvent += OnPlayerDataLoaded;
        GameCenterManager.retrieveScoresDidLoadEvent += OnScoresLoaded;
        GameCenterManager.loadProfilePhotoDidLoadEvent += OnProfilePhotoLoaded;
    }

    static void Unsubscribe()
    {
        subscribed = false;
        GameCenterManager.playerDidAuthenticateEvent -= OnPlayerAuthenticated;
        GameCenterManager.playerDidLogOutEvent -= OnPlayerLoggedOut;
        GameCenterManager.playerAuthenticationFailedEvent -= OnAuthenticationFailed;
        GameCenterManager.loadPlayerDataDidLoadEvent -= OnPlayerDataLoaded;
        GameCenterManager.retrieveScoresDidLoadEvent -= OnScoresLoaded;
        GameCenterManager.loadProfilePhotoDidLoadEvent -= OnProfilePhotoLoaded;
    }

    static void OnPlayerAuthenticated(string alias)
    {
        Debug.Log("Game service: the player signed in");
        if (state == GameCenterState.Authenticated)
            return;
        authAttempts = 0;
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetGameServiceValue(0);
        ClearLocalPlayer();
        ClearFriends();
        CancelRequests();
        GetLocalPlayer();
        SetState(GameCenterState.Authenticated);
    }

    static void OnPlayerLoggedOut()
    {
        ClearLocalPlayer();
        ClearFriends();
        CancelRequests();
        SetState(GameCenterState.NotAuthenticated);
    }

    static void OnAuthenticationFailed(string text)
    {
        Debug.Log("Game service: sign-in failed: " + text);
        SetState(GameCenterState.NotAuthenticated);
        if (authAttempts < MaxAuthAttempts && (text ?? "").ToLowerInvariant().Contains(CancelMarker))
        {
            ++authAttempts;
            GameConfig config = GameRoot.get_GameConfig();
            if (config != null)
                config.SetGameServiceValue(authAttempts);
        }
    }

    static void OnPlayerDataLoaded(List<GameCenterPlayer> players)
    {
        ClearFriends();
        friends = BuildFriends(players);
        ++friendsLoad;
        Deliver(ref friendsReceived, friends);
    }

    static void OnScoresLoaded(List<GameCenterScore> scores)
    {
        ApplyScores(scores);
        ++scoresLoad;
        Deliver(ref scoresReceived, friends);
    }

    // Each queued callback once; one that throws is logged and the others still run.
    static void Deliver(ref Action<Friend[]> queue, Friend[] value)
    {
        Action<Friend[]> callbacks = queue;
        queue = null;
        if (callbacks == null)
            return;
        foreach (Delegate callback in callbacks.GetInvocationList())
        {
            try
            {
                ((Action<Friend[]>)callback)(value);
            }
            catch (Exception e)
            {
                Debug.LogError("Game service: a friends callback failed: " + e);
            }
        }
    }

    public static Friend[] BuildFriends(List<GameCenterPlayer> players)
    {
        List<Friend> built = new List<Friend>();
        if (players == null)
            return built.ToArray();
        string ownId = GameCenterBinding.playerIdentifier() ?? "";
        foreach (GameCenterPlayer player in players)
        {
            if (player == null)
                continue;
            Friend friend = new Friend();
            friend.source = Friend.GameService;
            friend.name = player.alias ?? "";
            friend.id = player.playerId ?? "";
            string url;
            friend.pictureUrl = photoUrls.TryGetValue(friend.id, out url) ? url : "";
            friend.installed = false;
            friend.nameIsTextKey = false;
            friend.isCurrentUser = friend.id.Length > 0 && string.Equals(friend.id, ownId, StringComparison.OrdinalIgnoreCase);
            if (friend.isCurrentUser)
                localPlayer = friend;
            built.Add(friend);
        }
        return built.ToArray();
    }

    static Friend FindRecord(string playerId)
    {
        if (string.IsNullOrEmpty(playerId))
            return null;
        if (friends != null)
            foreach (Friend friend in friends)
                if (string.Equals(friend.id, playerId, StringComparison.OrdinalIgnoreCase))
                    return friend;
        if (localPlayer != null && string.Equals(localPlayer.id, playerId, StringComparison.OrdinalIgnoreCase))
            return localPlayer;
        return null;
    }

    public static void ApplyScores(List<GameCenterScore> scores)
    {
        if (scores == null)
            return;
        foreach (GameCenterScore score in scores)
        {
            Friend found = score != null ? FindRecord(score.playerId) : null;
            if (found == null)
                continue;
            found.score = unchecked((int)score.value);
            found.installed = true;
        }
    }

    static void ClearFriends()
    {
        if (friends != null)
            foreach (Friend friend in friends)
                friend.UnloadPicture();
        friends = null;
    }

    static void ClearLocalPlayer()
    {
        if (localPlayer != null)
            localPlayer.UnloadPicture();
        localPlayer = null;
    }

    // The identifier is the file name without its extension; a name with no '.' is taken whole.
    public static string PhotoIdentifier(string path)
    {
        if (path == null)
            return "";
        int slash = path.LastIndexOf('/');
        string file = path.Substring(slash + 1);
        int dot = file.LastIndexOf('.');
        return dot >= 0 ? file.Substring(0, dot) : file;
    }

    static void OnProfilePhotoLoaded(string path)
    {
        string identifier = PhotoIdentifier(path);
        if (identifier.Length == 0)
        {
            Debug.Log("Game service: a photo path without a player: " + path);
            return;
        }
        string url = FileAddressPrefix + path;
        if (!photoUrls.ContainsKey(identifier))
            photoUrls.Add(identifier, url);
        Friend found = FindRecord(identifier);
        if (found != null)
        {
            found.pictureUrl = url;
            found.LoadPicture();
        }
    }
}
