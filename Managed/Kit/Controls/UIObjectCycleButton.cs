using OrvelEngine;

// The cycle button for controls that are not sprites: named states, each with its label text and
// entry transition, stepped through on every tap; the last name is the disabled state, never
// reached by cycling. Its look comes only from the transitions and the label.
public class UIObjectCycleButton : UIControl3D
{
    public string[] stateNames = { SpriteKitNames.StateFirst, SpriteKitNames.StateDisabled };
    public YqTransitionSet[] stateTransitions =
    {
        RadioStates.Set(SpriteKitNames.IntoFirstState), RadioStates.Set(SpriteKitNames.IntoDisabled)
    };
    protected YqTransition currentTransition;
    public string[] labelPerState = RadioStates.NewLabelTable(4);
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource clickSound;
    protected int state;
    public int initialState;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;

    public int CurrentStateIndex { get { return state; } }
    public string CurrentStateName { get { return state < Count ? stateNames[state] : null; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }

    int Count { get { return stateNames != null ? stateNames.Length : 0; } }

    // Every tap steps on, and the change handlers hear of it.
    public int AdvanceState()
    {
        SetCycleState(state + 1);
        if (changeHandler != null)
            changeHandler(this);
        return state;
    }

    public virtual void SetCycleState(string stateName)
    {
        for (int i = 0; i < Count; ++i)
            if (stateNames[i] == stateName)
            {
                SetCycleState(i);
                return;
            }
    }

    public virtual void SetCycleState(int index)
    {
        state = StateListEdits.Wrap(index, Count - 1);
        ApplyStateText(state);
        EnterState(state);
    }

    void EnterState(int s)
    {
        if (currentTransition != null)
            currentTransition.Stop();
        currentTransition = StateTables.EntryOf(stateTransitions, s);
        if (currentTransition != null)
            currentTransition.Start();
    }

    public override bool ControlEnabled
    {
        get { return controlEnabled; }
        set
        {
            controlEnabled = value;
            if (value)
            {
                SetCycleState(state);
                return;
            }
            int last = Count - 1;
            if (last < 0)
                return;
            ApplyStateText(last);
            EnterState(last);
        }
    }

    public override string[] StateNameList() { return stateNames; }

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
        StateListEdits.AddState(ref stateNames, SpriteKitNames.NewStatePrefix + (Count - 1), ref stateTransitions, ref labelPerState);
    }

    public void RemoveState(int selected)
    {
        StateListEdits.RemoveState(ref stateNames, ref stateTransitions, ref labelPerState, selected, ref initialState);
    }

    public override object InspectorStateHeader(int selected, bool inInspector)
    {
        if (Application.isPlaying)
            return base.InspectorStateHeader(selected, inInspector);
        StateListEdits.StateListRow(inInspector, selected, ref stateNames, SpriteKitNames.NewStatePrefix + (Count - 1),
            ref stateTransitions, ref labelPerState, ref initialState);
        return StateListEdits.ListRowsDrawn;
    }

    public override object InspectorStateFooter(int selected)
    {
        if (Application.isPlaying)
            return base.InspectorStateFooter(selected);
        if (selected >= 0 && selected < Count)
            stateNames[selected] = StateListEdits.DrawNameField(stateNames[selected], selected != Count - 1);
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
        if (pointer.kind == (int)PointerEventKind.Tap)
        {
            AdvanceState();
            if (clickSound != null)
                clickSound.PlayOneShot(clickSound.clip);
        }
        if (pointer.kind == invokeEvent && invokeTarget != null)
            invokeTarget.Invoke(invokeMethod, invokeDelay);
        base.ProcessInput(ref pointer);
    }

    // ---- Life cycle ----

    public override void Awake()
    {
        base.Awake();
        state = initialState;
    }

    public override void Start()
    {
        base.Start();
        if (!Application.isPlaying)
            return;
        for (int s = 0; s < stateTransitions.Length; ++s)
        {
            YqTransition entry = StateTables.EntryOf(stateTransitions, s);
            if (entry == null)
                continue;
            entry.MainSubject = gameObject;
            if (label != null)
                entry.AddExtraSubject(label.gameObject);
        }
        if (GetComponent<Collider>() == null)
            CreateCollider();
    }

    public override void CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIObjectCycleButton other = source as UIObjectCycleButton;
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

    public static UIObjectCycleButton Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UIObjectCycleButton Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<UIObjectCycleButton>();
    }
}
