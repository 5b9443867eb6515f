using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// Shows one of the panels placed under it at a time: brings the chosen panel in with its
// in-transition while taking the current one out, picks the forward or back pair by the panels'
// order, keeps a history for going back (a null entry marks that nothing was shown after the
// current panel left), optionally keeps every other panel inactive, and can finish both transitions
// at once. The first stack that wakes is the static instance. Main thread only.
public class UIPanelStack : UIHostBehaviour, IControlHost, IUIObject
{
    protected List<UIPanelBase> panels = new List<UIPanelBase>();
    public UIPanelBase firstPanel;
    protected UIPanelBase current;
    protected List<UIPanelBase> history = new List<UIPanelBase>();
    public bool keepOthersInactive;
    public bool backInListOrder;
    public bool wrapAround;
    public bool outAtEnds;
    protected int runningCount;
    protected bool started;
    // The start-up step of a stack that was inactive when it ran, waiting for the stack's enable.
    StartUp waitingStartUp;

    static UIPanelStack s_Instance;

    public static UIPanelStack Instance() { return s_Instance; }

    public virtual void Awake()
    {
        if (s_Instance == null)
            s_Instance = this;
    }

    public virtual void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }

    public virtual void Start() { StartStartUp(); }

    public virtual void OnEnable()
    {
        if (waitingStartUp == null)
            return;
        StartUp step = waitingStartUp;
        waitingStartUp = null;
        StartCoroutine(step);
    }

    // Runs the start-up step up to its first pause; an inactive stack cannot host a coroutine, so
    // the rest of the step then waits for the stack's enable.
    void StartStartUp()
    {
        if (started)
            return;
        StartUp step = new StartUp(this);
        if (gameObject.activeInHierarchy)
            StartCoroutine(step);
        else if (step.MoveNext())
            waitingStartUp = step;
    }

    public UIPanelBase Current { get { return current; } }
    public int Count() { return panels.Count; }
    public UIPanelBase[] Panels { get { return panels.ToArray(); } }
    public UIPanelBase[] History { get { return history.ToArray(); } }
    public int RunningTransitionCount() { return runningCount; }
    public bool Started { get { return started; } }

    // Clears the panel list and refills it with the panels under the stack that take it as their
    // host, sorted by index.
    public void GatherPanels()
    {
        panels.Clear();
        Component[] all = GetComponentsInChildren(typeof(MonoBehaviour), true);
        for (int i = 0; i < all.Length; ++i)
        {
            UIPanelBase panel = all[i] as UIPanelBase;
            if (panel == null)
                continue;
            SetLayerRecursively(panel.gameObject, gameObject.layer);
            if (panel.AcceptHost(this))
                panels.Add(panel);
        }
        panels.Sort(UIPanelBase.CompareByIndex);
    }

    public virtual void HideOtherPanels()
    {
        if (!started || !keepOthersInactive)
            return;
        foreach (UIPanelBase panel in panels)
            if (panel != null && panel != current)
                panel.gameObject.SetActive(false);
    }

    // ---- Running the panels' transitions ----

    static int Resolve(int dir, UIPanelBase from, UIPanelBase to)
    {
        if (dir == (int)PanelDirection.Auto)
            return from != null && to != null && from.index > to.index ? (int)PanelDirection.Back : (int)PanelDirection.Forward;
        return dir == (int)PanelDirection.Forward ? (int)PanelDirection.Forward : (int)PanelDirection.Back;
    }

    static int OutKind(int dir)
    {
        return (int)(dir == (int)PanelDirection.Forward ? UIPanelBase.TransitionKind.OutForward : UIPanelBase.TransitionKind.OutBack);
    }

    static int InKind(int dir)
    {
        return (int)(dir == (int)PanelDirection.Forward ? UIPanelBase.TransitionKind.InForward : UIPanelBase.TransitionKind.InBack);
    }

    void RunPanelTransition(UIPanelBase panel, int kind)
    {
        panel.RunTransition(kind);
        if (panel.IsTransitioning())
        {
            panel.AddTransitionEndDelegate(OnPanelTransitionEnded);
            ++runningCount;
        }
    }

    void OnPanelTransitionEnded(UIPanelBase panel, YqTransition transition) { --runningCount; }

    void ActivateIfNeeded(UIPanelBase panel)
    {
        if (keepOthersInactive && !panel.gameObject.activeInHierarchy)
        {
            panel.Start();
            panel.gameObject.SetActive(true);
        }
    }

    void TakeOut(int kind)
    {
        if (current != null)
            RunPanelTransition(current, kind);
    }

    void BringIn(UIPanelBase panel, int kind)
    {
        ActivateIfNeeded(panel);
        RunPanelTransition(panel, kind);
    }

    void MarkNothingShown()
    {
        if (history.Count == 0 || history[history.Count - 1] != null)
            history.Add(null);
    }

    // ---- Showing ----

    public void ShowPanelDir(UIPanelBase panel, int dir)
    {
        StartStartUp();
        if (panel == current)
            return;
        dir = Resolve(dir, current, panel);
        TakeOut(OutKind(dir));
        current = panel;
        history.Add(panel);
        BringIn(panel, InKind(dir));
    }

    public void ShowPanel(UIPanelBase panel) { ShowPanelDir(panel, (int)PanelDirection.Auto); }

    UIPanelBase Named(string name)
    {
        foreach (UIPanelBase panel in panels)
            if (panel != null && string.Compare(panel.name, name, true, CultureInfo.CurrentCulture) == 0)
                return panel;
        return null;
    }

    UIPanelBase AtIndex(int index)
    {
        foreach (UIPanelBase panel in panels)
            if (panel != null && panel.index == index)
                return panel;
        Debug.LogWarning(SpriteKitNames.NoPanelAtIndexWarning + index.ToString(CultureInfo.InvariantCulture));
        return null;
    }

    public void ShowPanelNamedDir(string name, int dir)
    {
        StartStartUp();
        UIPanelBase panel = Named(name);
        if (panel != null)
            ShowPanelDir(panel, dir);
    }

    public void ShowPanelNamed(string name) { ShowPanelNamedDir(name, (int)PanelDirection.Auto); }

    public void ShowPanelAtDir(int index, int dir)
    {
        StartStartUp();
        UIPanelBase panel = AtIndex(index);
        if (panel != null)
            ShowPanelDir(panel, dir);
    }

    public void ShowPanelAt(int index) { ShowPanelAtDir(index, (int)PanelDirection.Auto); }

    public bool ShowNext()
    {
        StartStartUp();
        if (panels.Count == 0)
            return false;
        int i = current != null ? panels.IndexOf(current) : -1;
        if (i >= panels.Count - 1)
        {
            if (wrapAround)
            {
                i = -1;
            }
            else
            {
                if (outAtEnds)
                {
                    TakeOut((int)UIPanelBase.TransitionKind.OutForward);
                    current = null;
                    MarkNothingShown();
                }
                return false;
            }
        }
        TakeOut((int)UIPanelBase.TransitionKind.OutForward);
        current = panels[i + 1];
        history.Add(current);
        BringIn(current, (int)UIPanelBase.TransitionKind.InForward);
        return i + 1 < panels.Count - 1 || wrapAround;
    }

    public bool ShowPrevious()
    {
        if (backInListOrder)
        {
            if (panels.Count == 0)
                return false;
            int i = current != null ? panels.IndexOf(current) : -1;
            if (i <= 0)
            {
                if (wrapAround)
                {
                    i = panels.Count;
                }
                else
                {
                    if (outAtEnds)
                    {
                        TakeOut((int)UIPanelBase.TransitionKind.OutBack);
                        current = null;
                    }
                    return false;
                }
            }
            TakeOut((int)UIPanelBase.TransitionKind.OutBack);
            current = panels[i - 1];
            BringIn(current, (int)UIPanelBase.TransitionKind.InBack);
            return i - 1 > 0 || wrapAround;
        }
        if (history.Count > 1)
        {
            history.RemoveAt(history.Count - 1);
            TakeOut((int)UIPanelBase.TransitionKind.OutBack);
            current = history[history.Count - 1];
            if (current != null)
                BringIn(current, (int)UIPanelBase.TransitionKind.InBack);
            return history.Count > 1;
        }
        if (outAtEnds)
        {
            TakeOut((int)UIPanelBase.TransitionKind.OutBack);
            current = null;
            MarkNothingShown();
        }
        return false;
    }

    // ---- Hiding ----

    public void HideCurrentDir(int dir)
    {
        StartStartUp();
        TakeOut(OutKind(dir == (int)PanelDirection.Auto ? (int)PanelDirection.Back : dir));
        current = null;
        if (history.Count > 0 && history[history.Count - 1] != null)
            history.Add(null);
    }

    public void HideCurrent() { HideCurrentDir((int)PanelDirection.Auto); }

    // ---- Immediate forms: the transitions are finished at once ----

    static void EndRunning(UIPanelBase panel, int kind)
    {
        if (panel == null)
            return;
        YqTransition t = panel.TransitionAt(kind);
        if (t != null && t.AnyRunning)
            t.End();
    }

    public void PresentPanelDir(UIPanelBase panel, int dir)
    {
        StartStartUp();
        UIPanelBase previous = current;
        dir = Resolve(dir, current, panel);
        ShowPanelDir(panel, dir);
        EndRunning(previous, OutKind(dir));
        EndRunning(current, InKind(dir));
    }

    public void PresentPanel(UIPanelBase panel) { PresentPanelDir(panel, (int)PanelDirection.Auto); }

    public void PresentPanelNamedDir(string name, int dir)
    {
        StartStartUp();
        UIPanelBase panel = Named(name);
        if (panel != null)
            PresentPanelDir(panel, dir);
    }

    public void PresentPanelNamed(string name) { PresentPanelNamedDir(name, (int)PanelDirection.Auto); }

    public void PresentPanelAtDir(int index, int dir)
    {
        StartStartUp();
        UIPanelBase panel = AtIndex(index);
        if (panel != null)
            PresentPanelDir(panel, dir);
    }

    public void PresentPanelAt(int index) { PresentPanelAtDir(index, (int)PanelDirection.Auto); }

    public void WithdrawCurrentDir(int dir)
    {
        if (dir == (int)PanelDirection.Auto)
            dir = (int)PanelDirection.Back;
        UIPanelBase leaving = current;
        HideCurrentDir(dir);
        EndRunning(leaving, OutKind(dir));
    }

    public void WithdrawCurrent() { WithdrawCurrentDir((int)PanelDirection.Auto); }

    // ---- Hosting ----

    public void AddChild(GameObject obj)
    {
        UIPanelBase panel = obj != null ? obj.GetComponent<UIPanelBase>() : null;
        if (panel == null || panels.Contains(panel))
            return;
        panels.Add(panel);
        panels.Sort(UIPanelBase.CompareByIndex);
        panel.Holder = this;
    }

    public void RemoveChild(GameObject obj)
    {
        UIPanelBase panel = obj != null ? obj.GetComponent<UIPanelBase>() : null;
        if (panel == null)
            return;
        panels.Remove(panel);
        panel.Holder = null;
    }

    // A stack has no transitions of its own.
    public void AddSubject(GameObject subject) { }
    public void RemoveSubject(GameObject subject) { }

    public void MakeChild(GameObject obj)
    {
        AddChild(obj);
        obj.transform.parent = transform;
    }

    // ---- The control contract ----

    public IUIObject Holder
    {
        get { return holder; }
        set { holder = value; }
    }

    public bool ReleasePointersOnDisable { get { return false; } set { } }

    public void TakePointer(POINTER_INFO pointer) { }

    public static UIPanelStack Create(string name, Vector3 position)
    {
        return CreateOn<UIPanelStack>(name, position, Quaternion.identity);
    }

    // The one-time set-up: the panels gathered, the first panel made current (without a
    // transition), wrap-around forcing list order for going back, and with the others kept
    // inactive, one frame later every panel but the first and the current one deactivated.
    public sealed class StartUp : YqCoroutineStep
    {
        readonly UIPanelStack owner;
        int index;

        public StartUp(UIPanelStack owner) { this.owner = owner; }

        protected override bool Step(int resumeAt)
        {
            switch (resumeAt)
            {
                case 0:
                    if (owner.started)
                        return false;
                    owner.started = true;
                    owner.GatherPanels();
                    if (owner.firstPanel != null)
                    {
                        owner.current = owner.firstPanel;
                        owner.history.Add(owner.firstPanel);
                    }
                    if (owner.wrapAround)
                        owner.backInListOrder = true;
                    if (!owner.keepOthersInactive)
                        return false;
                    return Yield(null, 1);
                case 1:
                    for (index = 0; index < owner.panels.Count; ++index)
                    {
                        UIPanelBase panel = owner.panels[index];
                        if (panel != null && panel != owner.firstPanel && panel != owner.current)
                            panel.gameObject.SetActive(false);
                    }
                    return false;
                default:
                    return false;
            }
        }
    }
}
