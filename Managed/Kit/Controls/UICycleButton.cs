using OrvelEngine;

// A sprite button that steps through a designer's list of states each time it is activated,
// wrapping around; the list's last entry is the disabled state, which cycling never reaches. Each
// state has its look, its label text and one entry transition; layers follow the states and give
// pointer feedback. A change while its object is inactive raises the change handlers at once and
// is shown when it is enabled again.
public class UICycleButton : UISpriteControl
{
    public TextureSequence[] stateAnimations =
    {
        new TextureSequence(SpriteKitNames.StateFirst), new TextureSequence(SpriteKitNames.StateDisabled)
    };
    public string[] labelPerState = RadioStates.NewLabelTable(4);
    public YqTransitionSet[] stateTransitions =
    {
        RadioStates.Set(SpriteKitNames.IntoFirstState), RadioStates.Set(SpriteKitNames.IntoDisabled)
    };
    protected YqTransition currentTransition;
    public SpriteRoot[] layers = new SpriteRoot[0];
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource clickSound;
    protected int[,] layerStateIndex;
    protected int state;
    protected bool stateChangedWhileInactive;
    public int initialState;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;
    public bool noHoverFeedback;
    protected int overColumn;
    protected int activeColumn;
    protected int appliedLayerColumn;

    public int CurrentStateIndex { get { return state; } }
    public int AppliedLayerColumn { get { return appliedLayerColumn; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }

    public string CurrentStateName
    {
        get { return state < stateAnimations.Length ? stateAnimations[state].name : null; }
    }

    int Count { get { return stateAnimations != null ? stateAnimations.Length : 0; } }

    // The states cycling reaches: all but the disabled one. With fewer than two states in the
    // list (stored data can have them) there is only state 0.
    int Cycling { get { return Count - 1; } }

    public int AdvanceState()
    {
        SetCycleState(state + 1);
        return state;
    }

    public virtual void SetCycleState(string stateName) { SetCycleState(stateName, false); }

    public virtual void SetCycleState(string stateName, bool suppressTransition)
    {
        for (int i = 0; i < Count; ++i)
            if (stateAnimations[i] != null && stateAnimations[i].name == stateName)
            {
                SetCycleState(i, suppressTransition);
                return;
            }
    }

    public virtual void SetCycleState(int index) { SetCycleState(index, false); }

    public virtual void SetCycleState(int index, bool suppressTransition)
    {
        state = StateListEdits.Wrap(index, Cycling);
        if (!gameObject.activeInHierarchy)
        {
            stateChangedWhileInactive = true;
            if (changeHandler != null)
                changeHandler(this);
            return;
        }
        ShowState(state);
        ApplyStateText(state);
        FitCollider();
        ApplyLayerColumn(state);
        RadioStates.ShowColumn(layers, layerStateIndex, state, hidden);
        if (currentTransition != null)
            currentTransition.Stop();
        if (!suppressTransition)
            StartEntryTransition(state);
        if (changeHandler != null && !stateChangedWhileInactive)
            changeHandler(this);
    }

    void ShowState(int s)
    {
        if (animations != null && s >= 0 && s < animations.Length)
            SetState(s);
    }

    void StartEntryTransition(int s)
    {
        currentTransition = StateTables.EntryOf(stateTransitions, s);
        if (currentTransition != null)
            currentTransition.Start();
    }

    public void ApplyLayerColumn(int column)
    {
        if (column == appliedLayerColumn)
            return;
        appliedLayerColumn = column;
        RadioStates.ShowColumn(layers, layerStateIndex, column, false);
    }

    protected void ShowDisabled()
    {
        int last = Count - 1;
        if (last < 0)
            return;
        ShowState(last);
        ApplyStateText(last);
        RadioStates.SwitchLayersWith(layers, layerStateIndex, last);
        if (currentTransition != null)
            currentTransition.Stop();
        StartEntryTransition(last);
    }

    public override bool ControlEnabled
    {
        get { return controlEnabled; }
        set
        {
            controlEnabled = value;
            if (value)
                SetCycleState(state);
            else
                ShowDisabled();
        }
    }

    // ---- States, labels, transitions ----

    public override TextureSequence[] States
    {
        get { return stateAnimations; }
        set { stateAnimations = value; }
    }

    bool HasInitial { get { return initialState >= 0 && initialState < Count && stateAnimations[initialState] != null; } }

    public override TextureSequence DefaultState { get { return HasInitial ? stateAnimations[initialState] : null; } }

    public override SpriteFrameRecord DefaultFrame
    {
        get
        {
            TextureSequence s = DefaultState;
            return s != null && s.frameRecords.Length > 0 ? s.frameRecords[0] : null;
        }
    }

    public override void ResetActiveUVs()
    {
        BarParts.FirstFrameOf(this, stateAnimations, HasInitial ? initialState : -1, ref frame, ref activeUVs);
    }

    public override YqTransitionSet GetStateTransitions(int index) { return StateTables.SetOf(stateTransitions, index); }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override string GetStateText(int index) { return StateTables.TextOf(labelPerState, index); }

    public override void SetStateText(int index, string text)
    {
        if (StateTables.StoreText(labelPerState, index, text) && index == state)
            ApplyStateText(index);
    }

    public override string Text
    {
        get { return labelText; }
        set { SetTextWithTransitions(value, stateTransitions); }
    }

    // ---- Editing-tool rows (outside play only) ----

    public void AddState()
    {
        StateListEdits.AddState(ref stateAnimations, new TextureSequence(SpriteKitNames.NewStatePrefix + (Count - 1)),
            ref stateTransitions, ref labelPerState);
    }

    public void RemoveState(int selected)
    {
        StateListEdits.RemoveState(ref stateAnimations, ref stateTransitions, ref labelPerState, selected, ref initialState);
    }

    public override object InspectorStateHeader(int selected, bool inInspector)
    {
        if (Application.isPlaying)
            return base.InspectorStateHeader(selected, inInspector);
        StateListEdits.StateListRow(inInspector, selected, ref stateAnimations,
            new TextureSequence(SpriteKitNames.NewStatePrefix + (Count - 1)), ref stateTransitions, ref labelPerState,
            ref initialState);
        return StateListEdits.ListRowsDrawn;
    }

    public override object InspectorStateFooter(int selected)
    {
        if (Application.isPlaying)
            return base.InspectorStateFooter(selected);
        if (selected >= 0 && selected < Count && stateAnimations[selected] != null)
            stateAnimations[selected].name = StateListEdits.DrawNameField(stateAnimations[selected].name, selected != Count - 1);
        return StateListEdits.NameRowDrawn;
    }

    public override void InspectorStatePicker(int selected, object aid)
    {
        if (!Application.isPlaying)
            StateListEdits.PickInvokeTarget(aid, ref invokeTarget, ref invokeMethod);
    }

    // ---- Pointer ----

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (!RunInputHandlers(ref pointer))
            return;
        if (pointer.kind == invokeEvent)
        {
            AdvanceState();
            StateTables.ClickAndInvoke(clickSound, invokeTarget, invokeMethod, invokeDelay);
        }
        int column = RadioStates.FeedbackColumn(pointer, state, overColumn, activeColumn, noHoverFeedback, GetComponent<Collider>());
        if (column >= 0)
            ApplyLayerColumn(column);
        base.ProcessInput(ref pointer);
    }

    // ---- Life cycle ----

    public override void Awake()
    {
        base.Awake();
        state = initialState;
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (!stateChangedWhileInactive)
            return;
        SetCycleState(state);
        stateChangedWhileInactive = false;
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        stateLayers = new SpriteRoot[][] { layers };
        if (Application.isPlaying)
        {
            int n = Count;
            layerStateIndex = new int[layers.Length, n + 3];
            overColumn = n + 1;
            activeColumn = n + 2;
            int shown = StateListEdits.Wrap(state, Cycling);
            for (int i = 0; i < n; ++i)
            {
                YqTransition entry = StateTables.EntryOf(stateTransitions, i);
                if (entry != null)
                    entry.MainSubject = gameObject;
                for (int j = 0; j < layers.Length; ++j)
                {
                    if (layers[j] == null)
                    {
                        Debug.LogError(SpriteKitNames.EmptyLayerError + name, this);
                        continue;
                    }
                    layerStateIndex[j, i] = stateAnimations[i] != null ? layers[j].GetStateIndex(stateAnimations[i].name) : -1;
                    int current = layerStateIndex[j, shown];
                    if (current == -1)
                        layers[j].Hide(true);
                    else
                        layers[j].SetState(current);
                    if (layerStateIndex[j, i] != -1 && entry != null)
                        entry.AddExtraSubject(layers[j].gameObject);
                }
                if (label != null && entry != null)
                    entry.AddExtraSubject(label.gameObject);
            }
            for (int j = 0; j < layers.Length; ++j)
            {
                if (layers[j] == null)
                    continue;
                layerStateIndex[j, overColumn] = layers[j].GetStateIndex(SpriteKitNames.StateOver);
                layerStateIndex[j, activeColumn] = layers[j].GetStateIndex(SpriteKitNames.StateActive);
            }
            if (GetComponent<Collider>() == null)
                CreateCollider();
            SetCycleState(state, true);
        }
        if (batched && hidden)
            Hide(true);
    }

    // ---- Copying ----

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UICycleButton other = source as UICycleButton;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.Settings) != 0)
            initialState = other.initialState;
        if ((flags & ControlCopyFlags.State) != 0)
        {
            currentTransition = other.currentTransition;
            if (Application.isPlaying)
                SetCycleState(other.state);
        }
        StateTables.CopyInvocation(flags, ref invokeTarget, ref invokeMethod, ref invokeEvent, ref invokeDelay,
            other.invokeTarget, other.invokeMethod, other.invokeEvent, other.invokeDelay);
        if ((flags & ControlCopyFlags.Sound) != 0)
            clickSound = other.clickSound;
    }

    public static UICycleButton Create(string name, Vector3 position)
    {
        return CreateSprite<UICycleButton>(name, position, Quaternion.identity);
    }

    public static UICycleButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UICycleButton>(name, position, rotation);
    }
}
