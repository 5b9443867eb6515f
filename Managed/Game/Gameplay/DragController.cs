using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// Turns the player's touches into grocery moves: picks the grocery under a finger, drags it along
// its belt slot or to the nearest free place of the bag, turns it by quarter turns with a second
// finger, and on release drops it into the bag (event kind 1 on the first drop) or returns it to
// its slot on the belt. A service on a child of the game root; main thread only.
public class DragController : MonoBehaviour
{
    public const string PickLayerName = GameNames.PickLayer;
    public const string ExcludedSceneName = "MainMenu";
    public const string DragRoutineName = "DragRoutine";
    public const float ReturnDepth = 4.0f;
    public const float PhysicsPickLength = 100.0f;

    public List<string> deviceModels = new List<string>();
    public GameObject markerPrefab;
    public QOB_Grocery pickedGrocery;
    public QOB_Grocery draggedGrocery;
    public GameObject marker;
    public float secondTapTime = 0.5f;
    public float pickRadius = 0.6f;
    public float twistAngle = 20.0f;
    public float rotateKeepDistance = 2.0f;
    public bool overBelt;
    public bool multiTouch = true;
    public int dragFingerId = -1;
    public int secondFingerId = -1;
    public bool secondFingerTap;
    public float secondFingerTime;
    public Vector3 secondFingerStart;
    public bool dragEnabled = true;
    public int lastTouchCount;
    public Vector2 dragScreenPos;
    public Vector3 dragWorldPos;
    public int pickMask;
    public float markerTimer;
    public Touch currentTouch;
    public Vector3 target;
    public Vector3 nextPosition;

    readonly List<QOB_Grocery> m_Candidates = new List<QOB_Grocery>(16);

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    static int LayerBit(string layerName)
    {
        int index = LayerMask.NameToLayer(layerName);
        if (index < 0)
        {
            Debug.LogError("DragController: no layer named \"" + layerName + "\"");
            return 0;
        }
        return 1 << index;
    }

    void Awake()
    {
        pickMask = LayerBit(GameNames.BeltLayer) | LayerBit(GameNames.PlayLayer) | LayerBit(PickLayerName);
    }

    void Start()
    {
        if (markerPrefab != null)
            marker = Instantiate(markerPrefab) as GameObject;
        if (marker != null)
        {
            SpriteRoot sprite = marker.GetComponent<SpriteRoot>();
            if (sprite != null)
                sprite.SetAnchor(SpriteRoot.ANCHOR_POINT.MID_CENTER);
            marker.transform.localScale = marker.transform.localScale * 2.0f;
            marker.SetActive(false);
            Transform t = marker.transform;
            for (int i = t.childCount - 1; i >= 0; --i)
                Destroy(t.GetChild(i).gameObject);
            DontDestroyOnLoad(marker);
        }
        multiTouch = UsesMultiTouch(deviceModels, SystemInfo.deviceModel);
    }

    // Multi-touch when no models are listed or the device's model matches one of them (the
    // listed name begins the device's model name, compared without regard to case).
    public static bool UsesMultiTouch(List<string> models, string deviceModel)
    {
        if (models == null || models.Count == 0)
            return true;
        string device = deviceModel ?? "";
        foreach (string entry in models)
        {
            if (string.IsNullOrEmpty(entry))
                continue;
            if (device.StartsWith(entry, true, CultureInfo.CurrentCulture))
                return true;
        }
        return false;
    }

    void OnLevelWasLoaded(int level) { dragEnabled = true; }

    public bool IsDragging() { return draggedGrocery != null; }
    public void EnableDragging() { dragEnabled = true; }

    public void DisableDragging()
    {
        if (IsDragging())
            Release();
        dragEnabled = false;
    }

    public void SetDragFinger(int fingerId, Vector2 screenPosition)
    {
        dragFingerId = fingerId;
        dragScreenPos = screenPosition;
    }

    public void ClearDragFinger() { dragFingerId = -1; }
    public Vector3 DragWorldPosition { get { return dragWorldPos; } }

    void Update()
    {
        if (multiTouch)
            HandleTouches();
        else
            HandleSingleTouch();
        lastTouchCount = Input.touchCount;
        if (lastTouchCount == 0 && draggedGrocery != null)
            Release();
    }

    void HandleTouches()
    {
        for (int i = 0; i < Input.touchCount; ++i)
        {
            currentTouch = Input.GetTouch(i);
            int finger = currentTouch.fingerId;
            Vector2 position = currentTouch.position;
            switch ((int)currentTouch.phase)
            {
                case 0:
                    if (dragFingerId == -1)
                        BeginTouch(finger, position);
                    else if (secondFingerId == -1)
                    {
                        secondFingerId = finger;
                        secondFingerStart = new Vector3(position.x, position.y, 0);
                        secondFingerTap = true;
                        secondFingerTime = 0;
                    }
                    break;
                case 1:
                case 2:
                    if (finger == dragFingerId)
                        dragScreenPos = position;
                    else if (finger == secondFingerId)
                    {
                        HandleTwist(position);
                        secondFingerTime += currentTouch.deltaTime;
                        if (secondFingerTime > secondTapTime)
                            secondFingerTap = false;
                    }
                    break;
                default:
                    if (finger == dragFingerId)
                        Release();
                    else if (finger == secondFingerId)
                    {
                        if (secondFingerTap)
                            Rotate(true);
                        secondFingerId = -1;
                    }
                    break;
            }
        }
    }

    void HandleSingleTouch()
    {
        int count = Input.touchCount;
        if (count == 1)
        {
            currentTouch = Input.GetTouch(0);
            Vector2 position = currentTouch.position;
            if (lastTouchCount == 0)
            {
                dragScreenPos = position;
                BeginTouch(currentTouch.fingerId, position);
            }
            else if (lastTouchCount == 1)
                dragScreenPos = position;
            else if (lastTouchCount == 2)
                Rotate(true);
        }
        else if (count == 0 && lastTouchCount > 0)
            Release();
        lastTouchCount = count;
    }

    // A finger down: the grocery under it becomes the picked one and holds the finger; the drag
    // starts when dragging is allowed now.
    void BeginTouch(int finger, Vector2 position)
    {
        pickedGrocery = PickGrocery(position);
        if (pickedGrocery == null)
            return;
        SetDragFinger(finger, position);
        if (CanDrag())
        {
            BeginDrag(pickedGrocery);
            StartCoroutine(DragRoutineName);
        }
    }

    public bool CanDrag()
    {
        if (!dragEnabled)
            return false;
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null || flow.paused || flow.state != GameState.Playing)
            return false;
        if (Application.loadedLevelName == ExcludedSceneName)
            return false;
        GameModeBase mode = Mode();
        return mode == null || mode.playState == 1;
    }

    public QOB_Grocery PickGrocery(Vector2 screenPoint)
    {
        Camera view = Camera.main;
        GameModeBase mode = Mode();
        if (view == null || mode == null)
            return null;
        Ray ray = view.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0));
        if (mode.playState == 1)
            return PickFromGrid(ray, mode);
        if (mode.playState == 2)
            return PickByPhysics(ray);
        return null;
    }

    QOB_Grocery PickFromGrid(Ray ray, GameModeBase mode)
    {
        m_Candidates.Clear();
        if (mode.belt != null)
            m_Candidates.AddRange(mode.belt.groceries);
        if (mode.bag != null)
            foreach (GroceryRecord r in mode.bag.info.records)
                if (r != null)
                    m_Candidates.Add(r.owner);
        if (mode.goalKind == 7)
        {
            RaycastHit[] passed = Physics.RaycastAll(ray);
            foreach (RaycastHit hit in passed)
                if (hit.collider != null && hit.collider.GetComponent<PickBlocker>() != null)
                    return null;
        }
        QOB_Grocery best = null;
        float bestDistance = float.PositiveInfinity;
        float limit = pickRadius * pickRadius;
        foreach (QOB_Grocery g in m_Candidates)
        {
            if (g == null)
                continue;
            Bounds b = g.GetBounds();
            Vector3 p = ray.GetPoint(Mathf.Abs(ray.origin.z - b.center.z));
            float d = float.PositiveInfinity;
            foreach (BoundsGizmo box in g.boundsBoxes)
                if (box != null)
                    d = Mathf.Min(d, box.GetWorldBounds().SqrDistance(p));
            if (d <= limit && d < bestDistance)
            {
                best = g;
                bestDistance = d;
            }
        }
        m_Candidates.Clear();
        return best;
    }

    QOB_Grocery PickByPhysics(Ray ray)
    {
        RaycastHit[] hits = Physics.SphereCastAll(ray, pickRadius, PhysicsPickLength, pickMask);
        if (hits == null || hits.Length == 0)
            return null;
        int chosen = 0;
        if (hits.Length > 1)
        {
            Vector3 p = ray.GetPoint(Mathf.Abs(ray.origin.z - hits[0].collider.transform.position.z));
            float best = float.PositiveInfinity;
            for (int i = 0; i < hits.Length; ++i)
            {
                float d = (hits[i].collider.transform.position - p).sqrMagnitude;
                if (d < best)
                {
                    best = d;
                    chosen = i;
                }
            }
        }
        for (Transform t = hits[chosen].collider.transform; t != null; t = t.parent)
        {
            QOB_Grocery g = t.GetComponent<QOB_Grocery>();
            if (g != null)
                return g;
        }
        return null;
    }

    public void BeginDrag(QOB_Grocery g)
    {
        if (g == null)
            return;
        draggedGrocery = g;
        g.SetState(QOB_Grocery.StateDragged);
        Transform t = g.transform;
        if (!g.placed)
        {
            overBelt = true;
            g.originPosition = t.position;
            g.originOrientation = (int)g.record.orientation;
            g.originBounds = g.GetBounds();
        }
        else
            overBelt = false;
        Vector3 p = t.position;
        p.z = 0;
        t.position = p;
        target = p - g.pivotFromCenter;
        GameplaySounds.Play(GameplaySounds.Pick);
    }

    public IEnumerator DragRoutine()
    {
        while (IsDragging())
        {
            Camera view = Camera.main;
            if (view != null)
            {
                dragWorldPos = view.ScreenToWorldPoint(new Vector3(dragScreenPos.x, dragScreenPos.y, 0));
                dragWorldPos.z = 0;
            }
            UpdateTarget();
            StepTowardsTarget();
            ApplyPosition();
            if (marker != null && marker.activeSelf)
            {
                marker.transform.position = draggedGrocery.GetBounds().center + new Vector3(0, 0, -3);
                markerTimer -= Time.deltaTime;
                if (markerTimer <= 0)
                    marker.SetActive(false);
            }
            yield return null;
        }
    }

    static BagGrid Grid()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.bagGrid : null;
    }

    void UpdateTarget()
    {
        QOB_Grocery g = draggedGrocery;
        GameModeBase mode = Mode();
        BagGrid grid = Grid();
        Vector3 p = target;
        bool fits = grid != null && grid.FindNearestFreePosition(dragWorldPos + g.pivotFromCenter, g, g.record.orientation, out p);
        ConveyorBelt belt = mode != null ? mode.belt : null;
        float beltTop = (belt != null ? belt.transform.position.y : 0) + 1.0f;
        if ((dragWorldPos.y <= beltTop && fits) || g.placed || belt == null)
        {
            if (fits)
            {
                target = p;
                overBelt = false;
            }
            return;
        }
        target = belt.GetRestPosition(g);
        target.x = ClampToScreen(g, belt.GetSlotX(g, dragWorldPos) + g.pivotFromCenter.x);
        overBelt = true;
    }

    // Inside the screen by half the grocery's width at the start of its drag.
    static float ClampToScreen(QOB_Grocery g, float x)
    {
        Camera view = Camera.main;
        if (view == null)
            return x;
        float left = view.ViewportToWorldPoint(new Vector3(0, 0, 0)).x + g.originBounds.extents.x;
        float right = view.ViewportToWorldPoint(new Vector3(1, 1, 1)).x - g.originBounds.extents.x;
        return Mathf.Clamp(x, left, right);
    }

    void StepTowardsTarget()
    {
        QOB_Grocery g = draggedGrocery;
        Vector3 p = g.transform.position;
        float s = (p - target).sqrMagnitude * 300.0f / 100.0f + 10.0f;
        Vector3 q = Vector3.MoveTowards(p, target, s * Time.deltaTime);
        BagGrid grid = Grid();
        nextPosition = grid != null && grid.IsFreeAt(q, g) ? q : target;
        nextPosition.z = 0;
    }

    void ApplyPosition() { draggedGrocery.transform.position = nextPosition; }

    public void Release()
    {
        dragFingerId = -1;
        secondFingerId = -1;
        if (marker != null && marker.activeSelf)
            marker.SetActive(false);
        if (IsDragging())
        {
            StopCoroutine(DragRoutineName);
            if (overBelt)
                ReturnGrocery();
            else
                DropGrocery();
            GameplaySounds.Play(GameplaySounds.Drop);
        }
        pickedGrocery = null;
        draggedGrocery = null;
    }

    void DropGrocery()
    {
        QOB_Grocery g = draggedGrocery;
        g.transform.position = target;
        if (!g.placed)
        {
            EventDispatcher.Raise(new GroceryReleasedEvent(g.record));
            GameModeBase mode = Mode();
            if (mode != null && mode.belt != null)
                mode.belt.RemoveGrocery(g);
            g.placed = true;
        }
        g.SetState(QOB_Grocery.StateReleased);
    }

    void ReturnGrocery()
    {
        QOB_Grocery g = draggedGrocery;
        GameModeBase mode = Mode();
        if (mode != null && mode.belt != null)
            g.originPosition.x = ClampToScreen(g, mode.belt.GetSlotX(g, dragWorldPos));
        g.originPosition.z = ReturnDepth;
        g.transform.position = g.originPosition;
        g.SetOrientation(g.originOrientation);
        g.SetState(QOB_Grocery.StateOnBelt);
    }

    void HandleTwist(Vector2 position)
    {
        if (!IsDragging())
            return;
        Camera view = Camera.main;
        if (view == null)
            return;
        Vector3 c = draggedGrocery.GetBounds().center;
        Vector3 a = view.ScreenToWorldPoint(secondFingerStart) - c;
        Vector3 b = view.ScreenToWorldPoint(new Vector3(position.x, position.y, 0)) - c;
        a.z = 0;
        b.z = 0;
        a = a.normalized;
        b = b.normalized;
        if (Vector3.Angle(a, b) > twistAngle)
        {
            Rotate(Vector3.Dot(Vector3.Cross(a, b), new Vector3(0, 0, -1)) > 0);
            secondFingerStart = new Vector3(position.x, position.y, 0);
        }
    }

    // One quarter turn, trying further quarters until one fits; a full turn with no fit shows the
    // marker and leaves the grocery as it was.
    public void Rotate(bool clockwise)
    {
        if (!IsDragging())
            return;
        QOB_Grocery g = draggedGrocery;
        if (marker != null)
            marker.SetActive(false);
        GroceryOrientation start = g.record.orientation;
        BagGrid grid = Grid();
        while (true)
        {
            Bounds before = g.GetBounds();
            if (clockwise)
                g.RotateClockwise();
            else
                g.RotateCounterclockwise();
            if (g.record.orientation == start)
            {
                markerTimer = 1.0f;
                if (marker != null)
                {
                    marker.SetActive(true);
                    marker.transform.position = g.GetBounds().center + new Vector3(0, 0, -3);
                }
                return;
            }
            if (overBelt)
            {
                GameplaySounds.Play(GameplaySounds.Rotate);
                return;
            }
            Vector3 p;
            if (grid == null || !grid.FindNearestFreePosition(dragWorldPos + g.pivotFromCenter, g, g.record.orientation, out p))
                continue;
            Vector3 previous = g.transform.position;
            g.transform.position = p;
            Vector3 centre = g.GetBounds().center;
            float keep = rotateKeepDistance * rotateKeepDistance;
            if ((centre - dragWorldPos).sqrMagnitude < keep || (centre - before.center).sqrMagnitude < keep)
            {
                GameplaySounds.Play(GameplaySounds.Rotate);
                return;
            }
            g.transform.position = previous;
        }
    }
}
