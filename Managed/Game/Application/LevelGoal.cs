using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The base of every level goal: turns gameplay events into goal progress. It keeps short
// histories of releases, detects streaks of crushed groceries that follow each other within
// streakGap seconds, keeps the score multiplier and the objective's display kind, and adds points
// to the objective widget. The concrete goals act in the overrides of the empty hooks.
public class LevelGoal : MonoBehaviour
{
    public Queue<GroceryReleasedEvent> releaseQueueShort;
    public Queue<GroceryReleasedEvent> releaseQueueLong;
    public List<object> thirdBuffer;
    public List<GroceryCrushedEvent> crushedEvents;
    public GroceryRecord lastCrushed;
    public GameObject displayObject;
    public int releaseWindowShort = 4;
    public float releaseTimeShort = 3.0f;
    public int releaseWindowLong = 8;
    public float releaseTimeLong = 6.0f;
    public int thirdBufferSize = 5;
    public float thirdBufferTime = 1.0f;
    public float streakGap = 1.0f;
    public int scoreMultiplier = 1;
    public int objectiveKind;
    public int streakLength;
    public int bestStreak;
    public float lastStreakTime;
    public bool scoringEnabled = true;

    GameEventHandler m_Released, m_Crushed, m_Lost, m_BagEvent, m_RuleEvent, m_ScoringOff;

    // ---- Hooks of the concrete goals.

    public virtual void OnBagInfo(BagEventInfo info) { }
    public virtual void OnFiveOfAKind(object group, int multiplier) { }
    public virtual void OnFourOfAKind(object group, int multiplier) { }
    public virtual void OnGroupScored(object group, int multiplier) { }
    public virtual void OnGroceryMerged(GroceryRecord record) { }
    public virtual void OnThemeScored(object theme, float delay) { }
    public virtual void SetupOverlayItem(ref GameObject item) { }
    public virtual void OnRuleEvent(RuleEventInfo info) { }
    public virtual void OnBagEvent(BagEventInfo info) { }
    public virtual void OnBagFinishTapped(BagEventInfo info) { }
    public virtual void OnGroceryLost(GroceryRecord record) { }
    public virtual void OnStreakEnded(int length) { }
    public virtual void OnStreakGrew(int length) { }
    public virtual void OnStreakReport(GroceryRecord last, int length) { }
    public virtual void OnSpareA(object value) { }
    public virtual void OnSpareB(object value) { }
    public virtual void OnGroceryCrushed(GroceryRecord record) { }
    public virtual void OnGroceryReleased(GroceryRecord record) { }

    // ---- Engine messages.

    protected virtual void OnEnable()
    {
        if (m_Released == null)
        {
            m_Released = HandleReleased;
            m_Crushed = HandleCrushed;
            m_Lost = HandleLost;
            m_BagEvent = HandleBagEvent;
            m_RuleEvent = HandleRuleEvent;
            m_ScoringOff = HandleScoringOff;
        }
        EventDispatcher.AddListener(m_Released, GameEventKind.GroceryReleased);
        EventDispatcher.AddListener(m_Crushed, GameEventKind.GroceryCrushed);
        EventDispatcher.AddListener(m_Lost, GameEventKind.GroceryLost);
        EventDispatcher.AddListener(m_BagEvent, GameEventKind.BagScored);
        EventDispatcher.AddListener(m_RuleEvent, GameEventKind.RandomEventCompleted);
        EventDispatcher.AddListener(m_ScoringOff, GameEventKind.ResultsStarted);
        releaseQueueShort = new Queue<GroceryReleasedEvent>(releaseWindowShort);
        releaseQueueLong = new Queue<GroceryReleasedEvent>(releaseWindowLong);
        thirdBuffer = new List<object>(thirdBufferSize);
        crushedEvents = new List<GroceryCrushedEvent>(20);
        lastStreakTime = Time.timeSinceLevelLoad;
        m_TimerSought = false;
        ResetBuffers();
    }

    protected virtual void OnDisable()
    {
        if (m_Released == null)
            return;
        EventDispatcher.RemoveListener(m_Released, GameEventKind.GroceryReleased);
        EventDispatcher.RemoveListener(m_Crushed, GameEventKind.GroceryCrushed);
        EventDispatcher.RemoveListener(m_Lost, GameEventKind.GroceryLost);
        EventDispatcher.RemoveListener(m_BagEvent, GameEventKind.BagScored);
        EventDispatcher.RemoveListener(m_RuleEvent, GameEventKind.RandomEventCompleted);
        EventDispatcher.RemoveListener(m_ScoringOff, GameEventKind.ResultsStarted);
    }

    protected virtual void Update()
    {
        int before = streakLength;
        foreach (GroceryCrushedEvent e in crushedEvents)
        {
            if (streakLength == 0)
            {
                lastStreakTime = e.time;
                streakLength = 1;
                continue;
            }
            float d = e.time - lastStreakTime;
            if (d >= streakGap || float.IsNaN(d))
            {
                EndStreak();
            }
            else
            {
                streakLength += 1;
                lastStreakTime = e.time;
            }
        }
        crushedEvents.Clear();
        if (streakLength > 0 && Time.timeSinceLevelLoad - lastStreakTime > streakGap)
            EndStreak();
        if (before < streakLength)
            OnStreakGrew(streakLength);
    }

    // ---- Event handlers; an event of another class is a raiser's fault and fails loudly.

    public void HandleReleased(EventBase e)
    {
        GroceryReleasedEvent released = (GroceryReleasedEvent)e;
        if (releaseQueueShort.Count >= releaseWindowShort)
            releaseQueueShort.Dequeue();
        if (releaseQueueLong.Count >= releaseWindowLong)
            releaseQueueLong.Dequeue();
        releaseQueueShort.Enqueue(released);
        releaseQueueLong.Enqueue(released);
        OnGroceryReleased(released.record);
    }

    public void HandleCrushed(EventBase e)
    {
        GroceryCrushedEvent crushed = (GroceryCrushedEvent)e;
        OnGroceryCrushed(crushed.record);
        lastCrushed = crushed.record;
        if (crushed.record != null && crushed.record.owner != null && crushed.record.owner.placed)
            crushedEvents.Add(crushed);
    }

    public void HandleLost(EventBase e)
    {
        OnGroceryLost(((GroceryLostEvent)e).record);
    }

    public void HandleBagEvent(EventBase e)
    {
        OnBagEvent((BagEventInfo)e.payload);
    }

    public void HandleRuleEvent(EventBase e)
    {
        OnRuleEvent((RuleEventInfo)e.payload);
    }

    public void HandleScoringOff(EventBase e)
    {
        scoringEnabled = false;
    }

    // ---- Operations.

    public void ResetBuffers()
    {
        releaseQueueShort.Clear();
        releaseQueueLong.Clear();
        thirdBuffer.Clear();
        crushedEvents.Clear();
    }

    public void EndStreak()
    {
        if (streakLength < 1)
            return;
        OnStreakEnded(streakLength);
        OnStreakReport(lastCrushed, streakLength);
        bestStreak = Mathf.Max(bestStreak, streakLength);
        streakLength = 0;
    }

    public void SetObjective(HudWidget widget)
    {
        if (widget == null)
            return;
        System.Type kind = widget.GetType();
        if (kind == typeof(HudMeter)) objectiveKind = 0;
        else if (kind == typeof(HudTimer)) objectiveKind = 1;
        else if (kind == typeof(HudCounter)) objectiveKind = 2;
        else if (kind == typeof(HudStars)) objectiveKind = 3;
    }

    public void SetScoreMultiplier(int multiplier) { scoreMultiplier = multiplier; }
    public int GetScoreMultiplier() { return scoreMultiplier; }

    static HudWidget Objective()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null ? mode.objective : null;
    }

    public float GetScore()
    {
        HudWidget objective = Objective();
        return objective != null ? objective.Value() : 0.0f;
    }

    public float AddScore(float amount)
    {
        if (!scoringEnabled)
            return 0.0f;
        float added = amount > 0 ? amount * scoreMultiplier : amount;
        HudWidget objective = Objective();
        if (objective != null)
            objective.SetValue(Mathf.Max(objective.Value() + added, 0.0f));
        return added;
    }

    // Seconds given to the time limit (a pickup's), shown beside the timer.
    public void ApplyTimeBonus(float seconds)
    {
        PointAt(seconds, true);
    }

    public void AddScoreLater(float amount, float delay)
    {
        StartCoroutine(AddScoreAfter(amount, delay));
    }

    IEnumerator AddScoreAfter(float amount, float delay)
    {
        yield return new WaitForSeconds(delay);
        AddScore(amount);
    }

    // ---- World texts: signed values and messages through the screen controller; none once the
    // level is over.

    // The timer's bonus label, which values pointed at the timer appear beside.
    public const string DisplayObjectName = HintRule.BonusLabelName;
    public const string NumberFormat = "0";
    public const string SignPrefix = "+";
    public const string ValueSeparator = " ";
    public const string CentreSeparator = " ";
    public const string NearPrefix = "";
    public const string ValueKey = "GOAL_SECONDS";
    public const int ValueTextKind = 3;
    public const int CentreTextKind = 4;
    public const int TextStyle = 4;
    public const int PointStyle = 5;

    static bool LevelOver()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null && mode.playState == 3;
    }

    static string Number(float value)
    {
        return value.ToString(NumberFormat, System.Globalization.CultureInfo.InvariantCulture);
    }

    static Vector3 GroceryPoint(GroceryRecord record)
    {
        if (record == null)
            return Vector3.zero;
        if (record.owner != null)
            return record.owner.GetBounds().center;
        return record.storedPoint;
    }

    // The screen controller that shows the goal's texts: the root's unless the scene gives one.
    public ScreenController screens;

    ScreenTransition WorldText(int kind, Color colour, string text, Vector3 position, Vector3 direction, float a, float b,
        float c, int style)
    {
        ScreenController shownBy = screens != null ? screens : GameRoot.get_ScreenController();
        return shownBy != null ? shownBy.ShowWorldText((ScreenTransitionKind)kind, colour, text, position, direction, a, b, c, style) : null;
    }

    public ScreenTransition ShowValueAtGrocery(GroceryRecord record, float value, string label, float size)
    {
        return ShowValueAtGrocery(record, value, label, size, 1.0f);
    }

    public ScreenTransition ShowValueAtGrocery(GroceryRecord record, float value, string label, float size, float scale)
    {
        if (LevelOver())
            return null;
        string number = Number(value);
        Color colour = Color.red;
        if (value >= 0)
        {
            number = SignPrefix + number;
            colour = Color.green;
        }
        string text = value == 0 ? (label ?? "") : (string.IsNullOrEmpty(label) ? number : label + ValueSeparator + number);
        Vector3 at = GroceryPoint(record);
        // Points taken are shown in front of the groceries: the one that cost them lies under others.
        if (value < 0)
            at += TakenForward;
        return WorldText(ValueTextKind, colour, text, at, Vector3.up, size, scale, 1.0f, TextStyle);
    }

    // How far towards the camera a label of points taken stands from the grocery that cost them.
    public static readonly Vector3 TakenForward = new Vector3(0f, 0f, -3f);

    public ScreenTransition ShowCentreValue(float value, string label, float size)
    {
        if (LevelOver())
            return null;
        Vector3 centre = ViewportPoint(0.5f, 0.5f, -8.0f);
        string text = value == 0 ? (label ?? "") : (string.IsNullOrEmpty(label) ? Number(value) : label + CentreSeparator + Number(value));
        return WorldText(CentreTextKind, Color.green, text, centre, Vector3.zero, size, 1.1f, 1.0f, TextStyle);
    }

    static Vector3 ViewportPoint(float x, float y, float z)
    {
        Camera view = Camera.main;
        Vector3 point = view != null ? view.ViewportToWorldPoint(new Vector3(x, y, 0f)) : new Vector3(x, y, 0f);
        point.z = z;
        return point;
    }

    public virtual ScreenTransition ShowMessage(float x, float y, string text, int kind, Color colour, float a, float b, float c)
    {
        return ShowMessageAt(x, y, text, kind, colour, a, b, c, Vector3.up, TextStyle, null);
    }

    public ScreenTransition ShowMessageAt(float x, float y, string text, int kind, Color colour, float a, float b, float c,
        Vector3 direction)
    {
        return ShowMessageAt(x, y, text, kind, colour, a, b, c, direction, TextStyle, null);
    }

    // The previous text object, when given, is removed first (one text that is replaced).
    public ScreenTransition ShowMessageAt(float x, float y, string text, int kind, Color colour, float a, float b, float c,
        Vector3 direction, int style, ScreenTransition previous)
    {
        if (previous != null)
            Destroy(previous.gameObject);
        if (GameRoot.CurrentMode() == null || LevelOver())
            return null;
        return WorldText(kind, colour, text, ViewportPoint(x, y, -4.0f), direction, c, b, a, style);
    }

    public void PointAt(float value) { PointAt(value, true); }

    public void PointAt(float value, bool show)
    {
        if (displayObject == null)
            displayObject = GameObject.Find(DisplayObjectName);
        if (displayObject == null)
            return;
        Renderer shown = displayObject.GetComponent<Renderer>();
        Bounds bounds = shown != null ? shown.bounds : new Bounds(displayObject.transform.position, Vector3.zero);
        ShowValueNear(new Vector3(bounds.max.x, bounds.min.y, bounds.min.z), value, show, PointStyle);
    }

    public void PointAtGrocery(GroceryRecord record, float value, int style)
    {
        ShowValueNear(GroceryPoint(record), value, true, style);
    }

    public void PointAtLater(float delay, float value, bool show)
    {
        StartCoroutine(PointAtAfter(delay, value, show));
    }

    IEnumerator PointAtAfter(float delay, float value, bool show)
    {
        yield return new WaitForSeconds(delay);
        PointAt(value, show);
    }

    HintRule m_Timer;
    bool m_TimerSought;

    // The level's timer rule, sought in the scene once while the goal is enabled; a timer destroyed
    // since is sought again. None when the level has no timer.
    public HintRule LevelTimer()
    {
        bool destroyed = m_Timer == null && !ReferenceEquals(m_Timer, null);
        if (!m_TimerSought || destroyed)
        {
            m_Timer = FindObjectOfType(typeof(HintRule)) as HintRule;
            m_TimerSought = true;
        }
        return m_Timer;
    }

    // The level timer (the rule of the timer class, when the scene has one) gets the seconds
    // first; then the signed text near the point.
    public void ShowValueNear(Vector3 point, float value, bool show, int style)
    {
        HintRule timer = LevelTimer();
        if (timer != null)
            timer.AddTime(value);
        if (LevelOver())
            return;
        string format = TextTable.GetText(ValueKey);
        string text;
        try
        {
            text = NearPrefix + string.Format(System.Globalization.CultureInfo.InvariantCulture, format, Number(value));
        }
        catch (System.FormatException)
        {
            text = NearPrefix + format + Number(value);
        }
        Color colour = Color.red;
        if (value > 0)
        {
            text = SignPrefix + text;
            colour = Color.green;
        }
        if (!show)
            return;
        WorldText(ValueTextKind, colour, text, point + new Vector3(0f, 0f, -1f) * 2f, Vector3.up, 0f, 0.8f, 1.0f, style);
    }

    public void ResetTrackers(int n)
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.playState == 3)
            return;
        foreach (Object found in FindObjectsOfType(typeof(GoalTrackerRule)))
        {
            GoalTrackerRule tracker = found as GoalTrackerRule;
            if (tracker != null && tracker.enabled)
                for (int i = 0; i < n; ++i)
                    tracker.Reset();
        }
    }
}
