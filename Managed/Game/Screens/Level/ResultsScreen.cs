using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The panel that closes every level of the rule-based modes: the level's name, success or
// failure, the score widget's count-up with up to three stars, a new-best badge, the challenge
// cards' new marks, the reason of a failure, and the ways on (back, retry, next).
public class ResultsScreen : MonoBehaviour
{
    public const string SuccessTitleKey = "results_title_won";
    public const string FailureTitleKey = "results_title_lost";
    public const string ScoreTextName = "ScoreText";
    public const string StarSoundPrefix = "star_";
    public const string NewBestSound = "score_big";
    public const string FailureSound = "grocery_lost";
    public const string FailureRowName = "FailureIcons";
    public static readonly Color WonBackdrop = new Color(0.3098f, 0.7569f, 0.9294f, 0.5882f);
    public static readonly Color LostBackdrop = new Color(0.7058f, 0.1961f, 0.1412f, 0.92f);

    public Component levelNameLabel;
    public Component levelNameShadowLabel;
    public SpriteText titleText;
    public Transform goalIconAnchor;
    public Transform resultAnchor;
    public SpriteRoot newBestBadge;
    public GameObject goalArea;
    public Component[] starFrames = new Component[3];
    public Component[] stars = new Component[3];
    public SpriteText[] thresholdTexts = new SpriteText[3];
    public SpriteText captionText;
    public GroceryCard challengeCards;
    public Transform backGroup;
    public UIPushButton backButton;
    public Transform retryGroup;
    public UIPushButton retryButton;
    public Transform nextGroup;
    public UIPushButton nextButton;
    public Transform leaderboardGroup;
    public UIPushButton leaderboardButton;
    public UIPushButton feedbackButton;
    public GameObject meterResultPrefab;
    public GameObject timerResultPrefab;
    public GameObject counterResultPrefab;
    public GameObject timeUpPrefab;
    public GameObject clockResultPrefab;
    public GameObject eventCountPrefab;
    public SpriteRoot[] flashSprites = new SpriteRoot[6];

    public Stopwatch feedbackLimiter;
    public UIPanelBase panel;
    public bool[] starLit = new bool[3];
    public SpriteText[] scoreTexts = new SpriteText[0];
    public SpriteRoot goalIcon;
    public int lastTouchCount;
    public Color backdropColour;
    public float bannerFactor = 1.0f;
    public bool countUpActive;
    // What the failure explanation created, for the screen's checks.
    public GameObject failurePart;

    ControlInputDelegate m_OnBack, m_OnRetry, m_OnNext, m_OnFeedback, m_OnLeaderboard;

    void Awake()
    {
        panel = GetComponent<UIPanelBase>();
        starLit = new bool[3];
    }

    void Start()
    {
        feedbackLimiter = new Stopwatch(1.0f, false);
        if (feedbackButton == null)
            return;
        if (BuildInfo.Variant == 9)
        {
            feedbackButton.ControlEnabled = false;
            foreach (SpriteRoot sprite in feedbackButton.GetComponentsInChildren<SpriteRoot>())
                sprite.Hide(true);
            return;
        }
        if (m_OnFeedback == null)
            m_OnFeedback = OnFeedbackTap;
        feedbackButton.SetInputHandler(m_OnFeedback);
    }

    void Update()
    {
        int touches = Input.touchCount;
        if (countUpActive && lastTouchCount > 0 && touches < lastTouchCount)
        {
            GameModeBase mode = LevelScreens.Mode();
            if (mode != null && mode.objective != null)
                mode.objective.SkipCountUp();
        }
        lastTouchCount = touches;
    }

    // A tally stopped with the screen leaves no looping sound behind.
    void OnDisable()
    {
        GameModeBase mode = LevelScreens.Mode();
        if (mode != null && mode.objective != null)
            mode.objective.ReleaseTallySound();
    }

    public void PlaceAt() { transform.position = LevelScreens.ParkedResults; }

    public virtual void SetScoreText(string text)
    {
        foreach (SpriteText t in scoreTexts)
            if (t != null)
                t.Text = text;
    }

    public virtual void LightStar(int i)
    {
        if (i < 0 || i >= starLit.Length || starLit[i])
            return;
        starLit[i] = true;
        if (i < stars.Length && stars[i] != null)
            YqAnimScale.Run(stars[i].gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.Spring, 0.3f, 0f,
                null, null);
        if (i < thresholdTexts.Length && thresholdTexts[i] != null)
        {
            YqAnimScale.RunTo(thresholdTexts[i].gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.CircOut, 0.3f, 0f,
                null, null);
            YqAnimTextColor.RunTo(thresholdTexts[i], YqAnimation.VALUE_MODE.Absolute, new Color(1f, 1f, 1f, 0f), YqAnimation.Linear, 0.2f,
                0f, null, null);
        }
        if (i + 1 < starFrames.Length && i + 1 < thresholdTexts.Length)
            LevelScreens.ScaleIn(thresholdTexts[i + 1], Vector3.one, 0.3f);
        LevelScreens.PlayLevelSound(StarSoundPrefix + (i + 1));
    }

    public void RegisterOrientationCallbacks()
    {
        ScreenOrientationHelper.firstHandler = Back;
        ScreenOrientationHelper.secondHandler = null;
        ScreenOrientationHelper.thirdHandler = null;
    }

    public void EnableButtons()
    {
        foreach (UIPushButton b in new UIPushButton[] { backButton, retryButton, nextButton })
            if (b != null)
                b.ControlEnabled = true;
    }

    public bool ButtonsEnabled
    {
        get { return backButton != null && backButton.ControlEnabled && retryButton != null && retryButton.ControlEnabled; }
    }

    GameObject PlaceUnder(GameObject prefab, Vector3 at)
    {
        if (prefab == null)
            return null;
        GameObject made = Instantiate(prefab, at, Quaternion.identity) as GameObject;
        if (made == null)
            return null;
        made.transform.parent = transform;
        GameUtil.SetLayerRecursively(made, LevelScreens.LayerName);
        return made;
    }

    GameObject ResultPrefab(int widgetKind)
    {
        switch (widgetKind)
        {
            case 0: return meterResultPrefab;
            case 1: return timerResultPrefab;
            case 2: return counterResultPrefab;
            case 3: return clockResultPrefab;
            default: return null;
        }
    }

    public void Build(bool won, LevelInfo previousRecord, LevelInfo currentRecord)
    {
        GameModeBase mode = LevelScreens.Mode();
        if (mode != null && mode.levelInfo != null)
        {
            LevelScreens.ApplyLabel(levelNameLabel, mode.levelInfo.labelText);
            LevelScreens.ApplyLabel(levelNameShadowLabel, mode.levelInfo.labelText);
        }
        if (mode != null)
        {
            goalIcon = LevelScreens.PlaceGoalIcon(transform, goalIconAnchor, mode.goalKind);
            if (goalIcon != null)
                goalIcon.transform.localScale = Vector3.one;
        }
        foreach (Component star in stars)
            if (star != null)
                star.transform.localScale = Vector3.zero;
        if (won && mode != null)
        {
            LevelScreens.ApplyLabel(titleText, SuccessTitleKey);
            int kind = LevelScreens.WidgetKind(mode);
            GameObject result = resultAnchor != null ? PlaceUnder(ResultPrefab(kind), resultAnchor.position) : null;
            List<SpriteText> found = new List<SpriteText>();
            if (result != null)
                foreach (SpriteText t in result.GetComponentsInChildren<SpriteText>(true))
                    if (t.name == ScoreTextName && found.Count < 2)
                        found.Add(t);
            scoreTexts = found.ToArray();
            if (captionText != null)
                captionText.Hide(true);
        }
        else if (!won)
        {
            LevelScreens.ApplyLabel(titleText, FailureTitleKey);
        }
        if (newBestBadge != null)
            newBestBadge.transform.localScale = Vector3.zero;
        if (mode != null && challengeCards != null)
            challengeCards.Show(previousRecord);
        foreach (SpriteRoot flash in flashSprites)
            if (flash != null)
                flash.SetColor(new Color(1f, 1f, 1f, 0f));
        foreach (Transform group in new Transform[] { backGroup, retryGroup, nextGroup, leaderboardGroup })
            if (group != null)
                group.localScale = Vector3.zero;
        LayoutButtons();
        if (BannerAds.IsEnabled())
            MakeRoomForBanner();
    }

    public void LayoutButtons()
    {
        float xa = LevelScreens.EdgeX(LevelScreens.LeftEdgeName, 0f);
        float xb = LevelScreens.EdgeX(LevelScreens.RightEdgeName, 0f);
        MenuNames.SetLocalX(backGroup, xa + 0.3f);
        MenuNames.SetLocalX(nextGroup, xb - 0.3f);
        if (leaderboardGroup != null && nextGroup != null)
            leaderboardGroup.localPosition = nextGroup.localPosition;
        if (feedbackButton != null)
            MenuNames.SetLocalX(feedbackButton.transform, xb - 0.3f);
    }

    public void MakeRoomForBanner()
    {
        float h = BannerAds.bannerHeight;
        bannerFactor = 0.8f;
        foreach (Transform group in new Transform[] { backGroup, retryGroup, nextGroup, leaderboardGroup })
            if (group != null)
                group.Translate(0f, h * 0.8f, 0f, TransformSpace.WorldAxes);
        if (challengeCards != null)
        {
            challengeCards.transform.Translate(0f, h * 0.5f, 0f, TransformSpace.WorldAxes);
            challengeCards.transform.localScale *= 0.9f;
        }
        if (goalArea != null)
        {
            goalArea.transform.Translate(0f, h * 0.2f, 0f, TransformSpace.WorldAxes);
            goalArea.transform.localScale *= 0.8f;
        }
    }

    static void SlideIn(Component target, YqInterpolator easing, float delay)
    {
        if (target == null)
            return;
        Vector3 home = target.transform.localPosition;
        YqAnimPosition.Run(target.gameObject, YqAnimation.VALUE_MODE.Explicit, home + new Vector3(4f, 0f, 0f), home, easing, 0.5f, delay,
            null, null);
    }

    static void FadeTextIn(SpriteText text, float delay)
    {
        if (text == null)
            return;
        Color c = text.Color;
        Color clear = new Color(c.r, c.g, c.b, 0f);
        text.SetColor(clear);
        YqAnimTextColor.Run(text, YqAnimation.VALUE_MODE.Explicit, clear, c, YqAnimation.Linear, 0.3f, delay, null, null);
    }

    void PopGroup(Transform group, UIPushButton button, ControlInputDelegate handler, bool disable)
    {
        if (group != null)
            YqAnimScale.Run(group.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one * bannerFactor, YqAnimation.Spring,
                0.6f, 0f, null, null);
        if (button == null)
            return;
        button.SetInputHandler(handler);
        if (disable)
            button.ControlEnabled = false;
    }

    public IEnumerator Show(bool won, LevelInfo previousRecord, LevelInfo currentRecord)
    {
        return OpenRoutine(won, previousRecord, currentRecord);
    }

    public IEnumerator OpenRoutine(bool won, LevelInfo previousRecord, LevelInfo currentRecord)
    {
        Build(won, previousRecord, currentRecord);
        countUpActive = true;
        // Shown where the level's other screens show, in front of the menu dimmer the show fades
        // in behind it: at its parking depth the dimmer would cover the screen and its collider
        // would take every tap meant for the buttons.
        transform.position = LevelScreens.ShownInFront;
        if (panel != null)
            panel.Present();
        SlideIn(levelNameLabel, YqAnimation.BackOut, 0f);
        FadeTextIn(levelNameLabel != null ? levelNameLabel.GetComponent<SpriteText>() : null, 0f);
        SlideIn(levelNameShadowLabel, YqAnimation.BackOut, 0f);
        FadeTextIn(levelNameShadowLabel != null ? levelNameShadowLabel.GetComponent<SpriteText>() : null, 0f);
        SlideIn(titleText, YqAnimation.CircOut, 0.3f);
        FadeTextIn(titleText, 0.3f);
        if (goalIcon != null)
        {
            SlideIn(goalIcon, YqAnimation.BackOut, 0f);
            Color c = goalIcon.Color;
            YqAnimSpriteColor.Run(goalIcon, YqAnimation.VALUE_MODE.Explicit, new Color(c.r, c.g, c.b, 0f), c, YqAnimation.Linear, 0.3f, 0f,
                null, null);
        }
        if (m_OnBack == null)
        {
            m_OnBack = OnBackTap;
            m_OnRetry = OnRetryTap;
            m_OnNext = OnNextTap;
        }
        PopGroup(backGroup, backButton, m_OnBack, true);
        PopGroup(retryGroup, retryButton, m_OnRetry, true);
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        if ((won && pack != null && pack.levels.Count > 1) || (pack != null && pack.IsNextUnlocked()))
            PopGroup(nextGroup, nextButton, m_OnNext, true);
        // A one-level pack with a leaderboard offers it while the game service is ready.
        if (pack != null && pack.levels.Count == 1 && GameCenterReporter.IsReady()
            && !string.IsNullOrEmpty(GameCenterReporter.GetLeaderboardId(pack)))
        {
            if (m_OnLeaderboard == null)
                m_OnLeaderboard = OnLeaderboardTap;
            PopGroup(leaderboardGroup, leaderboardButton, m_OnLeaderboard, false);
        }
        BannerAds.Show(false);
        RegisterOrientationCallbacks();
        if (won)
            yield return StartCoroutine(RevealRoutine(previousRecord, currentRecord));
        else
            yield return StartCoroutine(FailureRoutine());
    }

    public IEnumerator RevealRoutine(LevelInfo previousRecord, LevelInfo currentRecord)
    {
        GameModeBase mode = LevelScreens.Mode();
        HudWidget widget = mode != null ? mode.objective : null;
        backdropColour = WonBackdrop;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            StartCoroutine(screens.FadeMenuDimmerTo(0.5f, backdropColour));
        FlashLights();
        if (widget == null)
        {
            EnableButtons();
            yield break;
        }
        for (int i = 0; i < thresholdTexts.Length; ++i)
        {
            if (thresholdTexts[i] == null)
                continue;
            thresholdTexts[i].Text = widget.GetThresholdText(i);
            thresholdTexts[i].transform.localScale = Vector3.zero;
        }
        if (thresholdTexts.Length > 0)
            LevelScreens.ScaleIn(thresholdTexts[0], Vector3.one, 0.3f);
        yield return StartCoroutine(widget.AnimateResults(this));
        if (IsNewBest(widget, previousRecord, currentRecord))
        {
            ShowNewBest();
            yield return new WaitForSeconds(0.5f);
        }
        if (challengeCards != null)
            yield return StartCoroutine(challengeCards.RevealRoutine(previousRecord, currentRecord));
        EnableButtons();
    }

    public bool newBestShown;

    // A new best in the widget's own direction: a clock whose less time is better beats a lower
    // time, any other widget a higher result.
    public static bool IsNewBest(HudWidget widget, LevelInfo previousRecord, LevelInfo currentRecord)
    {
        int previous = previousRecord != null ? previousRecord.bestScore : 0;
        int current = currentRecord != null ? currentRecord.bestScore : 0;
        HudStars clock = widget as HudStars;
        if (clock != null)
            return clock.Beats(current, previous);
        return current > previous;
    }

    void ShowNewBest()
    {
        newBestShown = true;
        if (newBestBadge == null)
            return;
        YqAnimSpriteColor.Run(newBestBadge, YqAnimation.VALUE_MODE.Explicit, new Color(0f, 0f, 0f, 0f), Color.white, YqAnimation.Linear, 0.2f,
            0f, null, null);
        YqAnimScale.Run(newBestBadge.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.one * 2.0f, Vector3.one * 1.2f, YqAnimation.QuintIn,
            0.4f, 0f, null, null);
        YqAnimJitterPosition.Run(newBestBadge.gameObject, Vector3.one * 0.2f, 0.2f, 0.4f, null, null);
        // The music fades over to the new-best jingle.
        SoundManager sounds = GameRoot.get_SoundManager();
        AudioClip jingle = LevelScreens.LevelClip(NewBestSound);
        if (sounds != null && jingle != null)
            sounds.PlayMusicClip(jingle, false, 0.4f);
    }

    // Runs to its end in one step: the reason of the failure, then the buttons.
    public IEnumerator FailureRoutine()
    {
        GameModeBase mode = LevelScreens.Mode();
        HudWidget widget = mode != null ? mode.objective : null;
        backdropColour = LostBackdrop;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            StartCoroutine(screens.FadeMenuDimmerTo(0.5f, backdropColour));
        LevelScreens.PlayLevelSound(FailureSound);
        GameRule rule = mode != null ? mode.failedRule : null;
        if (rule != null)
            ExplainRule(rule);
        else if (widget != null && widget.GetStars() == 0)
        {
            if (captionText != null)
                captionText.Text = widget.GetLabel();
            for (int i = 0; i < thresholdTexts.Length; ++i)
            {
                if (thresholdTexts[i] == null)
                    continue;
                if (i == 0)
                    thresholdTexts[i].Text = widget.GetThresholdText(0);
                else
                    thresholdTexts[i].Hide(true);
            }
        }
        EnableButtons();
        yield break;
    }

    void ExplainRule(GameRule rule)
    {
        Vector3 at = goalArea != null ? goalArea.transform.position : transform.position;
        if (goalArea != null)
            goalArea.SetActive(false);
        if (captionText != null)
            captionText.Text = rule.GetLabel();
        HintRule timer = rule as HintRule;
        if (timer != null)
        {
            failurePart = PlaceUnder(timeUpPrefab, at);
            if (failurePart != null)
                foreach (SpriteText t in failurePart.GetComponentsInChildren<SpriteText>(true))
                    t.Text = timer.GetLimitText();
            return;
        }
        GoalTrackerRule tracker = rule as GoalTrackerRule;
        if (tracker != null)
        {
            failurePart = TrackerRow(tracker.maxCount + 1, at);
            return;
        }
        LevelEventRule events = rule as LevelEventRule;
        if (events != null)
        {
            failurePart = PlaceUnder(eventCountPrefab, at);
            UISpriteControl control = failurePart != null ? failurePart.GetComponentInChildren<UISpriteControl>() : null;
            if (control != null)
                control.Text = events.maxBags.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
    }

    // The tracker's icons 1.8 apart, centred as a row on the goal area's place.
    GameObject TrackerRow(int n, Vector3 at)
    {
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        GameObject prefab = library != null ? library.trackerIconPrefab : null;
        if (prefab == null)
            return null;
        List<GameObject> icons = new List<GameObject>();
        for (int k = 0; k < n; ++k)
        {
            GameObject icon = Instantiate(prefab, at + new Vector3(1.8f * k, 0f, 0f), Quaternion.identity) as GameObject;
            if (icon == null)
                continue;
            GameUtil.SetLayerRecursively(icon, LevelScreens.LayerName);
            icon.transform.localScale = Vector3.one * 1.5f;
            StateSpriteBase sprite = icon.GetComponent<StateSpriteBase>();
            if (sprite != null)
                sprite.PlayState(1);
            icons.Add(icon);
        }
        if (icons.Count == 0)
            return null;
        Bounds b = new Bounds(icons[0].transform.position, Vector3.zero);
        bool first = true;
        foreach (GameObject icon in icons)
        {
            Bounds ib = GameUtil.GetRendererBounds(icon);
            if (ib.size == Vector3.zero)
                ib = new Bounds(icon.transform.position, Vector3.zero);
            if (first) b = ib; else b.Encapsulate(ib);
            first = false;
        }
        GameObject row = new GameObject(FailureRowName);
        row.transform.position = b.center;
        foreach (GameObject icon in icons)
            icon.transform.parent = row.transform;
        row.transform.position = at;
        row.transform.parent = transform;
        return row;
    }

    public void FlashLights()
    {
        float d = 1.0f;
        for (int pass = 0; pass < 3; ++pass)
        {
            Flash(0, d); d += 0.3f;
            Flash(1, d); Flash(2, d); d += 0.3f;
            Flash(3, d); d += 0.3f;
            Flash(4, d); d += 0.3f;
            Flash(5, d);
        }
    }

    void Flash(int i, float d)
    {
        if (i >= flashSprites.Length || flashSprites[i] == null)
            return;
        Color off = new Color(1f, 1f, 1f, 0f), on = new Color(1f, 1f, 1f, 1f);
        YqAnimSpriteColor.Run(flashSprites[i], YqAnimation.VALUE_MODE.Explicit, off, on, YqAnimation.QuartIn, 0.3f, d, null, null);
        YqAnimSpriteColor.Run(flashSprites[i], YqAnimation.VALUE_MODE.Explicit, on, off, YqAnimation.QuartOut, 0.3f, d + 0.3f, null, null);
    }

    public void Back()
    {
        LevelScreens.PlayBack();
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.ClearMenuDimmer(0.5f));
        BannerAds.Hide();
        LevelIntroScreen.LeaveLevel();
    }

    public void Retry()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.RestartLevel();
    }

    public void Next()
    {
        BannerAds.Hide();
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        if (pack == null)
            return;
        int n = pack.currentLevel + 1;
        // A locked next level keeps the screen and says what it requires.
        if (n >= 0 && n < pack.levels.Count && !pack.levels[n].IsUnlocked())
        {
            LevelInfo level = pack.levels[n];
            GameConfig config = GameRoot.get_GameConfig();
            if (config == null)
                return;
            bool byStars;
            int required;
            if (GameConfig.RequirementOf(level.starsRequired, level.bonusRequired, out byStars, out required))
                config.ShowProgressSummary(byStars, required, TextTable.GetText(level.labelText));
            return;
        }
        pack.OpenLevel();
    }

    static void ThroughInterstitial(System.Action action)
    {
        InterstitialAds ads = BuildInfo.AdMode == 2 ? GameRoot.get_InterstitialAds() : null;
        if (ads != null)
            ads.TryShow(action);
        else
            action();
    }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap)
            ThroughInterstitial(Back);
    }

    public void OnRetryTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        LevelScreens.PlayClick();
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.ClearMenuDimmer(0.5f));
        BannerAds.Hide();
        ThroughInterstitial(Retry);
    }

    public void OnNextTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        LevelScreens.PlayClick();
        ThroughInterstitial(Next);
    }

    public void OnLeaderboardTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        LevelScreens.PlayClick();
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        string board = GameCenterReporter.GetLeaderboardId(pack);
        if (string.IsNullOrEmpty(board))
            return;
        Tracking.LogScreenAction(pack.packKind == 5 ? 17 : pack.packKind == 6 ? 18 : 16);
        if (GameCenterReporter.IsReady())
            GameCenterReporter.ShowLeaderboard(board);
        else
            GameCenterReporter.ShowLeaderboards();
    }

    // At most one support mail per token, taps closer than a second apart ignored.
    public int supportMailsOpened;

    public void OnFeedbackTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap || feedbackLimiter == null)
            return;
        if (!feedbackLimiter.CheckInterval() || !feedbackLimiter.TakeToken())
            return;
        Tracking.LogScreenAction(8);
        supportMailsOpened += 1;
        LevelScreens.OpenSupportMail();
    }

    public void OnSupportMailResult(bool sent)
    {
        if (!sent && feedbackLimiter != null)
            feedbackLimiter.AddToken();
    }
}
