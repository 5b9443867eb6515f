using OrvelEngine;

public delegate void FollowPointerDelegate(POINTER_INFO pointer);

// The drag-and-drop helper every control owns: it lifts the control toward the camera when a
// drag begins, moves it on a plane facing the camera while the pointer is held, announces every
// step to its handlers and, by message, to the object under the control and to the control's own
// object, and moves the control back when nobody accepts the drop.
//
// The drag settings (depth, return easing and duration) are the control's own, read through its
// drag interface. Main thread only: router dispatch, tween callbacks and engine messages.
public class YqDragAssist
{
    public IUIObject host;
    protected FollowPointerDelegate followPointer;
    protected DropRelayDelegate dropRelayHandlers;
    protected GameObject dropCandidate;
    protected DragDropDelegate dragDropHandlers;
    protected Vector3 grabOffset;
    protected Vector3 startLocalPosition;
    protected Vector3 liftedLocalPosition;
    protected Plane dragPlane;
    protected bool dragActive;
    protected bool dragCancelled;
    protected bool returnOnCancel = true;
    protected bool dropAccepted;

    // The router's drag defaults as its constructor sets them, for controls that start without a
    // router: an unset depth would otherwise stay NaN and the first drag would write NaN positions.
    public const float FallbackDragDepth = 1f;
    public const int FallbackReturnEasing = 22;
    public const float FallbackReturnDuration = 1f;

    public YqDragAssist()
    {
        followPointer = BuiltInFollowPointer;
    }

    public YqDragAssist(IUIObject host) : this()
    {
        this.host = host;
    }

    // Fills a control's unset drag settings (NaN depth, easing -1, duration -1) from the router,
    // or from the router's own defaults when the scene has none.
    public static void FillUnsetSettings(ref float dragDepth, ref int returnEasing, ref float returnDuration)
    {
        UIManager router = UIManager.Exists ? UIManager.instance : null;
        if (returnEasing == -1)
            returnEasing = router != null ? router.defaultReturnEasing : FallbackReturnEasing;
        if (returnDuration == -1f)
            returnDuration = router != null ? router.defaultReturnDuration : FallbackReturnDuration;
        if (float.IsNaN(dragDepth))
            dragDepth = router != null ? router.defaultDragDepth : FallbackDragDepth;
    }

    IYqDraggable Settings { get { return host as IYqDraggable; } }

    float Depth
    {
        get
        {
            IYqDraggable d = Settings;
            float depth = d != null ? d.DragDepth : FallbackDragDepth;
            return float.IsNaN(depth) ? FallbackDragDepth : depth;
        }
    }

    // Whether the dragged control's object still exists (a destroyed one gets no more messages).
    bool HostAlive
    {
        get
        {
            Object o = host as Object;
            return o != null;
        }
    }

    // A new drag depth takes effect at once: a control being dragged follows its pointer again.
    public void FollowPointerIfDragged()
    {
        POINTER_INFO pointer;
        if (DragActive && UIManager.Exists && UIManager.instance.GetPointerOnControl(host, out pointer))
            FollowPointer(pointer);
    }

    public void FollowPointer(POINTER_INFO pointer)
    {
        if (followPointer != null)
            followPointer(pointer);
    }

    public void BuiltInFollowPointer(POINTER_INFO pointer)
    {
        if (!HostAlive)
            return;
        float distance;
        dragPlane.Raycast(pointer.ray, out distance);
        host.transform.position = grabOffset + pointer.ray.origin + pointer.ray.direction * (distance - Depth);
    }

    public void SetFollowPointerHandler(FollowPointerDelegate handler) { followPointer = handler; }

    public void RaiseDragDrop(YqDragDropParams parms)
    {
        if (parms.kind == (int)YqDragDropEvent.Begin)
        {
            if (dragCancelled)
                return;
            BeginAt(parms.pointer);
        }
        if (dragDropHandlers != null)
            dragDropHandlers(parms);
        if (dropCandidate != null)
            dropCandidate.SendMessage(SpriteKitNames.DragDropMessage, parms, SendMessageOptions.ReceiverOptional);
        if (HostAlive)
            host.gameObject.SendMessage(SpriteKitNames.DragDropMessage, parms, SendMessageOptions.ReceiverOptional);
        if (parms.kind == (int)YqDragDropEvent.Dropped && parms.dragged == host)
        {
            if (dropAccepted)
            {
                dragActive = false;
                dropCandidate = null;
            }
            else
            {
                AbortDrag();
            }
        }
    }

    // The drag's set-up: the start position, the plane facing the pointer's camera through the
    // control, the start lifted toward the camera, and where the pointer grabbed the control.
    void BeginAt(POINTER_INFO pointer)
    {
        dragActive = true;
        dropAccepted = false;
        if (!HostAlive)
            return;
        Transform t = host.transform;
        startLocalPosition = t.localPosition;
        Vector3 at = t.position;
        Camera cam = pointer.camera;
        if (cam == null)
        {
            dragPlane = new Plane(Vector3.back, at);
            liftedLocalPosition = startLocalPosition;
            grabOffset = Vector3.zero;
            return;
        }
        dragPlane = new Plane(-cam.transform.forward, at);
        Ray through = cam.ScreenPointToRay(cam.WorldToScreenPoint(at));
        float d;
        dragPlane.Raycast(through, out d);
        Vector3 lifted = through.origin + through.direction * (d - Depth);
        liftedLocalPosition = t.parent != null ? t.parent.InverseTransformPoint(lifted) : lifted;
        float e;
        dragPlane.Raycast(pointer.ray, out e);
        grabOffset = at - (pointer.ray.origin + pointer.ray.direction * e);
    }

    public GameObject DropCandidate
    {
        get { return dropCandidate; }
        set
        {
            if (HostAlive && value == host.gameObject)
                return;
            if (ReferenceEquals(value, dropCandidate))
                return;
            // A candidate destroyed since it was found still leaves (its handlers hear it), but
            // receives no message.
            if (!ReferenceEquals(dropCandidate, null))
                RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.ExitTarget, host, new POINTER_INFO()));
            dropCandidate = value;
            if (!ReferenceEquals(value, null))
                RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.EnterTarget, host, new POINTER_INFO()));
        }
    }

    public bool DragActive
    {
        get { return dragActive; }
        set
        {
            if (!value && dragActive)
                AbortDrag();
            dragActive = value;
        }
    }

    public void AbortDrag()
    {
        if (!dragActive)
            return;
        RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.Cancelled, host, new POINTER_INFO()));
        dropCandidate = null;
        dropAccepted = false;
        dragActive = false;
        dragCancelled = true;
        if (returnOnCancel)
            ReturnToStart();
        if (host != null)
        {
            POINTER_INFO away = new POINTER_INFO();
            away.kind = (int)PointerEventKind.ReleaseAway;
            host.TakePointer(away);
        }
        if (UIManager.Exists)
            UIManager.instance.ReleaseControl(host);
    }

    public void ReturnToStart()
    {
        if (!HostAlive)
        {
            OnReturnDone(null);
            return;
        }
        IYqDraggable d = Settings;
        int easing = d != null ? d.ReturnEasing : FallbackReturnEasing;
        float duration = d != null ? d.ReturnDuration : FallbackReturnDuration;
        YqAnimPosition.RunTo(host.gameObject, YqAnimation.VALUE_MODE.Absolute, liftedLocalPosition,
            YqAnimation.PickEasing(easing), duration, 0f, null, OnReturnDone);
    }

    void OnReturnDone(YqAnimation tween)
    {
        if (HostAlive)
            host.transform.localPosition = startLocalPosition;
        dragCancelled = false;
        RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.ReturnDone, host, new POINTER_INFO()));
    }

    public void ClearDragCancelled() { dragCancelled = false; }
    public bool DragCancelled { get { return dragCancelled; } }
    public Plane DragPlane { get { return dragPlane; } }
    public bool ReturnOnCancel { get { return returnOnCancel; } set { returnOnCancel = value; } }
    public bool DropAccepted { get { return dropAccepted; } set { dropAccepted = value; } }

    public void AddDragDropHandler(DragDropDelegate handler) { dragDropHandlers += handler; }
    public void RemoveDragDropHandler(DragDropDelegate handler) { dragDropHandlers -= handler; }
    public void SetDragDropHandler(DragDropDelegate handler) { dragDropHandlers = handler; }
    public void AddDropRelayHandler(DropRelayDelegate handler) { dropRelayHandlers += handler; }
    public void RemoveDropRelayHandler(DropRelayDelegate handler) { dropRelayHandlers -= handler; }
    public void SetDropRelayHandler(DropRelayDelegate handler) { dropRelayHandlers = handler; }
    public DropRelayDelegate GetDropRelayHandler() { return dropRelayHandlers; }
}
