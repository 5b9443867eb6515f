using OrvelEngine;

// A two-valued sprite control in a numbered group where at most one member is on: switching it
// on switches the others off. Three sprite states (on, off, disabled), layers with five layer
// states (on, off, disabled, over, pressed) that give pointer feedback, a transition per state
// entered, a sound and a method called by name when a pointer switches it on. A change while its
// object is inactive raises the change handlers at once and is shown when it is enabled again.
public class UIRadioButton : UISpriteControl, IRadioMember
{
    public const int On = 0, Off = 1, Disabled = 2, OverColumn = 3, ActiveColumn = 4;

    public static readonly string[] LayerColumnNames =
    {
        SpriteKitNames.LayerOn, SpriteKitNames.LayerOff, SpriteKitNames.LayerDisabled,
        SpriteKitNames.LayerOver, SpriteKitNames.LayerActive
    };

    protected UIRadioGroup group;
    public TextureSequence[] stateAnimations =
    {
        new TextureSequence(SpriteKitNames.StateOn), new TextureSequence(SpriteKitNames.StateOff),
        new TextureSequence(SpriteKitNames.StateDisabled)
    };
    public string[] labelPerState = RadioStates.NewLabelTable();
    public YqTransitionSet[] stateTransitions = RadioStates.NewTransitionTable();
    protected YqTransition currentTransition;
    // The layer sprites (the base's per-state table holds this one list).
    public SpriteRoot[] layers = new SpriteRoot[0];
    public MonoBehaviour invokeTarget;
    public string invokeMethod = "";
    public AudioSource clickSound;
    protected int[,] layerStateIndex;
    protected int state;
    protected int appliedLayerColumn;
    public bool value;
    public bool groupByParent = true;
    public int groupNumber;
    public bool initialValue;
    protected bool stateChangedWhileInactive;
    public int invokeEvent = (int)PointerEventKind.Tap;
    public float invokeDelay;
    public bool noHoverFeedback;

    public int State { get { return state; } }
    public UIRadioGroup Group { get { return group; } }
    public YqTransition CurrentTransition { get { return currentTransition; } }
    public int AppliedLayerColumn { get { return appliedLayerColumn; } }

    public virtual bool Value
    {
        get { return value; }
        set { SetValue(value, false); }
    }

    public virtual void SetValue(bool v) { SetValue(v, false); }

    public virtual void SetValue(bool v, bool suppressTransition)
    {
        bool was = value;
        value = v;
        if (v && group != null)
            group.SwitchOffOthers(this);
        ApplyValueState(suppressTransition);
        if (was != v && changeHandler != null)
            changeHandler(this);
    }

    int StateFromValue() { return !controlEnabled ? Disabled : value ? On : Off; }

    public virtual void ApplyValueState() { ApplyValueState(false); }

    public virtual void ApplyValueState(bool suppressTransition)
    {
        if (!started || geometry == null)
            return;
        int old = state;
        state = StateFromValue();
        if (!gameObject.activeInHierarchy)
        {
            stateChangedWhileInactive = true;
            return;
        }
        SetState(Mathf.Clamp(state, 0, 2));
        ApplyStateText(state);
        FitCollider();
        ApplyLayerColumn(state);
        if (suppressTransition)
            return;
        if (currentTransition != null && state != old)
            currentTransition.Stop();
        StartTransition(state, old);
    }

    void StartTransition(int next, int old)
    {
        currentTransition = RadioStates.TransitionOf(stateTransitions, next, old);
        if (currentTransition != null)
            currentTransition.Start();
    }

    // A layer column shown on every layer: hidden where a layer lacks it.
    public void ApplyLayerColumn(int column)
    {
        if (column == appliedLayerColumn)
            return;
        appliedLayerColumn = column;
        RadioStates.ShowColumn(layers, layerStateIndex, column, hidden);
    }

    protected void ShowDisabled()
    {
        int old = state;
        SetState(Disabled);
        ApplyStateText(Disabled);
        RadioStates.SwitchLayersWith(layers, layerStateIndex, Disabled);
        if (currentTransition != null)
            currentTransition.Stop();
        StartTransition(Disabled, old);
        state = Disabled;
    }

    public override bool ControlEnabled
    {
        get { return controlEnabled; }
        set
        {
            controlEnabled = value;
            if (value)
                ApplyValueState(false);
            else
                ShowDisabled();
        }
    }

    // ---- Group ----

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

    // A destroyed button leaves its group too: the registry outlives the scene.
    public override void OnDestroy()
    {
        base.OnDestroy();
        LeaveGroup();
    }

    // ---- States, labels, transitions ----

    public override TextureSequence[] States
    {
        get { return stateAnimations; }
        set { stateAnimations = value; }
    }

    public override TextureSequence DefaultState { get { return stateAnimations[value ? On : Off]; } }

    public override SpriteFrameRecord DefaultFrame
    {
        get
        {
            TextureSequence s = DefaultState;
            return s != null && s.frameRecords.Length > 0 ? s.frameRecords[0] : null;
        }
    }

    public override void ResetActiveUVs()
    {
        int first = controlEnabled ? (initialValue ? On : Off) : stateAnimations.Length - 1;
        BarParts.FirstFrameOf(this, stateAnimations, first, ref frame, ref activeUVs);
    }

    public override YqTransitionSet GetStateTransitions(int index) { return StateTables.SetOf(stateTransitions, index); }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return stateTransitions; }
        set { stateTransitions = value; }
    }

    // Texts of indices outside the table are none, and setting one does nothing.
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

    // ---- Pointer ----

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (!RunInputHandlers(ref pointer))
            return;
        if (pointer.kind == invokeEvent)
        {
            Value = true;
            StateTables.ClickAndInvoke(clickSound, invokeTarget, invokeMethod, invokeDelay);
        }
        int column = RadioStates.FeedbackColumn(pointer, state, OverColumn, ActiveColumn, noHoverFeedback, GetComponent<Collider>());
        if (column >= 0)
            ApplyLayerColumn(column);
        base.ProcessInput(ref pointer);
    }

    // ---- Life cycle ----

    public override void Awake()
    {
        base.Awake();
        value = initialValue;
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (!stateChangedWhileInactive)
            return;
        ApplyValueState(false);
        stateChangedWhileInactive = false;
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        stateLayers = new SpriteRoot[][] { layers };
        state = StateFromValue();
        if (Application.isPlaying)
        {
            RadioStates.SetMainSubject(stateTransitions, gameObject, label);
            layerStateIndex = RadioStates.IndexLayers(this, layers, LayerColumnNames, Disabled + 1, stateTransitions, state);
            if (GetComponent<Collider>() == null)
                CreateCollider();
            SetValue(value, true);
            if (groupByParent && transform.parent != null)
                JoinGroup(transform.parent.GetHashCode());
            else
                JoinGroup(groupNumber);
        }
        if (batched && hidden)
            Hide(true);
    }

    // ---- Copying ----

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIRadioButton other = source as UIRadioButton;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.State) != 0)
        {
            state = other.state;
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

    public static UIRadioButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIRadioButton>(name, position, Quaternion.identity);
    }

    public static UIRadioButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIRadioButton>(name, position, rotation);
    }
}

// What the radio and cycle buttons share: their default tables, which transition a change runs,
// the transitions' subjects, and the layer columns of the pointer feedback.
public static class RadioStates
{
    // Per state entered (on, off, disabled), its transitions from the two other states.
    public static YqTransitionSet[] NewTransitionTable()
    {
        return new YqTransitionSet[]
        {
            Set(SpriteKitNames.FromOff, SpriteKitNames.FromDisabled),
            Set(SpriteKitNames.FromOn, SpriteKitNames.FromDisabled),
            Set(SpriteKitNames.FromOn, SpriteKitNames.FromOff),
        };
    }

    public static YqTransitionSet Set(params string[] names)
    {
        YqTransition[] list = new YqTransition[names.Length];
        for (int i = 0; i < names.Length; ++i)
            list[i] = new YqTransition(names[i]);
        return new YqTransitionSet(list);
    }

    public static string[] NewLabelTable(int count = 3)
    {
        string[] labels = new string[count];
        for (int i = 0; i < count; ++i)
            labels[i] = SpriteKitNames.KeepCurrentLabel;
        return labels;
    }

    // Index within the entered state's set by the state left; -1 for none (no change).
    public static int TransitionIndex(int next, int old)
    {
        if (next == old && next >= 0 && next <= 2)
            return -1;
        switch (next)
        {
            case 0: return old == 2 ? 1 : 0;
            case 1: return old == 2 ? 1 : 0;
            case 2: return old == 1 ? 1 : 0;
        }
        return -1;
    }

    public static YqTransition TransitionOf(YqTransitionSet[] table, int next, int old)
    {
        int index = TransitionIndex(next, old);
        if (index < 0 || table == null || next >= table.Length || table[next] == null)
            return null;
        YqTransition[] list = table[next].transitions;
        return list != null && index < list.Length ? list[index] : null;
    }

    public static void SetMainSubject(YqTransitionSet[] table, GameObject subject, SpriteText label)
    {
        for (int s = 0; s < table.Length; ++s)
        {
            if (table[s] == null)
                continue;
            YqTransition[] list = table[s].transitions;
            for (int i = 0; i < list.Length; ++i)
            {
                list[i].MainSubject = subject;
                if (label != null)
                    list[i].AddExtraSubject(label.gameObject);
            }
        }
    }

    public static void AddSubjectToSet(YqTransitionSet[] table, int s, GameObject subject)
    {
        if (s < 0 || s >= table.Length || table[s] == null)
            return;
        YqTransition[] list = table[s].transitions;
        for (int i = 0; i < list.Length; ++i)
            list[i].AddExtraSubject(subject);
    }

    public static void AddSubjectToAll(YqTransitionSet[] table, GameObject subject)
    {
        for (int s = 0; s < table.Length; ++s)
            AddSubjectToSet(table, s, subject);
    }

    // Per layer, its index of each named column (-1 where it lacks one); the first columns' layers
    // join those states' transitions as subjects, and each layer shows the column given (hidden
    // where it lacks it). An empty entry is reported and left at 0.
    public static int[,] IndexLayers(SpriteRoot owner, SpriteRoot[] layers, string[] columns, int withSubjects,
        YqTransitionSet[] table, int shown)
    {
        int[,] index = new int[layers.Length, columns.Length];
        for (int j = 0; j < layers.Length; ++j)
        {
            if (layers[j] == null)
            {
                Debug.LogError(SpriteKitNames.EmptyLayerError + owner.name, owner);
                continue;
            }
            for (int c = 0; c < columns.Length; ++c)
            {
                index[j, c] = layers[j].GetStateIndex(columns[c]);
                if (c < withSubjects && index[j, c] != -1)
                    AddSubjectToSet(table, c, layers[j].gameObject);
            }
            if (shown < 0 || shown >= columns.Length)
                continue;
            if (index[j, shown] == -1)
                layers[j].Hide(true);
            else
                layers[j].SetState(index[j, shown]);
        }
        return index;
    }

    // Each layer hidden where it lacks the column, else shown (or kept hidden with the control)
    // in the column's state.
    public static void ShowColumn(SpriteRoot[] layers, int[,] index, int column, bool hidden)
    {
        if (index == null || column < 0 || column >= index.GetLength(1))
            return;
        for (int j = 0; j < layers.Length && j < index.GetLength(0); ++j)
        {
            if (layers[j] == null)
                continue;
            int i = index[j, column];
            if (i == -1)
            {
                layers[j].Hide(true);
                continue;
            }
            layers[j].Hide(hidden);
            layers[j].SetState(i);
        }
    }

    // Layers that have the column switch to it; the others are left as they are.
    public static void SwitchLayersWith(SpriteRoot[] layers, int[,] index, int column)
    {
        if (index == null || column < 0 || column >= index.GetLength(1))
            return;
        for (int j = 0; j < layers.Length && j < index.GetLength(0); ++j)
            if (layers[j] != null && index[j, column] != -1)
                layers[j].SetState(index[j, column]);
    }

    // The layer column a pointer event shows: pressed while held, over while a mouse hovers or is
    // released over the control, the state's own otherwise; -1 leaves the layers as they are.
    public static int FeedbackColumn(POINTER_INFO pointer, int state, int over, int active, bool noHover, Collider own)
    {
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Press:
            case PointerEventKind.Drag:
                return noHover ? -1 : active;
            case PointerEventKind.Hover:
                return noHover ? -1 : over;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
                bool overIt = pointer.source != (int)PointerSource.Touch && own != null && pointer.hit.collider == own;
                return overIt && !noHover ? over : state;
            case PointerEventKind.HoverExit:
            case PointerEventKind.ReleaseAway:
                return state;
        }
        return -1;
    }
}
