using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// Watches the bag: while a grocery of a watched type is dragged next to groceries of its own type
// (types 3 and 4 count as one), all of them show their stressed state; when a theme rule fails the
// level, the bag's groceries are scattered, the theme's type first.
public class BagWatcher : MonoBehaviour
{
    public const float ScatterStep = 0.05f;

    public List<GroceryType> watchedTypes = new List<GroceryType>();
    public List<QOB_Grocery> neighbours = new List<QOB_Grocery>();

    GameEventHandler m_OnPlayEnded;

    void OnEnable()
    {
        if (m_OnPlayEnded == null)
            m_OnPlayEnded = OnPlayEnded;
        EventDispatcher.AddListener(m_OnPlayEnded, GameEventKind.PlayEnded);
    }

    void OnDisable()
    {
        if (m_OnPlayEnded != null)
            EventDispatcher.RemoveListener(m_OnPlayEnded, GameEventKind.PlayEnded);
    }

    void Update() { WarnMatchingNeighbours(); }

    static bool SameKind(GroceryType a, GroceryType b)
    {
        if (a == b)
            return true;
        return (a == GroceryType.Type3 && b == GroceryType.Type4) || (a == GroceryType.Type4 && b == GroceryType.Type3);
    }

    static void Stress(QOB_Grocery g)
    {
        if (g != null && g.fragility != null)
            g.fragility.forceStress = true;
    }

    public void WarnMatchingNeighbours()
    {
        DragController drag = GameRoot.get_DragController();
        if (drag == null || !drag.IsDragging())
            return;
        QOB_Grocery dragged = drag.draggedGrocery;
        GroceryType t = dragged.record.groceryType;
        bool warn = false;
        GameModeBase mode = GameRoot.CurrentMode();
        BagGrid grid = mode != null ? mode.bagGrid : null;
        if (watchedTypes.Contains(t) && grid != null)
        {
            grid.CollectNeighbours(dragged, ref neighbours, true);
            foreach (QOB_Grocery n in neighbours)
            {
                if (n == null || !SameKind(n.record.groceryType, t))
                    continue;
                Stress(n);
                warn = true;
            }
            neighbours.Clear();
        }
        if (warn)
            Stress(dragged);
    }

    void OnPlayEnded(EventBase e)
    {
        if (!(e.payload is bool) || (bool)e.payload)
            return;
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.failedRule != null && mode.failedRule.GetType() == typeof(ThemeRule))
            StartCoroutine(ScatterBag((ThemeRule)mode.failedRule));
    }

    public IEnumerator ScatterBag(ThemeRule rule)
    {
        yield return null;
        GroceryTheme theme = rule != null ? rule.GetTheme() : null;
        GroceryType t = theme != null && theme.groceryTypes.Count > 0 ? theme.groceryTypes[0] : GroceryType.Type0;
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null || mode.bag == null)
            yield break;
        // A copy: a tossed grocery may leave the record list while the scatter runs.
        List<GroceryRecord> records = new List<GroceryRecord>(mode.bag.info.records);
        for (int pass = 0; pass < 2; ++pass)
        {
            foreach (GroceryRecord r in records)
            {
                bool ofTheme = r.groceryType == t;
                if (ofTheme == (pass == 0))
                    Scatter(r.owner);
                yield return new WaitForSeconds(ScatterStep);
            }
        }
    }

    static void Scatter(QOB_Grocery g)
    {
        if (g == null)
            return;
        if (g.fragility != null)
            g.fragility.SpawnBreakEffect();
        g.Toss();
    }
}
