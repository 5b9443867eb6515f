using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The bagging mode's assets, set in the level scene: prefabs, sounds and the per-type lookup
// tables (keys, special materials and sounds in parallel arrays).
public class BaggingAssets : MonoBehaviour
{
    public AudioClip[] musicClips = new AudioClip[0];
    public GameObject comboDisplayPrefab;
    public GameObject hudPrefab;
    public GameObject themeScreenPrefab;
    public GameObject pauseMenuPrefab;
    public GameObject resultsScreenPrefab;
    public GameObject leaderboardScreenPrefab;
    public GameObject floatingHintPrefab;
    public Powerup[] powerupPrefabs = new Powerup[0];
    public GameObject emptySlotPrefab;
    public GameObject specialLossEffectPrefab;
    public GameObject specialEffectPrefab;
    public GameObject matchEffectPrefab;
    public GameObject specialAuraPrefab;
    public GameObject threeBurstPrefab;
    public GameObject fourEffectPrefab;
    public AudioClip matchSound;
    public AudioClip fourSound;
    public AudioClip fiveSound;
    public AudioClip specialLoopSound;
    public AudioClip ambienceClip;
    public AudioClip finaleSound;
    public AudioClip bagCloseSound;
    public GroceryType[] groceryTypeKeys = new GroceryType[0];
    public Material[] specialMaterials = new Material[0];
    public AudioClip[] typeSounds = new AudioClip[0];
    // What the level's cards take of the configuration: the marker they place, the theme banner's
    // multiplier sound with its three pitches (for 2, 4 and 8) and its landing sound.
    public GameObject markerPrefab;
    public AudioClip multiplierSound;
    public float[] multiplierPitches = { 1.0f, 1.12f, 1.25f };
    public AudioClip landingSound;
    // The popups' pictures: the four how-to-play pages, the progress bonus and the summary.
    public GameObject[] helpPagePictures = new GameObject[4];
    public GameObject bonusPicture;
    public GameObject summaryPicture;

    int KeyIndex(GroceryType type)
    {
        if (groceryTypeKeys == null)
            return -1;
        return System.Array.IndexOf(groceryTypeKeys, type);
    }

    public Material SpecialMaterialFor(GroceryType type)
    {
        int i = KeyIndex(type);
        return i >= 0 && specialMaterials != null && i < specialMaterials.Length ? specialMaterials[i] : null;
    }

    public AudioClip TypeSoundFor(GroceryType type)
    {
        int i = KeyIndex(type);
        return i >= 0 && typeSounds != null && i < typeSounds.Length ? typeSounds[i] : null;
    }
}

// The main game mode: a timed level with a belt fed from the level's deliveries, power-ups, the
// current theme and three-, four- and five-of-a-kind groups, and a last-chance finale when a rule
// ends play. Reachable as BaggingMode.Instance while enabled; the combination operations are
// static and act on that instance.
public class BaggingMode : GameModeBase
{
    public const string MusicKey = "bagging";
    public const float OutOfView = 40.0f;
    public const int MaxMultiplier = 8;
    public const int ColumnSlots = 3;
    public const string FinaleTextKey = "BAGGING_FINALE";

    public BaggingAssets assets;
    public ComboDisplay comboDisplay;
    public GameHud hud;
    public ThemeScreen themeScreen;
    public PauseMenu pauseMenu;
    public MoreScreen scoreScreen;
    public FloatingHint hint;
    public ThemeSelector themeSelector;
    public LeaderboardScreen leaderboardScreen;
    public ShopScreen shopScreen;
    public List<GameObject> pendingGroceries = new List<GameObject>();
    public List<Powerup> activePowerups = new List<Powerup>();
    public List<GameObject> powerupSlots = new List<GameObject>();
    public float chanceA = 0.1f;
    public float threeMatchEffectChance = 0.25f;
    public float fourMatchEffectChance = 0.5f;
    public bool tutorialEnabled = true;
    public bool finaleStarted;
    public int coinsAtStart;
    public int coinsAtEnd;
    public int ambienceHandle = -1;

    static BaggingMode s_Instance;
    static OverlayCallback s_BackToMenu;
    static OverlayCallback s_Replay;
    static System.Action<bool> s_ScoreSubmitted;
    GameEventHandler m_OnGroceryCrushed;
    PowerupCallback m_OnPowerupUsed;

    public static BaggingMode Instance { get { return s_Instance; } }

    // The configuration's entries the level's cards read through the mode.
    public GameObject markerPrefab { get { return assets != null ? assets.markerPrefab : null; } }
    public AudioClip multiplierSound { get { return assets != null ? assets.multiplierSound : null; } }
    public float[] multiplierPitches { get { return assets != null ? assets.multiplierPitches : new float[0]; } }
    public AudioClip landingSound { get { return assets != null ? assets.landingSound : null; } }

    // The score multiplier is the goal's; 1 without a goal.
    public int scoreMultiplier
    {
        get { return goal != null ? goal.GetScoreMultiplier() : 1; }
        set { if (goal != null) goal.SetScoreMultiplier(value); }
    }

    protected override void Awake()
    {
        if (assets == null)
            assets = GetComponent<BaggingAssets>();
        base.Awake();
    }

    int TimesPassed() { return levelInfo != null ? levelInfo.wins : 0; }
    bool PassedBefore() { return TimesPassed() > 0; }

    // ---- Set-up.

    public override void FindGoal()
    {
        goal = GetComponent<LevelGoal>();
        if (goal == null)
            goal = GetComponentInChildren<LevelGoal>();
        themeSelector = GetComponent<ThemeSelector>();
    }

    public override void SpawnLevelObjects()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && assets != null)
        {
            sounds.PlayMusic(MusicKey, null, assets.musicClips, true, 0.0f, false);
            sounds.SetMusicVolume(0.5f);
            // Shared: the loop outlives the level's scene (the sound manager stays), so the level
            // played again holds the loop already playing instead of starting a second one.
            ambienceHandle = sounds.PlayClip(assets.ambienceClip, true, true);
            sounds.SetSourceVolume(ambienceHandle, 0.4f);
        }
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs != null)
        {
            if (prefabs.levelPropPrefab != null)
                Instantiate(prefabs.levelPropPrefab);
            if (prefabs.levelExtraPrefab != null)
                Instantiate(prefabs.levelExtraPrefab);
        }
        GameObject beltObject = GameUtil.FindWithTag(BeltTag);
        if (beltObject != null)
        {
            belt = beltObject.GetComponent<ConveyorBelt>();
            beltObject.transform.position += new Vector3(0, OutOfView, 0);
        }
        levelObjects = assets != null && assets.comboDisplayPrefab != null ? Instantiate(assets.comboDisplayPrefab) as GameObject : null;
        comboDisplay = levelObjects != null ? levelObjects.GetComponent<ComboDisplay>() : null;
    }

    public override void SetupScene()
    {
        FindSceneBag();
        if (bag == null)
            return;
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs != null && prefabs.bagPrefab != null)
            bag.transform.position = prefabs.bagPrefab.transform.position;
        bag.transform.position += new Vector3(0, OutOfView, 0);
        bagGrid = bag.GetComponentInChildren<BagGrid>();
    }

    public override void SpawnProp()
    {
        base.SpawnProp();
        if (bag == null)
            return;
        bag.transform.position += new Vector3(0, OutOfView, 0);
        Slide(bag.gameObject, -OutOfView, (int)YqAnimation.EASE_KIND.BounceOut);
    }

    static void Slide(GameObject target, float dy, int easing)
    {
        YqAnimPosition.RunTo(target, YqAnimation.VALUE_MODE.Relative, new Vector3(0, dy, 0),
            YqAnimation.PickEasing(easing), 1.0f, 0, null, null);
    }

    public override bool ShouldSpawnNextBag() { return !finaleStarted; }

    // ---- The level's screens.

    public static readonly Vector3 LeaderboardPosition = new Vector3(-40f, 0f, 0f);
    public static readonly Vector3 HideShift = new Vector3(-30f, 0f, 0f);

    // The mode's own screens replace the base's: the level board parked out of view, the start
    // card, the theme screen and the end card hidden, the pause menu closed.
    public override void BuildResultsScreen()
    {
        if (assets == null)
        {
            Debug.LogError(name + ": the bagging mode has no assets; it has no screens");
            return;
        }
        GameObject board = MakeScreen(assets.leaderboardScreenPrefab, LeaderboardPosition);
        leaderboardScreen = board != null ? board.GetComponent<LeaderboardScreen>() : null;
        GameObject card = MakeScreen(assets.hudPrefab, Vector3.zero);
        hud = card != null ? card.GetComponent<GameHud>() : null;
        if (hud != null)
            StartCoroutine(HideScreenRoutine(hud));
        GameObject themes = MakeScreen(assets.themeScreenPrefab, Vector3.zero);
        themeScreen = themes != null ? themes.GetComponent<ThemeScreen>() : null;
        if (themeScreen != null)
            StartCoroutine(HideScreenRoutine(themeScreen));
        GameObject pause = MakeScreen(assets.pauseMenuPrefab, Vector3.zero);
        pauseMenu = pause != null ? pause.GetComponent<PauseMenu>() : null;
        if (pauseMenu != null)
            pauseMenu.Close();
        GameObject end = MakeScreen(assets.resultsScreenPrefab, Vector3.zero);
        scoreScreen = end != null ? end.GetComponent<MoreScreen>() : null;
        if (scoreScreen != null)
            scoreScreen.Hide();
    }

    GameObject MakeScreen(GameObject prefab, Vector3 at)
    {
        if (prefab == null)
            return null;
        GameObject made = Instantiate(prefab, at, Quaternion.identity) as GameObject;
        if (made == null)
            Debug.LogError(name + ": the screen prefab " + prefab.name + " made no game object");
        else
            made.SetActive(true);
        return made;
    }

    // Moves the screen out of view to the left and deactivates it; the start card also lets go
    // of the level board it holds. Ends in its first step.
    public IEnumerator HideScreenRoutine(MonoBehaviour screen)
    {
        GameHud card = screen as GameHud;
        if (card != null)
            card.HideNow();
        else if (screen != null)
        {
            screen.transform.Translate(HideShift, TransformSpace.WorldAxes);
            screen.gameObject.SetActive(false);
        }
        yield break;
    }

    // The base's overlay, then the floating hint unless the first play's tutorial is to come;
    // the themes stay off until then too.
    public override void ShowOverlay()
    {
        base.ShowOverlay();
        bool firstTutorial = !PassedBefore() && tutorialEnabled;
        if (!firstTutorial && assets != null && assets.floatingHintPrefab != null)
        {
            GameObject made = Instantiate(assets.floatingHintPrefab) as GameObject;
            hint = made != null ? made.GetComponent<FloatingHint>() : null;
            if (hint == null)
                Debug.LogError(name + ": the floating-hint prefab has no FloatingHint");
        }
        ThemeSelector.ThemesActive = !firstTutorial;
    }

    public override void OpenPauseScreen()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.Pause();
        if (pauseMenu != null)
            pauseMenu.Open();
    }

    // The level board moves the player's row to the new score; a moment later the end card
    // counts the score and the coins of the level.
    public override IEnumerator ResultsRoutine()
    {
        if (comboDisplay != null)
            comboDisplay.SetPhase(4);
        if (leaderboardScreen != null)
            leaderboardScreen.RefreshOwnRow();
        yield return new WaitForSeconds(0.2f);
        if (s_Replay == null)
            s_Replay = ReplayFromResults;
        if (s_BackToMenu == null)
            s_BackToMenu = BackToLevels;
        if (scoreScreen != null)
            scoreScreen.Show(ObjectiveValue(), levelSnapshot, coinsAtEnd - coinsAtStart, s_Replay, s_BackToMenu);
    }

    // The level again from its start, without its intro.
    static void ReplayFromResults()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.RestartLevel();
    }

    // The score to the pack's leaderboard, then to the social network; whatever the network
    // answers, the level board then refreshes the player's standing among friends.
    public override void ReportResults()
    {
        base.ReportResults();
        if (s_ScoreSubmitted == null)
            s_ScoreSubmitted = OnScoreSubmitted;
        FacebookControl.SubmitScore(ObjectiveValue(), s_ScoreSubmitted);
    }

    static void OnScoreSubmitted(bool posted)
    {
        BaggingMode mode = s_Instance;
        if (posted)
            Debug.Log("Social network: the level's score " + (mode != null ? mode.ObjectiveValue() : 0).ToString(CultureInfo.InvariantCulture)
                + " is published");
        LeaderboardScreen board = mode != null && mode.leaderboardScreen != null ? mode.leaderboardScreen : LeaderboardScreen.Active;
        if (board != null)
            board.LoginFacebook();
    }

    // ---- Intro.

    public override void ShowIntro()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.restartRequested && PassedBefore())
        {
            flow.restartRequested = false;
            ProceedToThemes();
            return;
        }
        if (comboDisplay != null)
            comboDisplay.SetPhase(1);
        if (hud == null)
            return;
        if (s_BackToMenu == null)
            s_BackToMenu = BackToLevels;
        bool firstTutorial = tutorialEnabled && TimesPassed() == 0;
        hud.AttachToMode(firstTutorial ? (OverlayCallback)StartLevelSequence : ProceedToThemes, s_BackToMenu);
    }

    static void BackToLevels()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.SetState(GameState.MainMenu);
    }

    public void ProceedToThemes()
    {
        if (comboDisplay != null)
            comboDisplay.SetPhase(2);
        if (themeScreen != null)
            themeScreen.Open(StartLevelSequence, ShowIntro);
    }

    public override IEnumerator IntroRoutine()
    {
        InGameOverlay overlay = InGameOverlay.Instance;
        if (overlay != null)
        {
            overlay.Activate();
            overlay.HideHudParts();
        }
        LevelManager levels = GameRoot.get_LevelManager();
        if (levels != null)
            levels.SetKindBonusEnabled(true);
        coinsAtStart = PlayerData.GetBalance();
        if (hint != null)
        {
            hint.SetText(CurrentThemeName());
            hint.MoveIn(1.0f);
        }
        LayOutPowerups();
        if (bag != null)
            Slide(bag.gameObject, -OutOfView, (int)YqAnimation.EASE_KIND.BounceOut);
        if (belt != null)
            Slide(belt.gameObject, -OutOfView, (int)YqAnimation.EASE_KIND.QuartIn);
        if (comboDisplay != null)
            comboDisplay.SetPhase(3);

        if (tutorialEnabled)
        {
            int passes = TimesPassed();
            if (passes == 0)
            {
                yield return new WaitForSeconds(1.0f);
                Tracking.LogModeEventA();
                SuspendPlay();
                PopupQueue.Clear();
                Popups.ShowHowToPlayPage1();
                Popups.ShowHowToPlayPage2();
                Popups.ShowHowToPlayPage3();
                PopupQueue.WhenDrained(ResumePlay);
                yield break;
            }
            if (passes == 1)
            {
                SuspendPlay();
                if (themeSelector != null && levels != null)
                {
                    List<GroceryTheme> fixedThemes = new List<GroceryTheme>();
                    foreach (GroceryType[] set in SecondPlayThemes)
                    {
                        GroceryTheme theme = levels.FindThemeBySet(set);
                        if (theme != null)
                            fixedThemes.Add(theme);
                    }
                    themeSelector.SetThemeQueue(fixedThemes);
                    themeSelector.ChooseNext();
                }
                if (hint != null)
                    hint.SetText(CurrentThemeName());
                yield return new WaitForSeconds(1.0f);
                Tracking.LogModeEventB();
                int hintLayer = hint != null ? hint.gameObject.layer : 0;
                if (hint != null)
                {
                    hint.transform.position += new Vector3(0, 0.5f, -30);
                    GameUtil.SetLayerRecursively(hint.gameObject, GameNames.TutorialLayer);
                }
                PopupQueue.Clear();
                Popups.ShowHowToPlayPage4();
                PopupQueue.WhenDrained(() =>
                {
                    ResumePlay();
                    if (hint != null)
                    {
                        hint.transform.position += new Vector3(0, -0.5f, 30);
                        GameUtil.SetLayerRecursivelyTo(hint.gameObject, hintLayer);
                    }
                    StartCoroutine(PowerupIntroRoutine());
                });
                yield break;
            }
            GameConfig config = GameRoot.get_GameConfig();
            if (config != null && !config.GetHelpFlag())
            {
                SuspendPlay();
                Popups.ShowHowToPlayPage3();
                PopupQueue.WhenDrained(() =>
                {
                    ResumePlay();
                    StartCoroutine(PowerupIntroRoutine());
                });
                yield break;
            }
        }
        yield return new WaitForSeconds(1.2f);
        yield return StartCoroutine(PowerupIntroRoutine());
    }

    // The themes of the second play, by their type sets.
    static readonly GroceryType[][] SecondPlayThemes =
    {
        new[] { GroceryType.Type1, GroceryType.Type5 },
        new[] { GroceryType.Type7, GroceryType.Type7 },
        new[] { GroceryType.Type5, GroceryType.Type5, GroceryType.Type5 },
    };

    static string CurrentThemeName()
    {
        GroceryTheme theme = ThemeSelector.GetCurrent();
        return theme != null ? theme.GetName() : "";
    }

    // The selector gives up the made theme and draws the next.
    public void PickNextTheme()
    {
        if (themeSelector == null)
            return;
        themeSelector.Consume();
        themeSelector.ChooseNext();
    }

    public IEnumerator PowerupIntroRoutine()
    {
        for (int i = activePowerups.Count - 1; i >= 0; --i)
            if (activePowerups[i] != null)
                yield return StartCoroutine(activePowerups[i].IntroRoutine());
    }

    // Greater order first; equal orders keep the reverse of their order in the source list.
    public static List<Powerup> SortPowerups(List<Powerup> source)
    {
        List<int> index = new List<int>(source.Count);
        for (int i = 0; i < source.Count; ++i)
            index.Add(i);
        index.Sort((a, b) =>
        {
            int oa = source[a] != null ? source[a].order : 0;
            int ob = source[b] != null ? source[b].order : 0;
            if (oa != ob)
                return ob.CompareTo(oa);
            return b.CompareTo(a);
        });
        List<Powerup> sorted = new List<Powerup>(source.Count);
        foreach (int i in index)
            sorted.Add(source[i]);
        return sorted;
    }

    // The power-ups the column holds on a first play: only the fresh-bag ones.
    public List<Powerup> FirstPlayPowerups()
    {
        List<Powerup> list = new List<Powerup>();
        if (assets != null && assets.powerupPrefabs != null)
            foreach (Powerup p in assets.powerupPrefabs)
                if (p != null && p.GetType() == typeof(PowerupB))
                    list.Add(p);
        return list;
    }

    public void LayOutPowerups()
    {
        Camera cam = Camera.main;
        Vector3 point = cam != null ? cam.ViewportToWorldPoint(new Vector3(0, 0.15f, 0)) : Vector3.zero;
        point.z = -8;
        point.x += 1.0f;
        // The first play's column is the tutorial's; a first play without the tutorial went
        // through the theme screen, and the power-ups paid for there are the ones laid out.
        bool firstTutorial = TimesPassed() == 0 && tutorialEnabled;
        List<Powerup> chosen = firstTutorial ? FirstPlayPowerups()
            : themeScreen != null ? new List<Powerup>(themeScreen.SelectedPowerups()) : new List<Powerup>();
        activePowerups = SortPowerups(chosen);
        if (m_OnPowerupUsed == null)
            m_OnPowerupUsed = OnPowerupUsed;
        float delay = 0;
        for (int i = 0; i < activePowerups.Count; ++i)
        {
            Powerup prefab = activePowerups[i];
            Powerup made = prefab != null ? Instantiate(prefab) as Powerup : null;
            if (made == null)
                continue;
            GameObject o = made.gameObject;
            // Named as its prefab, so the results can count the power-ups by name.
            o.name = prefab.name;
            powerupSlots.Add(o);
            activePowerups[i] = made;
            o.transform.parent = null;
            o.transform.localScale = Vector3.one * 0.55f;
            o.transform.position = new Vector3(-50, 0, 0);
            YqAnimPosition.Run(o, YqAnimation.VALUE_MODE.Explicit, point - new Vector3(5, 0, 0), point,
                YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.BackOut), 0.5f, delay, null, null);
            delay += 0.2f;
            point.y += 2.2f;
            o.SetActive(true);
            made.Arm();
            made.EnableButton();
            made.SetUsedCallback(m_OnPowerupUsed);
            if (made.button != null)
                made.button.SetColor(Color.white);
        }
        activePowerups.RemoveAll(p => p == null);
        GameObject empty = assets != null ? assets.emptySlotPrefab : null;
        if (empty == null && powerupSlots.Count < ColumnSlots)
            Debug.LogError(name + ": the bagging assets have no empty power-up slot; the column stays short");
        while (empty != null && powerupSlots.Count < ColumnSlots)
        {
            GameObject slot = Instantiate(empty, point, empty.transform.rotation) as GameObject;
            if (slot == null)
                break;
            slot.transform.position = point;
            slot.SetActive(true);
            powerupSlots.Add(slot);
            slot.transform.localScale = Vector3.one * 0.8f;
            point.y += 2.2f;
        }
    }

    // ---- Play.

    public override IEnumerator PlayRoutine()
    {
        RandomEventTrigger trigger = eventTriggers.Length > 0 ? eventTriggers[0] : null;
        if (trigger != null)
            trigger.Activate();
        playState = 1;
        while (!finished)
        {
            if (pendingGroceries.Count > 0)
            {
                if (belt != null && belt.CanSpawn())
                {
                    GameObject next = pendingGroceries[0];
                    pendingGroceries.RemoveAt(0);
                    belt.SpawnGrocery(next);
                }
            }
            else if (trigger != null && belt != null && trigger.HasPending() && belt.CanSpawn())
            {
                belt.SpawnGrocery(trigger.Next());
            }
            yield return null;
        }
        if (trigger != null)
        {
            trigger.Complete();
            if (activeTrigger >= 0 && activeTrigger < eventInfos.Length)
                eventInfos[activeTrigger] = trigger.ruleEvent;
        }
    }

    public void QueueGroceries(GameObject[] prefabs)
    {
        if (prefabs == null)
            return;
        foreach (GameObject p in prefabs)
            if (p != null)
                pendingGroceries.Add(p);
    }

    // ---- Suspend and resume (not counted: the last call wins).

    public static void SuspendPlay()
    {
        DragController drag = GameRoot.get_DragController();
        if (drag != null)
            drag.DisableDragging();
        HintRule timer = LevelTimer();
        if (timer != null)
            timer.Pause();
        CrushCountdown.PauseAll();
        BaggingMode mode = s_Instance;
        if (mode != null && mode.belt != null)
            mode.belt.running = false;
    }

    public static void ResumePlay()
    {
        DragController drag = GameRoot.get_DragController();
        if (drag != null)
            drag.EnableDragging();
        HintRule timer = LevelTimer();
        if (timer != null)
            timer.Unpause();
        CrushCountdown.ResumeAll();
        BaggingMode mode = s_Instance;
        if (mode != null && mode.belt != null)
            mode.belt.running = true;
    }

    // ---- Help.

    public void ShowHowToPlay()
    {
        Popups.ShowHowToPlayPage1();
        Popups.ShowHowToPlayPage2();
        Popups.ShowHowToPlayPage3();
        Popups.ShowHowToPlayPage4();
    }

    // ---- Effects.

    // The mode's colour feedback is its combo display: the theme banner hands it the colour of
    // each multiplier it shows, and the display's badge takes it. Without a display nothing shows.
    public void SetFeedbackColour(Color colour)
    {
        if (comboDisplay != null && comboDisplay.badge != null)
            comboDisplay.badge.SetColor(colour);
    }

    public Material GetSpecialMaterial(GroceryType type)
    {
        return assets != null ? assets.SpecialMaterialFor(type) : null;
    }

    static void SpawnAt(GameObject prefab, QOB_Grocery g)
    {
        if (prefab != null && g != null)
            Instantiate(prefab, g.GetBounds().center, prefab.transform.rotation);
    }

    public static void SpawnSpecialEffect(QOB_Grocery g)
    {
        if (s_Instance != null && s_Instance.assets != null)
            SpawnAt(s_Instance.assets.specialEffectPrefab, g);
    }

    public static void SpawnSpecialLossEffect(QOB_Grocery g)
    {
        if (s_Instance != null && s_Instance.assets != null)
            SpawnAt(s_Instance.assets.specialLossEffectPrefab, g);
    }

    static void PlayEffect(AudioClip clip)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && clip != null)
            sounds.PlaySound(clip);
    }

    // ---- Combinations.

    public static bool CanScoreGroup(List<QOB_Grocery> group)
    {
        return group != null && group.Count > 0 && LevelManager.GroupIsFree(group);
    }

    // 2 raised to the number of special groceries in the group.
    public static int GroupMultiplier(List<QOB_Grocery> group)
    {
        int m = 1;
        foreach (QOB_Grocery g in group)
            if (g != null && g.specialState == 1)
                m *= 2;
        return m;
    }

    public static void ScoreThreeOfAKind(List<QOB_Grocery> group)
    {
        BaggingMode mode = s_Instance;
        if (mode == null || !CanScoreGroup(group))
            return;
        foreach (QOB_Grocery g in group)
            g.comboAvailable = false;
        QOB_Grocery picked = group[Random.Range(0, group.Count)];
        if (Random.value <= mode.threeMatchEffectChance && !mode.finaleStarted && mode.assets != null)
            SpawnAt(mode.assets.matchEffectPrefab, picked);
        PopGroup(group);
        if (mode.assets != null)
        {
            PlayEffect(mode.assets.matchSound);
            PlayEffect(mode.assets.TypeSoundFor(group[0].record.groceryType));
        }
        if (mode.goal != null)
            mode.goal.OnGroupScored(group, GroupMultiplier(group));
    }

    public static void PopGroup(List<QOB_Grocery> group)
    {
        if (group == null)
            return;
        BaggingMode mode = s_Instance;
        Bounds union = LevelManager.UnionBounds(group);
        foreach (QOB_Grocery member in group)
        {
            if (member == null)
                continue;
            member.Flash(1, 0.2f, 0, g =>
            {
                BaggingAssets assets = mode != null ? mode.assets : null;
                if (assets != null && assets.threeBurstPrefab != null)
                    Instantiate(assets.threeBurstPrefab, union.center, assets.threeBurstPrefab.transform.rotation);
                if (g.specialState == 1)
                    SpawnSpecialEffect(g);
                g.Detach();
                g.StopSound();
                g.Toss();
            });
        }
    }

    // The lowest member; of those on that row, the one nearest the grid's centre column.
    public static QOB_Grocery PickKeeper(List<QOB_Grocery> group)
    {
        BaggingMode mode = s_Instance;
        BagGrid grid = mode != null ? mode.bagGrid : null;
        if (group == null || group.Count == 0)
            return null;
        if (grid == null)
            return group[0];
        int centre = grid.width / 2;
        QOB_Grocery best = null;
        int bestRow = int.MaxValue, bestDistance = int.MaxValue;
        foreach (QOB_Grocery g in group)
        {
            if (g == null)
                continue;
            int row = grid.GetBottomRow(g);
            int distance = Mathf.Abs(grid.GetLeftColumn(g) - centre);
            if (row < bestRow || (row == bestRow && distance < bestDistance))
            {
                best = g;
                bestRow = row;
                bestDistance = distance;
            }
        }
        return best;
    }

    public static void ScoreFourOfAKind(List<QOB_Grocery> group)
    {
        BaggingMode mode = s_Instance;
        if (mode == null || !CanScoreGroup(group))
            return;
        QOB_Grocery keeper = PickKeeper(group);
        foreach (QOB_Grocery g in group)
        {
            if (g == keeper)
                continue;
            g.Detach();
            g.comboAvailable = false;
        }
        MergeIntoKeeper(group, keeper);
        if (mode.assets != null)
            PlayEffect(mode.assets.fourSound);
        keeper.SetSpecial(1, mode.GetSpecialMaterial(keeper.record.groceryType));
        if (Random.value <= mode.fourMatchEffectChance && mode.assets != null)
            SpawnAt(mode.assets.matchEffectPrefab, keeper);
        if (mode.goal != null)
            mode.goal.OnFourOfAKind(group, GroupMultiplier(group));
    }

    public static void MergeIntoKeeper(List<QOB_Grocery> group, QOB_Grocery keeper)
    {
        if (keeper == null)
        {
            PopGroup(group);
            return;
        }
        BaggingMode mode = s_Instance;
        BaggingAssets assets = mode != null ? mode.assets : null;
        if (assets != null && assets.fourEffectPrefab != null)
        {
            GameObject effect = Instantiate(assets.fourEffectPrefab, keeper.GetBounds().center, Quaternion.identity) as GameObject;
            if (effect != null)
                effect.transform.parent = keeper.transform;
        }
        if (group == null)
            return;
        foreach (QOB_Grocery member in group)
        {
            if (member == null || member == keeper)
                continue;
            QOB_Grocery flying = member;
            flying.Flash(1, 0.8f, 0, null);
            Vector3 target = keeper.transform.position;
            if (flying.transform.parent != null)
                target = flying.transform.parent.InverseTransformPoint(target);
            YqAnimPosition.RunTo(flying.gameObject, YqAnimation.VALUE_MODE.Absolute, target,
                YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.QuartIn), 0.4f, 0, null, arrived => OnMergeArrived(flying));
            if (flying.specialState == 1)
                SpawnSpecialEffect(flying);
            YqAnimScale.RunTo(flying.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero,
                YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.BackIn), 0.6f, 0, null, null);
        }
    }

    static void OnMergeArrived(QOB_Grocery member)
    {
        if (member == null)
            return;
        BaggingMode mode = s_Instance;
        if (mode != null && mode.goal != null)
            mode.goal.OnGroceryMerged(member.record);
        member.RemoveFromPlay();
    }

    public static void ScoreFiveOfAKind(List<QOB_Grocery> group)
    {
        BaggingMode mode = s_Instance;
        if (mode == null || !CanScoreGroup(group))
            return;
        List<QOB_Grocery> inBag = new List<QOB_Grocery>();
        if (mode.bag != null)
            foreach (GroceryRecord r in mode.bag.info.records)
                if (r.owner != null)
                    inBag.Add(r.owner);
        foreach (QOB_Grocery g in inBag)
        {
            g.Detach();
            g.comboAvailable = false;
        }
        GameObject anchor = GameRoot.get_SceneAnchor();
        if (anchor != null)
            YqAnimJitterPosition.Run(anchor, new Vector3(0.5f, 0.5f, 0.5f), 1.0f, 0, null, null);
        foreach (QOB_Grocery g in inBag)
            g.SetPhysicsMode(true);
        if (mode.comboDisplay != null)
            mode.comboDisplay.StartSpin();
        if (mode.assets != null)
        {
            PlayEffect(mode.assets.fiveSound);
            GameObject effect = mode.assets.matchEffectPrefab;
            if (effect != null)
                Instantiate(effect, group[0].transform.position, effect.transform.rotation);
        }
        if (mode.goal != null)
            mode.goal.OnFiveOfAKind(group, GroupMultiplier(group));
    }

    // The current theme was made: the multiplier doubles up to its cap.
    public static void CompleteTheme()
    {
        BaggingMode mode = s_Instance;
        if (mode == null || mode.goal == null)
            return;
        mode.PickNextTheme();
        int v = mode.goal.GetScoreMultiplier() * 2;
        if (v <= MaxMultiplier)
            mode.goal.SetScoreMultiplier(v);
        if (mode.hint == null)
            return;
        if (v < MaxMultiplier)
        {
            mode.hint.ShowCentered(mode.themeSelector, v);
        }
        else
        {
            mode.hint.Pulse(0.5f);
            mode.hint.ShowAt(v);
        }
    }

    void OnGroceryCrushed(EventBase e)
    {
        GroceryCrushedEvent crushed = e as GroceryCrushedEvent;
        QOB_Grocery g = crushed != null && crushed.record != null ? crushed.record.owner : null;
        if (g != null && g.specialState == 1)
            SpawnSpecialLossEffect(g);
    }

    // ---- Power-up column.

    public void OnPowerupUsed(Powerup used)
    {
        if (used == null)
            return;
        GameObject o = used.gameObject;
        o.transform.position += new Vector3(0, 0, 1);
        YqInterpolator linear = YqAnimation.PickEasing(0);
        YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Relative, new Vector3(1, 0, 0), linear, 0.5f, 0, null, null);
        Vector3 grown = o.transform.lossyScale * 1.8f;
        YqAnimScale.RunTo(o, YqAnimation.VALUE_MODE.Absolute, grown, YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.CircIn), 0.5f, 0,
            null, done =>
            {
                if (o == null)
                    return;
                YqAnimScale.RunTo(o, YqAnimation.VALUE_MODE.Absolute, Vector3.zero,
                    YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.QuartOut), 0.5f, 0.2f, null, null);
                foreach (SpriteRoot sprite in o.GetComponentsInChildren<SpriteRoot>())
                    YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, new Color(1, 1, 1, 0), linear, 0.3f, 0.1f, null, null);
            });
    }

    public void SlidePowerupsOut()
    {
        foreach (GameObject o in powerupSlots)
            if (o != null)
                YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Absolute, o.transform.localPosition - new Vector3(5, 0, 0),
                    YqAnimation.PickEasing(0), 1.0f, 0, null, null);
    }

    // ---- Finale.

    // The level timer: the time-limit rule the in-game overlay holds; none without an overlay.
    public static HintRule LevelTimer()
    {
        InGameOverlay overlay = InGameOverlay.Instance;
        return overlay != null ? overlay.hintRule : null;
    }

    static bool TimerHasTimeLeft()
    {
        HintRule timer = LevelTimer();
        return timer != null && timer.GetRemaining() > 0f;
    }

    // Destroys the floating coins of the given reward kind, or every one for a negative kind.
    public static void DestroyCoins(int kind)
    {
        foreach (Object found in FindObjectsOfType(typeof(CoinPickup)))
        {
            CoinPickup coin = found as CoinPickup;
            if (coin != null && (kind < 0 || coin.rewardKind == kind))
                Destroy(coin.gameObject);
        }
    }

    public override IEnumerator RunFiredRule(GameRule rule)
    {
        for (int i = activePowerups.Count - 1; i >= 0; --i)
        {
            Powerup p = activePowerups[i];
            if (p == null || p.GetType() == typeof(PowerupB))
                continue;
            yield return StartCoroutine(p.LastChanceRoutine());
            if (TimerHasTimeLeft())
            {
                rule.armed = true;
                yield break;
            }
        }
        if (TimerHasTimeLeft())
        {
            rule.armed = true;
            yield break;
        }
        finaleStarted = true;
        SuspendPlay();
        DestroyCoins(1);
        for (int i = activePowerups.Count - 1; i >= 0; --i)
        {
            Powerup p = activePowerups[i];
            if (p != null && p.GetType() == typeof(PowerupB))
                yield return StartCoroutine(p.LastChanceRoutine());
        }
        SuspendPlay();
        ShowFinaleText();
        if (assets != null)
            PlayEffect(assets.finaleSound);
        yield return new WaitForSeconds(2.0f);
        BagEventInfo sentOff = bag != null ? bag.info : null;
        if (bag != null)
        {
            if (assets != null)
                PlayEffect(assets.bagCloseSound);
            StartCoroutine(bag.SendOff());
        }
        if (belt != null)
        {
            foreach (QOB_Grocery g in belt.groceries.ToArray())
                if (g != null)
                    g.StopSound();
            belt.SlideOut();
        }
        yield return new WaitForSeconds(0.5f);
        ResumePlay();
        // The bag left in the finale, so the base's immediate end finds no bag: its record still
        // finishes the bag and play ends, as the rule asks.
        if (rule.triggerAction == 2 && bag == null && sentOff != null && !finished && playState == 1)
        {
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, sentOff));
            ReleaseDragged();
            finished = true;
        }
        StartCoroutine(BaseRunFiredRule(rule));
    }

    // The finale's text with its shadow, both turned a little.
    void ShowFinaleText()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens == null)
            return;
        string text = TextTable.GetText(FinaleTextKey);
        Vector3 at = new Vector3(0, 2, 0);
        ScreenTransition shown = screens.ShowWorldText(ScreenTransitionKind.PopShake, new Color(1.0f, 0.5f, 0.0f, 1.0f), text, at,
            Vector3.zero, 0.0f, 1.5f, 1.0f, 4);
        ScreenTransition shadow = screens.ShowWorldText(ScreenTransitionKind.PopShake, new Color(0, 0, 0, 0.6f), text,
            at + new Vector3(-0.1f, -0.2f, 0.1f), Vector3.zero, 0.0f, 1.5f, 1.0f, 4);
        foreach (ScreenTransition t in new[] { shown, shadow })
            if (t != null)
                t.transform.Rotate(new Vector3(0, 0, 8), TransformSpace.LocalAxes);
    }

    IEnumerator BaseRunFiredRule(GameRule rule) { return base.RunFiredRule(rule); }

    // ---- Outro.

    public override IEnumerator OutroRoutine()
    {
        InGameOverlay overlay = InGameOverlay.Instance;
        if (overlay != null)
            overlay.Deactivate();
        if (hint != null)
            hint.Hide(0.5f);
        DestroyCoins(-1);
        coinsAtEnd = PlayerData.GetBalance();
        SlidePowerupsOut();
        Dictionary<string, int> counts = new Dictionary<string, int>();
        if (assets != null && assets.powerupPrefabs != null)
            foreach (Powerup prefab in assets.powerupPrefabs)
            {
                if (prefab == null)
                    continue;
                int n = 0;
                foreach (Powerup p in activePowerups)
                    if (p != null && string.Compare(p.name, prefab.name, System.StringComparison.CurrentCulture) == 0)
                        ++n;
                counts[prefab.name] = n;
            }
        Tracking.LogScoreBracket(ObjectiveValue(), coinsAtEnd - coinsAtStart, counts);
        yield break;
    }

    // ---- Listeners.

    public override void AddListeners()
    {
        base.AddListeners();
        s_Instance = this;
        if (m_OnGroceryCrushed == null)
            m_OnGroceryCrushed = OnGroceryCrushed;
        EventDispatcher.AddListener(m_OnGroceryCrushed, GameEventKind.GroceryCrushed);
    }

    public override void RemoveListeners()
    {
        base.RemoveListeners();
        if (s_Instance == this)
            s_Instance = null;
        if (m_OnGroceryCrushed != null)
            EventDispatcher.RemoveListener(m_OnGroceryCrushed, GameEventKind.GroceryCrushed);
    }
}
