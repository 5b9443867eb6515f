using OrvelEngine;

// The base of the GUI controls that are not sprites: object buttons and list-entry groups whose
// look comes from ordinary meshes and child objects. It gives them the router's contract and the
// drag settings of the sprite controls, a label drawn by a child text sprite, a box collider that
// can grow over the label, per-state queries and copying between 3-D controls. It has no camera,
// clipping, trimming, hiding or layers of its own; derived controls supply the state names and the
// transition sets.
public abstract class UIControl3D : MonoBehaviour, IYqDraggable, IStatefulControl, IUIObject, ISpriteTextOwner
{
    protected UIControl3DSnapshot snapshot;
    public string labelText;
    public SpriteText label;
    protected object userData;
    protected IUIObject holder;
    protected ControlInputDelegate inputHandler;
    protected ControlChangedDelegate changeHandler;
    protected YqDragAssist dragHelper;
    public float labelDepthOffset = -0.1f;
    public bool labelInCollider;
    public int labelAnchor = 4;
    public int labelAlignment = 1;
    // Set by Delete: derived controls ignore pointer records from then on.
    protected bool deleted;
    public bool releasePointersOnDisable;
    protected bool keepOwnCollider;
    public bool controlEnabled = true;
    public bool draggable;
    public LayerMask dropLayerMask = -1;
    public float dragDepth = float.NaN;
    public int returnEasing = -1;
    public float returnDuration = -1f;

    protected UIControl3D()
    {
        dragHelper = new YqDragAssist();
    }

    public virtual void Awake()
    {
        if (GetComponent<Collider>() != null)
            keepOwnCollider = true;
        if (dragHelper == null)
            dragHelper = new YqDragAssist();
        dragHelper.host = this;
    }

    public virtual void Start()
    {
        if (label != null)
            label.parentControl = this;
        if (Application.isPlaying)
            YqDragAssist.FillUnsetSettings(ref dragDepth, ref returnEasing, ref returnDuration);
    }

    // ---- Label ----

    public virtual string Text
    {
        get { return labelText; }
        set { SetLabelText(value); }
    }

    // The label's text, the label made for the first text that needs one.
    protected void SetLabelText(string value)
    {
        labelText = value;
        if (label == null)
        {
            if (string.IsNullOrEmpty(value) || !ControlSupport.CanMakeLabel())
                return;
            label = ControlSupport.MakeLabel(this, labelDepthOffset, labelAnchor, labelAlignment);
            label.Start();
        }
        label.Text = value ?? string.Empty;
        labelText = label.Text;
        if (labelInCollider)
            FitCollider();
    }

    // A control with per-state transitions: a label made for this text joins every transition
    // as a subject, like the one it started with.
    protected void SetTextWithTransitions(string value, YqTransitionSet[] transitions)
    {
        bool hadLabel = label != null;
        SetLabelText(value);
        if (!hadLabel && label != null && Application.isPlaying)
            RadioStates.AddSubjectToAll(transitions, label.gameObject);
    }

    public bool LabelInCollider
    {
        get { return labelInCollider; }
        set
        {
            labelInCollider = value;
            FitCollider();
        }
    }

    // ---- Collider ----

    // The box only grows: with no quad to start from, the current box is the start.
    public virtual void FitCollider()
    {
        if (keepOwnCollider)
            return;
        BoxCollider box = GetComponent<Collider>() as BoxCollider;
        if (box == null)
            return;
        if (labelInCollider && label != null)
        {
            Vector3 half = box.size * 0.5f;
            Vector3 low = box.center - half;
            Vector3 high = box.center + half;
            Vector3 tl = transform.InverseTransformPoint(label.transform.TransformPoint(label.TopLeft));
            Vector3 br = transform.InverseTransformPoint(label.transform.TransformPoint(label.BottomRight));
            low = Vector3.Min(low, Vector3.Min(tl, br));
            high = Vector3.Max(high, Vector3.Max(tl, br));
            box.size = high - low;
            box.center = low + (high - low) * 0.5f;
        }
        box.isTrigger = true;
    }

    public virtual void CreateCollider()
    {
        if (keepOwnCollider || ControlSupport.BoxColliderOf(gameObject) == null)
            return;
        FitCollider();
    }

    // ---- Pointer ----

    public virtual void ProcessInput(ref POINTER_INFO pointer) { PassToHolder(ref pointer); }

    protected void PassToHolder(ref POINTER_INFO pointer) { ControlSupport.PassToHolder(holder, ref pointer); }

    // A button's first steps with a record: a deleted control drops it; a disabled one, before or
    // after its input handlers have seen it, only hands it to its host. True where the control
    // goes on to handle the record itself.
    protected bool RunInputHandlers(ref POINTER_INFO pointer)
    {
        if (deleted)
            return false;
        if (controlEnabled)
        {
            if (inputHandler != null)
                inputHandler(ref pointer);
            if (controlEnabled)
                return true;
        }
        PassToHolder(ref pointer);
        return false;
    }

    public virtual void TakePointer(POINTER_INFO pointer)
    {
        POINTER_INFO own = pointer;
        ProcessInput(ref own);
    }

    public IUIObject ResolveControl(ref POINTER_INFO pointer) { return this; }
    public virtual bool TakesKeyFocus { get { return false; } }

    public virtual void SetInputHandler(ControlInputDelegate handler) { inputHandler = handler; }
    public virtual void AddInputHandler(ControlInputDelegate handler) { inputHandler += handler; }
    public virtual void RemoveInputHandler(ControlInputDelegate handler) { inputHandler -= handler; }
    public virtual void SetChangeHandler(ControlChangedDelegate handler) { changeHandler = handler; }
    public virtual void AddChangeHandler(ControlChangedDelegate handler) { changeHandler += handler; }
    public virtual void RemoveChangeHandler(ControlChangedDelegate handler) { changeHandler -= handler; }

    // ---- Host, flags ----

    public virtual IUIObject Holder
    {
        get { return holder; }
        set { holder = ControlSupport.ChangeHolder(holder, value, null, label); }
    }

    public bool AcceptHost(IUIObject candidate) { return ControlSupport.AcceptHost(this, candidate); }

    public virtual bool ReleasePointersOnDisable
    {
        get { return releasePointersOnDisable; }
        set { releasePointersOnDisable = value; }
    }

    public virtual bool ControlEnabled
    {
        get { return controlEnabled; }
        set { controlEnabled = value; }
    }

    public virtual void Delete() { deleted = true; }

    public virtual void OnEnable() { }

    public virtual void OnDisable()
    {
        ControlSupport.StopOnDisable(this, releasePointersOnDisable);
    }

    // ---- Copying ----

    // The one 3-D control kind that clones its transition sets.
    protected virtual bool ClonesTransitionSets { get { return false; } }

    public virtual void Copy(IUIObject source) { CopySelected(source, ControlCopyFlags.All); }

    public virtual void CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        UIControl3D control = source as UIControl3D;
        if (control == null)
            return;
        if ((flags & ControlCopyFlags.Transitions) != 0)
        {
            bool clone = control.ClonesTransitionSets;
            if (!clone || control.StateTransitionSets != null)
                StateTransitionSets = ControlSupport.CopyTransitionSets(control.StateTransitionSets, StateTransitionSets, clone);
        }
        if ((flags & ControlCopyFlags.Label) != 0)
        {
            if (label == null && control.label != null)
                label = ControlSupport.CloneLabel(this, control.label);
            Text = control.Text;
        }
        if ((flags & ControlCopyFlags.Appearance) != 0)
            ControlSupport.CopyShape(control.GetComponent<Collider>(), GetComponent<Collider>());
        if ((flags & ControlCopyFlags.Invocation) != 0)
        {
            inputHandler = control.inputHandler;
            changeHandler = control.changeHandler;
        }
        if ((flags & ControlCopyFlags.State) != 0)
        {
            Holder = control.holder;
            if (Application.isPlaying)
                ControlEnabled = control.controlEnabled;
        }
    }

    // ---- State queries ----

    public virtual ControlStateInfo GetStateInfo(int state)
    {
        ControlStateInfo info = new ControlStateInfo();
        info.transitions = GetStateTransitions(state);
        info.stateLabel = GetStateText(state);
        return info;
    }

    public virtual void SetStateText(int state, string text) { }
    public virtual string GetStateText(int state) { return null; }
    public abstract YqTransitionSet[] StateTransitionSets { get; set; }
    public abstract YqTransitionSet GetStateTransitions(int state);
    public virtual string[] StateNames() { return StateNameList(); }
    public abstract string[] StateNameList();

    public void ApplyStateText(int state)
    {
        string text = GetStateText(state);
        if (ControlSupport.StateTextApplies(text, label != null))
            Text = text;
    }

    public virtual object InspectorStateHeader(int state, bool inInspector) { return null; }
    public virtual object InspectorStateFooter(int state) { return null; }
    public virtual void InspectorStatePicker(int state, object aid) { }

    public virtual void EditorRefresh() { CheckEditorChanges(); }

    public virtual void CheckEditorChanges()
    {
        if (Application.isPlaying)
            return;
        if (snapshot == null)
        {
            snapshot = new UIControl3DSnapshot();
            snapshot.Capture(this);
        }
        snapshot.Validate();
        if (snapshot.DidChange(this))
            snapshot.Capture(this);
    }

    // ---- The label's owner ----

    public bool LabelFollowsHidden { get { return false; } }
    public bool IsHidden { get { return false; } }
    public bool ColliderFitsContent { get { return labelInCollider; } }
    public void UpdateCollider() { FitCollider(); }
    public void UpdateExtents() { }

    // ---- Drag members ----

    public object Data { get { return userData; } set { userData = value; } }
    public bool Draggable { get { return draggable; } set { draggable = value; } }
    public LayerMask DropLayerMask { get { return dropLayerMask; } set { dropLayerMask = value; } }
    public bool DragActive { get { return dragHelper.DragActive; } set { dragHelper.DragActive = value; } }
    public GameObject DropCandidate { get { return dragHelper.DropCandidate; } set { dragHelper.DropCandidate = value; } }
    public bool DropAccepted { get { return dragHelper.DropAccepted; } set { dragHelper.DropAccepted = value; } }

    public float DragDepth
    {
        get { return dragDepth; }
        set
        {
            dragDepth = value;
            dragHelper.FollowPointerIfDragged();
        }
    }

    public int ReturnEasing { get { return returnEasing; } set { returnEasing = value; } }
    public float ReturnDuration { get { return returnDuration; } set { returnDuration = value; } }
    public void FollowPointer(POINTER_INFO pointer) { dragHelper.FollowPointer(pointer); }
    public void AbortDrag() { dragHelper.AbortDrag(); }
    public void RaiseDragDrop(YqDragDropParams parms) { dragHelper.RaiseDragDrop(parms); }
    public void AddDragDropHandler(DragDropDelegate handler) { dragHelper.AddDragDropHandler(handler); }
    public void RemoveDragDropHandler(DragDropDelegate handler) { dragHelper.RemoveDragDropHandler(handler); }
    public void SetDragDropHandler(DragDropDelegate handler) { dragHelper.SetDragDropHandler(handler); }
    public void SetDropRelayHandler(DropRelayDelegate handler) { dragHelper.SetDropRelayHandler(handler); }
    public void AddDropRelayHandler(DropRelayDelegate handler) { dragHelper.AddDropRelayHandler(handler); }
    public void RemoveDropRelayHandler(DropRelayDelegate handler) { dragHelper.RemoveDropRelayHandler(handler); }
    public DropRelayDelegate GetDropRelayHandler() { return dragHelper.GetDropRelayHandler(); }
}
