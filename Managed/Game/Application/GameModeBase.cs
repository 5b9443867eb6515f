using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvelEngine;

public delegate void OverlayCallback();

// The scene's level set-up: the objective widget, then the objects of the level's set-up rules
// (the first two are the level's bonus objectives).
public class LevelSetup : MonoBehaviour
{
    public HudWidget objective;
    public GameObject[] ruleObjects = new GameObject[0];
}

// The scene's special deliveries, one trigger per object.
public class RandomEventSet : MonoBehaviour
{
    public GameObject[] triggerObjects = new GameObject[0];
}

// The behaviour that runs one level: one per level scene, the game flow's current mode while the
// level runs. It copies the level record, finds the goal, rules, deliveries, bag and belt, runs
// the level as one ordered sequence (intro, play, end checks, outro, results), decides whether
// the level was passed and records the result. The gameplay reads its play state (0 set-up,
// 1 playing, 2 finishing the bag, 3 level over); concrete modes supply the intro, play and outro
// routines. Main thread only.
public abstract class GameModeBase : MonoBehaviour
{
    public const string LevelSetupTag = GameNames.LevelSetupTag;
    public const string LevelSetupName = "LevelSetup";
    public const string RandomEventTag = GameNames.RandomEventTag;
    public const string RandomEventName = "RandomEvents";
    public const string BeltTag = GameNames.BeltTag;
    public const string LevelObjectsResource = GameNames.LevelObjectsPath;
    public const string CrushedOpen = "[";
    public const string CrushedClose = "]";
    public const string CrushedTypeSeparator = ":";
    public const string CrushedEntrySeparator = ",";

    public GameObject[] ruleObjects = new GameObject[0];
    public LevelSetup levelSetup;
    public RandomEventSet randomEventSet;
    public Component companion;
    public LevelInfo levelInfo;
    public LevelInfo levelSnapshot;
    public TuningData modeSettings;
    public LevelGoal goal;
    public GameRule failedRule;
    public BagController bag;
    public BagGrid bagGrid;
    public ConveyorBelt belt;
    public GameObject levelObjects;
    public GameRule[] setupRules = new GameRule[0];
    public HudWidget objective;
    public RandomEventTrigger[] eventTriggers = new RandomEventTrigger[0];
    public RuleEventInfo[] eventInfos = new RuleEventInfo[0];
    public GameRule[] rules = new GameRule[0];
    public LevelIntroScreen introScreen;
    public GameOverScreen pauseScreen;
    public ResultsScreen resultsScreen;
    public bool altStyle;
    public bool themesEnabled = true;
    public float bagFinishDelay = 5.0f;
    public int playState;
    public bool passed = true;
    public bool finished;
    public bool endForced;
    public int activeTrigger;
    public int goalKind;
    public int trackingKind;
    public int endReason = -2;
    public float packProgressAtStart;

    GameEventHandler m_LevelEventHandler;

    protected virtual void Awake()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
        {
            flow.gameMode = this;
            levelInfo = flow.GetCurrentLevel();
        }
        levelSnapshot = levelInfo != null ? levelInfo.Clone() : null;
        modeSettings = GetComponent<TuningData>();
        rules = new GameRule[ruleObjects != null ? ruleObjects.Length : 0];
        for (int i = 0; i < rules.Length; ++i)
            if (ruleObjects[i] != null)
                rules[i] = ruleObjects[i].GetComponent<GameRule>();
        LevelManager levels = GameRoot.get_LevelManager();
        if (levels != null)
            levels.SetThemesEnabled(themesEnabled);
        FindGoal();
        ClassifyGoal();
        LoadLevelSounds();
        Tracking.LogProgress(8);
        if (levelInfo != null)
            Tracking.LogLevelStart(levelInfo, PackIndex(levelInfo.pack));
    }

    protected virtual IEnumerator Start()
    {
        companion = GetComponent<LevelCompanion>();
        EventDispatcher.Raise(new EventBase((int)GameEventKind.LevelSetupStarted));
        SpawnLevelObjects();
        yield return null;
        SetupScene();
        BuildResultsScreen();
        ShowOverlay();
        SetupRandomEvents();
        eventInfos = new RuleEventInfo[eventTriggers.Length];
        SetupLevelRules();
        if (goal != null)
            goal.SetObjective(objective);
        if (levelInfo != null && levelInfo.pack != null)
            packProgressAtStart = levelInfo.pack.GetCompletion();
        endReason = -2;
        if (modeSettings != null && modeSettings.prefillBelt && belt != null && activeTrigger < eventTriggers.Length
            && eventTriggers[activeTrigger] != null)
            belt.Prefill(eventTriggers[activeTrigger]);
        ShowIntro();
        yield return null;
    }

    protected virtual void OnEnable() { AddListeners(); }
    protected virtual void OnDisable() { RemoveListeners(); }

    protected virtual void OnDestroy()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.gameMode == this)
            flow.gameMode = null;
    }

    protected virtual void Update()
    {
        if (playState != 0)
            CheckRules(false);
    }

    // ---- Virtual steps.

    // The level's score to the game service's leaderboard of the current pack, when the pack
    // has one.
    public virtual void ReportResults()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        string board = GameCenterReporter.GetLeaderboardId(flow != null ? flow.currentPack : null);
        if (board.Length > 0)
            GameCenterReporter.ReportScore(board, ObjectiveValue());
    }

    // The objective widget's value, else the goal's score, truncated.
    protected int ObjectiveValue()
    {
        if (objective != null)
            return (int)objective.Value();
        return goal != null ? (int)goal.GetScore() : 0;
    }

    public virtual bool IsPlayOver() { return finished; }

    // Asked by the bag after it finished.
    public virtual bool ShouldSpawnNextBag() { return true; }

    public virtual void SpawnProp()
    {
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs == null || prefabs.bagPrefab == null)
        {
            Debug.LogError("The prefab library has no bag prefab; no bag is spawned");
            return;
        }
        Transform template = prefabs.bagPrefab.transform;
        GameObject made = Instantiate(prefabs.bagPrefab, template.position, template.rotation) as GameObject;
        if (made == null)
            return;
        bag = made.GetComponent<BagController>();
        bagGrid = made.GetComponentInChildren<BagGrid>();
    }

    public virtual IEnumerator RunFiredRule(GameRule rule)
    {
        if (rule.triggerAction == 2)
        {
            if (rule is GoalTrackerRule)
                endReason = 2;
            else if (rule is HintRule)
                endReason = 1;
        }
        if (!finished)
        {
            switch (rule.triggerAction)
            {
                case 0:
                    StartCoroutine(FinishBagRoutine());
                    break;
                case 1:
                    yield return StartCoroutine(FinishBagRoutine());
                    finished = true;
                    break;
                case 2:
                    if (bag != null && playState == 1)
                    {
                        EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, bag.info));
                        ReleaseDragged();
                        finished = true;
                    }
                    break;
            }
        }
        yield return null;
    }

    public abstract IEnumerator OutroRoutine();
    public abstract IEnumerator PlayRoutine();
    public abstract IEnumerator IntroRoutine();

    // With the replay flag the intro is skipped; otherwise the intro screen starts the sequence.
    public virtual void ShowIntro()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.restartRequested)
        {
            flow.restartRequested = false;
            StartLevelSequence();
            return;
        }
        if (introScreen != null)
            introScreen.Open(objective, setupRules, levelSnapshot, StartLevelSequence);
    }

    // ---- The level's screens.

    public static readonly Vector3 OverlayPosition = new Vector3(0f, 0f, -8f);

    // The intro, results and pause screens, once per level, each parked out of view.
    public virtual void BuildResultsScreen()
    {
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        if (library == null)
            return;
        GameObject intro = MakeScreen(library.introScreenPrefab, Vector3.zero);
        introScreen = intro != null ? intro.GetComponent<LevelIntroScreen>() : null;
        if (introScreen != null)
            introScreen.transform.position = LevelScreens.ParkedResults;
        GameObject results = MakeScreen(library.resultsScreenPrefab, Vector3.zero);
        resultsScreen = results != null ? results.GetComponent<ResultsScreen>() : null;
        if (resultsScreen != null)
            resultsScreen.PlaceAt();
        GameObject pause = MakeScreen(library.pauseScreenPrefab, Vector3.zero);
        pauseScreen = pause != null ? pause.GetComponent<GameOverScreen>() : null;
        if (pauseScreen != null)
            pauseScreen.Close();
    }

    static GameObject MakeScreen(GameObject prefab, Vector3 at)
    {
        if (prefab == null)
            return null;
        GameObject made = Instantiate(prefab, at, Quaternion.identity) as GameObject;
        if (made != null)
            made.SetActive(true);
        return made;
    }

    // The in-game overlay, inactive until the mode's intro; its pause button pauses the level.
    public virtual void ShowOverlay()
    {
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        GameObject made = library != null && library.overlayPrefab != null
            ? Instantiate(library.overlayPrefab, OverlayPosition, Quaternion.identity) as GameObject : null;
        if (made != null)
            made.SetActive(true);
        InGameOverlay overlay = made != null ? made.GetComponent<InGameOverlay>() : null;
        if (overlay == null)
        {
            Debug.LogError(name + ": the UI prefab library has no in-game overlay");
            return;
        }
        overlay.RefreshAnchors();
        overlay.Deactivate();
        overlay.closeCallback = OpenPauseScreen;
    }

    protected static InGameOverlay Overlay() { return InGameOverlay.Instance; }

    public virtual void OpenPauseScreen()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.Pause();
        if (pauseScreen != null)
            pauseScreen.Open();
    }

    // Interruptions during play open the pause screen.
    public void RegisterPopupCallbacks()
    {
        ScreenOrientationHelper.firstHandler = OpenPauseScreen;
        ScreenOrientationHelper.secondHandler = null;
        ScreenOrientationHelper.thirdHandler = OpenPauseScreen;
    }

    protected virtual void OnApplicationPause(bool pausedNow)
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (pausedNow && flow != null && flow.state == GameState.Playing && (playState == 1 || playState == 2) && !flow.restartRequested)
            OpenPauseScreen();
    }

    // The results screen after the popups have gone.
    public virtual IEnumerator ResultsRoutine()
    {
        PopupQueue.Clear();
        if (resultsScreen != null)
            yield return StartCoroutine(resultsScreen.Show(passed, levelSnapshot, levelInfo));
    }

    // The level group and the mode's group of the goal kind, together.
    public void LoadLevelSounds()
    {
        int group = SoundGroupFor(goalKind);
        ResourceHandle chosen = group == 0 ? SoundLibrary.ModeA : group == 1 ? SoundLibrary.ModeB : group == 2 ? SoundLibrary.ModeC : null;
        // The groups a replayed level already holds stay: loading them again would only release
        // and read the same sounds (and free whatever else nothing holds on to).
        if (OnlyLoaded(SoundLibrary.Level, chosen))
            return;
        SoundLibrary.Load(new ResourceHandle[] { SoundLibrary.Level, chosen });
    }

    static bool OnlyLoaded(ResourceHandle common, ResourceHandle chosen)
    {
        foreach (ResourceHandle handle in SoundLibrary.Handles)
        {
            if (handle.kind == ResourceHandle.Permanent)
                continue;
            bool wanted = handle == common || handle == chosen;
            if (handle.IsLoaded != wanted)
                return false;
        }
        return true;
    }

    // The mode's music from clips of the loaded groups, looping at half volume.
    protected void PlayModeMusic(string key, ResourceHandle group, params string[] clipNames)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds == null || group == null || !group.IsLoaded)
            return;
        List<AudioClip> clips = new List<AudioClip>();
        foreach (string clipName in clipNames)
        {
            AudioClip clip = group.Get(clipName) as AudioClip;
            if (clip != null)
                clips.Add(clip);
        }
        if (clips.Count == 0)
            return;
        sounds.PlayMusic(key, null, clips.ToArray(), true, 0.5f, false);
    }

    // The scene's bag (the object tagged as the bag) when the mode has none yet.
    protected void FindSceneBag()
    {
        if (bag != null)
            return;
        GameObject tagged = GameUtil.FindWithTag(GameNames.BagTag);
        if (tagged != null)
            bag = tagged.GetComponent<BagController>();
    }

    // Finds the bag (by tag) and hands it every grocery already in the scene; spawns one when
    // the scene has none.
    public virtual void SetupScene()
    {
        FindSceneBag();
        if (bag == null)
        {
            SpawnProp();
            return;
        }
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs != null && prefabs.bagPrefab != null)
            bag.transform.position = prefabs.bagPrefab.transform.position;
        bagGrid = bag.GetComponentInChildren<BagGrid>();
        Object[] found = FindObjectsOfType(typeof(QOB_Grocery));
        foreach (Object o in found)
        {
            QOB_Grocery g = (QOB_Grocery)o;
            if (g.detached)
                continue;
            GameUtil.SetLayerRecursively(g.gameObject, GameNames.PlayLayer);
            g.placed = true;
            g.SetState(QOB_Grocery.StateReleased);
            if (bagGrid != null)
                bagGrid.SnapGrocery(g, true, true);
            Transform t = g.transform;
            for (int i = 0; i < t.childCount; ++i)
            {
                GameObject child = t.GetChild(i).gameObject;
                if (GameUtil.HasTag(child, GameNames.ShadowTag))
                    child.SetActive(false);
            }
            bag.OnGroceryReleased(g);
        }
    }

    // The level's two per-level prefabs have entries of their own in the library: the scene
    // anchor is the root's, and a second anchor here would live beside the persistent one.
    public virtual void SpawnLevelObjects()
    {
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs != null)
        {
            if (prefabs.levelPropPrefab != null)
                Instantiate(prefabs.levelPropPrefab);
            if (prefabs.levelExtraPrefab != null)
                Instantiate(prefabs.levelExtraPrefab);
        }
        GameObject decoration = Resources.Load(LevelObjectsResource, typeof(GameObject)) as GameObject;
        levelObjects = decoration != null ? Instantiate(decoration) as GameObject : null;
        GameObject beltObject = GameUtil.FindWithTag(BeltTag);
        if (beltObject != null)
            belt = beltObject.GetComponent<ConveyorBelt>();
        if (altStyle)
            TintLevelObjects(new Color(0.5f, 0.96f, 0.5f, 1.0f));
    }

    protected void TintLevelObjects(Color color)
    {
        if (levelObjects == null)
            return;
        foreach (Transform child in levelObjects.transform)
        {
            SpriteRoot sprite = child.GetComponent<SpriteRoot>();
            if (sprite != null)
                sprite.SetColor(color);
        }
    }

    public virtual void FindGoal() { }

    public virtual void OnLevelEvent(EventBase e)
    {
        if (!(e.payload is BagEventInfo))
        {
            Debug.LogError(name + ": a bag-finished event without a bag record is ignored");
            return;
        }
        Achievement finishedBags = AchievementManager.BagFinished;
        if (finishedBags != null)
            finishedBags.AddProgress(1);
    }

    public virtual void AddListeners()
    {
        if (m_LevelEventHandler == null)
            m_LevelEventHandler = OnLevelEvent;
        EventDispatcher.AddListener(m_LevelEventHandler, GameEventKind.BagFinished);
    }

    public virtual void RemoveListeners()
    {
        if (m_LevelEventHandler != null)
            EventDispatcher.RemoveListener(m_LevelEventHandler, GameEventKind.BagFinished);
    }

    // ---- Set-up.

    // The goal's class decides the goal kind; the level timer's goal counts only in the
    // alternative presentation.
    public void ClassifyGoal()
    {
        string goalClass = goal != null ? goal.GetType().Name : "";
        if (goalClass == "LevelGoalH" && altStyle) goalKind = 2;
        else if (goalClass == "LevelGoalG" || goalClass == "LevelGoalE") goalKind = 1;
        else if (goalClass == "LevelGoalF") goalKind = 4;
        else if (goalClass == "LevelGoalA") goalKind = 3;
        else if (goalClass == "LevelGoalD") goalKind = 5;
        else if (goalClass == "LevelGoalB") goalKind = 7;
        else goalKind = 0;
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        trackingKind = pack != null && pack.packNumber == 7 ? 6 : pack != null && pack.packNumber == 9 ? 8 : goalKind;
    }

    // The sound group the goal kind plays with: 0 the first, 1 the second, 2 the third, -1 none.
    public static int SoundGroupFor(int kind)
    {
        switch (kind)
        {
            case 0: case 3: return 0;
            case 1: case 4: case 5: return 1;
            case 2: case 7: return 2;
            default: return -1;
        }
    }

    static GameObject FindByTagOrName(string tag, string objectName)
    {
        GameObject found = GameUtil.FindWithTag(tag);
        return found != null ? found : GameObject.Find(objectName);
    }

    public void SetupRandomEvents()
    {
        GameObject holder = FindByTagOrName(RandomEventTag, RandomEventName);
        if (holder == null)
        {
            Debug.LogError(name + ": the scene has no random-event set; the level has no deliveries");
            return;
        }
        randomEventSet = holder.GetComponent<RandomEventSet>();
        if (randomEventSet == null)
        {
            Debug.LogError(holder.name + " carries no random-event set; the level has no deliveries");
            return;
        }
        GameObject[] objects = randomEventSet.triggerObjects ?? new GameObject[0];
        eventTriggers = new RandomEventTrigger[objects.Length];
        for (int i = 0; i < objects.Length; ++i)
        {
            RandomEventTrigger trigger = objects[i] != null ? objects[i].GetComponent<RandomEventTrigger>() : null;
            if (trigger == null)
            {
                Debug.LogError("The random-event object " + (objects[i] != null ? objects[i].name : "(none)") + " has no trigger");
                continue;
            }
            trigger.enabled = false;
            eventTriggers[i] = trigger;
        }
    }

    public void SetupLevelRules()
    {
        if (levelSetup == null)
        {
            GameObject holder = FindByTagOrName(LevelSetupTag, LevelSetupName);
            if (holder != null)
                levelSetup = holder.GetComponent<LevelSetup>();
            if (levelSetup == null)
                Debug.LogError(name + ": the scene has no level set-up");
        }
        objective = levelSetup != null ? levelSetup.objective : null;
        if (objective == null)
        {
            objective = FindObjectOfType(typeof(HudWidget)) as HudWidget;
            if (objective == null)
                Debug.LogError(name + ": the level has no objective widget");
        }
        if (levelSetup == null || levelSetup.ruleObjects == null)
            return;
        setupRules = new GameRule[levelSetup.ruleObjects.Length];
        for (int i = 0; i < setupRules.Length; ++i)
        {
            GameObject o = levelSetup.ruleObjects[i];
            setupRules[i] = o != null ? o.GetComponent<GameRule>() : null;
            if (setupRules[i] == null)
                Debug.LogError(name + ": set-up rule " + i + " has no rule component");
        }
    }

    // ---- The level sequence.

    public void StartLevelSequence()
    {
        StartCoroutine(LevelSequence());
    }

    IEnumerator LevelSequence()
    {
        RegisterPopupCallbacks();
        if (Overlay() != null)
            Overlay().EnablePauseButton();
        EventDispatcher.Raise(new EventBase((int)GameEventKind.LevelStarted));
        foreach (GameRule rule in rules)
            if (rule != null)
                rule.Activate();
        if (objective != null)
            objective.CreateView();
        yield return StartCoroutine(IntroRoutine());

        yield return StartCoroutine(PlayRoutine());

        if (pauseScreen != null)
            pauseScreen.Close();
        if (Overlay() != null)
            Overlay().DisablePauseButton();
        foreach (GameRule rule in rules)
            if (rule != null)
                rule.Deactivate();
        if (!endForced)
            CheckRules(true);
        playState = 3;
        if (bag != null)
            bag.ReleaseToPhysics(passed);
        EventDispatcher.Raise(new EventBase((int)GameEventKind.PlayEnded, passed));

        if (!passed)
        {
            if (companion != null)
                yield return new WaitForSeconds(1.0f);
            PrefabLibrary prefabs = GameResources.get_Prefabs();
            yield return new WaitForSeconds(prefabs != null ? prefabs.failureDelay : 0.0f);
        }
        finished = true;
        yield return StartCoroutine(OutroRoutine());

        EventDispatcher.Raise(new EventBase((int)GameEventKind.ResultsStarted));
        RecordResult();
        ReportResults();
        LevelPack pack = levelInfo != null ? levelInfo.pack : null;
        ReportPackAchievements(pack != null ? pack.packNumber : 0);
        if (passed)
            endReason = -2;
        else if (CountStars() == 0 && endReason == -2)
            endReason = 0;
        LogLevelEnd(pack);
        if (pack != null && packProgressAtStart < 1.0f && pack.GetCompletion() >= 1.0f)
            Tracking.LogLevelTotals(PackIndex(pack), pack);
        if (passed)
            OpenWhatThePassUnlocked();
        if (passed && BuildInfo.adFlavour == 2)
        {
            InterstitialAds ads = GameRoot.get_InterstitialAds();
            if (ads != null)
                ads.ArmNextRequest();
        }
        yield return StartCoroutine(ResultsRoutine());
        if (passed)
            OfferFollowUp();
    }

    List<LevelPack> m_OpenedPacks;
    List<LevelInfo> m_OpenedLevels;

    // After a passed level: the first pack or level the pass opened, else the rating prompt.
    void OfferFollowUp()
    {
        if (m_OpenedPacks != null && m_OpenedPacks.Count > 0)
        {
            LevelPack first = m_OpenedPacks[0];
            Popups.ShowPackUnlocked(first, first.starsRequired > 0 ? 1 : first.bonusRequired > 0 ? 2 : 0);
        }
        else if (m_OpenedLevels != null && m_OpenedLevels.Count > 0)
        {
            Popups.ShowLevelUnlocked(m_OpenedLevels[0]);
        }
        else if (Popups.ratingPrompt != null)
        {
            bool bonusChanged = levelInfo != null && levelSnapshot != null && levelInfo.bonus2 != levelSnapshot.bonus2;
            Popups.ratingPrompt(CountStars() > 1, bonusChanged, false, null);
        }
    }

    void LogLevelEnd(LevelPack pack)
    {
        int score = goal != null ? (int)goal.GetScore() : (objective != null ? (int)objective.Value() : 0);
        Tracking.LogLevelEnd(levelSnapshot, endReason, score, CountStars(), levelInfo != null ? levelInfo.GetBonusCode() : 0,
            CountCrushed(), DescribeCrushed());
    }

    // Analytics counts packs from 0: pack number 1 is index 0.
    static int PackIndex(LevelPack pack)
    {
        return pack != null ? pack.packNumber - 1 : -1;
    }

    // The packs and levels the new totals open, and the next level when it asks for nothing.
    void OpenWhatThePassUnlocked()
    {
        GameConfig config = GameRoot.get_GameConfig();
        GameFlow flow = GameRoot.get_GameFlow();
        if (config == null || flow == null)
            return;
        int stars = config.GetTotalStars();
        int bonus = config.GetTotalBonus();
        m_OpenedPacks = flow.UnlockPacks(stars, bonus);
        m_OpenedLevels = flow.UnlockLevels(stars, bonus);
        if (flow.currentPack != null)
            flow.currentPack.UnlockNextIfUnconditional();
        if (BuildInfo.Target == 0)
            SessionCounters.CountLevel();
    }

    // Checked every frame during play and once, forced, at its end. A failing rule fails the
    // level and stops the checks.
    public void CheckRules(bool force)
    {
        if (!passed)
            return;
        foreach (GameRule rule in rules)
        {
            if (rule == null || !rule.armed || (!force && rule.triggerAction == 3) || !rule.ShouldFire())
                continue;
            rule.armed = false;
            StartCoroutine(RunFiredRule(rule));
            if (rule.kind == 1)
            {
                failedRule = rule;
                passed = false;
                break;
            }
        }
        if (force && passed && CountStars() == 0)
            passed = false;
    }

    // Started by the bag-finish button and by modes that finish bags themselves.
    public IEnumerator FinishBagRoutine()
    {
        if (bag == null || bag.closing)
            yield break;
        ReleaseDragged();
        playState = 2;
        yield return StartCoroutine(bag.CloseBag(bagFinishDelay));
    }

    protected static void ReleaseDragged()
    {
        DragController drag = GameRoot.get_DragController();
        if (drag != null)
            drag.Release();
    }

    public bool HasRandomEvents()
    {
        foreach (RandomEventTrigger trigger in eventTriggers)
            if (trigger != null && trigger.HasPending())
                return true;
        return false;
    }

    public bool IsFailed() { return !passed; }

    // The result into the level record: the best value (the lowest for a clock, whose lower
    // values are better), stars that only grow, bonus flags from the first two set-up rules.
    public void RecordResult()
    {
        if (levelInfo == null)
            return;
        if (passed)
        {
            if (objective != null)
            {
                int v = (int)objective.Value();
                if (objective.GetType() == typeof(HudStars))
                {
                    if (v < levelInfo.bestScore || levelInfo.bestScore == 0)
                        levelInfo.bestScore = v;
                }
                else if (v > levelInfo.bestScore)
                {
                    levelInfo.bestScore = v;
                }
                int stars = objective.GetStars();
                if (stars > levelInfo.stars)
                    levelInfo.stars = stars;
            }
            if (!levelInfo.bonus1 && setupRules.Length > 0 && setupRules[0] != null)
                levelInfo.bonus1 = setupRules[0].IsSatisfied();
            if (!levelInfo.bonus2 && setupRules.Length > 1 && setupRules[1] != null)
                levelInfo.bonus2 = setupRules[1].IsSatisfied();
            levelInfo.wins += 1;
        }
        else
        {
            levelInfo.losses += 1;
        }
        levelInfo.Save();
    }

    public void ReportPackAchievements(int packKind)
    {
        AchievementManager manager = AchievementManager.instance;
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        if (manager == null || pack == null)
            return;
        Achievement completed = null, perfect = null;
        switch (packKind)
        {
            case 1: completed = manager.pack1Completed; perfect = manager.pack1Perfect; break;
            case 2: completed = manager.pack2Completed; perfect = manager.pack2Perfect; break;
            case 3: completed = manager.pack3Completed; perfect = manager.pack3Perfect; break;
            case 7: completed = manager.pack7Completed; perfect = manager.pack7Perfect; break;
            case 9: completed = manager.pack9Completed; perfect = manager.pack9Perfect; break;
            case 10: completed = manager.pack10Completed; perfect = manager.pack10Perfect; break;
            case 4: case 5: case 6:
                ReportFirstTimeAchievements();
                return;
            default:
                return;
        }
        completed.SetProgressValue(pack.CountCompleted());
        perfect.SetProgressValue(pack.CountPerfect());
    }

    public void ReportFirstTimeAchievements()
    {
        AchievementManager manager = AchievementManager.instance;
        if (manager == null || levelInfo == null || levelSnapshot == null)
            return;
        if (levelInfo.wins > 0 && levelSnapshot.wins <= 0)
            manager.shopsCompleted.AddProgress(1);
        if (levelInfo.IsPerfect() && !levelSnapshot.IsPerfect())
            manager.shopsPerfect.AddProgress(1);
    }

    public int CountStars()
    {
        if (objective == null)
            return 0;
        // The clock's thresholds are times that a faster finish beats: its own rating counts.
        if (objective is HudStars)
            return objective.GetStars();
        float score = goal != null ? goal.GetScore() : objective.Value();
        int stars = 0;
        for (int i = 0; i < 3; ++i)
            if (score >= objective.GetThreshold(i))
                ++stars;
        return stars;
    }

    // Every bag record of the level once: those the deliveries collected, then the bag in play
    // unless the last delivery already holds it.
    List<BagEventInfo> LevelBags()
    {
        List<BagEventInfo> bags = new List<BagEventInfo>();
        foreach (RuleEventInfo info in eventInfos)
            if (info != null)
                bags.AddRange(info.bagEvents);
        RuleEventInfo last = eventInfos.Length > 0 ? eventInfos[eventInfos.Length - 1] : null;
        if (bag != null && last != null)
        {
            bool counted = last.bagEvents.Count > 0 && last.bagEvents[last.bagEvents.Count - 1] == bag.info;
            if (!counted)
                bags.Add(bag.info);
        }
        return bags;
    }

    public int CountCrushed()
    {
        int crushed = 0;
        foreach (BagEventInfo info in LevelBags())
            foreach (GroceryRecord r in info.records)
                if (r.crushed)
                    ++crushed;
        return crushed;
    }

    // "[type:count,type:count]" in ascending type order, "" when nothing was crushed.
    public string DescribeCrushed()
    {
        int[] perType = new int[GroceryRecord.TypeCount];
        foreach (BagEventInfo info in LevelBags())
            foreach (GroceryRecord r in info.records)
                if (r.crushed && (int)r.groceryType >= 0 && (int)r.groceryType < perType.Length)
                    perType[(int)r.groceryType] += 1;
        StringBuilder text = new StringBuilder();
        for (int t = 0; t < perType.Length; ++t)
        {
            if (perType[t] <= 0)
                continue;
            if (text.Length > 0)
                text.Append(CrushedEntrySeparator);
            text.Append(t.ToString(CultureInfo.InvariantCulture)).Append(CrushedTypeSeparator)
                .Append(perType[t].ToString(CultureInfo.InvariantCulture));
        }
        return text.Length > 0 ? CrushedOpen + text + CrushedClose : "";
    }

    public void EndAsWin()
    {
        endForced = true;
        passed = true;
        finished = true;
    }

    public void EndAsLoss()
    {
        endForced = true;
        finished = true;
        passed = false;
    }

    // ---- Shared by the concrete modes.

    // Hands the belt the trigger's next grocery when it has one and the belt has room.
    protected void FeedBelt(RandomEventTrigger trigger)
    {
        if (trigger != null && belt != null && trigger.HasPending() && belt.CanSpawn())
            belt.SpawnGrocery(trigger.Next());
    }

    protected bool BeltEmpty()
    {
        return belt == null || belt.groceries.Count == 0;
    }
}

// An optional companion of the mode's object; its presence adds a second's wait before a failed
// level's results.
public class LevelCompanion : MonoBehaviour
{
}
