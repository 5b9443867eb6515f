using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The game's one controller of the social network: the session as the game sees it, the
// player's own record, the friends split into those who play and the others, the player's
// published score, the network's dialogs and one error policy for every graph request. It talks
// to the plug-in binding, its event manager and the graph client only. Graph answers are outside
// input: nothing they hold throws out of a completion. Main thread only.
public static class FacebookControl
{
    public enum FacebookState
    {
        LoggedOut = 0,
        LoggedIn = 1,
    }

    // Graph paths, field lists and the keys read from and sent to the graph service.
    public const string PlayerPath = "me";
    public const string FriendsPath = "me/friends";
    public const string ScoresPath = "/scores";
    public const string FieldsKey = "fields";
    public const string PlayerFields = "id,name,picture,scores";
    public const string FriendsFields = "id,name,installed,picture,scores";
    public const string ListKey = "data";
    public const string InstalledKey = "installed";
    public const string NameKey = "name";
    public const string PictureKey = "picture";
    public const string PictureDataKey = "data";
    public const string UrlKey = "url";
    public const string SilhouetteKey = "is_silhouette";
    public const string IdKey = "id";
    public const string ScoresKey = "scores";
    public const string ApplicationKey = "application";
    public const string ScoreKey = "score";
    public const string ErrorKey = "error";
    public const string CodeKey = "code";
    public const string SubcodeKey = "error_subcode";
    public const string AppTokenKey = "app_access_token";
    public const string AccessTokenKey = "access_token";
    public const string RetryMarker = "timed out";
    public const string InvalidSessionMarker = "session is invalid";

    // Dialogs and their texts.
    public const string StoryDialog = "feed";
    public const string RequestDialog = "apprequests";
    public const string LinkParameter = "link";
    public const string NameParameter = "name";
    public const string CaptionParameter = "caption";
    public const string DescriptionParameter = "description";
    public const string PictureParameter = "picture";
    public const string TitleParameter = "title";
    public const string MessageParameter = "message";
    public const string RecipientParameter = "to";
    public const string ShareLink = "https://www.orvel-games.com/bagging";
    public const string SharePicture = "https://www.orvel-games.com/bagging/icon.png";
    public const string ShareNameKey = "FB_SHARE_NAME";
    public const string ShareCaptionKey = "FB_SHARE_CAPTION";
    public const string ShareDescriptionKey = "FB_SHARE_DESCRIPTION";
    public const string InviteTitleKey = "FB_INVITE_TITLE";
    public const string InviteMessageKey = "FB_INVITE_MESSAGE";
    // The same key the rows show on their invite label.
    public const string InviteFriendMessageKey = "LEADERBOARD_INVITE";
    public const string InviteFriendLanguage = "English";

    // The application's id and secret are settings of the services-settings file's "facebook"
    // section ("appId", "appSecret"); the secret is empty unless a build's file holds one.
    public const string AppIdSetting = "appId";
    public const string AppSecretSetting = "appSecret";
    public const string DefaultAppId = "310485942347211";

    public static readonly string[] UrlSchemeSuffixes = { "paid", "hd", "lite", "main" };

    // Failed requests are tried again at most this often, waiting 1, 2, then 4 seconds.
    public const int MaxRetries = 3;
    public const float FirstRetryDelay = 1.0f;
    // Friends of one answer kept at most, those who play first.
    public const int FriendBudget = 100;

    static Action<bool> pendingDialogCallback;
    static Friend currentUser;
    static Friend[] playingFriends;
    static Friend[] otherFriends;
    static bool publishPending;
    static FacebookState state = FacebookState.LoggedOut;
    static bool connectPromptArmed = true;
    static readonly string[] readPermissions = { "basic_info", "user_games_activity" };
    static readonly string[] publishPermissions = { "publish_actions" };
    static bool subscribed;
    static string s_AppId;
    static string s_AppSecret;

    public static event Action<FacebookState> StateChanged;
    static Action<Friend[], Friend[]> friendsReceived;

    public static event Action<Friend[], Friend[]> FriendsReceived
    {
        add { friendsReceived += value; }
        remove { friendsReceived -= value; }
    }

    public static int PendingFriendsCallbacks { get { return friendsReceived == null ? 0 : friendsReceived.GetInvocationList().Length; } }

    public static string applicationId
    {
        get { LoadSettings(); return s_AppId; }
        set { s_AppId = value ?? ""; }
    }

    public static string applicationSecret
    {
        get { LoadSettings(); return s_AppSecret; }
        set { s_AppSecret = value ?? ""; }
    }

    static void LoadSettings()
    {
        if (s_AppId != null && s_AppSecret != null)
            return;
        IDictionary<string, object> section = ServicesSettingsFile.ReadSection(FacebookGraphSettings.Section, "application settings");
        string id = ServicesSettingsFile.Text(section, AppIdSetting);
        if (s_AppId == null)
            s_AppId = id.Length > 0 ? id : DefaultAppId;
        if (s_AppSecret == null)
            s_AppSecret = ServicesSettingsFile.Text(section, AppSecretSetting);
    }

    // ---- Session and life cycle ----------------------------------------------------------------

    public static void Init()
    {
        Subscribe();
        FacebookBinding.init();
        FacebookBinding.setSessionLoginBehavior(FacebookSessionLoginBehavior.UseSystemAccountIfPresent);
        FacebookBinding.renewCredentialsForAllFacebookAccounts();
        SetState(IsLoggedIn() ? FacebookState.LoggedIn : FacebookState.LoggedOut);
    }

    public static void Shutdown()
    {
        Unsubscribe();
    }

    // Back to the state of a fresh launch, unsubscribed (settings are read again on next use).
    public static void Reset()
    {
        Unsubscribe();
        ClearCache();
        friendsReceived = null;
        pendingDialogCallback = null;
        publishPending = false;
        state = FacebookState.LoggedOut;
        connectPromptArmed = true;
        s_AppId = null;
        s_AppSecret = null;
    }

    public static void OnPause()
    {
        FacebookBinding.setSessionLoginBehavior(FacebookSessionLoginBehavior.UseSystemAccountIfPresent);
    }

    public static bool IsLoggedIn()
    {
        return FacebookBinding.isLoggedIn();
    }

    public static void Login()
    {
        publishPending = true;
        FacebookBinding.loginWithRequestedPermissions(readPermissions, GetUrlSchemeSuffix());
    }

    public static void Reauthorize()
    {
        publishPending = true;
        FacebookBinding.reauthorizeWithReadPermissions(readPermissions);
        FacebookBinding.reauthorizeWithPublishPermissions(publishPermissions, FacebookSessionDefaultAudience.Friends);
    }

    public static void Logout()
    {
        FacebookBinding.logout();
        FacebookBinding.setSessionLoginBehavior(FacebookSessionLoginBehavior.UseSystemAccountIfPresent);
        SetState(FacebookState.LoggedOut);
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetSocialFlag(true);
        ClearCache();
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null)
            Tracking.LogFacebookAction(mode.playState == 0 ? 0 : 3);
    }

    public static FacebookState State { get { return state; } }

    public static void SetState(FacebookState s)
    {
        state = s;
        Action<FacebookState> handlers = StateChanged;
        if (handlers != null)
            handlers(s);
    }

    public static void CancelFriendsRequests()
    {
        friendsReceived = null;
    }

    public static void ClearCache()
    {
        currentUser = null;
        playingFriends = null;
        otherFriends = null;
    }

    public static Friend CurrentUser { get { return currentUser; } }
    public static Friend[] PlayingFriends { get { return playingFriends; } }
    public static Friend[] OtherFriends { get { return otherFriends; } }
    public static bool ConnectPromptArmed { get { return connectPromptArmed; } }

    public static string GetUrlSchemeSuffix()
    {
        if (BuildInfo.storeKind == 0)
            return UrlSchemeSuffixes[0];
        if (BuildInfo.edition == 3)
            return UrlSchemeSuffixes[1];
        if (BuildInfo.variant == 1)
            return UrlSchemeSuffixes[2];
        return UrlSchemeSuffixes[3];
    }

    // ---- Binding events ------------------------------------------------------------------------

    static void Subscribe()
    {
        if (subscribed)
            return;
        subscribed = true;
        FacebookManager.sessionOpenedEvent += OnSessionOpened;
        FacebookManager.loginFailedEvent += OnLoginFailed;
        FacebookManager.reauthorizationSucceededEvent += OnReauthorizationSucceeded;
        FacebookManager.reauthorizationFailedEvent += OnReauthorizationFailed;
        FacebookManager.dialogCompletedWithUrlEvent += OnDialogCompleted;
        FacebookManager.dialogFailedEvent += OnDialogFailed;
    }

    static void Unsubscribe()
    {
        subscribed = false;
        FacebookManager.sessionOpenedEvent -= OnSessionOpened;
        FacebookManager.loginFailedEvent -= OnLoginFailed;
        FacebookManager.reauthorizationSucceededEvent -= OnReauthorizationSucceeded;
        FacebookManager.reauthorizationFailedEvent -= OnReauthorizationFailed;
        FacebookManager.dialogCompletedWithUrlEvent -= OnDialogCompleted;
        FacebookManager.dialogFailedEvent -= OnDialogFailed;
    }

    static void OnSessionOpened()
    {
        Debug.Log("Social network: session opened");
        FacebookBinding.enableFrictionlessRequests();
        ClearCache();
        RequestCurrentUser(null);
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null)
            Tracking.LogFacebookState(mode.playState == 0 ? 0 : 3);
        if (publishPending)
        {
            publishPending = false;
            FacebookBinding.reauthorizeWithPublishPermissions(publishPermissions, FacebookSessionDefaultAudience.Friends);
        }
    }

    static void OnLoginFailed(string error)
    {
        Debug.Log("Social network: login failed: " + error);
        FacebookBinding.setSessionLoginBehavior(FacebookSessionLoginBehavior.ForcingWebView);
    }

    static void OnReauthorizationSucceeded()
    {
        SetState(FacebookState.LoggedIn);
    }

    static void OnReauthorizationFailed(string error)
    {
        Debug.Log("Social network: reauthorization failed: " + error);
        Logout();
    }

    static void OnDialogCompleted(string url)
    {
        FinishDialog(true);
    }

    static void OnDialogFailed(string error)
    {
        FinishDialog(false);
    }

    static void FinishDialog(bool completed)
    {
        Action<bool> callback = pendingDialogCallback;
        pendingDialogCallback = null;
        if (callback != null)
            callback(completed);
    }

    // ---- Player, friends and scores ------------------------------------------------------------

    public static void WithCurrentUser(bool refresh, Action<Friend> action)
    {
        if (currentUser != null && !refresh)
        {
            if (action != null)
                action(currentUser);
            return;
        }
        RequestCurrentUser(action);
    }

    public static void RequestCurrentUser(Action<Friend> then)
    {
        RequestCurrentUser(then, null, 0);
    }

    // `failed` runs when the record cannot be had (the request failed for good, or the answer held
    // no record).
    static void RequestCurrentUser(Action<Friend> then, Action failed, int attempt)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters[FieldsKey] = PlayerFields;
        Graph(PlayerPath, HttpVerb.GET, parameters, (error, result) =>
        {
            if (IsError(error, result))
            {
                if (HandleError(error, result, () => RequestCurrentUser(then, failed, attempt + 1), attempt) != ErrorOutcome.Retrying
                    && failed != null)
                    failed();
                return;
            }
            IDictionary<string, object> values = result as IDictionary<string, object>;
            Friend me = values != null ? ParseFriend(values) : null;
            if (me == null)
            {
                Debug.LogWarning("Social network: the player's record could not be read");
                if (failed != null)
                    failed();
                return;
            }
            me.isCurrentUser = true;
            me.installed = true;
            currentUser = me;
            if (then != null)
                then(me);
        });
    }

    public static void RequestFriends(bool refresh, Action<Friend[], Friend[]> callback)
    {
        if (callback != null)
            friendsReceived += callback;
        if (PendingFriendsCallbacks > 1)
            return;
        if (playingFriends != null && otherFriends != null && !refresh)
        {
            DeliverFriends();
            return;
        }
        StartFriendsRequest(0);
    }

    static void StartFriendsRequest(int attempt)
    {
        if (currentUser == null)
        {
            RequestCurrentUser(me => StartFriendsRequest(attempt), DeliverFriends, 0);
            return;
        }
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters[FieldsKey] = FriendsFields;
        Graph(FriendsPath, HttpVerb.GET, parameters, (error, result) => OnFriendsResponse(error, result, attempt));
    }

    static void OnFriendsResponse(string error, object result, int attempt)
    {
        if (IsError(error, result))
        {
            // A request that fails for good delivers what is known, so no caller waits for ever.
            if (HandleError(error, result, () => StartFriendsRequest(attempt + 1), attempt) != ErrorOutcome.Retrying)
                DeliverFriends();
            return;
        }
        IDictionary<string, object> values = result as IDictionary<string, object>;
        if (values != null)
        {
            List<Friend> playing = new List<Friend>();
            List<Friend> others = new List<Friend>();
            object listed;
            List<object> entries = values.TryGetValue(ListKey, out listed) ? listed as List<object> : null;
            if (entries != null)
            {
                int budget = FriendBudget;
                foreach (object entry in entries)
                {
                    if (playing.Count >= budget)
                        break;
                    Friend parsed = ParseEntry(entry);
                    if (parsed != null && parsed.installed)
                        playing.Add(parsed);
                }
                budget -= playing.Count;
                foreach (object entry in entries)
                {
                    if (others.Count >= budget)
                        break;
                    Friend parsed = ParseEntry(entry);
                    if (parsed != null && !parsed.installed)
                        others.Add(parsed);
                }
            }
            playingFriends = playing.ToArray();
            otherFriends = others.ToArray();
        }
        DeliverFriends();
    }

    static Friend ParseEntry(object entry)
    {
        IDictionary<string, object> values = entry as IDictionary<string, object>;
        return values != null ? ParseFriend(values) : null;
    }

    // The queued callbacks get the known arrays (empty ones when none are known) and are dropped;
    // one that throws is logged and the others still run.
    static void DeliverFriends()
    {
        Action<Friend[], Friend[]> callbacks = friendsReceived;
        friendsReceived = null;
        if (callbacks == null)
            return;
        Friend[] playing = playingFriends ?? new Friend[0];
        Friend[] others = otherFriends ?? new Friend[0];
        foreach (Delegate callback in callbacks.GetInvocationList())
        {
            try
            {
                ((Action<Friend[], Friend[]>)callback)(playing, others);
            }
            catch (Exception e)
            {
                Debug.LogError("Social network: a friends callback failed: " + e);
            }
        }
    }

    public static Friend ParseFriend(IDictionary<string, object> values)
    {
        if (values == null)
            return null;
        object value;
        bool installed = values.TryGetValue(InstalledKey, out value) && value is bool && (bool)value;
        if (!values.TryGetValue(NameKey, out value) || !(value is string))
            return null;
        Friend friend = new Friend();
        friend.source = Friend.SocialNetwork;
        friend.name = (string)value;
        if (values.TryGetValue(PictureKey, out value))
        {
            if (value is IDictionary<string, object>)
                friend.pictureUrl = ParsePictureUrl((IDictionary<string, object>)value);
            else if (value is string)
                friend.pictureUrl = (string)value;
        }
        if (values.TryGetValue(IdKey, out value) && value is string)
            friend.id = (string)value;
        friend.score = values.TryGetValue(ScoresKey, out value) && value is IDictionary<string, object>
            ? ParseScore((IDictionary<string, object>)value) : 0;
        friend.installed = installed;
        return friend;
    }

    public static string ParsePictureUrl(IDictionary<string, object> picture)
    {
        object value;
        if (picture == null || !picture.TryGetValue(PictureDataKey, out value))
            return "";
        IDictionary<string, object> data = value as IDictionary<string, object>;
        if (data == null)
            return "";
        string address = data.TryGetValue(UrlKey, out value) && value is string ? (string)value : "";
        if (data.TryGetValue(SilhouetteKey, out value) && value is bool && (bool)value)
            address = "";
        return address;
    }

    public static int ParseScore(IDictionary<string, object> scores)
    {
        object value;
        if (scores == null || !scores.TryGetValue(ListKey, out value))
            return 0;
        List<object> list = value as List<object>;
        if (list == null)
            return 0;
        string ownId = applicationId;
        foreach (object element in list)
        {
            IDictionary<string, object> entry = element as IDictionary<string, object>;
            if (entry == null || !entry.TryGetValue(ApplicationKey, out value))
                continue;
            IDictionary<string, object> application = value as IDictionary<string, object>;
            object appId;
            if (application == null || !application.TryGetValue(IdKey, out appId) || !(appId is string)
                || !string.Equals((string)appId, ownId, StringComparison.OrdinalIgnoreCase))
                continue;
            if (!entry.TryGetValue(ScoreKey, out value) || value == null)
                return 0;
            int score;
            string text = Convert.ToString(value, CultureInfo.InvariantCulture);
            return int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out score) ? score : 0;
        }
        return 0;
    }

    public static void SubmitScore(int score, Action<bool> done)
    {
        if (!IsLoggedIn())
        {
            if (done != null)
                done(false);
            return;
        }
        WithCurrentUser(false, me =>
        {
            if (me.score < score)
            {
                me.score = score;
                PublishScore(score, done, false, 0);
            }
        });
    }

    public static bool HasAppAccessToken()
    {
        return !string.IsNullOrEmpty(FacebookGraphClient.instance.appAccessToken);
    }

    // One token request per publication; without a secret none is asked for.
    static void PublishScore(int score, Action<bool> done, bool tokenAsked, int attempt)
    {
        if (!HasAppAccessToken())
        {
            if (applicationSecret.Length == 0 || tokenAsked)
            {
                Debug.Log(tokenAsked ? "Social network: no application token was granted; the score is not published"
                    : "Social network: no application secret is set; the score is not published");
                if (done != null)
                    done(false);
                return;
            }
            FacebookGraphClient.instance.getAppAccessToken(applicationId, applicationSecret,
                granted => PublishScore(score, done, true, attempt));
            return;
        }
        if (currentUser == null)
        {
            RequestCurrentUser(me => PublishScore(score, done, tokenAsked, attempt));
            return;
        }
        string token = FacebookGraphClient.instance.appAccessToken;
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters[AppTokenKey] = token;
        parameters[AccessTokenKey] = token;
        parameters[ScoreKey] = score.ToString(CultureInfo.InvariantCulture);
        Graph(Uri.EscapeDataString(currentUser.id) + ScoresPath, HttpVerb.POST, parameters, (error, result) =>
        {
            if (IsError(error, result))
            {
                ErrorOutcome outcome = HandleError(error, result, () => PublishScore(score, done, tokenAsked, attempt + 1), attempt);
                if (outcome != ErrorOutcome.Retrying && outcome != ErrorOutcome.Prompted && connectPromptArmed)
                {
                    connectPromptArmed = false;
                    Popups.ShowFacebookConnect(p =>
                    {
                        connectPromptArmed = true;
                        SubmitScore(score, done);
                    });
                }
                return;
            }
            if (done != null)
                done(true);
        });
    }

    public static void RequestScore(string userId, Action<string, int> callback)
    {
        FetchScore(userId, callback, 0);
    }

    static void FetchScore(string userId, Action<string, int> callback, int attempt)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters[AccessTokenKey] = FacebookGraphClient.instance.accessToken;
        Graph(Uri.EscapeDataString(userId ?? "") + ScoresPath, HttpVerb.GET, parameters, (error, result) =>
        {
            if (IsError(error, result))
            {
                HandleError(error, result, () => FetchScore(userId, callback, attempt + 1), attempt);
                return;
            }
            IDictionary<string, object> values = result as IDictionary<string, object>;
            int score = values != null ? ParseScore(values) : 0;
            if (callback != null)
                callback(userId, score);
        });
    }

    // ---- Dialogs -------------------------------------------------------------------------------

    public static void ShareStory(Action<bool> callback)
    {
        pendingDialogCallback = callback;
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[LinkParameter] = ShareLink;
        parameters[NameParameter] = TextTable.GetText(ShareNameKey);
        parameters[CaptionParameter] = TextTable.GetText(ShareCaptionKey);
        parameters[DescriptionParameter] = TextTable.GetText(ShareDescriptionKey);
        parameters[PictureParameter] = SharePicture;
        FacebookBinding.showDialog(StoryDialog, parameters);
    }

    public static void InviteFriends(Action<bool> callback)
    {
        pendingDialogCallback = callback;
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[TitleParameter] = TextTable.GetText(InviteTitleKey);
        parameters[MessageParameter] = TextTable.GetText(InviteMessageKey);
        FacebookBinding.showDialog(RequestDialog, parameters);
    }

    public static void InviteFriend(Friend friend)
    {
        Tracking.LogFacebookShare();
        if (friend == null)
            return;
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters[TitleParameter] = TextTable.GetText(InviteTitleKey);
        parameters[MessageParameter] = TextTable.GetTextInLanguage(InviteFriendMessageKey, InviteFriendLanguage);
        parameters[RecipientParameter] = friend.id ?? "";
        FacebookBinding.showDialog(RequestDialog, parameters);
    }

    // ---- Errors --------------------------------------------------------------------------------

    public enum ErrorOutcome
    {
        None = 0,
        Retrying = 1,
        Handled = 2,
        // The connect popup was offered.
        Prompted = 3,
    }

    public static bool IsError(string error, object result)
    {
        if (!string.IsNullOrEmpty(error))
            return true;
        IDictionary<string, object> values = result as IDictionary<string, object>;
        object inner;
        return values != null && values.TryGetValue(ErrorKey, out inner) && inner is IDictionary<string, object>;
    }

    // The delay before retry number attempt + 1.
    public static float RetryDelay(int attempt)
    {
        return FirstRetryDelay * (1 << Mathf.Clamp(attempt, 0, 16));
    }

    static ErrorOutcome ScheduleRetry(Action retry, int attempt)
    {
        if (retry == null || attempt >= MaxRetries)
        {
            Debug.Log("Social network: the request failed after " + attempt + " retries");
            return ErrorOutcome.None;
        }
        GameRoot.StartCoroutineFor(RetryDelay(attempt), retry);
        return ErrorOutcome.Retrying;
    }

    // An integer of the answer, or -1 when it is absent or no 32-bit integer.
    static int Code(IDictionary<string, object> values, string key)
    {
        object value;
        if (values == null || !values.TryGetValue(key, out value))
            return -1;
        if (value is long && (long)value >= int.MinValue && (long)value <= int.MaxValue)
            return (int)(long)value;
        if (value is int)
            return (int)value;
        return -1;
    }

    public static ErrorOutcome HandleError(string error, object result, Action retry, int attempt)
    {
        if (!string.IsNullOrEmpty(error))
        {
            Debug.Log("Social network: request failed: " + error);
            string lower = error.ToLowerInvariant();
            if (lower.Contains(RetryMarker))
            {
                Debug.Log("Social network: the request is tried again");
                return ScheduleRetry(retry, attempt);
            }
            if (lower.Contains(InvalidSessionMarker))
            {
                Logout();
                return ErrorOutcome.Handled;
            }
            return ErrorOutcome.None;
        }
        int code = -1, subcode = -1;
        IDictionary<string, object> values = result as IDictionary<string, object>;
        object inner;
        if (values != null && values.TryGetValue(ErrorKey, out inner))
        {
            IDictionary<string, object> details = inner as IDictionary<string, object>;
            code = Code(details, CodeKey);
            subcode = Code(details, SubcodeKey);
        }
        Debug.Log("Social network: graph error " + code + ", subcode " + subcode);
        if (code <= 0 && subcode <= 0)
            return ErrorOutcome.None;
        if (code == 190 || code == 102)
        {
            switch (subcode)
            {
                case -1:
                case 458:
                case 463:
                case 467:
                    Reauthorize();
                    return ErrorOutcome.Handled;
                case 459:
                case 464:
                    Debug.Log("Social network: the account needs the player's attention on the network");
                    Popups.ShowFacebookConnect(p => { if (retry != null) retry(); });
                    return ErrorOutcome.Prompted;
                case 460:
                    Popups.ShowFacebookConnect(p => Reauthorize());
                    return ErrorOutcome.Prompted;
                default:
                    return ErrorOutcome.None;
            }
        }
        if (code == 1 || code == 2 || code == 4 || code == 17)
            return ScheduleRetry(retry, attempt);
        if (code == 10 || (code >= 200 && code <= 299))
        {
            Reauthorize();
            return ErrorOutcome.Handled;
        }
        return ErrorOutcome.None;
    }

    // One graph request whose completion never throws out.
    static void Graph(string path, HttpVerb verb, Dictionary<string, object> parameters, Action<string, object> completion)
    {
        FacebookGraphClient.instance.graphRequest(path, verb, parameters, (error, result) =>
        {
            try
            {
                completion(error, result);
            }
            catch (Exception e)
            {
                Debug.LogError("Social network: the answer to " + path + " could not be handled: " + e);
            }
        });
    }
}
