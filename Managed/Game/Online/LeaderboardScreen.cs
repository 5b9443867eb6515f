using System;
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using OrvelEngine;

// The friends leaderboard: the player ranked among social-network or game-service friends in
// 60 rows, or the scene's fixed entries when no service is signed in or no tab is chosen. It
// keeps the player's social score, rank and ranked-friend count in the configuration and pays a
// coin reward when the player's network score is found at 0 again. It reaches the services only
// through their controllers; replies for a tab that is no longer selected are dropped, and while
// disabled it holds no callback of theirs. Main thread only.
public class LeaderboardScreen : MonoBehaviour
{
    public const int NoTab = 0;
    public const int FacebookTab = 1;
    public const int GameCenterTab = 2;
    // Name fragments of the two buttons of the dual login bar.
    public const string FacebookButtonFragment = "FB";
    public const string GameCenterButtonFragment = "GC";
    // Remote-content amounts of the reward.
    public static readonly string[] RankRewardKeys = { "facebook_reward_rank_01", "facebook_reward_rank_02", "facebook_reward_rank_03" };
    public const string LowerRankRewardKey = "facebook_reward_rank_others";
    public const string RewardCapKey = "facebook_reward_friends_cap_max";
    public const string ConnectRewardKey = "facebook_reward_first_connect";
    public const string MoveOwnRowLine = "Leaderboard: the player's row moves to the new score now";
    public const float SpinSpeed = 100f;
    public const float ScrollSeconds = 0.5f;
    public const int FewFriends = 6;

    public GameObject spinnerBackdrop;
    public GameObject spinner;
    public GameObject tabBar;
    public GameObject headerPanel;
    public UIControl3D facebookTabButton;
    public UIControl3D gameCenterTabButton;
    public Component leftEdgeAnchor;
    public SpriteRoot facebookTabMarker;
    public Component rightEdgeAnchor;
    public SpriteRoot gameCenterTabMarker;
    public UIListView list;
    public GameObject rowPrefab;
    public GameObject facebookLoginBarPrefab;
    public GameObject gameCenterLoginBarPrefab;
    public GameObject dualLoginBarPrefab;
    public Friend[] fixedEntries = new Friend[0];
    public LeaderboardList[] rows = new LeaderboardList[0];
    public GameObject loginBar;
    public UIControl3D facebookLoginButton;
    public UIControl3D gameCenterLoginButton;
    public int maxRows = 60;
    public bool spinning;
    public bool refreshOnShow = true;

    static LeaderboardScreen s_Active;

    Action<Friend[], Friend[]> m_OnFacebookScores;
    Action<Friend[]> m_OnGameCenterFriends;
    Action<Friend[]> m_OnGameCenterScores;
    Action<FacebookControl.FacebookState> m_OnFacebookState;
    Action<GameCenterControl.GameCenterState> m_OnGameCenterState;

    // The screen of the running level, which the game mode updates after each level.
    public static LeaderboardScreen Active { get { return s_Active; } }

    // Whether the editor runs the game (the game service is then offered without a device).
    public static Func<bool> inEditor = () => Application.isEditor;

    void Awake()
    {
        s_Active = this;
        m_OnFacebookScores = OnFacebookScores;
        m_OnGameCenterFriends = OnGameCenterFriends;
        m_OnGameCenterScores = OnGameCenterScores;
        m_OnFacebookState = s => OnFacebookStateChanged((int)s);
        m_OnGameCenterState = s => OnGameCenterStateChanged((int)s);
        CreateRows();
        SetupLoginBar();
        HideSpinner();
    }

    void OnDestroy()
    {
        if (s_Active == this)
            s_Active = null;
    }

    IEnumerator Start()
    {
        yield return null;
        if (list != null)
            list.RelayoutItems();
        AlignEdges();
        if ((FacebookControl.State == FacebookControl.FacebookState.LoggedIn || GameCenterControl.IsAuthenticated())
            && GetSelectedTab() != NoTab)
            ShowSelectedTab();
        else
            ShowLocalEntries();
        RefreshTabs();
    }

    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Update() { SpinStep(); }

    // ---- Set-up --------------------------------------------------------------------------------

    public void CreateRows()
    {
        List<LeaderboardList> made = new List<LeaderboardList>();
        for (int i = 0; i < maxRows && list != null && rowPrefab != null; ++i)
        {
            IUIListObject item = list.AppendItem(rowPrefab);
            LeaderboardList row = item != null ? item.transform.GetComponent<LeaderboardList>() : null;
            if (row == null)
            {
                Debug.LogError("Leaderboard: the row prefab makes no list item with a row; " + i + " rows made");
                break;
            }
            row.SetRank(i + 1);
            made.Add(row);
        }
        rows = made.ToArray();
    }

    public static bool FacebookOffered() { return BuildInfo.SubTarget != 1; }
    public static bool GameCenterOffered() { return GameCenterControl.IsAvailable() || inEditor(); }

    public void SetupLoginBar()
    {
        bool facebook = FacebookOffered();
        bool gameCenter = GameCenterOffered();
        if (facebook && gameCenter)
        {
            loginBar = MakeBar(dualLoginBarPrefab);
            if (loginBar != null)
                foreach (UIControl3D control in loginBar.GetComponentsInChildren<UIControl3D>(true))
                {
                    if (control.name.Contains(FacebookButtonFragment))
                        facebookLoginButton = control;
                    else if (control.name.Contains(GameCenterButtonFragment))
                        gameCenterLoginButton = control;
                }
        }
        else if (facebook)
        {
            loginBar = MakeBar(facebookLoginBarPrefab);
            facebookLoginButton = loginBar != null ? loginBar.GetComponentInChildren<UIControl3D>() : null;
        }
        else if (gameCenter)
        {
            loginBar = MakeBar(gameCenterLoginBarPrefab);
            gameCenterLoginButton = loginBar != null ? loginBar.GetComponentInChildren<UIControl3D>() : null;
        }
        else
            return;
        if (loginBar == null)
            return;
        // The bar's buttons are 3-D GUI controls: a sprite push button there takes no handler of
        // the screen, so a bar without the control of an offered service is a content fault.
        if ((facebook && facebookLoginButton == null) || (gameCenter && gameCenterLoginButton == null))
            Debug.LogError("Leaderboard: the login bar \"" + loginBar.name + "\" has no 3-D GUI control for "
                + (facebook && facebookLoginButton == null ? "the social network" : "the game service")
                + " (named with \"" + FacebookButtonFragment + "\" or \"" + GameCenterButtonFragment + "\" in a bar of two); that login does nothing");
        loginBar.transform.parent = transform;
        loginBar.transform.localPosition = Vector3.zero;
        if (facebookLoginButton != null)
            facebookLoginButton.SetInputHandler(OnFacebookLoginTap);
        if (gameCenterLoginButton != null)
            gameCenterLoginButton.SetInputHandler(OnGameCenterLoginTap);
    }

    static GameObject MakeBar(GameObject prefab)
    {
        return prefab != null ? Instantiate(prefab) as GameObject : null;
    }

    public void AlignEdges()
    {
        Camera view = Camera.main;
        if (view == null)
            return;
        Vector3 left = view.ViewportToWorldPoint(new Vector3(0f, 0f, 0f));
        Vector3 right = view.ViewportToWorldPoint(new Vector3(1f, 1f, 1f));
        MenuNames.SetLocalX(leftEdgeAnchor, left.x / 2f);
        MenuNames.SetLocalX(rightEdgeAnchor, right.x / 2f);
    }

    public void SetLoginButtonsEnabled(bool enabled)
    {
        if (facebookLoginButton != null)
            facebookLoginButton.ControlEnabled = enabled;
        if (gameCenterLoginButton != null)
            gameCenterLoginButton.ControlEnabled = enabled;
    }

    // ---- Tabs and displays ---------------------------------------------------------------------

    public static int GetSelectedTab()
    {
        GameConfig config = GameRoot.get_GameConfig();
        return config != null ? config.GetMenuPage() : NoTab;
    }

    public void SetSelectedTab(int tab)
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config != null)
            config.SetMenuPage(tab);
        RefreshTabs();
    }

    public void RefreshTabs()
    {
        if (!FacebookControl.IsLoggedIn() && !GameCenterControl.IsAuthenticated())
        {
            SetActive(tabBar, false);
            return;
        }
        if (!GameCenterControl.IsAvailable() || BuildInfo.SubTarget == 1)
        {
            SetActive(tabBar, false);
            SetActive(headerPanel, true);
            return;
        }
        SetActive(tabBar, true);
        SetActive(headerPanel, false);
        if (facebookTabButton != null)
            facebookTabButton.SetInputHandler(OnFacebookTabTap);
        if (gameCenterTabButton != null)
            gameCenterTabButton.SetInputHandler(OnGameCenterTabTap);
        switch (GetSelectedTab())
        {
            case NoTab:
                SetActive(tabBar, false);
                SetActive(headerPanel, true);
                break;
            case FacebookTab:
                HideMarker(facebookTabMarker, false);
                HideMarker(gameCenterTabMarker, true);
                break;
            case GameCenterTab:
                HideMarker(facebookTabMarker, true);
                HideMarker(gameCenterTabMarker, false);
                break;
        }
    }

    static void SetActive(GameObject target, bool active)
    {
        if (target != null)
            target.SetActive(active);
    }

    static void HideMarker(SpriteRoot marker, bool hide)
    {
        if (marker != null)
            marker.Hide(hide);
    }

    public void ClearRows()
    {
        foreach (LeaderboardList row in rows)
            if (row != null)
                row.Clear();
    }

    public LeaderboardList AddRow(Friend entry)
    {
        foreach (LeaderboardList row in rows)
            if (row != null && row.friend == null)
            {
                row.SetFriend(entry);
                return row;
            }
        return null;
    }

    public void ShowLocalEntries()
    {
        ClearRows();
        SetActive(loginBar, true);
        SetActive(tabBar, false);
        GameModeBase mode = GameRoot.CurrentMode();
        if (fixedEntries != null && fixedEntries.Length > 0 && fixedEntries[0] != null && mode != null && mode.levelInfo != null)
            fixedEntries[0].score = mode.levelInfo.bestScore;
        if (fixedEntries != null)
            foreach (Friend entry in fixedEntries)
                if (entry != null)
                {
                    entry.nameIsTextKey = true;
                    AddRow(entry);
                }
        if (list != null)
            list.ScrollToPosition(0f);
        HideSpinner();
    }

    public void ShowSelectedTab()
    {
        ClearRows();
        SetActive(loginBar, false);
        ShowSpinner();
        int tab = GetSelectedTab();
        if (tab == FacebookTab)
            FacebookControl.RequestFriends(refreshOnShow, m_OnFacebookScores);
        else if (tab == GameCenterTab)
            GameCenterControl.RequestFriends(m_OnGameCenterFriends);
    }

    // ---- Spinner -------------------------------------------------------------------------------

    public void ShowSpinner()
    {
        SetActive(spinnerBackdrop, true);
        SetActive(spinner, true);
        spinning = true;
    }

    public void HideSpinner()
    {
        SetActive(spinnerBackdrop, false);
        SetActive(spinner, false);
        spinning = false;
    }

    public void SpinStep()
    {
        if (spinning && spinner != null)
            spinner.transform.Rotate(0f, 0f, -SpinSpeed * Time.deltaTime);
    }

    // ---- Service events ------------------------------------------------------------------------

    public void Subscribe()
    {
        if (m_OnFacebookState == null)
            return;
        FacebookControl.StateChanged -= m_OnFacebookState;
        FacebookControl.StateChanged += m_OnFacebookState;
        GameCenterControl.StateChanged -= m_OnGameCenterState;
        GameCenterControl.StateChanged += m_OnGameCenterState;
    }

    // Only this screen's own callbacks leave the controllers: other holders' requests still get
    // their replies.
    public void Unsubscribe()
    {
        if (m_OnFacebookState == null)
            return;
        FacebookControl.StateChanged -= m_OnFacebookState;
        GameCenterControl.StateChanged -= m_OnGameCenterState;
        FacebookControl.FriendsReceived -= m_OnFacebookScores;
        GameCenterControl.FriendsReceived -= m_OnGameCenterFriends;
        GameCenterControl.ScoresReceived -= m_OnGameCenterScores;
    }

    public void OnFacebookStateChanged(int state)
    {
        if (state == 1)
            SelectAndShow(FacebookTab);
        else if (state == 0)
        {
            if (GameCenterControl.IsAuthenticated())
                SelectAndShow(GameCenterTab);
            else
                ShowLocalEntries();
        }
    }

    public void OnGameCenterStateChanged(int state)
    {
        if (state == 1)
            SelectAndShow(GameCenterTab);
        else if (state == 0)
        {
            if (FacebookControl.IsLoggedIn())
                SelectAndShow(FacebookTab);
            else
                ShowLocalEntries();
        }
    }

    void SelectAndShow(int tab)
    {
        SetSelectedTab(tab);
        ShowSelectedTab();
    }

    // ---- Taps ----------------------------------------------------------------------------------

    public void OnFacebookLoginTap(ref POINTER_INFO pointer)
    {
        if (!MenuFlow.IsTap(ref pointer))
            return;
        if (FacebookControl.State == FacebookControl.FacebookState.LoggedOut)
            FacebookControl.Login();
        else if (FacebookControl.State == FacebookControl.FacebookState.LoggedIn)
            SelectAndShow(FacebookTab);
    }

    public void OnGameCenterLoginTap(ref POINTER_INFO pointer)
    {
        if (!MenuFlow.IsTap(ref pointer))
            return;
        if (!GameCenterControl.IsAuthenticated())
            GameCenterControl.Authenticate();
        else
            SelectAndShow(GameCenterTab);
    }

    public void OnFacebookTabTap(ref POINTER_INFO pointer)
    {
        if (!MenuFlow.IsTap(ref pointer) || GetSelectedTab() != GameCenterTab)
            return;
        MenuFlow.Click();
        if (FacebookControl.IsLoggedIn())
            SelectAndShow(FacebookTab);
        else
            FacebookControl.Login();
    }

    public void OnGameCenterTabTap(ref POINTER_INFO pointer)
    {
        if (!MenuFlow.IsTap(ref pointer) || GetSelectedTab() != FacebookTab)
            return;
        MenuFlow.Click();
        if (GameCenterControl.IsAuthenticated())
            SelectAndShow(GameCenterTab);
        else
            GameCenterControl.Authenticate();
    }

    // ---- Ordering ------------------------------------------------------------------------------

    // Higher scores first; equal scores compare equal, so the stable sort keeps their list order.
    public static int CompareScores(Friend a, Friend b)
    {
        int sa = a != null ? a.score : int.MinValue;
        int sb = b != null ? b.score : int.MinValue;
        return sa > sb ? -1 : sa < sb ? 1 : 0;
    }

    // The friends by score (stable), without empty entries, with the player before the first
    // friend whose score is at most the player's (or last); without the player, just the friends.
    public static List<Friend> RankWithPlayer(IEnumerable<Friend> friends, Friend me)
    {
        List<Friend> ranked = friends == null ? new List<Friend>()
            : friends.Where(f => f != null && f != me).OrderBy(f => f, Comparer.Instance).ToList();
        if (me == null)
            return ranked;
        int at = ranked.FindIndex(f => f.score <= me.score);
        ranked.Insert(at < 0 ? ranked.Count : at, me);
        return ranked;
    }

    sealed class Comparer : IComparer<Friend>
    {
        public static readonly Comparer Instance = new Comparer();
        public int Compare(Friend a, Friend b) { return CompareScores(a, b); }
    }

    static int Length(Friend[] array) { return array != null ? array.Length : 0; }

    // ---- The social network --------------------------------------------------------------------

    public void LoginFacebook()
    {
        RefreshOwnRow();
        if (FacebookControl.IsLoggedIn())
            FacebookControl.RequestFriends(false, OnFacebookScoresForRank);
    }

    public void OnFacebookScores(Friend[] players, Friend[] others)
    {
        if (GetSelectedTab() != FacebookTab)
            return;
        ClearRows();
        int remaining = Mathf.Min(maxRows, Length(players) + Length(others) + 1);
        FacebookControl.WithCurrentUser(refreshOnShow, me => ShowFacebookList(players, others, me, remaining));
    }

    void ShowFacebookList(Friend[] players, Friend[] others, Friend me, int remaining)
    {
        if (this == null)
            return;
        int myIndex = -1;
        List<Friend> ranked = RankWithPlayer(players, me);
        for (int i = 0; i < ranked.Count && remaining > 0; ++i)
        {
            if (AddRow(ranked[i]) == null)
                break;
            if (ranked[i].isCurrentUser)
                myIndex = i;
            --remaining;
        }
        List<Friend> pool = others == null ? new List<Friend>() : others.Where(f => f != null).ToList();
        int draws = pool.Count;
        for (int n = 0; n < draws && remaining > 0; ++n)
        {
            int pick = RandomIndex(pool.Count);
            Friend drawn = pool[pick];
            pool.RemoveAt(pick);
            AddRow(drawn);
            --remaining;
        }
        refreshOnShow = false;
        HideSpinner();
        if (myIndex >= 0 && list != null)
        {
            list.ScrollToIndex(myIndex, ScrollSeconds);
            list.RelayoutItems();
        }
        CheckFacebookReward();
    }

    static int RandomIndex(int count)
    {
        return Mathf.Clamp(OrvelEngine.Random.Range(0, count), 0, count - 1);
    }

    // The player's rank among the friends with a real score, kept for a later reward.
    public static void OnFacebookScoresForRank(Friend[] players, Friend[] others)
    {
        FacebookControl.WithCurrentUser(false, me =>
        {
            List<Friend> ranked = RankWithPlayer(players, me);
            int rank = 0, count = 0;
            for (int i = 0; i < ranked.Count; ++i)
            {
                if (ranked[i].isCurrentUser)
                {
                    rank = i + 1;
                    Debug.Log("Leaderboard: the player ranks " + rank);
                }
                if (ranked[i].score > 1)
                {
                    Debug.Log("Leaderboard: ranked friend " + (ranked[i].name ?? ""));
                    ++count;
                }
            }
            Debug.Log("Leaderboard: score " + me.score + ", rank " + rank + ", ranked friends " + count);
            GameConfig config = GameRoot.get_GameConfig();
            if (config == null)
                return;
            config.SetSocialValue(1, me.score);
            config.SetSocialValue(2, rank);
            config.SetSocialValue(3, count);
        });
    }

    public void CheckFacebookReward()
    {
        if (!FacebookControl.IsLoggedIn())
            return;
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null)
            return;
        int storedScore = config.GetSocialValue(1);
        bool firstView = config.GetSocialFlag();
        bool returning = storedScore > 1 && !firstView;
        FacebookControl.WithCurrentUser(false, me =>
        {
            if (firstView)
            {
                config.SetSocialFlag(false);
                if (me.score > 0)
                    LoginFacebook();
                else
                    FacebookControl.SubmitScore(1, null);
            }
            else if (me.score == 0)
                FacebookControl.SubmitScore(1, ok => GrantReward(ok, returning, storedScore));
        });
    }

    static int Amount(string key) { return Mathf.Max(0, PlayerData.GetInt(key)); }

    // The coins of a returning player: per ranked friend by the stored rank, capped; otherwise the
    // connection reward. Amounts below 0 count as 0. Nothing at all for a failed post.
    public static void GrantReward(bool posted, bool returning, int storedScore)
    {
        if (!posted)
            return;
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null)
            return;
        if (returning)
        {
            int rank = config.GetSocialValue(2);
            int count = config.GetSocialValue(3);
            int perFriend = rank <= 0 ? 0 : rank <= 3 ? Amount(RankRewardKeys[rank - 1]) : Amount(LowerRankRewardKey);
            long total = (long)Mathf.Max(0, count) * perFriend;
            int coins = (int)Math.Min(total, (long)Amount(RewardCapKey));
            int added = PlayerData.AddCoins(coins, true);
            Popups.ShowFacebookInvite(storedScore, rank, count, added);
        }
        else
        {
            int added = PlayerData.AddCoins(Amount(ConnectRewardKey), true);
            Popups.ShowFacebookMessage(added);
        }
        config.SetSocialValue(1, 1);
        config.SetSocialValue(2, 0);
        config.SetSocialValue(3, 0);
    }

    // ---- The game service ----------------------------------------------------------------------

    public void OnGameCenterFriends(Friend[] friends)
    {
        GameCenterControl.RequestScores(m_OnGameCenterScores, GameCenterReporter.GetLeaderboardId(LeaderboardList.CurrentPack()));
    }

    // Without a signed-in player (a reply after signing out) the list shows without the player
    // and without challenge marks.
    public void OnGameCenterScores(Friend[] friends)
    {
        if (GetSelectedTab() != GameCenterTab)
            return;
        ClearRows();
        List<Friend> entries = friends == null ? new List<Friend>() : friends.Where(f => f != null).ToList();
        if (entries.Count < FewFriends && fixedEntries != null)
            for (int i = 1; i < fixedEntries.Length; ++i)
                if (fixedEntries[i] != null)
                    entries.Add(fixedEntries[i]);
        Friend me = GameCenterControl.GetLocalPlayer();
        List<Friend> ranked = RankWithPlayer(entries, me);
        int myIndex = me != null ? ranked.IndexOf(me) : -1;
        bool canChallenge = me != null && me.score > 0 && GameCenterControl.osMajorVersion() >= 6;
        int n = Mathf.Min(maxRows, ranked.Count);
        for (int i = 0; i < ranked.Count && n > 0; ++i, --n)
        {
            Friend entry = ranked[i];
            LeaderboardList row = AddRow(entry);
            if (row != null && canChallenge && i > myIndex && !entry.nameIsTextKey && me.score > entry.score)
                row.SetChallenge(true);
        }
        HideSpinner();
        if (list != null && myIndex >= 0)
            list.ScrollToIndex(myIndex, ScrollSeconds);
    }

    // ---- After a level -------------------------------------------------------------------------

    // Moves the entry to the place of its score; -1 when no row holds it (nothing changes).
    public int MoveRow(Friend entry)
    {
        if (entry == null)
            return 0;
        int cur = -1;
        for (int i = 0; i < rows.Length; ++i)
            if (rows[i] != null && rows[i].friend == entry)
            {
                cur = i;
                break;
            }
        if (cur < 0)
            return -1;
        int target = 0;
        for (int i = 0; i < rows.Length; ++i)
        {
            Friend held = rows[i] != null ? rows[i].friend : null;
            if (held == null || held.score <= entry.score)
                break;
            target = i + 1;
            if (!held.installed)
                break;
        }
        target = Mathf.Clamp(target, 0, Mathf.Min(maxRows, rows.Length) - 1);
        if (target == cur)
        {
            rows[cur].SetFriend(entry);
            return target;
        }
        rows[cur].Clear();
        if (target > cur)
        {
            for (int k = cur + 1; k <= target; ++k)
            {
                Friend moved = rows[k].friend;
                rows[k].Clear();
                rows[k - 1].SetFriend(moved);
            }
            rows[target].SetFriend(entry);
        }
        else
        {
            Friend carried = entry;
            for (int k = target; k <= cur; ++k)
            {
                Friend taken = rows[k].friend;
                rows[k].Clear();
                rows[k].SetFriend(carried);
                if (carried != null && carried.source == Friend.GameService && !carried.isCurrentUser)
                    rows[k].SetChallenge(true);
                carried = taken;
            }
        }
        return target;
    }

    public void RefreshOwnRow()
    {
        if (GetSelectedTab() == NoTab)
        {
            ShowLocalEntries();
            return;
        }
        Debug.Log(MoveOwnRowLine);
        foreach (LeaderboardList row in rows)
            if (row != null && row.friend != null && row.friend.isCurrentUser)
            {
                int index = MoveRow(row.friend);
                if (index >= 0 && list != null)
                    list.ScrollToIndex(index, ScrollSeconds);
                return;
            }
    }
}
