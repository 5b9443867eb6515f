using OrvelEngine;

// A bar with a draggable thumb for choosing a fraction from 0 to 1. The bar is cut like the fill
// bar's (the filled part left of the thumb, a child sprite for the empty part right of it, layers
// following both cuts); the thumb is a child push button that moves itself while dragged and
// reports back. A press on the bar jumps the value to the pressed point and hands the pointer to
// the thumb. Each change of value calls a method by name on a script and the change handlers.
public class UIValueSlider : UISpriteControl
{
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public StateSpriteAlt emptyPartSprite;
    public UISliderThumb knob;
    public TextureSequence[] stateAnimations =
    {
        new TextureSequence(SpriteKitNames.StateFilled), new TextureSequence(SpriteKitNames.StateEmpty),
        new TextureSequence(SpriteKitNames.StateKnobNormal), new TextureSequence(SpriteKitNames.StateKnobOver),
        new TextureSequence(SpriteKitNames.StateKnobActive)
    };
    // Entries 2 to 4 become the thumb's normal, over and pressed transitions.
    public YqTransitionSet[] stateTransitions = KnobTransitions();
    public SpriteRoot[] fillLayerSprites = new SpriteRoot[0];
    public SpriteRoot[] emptyLayerSprites = new SpriteRoot[0];
    public SpriteRoot[] knobLayerSprites = new SpriteRoot[0];
    protected int[] fillLayerStateIndex;
    protected int[] emptyLayerStateIndex;
    public float value;
    public float initialValue;
    // Distance between each end of the bar and the thumb's travel, in local units.
    public float knobEndInset;
    public Vector3 knobSpriteOffset = new Vector3(0f, 0f, -0.1f);
    public Vector2 knobDimensions;
    public Vector2 knobColliderScale = new Vector2(1f, 1f);
    public float fillStart;
    public float fillRange;

    static YqTransitionSet[] KnobTransitions()
    {
        YqTransitionSet[] button = ButtonStates.NewTransitionTable();
        return new YqTransitionSet[] { null, null, button[0], button[1], button[2] };
    }

    public float Value
    {
        get { return value; }
        set
        {
            float v = BarParts.Fraction(value);
            if (v == this.value)
                return;
            this.value = v;
            if (knob == null)
                return;
            ApplyFillCut(fillStart + this.value * fillRange);
            knob.SetValue(this.value);
            Changed();
        }
    }

    public UISliderThumb Knob { get { return knob; } }

    // The thumb's report while it is dragged: the value as it gives it, the bar cut, no move.
    public void SetValueFromKnob(UISliderThumb thumb, float v)
    {
        value = float.IsNaN(v) ? 0f : v;
        ApplyFillCut(fillStart + value * fillRange);
        Changed();
    }

    void Changed()
    {
        if (invokeTarget != null)
            invokeTarget.Invoke(invokeMethod, 0f);
        if (changeHandler != null)
            changeHandler(this);
    }

    void ApplyFillCut(float f) { BarParts.Cut(this, emptyPartSprite, fillLayerSprites, emptyLayerSprites, f); }

    // The thumb's value-0 point in the slider's space, by the bar's anchor.
    public Vector3 GetKnobStartPosition()
    {
        float w = width, h = height, m = knobEndInset;
        float x, y;
        switch ((int)anchor)
        {
            case 0: x = m; y = -0.5f * h; break;
            case 1: x = -0.5f * w + m; y = -0.5f * h; break;
            case 2: x = -w + m; y = -0.5f * h; break;
            case 3: x = m; y = 0f; break;
            case 4: x = -0.5f * w + m; y = 0f; break;
            case 5: x = -w + m; y = 0f; break;
            case 6: x = m; y = 0.5f * h; break;
            case 7: x = -0.5f * w + m; y = 0.5f * h; break;
            case 8: x = -w + m; y = 0.5f * h; break;
            case 9: x = -0.5f * w + m; y = 0f; break;
            default: x = 0f; y = 0f; break;
        }
        return new Vector3(x, y, 0f);
    }

    // The thumb's travel: the width less both insets, none when the insets meet or pass.
    public float TravelFor(float w)
    {
        float travel = w - 2f * knobEndInset;
        return travel > 0f ? travel : 0f;
    }

    // Where the fill starts, as a fraction of the width: within 0..0.5, the middle for a bar
    // without width (no fraction of nothing).
    public float FillStartFor(float w)
    {
        if (!(w > 0f) || float.IsInfinity(w))
            return 0.5f;
        return Mathf.Clamp(knobEndInset / w, 0f, 0.5f);
    }

    public override TextureSequence[] States
    {
        get { return stateAnimations; }
        set { stateAnimations = value; }
    }

    public override YqTransitionSet GetStateTransitions(int state) { return StateTables.SetOf(stateTransitions, state); }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override bool Clipped
    {
        get { return clipped; }
        set
        {
            if (clippingDisabled)
                return;
            base.Clipped = value;
            BarParts.Clip(value, emptyPartSprite, knob);
        }
    }

    public override void SetClippingRect(Rect3D r)
    {
        if (clippingDisabled)
            return;
        base.SetClippingRect(r);
        BarParts.ClipTo(r, emptyPartSprite, knob);
    }

    public override void Unclip()
    {
        if (clippingDisabled)
            return;
        base.Unclip();
        BarParts.Unclip(emptyPartSprite, knob);
    }

    public override void Hide(bool hide)
    {
        base.Hide(hide);
        BarParts.Hide(hide, emptyPartSprite, knob);
    }

    public override void SetColor(Color c)
    {
        base.SetColor(c);
        BarParts.SetColor(c, emptyPartSprite, knob);
    }

    // A new size moves the thumb's track; the fill's start and range stay as start made them.
    public override void SetSize(float w, float h)
    {
        base.SetSize(w, h);
        if (knob == null)
            return;
        knob.startPosition = GetKnobStartPosition();
        knob.trackLength = TravelFor(width);
        knob.SetValue(value);
        if (emptyPartSprite != null)
            emptyPartSprite.SetSize(w, h);
    }

    public override void ResetActiveUVs() { BarParts.FirstFrameOf(this, stateAnimations, 0, ref frame, ref activeUVs); }

    public override bool ControlEnabled
    {
        get { return controlEnabled; }
        set
        {
            controlEnabled = value;
            Start();
            if (knob != null)
                knob.ControlEnabled = value;
        }
    }

    public override IUIObject Holder
    {
        get { return holder; }
        set
        {
            if (value != holder)
            {
                BarParts.MoveChild(holder, value, emptyPartSprite);
                BarParts.MoveChild(holder, value, knob);
            }
            base.Holder = value;
        }
    }

    // The slider never calls the input handlers itself: records reach them through the thumb.
    public override void SetInputHandler(ControlInputDelegate handler)
    {
        if (knob != null)
            knob.SetInputHandler(handler);
        base.SetInputHandler(handler);
    }

    public override void AddInputHandler(ControlInputDelegate handler)
    {
        if (knob != null)
            knob.AddInputHandler(handler);
        base.AddInputHandler(handler);
    }

    public override void RemoveInputHandler(ControlInputDelegate handler)
    {
        if (knob != null)
            knob.RemoveInputHandler(handler);
        base.RemoveInputHandler(handler);
    }

    // A press on the bar jumps the value there, and the thumb takes the pointer from then on.
    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        base.ProcessInput(ref pointer);
        if (knob == null || pointer.kind != (int)PointerEventKind.Press)
            return;
        Vector3 at = knob.PointOnPlane(pointer.ray);
        double travel = knob.trackLength;
        Value = travel > 0.0 ? (float)((at.x - knob.startPosition.x) / travel) : 0f;
        if (UIManager.Exists)
            UIManager.instance.RetargetControl(this, knob);
        knob.ProcessInput(ref pointer);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIValueSlider other = source as UIValueSlider;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.Invocation) != 0)
        {
            invokeTarget = other.invokeTarget;
            invokeMethod = other.invokeMethod;
        }
        if ((flags & ControlCopyFlags.Settings) != 0)
        {
            initialValue = other.initialValue;
            knobEndInset = other.knobEndInset;
            knobSpriteOffset = other.knobSpriteOffset;
            knobDimensions = other.knobDimensions;
            knobColliderScale = other.knobColliderScale;
        }
        if ((flags & ControlCopyFlags.Appearance) != 0 && Application.isPlaying)
        {
            if (other.emptyPartSprite != null && emptyPartSprite != null)
                emptyPartSprite.Copy(other.emptyPartSprite);
            if (other.knob != null && knob != null)
                knob.Copy(other.knob);
            fillStart = other.fillStart;
            fillRange = other.fillRange;
        }
        if ((flags & ControlCopyFlags.State) != 0)
            Value = other.value;
    }

    public override void Awake()
    {
        base.Awake();
        value = initialValue;
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (emptyPartSprite != null)
        {
            Destroy(emptyPartSprite.gameObject);
            emptyPartSprite = null;
        }
        if (knob != null)
        {
            Destroy(knob.gameObject);
            knob = null;
        }
        stateLayers = new SpriteRoot[][] { fillLayerSprites, emptyLayerSprites };
        if (Application.isPlaying)
        {
            fillStart = FillStartFor(width);
            fillRange = 1f - fillStart * 2f;
            fillLayerStateIndex = BarParts.LayerStates(this, fillLayerSprites, SpriteKitNames.LayerFilled);
            emptyLayerStateIndex = BarParts.LayerStates(this, emptyLayerSprites, SpriteKitNames.LayerEmpty);
            MakeKnob();
            emptyPartSprite = BarParts.MakeEmptyPart(this, stateAnimations[1], drawOrder);
            BarParts.AddChild(holder, knob);
            BarParts.AddChild(holder, emptyPartSprite);
            SetState(0);
            // Never the stored value: start always applies the initial value as a change.
            value = -1f;
            Value = initialValue;
        }
        if (batched && hidden)
            Hide(true);
    }

    void MakeKnob()
    {
        GameObject go = new GameObject(name + SpriteKitNames.KnobSuffix);
        go.transform.parent = transform;
        go.transform.localPosition = GetKnobStartPosition();
        go.transform.localRotation = Quaternion.identity;
        go.transform.localScale = Vector3.one;
        go.layer = gameObject.layer;
        // Woken by the adding: it takes this position as its track's start.
        knob = go.AddComponent<UISliderThumb>();
        knob.plane = plane;
        knob.SetOffset(knobSpriteOffset);
        knob.keepAcrossScenes = keepAcrossScenes;
        knob.edgeInsetPixels = edgeInsetPixels;
        if (batched)
        {
            if (batcher != null)
            {
                knob.Batched = true;
                batcher.RegisterSprite(knob);
                knob.SetDrawOrder(drawOrder + 1);
                knob.ChangeState(ButtonStates.Active);
                knob.ChangeState(ButtonStates.Normal);
            }
            else
            {
                Debug.LogError(SpriteKitNames.BarBatcherErrorPrefix + name + SpriteKitNames.BarBatcherErrorSuffix, this);
            }
        }
        else
        {
            SpriteOwnMesh own = knob.Geometry as SpriteOwnMesh;
            Renderer mine = GetComponent<Renderer>();
            if (own != null && mine != null)
                own.SetMaterial(mine.sharedMaterial);
        }
        if (matchScreenPixels)
            knob.matchScreenPixels = true;
        else
            knob.SetSize(knobDimensions.x, knobDimensions.y);
        knob.clippingDisabled = clippingDisabled;
        knob.color = color;
        knob.colliderScale = knobColliderScale;
        knob.owner = this;
        knob.trackLength = TravelFor(width);
        knob.SetInputHandler(inputHandler);
        for (int i = 0; i < 3; ++i)
            knob.stateTransitions[i] = stateTransitions[2 + i];
        knob.layers = knobLayerSprites;
        for (int i = 0; i < knobLayerSprites.Length; ++i)
            if (knobLayerSprites[i] != null)
                knobLayerSprites[i].transform.parent = knob.transform;
        FrameAnimation[] looks = knob.Animations;
        for (int i = 0; i < 3 && looks != null && i < looks.Length; ++i)
            looks[i].CopyFrom(stateAnimations[2 + i], i);
        knob.Refresh();
        knob.SetCameraTo(renderCamera);
        knob.Hide(hidden);
        knob.sizeFollowsFrame = sizeFollowsFrame;
    }

    public static UIValueSlider Create(string name, Vector3 position)
    {
        return CreateSprite<UIValueSlider>(name, position, Quaternion.identity);
    }

    public static UIValueSlider Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIValueSlider>(name, position, rotation);
    }
}
