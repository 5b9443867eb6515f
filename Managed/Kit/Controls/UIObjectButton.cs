using OrvelEngine;

// The push button for controls that are not sprites: the same four states, transitions, sounds,
// delayed call and handlers on a 3-D control, whose look comes only from its transitions and its
// label. A suppressed change here applies the state, label and flag without touching transitions.
public class UIObjectButton : UIControl3D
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
        set
        {
            controlEnabled = value;
            ChangeState(value ? ButtonStates.Normal : ButtonStates.Disabled);
        }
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
        bool playOver;
        int next = ButtonStates.StateAfter(pointer, buttonState, GetComponent<Collider>(), out playOver);
        if (next >= 0)
            ChangeState(next);
        if (playOver && overSound != null)
            overSound.PlayOneShot(overSound.clip);
        base.ProcessInput(ref pointer);
        if (ButtonStates.Fires(pointer.kind, buttonState, fireWhileActive, invokeEvent))
            ButtonStates.Fire(this, pointer.kind, invokeEvent, clickSound, invokeTarget, invokeMethod, invokeDelay, changeHandler);
    }

    public void ChangeState(int state) { ChangeState(state, false); }

    public virtual void ChangeState(int state, bool suppressTransition)
    {
        if (state == buttonState)
            return;
        if (waitForActiveTransition && ButtonStates.IsActiveTransition(stateTransitions, currentTransition)
            && currentTransition.IsRunning)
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
        queuedTransition = ButtonStates.TransitionOf(stateTransitions, state, fromState);
        pendingState = state;
        if (!endHandlerAttached)
        {
            currentTransition.add_EndDelegate(OnActiveTransitionEnd);
            endHandlerAttached = true;
        }
    }

    void OnActiveTransitionEnd(YqTransition transition)
    {
        transition.remove_EndDelegate(OnActiveTransitionEnd);
        if (deleted)
            return;
        currentTransition = null;
        queuedTransition = null;
        endHandlerAttached = false;
        ChangeState(pendingState);
    }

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
        buttonState = -1;
        ChangeState(controlEnabled ? ButtonStates.Normal : ButtonStates.Disabled, true);
    }

    public override void OnDisable()
    {
        base.OnDisable();
        endHandlerAttached = false;
        ButtonStates.EndOnDisable(ref currentTransition, ref waitForActiveTransition, deleted);
    }

    public override void CopySelected(IUIObject source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIObjectButton button = source as UIObjectButton;
        if (button == null)
            return;
        if ((flags & ControlCopyFlags.State) != 0)
        {
            currentTransition = button.currentTransition;
            if (Application.isPlaying)
                ChangeState(button.buttonState);
        }
        StateTables.CopyInvocation(flags, ref invokeTarget, ref invokeMethod, ref invokeEvent, ref invokeDelay,
            button.invokeTarget, button.invokeMethod, button.invokeEvent, button.invokeDelay);
        if ((flags & ControlCopyFlags.Sound) != 0)
        {
            overSound = button.overSound;
            clickSound = button.clickSound;
        }
        if ((flags & ControlCopyFlags.Settings) != 0)
            fireWhileActive = button.fireWhileActive;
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
