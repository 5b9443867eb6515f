using System.Collections;
using OrvelEngine;

// The three simpler game modes. Each feeds the belt from the level's first delivery and supplies
// its intro, play and outro routines and its end conditions: mode B plays bags under a done
// button and a bag allowance, mode C plays until the bag and the deliveries are empty, mode D
// ends with the first finished bag.
public abstract class SimpleGameMode : GameModeBase
{
    public const string NoTriggerError = ": the level has no delivery; play ends at once";

    public RandomEventTrigger eventTrigger;

    public override void FindGoal()
    {
        goal = GetComponent<LevelGoal>();
        if (goal == null)
            goal = GetComponentInChildren<LevelGoal>();
    }

    // The start step of every play routine; false when there is nothing to play.
    protected bool BeginPlay()
    {
        eventTrigger = eventTriggers.Length > 0 ? eventTriggers[0] : null;
        if (eventTrigger == null)
        {
            Debug.LogError(name + NoTriggerError);
            return false;
        }
        eventTrigger.Activate();
        playState = 1;
        return true;
    }

    protected void EndPlay(int index)
    {
        if (eventTrigger == null)
            return;
        eventTrigger.Complete();
        if (index >= 0 && index < eventInfos.Length)
            eventInfos[index] = eventTrigger.ruleEvent;
    }

    protected bool NothingLeftToDeliver()
    {
        return eventTrigger != null && !eventTrigger.HasPending() && BeltEmpty();
    }

    public const string TimeBonusKey = "mode_time_bonus";
    public const string TimeBonusSeparator = " ";
    public const string SecondsKey = "coin_seconds";
    public const string TimeBonusClose = "!";
    public const string DefaultMusicKey = "level";
    public const string AltMusicKey = "level_alt";
    public const string ModeCMusicKey = "level_c";

    // The bonus needs the level timer with time left: the seconds are pointed at the timer, the
    // message is shown when asked for, and the timer is armed again.
    protected bool TimeBonusGiven(bool showMessage, float seconds)
    {
        HintRule timer = FindObjectOfType(typeof(HintRule)) as HintRule;
        if (timer == null || timer.remaining <= 0f)
            return false;
        string text = TextTable.GetText(TimeBonusKey);
        if (seconds > 0f)
        {
            if (goal != null)
                goal.PointAt(seconds, false);
            text = text + TimeBonusSeparator + seconds.ToString("0.##", System.Globalization.CultureInfo.InvariantCulture)
                + TextTable.GetText(SecondsKey) + TimeBonusClose;
        }
        if (showMessage && goal != null)
            goal.ShowMessage(0.5f, 0.5f, text, 3, Color.white, 0.0f, 0.4f, 1.0f);
        timer.armed = true;
        return true;
    }

    protected void ActivateOverlay(bool active)
    {
        InGameOverlay overlay = Overlay();
        if (overlay == null)
            return;
        if (active)
            overlay.Activate();
        else
            overlay.Deactivate();
    }

    // Modes B and D: the alternative music with the alternative presentation, else the default.
    protected void PlayBagMusic()
    {
        if (altStyle)
            PlayModeMusic(AltMusicKey, SoundLibrary.ModeC, "mode_c_music");
        else
            PlayModeMusic(DefaultMusicKey, SoundLibrary.ModeA, "mode_a_music", "mode_a_event");
    }
}

public class GameModeB : SimpleGameMode
{
    public TapTarget doneButton;
    public bool finishOnSignal = true;
    public float bagFillThreshold = 40.0f;
    public bool timeBonusEnabled;
    public float timeBonus;
    public bool waitingForBagEnd;

    GameEventHandler m_Counted, m_FinishSignal;

    public override void AddListeners()
    {
        base.AddListeners();
        if (m_Counted == null)
        {
            m_Counted = OnGroceryCounted;
            m_FinishSignal = OnFinishSignal;
        }
        EventDispatcher.AddListener(m_Counted, GameEventKind.GroceryLost);
        EventDispatcher.AddListener(m_Counted, GameEventKind.GroceryCrushed);
        EventDispatcher.AddListener(m_FinishSignal, GameEventKind.LastGrocerySettled);
    }

    public override void RemoveListeners()
    {
        base.RemoveListeners();
        if (m_Counted == null)
            return;
        EventDispatcher.RemoveListener(m_Counted, GameEventKind.GroceryLost);
        EventDispatcher.RemoveListener(m_Counted, GameEventKind.GroceryCrushed);
        EventDispatcher.RemoveListener(m_FinishSignal, GameEventKind.LastGrocerySettled);
    }

    public override void SpawnProp()
    {
        base.SpawnProp();
        if (bag != null)
            bag.info.fillThreshold = bagFillThreshold;
    }

    public override void SpawnLevelObjects()
    {
        PlayBagMusic();
        base.SpawnLevelObjects();
    }

    // The overlay with the done button: labelled with the bag limit of the last bag-count rule.
    public override void ShowOverlay()
    {
        base.ShowOverlay();
        LevelEventRule limit = null;
        foreach (GameRule rule in rules)
            if (rule != null && rule.GetType() == typeof(LevelEventRule))
                limit = (LevelEventRule)rule;
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        GameObject prefab = library == null ? null : limit != null ? library.labelledDoneButtonPrefab : library.doneButtonPrefab;
        GameObject made = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (made == null)
            return;
        doneButton = made.GetComponent<TapTarget>();
        if (doneButton != null && limit != null)
            doneButton.SetBagLimit(limit.maxBags);
        if (Overlay() != null)
            made.transform.parent = Overlay().transform;
        Vector3 p = made.transform.localPosition;
        made.transform.localPosition = new Vector3(p.x, p.y, 0.5f);
        made.SetActive(false);
    }

    public override IEnumerator IntroRoutine()
    {
        ActivateOverlay(true);
        if (doneButton != null)
            doneButton.gameObject.SetActive(true);
        if (bag != null)
            bag.info.fillThreshold = bagFillThreshold;
        yield break;
    }

    public override IEnumerator OutroRoutine()
    {
        ActivateOverlay(false);
        if (doneButton != null)
            doneButton.gameObject.SetActive(false);
        if (belt != null)
            belt.enabled = false;
        yield break;
    }

    public override IEnumerator PlayRoutine()
    {
        if (eventTriggers.Length == 0)
        {
            Debug.LogError(name + NoTriggerError);
            yield break;
        }
        if (!BeginPlay())
            yield break;
        AchievementTimed timed = TimedAchievement();
        if (timed != null)
            timed.Start();
        while (eventTrigger.HasPending() && !finished)
        {
            FeedBelt(eventTrigger);
            yield return null;
        }
        while (!BeltEmpty() && !finished)
            yield return null;
        if (!finished)
        {
            waitingForBagEnd = true;
            if (!finishOnSignal && bag != null)
            {
                float fill = bagGrid != null ? bag.info.GetFillPercent(bagGrid.width, bagGrid.height) : bag.info.GetFillPercent();
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFillReached, fill));
            }
            while (!finished && waitingForBagEnd)
                yield return null;
        }
        EndPlay(0);
        finished = true;
        timed = TimedAchievement();
        if (timed != null)
            timed.Stop();
    }

    // The timed achievement of the goal that counts groceries bagged in time: it runs while the
    // level is played, and its run starts over with every grocery crushed or lost. None once earned.
    AchievementTimed TimedAchievement()
    {
        AchievementManager manager = AchievementManager.instance;
        if (goalKind != 5 || manager == null || manager.quickHands == null || manager.quickHands.IsComplete())
            return null;
        return manager.quickHands;
    }

    public void OnGroceryCounted(EventBase e)
    {
        AchievementManager manager = AchievementManager.instance;
        if (goalKind == 5 && manager != null && manager.quickHands != null)
            manager.quickHands.Restart();
    }

    public void OnFinishSignal(EventBase e)
    {
        if (!finishOnSignal || finished)
            return;
        if (doneButton != null)
            doneButton.Disarm();
        StartCoroutine(FinishBagRoutine());
    }

    public override void OnLevelEvent(EventBase e)
    {
        base.OnLevelEvent(e);
        LevelManager levels = goalKind == 3 || goalKind == 5 ? GameRoot.get_LevelManager() : null;
        if (levels != null)
            levels.ResetThemes();
        if (waitingForBagEnd)
            finished = true;
        if (!IsPlayOver())
            playState = 1;
    }

    public override bool IsPlayOver()
    {
        return finished || !passed || (eventTrigger != null && belt != null && NothingLeftToDeliver());
    }

    public override bool ShouldSpawnNextBag() { return !finished; }

    public override IEnumerator RunFiredRule(GameRule rule)
    {
        if (rule.triggerAction != 1 || finished)
        {
            yield return StartCoroutine(base.RunFiredRule(rule));
            yield break;
        }
        yield return StartCoroutine(FinishBagRoutine());
        if (TryTimeBonus())
        {
            if (doneButton != null)
                doneButton.Disarm();
        }
        else
        {
            finished = true;
        }
        yield return null;
    }

    // A timed level whose timer still runs goes on after the bag; the rules are armed again.
    public bool TryTimeBonus()
    {
        return goalKind == 5 && timeBonusEnabled && TimeBonusGiven(true, timeBonus);
    }
}

public class GameModeC : SimpleGameMode
{
    public bool timeBonusEnabled;
    public float timeBonus;

    public override IEnumerator IntroRoutine()
    {
        ActivateOverlay(true);
        yield return null;
    }

    public override IEnumerator OutroRoutine()
    {
        ActivateOverlay(false);
        yield return null;
    }

    public override void SpawnLevelObjects()
    {
        base.SpawnLevelObjects();
        TintLevelObjects(Color.red);
        PlayModeMusic(ModeCMusicKey, SoundLibrary.ModeB, "mode_b_music");
    }

    public override IEnumerator PlayRoutine()
    {
        if (!BeginPlay())
            yield break;
        while (!finished)
        {
            FeedBelt(eventTrigger);
            if (bag == null || (bag.info.records.Count == 0 && NothingLeftToDeliver()))
                finished = true;
            yield return null;
        }
        EndPlay(activeTrigger);
    }

    public override IEnumerator RunFiredRule(GameRule rule)
    {
        if (rule.triggerAction != 1 || finished)
        {
            yield return StartCoroutine(base.RunFiredRule(rule));
            yield break;
        }
        yield return StartCoroutine(FinishBagRoutine());
        if (!TryTimeBonus(true))
            finished = true;
        yield return null;
    }

    public override bool ShouldSpawnNextBag()
    {
        if (!TryTimeBonus(false))
            return false;
        playState = 1;
        return true;
    }

    public bool TryTimeBonus(bool showMessage)
    {
        return goalKind == 4 && timeBonusEnabled && TimeBonusGiven(showMessage, timeBonus);
    }

    // Invoked by message name.
    public void ResumePlaying()
    {
        playState = 1;
    }
}

public class GameModeD : SimpleGameMode
{
    public bool finishOnSignal = true;

    GameEventHandler m_FinishSignal;

    public override void SpawnLevelObjects()
    {
        PlayBagMusic();
        base.SpawnLevelObjects();
    }

    public override void AddListeners()
    {
        base.AddListeners();
        if (m_FinishSignal == null)
            m_FinishSignal = OnFinishSignal;
        EventDispatcher.AddListener(m_FinishSignal, GameEventKind.LastGrocerySettled);
    }

    public override void RemoveListeners()
    {
        base.RemoveListeners();
        if (m_FinishSignal != null)
            EventDispatcher.RemoveListener(m_FinishSignal, GameEventKind.LastGrocerySettled);
    }

    public override IEnumerator IntroRoutine()
    {
        ActivateOverlay(true);
        yield return null;
    }

    public override IEnumerator OutroRoutine()
    {
        ActivateOverlay(false);
        yield return null;
    }

    public override IEnumerator PlayRoutine()
    {
        if (!BeginPlay())
            yield break;
        while (!finished)
        {
            FeedBelt(eventTrigger);
            yield return null;
        }
        EndPlay(activeTrigger);
    }

    public void OnFinishSignal(EventBase e)
    {
        if (finishOnSignal && !finished)
            StartCoroutine(FinishBagRoutine());
    }

    public override void OnLevelEvent(EventBase e)
    {
        base.OnLevelEvent(e);
        finished = true;
    }

    public override bool IsPlayOver()
    {
        return finished || NothingLeftToDeliver();
    }

    public override bool ShouldSpawnNextBag() { return false; }
}
