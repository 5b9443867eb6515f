using OrvelEngine;

// The radio button for controls that are not sprites: the same groups, values, transitions,
// labels, sound and method call on a 3-D control, whose look comes only from its transitions and
// its label. It has no layers and no pointer feedback of its own.
public class UIObjectRadioButton : UIControl3D, IRadioMember
{
    protected UIRadioGroup group;
    public string[] stateNames = { SpriteKitNames.StateOn, SpriteKitNames.StateOff, SpriteKitNames.StateDisabled };
    public YqTransitionSet[] stateTransitions = RadioStates.NewTransitionTable();
    protected YqTransition currentTransition;
    public string[] labelPerState = RadioStates.NewLabelTable();
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource clickSound;
    protected int state;
    public bool value;
    public bool groupByParent = true;
    public int groupNumber;
    public bool initialValue;
    protected bool stateChangedWhileInactive;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;

    public int State { get { return state; } }
    public UIRadioGroup Group { get { return group; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }

    public virtual bool Value
    {
        get { return value; }
        set { SetValue(value); }
    }

    public virtual void SetValue(bool v)
    {
        bool was = value;
        value = v;
        if (v && group != null)
            group.SwitchOffOthers(this);
        ApplyValueState();
        if (was != v && changeHandler != null)
            changeHandler(this);
    }

    public virtual void ApplyValueState()
    {
        int old = state;
        state = !controlEnabled ? UIRadioButton.Disabled : value ? UIRadioButton.On : UIRadioButton.Off;
        if (!gameObject.activeInHierarchy)
        {
            stateChangedWhileInactive = true;
            return;
        }
        ApplyStateText(state);
        if (currentTransition != null)
            currentTransition.Stop();
        StartTransition(state, old);
    }

    // Entering the state it is in runs the state's first transition.
    void StartTransition(int next, int old)
    {
        currentTransition = next == old ? RadioStates.TransitionOf(stateTransitions, next, -1)
                                        : RadioStates.TransitionOf(stateTransitions, next, old);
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
                ApplyValueState();
                return;
            }
            int old = state;
            ApplyStateText(UIRadioButton.Disabled);
            if (currentTransition != null)
                currentTransition.Stop();
            StartTransition(UIRadioButton.Disabled, old);
            state = UIRadioButton.Disabled;
        }
    }

    public void JoinGroup(int id)
    {
        LeaveGroup();
        groupNumber = id;
        group = UIRadioGroup.ForNumber(id);
        group.Join(this);
        if (value)
            group.SwitchOffOthers(this);
    }

    public void JoinGroup(GameObject parent) { JoinGroup(parent.transform.GetHashCode()); }
    public void JoinGroup(Transform parent) { JoinGroup(parent.GetHashCode()); }

    public void LeaveGroup()
    {
        if (group == null)
            return;
        UIRadioGroup left = group;
        group = null;
        left.Leave(this);
    }

    public override void Delete()
    {
        base.Delete();
        LeaveGroup();
    }

    public virtual void OnDestroy() { LeaveGroup(); }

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

    public override void InspectorStatePicker(int selected, object aid)
    {
        if (!Application.isPlaying)
            StateListEdits.PickInvokeTarget(aid, ref invokeTarget, ref invokeMethod);
    }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (!RunInputHandlers(ref pointer))
            return;
        if (pointer.kind == invokeEvent)
        {
            Value = true;
            StateTables.ClickAndInvoke(clickSound, invokeTarget, invokeMethod, invokeDelay);
        }
        base.ProcessInput(ref pointer);
    }

    public override void Awake()
    {
        base.Awake();
        value = initialValue;
    }

    public override void OnEnable()
    {
        if (!stateChangedWhileInactive)
            return;
        ApplyValueState();
        stateChangedWhileInactive = false;
    }

    public override void Start()
    {
        base.Start();
        if (Application.isPlaying)
        {
            RadioStates.SetMainSubject(stateTransitions, gameObject, label);
            if (GetComponent<Collider>() == null)
                CreateCollider();
        }
        ApplyValueState();
        if (groupByParent && transform.parent != null)
            JoinGroup(transform.parent.GetHashCode());
        else
            JoinGroup(groupNumber);
    }

    public override void CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIObjectRadioButton other = source as UIObjectRadioButton;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.State) != 0)
        {
            currentTransition = other.currentTransition;
            if (Application.isPlaying)
                SetValue(other.value);
        }
        if ((flags & ControlCopyFlags.Settings) != 0)
        {
            group = other.group;
            initialValue = other.initialValue;
        }
        StateTables.CopyInvocation(flags, ref invokeTarget, ref invokeMethod, ref invokeEvent, ref invokeDelay,
            other.invokeTarget, other.invokeMethod, other.invokeEvent, other.invokeDelay);
        if ((flags & ControlCopyFlags.Sound) != 0)
            clickSound = other.clickSound;
    }

    public static UIObjectRadioButton Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UIObjectRadioButton Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<UIObjectRadioButton>();
    }
}
