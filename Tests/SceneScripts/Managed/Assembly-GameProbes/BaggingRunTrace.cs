using System.Globalization;
using OrvelEngine;

// Watches a bagging level as a player goes through it by taps and drags, and writes each card the
// player meets to the log once per play, with its frame: the start card once it is up, the theme
// screen once open and once its spin has drawn the theme (with the names it ran through), the
// theme banner once it has come down, play once it runs (with the power-up column), every change
// of the score multiplier, a delivery queued for the belt, the pause menu opened and closed (with
// the music volume), the finale, and the end card once shown, again once its count has reached
// the score (with the texts it shows and the player's coin balance) and once its new-best bonus
// is paid, and once the level's time bar is drawn, whether the bar and its clock lie within the
// screen's width ("time bar on the screen" or "time bar beyond the screen's edge"). Every line starts "bagging run: ", but for one: once the end card is up, the level
// board's rows and the pack's leaderboard ("bagging board: "). The scripts' generator is seeded
// as the level wakes.
public class BaggingRunTrace : MonoBehaviour
{
    public const string Prefix = "bagging run: ";
    public const string BoardPrefix = "bagging board: ";

    bool m_TimeBar;
    bool m_StartCard, m_Banner, m_ThemeScreen, m_Playing, m_Paused, m_Resumed, m_Finale, m_EndCard, m_Counted, m_Bonus;
    int m_Multiplier = 1;
    int m_Pending;
    // The theme the spin showed last and how many names it has shown.
    GroceryTheme m_Spin;
    int m_SpinNames;
    bool m_Spun;

    // The scripts' one generator, seeded as each level wakes, before any draw of the level.
    public int seed = 7;

    void Awake() { Random.seed = seed; }

    static void Log(string text) { Debug.Log(Prefix + text + " at frame " + Time.frameCount); }

    static string Number(float f) { return f.ToString("0.###", CultureInfo.InvariantCulture); }

    static string Music()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        return sounds != null ? Number(sounds.musicVolume) : "none";
    }

    static string Column(BaggingMode mode)
    {
        string names = "";
        foreach (Powerup p in mode.activePowerups)
            names += (names.Length > 0 ? "," : "") + (p != null ? p.name : "none");
        return names.Length > 0 ? names : "empty";
    }

    // The pack's leaderboard and the filled rows of the mode's level board: "<rank> <name> <score
    // text>" each, and where the board hangs.
    static string Board(BaggingMode mode)
    {
        GameFlow flow = GameRoot.get_GameFlow();
        string text = "of leaderboard \"" + GameCenterReporter.GetLeaderboardId(flow != null ? flow.currentPack : null) + "\"";
        LeaderboardScreen board = mode.leaderboardScreen;
        if (board == null)
            return text + ", none";
        text += ", on " + (board.transform.parent != null ? board.transform.parent.name : "nothing") + ", rows";
        foreach (LeaderboardList row in board.rows)
            if (row != null && row.friend != null)
                text += " " + row.rank + " " + row.friend.name + " " + (row.scoreLabelA != null ? row.scoreLabelA.Text : "none") + ";";
        return text;
    }

    static Renderer[] TimeBarParts()
    {
        HintRule timer = BaggingMode.LevelTimer();
        if (timer == null || timer.timerBar == null || timer.clockIcon == null)
            return null;
        return new Renderer[] { timer.timerBar.GetComponent<Renderer>(), timer.clockIcon.GetComponent<Renderer>() };
    }

    static bool TimeBarDrawn()
    {
        Renderer[] parts = TimeBarParts();
        if (parts == null)
            return false;
        foreach (Renderer r in parts)
            if (r == null || r.bounds.size.x <= 0f)
                return false;
        return true;
    }

    static bool TimeBarWithinScreen()
    {
        Camera cam = Camera.main;
        if (cam == null)
            return false;
        float left = cam.ViewportToWorldPoint(new Vector3(0f, 0.5f, 0f)).x, right = cam.ViewportToWorldPoint(new Vector3(1f, 0.5f, 0f)).x;
        foreach (Renderer r in TimeBarParts())
            if (r.bounds.min.x < left - 0.01f || r.bounds.max.x > right + 0.01f)
                return false;
        return true;
    }

    void Update()
    {
        BaggingMode mode = BaggingMode.Instance;
        if (mode == null)
            return;
        int wins = mode.levelInfo != null ? mode.levelInfo.wins : -1;
        if (!m_StartCard && mode.hud != null && mode.hud.gameObject.activeSelf && mode.hud.transform.position == GameHud.ShownPosition)
        {
            m_StartCard = true;
            Log("start card up, wins " + wins + ", balance " + PlayerData.GetBalance());
        }
        if (!m_ThemeScreen && mode.themeScreen != null && mode.themeScreen.gameObject.activeSelf
            && mode.themeScreen.transform.position == Vector3.zero)
        {
            m_ThemeScreen = true;
            GroceryTheme theme = ThemeSelector.GetCurrent();
            Log("theme screen up, theme " + (theme != null ? theme.id : "none") + ", balance " + PlayerData.GetBalance());
            m_Spin = theme;
            m_SpinNames = 1;
        }
        if (m_ThemeScreen && !m_Spun)
        {
            GroceryTheme shown = ThemeSelector.StoredTheme;
            if (!ReferenceEquals(shown, m_Spin))
                ++m_SpinNames;
            m_Spin = shown;
            if (ThemeSelector.chosenTheme != null)
            {
                m_Spun = true;
                Log("theme spun through " + m_SpinNames + " names, drawn " + ThemeSelector.chosenTheme.id + ", named "
                    + (mode.themeScreen.themeNameText != null ? mode.themeScreen.themeNameText.textKey : "none"));
            }
        }
        if (!m_Banner && mode.hint != null && mode.hint.transform.position == mode.hint.shownPosition)
        {
            m_Banner = true;
            Log("banner in, " + (mode.hint.nameText != null ? mode.hint.nameText.Text : "no name"));
        }
        if (!m_Playing && mode.playState == 1)
        {
            m_Playing = true;
            Log("playing, column " + Column(mode) + ", balance " + PlayerData.GetBalance());
        }
        if (mode.scoreMultiplier != m_Multiplier)
        {
            m_Multiplier = mode.scoreMultiplier;
            Log("multiplier " + m_Multiplier);
        }
        if (mode.pendingGroceries.Count > m_Pending)
        {
            GameObject first = mode.pendingGroceries[0];
            Log("delivery queued, " + mode.pendingGroceries.Count + " of " + (first != null ? first.name : "none"));
        }
        m_Pending = mode.pendingGroceries.Count;
        if (!m_Paused && mode.pauseMenu != null && mode.pauseMenu.transform.position == PauseMenu.ShownPosition)
        {
            m_Paused = true;
            Log("paused, time scale " + Number(Time.timeScale) + ", music " + Music());
        }
        if (m_Paused && !m_Resumed && mode.pauseMenu.transform.position == PauseMenu.HiddenPosition)
        {
            m_Resumed = true;
            Log("resumed, time scale " + Number(Time.timeScale) + ", music " + Music());
        }
        if (!m_TimeBar && TimeBarDrawn())
        {
            m_TimeBar = true;
            Log(TimeBarWithinScreen() ? "time bar on the screen" : "time bar beyond the screen's edge");
        }
        if (!m_Finale && mode.finaleStarted)
        {
            m_Finale = true;
            Log("finale");
        }
        MoreScreen card = mode.scoreScreen;
        if (card == null || !card.gameObject.activeSelf || card.transform.position != MoreScreen.ShownPosition)
            return;
        if (!m_EndCard)
        {
            m_EndCard = true;
            Log("end card up, score " + Number(card.score) + ", coins earned " + card.coinsEarned + ", new best " + card.isNewBest);
            Debug.Log(BoardPrefix + Board(mode));
        }
        if (!m_Counted && card.titleText != null && card.titleText.Text == MoreScreen.FormatScore(card.score))
        {
            m_Counted = true;
            Log("end card counted, title " + card.titleText.Text + ", coins " + (card.coinsText != null ? card.coinsText.Text : "none")
                + ", skipped " + card.skipRequested + ", balance " + PlayerData.GetBalance() + ", record wins " + wins + " best "
                + (mode.levelInfo != null ? mode.levelInfo.bestScore : -1));
        }
        if (m_Counted && !m_Bonus && card.coinsEarned > 0)
        {
            m_Bonus = true;
            Log("new-best bonus, coins earned " + card.coinsEarned + ", balance " + PlayerData.GetBalance());
        }
    }
}

// Writes the player's coin balance to the log, "menu balance: N", a few frames after its scene
// loads, once the game's services are up.
public class MenuBalance : MonoBehaviour
{
    int m_Frames;

    void Update()
    {
        if (++m_Frames == 5)
            Debug.Log("menu balance: " + PlayerData.GetBalance());
    }
}
