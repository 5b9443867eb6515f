using System.Collections;
using System.Globalization;
using OrvelEngine;

// The countdown over a grocery carrying too much load: it counts whole seconds down while
// following the grocery, pauses with the game, and when the time runs out crushes the grocery if
// the load is still at the warning level. It is begun once; later Begin calls only renew its
// owner. Its panel comes in when it begins; its label shows the seconds. Main thread only.
public class CrushCountdown : MonoBehaviour
{
    public UIPanelBase panel;
    public SpriteText label;
    public QOB_Fragility owner;
    public AudioClip tickSound;
    public int soundId = -1;
    public float remaining;
    public bool started;
    public bool done;
    public bool paused;
    // The text the badge shows: the whole seconds left, rounded up.
    public string shownText = "";

    void Show(string value)
    {
        shownText = value;
        if (label != null)
            label.Text = value;
    }

    static bool allPaused;

    GameEventHandler m_OnClosing, m_OnPause, m_OnState;

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    void Awake()
    {
        tickSound = GameplaySounds.Clip(GameplaySounds.CountdownTick);
        if (allPaused)
            Pause();
    }

    void OnEnable()
    {
        if (m_OnClosing == null)
        {
            m_OnClosing = OnBagClosing;
            m_OnPause = OnPauseChanged;
            m_OnState = OnGameStateChanged;
        }
        EventDispatcher.AddListener(m_OnClosing, GameEventKind.BagClosing);
        EventDispatcher.AddListener(m_OnPause, GameEventKind.PauseChanged);
        EventDispatcher.AddListener(m_OnState, GameEventKind.GameStateChanged);
    }

    void OnDisable()
    {
        if (m_OnClosing != null)
        {
            EventDispatcher.RemoveListener(m_OnClosing, GameEventKind.BagClosing);
            EventDispatcher.RemoveListener(m_OnPause, GameEventKind.PauseChanged);
            EventDispatcher.RemoveListener(m_OnState, GameEventKind.GameStateChanged);
        }
        StopTick();
    }

    void StopTick()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopSource(soundId);
    }

    public void Begin(float seconds, QOB_Fragility fragility, bool unused)
    {
        owner = fragility;
        done = false;
        if (tickSound != null && soundId == -1)
        {
            SoundManager sounds = GameRoot.get_SoundManager();
            if (sounds != null)
                soundId = sounds.PlaySound(tickSound);
        }
        if (started)
            return;
        remaining = seconds;
        started = true;
        if (panel != null)
            panel.Present();
        StartCoroutine(Count());
    }

    static void ReportToAchievement(float value)
    {
        AchievementEventFlag flag = AchievementManager.Countdown;
        if (flag != null)
            flag.ReportValue(value);
    }

    public void Cancel()
    {
        done = true;
        ReportToAchievement(remaining);
    }

    public void Pause()
    {
        paused = true;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PauseSource(soundId);
    }

    public void Resume()
    {
        paused = false;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.ResumeSource(soundId);
    }

    void OnBagClosing(EventBase e)
    {
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        float finishing = prefabs != null ? prefabs.countdownTimeFinishing : 2.0f;
        remaining = Mathf.Min(remaining, finishing);
    }

    void OnPauseChanged(EventBase e)
    {
        bool pausedNow;
        if (!e.TryGetFlag(name, out pausedNow))
            return;
        if (pausedNow)
            Pause();
        else
            Resume();
    }

    void OnGameStateChanged(EventBase e)
    {
        StopTick();
    }

    public static void PauseAll()
    {
        allPaused = true;
        foreach (Object o in FindObjectsOfType(typeof(CrushCountdown)))
            ((CrushCountdown)o).Pause();
    }

    public static void ResumeAll()
    {
        allPaused = false;
        foreach (Object o in FindObjectsOfType(typeof(CrushCountdown)))
            ((CrushCountdown)o).Resume();
    }

    static int PlayState()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.playState : -1;
    }

    void Place()
    {
        Vector2 offset;
        switch (owner.grocery.record.orientation)
        {
            case GroceryOrientation.Clockwise: offset = owner.sideLabelOffset; break;
            case GroceryOrientation.CounterClockwise: offset = new Vector2(-owner.sideLabelOffset.x, owner.sideLabelOffset.y); break;
            default: offset = owner.labelOffset; break;
        }
        transform.position = owner.transform.TransformPoint(new Vector3(offset.x, offset.y, 0)) + new Vector3(0, 0, -4);
    }

    IEnumerator Count()
    {
        Show(remaining.ToString(CultureInfo.InvariantCulture));
        while (remaining > 0 && !done && owner != null && PlayState() != 3)
        {
            if (!paused)
            {
                remaining -= Time.deltaTime;
                int shown = Mathf.CeilToInt(remaining);
                if (shown > 0)
                    Show(shown.ToString(CultureInfo.InvariantCulture));
            }
            Place();
            yield return null;
        }
        if (PlayState() == 3)
            done = true;
        if (!done && owner != null)
        {
            if (owner.totalLoad >= owner.warnLoad)
                owner.grocery.Crush();
            else
                ReportToAchievement(remaining);
        }
        if (owner != null && owner.grocery != null && owner.grocery.anim != null)
            owner.grocery.anim.HideExpression(3);
        StopTick();
        Destroy(gameObject);
    }
}
