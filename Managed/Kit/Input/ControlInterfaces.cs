using OrvelEngine;

// What the router finds on a hit collider and delivers pointer records to: every control and
// every panel.
public interface IUIObject
{
    bool ControlEnabled { get; set; }
    bool ReleasePointersOnDisable { get; set; }
    // The control that is to receive the pointer found on this object (usually itself). Gets the
    // router's own record.
    IUIObject ResolveControl(ref POINTER_INFO pointer);
    // The host this object is registered with (an object that also hosts children), or null.
    IUIObject Holder { get; set; }
    GameObject gameObject { get; }
    Transform transform { get; }
    string ToString();
    string name { get; }
    // Offered by a host scanning its children: adopts it when it is the nearest host above.
    bool AcceptHost(IUIObject candidate);
    bool TakesKeyFocus { get; }
    // The router's entry: the control processes its own copy of the record.
    void TakePointer(POINTER_INFO pointer);
    void SetInputHandler(ControlInputDelegate handler);
    void AddInputHandler(ControlInputDelegate handler);
    void RemoveInputHandler(ControlInputDelegate handler);
    void SetChangeHandler(ControlChangedDelegate handler);
    void AddChangeHandler(ControlChangedDelegate handler);
    void RemoveChangeHandler(ControlChangedDelegate handler);
}

// Drag-and-drop settings and steps of controls (panels answer as never dragged).
public interface IYqDraggable
{
    object Data { get; set; }
    bool Draggable { get; set; }
    LayerMask DropLayerMask { get; set; }
    bool DragActive { get; set; }
    GameObject DropCandidate { get; set; }
    bool DropAccepted { get; set; }
    float DragDepth { get; set; }
    int ReturnEasing { get; set; }
    float ReturnDuration { get; set; }
    void FollowPointer(POINTER_INFO pointer);
    void AbortDrag();
    void RaiseDragDrop(YqDragDropParams parms);
    void AddDragDropHandler(DragDropDelegate handler);
    void RemoveDragDropHandler(DragDropDelegate handler);
    void SetDragDropHandler(DragDropDelegate handler);
    void SetDropRelayHandler(DropRelayDelegate handler);
    void AddDropRelayHandler(DropRelayDelegate handler);
    void RemoveDropRelayHandler(DropRelayDelegate handler);
    DropRelayDelegate GetDropRelayHandler();
}

// Controls that take the keyboard focus.
public interface IKeyFocusable
{
    void FocusLost();
    string ApplyKeyboardText(string text, ref int insertion);
    string GetInputInfo(ref KEYBOARD_INFO info);
    void Commit();
    void SetCommitDelegate(KeyFocusCommitDelegate handler);
    string Content { get; }
    bool IsPassword { get; }
    void CaretUp();
    void CaretDown();
}

// What panels, lists and stacks offer the controls registered with them: the objects a control
// draws (its label and layers) are clipped and scrolled with the host, and the objects a host's
// transitions animate.
public interface IControlHost
{
    void AddChild(GameObject child);
    void RemoveChild(GameObject child);
    void AddSubject(GameObject subject);
    void RemoveSubject(GameObject subject);
}

// Component look-ups by interface: the kit's controls, panels and relays share no class, so the
// engine's look-up by class name cannot find them.
public static class KitComponents
{
    public static T Find<T>(GameObject go) where T : class
    {
        if ((object)go == null || go == null)
            return null;
        Component[] behaviours = go.GetComponents(typeof(MonoBehaviour));
        for (int i = 0; i < behaviours.Length; ++i)
        {
            T found = behaviours[i] as T;
            if (found != null)
                return found;
        }
        return null;
    }
}
