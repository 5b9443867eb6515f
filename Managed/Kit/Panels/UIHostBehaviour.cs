using System.Collections.Generic;
using OrvelEngine;

// The transitions' directions of a panel stack's showing and hiding operations. Every value other
// than Forward and Auto means Back; for hiding, Auto means Back.
public enum PanelDirection
{
    Forward = 0,
    Back = 1,
    Auto = 2
}

// What panels and panel stacks share as hosts that the router and other hosts treat as controls:
// the handler lists of the control contract (kept, never called by the showing and hiding), the
// drop notifications, the enabled flag, and a host that is never dragged.
public abstract class UIHostBehaviour : MonoBehaviour, IYqDraggable
{
    protected IUIObject holder;
    protected ControlInputDelegate inputHandler;
    protected ControlChangedDelegate changeHandler;
    protected DragDropDelegate dropHandler;
    public bool controlEnabled = true;

    public virtual void SetInputHandler(ControlInputDelegate handler) { inputHandler = handler; }
    public virtual void AddInputHandler(ControlInputDelegate handler) { inputHandler += handler; }
    public virtual void RemoveInputHandler(ControlInputDelegate handler) { inputHandler -= handler; }
    public virtual void SetChangeHandler(ControlChangedDelegate handler) { changeHandler = handler; }
    public virtual void AddChangeHandler(ControlChangedDelegate handler) { changeHandler += handler; }
    public virtual void RemoveChangeHandler(ControlChangedDelegate handler) { changeHandler -= handler; }

    public virtual bool ControlEnabled
    {
        get { return controlEnabled; }
        set { controlEnabled = value; }
    }

    public bool TakesKeyFocus { get { return false; } }

    public IUIObject ResolveControl(ref POINTER_INFO pointer) { return (IUIObject)this; }

    // Adopts the candidate when it is the nearest host above this object: a plain store, the
    // subjects follow only through the holder's setter.
    public bool AcceptHost(IUIObject candidate)
    {
        if (candidate == null)
            return false;
        Transform candidateTransform = candidate.transform;
        for (Transform t = transform.parent; t != null; t = t.parent)
        {
            if (t == candidateTransform)
            {
                holder = candidate;
                return true;
            }
            if (KitComponents.Find<IControlHost>(t.gameObject) != null)
                return false;
        }
        return false;
    }

    // ---- Never dragged ----

    public object Data { get { return null; } set { } }
    public bool Draggable { get { return false; } set { } }
    public LayerMask DropLayerMask { get { return -1; } set { } }
    public bool DragActive { get { return false; } set { } }
    public GameObject DropCandidate { get { return null; } set { } }
    public bool DropAccepted { get { return false; } set { } }
    public float DragDepth { get { return 0f; } set { } }
    public int ReturnEasing { get { return 0; } set { } }
    public float ReturnDuration { get { return 0f; } set { } }
    public void FollowPointer(POINTER_INFO pointer) { }
    public void AbortDrag() { }

    public void RaiseDragDrop(YqDragDropParams parms)
    {
        if (dropHandler != null)
            dropHandler(parms);
    }

    public void AddDragDropHandler(DragDropDelegate handler) { dropHandler += handler; }
    public void RemoveDragDropHandler(DragDropDelegate handler) { dropHandler -= handler; }
    public void SetDragDropHandler(DragDropDelegate handler) { dropHandler = handler; }
    public void SetDropRelayHandler(DropRelayDelegate handler) { }
    public void AddDropRelayHandler(DropRelayDelegate handler) { }
    public void RemoveDropRelayHandler(DropRelayDelegate handler) { }
    public DropRelayDelegate GetDropRelayHandler() { return null; }

    // ---- Shared helpers ----

    // A new object of that name at that world pose, placed before the component is added (so its
    // start sees the final placement), carrying a new component of the type.
    protected static T CreateOn<T>(string name, Vector3 position, Quaternion rotation) where T : Component
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<T>();
    }

    // The object and all its descendants on a layer, depth first.
    public static void SetLayerRecursively(GameObject obj, int layer)
    {
        if (obj == null)
            return;
        obj.layer = layer;
        Transform t = obj.transform;
        for (int i = 0; i < t.childCount; ++i)
            SetLayerRecursively(t.GetChild(i).gameObject, layer);
    }

    // The scripts of a type on the object and its descendants, inactive ones included, in the
    // engine's order; the object's own are left out.
    protected List<T> ScriptsBelow<T>() where T : class
    {
        var found = new List<T>();
        Component[] all = GetComponentsInChildren(typeof(MonoBehaviour), true);
        for (int i = 0; i < all.Length; ++i)
        {
            T script = all[i] as T;
            if (script != null && all[i].gameObject != gameObject)
                found.Add(script);
        }
        return found;
    }
}
