using System.Collections.Generic;
using OrvelEngine;

// The router's per-frame work: the pointer tables, the device readers, the dispatch over the input
// cameras and the routing of each record to the control under it.
public partial class UIManager
{
    public delegate void PollDelegate();

    // Shared by every record of slot s: pointers[row][s].
    protected POINTER_INFO[][] pointers = new POINTER_INFO[0][];
    protected int[] activePointers;
    protected int activeCount;
    protected bool[] hitControlThisFrame;
    protected bool[] nonUiRecorded;
    protected NonUIHitInfo[] nonUiHits;
    protected int nonUiHitCount;
    protected bool rayHitNonUi;
    protected POINTER_INFO rayPointer;
    protected Transform rayTransform;
    protected PollDelegate pollInput;
    PointerListenerDelegate nonUiHitListeners;
    PointerListenerDelegate pointerListeners;
    PointerListenerDelegate rayListeners;
    protected bool inputLocked;
    protected int lockCount;
    protected bool rayButtonDown;
    protected int rayButtonOverride;
    protected bool mouseButtonDown;
    // The control the mouse pointer (first row) and the ray pointer hovered when they were
    // pressed: the reader drops the binding, and the routing of the press tells that control the
    // press landed elsewhere. Only these two records bind while up; a touch is unbound on release.
    IUIObject mouseHoverAtPress;
    IUIObject rayHoverAtPress;
    protected int nextSequence;
    // Seconds on the kit's monotonic clock, kept in double: a float reading of a long session's
    // clock would quantise the frame step.
    protected double realTime;
    protected double lastRealTime;
    protected float realDeltaTime;
    protected int lastPollFrame = -1;
    protected bool allocated;
    // Set while records are being routed: camera-list changes then wait for the dispatch's end.
    bool dispatching;
    bool tablesStale;
    bool deadCameraRows;

    public struct NonUIHitInfo
    {
        public int pointerIndex;
        public int cameraIndex;

        public NonUIHitInfo(int pointerIndex, int cameraIndex)
        {
            this.pointerIndex = pointerIndex;
            this.cameraIndex = cameraIndex;
        }
    }

    public int RayButtonOverride
    {
        get { return rayButtonOverride; }
        set { rayButtonOverride = value; }
    }

    public bool InputLocked { get { return inputLocked; } }

    void AllocatePointers()
    {
        if (allocated)
            return;
        allocated = true;
        activePointers = new int[pointerCapacity];
        nonUiHits = new NonUIHitInfo[pointerCapacity];
        hitControlThisFrame = new bool[pointerCapacity];
        nonUiRecorded = new bool[pointerCapacity];
        nonUiHitCount = 0;
    }

    public virtual void Start()
    {
        if (idle)
            return;
        Awake();
        AllocatePointers();
        pointers = new POINTER_INFO[cameras.Length][];
        for (int r = 0; r < cameras.Length; ++r)
            pointers[r] = new POINTER_INFO[pointerCapacity];
        activeCount = 0;

        Camera source = rayCamera != null ? rayCamera : Camera.main;
        rayTransform = source != null ? source.transform : null;
        if (rayTransform == null)
            Debug.LogError(SpriteKitNames.NoRayTransformError, this);

        switch (pointerMode)
        {
            case PointerMode.Mouse:
                pollInput = PollMouse;
                BuildMouseRecords();
                break;
            case PointerMode.Touch:
                pollInput = ReadTouches;
                BuildTouchRecords();
                break;
            case PointerMode.TouchOrHostMouse:
                pollInput = PollTouch;
                BuildTouchRecords();
                for (int r = 0; r < pointers.Length; ++r)
                    pointers[r][pointerCapacity - 1].source = (int)PointerSource.Mouse;
                break;
            case PointerMode.Ray:
                pollInput = ReadRaySource;
                activeCount = 0;
                BuildRayRecord();
                break;
            case PointerMode.MouseAndRay:
                pollInput = PollMouseAndRay;
                BuildMouseRecords();
                BuildRayRecord();
                break;
            case PointerMode.TouchAndRay:
                pollInput = PollTouchAndRay;
                BuildTouchRecords();
                BuildRayRecord();
                break;
            default:
                pollInput = null;
                Debug.LogError(SpriteKitNames.BadPointerModeError, this);
                break;
        }
    }

    void SetUpRecord(ref POINTER_INFO record, int row, PointerSource kind, int slot)
    {
        record.source = (int)kind;
        record.index = slot;
        record.rayReach = cameras[row].rayReach;
        record.layerMask = cameras[row].layerMask;
        record.camera = cameras[row].camera;
    }

    void BuildMouseRecords()
    {
        for (int r = 0; r < pointers.Length; ++r)
            SetUpRecord(ref pointers[r][0], r, PointerSource.Mouse, 0);
        activePointers[0] = 0;
        activeCount = 1;
    }

    void BuildTouchRecords()
    {
        for (int r = 0; r < pointers.Length; ++r)
            for (int s = 0; s < pointerCapacity; ++s)
                SetUpRecord(ref pointers[r][s], r, PointerSource.Touch, s);
    }

    void BuildRayRecord()
    {
        rayPointer = new POINTER_INFO();
        rayPointer.source = (int)PointerSource.Ray;
        rayPointer.index = -1;
        rayPointer.rayReach = rayReach;
        rayPointer.layerMask = rayLayerMask;
        rayPointer.camera = rayCamera;
    }

    bool HasRayPointer
    {
        get
        {
            return pointerMode == PointerMode.Ray || pointerMode == PointerMode.MouseAndRay
                || pointerMode == PointerMode.TouchAndRay;
        }
    }

    public virtual void Update()
    {
        if (idle)
            return;
        realTime = KitClock.Monotonic;
        realDeltaTime = (float)(realTime - lastRealTime);
        lastRealTime = realTime;
        int frame = Time.frameCount;
        if (lastPollFrame == frame)
            return;
        lastPollFrame = frame;
        if (!allocated)
            Start();
        if (pollInput != null)
            pollInput();
        if (focus != null)
            ReadKeyboard();
        DispatchPointers();
    }

    void PollIfNeeded()
    {
        if (lastPollFrame != Time.frameCount)
            Update();
    }

    // A row is routed only while its camera lives and its object is active.
    bool RowIsLive(int row)
    {
        if (row < 0 || row >= cameras.Length || cameras[row] == null)
            return false;
        Camera camera = cameras[row].camera;
        return camera != null && camera.gameObject.activeInHierarchy;
    }

    void DispatchPointers()
    {
        nonUiHitCount = 0;
        rayHitNonUi = false;
        for (int s = 0; s < hitControlThisFrame.Length; ++s)
            hitControlThisFrame[s] = false;

        dispatching = true;
        try
        {
            // The table is walked as it stood when the dispatch began; handlers that change the
            // camera list get the new tables after it.
            POINTER_INFO[][] table = pointers;
            for (int a = 0; a < activeCount; ++a)
            {
                int s = activePointers[a];
                for (int r = 0; r < table.Length; ++r)
                {
                    if (!RowIsLive(r))
                        continue;
                    RoutePointer(ref table[r][s], r);
                    if (pointerListeners != null)
                        pointerListeners(table[r][s]);
                    if (hitControlThisFrame[s])
                        break;
                }
            }
            if (HasRayPointer)
            {
                RoutePointer(ref rayPointer, -1);
                if (rayListeners != null)
                    rayListeners(rayPointer);
            }
            DispatchNonUiHits();
        }
        finally
        {
            dispatching = false;
        }
        if (deadCameraRows)
            DropDeadCameraRows();
        if (tablesStale)
        {
            tablesStale = false;
            Start();
        }
    }

    // ---- Readers ----

    void PressRecord(ref POINTER_INFO record)
    {
        record.Reset(nextSequence);
        ++nextSequence;
    }

    // A pointer's new press at a point; the caller sets its movement.
    void BeginPress(ref POINTER_INFO record, Vector3 at)
    {
        PressRecord(ref record);
        record.kind = (int)PointerEventKind.Press;
        record.down = true;
        record.pressPosition = at;
        record.stillTap = true;
        record.pressTime = Time.time;
        record.target = null;
    }

    // A frame without a press change: moved to a new point (as the given kind) or at rest.
    static bool MoveOrRest(ref POINTER_INFO record, bool moved, PointerEventKind movedKind, Vector3 to)
    {
        if (moved)
        {
            record.kind = (int)movedKind;
            record.moveDelta = to - record.position;
            record.position = to;
        }
        else
        {
            record.kind = (int)PointerEventKind.Unchanged;
            record.moveDelta = Vector3.zero;
        }
        return moved;
    }

    void TapTest(ref POINTER_INFO record)
    {
        if (record.stillTap && (Mathf.Abs(record.pressPosition.x - record.position.x) > dragStart
            || Mathf.Abs(record.pressPosition.y - record.position.y) > dragStart))
            record.stillTap = false;
    }

    static Ray PickRay(Camera camera, Vector3 position)
    {
        return camera != null ? camera.ScreenPointToRay(position) : default(Ray);
    }

    void ReadMouse(ref POINTER_INFO record)
    {
        mouseButtonDown = Input.GetMouseButton(0);
        float scroll = Input.GetAxis(SpriteKitNames.WheelAxis) * realDeltaTime;
        Vector3 cursor = Input.mousePosition;
        bool moved = cursor != record.position;
        if (mouseButtonDown && record.down)
        {
            if (MoveOrRest(ref record, moved, PointerEventKind.Drag, cursor))
                TapTest(ref record);
        }
        else if (mouseButtonDown)
        {
            mouseHoverAtPress = record.target;
            BeginPress(ref record, cursor);
            record.moveDelta = cursor - record.position;
        }
        else if (record.down)
        {
            record.moveDelta = cursor - record.position;
            record.position = cursor;
            TapTest(ref record);
            record.kind = (int)(record.stillTap ? PointerEventKind.Tap : PointerEventKind.Release);
            record.down = false;
            record.pressTime = 0f;
        }
        else
        {
            MoveOrRest(ref record, moved, PointerEventKind.Hover, cursor);
        }
        if (scroll != 0f)
            record.moveDelta.z = scroll;
        record.position = cursor;
        record.previousRay = record.ray;
        record.ray = PickRay(FirstInputCamera, record.position);
    }

    protected void PollMouse()
    {
        if (pointers.Length == 0)
            return;
        ReadMouse(ref pointers[0][0]);
        for (int r = 1; r < pointers.Length; ++r)
        {
            // A destroyed camera's row is skipped now and its entry dropped after the dispatch,
            // so the rows read here stay the rows routed and this frame's records are kept.
            if (cameras[r] == null || cameras[r].camera == null)
            {
                deadCameraRows = true;
                continue;
            }
            if (!cameras[r].camera.gameObject.activeInHierarchy)
                continue;
            pointers[r][0].Reuse(pointers[0][0]);
            pointers[r][0].previousRay = pointers[r][0].ray;
            pointers[r][0].ray = PickRay(cameras[r].camera, pointers[r][0].position);
        }
    }

    // Drops the further rows whose camera has been destroyed (mouse mode, after a dispatch).
    void DropDeadCameraRows()
    {
        deadCameraRows = false;
        List<InputCameraEntry> kept = new List<InputCameraEntry>(cameras.Length);
        for (int r = 0; r < cameras.Length; ++r)
            if (r == 0 || (cameras[r] != null && cameras[r].camera != null))
                kept.Add(cameras[r]);
        if (kept.Count != cameras.Length)
            SetCameraList(kept.ToArray());
    }

    protected void ReadTouches()
    {
        if (pointers.Length == 0)
            return;
        activeCount = Mathf.Min(Input.touchCount, pointerCapacity);
        Camera first = FirstInputCamera;
        for (int t = 0; t < activeCount; ++t)
        {
            Touch touch = Input.GetTouch(t);
            int slot = touch.fingerId;
            if (slot >= touchSlotLimit)
                slot = touchSlotLimit - 1;
            if (slot < 0)
                slot = 0;
            activePointers[t] = slot;
            Vector3 at = new Vector3(touch.position.x, touch.position.y, 0f);
            Vector3 delta = new Vector3(touch.deltaPosition.x, touch.deltaPosition.y, 0f);
            switch (touch.phase)
            {
                case TouchStage.Began:
                    BeginPress(ref pointers[0][slot], at);
                    pointers[0][slot].moveDelta = Vector3.zero;
                    break;
                case TouchStage.Moved:
                    pointers[0][slot].kind = (int)PointerEventKind.Drag;
                    pointers[0][slot].moveDelta = delta;
                    pointers[0][slot].position = at;
                    TapTest(ref pointers[0][slot]);
                    break;
                case TouchStage.Stationary:
                    pointers[0][slot].kind = (int)PointerEventKind.Unchanged;
                    pointers[0][slot].moveDelta = Vector3.zero;
                    break;
                case TouchStage.Ended:
                case TouchStage.Canceled:
                    pointers[0][slot].kind = (int)(pointers[0][slot].stillTap
                        ? PointerEventKind.Tap : PointerEventKind.Release);
                    pointers[0][slot].moveDelta = delta;
                    pointers[0][slot].down = false;
                    pointers[0][slot].pressTime = 0f;
                    break;
            }
            pointers[0][slot].position = at;
            pointers[0][slot].previousRay = pointers[0][slot].ray;
            pointers[0][slot].ray = PickRay(first, at);
        }
        for (int r = 1; r < pointers.Length; ++r)
        {
            // Rows whose camera is gone are not routed either; their records wait for the list.
            if (cameras[r] == null || cameras[r].camera == null)
                continue;
            for (int a = 0; a < activeCount; ++a)
            {
                int slot = activePointers[a];
                pointers[r][slot].Reuse(pointers[0][slot]);
                pointers[r][slot].previousRay = pointers[r][slot].ray;
                pointers[r][slot].ray = PickRay(cameras[r].camera, pointers[r][slot].position);
            }
        }
    }

    protected void PollTouch() { ReadTouches(); }

    protected void ReadRaySource()
    {
        if (rayButtonName == null)
            rayButtonName = string.Empty;
        if (rayButtonName.Length > 0)
        {
            rayButtonDown = Input.GetButton(rayButtonName);
        }
        else
        {
            rayButtonDown = rayButtonOverride != 0;
            if (rayButtonOverride == 1)
                rayButtonOverride = 0;
        }
        if (rayTransform == null)
            return;
        Vector3 origin = rayTransform.position;
        Vector3 forward = rayTransform.forward;
        Vector3 end = origin + forward * rayReach;
        bool moved = forward != rayPointer.ray.direction || origin != rayPointer.ray.origin;
        if (rayButtonDown && rayPointer.down)
        {
            if (MoveOrRest(ref rayPointer, moved, PointerEventKind.Drag, end))
            {
                if (rayPointer.stillTap
                    && (rayPointer.pressPosition - rayPointer.position).sqrMagnitude > rayDragStart * rayDragStart)
                    rayPointer.stillTap = false;
            }
        }
        else if (rayButtonDown)
        {
            rayHoverAtPress = rayPointer.target;
            BeginPress(ref rayPointer, end);
            rayPointer.moveDelta = rayPointer.pressPosition - rayPointer.position;
            rayPointer.position = rayPointer.pressPosition;
        }
        else if (rayPointer.down)
        {
            rayPointer.kind = (int)(rayPointer.stillTap ? PointerEventKind.Tap : PointerEventKind.Release);
            rayPointer.moveDelta = end - rayPointer.position;
            rayPointer.position = end;
            rayPointer.down = false;
            rayPointer.pressTime = 0f;
        }
        else
        {
            MoveOrRest(ref rayPointer, moved, PointerEventKind.Hover, end);
        }
        rayPointer.previousRay = rayPointer.ray;
        rayPointer.ray = new Ray(origin, forward);
    }

    protected void PollMouseAndRay() { PollMouse(); ReadRaySource(); }
    protected void PollTouchAndRay() { ReadTouches(); ReadRaySource(); }

    // ---- Routing ----

    // The control on a hit object, found by its interface: the kit's controls and panels share no
    // class.
    static IUIObject ControlOn(GameObject go) { return KitComponents.Find<IUIObject>(go); }

    bool CastRay(ref POINTER_INFO record)
    {
        RaycastHit found;
        if (Physics.Raycast(record.ray, out found, record.rayReach, record.layerMask))
        {
            record.hit = found;
            return true;
        }
        record.hit = default(RaycastHit);
        return false;
    }

    // Casts the record's ray; answers the control under it (null on a miss or a plain object) and
    // whether anything was hit.
    IUIObject HitTest(ref POINTER_INFO record, out bool anything)
    {
        anything = CastRay(ref record);
        if (!anything || record.hit.collider == null)
            return null;
        IUIObject control = ControlOn(record.hit.collider.gameObject);
        return control != null ? control.ResolveControl(ref record) : null;
    }

    static void Send(IUIObject to, POINTER_INFO record, PointerEventKind kind)
    {
        POINTER_INFO copy = new POINTER_INFO();
        copy.Copy(record);
        copy.kind = (int)kind;
        to.TakePointer(copy);
    }

    IUIObject TakeHoverAtPress(POINTER_INFO record, int row)
    {
        IUIObject hovered = null;
        if (row < 0)
        {
            hovered = rayHoverAtPress;
            rayHoverAtPress = null;
        }
        else if (row == 0 && record.source == (int)PointerSource.Mouse)
        {
            hovered = mouseHoverAtPress;
            mouseHoverAtPress = null;
        }
        // A control destroyed since it was hovered is not told anything.
        Object engineObject = hovered as Object;
        return (object)engineObject != null && engineObject == null ? null : hovered;
    }

    void MarkHit(int index)
    {
        if (index >= 0 && index < hitControlThisFrame.Length)
            hitControlThisFrame[index] = true;
    }

    protected void RoutePointer(ref POINTER_INFO record, int row)
    {
        bool anything;
        IUIObject hitControl;
        // A control being dragged takes the pointer's every frame through the drag tracking.
        IYqDraggable dragged = record.target as IYqDraggable;
        if (dragged != null && dragged.DragActive)
        {
            TrackDrag(record);
            if (record.target != null)
                MarkHit(record.index);
            return;
        }
        switch ((PointerEventKind)record.kind)
        {
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
                hitControl = HitTest(ref record, out anything);
                if (anything && hitControl == null)
                    RecordNonUiHit(record.index, row);
                if (hitControl != record.target)
                {
                    if (record.target != null)
                        Send(record.target, record,
                            record.kind == (int)PointerEventKind.Release ? PointerEventKind.ReleaseAway : PointerEventKind.Tap);
                    MarkHit(record.index);
                    if (!inputLocked)
                        record.target = hitControl;
                    if (hitControl != null && record.kind == (int)PointerEventKind.Release && !inputLocked)
                        hitControl.TakePointer(record);
                }
                else if (record.target != null)
                {
                    record.target.TakePointer(record);
                    MarkHit(record.index);
                }
                if (record.source == (int)PointerSource.Touch)
                    record.target = null;
                break;
            case PointerEventKind.Drag:
                anything = CastRay(ref record);
                if (anything && record.target == null)
                    RecordNonUiHit(record.index, row);
                if (record.target != null && !inputLocked)
                {
                    record.target.TakePointer(record);
                    // The record's target may have changed while it was told.
                    dragged = record.target as IYqDraggable;
                    if (dragged != null && dragged.Draggable && !record.stillTap && record.target.ControlEnabled)
                        BeginDrag(ref record);
                }
                break;
            case PointerEventKind.Unchanged:
            case PointerEventKind.Hover:
                hitControl = HitTest(ref record, out anything);
                if (anything && hitControl == null)
                {
                    RecordNonUiHit(record.index, row);
                    if (logNonControlHits && record.hit.collider != null)
                        WarnNonUiHit(record.hit.collider.gameObject);
                }
                if (hitControl != null)
                {
                    if (!record.down)
                    {
                        if (record.target != null && record.target != hitControl && !inputLocked)
                            Send(record.target, record, PointerEventKind.HoverExit);
                        if (!inputLocked)
                        {
                            record.target = hitControl;
                            record.kind = (int)PointerEventKind.Hover;
                            hitControl.TakePointer(record);
                        }
                    }
                    else if (record.target != null && !inputLocked)
                    {
                        record.target.TakePointer(record);
                    }
                }
                else if (record.target != null)
                {
                    if (!record.down)
                        record.kind = (int)PointerEventKind.HoverExit;
                    record.target.TakePointer(record);
                    if (!record.down)
                        record.target = null;
                }
                break;
            case PointerEventKind.Press:
                // A hover binding the reader dropped at the press is the record's binding here,
                // as it is for the further camera rows, whose records keep it.
                if (record.target == null)
                    record.target = TakeHoverAtPress(record, row);
                hitControl = HitTest(ref record, out anything);
                if (anything && hitControl == null)
                {
                    RecordNonUiHit(record.index, row);
                    if (logNonControlHits && record.hit.collider != null)
                        WarnNonUiHit(record.hit.collider.gameObject);
                }
                if (hitControl != null)
                {
                    if (record.target != null && record.target != hitControl && !inputLocked)
                        Send(record.target, record, PointerEventKind.HoverExit);
                    if (!inputLocked)
                    {
                        record.target = hitControl;
                    }
                    else if (record.target != null)
                    {
                        Send(record.target, record, PointerEventKind.ReleaseAway);
                        record.target = null;
                    }
                    if (record.target != null && !inputLocked)
                        record.target.TakePointer(record);
                    FocusAfterPress(ref record);
                }
                else
                {
                    if (!anything)
                        record.hit = default(RaycastHit);
                    // A hovered control hears that the press landed elsewhere, so it does not
                    // keep its hover look with nothing bound to it.
                    if (record.target != null)
                        Send(record.target, record, inputLocked ? PointerEventKind.ReleaseAway : PointerEventKind.HoverExit);
                    record.target = null;
                    FocusAfterPress(ref record);
                }
                break;
        }
        if (record.target != null)
            MarkHit(record.index);
    }

    protected void RecordNonUiHit(int slot, int row)
    {
        if (nonUiHitListeners == null)
            return;
        if (row < 0)
        {
            rayHitNonUi = true;
            return;
        }
        if (slot < 0 || slot >= pointerCapacity || hitControlThisFrame[slot] || nonUiRecorded[slot])
            return;
        nonUiRecorded[slot] = true;
        nonUiHits[nonUiHitCount++] = new NonUIHitInfo(slot, row);
    }

    protected void DispatchNonUiHits()
    {
        if (nonUiHitListeners == null)
            return;
        for (int i = 0; i < nonUiHitCount; ++i)
        {
            NonUIHitInfo entry = nonUiHits[i];
            nonUiRecorded[entry.pointerIndex] = false;
            if (!hitControlThisFrame[entry.pointerIndex] && entry.cameraIndex < pointers.Length)
                nonUiHitListeners(pointers[entry.cameraIndex][entry.pointerIndex]);
        }
        nonUiHitCount = 0;
        if (rayHitNonUi)
            nonUiHitListeners(rayPointer);
    }

    protected void WarnNonUiHit(GameObject hitObject)
    {
        Debug.LogWarning(SpriteKitNames.NonControlHitPrefix + hitObject.name + SpriteKitNames.NonControlHitSuffix);
    }

    // ---- Listeners, queries, lock and camera list ----

    public void AddPointerListener(PointerListenerDelegate d) { pointerListeners += d; }
    public void RemovePointerListener(PointerListenerDelegate d) { pointerListeners -= d; }
    public void AddRayListener(PointerListenerDelegate d) { rayListeners += d; }
    public void RemoveRayListener(PointerListenerDelegate d) { rayListeners -= d; }
    public void AddNonUiHitListener(PointerListenerDelegate d) { nonUiHitListeners += d; }
    public void RemoveNonUiHitListener(PointerListenerDelegate d) { nonUiHitListeners -= d; }
    public void SetNonUiHitListener(PointerListenerDelegate d) { nonUiHitListeners = d; }

    public bool DidPointerHitUi(int slot)
    {
        PollIfNeeded();
        if (slot == -1)
            return rayPointer.target != null;
        if (hitControlThisFrame == null || hitControlThisFrame.Length == 0)
            return false;
        return hitControlThisFrame[Mathf.Clamp(slot, 0, hitControlThisFrame.Length - 1)];
    }

    public bool DidAnyPointerHitUi()
    {
        PollIfNeeded();
        if (rayPointer.target != null)
            return true;
        if (hitControlThisFrame != null)
            for (int s = 0; s < hitControlThisFrame.Length; ++s)
                if (hitControlThisFrame[s])
                    return true;
        return false;
    }

    bool SlotIsActive(int slot)
    {
        for (int a = 0; a < activeCount; ++a)
            if (activePointers[a] == slot)
                return true;
        return false;
    }

    public bool GetPointer(int slot, int row, out POINTER_INFO pointer)
    {
        pointer = new POINTER_INFO();
        if (pointers.Length == 0 || row < 0 || row >= pointers.Length || slot < 0 || slot >= pointerCapacity
            || !SlotIsActive(slot))
            return false;
        pointer = pointers[row][slot];
        return true;
    }

    public bool GetPointerOnControl(IUIObject control, out POINTER_INFO pointer)
    {
        for (int a = 0; a < activeCount; ++a)
            for (int r = 0; r < pointers.Length; ++r)
                if (RowIsLive(r) && pointers[r][activePointers[a]].target == control)
                {
                    pointer = pointers[r][activePointers[a]];
                    return true;
                }
        if (HasRayPointer && rayPointer.target == control)
        {
            pointer = rayPointer;
            return true;
        }
        pointer = new POINTER_INFO();
        return false;
    }

    public void ReleaseControl(IUIObject control) { RetargetControl(control, null); }

    public void RetargetControl(IUIObject old, IUIObject replacement)
    {
        for (int a = 0; a < activeCount; ++a)
            for (int r = 0; r < pointers.Length; ++r)
                if (RowIsLive(r) && pointers[r][activePointers[a]].target == old)
                    pointers[r][activePointers[a]].target = replacement;
        if (HasRayPointer && rayPointer.target == old)
            rayPointer.target = replacement;
        if (old != null && replacement != null && focus == old)
            focus = replacement;
    }

    public void ReleasePointer(int slot)
    {
        if (slot < 0 || slot >= pointerCapacity)
            return;
        for (int r = 0; r < pointers.Length; ++r)
        {
            if (!RowIsLive(r) || pointers[r][slot].target == null)
                continue;
            POINTER_INFO copy = pointers[r][slot];
            copy.down = false;
            copy.kind = (int)PointerEventKind.ReleaseAway;
            IUIObject target = pointers[r][slot].target;
            pointers[r][slot].target = null;
            target.TakePointer(copy);
        }
    }

    public void ReleaseActivePointer(int slot)
    {
        if (SlotIsActive(slot))
            ReleasePointer(slot);
    }

    public void LockInput()
    {
        inputLocked = true;
        ++lockCount;
    }

    public void UnlockInput()
    {
        --lockCount;
        if (lockCount <= 0)
        {
            lockCount = 0;
            inputLocked = false;
        }
    }

    public void AddCamera(Camera camera, int layerMask, float rayDepth, int position)
    {
        InputCameraEntry entry = new InputCameraEntry();
        entry.camera = camera;
        entry.layerMask = layerMask;
        entry.rayReach = rayDepth;
        List<InputCameraEntry> list = new List<InputCameraEntry>(cameras);
        list.Insert(Mathf.Clamp(position, 0, list.Count), entry);
        SetCameraList(list.ToArray());
    }

    public void RemoveCamera(int position)
    {
        if (cameras.Length <= 1)
        {
            // The router always keeps one input camera.
            Debug.LogError(SpriteKitNames.LastCameraError, this);
            return;
        }
        List<InputCameraEntry> list = new List<InputCameraEntry>(cameras);
        list.RemoveAt(Mathf.Clamp(position, 0, list.Count - 1));
        SetCameraList(list.ToArray());
    }

    public void ReplaceCamera(int position, Camera camera)
    {
        if (cameras.Length == 0)
            return;
        InputCameraEntry[] list = (InputCameraEntry[])cameras.Clone();
        int at = Mathf.Clamp(position, 0, list.Length - 1);
        InputCameraEntry entry = new InputCameraEntry();
        entry.camera = camera;
        entry.layerMask = list[at].layerMask;
        entry.rayReach = list[at].rayReach;
        list[at] = entry;
        SetCameraList(list);
    }

    // A new camera list takes effect at once, or after the running dispatch.
    void SetCameraList(InputCameraEntry[] list)
    {
        cameras = list;
        if (dispatching)
            tablesStale = true;
        else
            Start();
    }

    public virtual void OnLevelWasLoaded(int level)
    {
        Camera main = Camera.main;
        for (int r = 0; r < cameras.Length; ++r)
        {
            if (cameras[r] == null)
                cameras[r] = new InputCameraEntry();
            if (cameras[r].camera == null)
                cameras[r].camera = main;
        }
        if (rayCamera == null)
            rayCamera = main;
        if (focus == null)
            SetFocus(null);
        inputLocked = false;
        lockCount = 0;
        if (allocated)
            Start();
    }
}
