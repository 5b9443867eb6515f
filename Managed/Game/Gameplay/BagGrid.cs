using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The bag interior as a grid of unit cells in the interior's local x/y plane: cell (c, r) covers
// local x in [c, c+1) and y in [r, r+1). Every placement, support, neighbour and fill question is
// answered here. The working grid is never edited cell by cell: it is rebuilt once per frame (in
// LateUpdate, after every grocery has moved) from the claim layer, the footprints of the bag's
// records at their current positions and the drop preview, so a query between two rebuilds sees
// the last frame's picture. Falling groceries write claims for the row beneath them first; the
// claims reach the working grid at the next rebuild. The grid is tiny (8 x 14 by default), so
// every query is a plain scan. Main thread only.
public class BagGrid : MonoBehaviour
{
    public const int Right = 0;
    public const int Left = 1;
    public const int Up = 2;
    public const int Down = 3;
    public const int MaxSide = 64;
    public const int NothingToMeasure = 9999;

    public QOB_Grocery[,] cells;
    public QOB_Grocery[,] claims;
    public BagController bagController;
    public Transform cachedTransform;
    public List<Vector3> candidates = new List<Vector3>(128);
    public Bounds scratchBounds;
    public Vector3 scratchPoint;
    public int width = 8;
    public int height = 12;
    public int extraRows = 2;
    public bool fillEventSent;
    public bool dirty = true;
    public float refreshTimer;

    // The adjacency table of the last evaluation: each grocery of the bag to its neighbours.
    public Dictionary<QOB_Grocery, List<QOB_Grocery>> neighbourTable;
    public int evaluationCount;

    int Rows { get { return height + extraRows; } }

    // Cells compare by reference: the engine's object equality is a call into the engine, and the
    // scans below make thousands of comparisons a frame. The working grid holds only groceries in
    // play: the rebuild skips destroyed owners, and a grocery leaving the bag is forgotten at once.
    static bool Same(QOB_Grocery a, QOB_Grocery b) { return ReferenceEquals(a, b); }
    static bool Empty(QOB_Grocery a) { return ReferenceEquals(a, null); }

    static bool Listed(List<QOB_Grocery> list, QOB_Grocery g)
    {
        for (int i = 0; i < list.Count; ++i)
            if (ReferenceEquals(list[i], g))
                return true;
        return false;
    }

    // Clears every cell and claim of a grocery that left the bag or play.
    public void ForgetGrocery(QOB_Grocery g)
    {
        if (cells == null)
            return;
        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < Rows; ++y)
            {
                if (Same(cells[x, y], g))
                    cells[x, y] = null;
                if (Same(claims[x, y], g))
                    claims[x, y] = null;
            }
        }
    }

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    void Start()
    {
        EnsureCells();
        StartCoroutine(WatchFill());
    }

    // Sizes are stored settings of the bag prefab, which may come from a bundle: sides outside
    // 1..64 (0..64 for the rows above the rim) are refused and the defaults used.
    public void EnsureCells()
    {
        if (cells != null)
            return;
        if (width < 1 || width > MaxSide || height < 1 || height > MaxSide || extraRows < 0 || extraRows > MaxSide)
        {
            Debug.LogError("Bag grid " + name + ": size " + width + " x " + height + " + " + extraRows + " is outside 1.." + MaxSide + "; using 8 x 12 + 2");
            width = 8;
            height = 12;
            extraRows = 2;
        }
        cells = new QOB_Grocery[width, Rows];
        claims = new QOB_Grocery[width, Rows];
        cachedTransform = transform;
        if (bagController == null && transform.parent != null)
            bagController = transform.parent.GetComponent<BagController>();
        if (bagController == null)
            bagController = GetComponent<BagController>();
    }

    List<GroceryRecord> Records()
    {
        return bagController != null && bagController.info != null ? bagController.info.records : null;
    }

    void Update()
    {
        GameModeBase mode = Mode();
        if (mode == null)
            return;
        if (mode.playState == 0 || mode.playState == 1)
        {
            if (dirty)
            {
                EvaluateNeighbours();
                dirty = false;
            }
        }
        else if (mode.playState == 2)
        {
            refreshTimer += Time.deltaTime;
            if (refreshTimer > 0.3f)
            {
                EvaluateNeighbours();
                refreshTimer = 0;
            }
        }
    }

    void LateUpdate()
    {
        RebuildGrid();
    }

    public void MarkDirty() { dirty = true; }

    public void ResetCellsFromClaims()
    {
        EnsureCells();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < Rows; ++y)
                cells[x, y] = claims[x, y];
    }

    Vector3 Local(Vector3 world) { return cachedTransform.InverseTransformPoint(world); }

    void Stamp(QOB_Grocery g, int c0, int r0, bool onlyFree)
    {
        GroceryRecord record = g.record;
        int w = record.GetWidth(), h = record.GetHeight();
        for (int r = r0; r < r0 + h; ++r)
        {
            for (int c = c0; c < c0 + w; ++c)
            {
                if (c < 0 || c >= width || r < 0 || r >= Rows || !record.IsCellFilled(c - c0, r - r0))
                    continue;
                if (onlyFree && !Empty(cells[c, r]))
                    continue;
                cells[c, r] = g;
            }
        }
    }

    public void RebuildGrid()
    {
        ResetCellsFromClaims();
        List<GroceryRecord> records = Records();
        if (records == null)
            return;
        GameModeBase mode = Mode();
        bool finishing = mode != null && mode.playState == 2;
        foreach (GroceryRecord record in records)
        {
            QOB_Grocery g = record.owner;
            if (g == null)
                continue;
            Bounds b = finishing ? g.GetRendererBounds() : g.GetBounds();
            Vector3 p = Local(b.min);
            Stamp(g, Mathf.FloorToInt(p.x + 0.1f), Mathf.FloorToInt(p.y + 0.1f), false);
        }
    }

    public List<Vector3> FindFreePositions(QOB_Grocery g, GroceryOrientation o)
    {
        return FindFreePositions(g, o, Vector2.zero, new Vector2(width, height));
    }

    public List<Vector3> FindFreePositions(QOB_Grocery g, GroceryOrientation o, Vector2 min, Vector2 max)
    {
        EnsureCells();
        candidates.Clear();
        int w = g.record.GetWidthFor(o), h = g.record.GetHeightFor(o);
        // One read of the interior's matrices and the grocery's bounds serves every candidate.
        Placement at = new Placement(cachedTransform, g);
        for (int x = (int)min.x; x <= (int)max.x - w; ++x)
            for (int y = (int)min.y; y <= (int)max.y - h; ++y)
                if (CanPlaceAt(g, o, x, y, w, h, ref at))
                    candidates.Add(at.toWorld.MultiplyPoint3x4(new Vector3(x, y, 0) + g.pivotFromMin));
        return candidates;
    }

    // What a placement test reads of the engine, read once per search.
    struct Placement
    {
        public Matrix4x4 toWorld;
        public Matrix4x4 toLocal;
        public Bounds bounds;

        public Placement(Transform interior, QOB_Grocery g)
        {
            toWorld = interior.localToWorldMatrix;
            toLocal = interior.worldToLocalMatrix;
            bounds = g.GetBounds();
        }
    }

    public bool CanPlaceAt(QOB_Grocery g, GroceryOrientation o, int x0, int y0, int w, int h)
    {
        EnsureCells();
        Placement at = new Placement(cachedTransform, g);
        return CanPlaceAt(g, o, x0, y0, w, h, ref at);
    }

    bool CanPlaceAt(QOB_Grocery g, GroceryOrientation o, int x0, int y0, int w, int h, ref Placement at)
    {
        bool reachesAbove = false;
        for (int x = x0; x < x0 + w; ++x)
        {
            for (int y = y0; y < y0 + h; ++y)
            {
                if (x >= width || y >= height)
                {
                    if (y < Rows)
                    {
                        reachesAbove = true;
                        continue;
                    }
                    return false;
                }
                if (x < 0 || y < 0)
                    return false;
                if (g.record.GetCell(x - x0, y - y0, o) == 1)
                {
                    QOB_Grocery here = cells[x, y];
                    if (!Empty(here) && !Same(here, g))
                        return false;
                    QOB_Grocery claimed = claims[x, y];
                    if (!Empty(claimed) && !Same(claimed, g))
                        return false;
                }
            }
        }
        if (!reachesAbove)
            return true;
        Bounds moved = at.bounds;
        Vector3 corner = at.toWorld.MultiplyPoint3x4(new Vector3(x0, y0, 0));
        moved.center = moved.center + (corner - moved.min);
        int top = y0 + g.record.GetHeight() - 1;
        int overshoot = top - (height - 1);
        return DropDistance(g, moved, ref at.toLocal) >= overshoot;
    }

    public bool FindNearestFreePosition(Vector3 target, QOB_Grocery g, GroceryOrientation o, out Vector3 position)
    {
        position = Vector3.zero;
        List<Vector3> found = FindFreePositions(g, o, Vector2.zero, new Vector2(width, height + 2));
        if (found.Count == 0)
            return false;
        float best = float.MaxValue;
        for (int i = 0; i < found.Count; ++i)
        {
            float d = (found[i] - target).sqrMagnitude;
            if (d < best)
            {
                best = d;
                position = found[i];
            }
        }
        return true;
    }

    public int GetDropDistance(QOB_Grocery g, Bounds b)
    {
        EnsureCells();
        Matrix4x4 toLocal = cachedTransform.worldToLocalMatrix;
        return DropDistance(g, b, ref toLocal);
    }

    int DropDistance(QOB_Grocery g, Bounds b, ref Matrix4x4 toLocal)
    {
        int best = NothingToMeasure;
        Vector3 tl = toLocal.MultiplyPoint3x4(new Vector3(b.min.x, b.max.y, 0));
        Vector3 bl = toLocal.MultiplyPoint3x4(b.min);
        int x0 = Mathf.FloorToInt(tl.x), top = Mathf.FloorToInt(tl.y);
        int bx = Mathf.FloorToInt(bl.x), by = Mathf.FloorToInt(bl.y);
        for (int c = x0; c < x0 + g.record.GetWidth(); ++c)
        {
            int count = 0;
            for (int r = top - 1; r >= 0; --r)
            {
                if (r - by >= 0 && g.record.IsCellFilled(c - bx, r - by))
                {
                    count = 0;
                    continue;
                }
                if (r < Rows && c >= 0 && c < width && !Empty(cells[c, r]) && !Same(cells[c, r], g))
                    break;
                ++count;
            }
            best = Mathf.Min(best, count);
        }
        return best;
    }

    public bool IsFreeAt(Vector3 pivot, QOB_Grocery g)
    {
        EnsureCells();
        Bounds b = g.GetBounds();
        b.center = pivot - g.pivotFromCenter;
        Vector3 lo = Local(b.min), hi = Local(b.max);
        int x0 = Mathf.FloorToInt(lo.x + 0.05f), y0 = Mathf.FloorToInt(lo.y + 0.05f);
        int x1 = Mathf.CeilToInt(hi.x - 0.05f), y1 = Mathf.CeilToInt(hi.y - 0.05f);
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                if (x < 0 || y < 0 || x >= width || y >= Rows)
                    continue;
                if (g.record.IsCellFilled(x - x0, y - y0) && !Empty(cells[x, y]) && !Same(cells[x, y], g))
                    return false;
            }
        }
        return true;
    }

    public void SnapGrocery(QOB_Grocery g, bool snapX, bool snapY)
    {
        EnsureCells();
        Vector3 p = Local(g.GetBounds().min);
        if (snapX)
            p.x = Mathf.Clamp(Mathf.RoundToInt(p.x), 0, width);
        if (snapY)
            p.y = Mathf.Clamp(Mathf.RoundToInt(p.y), 0, Rows);
        p.z = 0;
        g.transform.position = cachedTransform.TransformPoint(p) + g.pivotFromMin;
    }

    public Vector3 SnapPoint(Vector3 q, bool snapX, bool snapY)
    {
        EnsureCells();
        Vector3 p = Local(q);
        if (snapX)
            p.x = Mathf.RoundToInt(p.x);
        if (snapY)
            p.y = Mathf.RoundToInt(p.y);
        return cachedTransform.TransformPoint(p);
    }

    public int GetTopRow(Bounds b) { EnsureCells(); return Mathf.RoundToInt(Local(b.max).y) - 1; }
    public int GetBottomRow(Bounds b) { EnsureCells(); return Mathf.CeilToInt(Local(b.min).y); }
    public int GetRightColumn(Bounds b) { EnsureCells(); return Mathf.RoundToInt(Local(b.max).x) - 1; }
    public int GetLeftColumn(Bounds b) { EnsureCells(); return Mathf.RoundToInt(Local(b.min).x); }
    public int GetTopRow(QOB_Grocery g) { return GetTopRow(g.GetBounds()); }
    public int GetBottomRow(QOB_Grocery g) { return GetBottomRow(g.GetBounds()); }
    public int GetRightColumn(QOB_Grocery g) { return GetRightColumn(g.GetBounds()); }
    public int GetLeftColumn(QOB_Grocery g) { return GetLeftColumn(g.GetBounds()); }

    public bool IsUnsupported(QOB_Grocery g)
    {
        EnsureCells();
        bool covers = false;
        for (int y = 0; y < Rows; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (!Same(cells[x, y], g))
                    continue;
                covers = true;
                if (y == 0)
                    return false;
                QOB_Grocery beneath = cells[x, y - 1];
                if (!Empty(beneath) && !Same(beneath, g))
                    return false;
            }
        }
        return covers;
    }

    public void ClaimCellsBelow(QOB_Grocery g)
    {
        EnsureCells();
        for (int x = 0; x < width; ++x)
            for (int y = 1; y < Rows; ++y)
                if (Same(cells[x, y], g) && Empty(cells[x, y - 1]))
                    claims[x, y - 1] = g;
    }

    public void ReleaseClaims(QOB_Grocery g)
    {
        EnsureCells();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < Rows; ++y)
                if (Same(claims[x, y], g))
                    claims[x, y] = null;
    }

    public int GetFallDistance(QOB_Grocery g)
    {
        EnsureCells();
        int best = NothingToMeasure;
        for (int y = 0; y < Rows; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                if (!Same(cells[x, y], g))
                    continue;
                int count = 0;
                bool lowest = true;
                for (int r = y - 1; r >= 0; --r)
                {
                    if (Same(cells[x, r], g))
                    {
                        lowest = false;
                        break;
                    }
                    if (!Empty(cells[x, r]))
                        break;
                    ++count;
                }
                if (lowest)
                    best = Mathf.Min(best, count);
            }
        }
        return best;
    }

    public List<QOB_Grocery> GetSupportingGroceries(QOB_Grocery g)
    {
        EnsureCells();
        List<QOB_Grocery> list = new List<QOB_Grocery>();
        int left = Mathf.Clamp(GetLeftColumn(g), 0, width - 1);
        int right = Mathf.Clamp(GetRightColumn(g), 0, width - 1);
        int bottom = Mathf.Clamp(GetBottomRow(g), 0, height - 1);
        int contact = 0;
        for (int x = left; x <= right; ++x)
        {
            for (int r = bottom - 1; r >= 0; --r)
            {
                QOB_Grocery here = cells[x, r];
                if (!Empty(here) && !Same(here, g))
                {
                    contact = Mathf.Max(contact, r);
                    break;
                }
            }
        }
        for (int x = left; x <= right; ++x)
        {
            for (int r = bottom - 1; r >= 0; --r)
            {
                QOB_Grocery here = cells[x, r];
                if (!Empty(here) && !Same(here, g) && r == contact)
                {
                    if (!Listed(list, here))
                        list.Add(here);
                    break;
                }
            }
        }
        return list;
    }

    public void CollectNeighboursInDirection(QOB_Grocery g, int direction, ref List<QOB_Grocery> list, bool includeDragged)
    {
        EnsureCells();
        for (int x = 0; x < width; ++x)
        {
            for (int y = 0; y < height; ++y)
            {
                if (!Same(cells[x, y], g))
                    continue;
                int nx = x, ny = y;
                switch (direction)
                {
                    case Right: nx = x + 1; if (nx >= width) continue; break;
                    case Left: nx = x - 1; if (nx < 0) continue; break;
                    case Up: ny = y + 1; if (ny >= height) continue; break;
                    case Down: ny = y - 1; if (ny < 0) continue; break;
                    default: continue;
                }
                QOB_Grocery n = cells[nx, ny];
                if (!Empty(n) && !Same(n, g) && !Listed(list, n))
                    list.Add(n);
            }
        }
    }

    public void CollectNeighbours(QOB_Grocery g, ref List<QOB_Grocery> list, bool includeDragged)
    {
        CollectNeighboursInDirection(g, Up, ref list, includeDragged);
        CollectNeighboursInDirection(g, Right, ref list, includeDragged);
        CollectNeighboursInDirection(g, Down, ref list, includeDragged);
        CollectNeighboursInDirection(g, Left, ref list, includeDragged);
    }

    void Edges(QOB_Grocery g, out int left, out int right, out int bottom, out int top)
    {
        left = Mathf.Clamp(GetLeftColumn(g), 0, width);
        right = Mathf.Clamp(GetRightColumn(g) + 1, 0, width);
        bottom = Mathf.Clamp(Mathf.RoundToInt(Local(g.GetBounds().min).y), 0, height);
        top = Mathf.Clamp(GetTopRow(g) + 1, 0, height);
    }

    void CollectRectangle(QOB_Grocery g, int x0, int x1, int y0, int y1, List<QOB_Grocery> list)
    {
        for (int x = x0; x < x1; ++x)
        {
            for (int y = y0; y < y1; ++y)
            {
                QOB_Grocery here = cells[Mathf.Clamp(x, 0, width - 1), Mathf.Clamp(y, 0, height - 1)];
                if (!Empty(here) && !Same(here, g) && !Listed(list, here))
                    list.Add(here);
            }
        }
    }

    public List<QOB_Grocery> GetGroceriesAround(QOB_Grocery g, int range)
    {
        EnsureCells();
        int left, right, bottom, top;
        Edges(g, out left, out right, out bottom, out top);
        List<QOB_Grocery> list = new List<QOB_Grocery>();
        CollectRectangle(g, left - range, right + range, bottom - range, top + range, list);
        return list;
    }

    public List<QOB_Grocery> GetGroceriesInDirection(QOB_Grocery g, int direction, int range)
    {
        EnsureCells();
        int left, right, bottom, top;
        Edges(g, out left, out right, out bottom, out top);
        List<QOB_Grocery> list = new List<QOB_Grocery>();
        switch (direction)
        {
            case Up: CollectRectangle(g, left, right, top, top + range, list); break;
            case Down: CollectRectangle(g, left, right, bottom - range, bottom, list); break;
            case Left: CollectRectangle(g, left - range, left, bottom, top, list); break;
            case Right: CollectRectangle(g, right, right + range, bottom, top, list); break;
        }
        return list;
    }

    // The adjacency table of the bag; the theme rules and the level manager score it.
    public void EvaluateNeighbours()
    {
        EnsureCells();
        Dictionary<QOB_Grocery, List<QOB_Grocery>> table = new Dictionary<QOB_Grocery, List<QOB_Grocery>>();
        List<GroceryRecord> records = Records();
        GameModeBase mode = Mode();
        if (records != null)
        {
            foreach (GroceryRecord record in records)
            {
                QOB_Grocery g = record.owner;
                if (g == null)
                    continue;
                if (mode != null && mode.playState == 2 && mode.companion != null)
                {
                    table[g] = g.touching;
                }
                else
                {
                    List<QOB_Grocery> list = new List<QOB_Grocery>();
                    CollectNeighbours(g, ref list, false);
                    table[g] = list;
                }
            }
        }
        neighbourTable = table;
        ++evaluationCount;
        ScoreThemes(mode, table);
    }

    // The theme rules of the set-up, then those of play (the first made one wins), then, when no
    // rule theme was made and the level has not failed, the level's themes and groups.
    static void ScoreThemes(GameModeBase mode, Dictionary<QOB_Grocery, List<QOB_Grocery>> table)
    {
        LevelManager levels = GameRoot.get_LevelManager();
        if (levels == null)
            return;
        bool themeMade = false;
        if (mode != null)
        {
            foreach (GameRule rule in mode.setupRules)
                if (rule != null && rule.GetType() == typeof(ThemeRule))
                    levels.EvaluateThemeRule(table, (ThemeRule)rule);
            foreach (GameRule rule in mode.rules)
            {
                if (rule == null || rule.GetType() != typeof(ThemeRule))
                    continue;
                bool made = levels.EvaluateThemeRule(table, (ThemeRule)rule);
                themeMade = themeMade || made;
            }
        }
        if (!themeMade && (mode == null || mode.passed))
            levels.EvaluateBag(table);
    }

    public Bounds GetGridBounds()
    {
        EnsureCells();
        Vector3 lo = cachedTransform.position;
        Bounds b = new Bounds(lo, Vector3.zero);
        b.Encapsulate(lo + new Vector3(width, height, 0));
        GameUtil.DrawBounds(b, Color.red, false, 0);
        return b;
    }

    public float FillPercent()
    {
        return bagController != null ? bagController.info.GetFillPercent(width, height) : 0;
    }

    IEnumerator WatchFill()
    {
        while (true)
        {
            float fill = FillPercent();
            float threshold = bagController != null ? bagController.info.fillThreshold : 40;
            GameModeBase mode = Mode();
            int playState = mode != null ? mode.playState : -1;
            if (fill > threshold && !fillEventSent && playState != 2)
            {
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFillReached, fill));
                fillEventSent = true;
            }
            if (fill < threshold && fillEventSent)
                fillEventSent = false;
            yield return new WaitForSeconds(0.5f);
        }
    }
}
