using System.Collections;
using OrvelEngine;

// The level's time limit: a rule that counts its seconds down while the level is played, shows
// them as a draining bar at the overlay's timer anchor, takes extra seconds from pickups and the
// time bonus, and ends the level when the time is up.
public class HintRule : GameRule
{
    public const string TimeLimitLabelKey = "rule_label_time";
    public const string BonusLabelName = "BonusLabel";
    public const string ClockIconName = "ClockIcon";
    public const string BonusGlowName = "BonusGlow";
    public const string BonusBurstName = "BonusBurst";
    public const string BarAnimationName = "Drain";
    public static readonly Vector3 ViewOffset = new Vector3(1f, 2f, 0f);

    public GameObject timerView;
    public GameObject bonusLabel;
    public GameObject clockIcon;
    public GameObject bonusGlow;
    public GameObject bonusBurst;
    public UIFillBar timerBar;
    public float timeLimit = 30.0f;
    public float startDelay;
    public bool usesTimer = true;
    public bool hideWhenDone;
    public float remaining;
    public bool paused;
    public bool active;
    public bool built;

    // The time bonus holding the countdown: the frame its loop last stepped, or the game time its
    // delay ends. A run stopped with its owner's coroutines never steps again and gives the hold
    // back at the next frame.
    bool m_BonusHold;
    int m_BonusFrame;
    float m_BonusWake;

    protected override string DefaultLabel { get { return TimeLimitLabelKey; } }

    void Awake() { remaining = timeLimit; }

    public override GameObject GetHudPrefab()
    {
        UIPrefabLibrary library = UIPrefabs();
        return library != null ? library.timeLimitRuleIcon : null;
    }

    // Fires when the time is up; the goal's open streak closes with it.
    public override bool ShouldFire()
    {
        if (remaining > 0f)
            return false;
        GameModeBase mode = Mode();
        if (mode != null && mode.goal != null)
            mode.goal.EndStreak();
        return true;
    }

    // Met while time is left. (Rounding up and comparing with zero would hold even at time-up,
    // so a failed time limit would count as met.)
    public override bool IsSatisfied() { return remaining > 0f; }

    public override void Deactivate()
    {
        if (timerView != null)
            timerView.SetActive(false);
    }

    public override void Activate()
    {
        if (usesTimer)
            active = true;
    }

    public virtual void AddTime(float seconds)
    {
        remaining = Mathf.Clamp(remaining + seconds, 0f, timeLimit);
        RefreshBar();
    }

    public float GetRemaining() { return remaining; }
    public string GetLimitText() { return GameUtil.FormatTime(timeLimit); }
    public void Pause() { paused = true; }
    public void Unpause() { paused = false; }

    void RefreshBar()
    {
        if (timerBar != null)
            timerBar.Value = timeLimit > 0f ? remaining / timeLimit : 0f;
    }

    void Update()
    {
        if (m_BonusHold && BonusAbandoned())
            ReleaseBonusHold();
        if (active && !built)
            BuildView();
        GameModeBase mode = Mode();
        if (mode == null || mode.playState != 1)
            return;
        if (startDelay > 0f)
        {
            startDelay -= Time.deltaTime;
            return;
        }
        if (!paused)
            remaining -= Time.deltaTime;
        RefreshBar();
        if (remaining <= 0f && hideWhenDone && timerView != null)
            timerView.SetActive(false);
    }

    void OnDisable()
    {
        if (m_BonusHold)
            ReleaseBonusHold();
    }

    bool BonusAbandoned()
    {
        if (m_BonusFrame >= 0)
            return Time.frameCount > m_BonusFrame + 1;
        return Time.time > m_BonusWake + Time.deltaTime * 2f + 0.001f;
    }

    void ReleaseBonusHold()
    {
        m_BonusHold = false;
        paused = false;
    }

    static GameObject Part(GameObject view, string partName)
    {
        Transform found = FindDeep(view.transform, partName);
        return found != null ? found.gameObject : null;
    }

    static Transform FindDeep(Transform t, string partName)
    {
        if (t.name == partName)
            return t;
        for (int i = 0; i < t.childCount; ++i)
        {
            Transform found = FindDeep(t.GetChild(i), partName);
            if (found != null)
                return found;
        }
        return null;
    }

    public void BuildView()
    {
        built = true;
        InGameOverlay overlay = InGameOverlay.Instance;
        Transform anchor = overlay != null ? overlay.timerAnchor : null;
        UIPrefabLibrary library = UIPrefabs();
        GameObject prefab = library != null ? library.timeLimitViewPrefab : null;
        if (prefab == null)
        {
            Debug.LogError(name + ": the UI prefab library has no time-limit view; the countdown runs unseen");
            return;
        }
        Vector3 at = Vector3.zero;
        Quaternion rotation = Quaternion.identity;
        if (anchor != null)
        {
            ScreenAnchoring anchoring = anchor.GetComponent<ScreenAnchoring>();
            if (anchoring != null)
                anchoring.ApplyScreenPositionWithParents();
            at = anchor.position - ViewOffset;
            rotation = anchor.rotation;
        }
        timerView = Instantiate(prefab, at, rotation) as GameObject;
        if (timerView == null)
            return;
        KeepWithinScreen(timerView);
        timerBar = timerView.GetComponentInChildren<UIFillBar>();
        bonusLabel = Part(timerView, BonusLabelName);
        clockIcon = Part(timerView, ClockIconName);
        bonusGlow = Part(timerView, BonusGlowName);
        bonusBurst = Part(timerView, BonusBurstName);
        if (bonusGlow != null)
            bonusGlow.SetActive(false);
        if (bonusBurst != null)
            bonusBurst.SetActive(false);
        if (clockIcon != null)
            YqAnimScale.Run(clockIcon, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.Spring, 0.6f, 0f, null, null);
        if (bonusLabel != null)
            YqAnimScale.Run(bonusLabel, YqAnimation.VALUE_MODE.Explicit, new Vector3(0f, 1f, 1f), Vector3.one, YqAnimation.Spring, 0.6f, 0.4f,
                null, null);
        if (timerBar != null)
        {
            timerBar.Value = 1.0f;
            timerBar.SetColor(new Color(0f, 0f, 0f, 0f));
            YqAnimSpriteColor.RunTo(timerBar, YqAnimation.VALUE_MODE.Absolute, Color.white, YqAnimation.Linear, 0.5f, 0.6f, null, null);
            ShowBarFrame(0);
        }
    }

    // Moves the view sideways so that its shown sprites lie within the width the main camera
    // shows: a bar partly beyond the screen's edge would look empty before the time is up.
    static void KeepWithinScreen(GameObject view)
    {
        Camera cam = Camera.main;
        if (cam == null)
            return;
        float left = cam.ViewportToWorldPoint(new Vector3(0f, 0.5f, 0f)).x;
        float right = cam.ViewportToWorldPoint(new Vector3(1f, 0.5f, 0f)).x;
        bool any = false;
        float low = 0f, high = 0f;
        foreach (SpriteRoot sprite in view.GetComponentsInChildren<SpriteRoot>())
        {
            if (sprite == null || !sprite.gameObject.activeInHierarchy)
                continue;
            float half = sprite.width * 0.5f * Mathf.Abs(view.transform.lossyScale.x);
            float centre = sprite.transform.position.x;
            int column = (int)sprite.anchor % 3;
            if (sprite.anchor > SpriteRoot.ANCHOR_POINT.BOTTOM_RIGHT)
                continue;
            if (column == 0)
                centre += half;
            else if (column == 2)
                centre -= half;
            low = any ? Mathf.Min(low, centre - half) : centre - half;
            high = any ? Mathf.Max(high, centre + half) : centre + half;
            any = true;
        }
        if (!any || high - low > right - left)
            return;
        float shift = low < left ? left - low : (high > right ? right - high : 0f);
        if (shift != 0f)
            view.transform.position += new Vector3(shift, 0f, 0f);
    }

    void GlowFaded(YqAnimation anim)
    {
        if (bonusGlow != null)
            bonusGlow.SetActive(false);
    }

    void ShowBarFrame(int frame)
    {
        if (timerBar == null)
            return;
        timerBar.PlayAnimationNamed(BarAnimationName, frame);
        timerBar.PauseAnimation();
    }

    // The time bonus: the countdown is held, the clock pops, the seconds flow in evenly over the
    // duration (game time), then the parts are put away and the hold is given back.
    public IEnumerator AddTimeAnimated(float seconds, float duration, float delay)
    {
        paused = true;
        m_BonusHold = true;
        m_BonusFrame = -1;
        m_BonusWake = Time.time + delay;
        yield return new WaitForSeconds(delay);
        m_BonusFrame = Time.frameCount;
        if (bonusBurst != null)
            bonusBurst.SetActive(true);
        if (bonusGlow != null)
            bonusGlow.SetActive(true);
        if (clockIcon != null)
        {
            YqAnimScale.RunTo(clockIcon, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 1.4f, YqAnimation.Linear, 0.5f, 0f, null, null);
            YqAnimSpinRotation.Run(clockIcon, Vector3.one, 4.0f, 0.8f, 0.4f, null, null);
        }
        if (bonusBurst != null)
            YqAnimScale.Run(bonusBurst, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one * 0.8f, YqAnimation.Linear, 0.8f, 0f,
                null, null);
        ShowBarFrame(1);
        float rate = seconds / duration;
        float added = 0f;
        while (added < seconds)
        {
            float step = rate * Time.deltaTime;
            AddTime(step);
            added += step;
            m_BonusFrame = Time.frameCount;
            yield return null;
        }
        ShowBarFrame(0);
        if (clockIcon != null)
            YqAnimScale.RunTo(clockIcon, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.Linear, 0.2f, 0f, null, null);
        if (bonusBurst != null)
            YqAnimScale.RunTo(bonusBurst, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.Linear, 0.4f, 0f, null, null);
        SpriteRoot glow = bonusGlow != null ? bonusGlow.GetComponent<SpriteRoot>() : null;
        if (glow != null)
            YqAnimSpriteColor.RunTo(glow, YqAnimation.VALUE_MODE.Absolute, new Color(1f, 1f, 1f, 0f), YqAnimation.Linear, 0.4f, 0f,
                null, GlowFaded);
        else if (bonusGlow != null)
            bonusGlow.SetActive(false);
        ReleaseBonusHold();
    }
}
