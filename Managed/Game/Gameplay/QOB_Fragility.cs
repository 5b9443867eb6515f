using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// Decides when a grocery is crushed. While the bag is filled (play state 1) each resting grocery
// pushes its weight down through the grid to the groceries directly beneath it, which hand it on
// with their own; while the bag is carried out (play state 2) the weight of collisions is pushed
// down through the groceries hit from above. Loads are pushed in Update and evaluated in
// LateUpdate, so every grocery's loads of a frame are complete when it is judged; a giver's later
// amount replaces its earlier one, so the Update order does not matter.
// The hand-on recursion carries the set of groceries on the current hand-on path, from the pusher
// down to the receiver: a "below" cycle of any length (interlocked footprints, cells overwritten
// by a rebuild) ends where it would come back to a grocery on the path, so each load is counted
// once. Checking only the receiver's own keys stopped two-grocery cycles but not longer ones. A
// set of every grocery reached in the push would also end cycles, but it would stop a grocery
// resting on two others from handing its second share down, which the path keeps.
// Main thread only.
public class QOB_Fragility : MonoBehaviour
{
    public GameObject breakEffectPrefab;
    public GameObject brokenPrefab;
    public AudioClip breakSound;
    public QOB_Grocery grocery;
    public AudioClip stressLoopClip;
    public GameObject countdown;
    public Dictionary<QOB_Fragility, float> loads;
    public Dictionary<QOB_Fragility, float> previewImpacts;
    public Dictionary<QOB_Fragility, float> previewRests;
    public List<QOB_Grocery> supports;
    public bool canBreak = true;
    public float selfBreakWeight = -1.0f;
    public float crushLoad = 10.0f;
    public float warnLoad = 8.0f;
    public Vector2 labelOffset;
    public Vector2 sideLabelOffset;
    public int stressSourceId = -1;
    public float totalLoad;
    public float passedLoad;
    public Vector3 strongestImpact;
    public float prevPreviewImpact;
    public float prevPreviewRest;
    public bool removeNow;
    public bool impactPending;
    public bool warn;
    public bool willBreak;
    public bool forceWarn;
    public bool forceStress;
    public bool willBreakLastFrame;
    // The broken grocery the crush left in this one's place, for a holder that keeps it (the
    // menu's showcase takes the piece its critter leaves); null until one is made.
    public QOB_Grocery madeReplacement;

    public const string ShowCountdownName = "ShowCountdown";
    public const string HideCountdownName = "HideCountdown";

    // The groceries on the hand-on path of the push in progress; pushes never nest.
    static readonly HashSet<QOB_Fragility> s_OnPath = new HashSet<QOB_Fragility>(ByReference<QOB_Fragility>.Instance);

    GameEventHandler m_OnBagScored;

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    void Awake()
    {
        loads = new Dictionary<QOB_Fragility, float>(8, ByReference<QOB_Fragility>.Instance);
        previewImpacts = new Dictionary<QOB_Fragility, float>(8, ByReference<QOB_Fragility>.Instance);
        previewRests = new Dictionary<QOB_Fragility, float>(8, ByReference<QOB_Fragility>.Instance);
        supports = new List<QOB_Grocery>(8);
        if (grocery == null)
            grocery = GetComponent<QOB_Grocery>();
    }

    void Start()
    {
        grocery = GetComponent<QOB_Grocery>();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.state == GameState.Playing)
            stressLoopClip = GameplaySounds.Clip(GameplaySounds.StressLoop);
    }

    void OnEnable()
    {
        if (m_OnBagScored == null)
            m_OnBagScored = OnBagScored;
        EventDispatcher.AddListener(m_OnBagScored, GameEventKind.BagScored);
    }

    void OnDisable()
    {
        if (m_OnBagScored != null)
            EventDispatcher.RemoveListener(m_OnBagScored, GameEventKind.BagScored);
    }

    void OnDestroy()
    {
        StopStressSound();
    }

    void StopStressSound()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopSource(stressSourceId);
        stressSourceId = -1;
    }

    GroceryRecord Record { get { return grocery.record; } }

    public float WeightForDrop(int rows)
    {
        GroceryRecord r = Record;
        float t = Mathf.Clamp(rows, 0, r.maxDropRows) / r.maxDropRows;
        return Mathf.Lerp(r.minWeight, r.maxWeight, t);
    }

    public float WeightForImpact(Vector3 relativeVelocity)
    {
        GroceryRecord r = Record;
        float m = Mathf.Abs(relativeVelocity.magnitude);
        float t;
        if (m < r.minImpactSpeed || r.minImpactSpeed == r.maxSpeed)
            t = 0;
        else
            t = (m - r.minImpactSpeed) / (r.maxSpeed - r.minImpactSpeed);
        if (t > 0.98f)
            t = Mathf.Ceil(t);
        return Mathf.Lerp(r.minWeight, r.maxWeight, Mathf.Clamp01(t));
    }

    static BagGrid Grid()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.bagGrid : null;
    }

    // The groceries in the cells directly below this one, in a list the fragility reuses: it is
    // walked only while this fragility is on the hand-on path, which never enters it twice, so no
    // walk is under way when it is refilled.
    List<QOB_Grocery> m_Below;

    List<QOB_Grocery> Below()
    {
        if (m_Below == null)
            m_Below = new List<QOB_Grocery>(8);
        m_Below.Clear();
        BagGrid grid = Grid();
        if (grid != null)
            grid.CollectNeighboursInDirection(grocery, BagGrid.Down, ref m_Below, true);
        return m_Below;
    }

    public void CollectSupports()
    {
        supports.Clear();
        BagGrid grid = Grid();
        if (grid != null)
            grid.CollectNeighboursInDirection(grocery, BagGrid.Down, ref supports, true);
    }

    void Update()
    {
        GameModeBase mode = Mode();
        if (mode == null || grocery == null)
            return;
        if (mode.playState == 1)
        {
            CollectSupports();
            if (grocery.state == QOB_Grocery.StateDragged || grocery.state == QOB_Grocery.StateReleased)
            {
                PushStackLoad();
                // A grocery held over its belt slot is going back, not into the bag.
                if (!IsDraggedOverBelt())
                    PushPreviewLoad();
            }
        }
        else if (mode.playState == 2 && impactPending)
        {
            PushImpactLoad();
        }
    }

    bool SelfBreaks(float weight)
    {
        return canBreak && selfBreakWeight > 0 && weight >= selfBreakWeight;
    }

    public void PushStackLoad()
    {
        if (grocery.state != QOB_Grocery.StateReleased || grocery.falling)
            return;
        PushOwnWeight(WeightForDrop(grocery.rowsFallen), true);
        grocery.rowsFallen = 0;
    }

    // The grocery's own weight (self-break first) plus what it received, shared over all its
    // supports: stack loads skip falling supports but still count them in the share.
    void PushOwnWeight(float w, bool stack)
    {
        if (SelfBreaks(w))
            grocery.Crush();
        passedLoad += w;
        BeginPath(this);
        int count = supports.Count;
        for (int i = 0; i < supports.Count; ++i)
        {
            QOB_Grocery s = supports[i];
            if (s == null || s.fragility == null || (stack && s.falling))
                continue;
            if (stack)
                s.fragility.ReceiveStack(this, passedLoad / count);
            else
                s.fragility.ReceiveImpact(this, passedLoad / count);
        }
        s_OnPath.Clear();
    }

    // A push, or a receive called from outside one, starts a fresh hand-on path.
    static void BeginPath(QOB_Fragility first)
    {
        s_OnPath.Clear();
        if (first != null)
            s_OnPath.Add(first);
    }

    public void ReceiveStackLoad(QOB_Fragility giver, float amount)
    {
        BeginPath(giver);
        ReceiveStack(giver, amount);
        s_OnPath.Clear();
    }

    void TakeLoad(QOB_Fragility giver, float amount)
    {
        float previous;
        if (loads.TryGetValue(giver, out previous))
            passedLoad -= previous;
        loads[giver] = amount;
        passedLoad += amount;
    }

    void ReceiveStack(QOB_Fragility giver, float amount)
    {
        if (s_OnPath.Contains(this))
            return;
        List<QOB_Grocery> below = Below();
        if (below.Count == 0 && grocery.falling)
            return;
        s_OnPath.Add(this);
        TakeLoad(giver, amount);
        foreach (QOB_Grocery b in below)
        {
            if (b == null || b.falling || b.fragility == null)
                continue;
            QOB_Fragility f = b.fragility;
            if (loads.ContainsKey(f) || s_OnPath.Contains(f))
                continue;
            f.ReceiveStack(this, passedLoad / below.Count);
        }
        s_OnPath.Remove(this);
    }

    // Whether this grocery is the one being dragged, with its belt slot as the drop target.
    bool IsDraggedOverBelt()
    {
        DragController drag = GameRoot.get_DragController();
        return drag != null && drag.draggedGrocery == grocery && drag.overBelt;
    }

    // The dragged grocery warns and shows its stress when dropping it where it is now would
    // break it under its own landing weight.
    public void PreviewSelfBreak()
    {
        if (grocery.state != QOB_Grocery.StateDragged || selfBreakWeight <= 0)
            return;
        DragController drag = GameRoot.get_DragController();
        if (drag == null || drag.draggedGrocery != grocery || drag.overBelt)
            return;
        BagGrid grid = Grid();
        if (grid == null)
            return;
        if (WeightForDrop(grid.GetFallDistance(grocery)) >= selfBreakWeight)
            willBreak = warn = true;
    }

    public void PushPreviewLoad()
    {
        if (grocery.state == QOB_Grocery.StateOnBelt)
            return;
        if (!grocery.falling && grocery.state != QOB_Grocery.StateDragged)
            return;
        BagGrid grid = Grid();
        if (grid == null)
            return;
        List<QOB_Grocery> list = grid.GetSupportingGroceries(grocery);
        if (list.Count == 0)
            return;
        int drop = grid.GetFallDistance(grocery);
        float impact = WeightForDrop(grocery.rowsFallen + drop) / list.Count;
        float rest = Record.minWeight / list.Count;
        BeginPath(this);
        foreach (QOB_Grocery x in list)
            if (x != null && x.fragility != null)
                x.fragility.ReceivePreviewFrom(this, impact, rest);
        s_OnPath.Clear();
    }

    public void ReceivePreview(QOB_Fragility giver, float impact, float rest)
    {
        BeginPath(giver);
        ReceivePreviewFrom(giver, impact, rest);
        s_OnPath.Clear();
    }

    static void AddTo(Dictionary<QOB_Fragility, float> d, QOB_Fragility key, float amount)
    {
        float value;
        d[key] = d.TryGetValue(key, out value) ? value + amount : amount;
    }

    void ReceivePreviewFrom(QOB_Fragility giver, float impact, float rest)
    {
        // Amounts arriving along several paths add up; a path never passes a grocery twice.
        if (!s_OnPath.Add(this))
            return;
        AddTo(previewImpacts, giver, impact);
        AddTo(previewRests, giver, rest);
        List<QOB_Grocery> below = Below();
        foreach (QOB_Grocery x in below)
        {
            if (x == null || x.fragility == null)
                continue;
            QOB_Fragility f = x.fragility;
            if (previewImpacts.ContainsKey(f) || previewRests.ContainsKey(f))
                continue;
            f.ReceivePreviewFrom(giver, impact / below.Count, rest / below.Count);
        }
        s_OnPath.Remove(this);
    }

    void OnCollisionEnter(Collision collision) { RecordCollision(collision); }
    void OnCollisionStay(Collision collision) { RecordCollision(collision); }

    public void RecordCollision(Collision collision)
    {
        GameModeBase mode = Mode();
        if (mode == null || mode.playState != 2)
            return;
        Rigidbody own = GetComponent<Rigidbody>();
        Vector3 relative = collision.relativeVelocity;
        if (collision.rigidbody != null)
        {
            foreach (ContactPoint contact in collision.contacts)
            {
                Vector3 normal = contact.normal;
                Collider ownCollider = contact.ownCollider;
                if (ownCollider == null || ownCollider.attachedRigidbody != own)
                    normal = -normal;
                if (Vector3.Angle(normal, Vector3.up) < 45)
                {
                    QOB_Grocery other = collision.rigidbody.GetComponent<QOB_Grocery>();
                    if (other != null && !supports.Contains(other))
                        supports.Add(other);
                    if (relative.sqrMagnitude > strongestImpact.sqrMagnitude)
                        strongestImpact = relative;
                    break;
                }
            }
        }
        else if (relative.sqrMagnitude > strongestImpact.sqrMagnitude)
        {
            strongestImpact = relative;
        }
        impactPending = true;
    }

    public void PushImpactLoad()
    {
        if (GetComponent<Rigidbody>() == null)
            return;
        PushOwnWeight(WeightForImpact(strongestImpact), false);
    }

    public void ReceiveImpactLoad(QOB_Fragility giver, float amount)
    {
        BeginPath(giver);
        ReceiveImpact(giver, amount);
        s_OnPath.Clear();
    }

    void ReceiveImpact(QOB_Fragility giver, float amount)
    {
        if (!s_OnPath.Add(this))
            return;
        TakeLoad(giver, amount);
        int count = supports.Count;
        for (int i = 0; i < supports.Count; ++i)
        {
            QOB_Grocery s = supports[i];
            if (s == null || s.fragility == null)
                continue;
            QOB_Fragility f = s.fragility;
            if (loads.ContainsKey(f) || s_OnPath.Contains(f))
                continue;
            f.ReceiveImpact(this, passedLoad / count);
        }
        s_OnPath.Remove(this);
    }

    void LateUpdate()
    {
        GameModeBase mode = Mode();
        if (mode == null || grocery == null)
            return;
        warn = willBreak = willBreakLastFrame = false;
        if (canBreak)
        {
            EvaluateLoad();
            EvaluatePreview();
        }
        if (mode.playState == 1)
        {
            PreviewSelfBreak();
            if (grocery.isLastFromBelt && grocery.state != QOB_Grocery.StateDragged && !grocery.falling)
            {
                BagGrid grid = Grid();
                if (supports.Count > 0 || (grid != null && grid.GetBottomRow(grocery) == 0))
                {
                    grocery.isLastFromBelt = false;
                    EventDispatcher.Raise(new EventBase((int)GameEventKind.LastGrocerySettled));
                }
            }
        }
        if (mode.playState != 1)
            willBreak = false;
        if (removeNow)
            willBreak = warn = false;

        if (willBreak || forceStress)
        {
            if (stressLoopClip != null && stressSourceId == -1)
            {
                SoundManager sounds = GameRoot.get_SoundManager();
                if (sounds != null)
                    stressSourceId = sounds.PlayClip(stressLoopClip, true, true);
            }
        }
        else
        {
            StopStressSound();
        }

        passedLoad = 0;
        if (mode.playState == 1)
        {
            ShowBadge();
            previewImpacts.Clear();
            previewRests.Clear();
            loads.Clear();
            supports.Clear();
        }
        else if (mode.playState == 2 && impactPending)
        {
            ShowBadge();
            strongestImpact = Vector3.zero;
            impactPending = false;
            loads.Clear();
            supports.Clear();
            previewImpacts.Clear();
            previewRests.Clear();
        }
        if (removeNow)
            Destroy(gameObject);
        stressShown = willBreak || forceStress;
        warningShown = warn || forceWarn;
        forceStress = forceWarn = false;
        willBreakLastFrame = willBreak;
    }

    // What the face shows this frame: the stress clip and the warning expression.
    public bool stressShown;
    public bool warningShown;

    void ShowBadge()
    {
        if (grocery.badge == null)
            return;
        SettingsLibrary settings = GameResources.get_Settings();
        if (settings != null && settings.showLoadBadges)
            grocery.badge.ShowLoad(loads, totalLoad);
    }

    static PrefabLibrary Prefabs() { return GameResources.get_Prefabs(); }

    public void EvaluateLoad()
    {
        GameModeBase mode = Mode();
        if (mode.playState == 2 && !impactPending)
            return;
        float sum = 0;
        foreach (float v in loads.Values)
            sum += v;
        totalLoad = sum;
        if (totalLoad >= crushLoad)
        {
            grocery.Crush();
        }
        else if (totalLoad >= warnLoad && countdown == null)
        {
            PrefabLibrary prefabs = Prefabs();
            Invoke(ShowCountdownName, prefabs != null ? prefabs.countdownShowDelay : 0.5f);
        }
        if (totalLoad < warnLoad && countdown != null)
            StartCoroutine(HideCountdownName);
    }

    float SumNotIn(Dictionary<QOB_Fragility, float> d)
    {
        float sum = 0;
        foreach (KeyValuePair<QOB_Fragility, float> e in d)
            if (!loads.ContainsKey(e.Key))
                sum += e.Value;
        return sum;
    }

    public void EvaluatePreview()
    {
        float pi = totalLoad + SumNotIn(previewImpacts);
        float pr = totalLoad + SumNotIn(previewRests);
        if (pi >= crushLoad && prevPreviewImpact >= crushLoad)
            willBreak = warn = true;
        else if (pr >= warnLoad && prevPreviewRest >= warnLoad)
            warn = true;
        prevPreviewImpact = pi;
        prevPreviewRest = pr;
    }

    public void ShowCountdown()
    {
        GameModeBase mode = Mode();
        if (mode == null || totalLoad < warnLoad || mode.playState == 3)
            return;
        if (countdown == null)
        {
            PrefabLibrary prefabs = Prefabs();
            if (prefabs == null || prefabs.countdownPrefab == null)
                return;
            countdown = Instantiate(prefabs.countdownPrefab, transform.position + Vector3.back * 4.0f, Quaternion.identity) as GameObject;
        }
        if (countdown == null)
            return;
        CrushCountdown c = countdown.GetComponent<CrushCountdown>();
        if (c == null)
            return;
        PrefabLibrary library = Prefabs();
        float playing = library != null ? library.countdownTimePlaying : 4.0f;
        float finishing = library != null ? library.countdownTimeFinishing : 2.0f;
        if (mode.playState == 1)
            c.Begin(playing, this, false);
        else if (mode.playState == 2)
            c.Begin(finishing, this, false);
    }

    public IEnumerator HideCountdown()
    {
        PrefabLibrary prefabs = Prefabs();
        float t = prefabs != null ? prefabs.countdownHideDelay : 0.5f;
        while (t > 0)
        {
            if (countdown == null)
                yield break;
            t -= Time.deltaTime;
            yield return null;
        }
        if (countdown != null)
        {
            CrushCountdown c = countdown.GetComponent<CrushCountdown>();
            if (c != null)
                c.Cancel();
        }
    }

    void OnBagScored(EventBase e)
    {
        canBreak = false;
        if (countdown != null)
            Destroy(countdown);
        countdown = null;
        CancelInvoke(ShowCountdownName);
    }

    public void ForceStressAndWarning()
    {
        forceStress = true;
        forceWarn = true;
    }

    public void ForceStress()
    {
        forceStress = true;
    }

    public void SpawnBreakEffect()
    {
        if (breakEffectPrefab == null)
            return;
        GameObject effect = Instantiate(breakEffectPrefab, transform.position, transform.rotation) as GameObject;
        if (effect == null)
            return;
        effect.transform.Translate(Vector3.back * 5.0f, TransformSpace.WorldAxes);
        effect.transform.Translate(new Vector3(labelOffset.x, labelOffset.y, 0), TransformSpace.LocalAxes);
        Animation animation = effect.GetComponent<Animation>();
        if (animation != null && animation.clip != null)
            Destroy(effect, animation.clip.length);
    }

    // The mode classes that leave no broken replacement, by exact type name.
    // The bagging mode and mode C leave no broken replacement (their exact classes).
    static bool LeavesNoReplacement(GameModeBase mode)
    {
        System.Type type = mode.GetType();
        return type == typeof(BaggingMode) || type == typeof(GameModeC);
    }

    public void SpawnBrokenReplacement()
    {
        GameModeBase mode = Mode();
        if (mode != null && LeavesNoReplacement(mode))
            return;
        if (brokenPrefab == null)
            return;
        GameObject made = Instantiate(brokenPrefab, transform.position, transform.rotation) as GameObject;
        if (made == null)
            return;
        QOB_Grocery replacement = made.GetComponent<QOB_Grocery>();
        if (replacement == null)
            return;
        madeReplacement = replacement;
        made.transform.localScale = transform.localScale;
        replacement.RefreshShape();
        replacement.UpdateOffsets();
        replacement.acceleration = grocery.acceleration;
        replacement.placed = grocery.placed;
        replacement.isLastFromBelt = grocery.isLastFromBelt;
        if (replacement.fragility != null)
            replacement.fragility.canBreak = false;
        GroceryRecord r = replacement.record;
        r.owner = replacement;
        r.crushed = true;
        r.groceryType = grocery.record.groceryType;
        r.orientation = grocery.record.orientation;
        replacement.SetState(QOB_Grocery.StateReleased);
        GameUtil.SetLayerRecursivelyTo(made, gameObject.layer);
        if (mode != null && mode.bag != null)
            mode.bag.info.records.Add(r);
        // The replacement takes the crushed grocery's cells at once: left to the grid's next
        // rebuild, they would stand empty for a frame (the crushed grocery is forgotten by the
        // grid as it leaves play), and a grocery resting on them would start a fall into them.
        if (mode != null && mode.bagGrid != null)
            mode.bagGrid.RebuildGrid();
    }
}
