using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

public delegate void PanelTransitionDelegate(UIPanelBase panel, YqTransition transition);

// A group of controls, sprites and texts that enters and leaves the screen as one by running one of
// its transitions. The panel gathers the controls and sub-panels below it at its start and becomes
// their host, makes every object below it an extra subject of its transitions, runs one transition
// at a time (activating itself before it comes in and deactivating itself when it has gone out, if
// so set, and locking the router's input while the transitions so marked run), and tells one-shot
// and permanent listeners of each transition's end.
//
// Input locks come in pairs: a transition that locks takes the router's lock once and gives it back
// once, when it ends, when a newer request stops it, or when the panel is disabled in the middle of
// it (a disabled panel's tweens are stopped without an end, which would otherwise hold the lock
// until the next level load). Main thread only.
public abstract class UIPanelBase : UIHostBehaviour, IControlHost, IUIObject
{
    // The first four entries of every panel's transition list.
    public enum TransitionKind
    {
        InForward = 0,
        InBack = 1,
        OutForward = 2,
        OutBack = 3
    }

    public const int StandardTransitionCount = 4;

    protected List<IUIObject> childControls = new List<IUIObject>();
    protected List<UIPanelBase> childPanels = new List<UIPanelBase>();
    // Per transition kind: whether the router's input stays locked while it runs. A stored table
    // shorter than four entries leaves the missing kinds unlocked.
    public bool[] lockInputDuring = { true, true, true, true };
    protected YqTransition runningTransition;
    protected Dictionary<int, GameObject> subjects = new Dictionary<int, GameObject>();
    protected PanelTransitionDelegate transitionEndOnce;
    protected int lastTransitionIndex;
    protected bool started;
    // Order within a panel stack; lower comes first.
    public int index;
    public bool deactivateWhenOut;
    public bool releasePointersOnDisable;
    // Whether this panel holds one of the router's locks now.
    bool holdsLock;
    bool endHandlerAttached;

    public abstract YqTransitionSet TransitionList { get; }

    public IUIObject Holder
    {
        get { return holder; }
        set
        {
            IUIObject previous = holder;
            holder = value;
            IControlHost now = value as IControlHost;
            if (now != null)
                foreach (GameObject subject in SubjectList())
                    now.AddSubject(subject);
            IControlHost before = previous as IControlHost;
            if (before != null && previous != value)
                foreach (GameObject subject in SubjectList())
                    before.RemoveSubject(subject);
        }
    }

    List<GameObject> SubjectList() { return new List<GameObject>(subjects.Values); }

    public bool ReleasePointersOnDisable
    {
        get { return releasePointersOnDisable; }
        set { releasePointersOnDisable = value; }
    }

    public List<IUIObject> ChildControls { get { return childControls; } }
    public List<UIPanelBase> ChildPanels { get { return childPanels; } }
    public bool Started { get { return started; } }
    public int LastTransitionIndex { get { return lastTransitionIndex; } }
    public YqTransition RunningTransition { get { return runningTransition; } }

    public bool HasSubject(GameObject obj) { return obj != null && subjects.ContainsKey(obj.GetInstanceID()); }

    // ---- Engine messages ----

    public virtual void OnDisable()
    {
        if (!Application.isPlaying)
            return;
        if (YqAnimationRunner.Exists)
            YqAnimationRunner.instance.StopAll(gameObject);
        if (releasePointersOnDisable && UIManager.Exists)
            UIManager.instance.ReleaseControl(this);
        ReleaseLock();
    }

    // The start-up step, at most once: the children are gathered, the transitions' main subject is
    // the panel's object and their subjects are registered.
    public virtual void Start()
    {
        if (started)
            return;
        started = true;
        GatherChildren();
        YqTransition[] list = Transitions();
        for (int i = 0; i < list.Length; ++i)
            if (list[i] != null)
                list[i].MainSubject = gameObject;
        SetupTransitions();
    }

    YqTransition[] Transitions()
    {
        YqTransitionSet set = TransitionList;
        return set != null && set.transitions != null ? set.transitions : new YqTransition[0];
    }

    void GatherChildren()
    {
        childControls.Clear();
        bool routerLayer = UIManager.Exists && UIManager.instance.gameObject.layer == gameObject.layer;
        foreach (IUIObject control in ScriptsBelow<IUIObject>())
        {
            // Panels below are sub-panels, not controls.
            if (control is UIPanelBase)
                continue;
            if (routerLayer)
                SetLayerRecursively(control.gameObject, gameObject.layer);
            childControls.Add(control);
            control.AcceptHost(this);
        }
        foreach (UIPanelBase panel in ScriptsBelow<UIPanelBase>())
        {
            if (routerLayer)
                SetLayerRecursively(panel.gameObject, gameObject.layer);
            childPanels.Add(panel);
            panel.AcceptHost(this);
        }
    }

    public virtual void SetupTransitions()
    {
        YqTransition[] list = Transitions();
        if (!endHandlerAttached)
        {
            endHandlerAttached = true;
            for (int i = 0; i < list.Length && i < StandardTransitionCount; ++i)
                if (list[i] != null)
                    list[i].add_EndDelegate(OnTransitionEnded);
        }
        foreach (IUIObject control in childControls)
            RecordSubject(control.gameObject, list);
        Component[] scripts = GetComponentsInChildren(typeof(MonoBehaviour), true);
        for (int i = 0; i < scripts.Length; ++i)
            if (scripts[i] is SpriteRoot)
                RecordDrawn(scripts[i], list);
        for (int i = 0; i < scripts.Length; ++i)
            if (scripts[i] is SpriteText)
                RecordDrawn(scripts[i], list);
        Component[] renderers = GetComponentsInChildren(typeof(Renderer), true);
        for (int i = 0; i < renderers.Length; ++i)
            RecordDrawn(renderers[i], list);
    }

    void RecordDrawn(Component drawn, YqTransition[] list)
    {
        if (drawn.gameObject != gameObject)
            RecordSubject(drawn.gameObject, list);
    }

    void RecordSubject(GameObject obj, YqTransition[] list)
    {
        if (obj == null)
            return;
        int id = obj.GetInstanceID();
        if (subjects.ContainsKey(id))
            return;
        subjects[id] = obj;
        for (int i = 0; i < list.Length; ++i)
            if (list[i] != null)
                list[i].AddExtraSubject(obj);
    }

    // ---- Transitions ----

    bool LocksDuring(int kind)
    {
        return lockInputDuring != null && kind >= 0 && kind < StandardTransitionCount && kind < lockInputDuring.Length
            && lockInputDuring[kind];
    }

    void ReleaseLock()
    {
        if (!holdsLock)
            return;
        holdsLock = false;
        if (UIManager.Exists)
            UIManager.instance.UnlockInput();
    }

    public virtual void RunTransition(int index)
    {
        Start();
        RunAt(index);
    }

    // Stops the running transition (its end handling runs now), then starts the one at the index.
    protected void RunAt(int index)
    {
        // Stopping raises the running transition's end, so its end handling runs now; one that
        // raises none (a state transition of a subclass, without the handler) is simply dropped.
        if (runningTransition != null)
            runningTransition.Stop();
        runningTransition = null;
        YqTransition transition = TransitionAt(index);
        if (transition == null)
            return;
        lastTransitionIndex = index;
        if (LocksDuring(index) && UIManager.Exists)
        {
            UIManager.instance.LockInput();
            holdsLock = true;
        }
        runningTransition = transition;
        if (deactivateWhenOut && (index == 0 || index == 1))
        {
            gameObject.SetActive(true);
            Start();
        }
        transition.Start();
    }

    public virtual void RunTransitionNamed(string name)
    {
        Start();
        YqTransition[] list = Transitions();
        for (int i = 0; i < list.Length; ++i)
            if (list[i] != null && NameMatches(list[i].name, name))
                RunAt(i);
    }

    static bool NameMatches(string a, string b)
    {
        return string.Compare(a, b, true, CultureInfo.CurrentCulture) == 0;
    }

    public void Present() { RunTransition((int)TransitionKind.InForward); }

    public void Withdraw() { RunTransition((int)TransitionKind.OutForward); }

    // The end handling of the first four transitions.
    void OnTransitionEnded(YqTransition ended)
    {
        runningTransition = null;
        YqTransition[] list = Transitions();
        if (deactivateWhenOut && list.Length > 3 && (ended == list[2] || ended == list[3]))
            gameObject.SetActive(false);
        PanelTransitionDelegate once = transitionEndOnce;
        transitionEndOnce = null;
        if (once != null)
            once(this, ended);
        if (changeHandler != null)
            changeHandler(this);
        ReleaseLock();
    }

    public YqTransition TransitionAt(int index)
    {
        YqTransitionSet set = TransitionList;
        if (set == null || set.transitions == null || index < 0 || index >= set.transitions.Length)
            return null;
        return set.transitions[index];
    }

    public YqTransition TransitionNamed(string name)
    {
        foreach (YqTransition t in Transitions())
            if (t != null && NameMatches(t.name, name))
                return t;
        return null;
    }

    public string[] TransitionNames()
    {
        YqTransitionSet set = TransitionList;
        return set != null ? set.GetNames() : null;
    }

    public bool IsTransitioning() { return runningTransition != null; }

    public void AddTransitionEndDelegate(PanelTransitionDelegate d) { transitionEndOnce += d; }

    public static int CompareByIndex(UIPanelBase a, UIPanelBase b) { return a.index - b.index; }

    // ---- Hosting ----

    public void AddChild(GameObject obj)
    {
        UIPanelBase panel = obj != null ? obj.GetComponent<UIPanelBase>() : null;
        IUIObject control = panel == null ? KitComponents.Find<IUIObject>(obj) : null;
        if (control != null)
        {
            if (control.Holder != (IUIObject)this)
                control.Holder = this;
            childControls.Add(control);
        }
        else if (panel != null)
        {
            if (panel.Holder != (IUIObject)this)
                panel.Holder = this;
            childPanels.Add(panel);
        }
        AddSubject(obj);
    }

    public void RemoveChild(GameObject obj)
    {
        UIPanelBase panel = obj != null ? obj.GetComponent<UIPanelBase>() : null;
        IUIObject control = panel == null ? KitComponents.Find<IUIObject>(obj) : null;
        if (control != null)
        {
            childControls.Remove(control);
            if (control.Holder == (IUIObject)this)
                control.Holder = null;
        }
        else if (panel != null)
        {
            childPanels.Remove(panel);
            if (panel.Holder == (IUIObject)this)
                panel.Holder = null;
        }
        RemoveSubject(obj);
    }

    public void AddSubject(GameObject obj)
    {
        if (obj == null || subjects.ContainsKey(obj.GetInstanceID()))
            return;
        RecordSubject(obj, Transitions());
        IControlHost host = holder as IControlHost;
        if (host != null)
            host.AddSubject(obj);
    }

    public void RemoveSubject(GameObject obj)
    {
        if (obj == null || !subjects.Remove(obj.GetInstanceID()))
            return;
        foreach (YqTransition t in Transitions())
            if (t != null)
                t.RemoveExtraSubject(obj);
        IControlHost host = holder as IControlHost;
        if (host != null)
            host.RemoveSubject(obj);
    }

    public void MakeChild(GameObject obj)
    {
        AddChild(obj);
        obj.transform.parent = transform;
    }

    // ---- Input ----

    public enum PointerLeft
    {
        NoCollider,
        StillOver,
        Gone
    }

    // A pointer that left a hosted control (an exit notice or a release away from it) may still be
    // over the panel: while its ray hits the panel's own collider, the record becomes a hover or a
    // release of the panel.
    protected PointerLeft CheckPointerLeft(ref POINTER_INFO pointer)
    {
        Collider own = GetComponent<Collider>();
        if (own == null)
            return PointerLeft.NoCollider;
        RaycastHit hit;
        if (!own.Raycast(pointer.ray, out hit, pointer.rayReach))
            return PointerLeft.Gone;
        pointer.kind = (int)(pointer.kind == (int)PointerEventKind.HoverExit ? PointerEventKind.Hover : PointerEventKind.Release);
        return PointerLeft.StillOver;
    }

    // The record climbs to the host, marked as coming from inside.
    public virtual void TakePointer(POINTER_INFO pointer) { ControlSupport.PassToHolder(holder, ref pointer); }
}
