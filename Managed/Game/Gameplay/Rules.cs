using System.Collections.Generic;
using OrvelEngine;

// The level rules. Each watches gameplay events or polls the game mode and answers whether it is
// satisfied and whether it fires; counters reset when a rule subscribes.

// A rule that listens to a few event kinds while enabled.
public abstract class ListeningRule : GameRule
{
    readonly List<KeyValuePair<GameEventKind, GameEventHandler>> m_Handlers = new List<KeyValuePair<GameEventKind, GameEventHandler>>();

    protected void Listen(GameEventKind kind, GameEventHandler handler)
    {
        m_Handlers.Add(new KeyValuePair<GameEventKind, GameEventHandler>(kind, handler));
    }

    // Subscribes the handlers Listen named in ResetAndListen.
    protected virtual void OnEnable()
    {
        m_Handlers.Clear();
        ResetAndListen();
        foreach (KeyValuePair<GameEventKind, GameEventHandler> h in m_Handlers)
            EventDispatcher.AddListener(h.Value, h.Key);
    }

    protected virtual void OnDisable()
    {
        foreach (KeyValuePair<GameEventKind, GameEventHandler> h in m_Handlers)
            EventDispatcher.RemoveListener(h.Value, h.Key);
    }

    protected abstract void ResetAndListen();
}

public class AverageFillRule : ListeningRule
{
    public float threshold = 60.0f;
    public float fillSum;
    public int bagsFinished;

    protected override void ResetAndListen()
    {
        fillSum = 0;
        bagsFinished = 0;
        Listen(GameEventKind.BagFinished, e =>
        {
            BagEventInfo info = e.payload as BagEventInfo;
            if (info == null)
                return;
            fillSum += info.finalFill;
            bagsFinished += 1;
        });
    }

    public int GetAverage() { return bagsFinished > 0 ? (int)(fillSum / bagsFinished) : 0; }
    public override bool IsSatisfied() { return bagsFinished > 0 && GetAverage() >= threshold; }
    public override GameObject GetHudPrefab() { return Icon(l => l.bagRuleIcon); }
}

public class ExactBagRule : GameRule
{
    public GroceryType[] requiredTypes = new GroceryType[0];
    public List<GroceryType> scratch;
    public float holdSeconds;
    public bool timing;
    public float elapsed;
    public bool done;

    void Start() { scratch = new List<GroceryType>(requiredTypes.Length); }

    bool BagMatches()
    {
        GameModeBase mode = Mode();
        if (mode == null || mode.bag == null || mode.bag.info.records.Count != requiredTypes.Length)
            return false;
        if (scratch == null)
            scratch = new List<GroceryType>(requiredTypes.Length);
        scratch.Clear();
        foreach (GroceryRecord r in mode.bag.info.records)
            scratch.Add(r.groceryType);
        foreach (GroceryType t in requiredTypes)
            scratch.Remove(t);
        return scratch.Count == 0;
    }

    void Update()
    {
        bool matches = BagMatches();
        if (matches && !timing) { timing = true; elapsed = 0; }
        else if (!matches && timing) { timing = false; elapsed = 0; }
        if (timing)
        {
            elapsed += Time.deltaTime;
            if (elapsed > holdSeconds)
                done = true;
        }
        else
        {
            elapsed = 0;
        }
    }

    public override bool IsSatisfied() { return false; }
    public override bool ShouldFire() { return done; }
    public override GameObject GetHudPrefab() { return Icon(l => l.fillRuleIcon); }
}

public class LevelEventRule : ListeningRule
{
    public int maxBags = 3;
    public int bagsFinished;

    protected override void ResetAndListen()
    {
        bagsFinished = 0;
        Listen(GameEventKind.BagFinished, e => bagsFinished += 1);
    }

    public override bool IsSatisfied() { return bagsFinished <= maxBags; }

    public override bool ShouldFire()
    {
        GameModeBase mode = Mode();
        return bagsFinished > maxBags && mode != null && mode.IsPlayOver();
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.bagRuleIcon); }
    protected override string DefaultLabel { get { return "rule_label_bags"; } }
}

public class CrushTypeCountRule : ListeningRule
{
    public GroceryType typeA;
    public GroceryType typeB;
    public bool highlight;
    public Color flashColor = Color.red;
    public int target = 5;
    public int count;

    protected override void ResetAndListen()
    {
        count = 0;
        Listen(GameEventKind.GroceryCrushed, e =>
        {
            if (TypeMatches(RecordOf(e), typeA, typeB))
                count += 1;
        });
    }

    public override bool IsSatisfied() { return count >= target; }
    public override bool ShouldFire() { return count < target; }
    public override GameObject GetHudPrefab() { return Icon(l => l.countRuleIcon); }
    protected override string DefaultLabel { get { return "rule_label_crush"; } }
}

public class ClearBeltRule : GameRule
{
    public override bool IsSatisfied()
    {
        GameModeBase mode = Mode();
        if (mode == null)
            return true;
        if (mode.belt != null && mode.belt.HasGroceries())
            return false;
        return !mode.HasRandomEvents();
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.countRuleIcon); }
}

// Met when the goal's longest streak reaches the target.
public class GoalCounterRule : GameRule
{
    public int target;

    public override bool IsSatisfied()
    {
        GameModeBase mode = Mode();
        return mode != null && mode.goal != null && mode.goal.bestStreak >= target;
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.countRuleIcon); }
}

public class CritterChainRule : ListeningRule
{
    public const float ChainGap = 0.1f;

    public int target = 2;
    public bool chainMode = true;
    public float bestSingle;
    public float bestChain;
    public float lastTime;
    public float current = 1.0f;
    public bool chaining;

    protected override void ResetAndListen()
    {
        bestSingle = bestChain = lastTime = 0;
        current = 1.0f;
        chaining = false;
        Listen(GameEventKind.CritterCrushed, e =>
        {
            if (e.payload is int)
                OnCritterCrushed((int)e.payload, Time.timeSinceLevelLoad);
            else
                Debug.LogError(name + ": a critter event without a count is ignored");
        });
    }

    public void OnCritterCrushed(int n, float t)
    {
        if (chainMode)
        {
            if (chaining && t - lastTime > ChainGap)
            {
                chaining = false;
                bestChain = Mathf.Max(bestChain, current);
            }
            else if (chaining)
            {
                current += n;
            }
            if (!chaining)
            {
                current = 1 + n;
                chaining = true;
            }
        }
        else
        {
            bestSingle = Mathf.Max(bestSingle, n);
        }
        lastTime = t;
    }

    public override bool IsSatisfied()
    {
        if (!chainMode)
            return bestSingle >= target;
        bestChain = Mathf.Max(bestChain, current);
        chaining = false;
        return bestChain >= target;
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.countRuleIcon); }
}

public class ReleaseCountRule : ListeningRule
{
    public int target;
    public bool subtractCrushed;
    public bool subtractLost;
    public int count;

    protected override void ResetAndListen()
    {
        count = 0;
        Listen(GameEventKind.GroceryReleased, e => count += 1);
        Listen(GameEventKind.GroceryCrushed, e => { if (subtractCrushed) count -= 1; });
        Listen(GameEventKind.GroceryLost, e => { if (subtractLost) count -= 1; });
    }

    void FollowTimer()
    {
        GameModeBase mode = Mode();
        if (mode != null && mode.goal != null && mode.goal.objectiveKind == 1 && mode.objective != null)
            count = (int)mode.objective.Value();
    }

    void Update() { FollowTimer(); }

    public override bool IsSatisfied()
    {
        FollowTimer();
        return count >= target;
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.trackerRuleIcon); }
}

// The groceries of the level's deliveries, by state: 0 still queued in a trigger, 1 on the belt,
// 2 dragged, 3 in a bag (released into it or sent off with it). Queued entries are the triggers'
// pending prefabs; delivered ones are the live groceries of the scene, which the deliveries made.
public abstract class TriggerCountRule : GameRule
{
    public GroceryType groceryType;
    public int maxCount;

    protected abstract bool Counts(int state);

    bool Matches(GroceryRecord record)
    {
        return groceryType == GroceryType.Type0 || (record != null && record.groceryType == groceryType);
    }

    public int CountEntries()
    {
        int n = 0;
        GameModeBase mode = Mode();
        if (mode != null && mode.eventTriggers != null && Counts(0))
        {
            foreach (RandomEventTrigger trigger in mode.eventTriggers)
            {
                if (trigger == null || trigger.queue == null)
                    continue;
                foreach (GameObject prefab in trigger.queue)
                {
                    QOB_Grocery g = prefab != null ? prefab.GetComponent<QOB_Grocery>() : null;
                    if (g != null && Matches(g.record))
                        ++n;
                }
            }
        }
        foreach (Object o in FindObjectsOfType(typeof(QOB_Grocery)))
        {
            QOB_Grocery g = o as QOB_Grocery;
            if (g == null || g.state < QOB_Grocery.StateOnBelt)
                continue;
            int state = Mathf.Min(g.state, QOB_Grocery.StateReleased);
            if (Counts(state) && Matches(g.record))
                ++n;
        }
        return n;
    }

    public override bool IsSatisfied() { return CountEntries() <= maxCount; }
}

public class TriggerCountRuleA : TriggerCountRule
{
    protected override bool Counts(int state)
    {
        return groceryType == GroceryType.Type0 ? state == 0 : state == 1 || state == 3;
    }

    public override GameObject GetHudPrefab() { return Icon(l => l.pendingRuleIcon); }
}

public class TriggerCountRuleB : TriggerCountRule
{
    protected override bool Counts(int state) { return state == 0 || state == 2; }
    public override GameObject GetHudPrefab() { return Icon(l => l.stockRuleIcon); }
}

public class TriggerCountRuleC : TriggerCountRule
{
    protected override bool Counts(int state) { return state != 0; }
    public override GameObject GetHudPrefab() { return Icon(l => l.stockRuleIcon); }
}

public class FullBagRule : ListeningRule
{
    public float threshold = 60.0f;
    public bool reached;

    protected override void ResetAndListen()
    {
        reached = false;
        Listen(GameEventKind.BagFinished, e =>
        {
            BagEventInfo info = e.payload as BagEventInfo;
            if (info != null && info.finalFill >= threshold)
                reached = true;
        });
    }

    public override bool IsSatisfied() { return reached; }
    public override GameObject GetHudPrefab() { return Icon(l => l.fillRuleIcon); }

    public const string ThresholdPlaceholder = "{0}";
    protected override string DefaultLabel { get { return "rule_label_full"; } }

    public override string GetLabel()
    {
        return base.GetLabel().Replace(ThresholdPlaceholder,
            threshold.ToString("0.##", System.Globalization.CultureInfo.InvariantCulture));
    }
}

public class QuickCrushRule : ListeningRule
{
    public GroceryType groceryType;
    public int target = 3;
    public float window = 2.0f;
    public int count;
    public float timeLeft;
    public bool done;

    protected override void ResetAndListen()
    {
        count = 0;
        timeLeft = 0;
        done = false;
        Listen(GameEventKind.GroceryCrushed, e =>
        {
            if (!TypeMatches(RecordOf(e), groceryType, groceryType))
                return;
            count += 1;
            timeLeft = window;
        });
    }

    void Update()
    {
        if (count <= 0 || done)
            return;
        if (timeLeft <= 0)
            count = 0;
        if (count >= target)
            done = true;
        timeLeft -= Time.deltaTime;
    }

    public override bool IsSatisfied() { return done; }
    public override GameObject GetHudPrefab() { return Icon(l => l.countRuleIcon); }
    protected override string DefaultLabel { get { return "rule_label_quick"; } }
}
