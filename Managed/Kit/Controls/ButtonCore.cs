using OrvelEngine;

// What a button of either family lends the logic they share: the push button drawn by its sprite
// and the object button drawn by its transitions keep these fields as their own (scenes and the
// derived buttons name them) and implement this explicitly, so their public members stay theirs.
interface IKitButton : IUIObject
{
    int ButtonState { get; set; }
    YqTransition Current { get; set; }
    YqTransition Queued { get; set; }
    int PendingState { get; set; }
    bool EndHandlerAttached { get; set; }
    bool WaitForActive { get; set; }
    bool EnabledFlag { get; set; }
    bool IsDeleted { get; }
    YqTransitionSet[] Transitions { get; }
    ControlChangedDelegate ChangeHandlers { get; }
    ButtonSettings Settings { get; set; }
    void ChangeState(int state);
    void ChangeState(int state, bool suppressTransition);
}

// The settings a copy takes over, by flag: sounds, the invocation and the firing rule.
struct ButtonSettings
{
    public AudioSource overSound, clickSound;
    public MonoBehaviour invokeTarget;
    public string invokeMethod;
    public int invokeEvent;
    public float invokeDelay;
    public bool fireWhileActive;
}

// The logic both button families run on those fields: following a pointer record, firing, a
// change that waits for the press transition, enabling, the snap on enable, the end on disable
// and the copy from a button of the same family. What differs (how a state is shown, whether a
// suppressed change runs its transition) stays in each button's ChangeState.
static class ButtonCore
{
    // The state a pointer record takes the button to, with the over sound on a hover that changes
    // it.
    public static void FollowPointer(IKitButton button, POINTER_INFO pointer, Collider own)
    {
        bool playOver;
        int next = ButtonStates.StateAfter(pointer, button.ButtonState, own, out playOver);
        if (next >= 0)
            button.ChangeState(next);
        AudioSource over = button.Settings.overSound;
        if (playOver && over != null)
            over.PlayOneShot(over.clip);
    }

    public static void FireIfDue(IKitButton button, int kind)
    {
        ButtonSettings s = button.Settings;
        if (ButtonStates.Fires(kind, button.ButtonState, s.fireWhileActive, s.invokeEvent))
            ButtonStates.Fire(button, kind, s.invokeEvent, s.clickSound, s.invokeTarget, s.invokeMethod, s.invokeDelay,
                button.ChangeHandlers);
    }

    // Whether a change must wait for the running press transition to end.
    public static bool MustWait(IKitButton button)
    {
        YqTransition current = button.Current;
        return button.WaitForActive && ButtonStates.IsActiveTransition(button.Transitions, current) && current.IsRunning;
    }

    // The waiting change: its state, and its transition as entered from `fromState`.
    public static void Queue(IKitButton button, int state, int fromState)
    {
        button.Queued = ButtonStates.TransitionOf(button.Transitions, state, fromState);
        button.PendingState = state;
    }

    // The end of the running transition applies the waiting change (attached once).
    public static void AwaitActiveEnd(IKitButton button, TransitionEndDelegate onEnd)
    {
        if (button.EndHandlerAttached)
            return;
        button.Current.add_EndDelegate(onEnd);
        button.EndHandlerAttached = true;
    }

    public static void ActiveTransitionEnded(IKitButton button, YqTransition transition, TransitionEndDelegate onEnd)
    {
        transition.remove_EndDelegate(onEnd);
        if (button.IsDeleted)
            return;
        button.Current = null;
        button.Queued = null;
        button.EndHandlerAttached = false;
        button.ChangeState(button.PendingState);
    }

    // The enabled flag stored, then normal when enabled (with `onlyFromDisabled`, only when it was
    // off) and disabled when not.
    public static void SetEnabled(IKitButton button, bool value, bool onlyFromDisabled)
    {
        bool was = button.EnabledFlag;
        button.EnabledFlag = value;
        if (!value)
            button.ChangeState(ButtonStates.Disabled);
        else if (!onlyFromDisabled || !was)
            button.ChangeState(ButtonStates.Normal);
    }

    // The sentinel defeats the same-state test: the state is applied again, suppressed.
    public static void Snap(IKitButton button)
    {
        button.ButtonState = -1;
        button.ChangeState(button.EnabledFlag ? ButtonStates.Normal : ButtonStates.Disabled, true);
    }

    // A disabled button's running transition lands on its end values, with a change that waits
    // for the press transition applied rather than queued again; none is current afterwards.
    public static void Disabled(IKitButton button)
    {
        button.EndHandlerAttached = false;
        if (YqAnimationRunner.Exists && !button.IsDeleted)
        {
            bool wait = button.WaitForActive;
            button.WaitForActive = false;
            YqTransition current = button.Current;
            if (current != null && current.IsRunning)
                current.End();
            button.WaitForActive = wait;
        }
        button.Current = null;
    }

    public static void Copy(IKitButton to, IKitButton from, ControlCopyFlags flags)
    {
        if ((flags & ControlCopyFlags.State) != 0)
        {
            to.Current = from.Current;
            if (Application.isPlaying)
                to.ChangeState(from.ButtonState);
        }
        ButtonSettings mine = to.Settings, theirs = from.Settings;
        StateTables.CopyInvocation(flags, ref mine.invokeTarget, ref mine.invokeMethod, ref mine.invokeEvent, ref mine.invokeDelay,
            theirs.invokeTarget, theirs.invokeMethod, theirs.invokeEvent, theirs.invokeDelay);
        if ((flags & ControlCopyFlags.Sound) != 0)
        {
            mine.overSound = theirs.overSound;
            mine.clickSound = theirs.clickSound;
        }
        if ((flags & ControlCopyFlags.Settings) != 0)
            mine.fireWhileActive = theirs.fireWhileActive;
        to.Settings = mine;
    }
}
