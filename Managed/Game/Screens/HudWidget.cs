using System.Collections.Generic;
using OrvelEngine;

// The level's objective widget: the running result shown in the corner of the in-game overlay
// and the level's three star thresholds. The game mode rates the result with GetStars; the level
// goal adds points through SetValue; the overlay fills its star bars from GetStarFills.
public abstract class HudWidget : MonoBehaviour
{
    public string labelKey = "";
    public float countUpRate = 10.0f;
    public float value;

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

    public virtual void GetStarFills(float[] fills)
    {
        float t0 = GetThreshold(0), t1 = GetThreshold(1), t2 = GetThreshold(2);
        fills[0] = Mathf.Clamp01(value / t0);
        fills[1] = t1 == t0 ? fills[0] : Mathf.Clamp01((value - t0) / (t1 - t0));
        fills[2] = t2 == t1 ? fills[1] : Mathf.Clamp01((value - t1) / (t2 - t1));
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
}

public class HudCounter : HudWidget
{
    public List<SpriteText> texts = new List<SpriteText>();
    public int threshold1;
    public int threshold2;
    public int threshold3;
    public bool skipCountUp;
    public float shownValue;

    public override void SkipCountUp() { skipCountUp = true; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }
    public override int GetStars() { return RateAscending(); }
}

public class HudTimer : HudCounter
{
}

public class HudMeter : HudWidget
{
    public List<SpriteText> texts = new List<SpriteText>();
    public float threshold1;
    public float threshold2;
    public float threshold3;
    public float maxTextWidth = float.PositiveInfinity;
    public bool skipCountUp;
    public float shownValue;
    public float rollSpeed;
    public float rollAcceleration;

    void OnEnable() { countUpRate = 1000.0f; }

    public override void SkipCountUp() { skipCountUp = true; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }
    public override int GetStars() { return RateAscending(); }

    public override void Refresh()
    {
        rollAcceleration = Mathf.Abs((value - shownValue) - 2000.0f) / 1.0f;
        rollSpeed = 2000.0f;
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

    void Update()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.playState == 1)
            SetValue(value + Time.deltaTime);
    }

    public override void SkipCountUp() { starDelay = 0.0f; }
    public override void SetColor(Color color) { ColorFirst(texts, color); }
    public override float GetThreshold(int i) { return Pick(i, threshold1, threshold2, threshold3); }

    public override int GetStars()
    {
        int v = (int)value;
        if (ascending)
            return v >= GetThreshold(2) ? 3 : v >= GetThreshold(1) ? 2 : 1;
        return v <= GetThreshold(2) ? 3 : v <= GetThreshold(1) ? 2 : 1;
    }

    public override void GetStarFills(float[] fills)
    {
        if (ascending)
        {
            base.GetStarFills(fills);
            return;
        }
        int v = (int)value;
        fills[0] = 1.0f;
        fills[1] = v <= GetThreshold(1) ? 1.0f : 0.0f;
        fills[2] = v <= GetThreshold(2) ? 1.0f : 0.0f;
    }
}
