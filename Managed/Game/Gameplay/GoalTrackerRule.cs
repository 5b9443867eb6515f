using OrvelEngine;

// The rule that limits how many groceries of one or two types may be used up: each matching
// grocery crushed or lost counts and marks the next icon of a HUD row; the rule fires when the
// count passes the allowance. The row holds one icon more than the allowance, so the grocery
// that makes the rule fire still marks one. The level goal can give one back (Reset).
public class GoalTrackerRule : GameRule
{
    public GameObject hud;
    public StateSprite[] icons;
    public GroceryRecord lastRecord;
    public GroceryType typeA;
    public GroceryType typeB;
    public int maxCount;
    public bool showHud;
    public bool highlight;
    public Color flashColor = Color.blue;
    public int count;

    GameEventHandler m_Crushed, m_Lost;

    void OnEnable()
    {
        count = 0;
        if (m_Crushed == null)
        {
            m_Crushed = OnGroceryUsedUp;
            m_Lost = OnGroceryUsedUp;
        }
        EventDispatcher.AddListener(m_Crushed, GameEventKind.GroceryCrushed);
        EventDispatcher.AddListener(m_Lost, GameEventKind.GroceryLost);
    }

    void OnDisable()
    {
        EventDispatcher.RemoveListener(m_Crushed, GameEventKind.GroceryCrushed);
        EventDispatcher.RemoveListener(m_Lost, GameEventKind.GroceryLost);
    }

    public void OnGroceryUsedUp(EventBase e)
    {
        GroceryRecord record = RecordOf(e);
        if (!TypeMatches(record, typeA, typeB))
            return;
        MarkIcon();
        lastRecord = record;
        count += 1;
    }

    public override bool IsSatisfied() { return count <= maxCount; }
    public override bool ShouldFire() { return count > maxCount; }
    public override GameObject GetHudPrefab() { return Icon(l => l.trackerRuleIcon); }

    public void Reset()
    {
        if (count <= 0)
            return;
        count -= 1;
        UnmarkIcon();
    }

    StateSprite IconAt(int index)
    {
        return icons != null && index >= 0 && index < icons.Length ? icons[index] : null;
    }

    public override void Activate()
    {
        if (!showHud)
            return;
        UIPrefabLibrary library = UIPrefabs();
        if (library == null || library.trackerHudPrefab == null || library.trackerIconPrefab == null)
        {
            Debug.LogError(name + ": the UI prefab library has no tracker row; the allowance is not shown");
            return;
        }
        hud = Instantiate(library.trackerHudPrefab) as GameObject;
        if (hud == null)
            return;
        Vector3 p = hud.transform.localPosition;
        hud.transform.localPosition = new Vector3(p.x, p.y, 1.0f);
        icons = new StateSprite[maxCount + 1];
        float x = 0.6f, z = 0.0f, delay = 0.0f;
        for (int i = 0; i < icons.Length; ++i)
        {
            GameObject made = Instantiate(library.trackerIconPrefab) as GameObject;
            if (made != null)
            {
                icons[i] = made.GetComponent<StateSprite>();
                made.transform.parent = hud.transform;
                made.transform.localPosition = new Vector3(x, 0.6f, z);
                made.transform.localScale = Vector3.zero;
                YqAnimScale.RunTo(made, YqAnimation.VALUE_MODE.Absolute, Vector3.one,
                    YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.Spring), 0.6f, delay, null, null);
            }
            x += 0.7f;
            z -= 0.1f;
            delay += 0.1f;
        }
    }

    public override void Deactivate()
    {
        if (!showHud || icons == null)
            return;
        foreach (StateSprite icon in icons)
            if (icon != null)
                icon.gameObject.SetActive(false);
    }

    void MarkIcon()
    {
        StateSprite icon = IconAt(count);
        if (icon == null)
            return;
        GameObject o = icon.gameObject;
        YqInterpolator linear = YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.Linear);
        YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Absolute, new Vector3(0, 0, -1), linear, 0.0f, 0.0f, null, null);
        YqAnimScale.Run(o, YqAnimation.VALUE_MODE.Explicit, Vector3.one, Vector3.one * 1.5f,
            YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.QuartOut), 0.6f, 0.0f, null, null);
        YqAnimWaveRotation.Run(o, new Vector3(5, 5, 5), new Vector3(8, 8, 8), 1.0f, 0.2f, null, null);
        YqAnimScale.Run(o, YqAnimation.VALUE_MODE.Explicit, Vector3.one * 1.5f, Vector3.one,
            YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.Spring), 0.2f, 0.8f, null, null);
        YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Absolute, new Vector3(0, 0, 1), linear, 0.0f, 1.0f, null, null);
        icon.SetState(1);
    }

    void UnmarkIcon()
    {
        StateSprite icon = IconAt(count);
        if (icon == null)
            return;
        icon.SetState(0);
    }
}
