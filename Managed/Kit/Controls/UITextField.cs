using OrvelEngine;

public delegate void TextFieldFocusDelegate(UITextField field);
public delegate string TextFieldValidator(UITextField field, string text, ref int insertion);

// The kit's text-entry control: a sprite control whose label text is the edited text. A press makes
// it the router's keyboard focus; the router opens the on-screen keyboard with the field's
// settings and hands it every change of the keyboard's text. The field filters the text (a
// single-line field ends editing at a line break), runs its validator, enforces its length limit,
// plays its typing or limit sound, keeps the insertion point and moves its caret. When editing
// ends the field commits: a method called by name on a component, then its commit handlers. The
// text area, the caret and the scrolling are in UITextFieldCaret.cs.
public partial class UITextField : UISpriteControl, IKeyFocusable
{
    const string LookState = "Field";
    const string CaretState = "Caret";
    const string FocusTransitionName = "Focus";
    const string DefaultMaskChar = "*";
    const string SeedText = "X";

    public TextureSequence[] states = { new TextureSequence(LookState), new TextureSequence(CaretState) };
    public YqTransitionSet[] transitionSets =
    {
        null, new YqTransitionSet(new YqTransition[] { new YqTransition(FocusTransitionName) })
    };
    public string maskChar = DefaultMaskChar;
    public MonoBehaviour commitTarget;
    public string commitMethod = "";
    protected KeyFocusCommitDelegate commitHandler;
    protected TextFieldValidator validator;
    public AudioSource typingSound;
    public AudioSource limitSound;
    public StateSprite caret;
    protected TextFieldFocusDelegate focusHandler;
    public Vector2 margins;
    public Rect3D clipRect;
    public float clipLeft, clipTop, clipRight, clipBottom;
    public int maxLength;
    public bool multiline;
    public bool password;
    public Vector2 caretExtent;
    public int caretAlignment = 6;
    public Vector3 caretShift = new Vector3(0f, 0f, -0.1f);
    public bool caretOnDevice;
    public bool limitReached;
    public int keyboardType;
    public bool autoCorrect;
    public bool alertKeyboard;
    public bool hideInput;
    public bool refuseFocus;
    public bool commitOnBlur;
    public int focusEvent = (int)PointerEventKind.Press;
    public int insertion;
    protected Vector3 lastPosition;
    protected Quaternion lastRotation;
    protected Vector3 lastScale;
    protected bool focused;
    public Vector3 textOrigin;

    public bool Focused { get { return focused; } }

    public override TextureSequence[] States
    {
        get { return states; }
        set { states = value; }
    }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return transitionSets; }
        set { transitionSets = value; }
    }

    public override YqTransitionSet GetStateTransitions(int state)
    {
        return transitionSets != null && state >= 0 && state < transitionSets.Length ? transitionSets[state] : null;
    }

    YqTransition FocusTransition
    {
        get
        {
            YqTransitionSet set = GetStateTransitions(1);
            return set != null && set.transitions != null && set.transitions.Length > 0 ? set.transitions[0] : null;
        }
    }

    public override void Awake()
    {
        base.Awake();
        labelAnchor = 0;
        labelAlignment = 0;
    }

    // ---- Focus ----

    public override bool TakesKeyFocus
    {
        get
        {
            if (refuseFocus)
                return false;
            focused = controlEnabled;
            return focused;
        }
    }

    public void FocusLost()
    {
        if (commitOnBlur)
            Commit();
        focused = false;
        HideCaret();
    }

    public string GetInputInfo(ref KEYBOARD_INFO info)
    {
        info.keyboardType = keyboardType;
        info.autoCorrect = autoCorrect;
        info.multiline = multiline;
        info.secure = password;
        info.alert = alertKeyboard;
        info.hideInput = hideInput;
        info.insertion = insertion;
        ShowCaret();
        return Text;
    }

    public string Content { get { return Text; } }
    public bool IsPassword { get { return password; } }

    public string ApplyKeyboardText(string text, ref int insertionAt)
    {
        if (text == null)
            text = string.Empty;
        if (!multiline)
        {
            if (text.IndexOf('\n') >= 0)
            {
                DropFocus();
                text = Text ?? string.Empty;
            }
            if (text.IndexOf('\r') >= 0)
            {
                DropFocus();
                text = Text ?? string.Empty;
            }
        }
        if (validator != null)
            text = validator(this, text, ref insertionAt) ?? string.Empty;

        if (maxLength > 0 && text.Length > maxLength)
        {
            ControlChangedDelegate kept = changeHandler;
            changeHandler = null;
            try
            {
                string current = Text ?? string.Empty;
                Text = current.Length > maxLength ? current.Substring(0, maxLength) : current;
                --insertionAt;
                insertion = Mathf.Clamp(insertionAt, 0, maxLength);
                limitReached = true;
            }
            finally
            {
                changeHandler = kept;
            }
            if (changeHandler != null)
                changeHandler(this);
            PlayOnce(limitSound);
        }
        else
        {
            Text = text;
            insertion = insertionAt;
            PlayOnce(typingSound);
            if (changeHandler != null)
                changeHandler(this);
        }

        if (caret != null && caret.IsHidden && focused)
            caret.Hide(false);
        PlaceCaret(true);
        if (UIManager.Exists && UIManager.instance.Focus == null && !commitOnBlur)
            Commit();
        return Text;
    }

    void DropFocus()
    {
        if (UIManager.Exists)
            UIManager.instance.SetFocus(null);
    }

    static void PlayOnce(AudioSource source)
    {
        if (source != null && source.clip != null)
            source.PlayOneShot(source.clip);
    }

    public void Commit()
    {
        if (commitTarget != null && !string.IsNullOrEmpty(commitMethod))
            commitTarget.Invoke(commitMethod, 0f);
        if (commitHandler != null)
            commitHandler(this);
        if (UIManager.Exists)
            UIManager.instance.NoteCommit(this);
    }

    public void SetCommitDelegate(KeyFocusCommitDelegate handler) { commitHandler = handler; }
    public void AddCommitDelegate(KeyFocusCommitDelegate handler) { commitHandler += handler; }
    public void RemoveCommitDelegate(KeyFocusCommitDelegate handler) { commitHandler -= handler; }
    public void SetFocusDelegate(TextFieldFocusDelegate handler) { focusHandler = handler; }
    public void AddFocusDelegate(TextFieldFocusDelegate handler) { focusHandler += handler; }
    public void RemoveFocusDelegate(TextFieldFocusDelegate handler) { focusHandler -= handler; }
    public void SetValidator(TextFieldValidator handler) { validator = handler; }
    public void AddValidator(TextFieldValidator handler) { validator += handler; }
    public void RemoveValidator(TextFieldValidator handler) { validator -= handler; }

    public bool LimitReached() { return limitReached; }

    public void SetPassword(bool on)
    {
        password = on;
        if (label != null)
        {
            label.maskCharacter = maskChar;
            label.SetMaskFlag(on);
        }
    }

    // ---- Pointer ----

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        if (!controlEnabled || hidden)
        {
            base.ProcessInput(ref pointer);
            return;
        }
        if (inputHandler != null)
            inputHandler(ref pointer);
        if (controlEnabled && !hidden && pointer.kind == focusEvent && focusHandler != null)
            focusHandler(this);
        base.ProcessInput(ref pointer);
    }

    // ---- Text ----

    public override string Text
    {
        get { return labelText; }
        set
        {
            if (label == null && Application.isPlaying && !started)
                Start();
            string before = labelText ?? string.Empty;
            bool atEnd = insertion >= before.Length || before.Length == 0;
            bool hadLabel = label != null;
            base.Text = value;
            if (maxLength > 0)
                limitReached = (value ?? string.Empty).Length > maxLength;
            if (!hadLabel && label != null)
            {
                label.transform.localPosition = Vector3.zero;
                label.parseColorTags = false;
                label.multiline = multiline;
            }
            if (TransformMoved())
                UpdateClipping();
            if (atEnd)
                insertion = (labelText ?? string.Empty).Length;
            PlaceCaret(true);
            if (changeHandler != null)
                changeHandler(this);
        }
    }

    bool TransformMoved()
    {
        Transform t = transform;
        if (t.position == lastPosition && Quaternion.Dot(t.rotation, lastRotation) > 0.999999f && t.lossyScale == lastScale)
            return false;
        RecordTransform();
        return true;
    }

    void RecordTransform()
    {
        lastPosition = transform.position;
        lastRotation = transform.rotation;
        lastScale = transform.lossyScale;
    }

    // ---- Copying ----

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UITextField other = source as UITextField;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.Settings) != 0)
        {
            maxLength = other.maxLength;
            multiline = other.multiline;
            password = other.password;
            maskChar = other.maskChar;
            refuseFocus = other.refuseFocus;
            focusEvent = other.focusEvent;
            margins = other.margins;
            keyboardType = other.keyboardType;
            autoCorrect = other.autoCorrect;
            alertKeyboard = other.alertKeyboard;
            hideInput = other.hideInput;
            typingSound = other.typingSound;
            limitSound = other.limitSound;
        }
        if ((flags & ControlCopyFlags.Invocation) != 0)
        {
            commitTarget = other.commitTarget;
            commitMethod = other.commitMethod;
        }
        if ((flags & ControlCopyFlags.Appearance) != 0)
        {
            if (caret != null && other.caret != null)
                caret.Copy(other.caret);
            caretExtent = other.caretExtent;
            caretShift = other.caretShift;
            caretAlignment = other.caretAlignment;
            caretOnDevice = other.caretOnDevice;
        }
        if ((flags & ControlCopyFlags.State) != 0)
        {
            insertion = other.insertion;
            Text = other.Text;
        }
        SetMargins(margins);
    }

    public static UITextField Create(string name, Vector3 position)
    {
        return CreateSprite<UITextField>(name, position, Quaternion.identity);
    }

    public static UITextField Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UITextField>(name, position, rotation);
    }
}
