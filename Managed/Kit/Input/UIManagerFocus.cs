using System.Text;
using OrvelEngine;

// The router's keyboard focus: at most one control holds it. A press that binds a pointer to a
// control that takes the focus gives it the focus; the router opens the on-screen keyboard with the
// control's settings, hands each change of the keyboard's text to the control once per frame and,
// when the keyboard closes, applies its last text, drops the focus and commits the control. On a
// development host typed characters stand in for the keyboard. Main thread only.
public partial class UIManager
{
    public KEYBOARD_INFO keyboardSettings;

    protected IUIObject focus;
    protected TouchScreenKeyboard keyboard;
    protected string keyboardText = string.Empty;
    protected int insertionPoint;
    protected StringBuilder textBuffer = new StringBuilder();
    // The control whose editing the router is ending, and whether it has committed meanwhile: one
    // end of editing commits once, however the control ends it itself (Enter, commit on blur).
    IKeyFocusable endingControl;
    bool endingCommitted;

    const char Backspace = (char)8;
    const int DeleteKeyCode = 127;

    public IUIObject Focus { get { return focus; } }

    public int InsertionPoint
    {
        get { return insertionPoint; }
        set { insertionPoint = value; }
    }

    // The keyboard the router holds open, or null.
    public TouchScreenKeyboard OpenKeyboard { get { return keyboard; } }

    public void SetFocus(IUIObject candidate)
    {
        IUIObject next = candidate != null && candidate.TakesKeyFocus ? candidate : null;
        IKeyFocusable old = focus as IKeyFocusable;
        if (old != null)
            old.FocusLost();
        focus = next;
        if (next != null)
        {
            IKeyFocusable control = (IKeyFocusable)next;
            keyboardText = control.GetInputInfo(ref keyboardSettings) ?? string.Empty;
            if (!IsDevelopmentHost)
            {
                string placeholder = control.IsPassword ? string.Empty : keyboardText;
                TouchScreenKeyboard.hideInput = keyboardSettings.hideInput;
                keyboard = TouchScreenKeyboard.Open(keyboardText, (KeyboardKind)keyboardSettings.keyboardType,
                    keyboardSettings.autoCorrect, keyboardSettings.multiline, keyboardSettings.secure,
                    keyboardSettings.alert, placeholder);
                keyboard.text = keyboardText;
            }
            insertionPoint = keyboardSettings.insertion;
            textBuffer.Length = 0;
            textBuffer.Append(keyboardText);
        }
        else
            CloseKeyboard();
    }

    void CloseKeyboard()
    {
        if (keyboard == null)
            return;
        keyboard.active = false;
        keyboard = null;
    }

    // Told by a focusable control each time it commits, so that the router's own commit at the end
    // of editing is not a second one.
    public void NoteCommit(IKeyFocusable control)
    {
        if (control != null && control == endingControl)
            endingCommitted = true;
    }

    public void ReadKeyboard()
    {
        if (focus == null)
            return;
        if (IsDevelopmentHost)
        {
            EmulateKeyboard();
            return;
        }
        if (keyboard == null)
            return;
        IKeyFocusable control = (IKeyFocusable)focus;
        if (keyboard.done || !keyboard.active || keyboard.wasCanceled)
        {
            IUIObject remembered = focus;
            endingControl = control;
            endingCommitted = false;
            try
            {
                keyboardText = keyboard.text ?? string.Empty;
                keyboardText = control.ApplyKeyboardText(keyboardText, ref insertionPoint);
                // The control may have ended editing itself (a single-line field on Enter).
                if (focus == remembered)
                    SetFocus(null);
                else if (focus == null)
                    CloseKeyboard();
                if (!endingCommitted)
                    control.Commit();
            }
            finally
            {
                endingControl = null;
            }
            return;
        }
        string now = keyboard.text ?? string.Empty;
        if (now == keyboardText)
            return;
        insertionPoint = FirstDifference(keyboardText, now);
        keyboardText = now;
        control.ApplyKeyboardText(keyboardText, ref insertionPoint);
    }

    void EmulateKeyboard()
    {
        string typed = Input.inputString;
        bool deletePressed = Input.GetKeyDown((KeyCode)DeleteKeyCode);
        if (string.IsNullOrEmpty(typed) && !deletePressed)
            return;
        IKeyFocusable control = (IKeyFocusable)focus;
        keyboardText = control.Content ?? string.Empty;
        insertionPoint = Mathf.Clamp(insertionPoint, 0, keyboardText.Length);
        textBuffer.Length = 0;
        textBuffer.Append(keyboardText);
        if (typed != null)
        {
            for (int i = 0; i < typed.Length; ++i)
            {
                char c = typed[i];
                if (c == Backspace)
                {
                    bool wasAbove = insertionPoint > 0;
                    insertionPoint = Mathf.Max(0, insertionPoint - 1);
                    if (wasAbove && insertionPoint < textBuffer.Length)
                        textBuffer.Remove(insertionPoint, 1);
                }
                else
                {
                    textBuffer.Insert(insertionPoint, c);
                    ++insertionPoint;
                }
            }
        }
        if (deletePressed && insertionPoint < textBuffer.Length)
            textBuffer.Remove(insertionPoint, 1);
        keyboardText = textBuffer.ToString();
        keyboardText = control.ApplyKeyboardText(keyboardText, ref insertionPoint);
    }

    // The position just after the first character where the two texts differ, the length of b when
    // they agree up to the shorter one's end, 0 when either is null.
    public static int FirstDifference(string a, string b)
    {
        if (a == null || b == null)
            return 0;
        int shorter = Mathf.Min(a.Length, b.Length);
        for (int i = 0; i < shorter; ++i)
            if (a[i] != b[i])
                return i + 1;
        return b.Length;
    }

    // A press bound to a control moves the focus to it; a press on nothing clears it, the ray
    // pointer taking part only when it is set to move the focus.
    void FocusAfterPress(ref POINTER_INFO record)
    {
        bool fromRay = record.source == (int)PointerSource.Ray;
        if (record.target != null)
        {
            if (record.target != focus && (!fromRay || rayMovesFocus))
                SetFocus(record.target);
        }
        else if (fromRay == rayMovesFocus)
            SetFocus(null);
    }
}
