using OrvelEngine;

// What drives a pointer (bit values).
public enum PointerSource
{
    Mouse = 1,
    Touch = 2,
    Ray = 4
}

// What happened to a pointer this frame. The readers write Unchanged..Hover and Drag; the router
// also writes Hover and HoverExit on records it delivers and sends HoverExit and ReleaseAway on
// copies.
public enum PointerEventKind
{
    Unchanged = 0,
    Press = 1,
    Release = 2,
    Tap = 3,
    Hover = 4,
    HoverExit = 5,
    ReleaseAway = 6,
    Drag = 7
}

// One pointer as one input camera sees it, refreshed in place every frame by the router and handed
// to controls by value.
public struct POINTER_INFO
{
    public int source;
    public Camera camera;
    public int index;
    public int sequence;
    public int kind;
    public RaycastHit hit;
    public bool down;
    public Vector3 position;
    public Vector3 pressPosition;
    public Vector3 moveDelta;
    public bool stillTap;
    public Ray ray;
    public Ray previousRay;
    public float rayReach;
    public IUIObject target;
    public LayerMask layerMask;
    public bool viaChild;
    public float pressTime;

    public void Copy(POINTER_INFO other)
    {
        this = other;
    }

    // Takes the motion of the pointer's record in another camera row; this row's identity, rays,
    // binding and cast settings stay, and its hit waits for this row's own cast.
    public void Reuse(POINTER_INFO other)
    {
        sequence = other.sequence;
        kind = other.kind;
        down = other.down;
        position = other.position;
        pressPosition = other.pressPosition;
        moveDelta = other.moveDelta;
        stillTap = other.stillTap;
        pressTime = other.pressTime;
        hit = default(RaycastHit);
    }

    // Prepares the record for a new press; identity, binding and cast settings stay.
    public void Reset(int pressSequence)
    {
        sequence = pressSequence;
        kind = (int)PointerEventKind.Unchanged;
        down = false;
        position = Vector3.zero;
        pressPosition = Vector3.zero;
        moveDelta = Vector3.zero;
        ray = default(Ray);
        previousRay = default(Ray);
        stillTap = true;
        hit = default(RaycastHit);
        pressTime = 0f;
    }
}

// The on-screen keyboard settings a focused control asks for.
public struct KEYBOARD_INFO
{
    public int keyboardType;
    public bool autoCorrect;
    public bool multiline;
    public bool secure;
    public bool alert;
    public bool hideInput;
    public int insertion;
}

public enum YqDragDropEvent
{
    Begin = 0,
    Update = 1,
    EnterTarget = 2,
    ExitTarget = 3,
    Cancelled = 4,
    ReturnDone = 5,
    Dropped = 6
}

// One drag-and-drop event: its kind, the dragged control and the pointer that caused it (all zero
// for events no pointer caused).
public struct YqDragDropParams
{
    public int kind;
    public IUIObject dragged;
    public POINTER_INFO pointer;

    public YqDragDropParams(int kind, IUIObject dragged, POINTER_INFO pointer)
    {
        this.kind = kind;
        this.dragged = dragged;
        this.pointer = pointer;
    }
}

public delegate void PointerListenerDelegate(POINTER_INFO pointer);
public delegate void ControlInputDelegate(ref POINTER_INFO pointer);
public delegate void ControlChangedDelegate(IUIObject control);
public delegate void DragDropDelegate(YqDragDropParams parms);
public delegate void DropRelayDelegate(YqDragDropParams parms);
public delegate void KeyFocusCommitDelegate(IKeyFocusable control);
