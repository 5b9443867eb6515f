using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The bag's record: its groceries' records in the order they were added, the fill threshold,
// the start and close times and the final fill. The payload of events 10, 11 and 12.
[Serializable]
public class BagEventInfo
{
    public BagController owner;
    public List<GroceryRecord> records = new List<GroceryRecord>();
    public float fillThreshold = 40;
    public float startTime;
    public float closeTime;
    public float finalFill;

    public void Init(BagController bag)
    {
        owner = bag;
        records = new List<GroceryRecord>();
        startTime = Time.timeSinceLevelLoad;
    }

    // Covered cells of the records as a percentage of width x height; may exceed 100 when
    // footprints overlap or reach above the rim.
    public float GetFillPercent(int width, int height)
    {
        if (width <= 0 || height <= 0)
            return 0;
        int cellsCovered = 0;
        foreach (GroceryRecord r in records)
            cellsCovered += r.CountFilledCells();
        return (float)cellsCovered / (width * height) * 100;
    }

    public float GetFillPercent()
    {
        if (owner == null || owner.grid == null)
            return 0;
        return GetFillPercent(owner.grid.width, owner.grid.height);
    }
}

// The shopping bag's root component. It keeps the bag's record, parents released groceries under
// the interior, counts their types for the every-type achievement, and runs the end of a bag:
// closing (event 10), measuring (11), the send-off that carries the groceries away, and the end
// (12). Only groceries whose record is in this bag are ever taken out of it, so a grocery crushed
// elsewhere (on the belt, in another bag) leaves this bag's counts alone. While the bag closes its
// finishing panels are presented and the level's decoration rocks and darkens; both are undone
// before the bag is measured. Main thread only.
public class BagController : MonoBehaviour
{
    public BagEventInfo info = new BagEventInfo();
    public SpriteRoot departSprite;
    public GameObject departEffectPrefab;
    public GameObject finishPanelPrefab;
    public GameObject altFinishPanelPrefab;
    public BagGrid grid;
    public UIPanelBase finishPanel;
    public UIPanelBase altFinishPanel;
    public TiltGravity tilt;
    public List<GameObject> marks = new List<GameObject>();
    public int[] typeCounts;
    public Collider[] colliders;
    public bool closing;
    public bool released;
    public int soundHandle = -1;

    GameEventHandler m_OnReleased, m_OnCrushed, m_OnPause;

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    void Awake()
    {
        info.Init(this);
        typeCounts = new int[GroceryRecord.TypeCount];
        if (grid == null)
            grid = GetComponentInChildren<BagGrid>();
        if (grid != null)
            grid.bagController = this;
    }

    void Start()
    {
        finishPanel = MakeFinishPanel(finishPanelPrefab, new Vector3(0, 7.6f, 0), true);
        GameModeBase mode = Mode();
        if (mode != null && mode.altStyle)
            altFinishPanel = MakeFinishPanel(altFinishPanelPrefab, new Vector3(0, 6.5f, 2.5f), false);
        if (departSprite != null)
            departSprite.Hide(true);
        colliders = GetComponentsInChildren<Collider>(true);
        foreach (Collider c in colliders)
            c.enabled = false;
    }

    // An inactive copy of a panel prefab under the bag; null (logged) when the prefab is set but
    // carries no panel.
    UIPanelBase MakeFinishPanel(GameObject prefab, Vector3 localPosition, bool shrink)
    {
        if (prefab == null)
            return null;
        GameObject made = Instantiate(prefab) as GameObject;
        if (made == null)
            return null;
        UIPanelBase panel = made.GetComponent<UIPanelBase>();
        if (panel == null)
        {
            Debug.LogError("Bag " + name + ": the finishing panel prefab '" + prefab.name + "' has no panel; it is not shown");
            Destroy(made);
            return null;
        }
        made.SetActive(false);
        if (shrink)
            made.transform.localScale = Vector3.zero;
        made.transform.parent = transform;
        made.transform.localPosition = localPosition + new Vector3(GridCentreX(), 0, 0);
        return panel;
    }

    // The bag's root is the corner of its grid, not its middle: the panels are placed about the
    // grid's centre line, so they sit over the bag instead of across its left wall.
    float GridCentreX()
    {
        if (grid == null)
            return 0;
        return grid.transform.localPosition.x + grid.width * 0.5f;
    }

    // Over the finishing panel, the fill the bag closes at, held while the bag settles, so the
    // panel says what it is.
    void ShowFillOver(UIPanelBase panel, float duration)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (panel == null || screens == null)
            return;
        float fill = grid != null ? info.GetFillPercent(grid.width, grid.height) : 0;
        string text = Mathf.RoundToInt(fill).ToString(System.Globalization.CultureInfo.InvariantCulture) + "%";
        screens.ShowWorldText(ScreenTransitionKind.Pop, FillTextColour, text, panel.transform.position + new Vector3(0, 0, -0.5f),
            Vector3.zero, 0.2f, 1.0f, Mathf.Max(0.2f, duration - 1.0f), 4);
    }

    static readonly Color FillTextColour = new Color(0.3f, 0.2f, 0.1f, 1.0f);

    void OnEnable()
    {
        if (m_OnReleased == null)
        {
            m_OnReleased = OnReleasedEvent;
            m_OnCrushed = OnCrushedEvent;
            m_OnPause = OnPauseEvent;
        }
        EventDispatcher.AddListener(m_OnReleased, GameEventKind.GroceryReleased);
        EventDispatcher.AddListener(m_OnCrushed, GameEventKind.GroceryCrushed);
        EventDispatcher.AddListener(m_OnPause, GameEventKind.PauseChanged);
    }

    void OnDisable()
    {
        if (m_OnReleased == null)
            return;
        EventDispatcher.RemoveListener(m_OnReleased, GameEventKind.GroceryReleased);
        EventDispatcher.RemoveListener(m_OnCrushed, GameEventKind.GroceryCrushed);
        EventDispatcher.RemoveListener(m_OnPause, GameEventKind.PauseChanged);
    }

    void OnReleasedEvent(EventBase e)
    {
        GroceryReleasedEvent released = e as GroceryReleasedEvent;
        if (released == null || released.record == null || released.record.owner == null)
        {
            Debug.LogError("Bag " + name + ": a release event without a grocery record is ignored");
            return;
        }
        OnGroceryReleased(released.record.owner);
    }

    void OnCrushedEvent(EventBase e)
    {
        GroceryCrushedEvent crushed = e as GroceryCrushedEvent;
        if (crushed == null || crushed.record == null || crushed.record.owner == null)
            return;
        RemoveGrocery(crushed.record.owner);
    }

    void OnPauseEvent(EventBase e)
    {
        bool paused;
        if (!e.TryGetFlag("Bag " + name, out paused) || soundHandle == -1)
            return;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds == null)
            return;
        if (paused)
            sounds.PauseSource(soundHandle);
        else
            sounds.ResumeSource(soundHandle);
    }

    static bool TypeInRange(GroceryRecord r)
    {
        return (int)r.groceryType >= 0 && (int)r.groceryType < GroceryRecord.TypeCount;
    }

    public void OnGroceryReleased(QOB_Grocery g)
    {
        GroceryRecord r = g.record;
        info.records.Add(r);
        if (grid != null)
            g.transform.parent = grid.transform;
        Achievement everyType = AchievementManager.EveryType;
        if (!r.crushed && TypeInRange(r) && everyType != null && !everyType.IsComplete())
        {
            ++typeCounts[(int)r.groceryType];
            bool all = true;
            for (int t = 1; t < GroceryRecord.TypeCount; ++t)
                if (typeCounts[t] <= 0)
                    all = false;
            if (all)
                everyType.AddProgress(1);
        }
        if (grid != null)
            grid.MarkDirty();
    }

    public void RemoveGrocery(QOB_Grocery g)
    {
        GroceryRecord r = g.record;
        if (!info.records.Remove(r))
            return;
        if (grid != null)
            grid.ForgetGrocery(g);
        g.transform.parent = null;
        Achievement everyType = AchievementManager.EveryType;
        if (TypeInRange(r) && everyType != null && !everyType.IsComplete() && typeCounts[(int)r.groceryType] > 0)
            --typeCounts[(int)r.groceryType];
        if (grid != null)
            grid.MarkDirty();
    }

    public List<QOB_Grocery> GetGroceriesOfType(GroceryType t)
    {
        List<QOB_Grocery> found = new List<QOB_Grocery>();
        foreach (GroceryRecord r in info.records)
            if (r.groceryType == t && r.owner != null)
                found.Add(r.owner);
        return found;
    }

    public void ReleaseToPhysics(bool makeUnbreakable)
    {
        released = true;
        if (colliders != null)
            foreach (Collider c in colliders)
                if (c != null)
                    c.enabled = true;
        if (tilt == null)
            tilt = GetComponent<TiltGravity>();
        if (tilt != null)
            tilt.SetGroceries(info.records);
        foreach (GroceryRecord r in info.records)
        {
            QOB_Grocery g = r.owner;
            if (g == null || g.detached)
                continue;
            if (makeUnbreakable && g.fragility != null)
                g.fragility.canBreak = false;
            g.SetPhysicsMode(true);
        }
    }

    public void AddMark(GameObject mark)
    {
        Renderer markRenderer = mark.GetComponent<Renderer>();
        Bounds b = markRenderer != null ? markRenderer.bounds : new Bounds(mark.transform.position, Vector3.zero);
        for (int i = marks.Count - 1; i >= 0; --i)
        {
            GameObject old = marks[i];
            if (old == null)
                continue;
            Renderer oldRenderer = old.GetComponent<Renderer>();
            if (oldRenderer != null && oldRenderer.bounds.Intersects(b))
            {
                Destroy(old);
                marks.RemoveAt(i);
            }
        }
        marks.Add(mark);
    }

    // The closing sequence; the game mode runs it when the bag is finished.
    public IEnumerator CloseBag(float duration)
    {
        GameModeBase mode = Mode();
        SoundManager sounds = GameRoot.get_SoundManager();
        if (info.records.Count > 0)
        {
            closing = true;
            info.closeTime = Time.timeSinceLevelLoad;
            if (sounds != null)
                sounds.SetMusicVolume(0.2f);
            soundHandle = GameplaySounds.Play(GameplaySounds.BagClosing);
            if (grid != null)
                grid.EvaluateNeighbours();
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagClosing, info));
            yield return StartCoroutine(ShowFinishing(duration));
            if (sounds != null)
                sounds.SetMusicVolume(1.0f);
            info.finalFill = grid != null ? info.GetFillPercent(grid.width, grid.height) : 0;
            if (info.finalFill == 100)
            {
                Achievement full = AchievementManager.FullBag;
                if (full != null)
                    full.AddProgress(1);
            }
            EventDispatcher.Raise(new EventBase((int)GameEventKind.BagScored, info));
            if (mode != null && mode.passed)
                yield return StartCoroutine(SendOff());
        }
        if (mode != null && !mode.ShouldSpawnNextBag())
            yield return new WaitForSeconds(0.8f);
        yield return new WaitForSeconds(0.5f);
        EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, info));
    }

    static void PresentPanel(UIPanelBase panel)
    {
        if (panel == null)
            return;
        panel.gameObject.SetActive(true);
        panel.Present();
    }

    static void WithdrawPanel(UIPanelBase panel)
    {
        if (panel != null)
            panel.Withdraw();
    }

    // Every direct child of the decoration with a kit sprite darkens by half of its own red,
    // green and blue (a flat half would turn the darker sprites black); the shifts are returned so
    // that undoing them gives each sprite its colour back.
    static List<KeyValuePair<SpriteRoot, Color>> DarkenDecoration(GameObject decoration)
    {
        List<KeyValuePair<SpriteRoot, Color>> shifts = new List<KeyValuePair<SpriteRoot, Color>>();
        foreach (Transform child in decoration.transform)
        {
            SpriteRoot sprite = child.GetComponent<SpriteRoot>();
            if (sprite == null)
                continue;
            Color c = sprite.Color;
            Color amount = new Color(-c.r * DarkenShare, -c.g * DarkenShare, -c.b * DarkenShare, 0);
            shifts.Add(new KeyValuePair<SpriteRoot, Color>(sprite, amount));
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Relative, amount, YqAnimation.Linear, 0.2f, 0.0f, null, null);
        }
        return shifts;
    }

    static void UndoDarkening(List<KeyValuePair<SpriteRoot, Color>> shifts)
    {
        foreach (KeyValuePair<SpriteRoot, Color> shift in shifts)
        {
            if (shift.Key == null)
                continue;
            Color a = shift.Value;
            YqAnimSpriteColor.RunTo(shift.Key, YqAnimation.VALUE_MODE.Relative, new Color(-a.r, -a.g, -a.b, 0), YqAnimation.Linear, 0.2f,
                0.0f, null, null);
        }
    }

    const float DarkenShare = 0.5f;

    public IEnumerator ShowFinishing(float duration)
    {
        GameModeBase mode = Mode();
        bool alt = mode != null && mode.altStyle;
        PresentPanel(finishPanel);
        ShowFillOver(finishPanel, duration);
        if (alt)
            PresentPanel(altFinishPanel);
        // The decoration waves once and rocks back and forth until the bag has settled.
        GameObject decoration = mode != null ? mode.levelObjects : null;
        YqAnimRotationEuler rocking = null;
        List<KeyValuePair<SpriteRoot, Color>> darkened = null;
        if (decoration != null)
        {
            YqAnimWavePosition.Run(decoration, new Vector3(0.3f, 0.5f, 0), new Vector3(2, 1, 0), 4.0f, 0.2f, null, null);
            rocking = YqAnimRotationEuler.Run(decoration, YqAnimation.VALUE_MODE.Explicit, new Vector3(0, 0, -0.6f),
                new Vector3(0, 0, 0.6f), YqAnimation.SineInOut, -0.6f, 0.0f, null, null);
            darkened = DarkenDecoration(decoration);
        }
        ReleaseToPhysics(false);
        yield return new WaitForSeconds(duration);
        WithdrawPanel(finishPanel);
        if (alt)
            WithdrawPanel(altFinishPanel);
        if (decoration != null)
        {
            // Tweens are pooled: the kept one is ended only while it still rocks this decoration.
            if (rocking != null && rocking.Running && rocking.Subject == decoration)
                rocking.End();
            YqAnimRotationEuler.RunTo(decoration, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.Linear, 0.5f, 0.0f,
                null, null);
            if (darkened != null)
                UndoDarkening(darkened);
        }
    }

    public IEnumerator SendOff()
    {
        GameModeBase mode = Mode();
        if (mode != null && mode.IsPlayOver() && mode.passed)
            GameplaySounds.Play(GameplaySounds.BagDone);
        foreach (GroceryRecord r in info.records)
        {
            QOB_Grocery g = r.owner;
            if (g == null)
                continue;
            g.transform.parent = transform;
            if (g.fragility != null)
                g.fragility.canBreak = false;
            Rigidbody body = g.GetComponent<Rigidbody>();
            if (body != null)
                Destroy(body);
            g.SetState(QOB_Grocery.StateSentOff);
        }
        // The bag rises 50 units in a second, wobbling as it goes.
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, new Vector3(0, 50, 0), YqAnimation.ExpoIn, 1.0f, 0.0f,
            null, null);
        YqAnimSpinRotation.Run(gameObject, new Vector3(1, 1, 1), 4.0f, 1.0f, 0.0f, null, null);
        if (departSprite != null)
        {
            departSprite.Hide(false);
            YqAnimSpriteColor.Run(departSprite, YqAnimation.VALUE_MODE.Explicit, Color.clear, Color.white, YqAnimation.Linear, 0.2f,
                0.0f, null, null);
        }
        SpriteRoot ownSprite = GetComponent<SpriteRoot>();
        if (departEffectPrefab != null)
        {
            Vector3 at = ownSprite != null ? ownSprite.transform.position : transform.position;
            GameObject effect = Instantiate(departEffectPrefab, at, Quaternion.identity) as GameObject;
            if (effect != null)
                effect.transform.parent = transform;
        }
        if (grid != null && info.GetFillPercent(grid.width, grid.height) > 89f)
            GameplaySounds.Play(GameplaySounds.FullBag);
        if (mode != null)
        {
            if (mode.ShouldSpawnNextBag())
            {
                mode.SpawnProp();
                BagController next = mode.bag;
                if (next != null && next != this)
                    SlideIn(next);
            }
            else
            {
                mode.bag = null;
                mode.bagGrid = null;
            }
        }
        yield return new WaitForSeconds(1.0f);
        // Taking a grocery out of play edits the mode's current bag, which may still be this one.
        foreach (GroceryRecord r in new List<GroceryRecord>(info.records))
        {
            if (r.owner != null)
                r.owner.RemoveFromPlay();
            r.owner = null;
        }
        Destroy(gameObject);
    }

    // The next bag comes forward two units into place and fades in.
    static void SlideIn(BagController next)
    {
        Vector3 p = next.transform.position;
        YqAnimPosition.Run(next.gameObject, YqAnimation.VALUE_MODE.Explicit, p + new Vector3(0, 0, 2), p, YqAnimation.Linear, 1.0f,
            0.0f, null, null);
        SpriteRoot sprite = next.GetComponent<SpriteRoot>();
        if (sprite != null)
            YqAnimSpriteColor.Run(sprite, YqAnimation.VALUE_MODE.Explicit, new Color(1, 1, 1, 0.2f), Color.white, YqAnimation.Linear,
                1.5f, 0.0f, null, null);
    }
}
