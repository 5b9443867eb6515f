using OrvelEngine;

// The kit's clickable sprite control and the base of the other sprite buttons: four states
// (normal, over, pressed, disabled) shown by its state animations, its layer sprites and a
// transition per state, moved by the pointer records it receives. It fires on one event kind (a
// tap by default): plays its click sound, calls a method by name on a script after a delay and
// calls its change handlers. Every record goes to its input handlers first.
public class UIPushButton : UISpriteControl, IKitButton
{
    public enum ButtonState
    {
        Normal = 0,
        Over = 1,
        Active = 2,
        Disabled = 3
    }

    public TextureSequence[] stateAnimations =
    {
        new TextureSequence(SpriteKitNames.StateNormal), new TextureSequence(SpriteKitNames.StateOver),
        new TextureSequence(SpriteKitNames.StateActive), new TextureSequence(SpriteKitNames.StateDisabled)
    };
    public YqTransitionSet[] stateTransitions = ButtonStates.NewTransitionTable();
    protected YqTransition currentTransition;
    public string[] labelPerState = ButtonStates.NewLabelTable();
    // Extra sprites that switch state with the button (the layer states named after the button's).
    public SpriteRoot[] layers = new SpriteRoot[0];
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource overSound;
    public AudioSource clickSound;
    protected YqTransition queuedTransition;
    protected int[,] layerStateIndex;
    protected int buttonState;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;
    public bool fireWhileActive;
    // A change away from pressed waits for the press transition to end.
    public bool waitForActiveTransition;
    protected bool endHandlerAttached;
    protected int pendingState;

    public int State { get { return buttonState; } }
    public ButtonState CurrentState { get { return (ButtonState)buttonState; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }

    public override TextureSequence[] States
    {
        get { return stateAnimations; }
        set { stateAnimations = value; }
    }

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
        set { ButtonCore.SetEnabled(this, value, true); }
    }

    // The normal state's first frame is the button's picture before any state plays.
    public override void ResetActiveUVs()
    {
        if (stateAnimations.Length > 0 && stateAnimations[0] != null && stateAnimations[0].frameRecords.Length > 0)
            frame = stateAnimations[0].frameRecords[0].ToStruct();
        activeUVs = frame.texRect;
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
            QueueStateChange(state, ButtonStates.Active, suppressTransition);
            return;
        }
        int previous = ApplyState(state);
        if (currentTransition != null)
            currentTransition.Stop();
        StartTransition(state, previous, suppressTransition);
    }

    // The state's look without its transition: animation, label, enabled flag, collider, layers.
    int ApplyState(int state)
    {
        int previous = buttonState;
        buttonState = state;
        if (animations != null && state >= 0 && state < animations.Length && animations[state].GetFrameCount() > 0)
            PlayAnimationIndex(state);
        ApplyStateText(state);
        controlEnabled = state != ButtonStates.Disabled;
        FitCollider();
        RadioStates.ShowColumn(layers, layerStateIndex, state, hidden);
        return previous;
    }

    protected void StartTransition(int newState, int previous, bool suppress)
    {
        currentTransition = ButtonStates.TransitionOf(stateTransitions, newState, previous);
        if (currentTransition == null || currentTransition.animTypes.Length == 0)
        {
            currentTransition = null;
            return;
        }
        currentTransition.Start();
        if (suppress)
            currentTransition.End();
    }

    protected void QueueStateChange(int state, int fromState, bool suppress)
    {
        if (deleted)
            return;
        ButtonCore.Queue(this, state, fromState);
        if (suppress)
        {
            // A suppressed change lands at once: the press transition ends, the state is applied
            // and its transition lands on its end values.
            if (endHandlerAttached)
            {
                currentTransition.remove_EndDelegate(OnActiveTransitionEnd);
                endHandlerAttached = false;
            }
            currentTransition.End();
            ApplyState(state);
            currentTransition = queuedTransition;
            queuedTransition = null;
            if (currentTransition != null && currentTransition.animTypes.Length > 0)
            {
                currentTransition.Start();
                currentTransition.End();
            }
            else
            {
                currentTransition = null;
            }
            return;
        }
        ButtonCore.AwaitActiveEnd(this, OnActiveTransitionEnd);
    }

    void OnActiveTransitionEnd(YqTransition transition) { ButtonCore.ActiveTransitionEnded(this, transition, OnActiveTransitionEnd); }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (Application.isPlaying)
        {
            stateLayers = new SpriteRoot[][] { layers };
            RadioStates.SetMainSubject(stateTransitions, gameObject, label);
            layerStateIndex = RadioStates.IndexLayers(this, layers, ButtonStates.LayerStateNames,
                ButtonStates.LayerStateNames.Length, stateTransitions, buttonState);
            if (GetComponent<Collider>() == null)
                CreateCollider();
            if (animations != null && buttonState >= 0 && buttonState < animations.Length)
                PlayAnimationIndex(buttonState);
        }
        if (batched && hidden && geometry != null)
            geometry.Hide(true);
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying || !started)
            return;
        // The state is applied again and its transition lands on its end values.
        ButtonCore.Snap(this);
    }

    public override void OnDisable()
    {
        base.OnDisable();
        ButtonCore.Disabled(this);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIPushButton button = source as UIPushButton;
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

    public static UIPushButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIPushButton>(name, position, Quaternion.identity);
    }

    public static UIPushButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIPushButton>(name, position, rotation);
    }
}
