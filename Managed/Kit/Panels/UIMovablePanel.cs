using OrvelEngine;

// A panel that knows whether a pointer is over it and can be dragged in its own plane, optionally
// inside a box. Each change of that pointer state runs one of five transitions kept after the four
// standard ones. Those state transitions take no input lock and have no end handling, so the last
// one stays the running transition until another request replaces it. Main thread only.
public class UIMovablePanel : UIPanelBase
{
    public enum STATE
    {
        Normal = 0,
        Over = 1,
        Dragging = 2
    }

    // The state transitions' entries in the list.
    public const int OverToNormal = 4, DraggedToNormal = 5, NormalToOver = 6, DraggedToOver = 7, ToDragging = 8;

    public YqTransitionSet transitions = new YqTransitionSet(new YqTransition[]
    {
        new YqTransition(SpriteKitNames.BringInForward), new YqTransition(SpriteKitNames.BringInBack),
        new YqTransition(SpriteKitNames.DismissForward), new YqTransition(SpriteKitNames.DismissBack),
        new YqTransition(SpriteKitNames.OverToNormal), new YqTransition(SpriteKitNames.DraggedToNormal),
        new YqTransition(SpriteKitNames.NormalToOver), new YqTransition(SpriteKitNames.DraggedToOver),
        new YqTransition(SpriteKitNames.ToDragging)
    });
    protected STATE state = STATE.Normal;
    public bool draggable;
    public bool constrainToBounds;
    public Vector3 minBound;
    public Vector3 maxBound;

    public override YqTransitionSet TransitionList { get { return transitions; } }

    public STATE State { get { return state; } }

    public void OpenPanel() { RunTransition((int)TransitionKind.InForward); }
    public void ClosePanel() { RunTransition((int)TransitionKind.OutForward); }

    // The list entry a change from one state to another runs.
    public static int StateTransitionIndex(STATE from, STATE to)
    {
        switch (to)
        {
            case STATE.Normal:
                return from == STATE.Over ? OverToNormal : DraggedToNormal;
            case STATE.Over:
                return from == STATE.Normal ? NormalToOver : DraggedToOver;
            case STATE.Dragging:
                return ToDragging;
        }
        return OverToNormal;
    }

    public void SetState(STATE s)
    {
        if (s == state)
            return;
        Start();
        STATE previous = state;
        state = s;
        if (runningTransition != null)
            runningTransition.Stop();
        runningTransition = TransitionAt(StateTransitionIndex(previous, s));
        if (runningTransition != null)
            runningTransition.Start();
    }

    public override void TakePointer(POINTER_INFO pointer)
    {
        if (!controlEnabled)
            return;
        if (inputHandler != null)
            inputHandler(ref pointer);
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Hover:
                if (state != STATE.Over)
                    SetState(STATE.Over);
                break;
            case PointerEventKind.HoverExit:
            case PointerEventKind.ReleaseAway:
                if (CheckPointerLeft(ref pointer) == PointerLeft.Gone)
                    SetState(STATE.Normal);
                break;
            case PointerEventKind.Drag:
                if (draggable && !pointer.viaChild && pointer.moveDelta.sqrMagnitude != 0f)
                    DragBy(pointer);
                break;
        }
        base.TakePointer(pointer);
    }

    void DragBy(POINTER_INFO pointer)
    {
        Plane plane = new Plane(transform.forward * -1f, transform.position);
        Vector3 moved = transform.position + (OnPlane(plane, pointer.ray) - OnPlane(plane, pointer.previousRay));
        if (constrainToBounds)
        {
            moved.x = Mathf.Clamp(moved.x, minBound.x, maxBound.x);
            moved.y = Mathf.Clamp(moved.y, minBound.y, maxBound.y);
            moved.z = Mathf.Clamp(moved.z, minBound.z, maxBound.z);
        }
        transform.position = moved;
        SetState(STATE.Dragging);
    }

    static Vector3 OnPlane(Plane plane, Ray ray)
    {
        float distance;
        plane.Raycast(ray, out distance);
        return ray.origin + ray.direction * distance;
    }

    public static UIMovablePanel Create(string name, Vector3 position)
    {
        return CreateOn<UIMovablePanel>(name, position, Quaternion.identity);
    }

    public static UIMovablePanel Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateOn<UIMovablePanel>(name, position, rotation);
    }
}
