using OrvelEngine;

// The sprite control's operations beyond its own data: sprite operations passed on to the label and
// the layers, copying from other controls and sprites, the outer bounds, the per-state queries and
// the drag members, which forward to the drag assistant.
public abstract partial class UISpriteControl
{
    // ---- Sprite operations passed on ----

    public override void TrimTop(float f)
    {
        base.TrimTop(f);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].TrimTop(f);
    }

    public override void TrimBottom(float f)
    {
        base.TrimBottom(f);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].TrimBottom(f);
    }

    public override void TrimLeft(float f)
    {
        base.TrimLeft(f);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].TrimLeft(f);
    }

    public override void TrimRight(float f)
    {
        base.TrimRight(f);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].TrimRight(f);
    }

    public override void Untrim()
    {
        base.Untrim();
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].Untrim();
    }

    public override void Unclip()
    {
        if (clippingDisabled)
            return;
        base.Unclip();
        if (label != null)
            label.Unclip();
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].Unclip();
        FitCollider();
    }

    public override bool Clipped
    {
        get { return clipped; }
        set
        {
            if (clippingDisabled)
                return;
            base.Clipped = value;
            if (label != null)
                label.Clipped = value;
            for (int s = 0; s < LayerStates; ++s)
                for (int i = 0; i < LayerCount(s); ++i)
                    stateLayers[s][i].Clipped = value;
            FitCollider();
        }
    }

    public override void SetClippingRect(Rect3D r)
    {
        if (clippingDisabled)
            return;
        base.SetClippingRect(r);
        if (label != null)
            label.SetClippingRect(r);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].SetClippingRect(r);
        FitCollider();
    }

    public override Rect3D ClippingRect { get { return clipRectWorld; } }

    public override void Hide(bool hide)
    {
        if (!started)
            Start();
        BoxCollider box = OwnBox;
        // The size before the first hide is kept: hiding twice does not overwrite it, and showing
        // a shown control restores nothing.
        if (!hidden && hide)
        {
            if (box != null && Application.isPlaying)
            {
                hiddenColliderSize = box.size;
                box.size = Vector3.zero;
            }
        }
        else if (hidden && !hide)
        {
            if (box != null)
                box.size = hiddenColliderSize;
        }
        base.Hide(hide);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
                stateLayers[s][i].Hide(hide);
        if (label != null)
            label.Hide(hide);
        if (!hide)
            FitCollider();
    }

    // Layer arrays may be missing, and so may entries a button reported at its start.
    int LayerStates { get { return stateLayers != null ? stateLayers.Length : 0; } }

    int LayerCount(int state)
    {
        SpriteRoot[] layers = stateLayers[state];
        if (layers == null)
            return 0;
        for (int i = 0; i < layers.Length; ++i)
            if (layers[i] == null)
                return i;
        return layers.Length;
    }

    // ---- Copying ----

    public override void Copy(SpriteRoot s) { CopySelected(s, ControlCopyFlags.All); }

    // Through the interface any control may be offered; only a sprite control is copied.
    void IStatefulControl.Copy(IUIObject source)
    {
        UISpriteControl control = source as UISpriteControl;
        if (control != null)
            Copy((SpriteRoot)control);
    }

    void IStatefulControl.CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        UISpriteControl control = source as UISpriteControl;
        if (control != null)
            CopySelected((SpriteRoot)control, flags);
    }

    // The one control kind that clones its transition sets instead of copying into its own.
    protected virtual bool ClonesTransitionSets { get { return false; } }

    public virtual void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        bool playing = Application.isPlaying;
        UISpriteControl control = source as UISpriteControl;
        if ((flags & ControlCopyFlags.Appearance) != 0)
        {
            if (playing && source.Started)
                base.Copy(source);
            else
                CopyStateList(source as StateSpriteBase);
            if (control == null)
            {
                if (sizeFollowsFrame || matchScreenPixels)
                    RecomputeSize();
                else
                    SetSize(source.width, source.height);
                RecomputeTexelMapping();
                return;
            }
        }
        if (control == null)
            return;

        if ((flags & ControlCopyFlags.Transitions) != 0)
            StateTransitionSets = ControlSupport.CopyTransitionSets(control.StateTransitionSets, StateTransitionSets,
                control.ClonesTransitionSets || !playing);

        if ((flags & ControlCopyFlags.Label) != 0)
        {
            if (label == null && control.label != null)
                label = ControlSupport.CloneLabel(this, control.label);
            if (label != null && control.label != null)
                label.Copy(control.label);
            labelText = control.labelText;
            labelDepthOffset = control.labelDepthOffset;
            labelInCollider = control.labelInCollider;
        }

        if ((flags & ControlCopyFlags.Data) != 0)
            userData = control.userData;

        if ((flags & ControlCopyFlags.Appearance) != 0)
            CopyCollider(control, playing);

        if ((flags & ControlCopyFlags.DragDrop) != 0)
        {
            draggable = control.draggable;
            dragDepth = control.dragDepth;
            returnEasing = control.returnEasing;
            returnDuration = control.returnDuration;
        }

        if ((flags & ControlCopyFlags.Settings) != 0)
            releasePointersOnDisable = control.releasePointersOnDisable;

        if ((flags & ControlCopyFlags.Invocation) != 0)
        {
            inputHandler = control.inputHandler;
            changeHandler = control.changeHandler;
        }

        if ((flags & (ControlCopyFlags.State | ControlCopyFlags.Appearance)) != 0)
        {
            Holder = control.holder;
            if (playing)
            {
                ControlEnabled = control.controlEnabled;
                Hide(control.IsHidden);
                RestartStateAnimation(control);
            }
        }
    }

    void CopyStateList(StateSpriteBase source)
    {
        if (ReferenceEquals(source, null) || source.States == null)
            return;
        TextureSequence[] theirs = source.States;
        TextureSequence[] mine = new TextureSequence[theirs.Length];
        for (int i = 0; i < theirs.Length; ++i)
        {
            mine[i] = new TextureSequence();
            if (theirs[i] != null)
                mine[i].Copy(theirs[i]);
        }
        States = mine;
    }

    void CopyCollider(UISpriteControl source, bool playing)
    {
        Collider theirs = source.GetComponent<Collider>();
        Collider mine = GetComponent<Collider>();
        if (theirs != null)
        {
            if (mine == null)
            {
                mine = (Collider)gameObject.AddComponent(theirs.GetType());
                keepOwnCollider = source.keepOwnCollider;
            }
            ControlSupport.CopyShape(theirs, mine);
            return;
        }
        if (!playing)
            return;
        Vector3 center = source.GetCenterPoint();
        if (mine == null)
        {
            if (width != 0f && height != 0f && !float.IsNaN(width) && !float.IsNaN(height))
            {
                BoxCollider box = gameObject.AddComponent<BoxCollider>();
                box.size = new Vector3(source.width, source.height, ColliderDepth);
                box.center = center;
                box.isTrigger = true;
            }
            return;
        }
        BoxCollider ownBox = mine as BoxCollider;
        SphereCollider sphere = mine as SphereCollider;
        if (ownBox != null)
        {
            ownBox.size = new Vector3(source.width, source.height, ColliderDepth);
            ownBox.center = center;
        }
        else if (sphere != null)
        {
            sphere.radius = Mathf.Max(source.width, source.height);
            sphere.center = center;
        }
    }

    void RestartStateAnimation(UISpriteControl source)
    {
        if (curAnim != null && curAnim.index == -1)
        {
            if (source.curAnim != null)
                curAnim = source.curAnim.Clone();
            PlayAnimation(curAnim);
        }
        int state = curAnim != null ? curAnim.index : 0;
        if (animations != null && state >= 0 && state < animations.Length)
            PlayAnimationIndex(state);
    }

    // ---- Outer bounds ----

    public void ComputeOuterBounds()
    {
        if (deleted)
            return;
        if (!started)
            Start();
        Vector3 tl = FirstCorner;
        Vector3 br = SecondCorner;
        outerTopLeft = new Vector2(tl.x, tl.y);
        outerBottomRight = new Vector2(br.x, br.y);
        if (label != null)
            Enclose(label.transform, label.FirstCorner, label.SecondCorner);
        for (int s = 0; s < LayerStates; ++s)
            for (int i = 0; i < LayerCount(s); ++i)
            {
                SpriteRoot layer = stateLayers[s][i];
                if (!layer.IsHidden && layer.gameObject.activeInHierarchy)
                    Enclose(layer.transform, layer.FirstCorner, layer.SecondCorner);
            }
    }

    void Enclose(Transform from, Vector3 first, Vector3 second)
    {
        Vector3 a = transform.InverseTransformPoint(from.TransformPoint(first));
        Vector3 b = transform.InverseTransformPoint(from.TransformPoint(second));
        outerTopLeft.x = Mathf.Min(outerTopLeft.x, a.x);
        outerTopLeft.y = Mathf.Max(outerTopLeft.y, a.y);
        outerBottomRight.x = Mathf.Max(outerBottomRight.x, b.x);
        outerBottomRight.y = Mathf.Min(outerBottomRight.y, b.y);
    }

    public Vector2 OuterTopLeft { get { return outerTopLeft; } }
    public Vector2 OuterBottomRight { get { return outerBottomRight; } }

    // ---- State queries ----

    public virtual string[] StateNames()
    {
        TextureSequence[] states = States ?? new TextureSequence[0];
        string[] names = new string[states.Length];
        for (int i = 0; i < states.Length; ++i)
            names[i] = states[i] != null ? states[i].name : null;
        return names;
    }

    public virtual YqTransitionSet GetStateTransitions(int state) { return null; }
    public abstract YqTransitionSet[] StateTransitionSets { get; set; }
    public virtual string GetStateText(int state) { return null; }
    public virtual void SetStateText(int state, string text) { }

    public virtual ControlStateInfo GetStateInfo(int state)
    {
        ControlStateInfo info = new ControlStateInfo();
        info.frameInfo = States[state];
        info.transitions = GetStateTransitions(state);
        info.stateLabel = GetStateText(state);
        return info;
    }

    // A state's label text becomes the control's text; the keep marker, and a state without a
    // text (null), leave the label as it is.
    public void ApplyStateText(int state)
    {
        string text = GetStateText(state);
        if (ControlSupport.StateTextApplies(text, label != null))
            Text = text;
    }

    // Editing-tool hooks: nothing here draws.
    public virtual object InspectorStateHeader(int state, bool inInspector) { return null; }
    public virtual object InspectorStateFooter(int state) { return null; }
    public virtual void InspectorStatePicker(int state, object aid) { }

    public override void CheckEditorChanges()
    {
        if (Application.isPlaying)
            return;
        if (screenSize.x == 0f || screenSize.y == 0f)
            Start();
        if (snapshot == null)
        {
            snapshot = new UIControlSnapshot();
            snapshot.Capture(this);
        }
        if (!snapshot.DidChange(this))
            return;
        Init();
        snapshot.Capture(this);
    }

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
    public void BuiltInFollowPointer(POINTER_INFO pointer) { dragHelper.BuiltInFollowPointer(pointer); }
    public void SetFollowPointerHandler(FollowPointerDelegate handler) { dragHelper.SetFollowPointerHandler(handler); }
    public bool ReturnOnCancel { get { return dragHelper.ReturnOnCancel; } set { dragHelper.ReturnOnCancel = value; } }
    public void ClearDragCancelled() { dragHelper.ClearDragCancelled(); }
    public void ReturnToStart() { dragHelper.ReturnToStart(); }
}
