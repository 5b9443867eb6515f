using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The level's objective widget: the running result shown in the corner of the in-game overlay
// and the level's three star thresholds. The game mode rates the result with GetStars; the level
// goal adds points through SetValue; the overlay fills its star bars from GetStarFills; the
// results screen counts the result up through AnimateResults.
public abstract class HudWidget : MonoBehaviour
{
    public const string DefaultLabelKey = "hud_label";
    public const string PlaceholderText = "-";
    public const string DisplayFormat = "{0:#,0}";
    public const string TallyClipName = "score_count";
    public static readonly Vector3 ViewPosition = new Vector3(0.3f, -0.55f, 0f);

    public string labelKey = "";
    public float countUpRate = 10.0f;
    public float value;

    readonly CachedLabel m_Label = new CachedLabel();
    // The looping count-up sound of a running tally, -1 when none; released whenever the tally
    // ends, is stopped with its screen, or this widget goes away.
    protected int tallySource = -1;

    public void SetValue(float v)
    {
        value = v;
        Refresh();
    }

    public float Value() { return value; }

    public abstract void SkipCountUp();
    public abstract void SetColor(Color color);
    public abstract float GetThreshold(int i);
    public abstract int GetStars();

    // The results part of the widget; the base has none.
    public virtual IEnumerator AnimateResults(ResultsScreen screen) { yield break; }

    protected virtual string DefaultLabel { get { return DefaultLabelKey; } }

    // The caption in the current language. The key stays as it is; the text is looked up once
    // per key and language.
    public virtual string GetLabel()
    {
        return m_Label.Get(string.IsNullOrEmpty(labelKey) ? DefaultLabel : labelKey);
    }

    public virtual string GetThresholdText(int i)
    {
        return ((int)GetThreshold(i)).ToString(GameUtil.NumberFormat, CultureInfo.InvariantCulture);
    }

    // Three fills in 0..1. A threshold span of zero is full once the value reaches it (a first
    // threshold of 0 would otherwise divide zero by zero).
    public virtual void GetStarFills(float[] fills)
    {
        FillTowards(value, fills);
    }

    // The fills of a result x that rises towards the thresholds.
    protected void FillTowards(float x, float[] fills)
    {
        float t0 = GetThreshold(0), t1 = GetThreshold(1), t2 = GetThreshold(2);
        fills[0] = t0 == 0f ? (x >= t0 ? 1f : 0f) : Mathf.Clamp01(x / t0);
        fills[1] = t1 == t0 ? fills[0] : Mathf.Clamp01((x - t0) / (t1 - t0));
        fills[2] = t2 == t1 ? fills[1] : Mathf.Clamp01((x - t1) / (t2 - t1));
    }

    public virtual void HideView() { }
    public virtual void CreateView() { }
    public virtual void Refresh() { }

    // The rating of the number-style kinds.
    protected int RateAscending()
    {
        if (value >= GetThreshold(2)) return 3;
        if (value >= GetThreshold(1)) return 2;
        if (value >= GetThreshold(0)) return 1;
        return 0;
    }

    protected static float Pick(int i, float a, float b, float c)
    {
        return i == 0 ? a : i == 1 ? b : i == 2 ? c : 0.0f;
    }

    protected static void ColorFirst(List<SpriteText> texts, Color color)
    {
        if (texts.Count > 0 && texts[0] != null)
            texts[0].SetColor(color);
    }

    protected static void HideAll(List<SpriteText> texts)
    {
        foreach (SpriteText t in texts)
            if (t != null)
                t.Hide(true);
    }

    protected static void WriteAll(List<SpriteText> texts, string text)
    {
        foreach (SpriteText t in texts)
            if (t != null)
                t.Text = text;
    }

    // The kind's view under the overlay's HUD anchor; the texts are every text of the clone.
    protected GameObject BuildView(GameObject prefab, Vector3 localPosition, List<SpriteText> texts)
    {
        texts.Clear();
        if (prefab == null)
        {
            Debug.LogError(name + ": the UI prefab library has no view for " + GetType().Name);
            return null;
        }
        GameObject view = Instantiate(prefab) as GameObject;
        if (view == null)
            return null;
        InGameOverlay overlay = InGameOverlay.Instance;
        if (overlay != null && overlay.hudAnchor != null)
            view.transform.parent = overlay.hudAnchor;
        view.transform.localPosition = localPosition;
        texts.AddRange(view.GetComponentsInChildren<SpriteText>(true));
        return view;
    }

    protected static UIPrefabLibrary Library() { return GameResources.get_UIPrefabs(); }

    // The count-up of the number kinds, on the wall clock: the score text climbs at countUpRate
    // per second and lights each star it passes; a skip ends it on the next frame with the final
    // text and stars.
    protected IEnumerator CountUp(ResultsScreen screen, Func<float, string> format, Func<bool> skipped)
    {
        try
        {
            DateTime last = KitClock.Now;
            ReleaseTallySound();
            SoundManager sounds = GameRoot.get_SoundManager();
            AudioClip clip = LevelScreens.LevelClip(TallyClipName);
            tallySource = sounds != null && clip != null ? sounds.PlayClip(clip, true, true) : -1;
            float shown = 0f;
            screen.SetScoreText(((int)shown).ToString(CultureInfo.InvariantCulture));
            while (shown < value && !skipped())
            {
                DateTime now = KitClock.Now;
                float dt = (float)(now - last).TotalSeconds;
                last = now;
                shown = Mathf.Clamp(shown + countUpRate * dt, 0f, value);
                screen.SetScoreText(format(shown));
                for (int i = 0; i < 3; ++i)
                    if (shown >= GetThreshold(i))
                        screen.LightStar(i);
                yield return null;
            }
            if (value > 0f)
                screen.SetScoreText(format(value));
            for (int i = 0; i < 3; ++i)
                if (value >= GetThreshold(i))
                    screen.LightStar(i);
        }
        finally
        {
            ReleaseTallySound();
        }
    }

    public void ReleaseTallySound()
    {
        if (tallySource == -1)
            return;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopSource(tallySource);
        tallySource = -1;
    }

    protected virtual void OnDisable() { ReleaseTallySound(); }
    protected virtual void OnDestroy() { ReleaseTallySound(); }

    // The in-game display of the counter and timer: the texts follow the value when it changes.
    protected static void Redraw(List<SpriteText> texts, float value, ref float shownValue)
    {
        if (shownValue == value)
            return;
        WriteAll(texts, string.Format(CultureInfo.InvariantCulture, DisplayFormat, value));
        shownValue = value;
    }
}

public class HudCounter : HudWidget
{
    public const string CounterLabelKey = "hud_label_score";
    public const string ResultFormat = "{0:#,0}";

    public List<SpriteText> texts = new List<SpriteText>();
    public int threshold1;
    public int threshold2;
    public int threshold3;
    public bool skipCountUp;
    public float shownValue;

    protected override string DefaultLabel { get { return CounterLabelKey; } }
    protected virtual string Format { get { return ResultFormat; } }
    protected virtual GameObject ViewPrefab(UIPrefabLibrary library) { return library != null ? library.counterViewPrefab : null; }

    public override void SkipCountUp() { skipCountUp = true; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }
    public override int GetStars() { return RateAscending(); }
    public override void HideView() { HideAll(texts); }

    public override void CreateView()
    {
        BuildView(ViewPrefab(Library()), ViewPosition, texts);
        WriteAll(texts, PlaceholderText);
        shownValue = float.NaN;
    }

    protected virtual void Update() { Redraw(texts, value, ref shownValue); }

    public string FormatResult(float v) { return string.Format(CultureInfo.InvariantCulture, Format, (int)v); }

    public override IEnumerator AnimateResults(ResultsScreen screen)
    {
        return CountUp(screen, FormatResult, () => skipCountUp);
    }
}

public class HudTimer : HudCounter
{
    public const string TimerLabelKey = "hud_label_time";
    public const string TimerResultFormat = "{0:#,0}s";

    protected override string DefaultLabel { get { return TimerLabelKey; } }
    protected override string Format { get { return TimerResultFormat; } }
    protected override GameObject ViewPrefab(UIPrefabLibrary library) { return library != null ? library.timerViewPrefab : null; }
}

public class HudMeter : HudWidget
{
    public const string ThresholdFormat = "{0:#,0}";
    public const string BagScoreFormat = "{0:#,0} pts";
    public static readonly Vector3 MeterPosition = new Vector3(0.3f, -0.9f, 0f);

    public List<SpriteText> texts = new List<SpriteText>();
    public float threshold1;
    public float threshold2;
    public float threshold3;
    public float maxTextWidth = float.PositiveInfinity;
    int m_WrittenValue = int.MinValue;
    bool m_WrittenBagScoring;
    public bool skipCountUp;
    public float shownValue;
    public float rollSpeed;
    public float rollAcceleration;

    bool m_Activated;

    void OnEnable()
    {
        if (m_Activated)
            return;
        m_Activated = true;
        countUpRate = 1000.0f;
    }

    public override void SkipCountUp() { skipCountUp = true; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }
    public override int GetStars() { return RateAscending(); }
    public override void HideView() { HideAll(texts); }

    public override string GetThresholdText(int i)
    {
        return string.Format(CultureInfo.InvariantCulture, ThresholdFormat, GetThreshold(i));
    }

    public string FormatValue(float v) { return string.Format(CultureInfo.InvariantCulture, ThresholdFormat, v); }

    static bool BagScoring()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null && mode.goalKind == 7;
    }

    public override void CreateView()
    {
        BuildView(Library() != null ? Library().meterViewPrefab : null, MeterPosition, texts);
        WriteAll(texts, PlaceholderText);
        shownValue = value;
        m_WrittenValue = int.MinValue;
        // The width limit against the bagging mode's score-multiplier badge comes with that mode.
        maxTextWidth = float.PositiveInfinity;
    }

    public override void Refresh()
    {
        rollAcceleration = Mathf.Abs((value - shownValue) - 2000.0f) / 1.0f;
        rollSpeed = 2000.0f;
    }

    // One roll step towards the value: never past it in either direction.
    public void Roll(float dt)
    {
        if (shownValue == value)
            return;
        float d = value < shownValue ? -1f : 1f;
        shownValue += rollSpeed * d * dt;
        rollSpeed += rollAcceleration * dt;
        shownValue = d > 0 ? Mathf.Clamp(shownValue, 0f, value) : Mathf.Max(shownValue, value);
    }

    void Update()
    {
        if (texts.Count == 0)
            return;
        Roll(Time.deltaTime);
        int whole = (int)shownValue;
        // The texts, and their fit, change only when the shown number does.
        bool bagScoring = BagScoring();
        if (whole == m_WrittenValue && bagScoring == m_WrittenBagScoring)
            return;
        m_WrittenValue = whole;
        m_WrittenBagScoring = bagScoring;
        WriteAll(texts, bagScoring ? string.Format(CultureInfo.InvariantCulture, BagScoreFormat, whole)
            : whole.ToString(CultureInfo.InvariantCulture));
        SpriteText first = texts[0];
        Renderer r = first != null ? first.GetComponent<Renderer>() : null;
        float w = r != null ? r.bounds.size.x : 0f;
        if (w > 0f && maxTextWidth < w)
        {
            float size = Mathf.Clamp(first.characterSize * (maxTextWidth / w * 0.9f), 0f, 1f);
            foreach (SpriteText t in texts)
                if (t != null)
                    t.SetCharacterSize(size);
        }
    }

    public override IEnumerator AnimateResults(ResultsScreen screen)
    {
        return CountUp(screen, FormatValue, () => skipCountUp);
    }
}

// The elapsed play time; thresholds that fall mean that less time is better.
public class HudStars : HudWidget
{
    public List<SpriteText> texts = new List<SpriteText>();
    public float threshold1;
    public float threshold2;
    public float threshold3;
    public bool ascending;
    public float starDelay = 0.5f;

    bool m_Activated;

    void OnEnable()
    {
        if (m_Activated)
            return;
        m_Activated = true;
        ascending = threshold1 < threshold2 && threshold2 < threshold3;
    }

    // The whole second last written: the text changes only with it.
    int m_ShownSeconds = -1;

    void Update()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.playState == 1)
            SetValue(value + Time.deltaTime);
        if (texts.Count > 0 && (int)value != m_ShownSeconds)
        {
            m_ShownSeconds = (int)value;
            WriteAll(texts, GameUtil.FormatTime(value));
        }
    }

    public override void SkipCountUp() { starDelay = 0.0f; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }
    public override void HideView() { HideAll(texts); }
    public override string GetThresholdText(int i) { return GameUtil.FormatTime(GetThreshold(i)); }

    public override void CreateView()
    {
        BuildView(Library() != null ? Library().clockViewPrefab : null, ViewPosition, texts);
        WriteAll(texts, GameUtil.FormatTime(value));
        m_ShownSeconds = (int)value;
    }

    public override int GetStars()
    {
        int v = (int)value;
        if (ascending)
            return v >= GetThreshold(2) ? 3 : v >= GetThreshold(1) ? 2 : 1;
        return v <= GetThreshold(2) ? 3 : v <= GetThreshold(1) ? 2 : 1;
    }

    // The fills read the whole seconds the rating and the results read, so a bar is full exactly
    // when its star is earned.
    public override void GetStarFills(float[] fills)
    {
        int v = (int)value;
        if (ascending)
        {
            FillTowards(v, fills);
            return;
        }
        fills[0] = 1.0f;
        fills[1] = v <= GetThreshold(1) ? 1.0f : 0.0f;
        fills[2] = v <= GetThreshold(2) ? 1.0f : 0.0f;
    }

    // Whether a result beats the previous best in the clock's own direction (a previous best of 0
    // is no result and is always beaten).
    public bool Beats(int result, int previous)
    {
        if (previous == 0)
            return true;
        return ascending ? result > previous : result < previous;
    }

    // The time at once, then the stars one by one, starDelay apart.
    public override IEnumerator AnimateResults(ResultsScreen screen)
    {
        int v = (int)value;
        screen.SetScoreText(GameUtil.FormatTime(value));
        yield return new WaitForSeconds(starDelay);
        if (ascending)
        {
            if (v >= GetThreshold(0))
                screen.LightStar(0);
            yield return new WaitForSeconds(starDelay);
            if (v >= GetThreshold(1))
                screen.LightStar(1);
            yield return new WaitForSeconds(starDelay);
            if (v >= GetThreshold(2))
                screen.LightStar(2);
            yield break;
        }
        screen.LightStar(0);
        yield return new WaitForSeconds(starDelay);
        if (v <= GetThreshold(1))
        {
            screen.LightStar(1);
            yield return new WaitForSeconds(starDelay);
        }
        if (v <= GetThreshold(2))
            screen.LightStar(2);
    }
}
