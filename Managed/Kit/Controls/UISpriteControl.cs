using OrvelEngine;

// The base of every GUI control that draws itself as a state sprite (buttons, toggles, fill bars,
// the text field). Beside the sprite it keeps what every such control shares: a text label drawn
// by a child text sprite, a trigger box fitted to the quad (and the label) so that the router's
// ray casts hit the control where it is drawn, per-state layer sprites that follow the control's
// hide, clip and trim, its host, its input and change handlers, and its drag settings, which its
// drag assistant reads.
//
// The base holds no state machine: a derived control defines its states and its pointer handling,
// calls the input handlers with every record it processes while enabled and the change handlers
// when it is activated, and calls ProcessInput of the base where its host is to see the record.
// This file holds the data, label, collider, handlers, host and life cycle; the sprite operations,
// copying, bounds, state queries and drag members are in UISpriteControlOperations.cs.
public abstract partial class UISpriteControl : StateSpriteBase, IYqDraggable, IStatefulControl, IUIObject, ISpriteTextOwner
{
    public string labelText;
    public SpriteText label;
    protected object userData;
    // Per state, sprites drawn with the control; every operation of the control reaches all of
    // them, whatever the current state.
    protected SpriteRoot[][] stateLayers;
    protected IUIObject holder;
    protected ControlInputDelegate inputHandler;
    protected ControlChangedDelegate changeHandler;
    protected YqDragAssist dragHelper;
    protected bool cameraWasUnset;
    public float labelDepthOffset = -0.1f;
    public bool labelInCollider = true;
    public int labelAnchor = 4;
    public int labelAlignment = 1;
    public bool releasePointersOnDisable;
    // The object brought its own collider: it is never created, fitted or replaced here.
    protected bool keepOwnCollider;
    protected Vector3 hiddenColliderSize;
    protected Vector2 outerTopLeft;
    protected Vector2 outerBottomRight;
    public bool controlEnabled = true;
    public bool draggable;
    public LayerMask dropLayerMask = -1;
    // Unset drag settings (NaN, -1) take the router's defaults at Start.
    public float dragDepth = float.NaN;
    public int returnEasing = -1;
    public float returnDuration = -1f;
    protected UIControlSnapshot snapshot;

    // A box this thin stands for a flat control in the physics scene.
    public const float ColliderDepth = 0.001f;

    protected UISpriteControl()
    {
        dragHelper = new YqDragAssist();
    }

    public override void Awake()
    {
        base.Awake();
        if (dragHelper == null)
            dragHelper = new YqDragAssist();
        dragHelper.host = this;
        if (GetComponent<Collider>() != null)
            keepOwnCollider = true;
        Init();
        AnimDoneDelegate += FitAfterAnimation;
    }

    void FitAfterAnimation(SpriteBase sprite) { FitCollider(); }

    public override void Init()
    {
        cameraWasUnset = renderCamera == null;
        base.Init();
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (UIManager.Exists)
        {
            Camera first = UIManager.instance.FirstInputCamera;
            if (cameraWasUnset && first != null)
                SetCameraTo(first);
        }
        if (Application.isPlaying)
            YqDragAssist.FillUnsetSettings(ref dragDepth, ref returnEasing, ref returnDuration);
        if (label != null)
        {
            label.Persistent = keepAcrossScenes;
            label.parentControl = this;
        }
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
            label.Persistent = keepAcrossScenes;
            if (renderCamera != null)
                label.renderCamera = renderCamera;
            label.Start();
            label.SetCameraTo(renderCamera);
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

    protected BoxCollider OwnBox { get { return GetComponent<Collider>() as BoxCollider; } }

    public virtual void FitCollider()
    {
        if (deleted || geometry == null || hidden || keepOwnCollider)
            return;
        BoxCollider box = OwnBox;
        if (box == null)
            return;
        // Vertex 1 is the quad's low corner, vertex 3 its high one.
        Vector3 low = geometry.vertices[1];
        Vector3 high = geometry.vertices[3];
        if (labelInCollider && label != null)
        {
            Vector3 tl = transform.InverseTransformPoint(label.transform.TransformPoint(label.TopLeft));
            Vector3 br = transform.InverseTransformPoint(label.transform.TransformPoint(label.BottomRight));
            if (br.x - tl.x > 0f && tl.y - br.y > 0f)
            {
                low.x = Mathf.Min(low.x, tl.x);
                low.y = Mathf.Min(low.y, br.y);
                high.x = Mathf.Max(high.x, br.x);
                high.y = Mathf.Max(high.y, tl.y);
            }
        }
        Vector3 size = high - low;
        Vector3 center = low + size * 0.5f;
        // A flat quad would give a box without depth, which rays can pass.
        if (size.z < ColliderDepth)
            size.z = ColliderDepth;
        box.size = size;
        box.center = center;
        box.isTrigger = true;
    }

    public virtual void CreateCollider()
    {
        if (keepOwnCollider || !Application.isPlaying || !started)
            return;
        // A control asked again (every started button has its box) fits the box it has.
        BoxCollider box = ControlSupport.BoxColliderOf(gameObject);
        if (box == null)
            return;
        box.isTrigger = true;
        if (hidden)
        {
            box.size = Vector3.zero;
            return;
        }
        FitCollider();
    }

    // ---- Camera ----

    public override void SetCameraTo(Camera cam)
    {
        base.SetCameraTo(cam);
        if (label != null)
            label.SetCameraTo(cam);
        if (matchScreenPixels)
            FitCollider();
    }

    public override Camera RenderCamera
    {
        get { return renderCamera; }
        set
        {
            base.RenderCamera = value;
            if (label != null)
                label.RenderCamera = value;
        }
    }

    // ---- Pointer ----

    // The base hands the record on to the host, marked as coming from a child.
    public virtual void ProcessInput(ref POINTER_INFO pointer) { PassToHolder(ref pointer); }

    protected void PassToHolder(ref POINTER_INFO pointer) { ControlSupport.PassToHolder(holder, ref pointer); }

    // A button's first steps with a record: a deleted control drops it; a disabled or hidden one, before or
    // after its input handlers have seen it, only hands it to its host. True where the control
    // goes on to handle the record itself.
    protected bool RunInputHandlers(ref POINTER_INFO pointer)
    {
        if (deleted)
            return false;
        if (controlEnabled && !hidden)
        {
            if (inputHandler != null)
                inputHandler(ref pointer);
            if (controlEnabled && !hidden)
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
        set { holder = ControlSupport.ChangeHolder(holder, value, stateLayers, label); }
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

    // ---- Life cycle ----

    public override void OnEnable()
    {
        base.OnEnable();
        // The sprite's enable step shows a batched quad again; a hidden control keeps it hidden.
        if (batched && geometry != null && hidden)
            geometry.Hide(true);
    }

    public override void OnDisable()
    {
        base.OnDisable();
        ControlSupport.StopOnDisable(this, releasePointersOnDisable);
    }

    // ---- The label's owner ----

    public bool LabelFollowsHidden { get { return true; } }
    public bool ColliderFitsContent { get { return labelInCollider; } }
    public void UpdateCollider() { FitCollider(); }
    public void UpdateExtents() { ComputeOuterBounds(); }
}
