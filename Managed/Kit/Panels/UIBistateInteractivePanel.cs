using OrvelEngine;

// A panel that is open or closed and switches by itself in answer to pointers: a touch on the
// panel opens (or toggles) it, a touch arriving from one of its controls can open or close it, and
// while it is open a press outside it, or the pointer leaving it, can close it. Opening runs the
// panel's bring-in-forward transition and closing its dismiss-forward one; every transition request
// becomes a state change, so the state and the look never disagree.
//
// While it is open with one of the outside-press flags set, the panel listens to every pointer the
// router dispatches. The router outlives scene loads, so the listener is taken out whenever the
// panel is disabled or destroyed (and put back when an open panel is enabled again): a destroyed
// panel is never called. Main thread only.
public class UIBistateInteractivePanel : UIPanelBase
{
    public enum STATE
    {
        Open = 0,
        Closed = 1
    }

    // Which of the router's listener lists holds the outside-press handler.
    protected enum ListenerKind
    {
        None,
        Pointer,
        Ray
    }

    public delegate void PanelStateDelegate(STATE state);

    protected PanelStateDelegate stateChanged;
    public YqTransitionSet transitions = BasicPanel.StandardTransitions();
    protected STATE state = STATE.Open;
    public bool actOnTap = true;
    public bool openWhenTouched = true;
    public bool closeOnPressOutside = true;
    public bool closeOnPressElsewhere;
    public bool closeOnChildTouch;
    public bool closeWhenPointerLeaves;
    public bool openOnChildTouch = true;
    public STATE initialState = STATE.Closed;
    protected int lastSequence = -1;
    protected int lastSource = (int)(PointerSource.Mouse | PointerSource.Touch);
    protected ListenerKind listenerKind = ListenerKind.None;
    UIManager listeningTo;

    public override YqTransitionSet TransitionList { get { return transitions; } }

    public virtual void Awake() { state = initialState; }

    public STATE State { get { return state; } }
    public bool IsOpen() { return state == STATE.Open; }
    public bool IsListeningOutside { get { return listenerKind != ListenerKind.None; } }

    public void OpenPanel() { RunTransition((int)TransitionKind.InForward); }
    public void ClosePanel() { RunTransition((int)TransitionKind.OutForward); }
    public void Toggle() { SetState(state == STATE.Open ? STATE.Closed : STATE.Open); }

    public void AddStateChangedDelegate(PanelStateDelegate d) { stateChanged += d; }
    public void RemoveStateChangedDelegate(PanelStateDelegate d) { stateChanged -= d; }
    public void SetStateChangedDelegate(PanelStateDelegate d) { stateChanged = d; }

    public override void RunTransition(int kind)
    {
        SetState(kind == (int)TransitionKind.InForward || kind == (int)TransitionKind.InBack ? STATE.Open : STATE.Closed);
    }

    public void SetState(STATE s)
    {
        if (s == state)
            return;
        state = s;
        if (s == STATE.Open)
            Listen();
        else
            StopListening();
        base.RunTransition((int)(s == STATE.Open ? TransitionKind.InForward : TransitionKind.OutForward));
        if (stateChanged != null)
            stateChanged(s);
    }

    // ---- The outside-press listener ----

    void Listen()
    {
        if (listenerKind != ListenerKind.None || !(closeOnPressElsewhere || closeOnPressOutside) || !UIManager.Exists)
            return;
        if (!isActiveAndEnabledNow)
            return;
        listeningTo = UIManager.instance;
        if ((lastSource & ~(int)(PointerSource.Mouse | PointerSource.Touch)) == 0)
        {
            listeningTo.AddPointerListener(OnPressAnywhere);
            listenerKind = ListenerKind.Pointer;
        }
        else
        {
            listeningTo.AddRayListener(OnPressAnywhere);
            listenerKind = ListenerKind.Ray;
        }
    }

    void StopListening()
    {
        if (listenerKind == ListenerKind.None)
            return;
        if (listeningTo != null)
        {
            if (listenerKind == ListenerKind.Pointer)
                listeningTo.RemovePointerListener(OnPressAnywhere);
            else
                listeningTo.RemoveRayListener(OnPressAnywhere);
        }
        listenerKind = ListenerKind.None;
        listeningTo = null;
    }

    bool isActiveAndEnabledNow { get { return enabled && gameObject.activeInHierarchy; } }

    public virtual void OnEnable()
    {
        if (state == STATE.Open)
            Listen();
    }

    public override void OnDisable()
    {
        StopListening();
        base.OnDisable();
    }

    public virtual void OnDestroy() { StopListening(); }

    void OnPressAnywhere(POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Press || state != STATE.Open)
            return;
        if (pointer.target == null && closeOnPressOutside)
        {
            SetState(STATE.Closed);
            return;
        }
        if (!closeOnPressElsewhere)
            return;
        if (pointer.target != null && Inside(pointer.target.transform))
            return;
        SetState(STATE.Closed);
    }

    bool Inside(Transform t)
    {
        for (; t != null; t = t.parent)
            if (t == transform)
                return true;
        return false;
    }

    // ---- Pointer input ----

    public override void TakePointer(POINTER_INFO pointer)
    {
        if (!controlEnabled)
            return;
        if (inputHandler != null)
            inputHandler(ref pointer);
        lastSource = pointer.source;
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Press:
                if (!actOnTap)
                    HandleTouch(pointer);
                break;
            case PointerEventKind.Tap:
                HandleTouch(pointer);
                break;
            case PointerEventKind.HoverExit:
            case PointerEventKind.ReleaseAway:
                if (CheckPointerLeft(ref pointer) == PointerLeft.Gone && closeWhenPointerLeaves && state == STATE.Open)
                    SetState(STATE.Closed);
                break;
        }
        base.TakePointer(pointer);
    }

    void HandleTouch(POINTER_INFO pointer)
    {
        if (pointer.sequence == lastSequence)
            return;
        lastSequence = pointer.sequence;
        if (pointer.viaChild)
        {
            if (state == STATE.Closed && openOnChildTouch)
                SetState(STATE.Open);
            else if (state == STATE.Open && closeOnChildTouch)
                SetState(STATE.Closed);
            return;
        }
        if (openWhenTouched)
            SetState(STATE.Open);
        else
            Toggle();
    }

    public static UIBistateInteractivePanel Create(string name, Vector3 position)
    {
        return CreateOn<UIBistateInteractivePanel>(name, position, Quaternion.identity);
    }

    public static UIBistateInteractivePanel Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateOn<UIBistateInteractivePanel>(name, position, rotation);
    }
}
