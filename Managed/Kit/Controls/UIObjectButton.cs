using OrvelEngine;

// The push button for controls that are not sprites: the same four states, transitions, sounds,
// delayed call and handlers on a 3-D control, whose look comes only from its transitions and its
// label. A suppressed change here applies the state, label and flag without touching transitions.
public class UIObjectButton : UIControl3D, IKitButton
{
    public string[] stateNames = (string[])ButtonStates.StateNames.Clone();
    public YqTransitionSet[] stateTransitions = ButtonStates.NewTransitionTable();
    protected YqTransition currentTransition;
    public string[] labelPerState = ButtonStates.NewLabelTable();
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource overSound;
    public AudioSource clickSound;
    protected YqTransition queuedTransition;
    protected int buttonState;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;
    public bool fireWhileActive;
    public bool waitForActiveTransition;
    protected bool endHandlerAttached;
    protected int pendingState;
    protected bool started;

    public int State { get { return buttonState; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }

    public override string[] StateNameList() { return stateNames; }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    public override YqTransitionSet GetStateTransitions(int state) { return StateTables.SetOf(stateTransitions, state); }

    public override string GetStateText(int state) { return labelPerState[state]; }

    public override void SetStateText(int state, string text)
    {
        labelPerState[state] = text;
        if (state == buttonState)
            ApplyStateText(state);
    }

    public override string Text
    {
        get { return labelText; }
        set { SetTextWithTransitions(value, stateTransitions); }
    }

    public override bool ControlEnabled
    {
        get { return controlEnabled; }
        set { ButtonCore.SetEnabled(this, value, false); }
    }

    // The editing tool's script selector for the invoke target and method; nothing in play.
    public override void InspectorStatePicker(int state, object aid)
    {
        if (!Application.isPlaying)
            StateListEdits.PickInvokeTarget(aid, ref invokeTarget, ref invokeMethod);
    }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (!RunInputHandlers(ref pointer))
            return;
        ButtonCore.FollowPointer(this, pointer, GetComponent<Collider>());
        base.ProcessInput(ref pointer);
        ButtonCore.FireIfDue(this, pointer.kind);
    }

    public void ChangeState(int state) { ChangeState(state, false); }

    public virtual void ChangeState(int state, bool suppressTransition)
    {
        if (state == buttonState)
            return;
        if (ButtonCore.MustWait(this))
        {
            if (!suppressTransition)
                QueueStateChange(state, ButtonStates.Active);
            return;
        }
        int previous = buttonState;
        buttonState = state;
        ApplyStateText(state);
        controlEnabled = state != ButtonStates.Disabled;
        if (suppressTransition)
            return;
        if (currentTransition != null)
            currentTransition.Stop();
        // Started even without elements: its end is raised at once.
        currentTransition = ButtonStates.TransitionOf(stateTransitions, state, previous);
        if (currentTransition != null)
            currentTransition.Start();
    }

    protected void QueueStateChange(int state, int fromState)
    {
        if (deleted)
            return;
        ButtonCore.Queue(this, state, fromState);
        ButtonCore.AwaitActiveEnd(this, OnActiveTransitionEnd);
    }

    void OnActiveTransitionEnd(YqTransition transition) { ButtonCore.ActiveTransitionEnded(this, transition, OnActiveTransitionEnd); }

    public override void Start()
    {
        if (started)
            return;
        started = true;
        base.Start();
        if (Application.isPlaying)
        {
            RadioStates.SetMainSubject(stateTransitions, gameObject, label);
            if (GetComponent<Collider>() == null)
                CreateCollider();
        }
    }

    public override void OnEnable()
    {
        if (!Application.isPlaying || !started)
            return;
        ButtonCore.Snap(this);
    }

    public override void OnDisable()
    {
        base.OnDisable();
        ButtonCore.Disabled(this);
    }

    public override void CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIObjectButton button = source as UIObjectButton;
        if (button == null)
            return;
        ButtonCore.Copy(this, button, flags);
    }

    // The fields the logic shared with the other button family works on.
    int IKitButton.ButtonState { get { return buttonState; } set { buttonState = value; } }
    YqTransition IKitButton.Current { get { return currentTransition; } set { currentTransition = value; } }
    YqTransition IKitButton.Queued { get { return queuedTransition; } set { queuedTransition = value; } }
    int IKitButton.PendingState { get { return pendingState; } set { pendingState = value; } }
    bool IKitButton.EndHandlerAttached { get { return endHandlerAttached; } set { endHandlerAttached = value; } }
    bool IKitButton.WaitForActive { get { return waitForActiveTransition; } set { waitForActiveTransition = value; } }
    bool IKitButton.EnabledFlag { get { return controlEnabled; } set { controlEnabled = value; } }
    bool IKitButton.IsDeleted { get { return deleted; } }
    YqTransitionSet[] IKitButton.Transitions { get { return stateTransitions; } }
    ControlChangedDelegate IKitButton.ChangeHandlers { get { return changeHandler; } }

    ButtonSettings IKitButton.Settings
    {
        get
        {
            return new ButtonSettings { overSound = overSound, clickSound = clickSound, invokeTarget = invokeTarget,
                invokeMethod = invokeMethod, invokeEvent = invokeEvent, invokeDelay = invokeDelay, fireWhileActive = fireWhileActive };
        }
        set
        {
            overSound = value.overSound;
            clickSound = value.clickSound;
            invokeTarget = value.invokeTarget;
            invokeMethod = value.invokeMethod;
            invokeEvent = value.invokeEvent;
            invokeDelay = value.invokeDelay;
            fireWhileActive = value.fireWhileActive;
        }
    }

    public static UIObjectButton Create(string name, Vector3 position)
    {
        return Create(name, position, Quaternion.identity);
    }

    public static UIObjectButton Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<UIObjectButton>();
    }
}
