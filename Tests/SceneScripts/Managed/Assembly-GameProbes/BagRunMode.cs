using System.Collections;
using System.Globalization;
using OrvelEngine;

// The level mode of the bag world's player runs. It sets up as every mode does (the bag found by
// its tag with the groceries already in it, the belt, the deliveries, the belt prefilled from the
// first delivery), starts the level at once, and plays until the first delivery has nothing left,
// the belt is empty and nothing is dragged or falling, and at least `playSeconds` have passed;
// then the bag is closed, scored and sent off, and no bag follows.
public class BagRunMode : SimpleGameMode
{
    public float playSeconds = 1.0f;

    protected override IEnumerator Start()
    {
        yield return StartCoroutine(base.Start());
        StartLevelSequence();
    }

    public override IEnumerator IntroRoutine() { yield break; }
    public override IEnumerator OutroRoutine() { yield break; }
    public override bool ShouldSpawnNextBag() { return false; }

    public override IEnumerator PlayRoutine()
    {
        if (eventTriggers.Length > 0 && !BeginPlay())
            yield break;
        playState = 1;
        float played = 0;
        while (!PlayDone(played))
        {
            FeedBelt(eventTrigger);
            played += Time.deltaTime;
            yield return null;
        }
        EndPlay(activeTrigger);
        yield return StartCoroutine(FinishBagRoutine());
    }

    bool PlayDone(float played)
    {
        if (played < playSeconds)
            return false;
        if (eventTrigger != null && !NothingLeftToDeliver())
            return false;
        DragController drag = GameRoot.get_DragController();
        if (drag != null && drag.IsDragging())
            return false;
        if (bag != null)
            foreach (GroceryRecord r in bag.info.records)
                if (r != null && r.owner != null && r.owner.falling)
                    return false;
        return true;
    }
}

// Prints every gameplay event as a "journal: <kind> <payload>" line, the bag's groceries as
// "record:" lines (type, cell, orientation, crushed) when the bag closes, and where each of them
// came to rest in the closing's physics as "final:" lines (the position's exact bits) when the
// bag is scored.
public class RunJournal : MonoBehaviour
{
    GameEventHandler m_Handler;

    void OnEnable()
    {
        if (m_Handler == null)
            m_Handler = Record;
        for (int kind = 0; kind < EventDispatcher.KindCount; ++kind)
            EventDispatcher.AddListener(m_Handler, kind);
    }

    void OnDisable()
    {
        for (int kind = 0; kind < EventDispatcher.KindCount; ++kind)
            EventDispatcher.RemoveListener(m_Handler, kind);
    }

    static string Number(float f) { return f.ToString("0.###", CultureInfo.InvariantCulture); }

    static string Describe(EventBase e)
    {
        GroceryRecord record = null;
        if (e is GroceryReleasedEvent) record = ((GroceryReleasedEvent)e).record;
        if (e is GroceryCrushedEvent) record = ((GroceryCrushedEvent)e).record;
        if (e is GroceryLostEvent) record = ((GroceryLostEvent)e).record;
        if (record != null)
            return " type" + (int)record.groceryType;
        QOB_Grocery created = e.payload as QOB_Grocery;
        if (created != null)
            return " type" + (int)created.record.groceryType;
        BagEventInfo info = e.payload as BagEventInfo;
        if (info != null)
        {
            int crushed = 0;
            foreach (GroceryRecord r in info.records)
                if (r.crushed)
                    ++crushed;
            return " records=" + info.records.Count + " crushed=" + crushed + " fill=" + Number(info.finalFill);
        }
        if (e.payload is bool)
            return (bool)e.payload ? " true" : " false";
        return e.payload != null ? " " + e.payload : "";
    }

    void Record(EventBase e)
    {
        Debug.Log("journal: " + e.kind + Describe(e));
        BagEventInfo info = e.payload as BagEventInfo;
        if (info == null)
            return;
        if (e.kind == (int)GameEventKind.BagFinished)
        {
            int gone = 0;
            foreach (GroceryRecord r in info.records)
                if (r.owner == null)
                    ++gone;
            Debug.Log("sent off: " + gone + " of " + info.records.Count + " out of play");
        }
        GameModeBase mode = GameRoot.CurrentMode();
        BagGrid grid = mode != null ? mode.bagGrid : null;
        foreach (GroceryRecord r in info.records)
        {
            QOB_Grocery g = r.owner;
            if (g == null)
                continue;
            if (e.kind == (int)GameEventKind.BagClosing && grid != null)
            {
                Vector3 cell = grid.transform.InverseTransformPoint(g.GetBounds().min);
                Debug.Log("record: type" + (int)r.groceryType + " column " + Mathf.RoundToInt(cell.x) + " row "
                    + Mathf.RoundToInt(cell.y) + " orientation " + (int)r.orientation + " crushed " + r.crushed);
            }
            if (e.kind == (int)GameEventKind.BagScored)
            {
                Vector3 p = g.transform.position;
                Debug.Log("final: type" + (int)r.groceryType + " " + p.x.ToString("R", CultureInfo.InvariantCulture) + " "
                    + p.y.ToString("R", CultureInfo.InvariantCulture) + " " + p.z.ToString("R", CultureInfo.InvariantCulture)
                    + " state " + g.state);
            }
        }
    }
}
