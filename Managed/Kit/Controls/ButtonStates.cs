using OrvelEngine;

// The state machine the kit's buttons share: the per-state transitions named after the state they
// start from, which transition a change of state runs, where a pointer event takes a button and
// whether it fires.
public static class ButtonStates
{
    public const int Normal = 0, Over = 1, Active = 2, Disabled = 3;

    public static readonly string[] StateNames =
    {
        SpriteKitNames.StateNormal, SpriteKitNames.StateOver, SpriteKitNames.StateActive, SpriteKitNames.StateDisabled
    };

    public static readonly string[] LayerStateNames =
    {
        SpriteKitNames.LayerNormal, SpriteKitNames.LayerOver, SpriteKitNames.LayerActive, SpriteKitNames.LayerDisabled
    };

    // Per state entered, its transitions, one per state it can be entered from.
    public static YqTransitionSet[] NewTransitionTable()
    {
        return new YqTransitionSet[]
        {
            Set(SpriteKitNames.FromOver, SpriteKitNames.FromActive, SpriteKitNames.FromDisabled),
            Set(SpriteKitNames.FromNormal, SpriteKitNames.FromActive),
            Set(SpriteKitNames.FromNormal, SpriteKitNames.FromOver),
            Set(SpriteKitNames.FromNormal, SpriteKitNames.FromOver, SpriteKitNames.FromActive),
        };
    }

    static YqTransitionSet Set(params string[] names)
    {
        YqTransition[] list = new YqTransition[names.Length];
        for (int i = 0; i < names.Length; ++i)
            list[i] = new YqTransition(names[i]);
        return new YqTransitionSet(list);
    }

    public static string[] NewLabelTable()
    {
        return new string[] { SpriteKitNames.KeepCurrentLabel, SpriteKitNames.KeepCurrentLabel,
                              SpriteKitNames.KeepCurrentLabel, SpriteKitNames.KeepCurrentLabel };
    }

    // Which of the entered state's transitions a change from the previous state runs.
    public static int TransitionIndex(int newState, int previous)
    {
        switch (newState)
        {
            case Normal:
                return previous == Active ? 1 : previous == Disabled ? 2 : 0;
            case Over:
                return previous == Active ? 1 : 0;
            case Active:
                return previous == Over ? 1 : 0;
            case Disabled:
                return previous == Over ? 1 : previous == Active ? 2 : 0;
        }
        return 0;
    }

    public static YqTransition TransitionOf(YqTransitionSet[] table, int newState, int previous)
    {
        if (table == null || newState < 0 || newState >= table.Length || table[newState] == null)
            return null;
        YqTransition[] list = table[newState].transitions;
        int index = TransitionIndex(newState, previous);
        return list != null && index < list.Length ? list[index] : null;
    }

    // One of the two transitions into the pressed state.
    public static bool IsActiveTransition(YqTransitionSet[] table, YqTransition t)
    {
        if (t == null || table == null || table.Length <= Active || table[Active] == null)
            return false;
        YqTransition[] list = table[Active].transitions;
        for (int i = 0; i < list.Length && i < 2; ++i)
            if (list[i] == t)
                return true;
        return false;
    }

    // Where an event takes a button; -1 leaves it where it is. A hover also asks for the over
    // sound when it changes the state.
    public static int StateAfter(POINTER_INFO pointer, int current, Collider own, out bool overSound)
    {
        overSound = false;
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Press:
            case PointerEventKind.Drag:
                return Active;
            case PointerEventKind.Hover:
                if (current == Over)
                    return -1;
                overSound = true;
                return Over;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
                // A lifted finger leaves nothing over the button; the mouse stays over it.
                if (pointer.source == (int)PointerSource.Touch)
                    return Normal;
                return own != null && pointer.hit.collider == own ? Over : Normal;
            case PointerEventKind.HoverExit:
            case PointerEventKind.ReleaseAway:
                return Normal;
        }
        return -1;
    }

    // Fires on the invoke event, or on every event that leaves it pressed.
    public static bool Fires(int kind, int state, bool fireWhileActive, int invokeEvent)
    {
        return fireWhileActive ? state == Active : kind == invokeEvent;
    }

    // The firing: the click sound on the invoke event only, the delayed call by name, the change
    // handlers.
    public static void Fire(IUIObject button, int kind, int invokeEvent, AudioSource clickSound,
                            MonoBehaviour invokeTarget, string invokeMethod, float invokeDelay, ControlChangedDelegate changed)
    {
        if (kind == invokeEvent && clickSound != null)
            clickSound.PlayOneShot(clickSound.clip);
        if (invokeTarget != null)
            invokeTarget.Invoke(invokeMethod, invokeDelay);
        if (changed != null)
            changed(button);
    }
}
