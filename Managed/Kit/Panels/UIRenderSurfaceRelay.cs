using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// Lets the kit's controls work when they are seen through a render texture: a second camera draws
// a set of controls into a texture on a 3-D object (the surface), and the input cameras see only
// the surface. When the router's pick ray hits the surface, the relay maps the hit's texture
// coordinate to a pixel of the second camera and answers the control found there; every record
// such a control processes first passes through the relay, which rewrites it into the second
// camera's terms. Optionally the second camera stays switched off while no control needs it.
public class UIRenderSurfaceRelay : MonoBehaviour, IUIObject, IYqDraggable
{
    public Camera surfaceCamera;
    public GameObject guiRoot;
    public List<IUIObject> relayedControls = new List<IUIObject>();
    protected IUIObject holder;
    public LayerMask castMask = -1;
    public float castDistance = float.PositiveInfinity;
    public bool autoRegister = true;
    public bool deactivateCamera;
    public float deactivateDelay;
    public bool deactivationPending;

    public virtual void Awake()
    {
        Collider own = GetComponent<Collider>();
        if (own != null)
            own.isTrigger = true;
        else
            Debug.LogError("Render surface relay '" + name + "' has no collider: the router cannot hit it", this);
        if (surfaceCamera == null)
            surfaceCamera = Camera.main;
        if (autoRegister)
            Register();
    }

    public IEnumerator Start()
    {
        yield return new WaitForEndOfFrame();
        if (deactivateCamera && surfaceCamera != null)
            surfaceCamera.gameObject.SetActive(false);
    }

    // A relayed control that has been destroyed since it was registered is passed over.
    static bool Gone(IUIObject control)
    {
        Object engineObject = control as Object;
        return control == null || ((object)engineObject != null && engineObject == null);
    }

    public void Register()
    {
        for (int i = 0; i < relayedControls.Count; ++i)
        {
            if (Gone(relayedControls[i]))
                continue;
            relayedControls[i].RemoveInputHandler(RelayInput);
            IYqDraggable draggable = relayedControls[i] as IYqDraggable;
            if (draggable != null)
                draggable.RemoveDropRelayHandler(RelayDrop);
        }
        relayedControls.Clear();
        if (guiRoot == null)
            return;
        Component[] behaviours = guiRoot.GetComponentsInChildren(typeof(MonoBehaviour), true);
        for (int i = 0; i < behaviours.Length; ++i)
        {
            IUIObject control = behaviours[i] as IUIObject;
            if (control == null || control == (IUIObject)this)
                continue;
            relayedControls.Add(control);
            control.AddInputHandler(RelayInput);
            IYqDraggable draggable = control as IYqDraggable;
            if (draggable != null)
                draggable.AddDropRelayHandler(RelayDrop);
        }
    }

    public void AddControl(IUIObject control)
    {
        if (control == null)
            return;
        relayedControls.Add(control);
        control.AddInputHandler(RelayInput);
    }

    public void RemoveControl(IUIObject control)
    {
        if (control == null)
            return;
        relayedControls.Remove(control);
        if (!Gone(control))
            control.RemoveInputHandler(RelayInput);
    }

    public void SetSurfaceCamera(Camera cam) { surfaceCamera = cam; }

    public void SetGuiRoot(GameObject root)
    {
        guiRoot = root;
        if (autoRegister)
            Register();
    }

    Vector3 SurfacePixel(Vector2 uv)
    {
        return new Vector3(uv.x * surfaceCamera.pixelWidth, uv.y * surfaceCamera.pixelHeight, 0f);
    }

    public IUIObject ResolveControl(ref POINTER_INFO record)
    {
        if (surfaceCamera == null)
            return null;
        Vector3 p = SurfacePixel(record.hit.textureCoord);
        GameObject cameraObject = surfaceCamera.gameObject;
        bool wasInactive = !cameraObject.activeInHierarchy;
        if (wasInactive)
            cameraObject.SetActive(true);
        IUIObject control = null;
        RaycastHit hit;
        if (Physics.Raycast(surfaceCamera.ScreenPointToRay(p), out hit, castDistance, castMask) && hit.collider != null)
            control = KitComponents.Find<IUIObject>(hit.collider.gameObject);
        if (deactivateCamera && control != null && control.ControlEnabled)
        {
            deactivationPending = false;
            StopAllCoroutines();
            wasInactive = false;
        }
        if (wasInactive)
            cameraObject.SetActive(false);
        return control;
    }

    public void RelayInput(ref POINTER_INFO record)
    {
        deactivationPending = false;
        StopAllCoroutines();
        if (surfaceCamera == null)
            return;
        float wheel = record.moveDelta.z;
        record.position = SurfacePixel(record.hit.textureCoord);
        Vector3 previous = record.position;
        Vector3 movement = Vector3.zero;
        Collider own = GetComponent<Collider>();
        RaycastHit before;
        if (record.previousRay.direction.sqrMagnitude > 0f && own != null
            && own.Raycast(record.previousRay, out before, record.rayReach))
        {
            previous = SurfacePixel(before.textureCoord);
            movement = record.position - previous;
        }
        movement.z = wheel;
        record.moveDelta = movement;
        record.ray = surfaceCamera.ScreenPointToRay(record.position);
        record.previousRay = surfaceCamera.ScreenPointToRay(previous);
        record.camera = surfaceCamera;
        record.rayReach = castDistance;
        record.layerMask = castMask;
        RaycastHit found;
        record.hit = Physics.Raycast(record.ray, out found, castDistance, castMask) ? found : default(RaycastHit);
        if (!deactivateCamera)
            return;
        switch ((PointerEventKind)record.kind)
        {
            case PointerEventKind.HoverExit:
            case PointerEventKind.ReleaseAway:
                StartCoroutine(DeactivateLater());
                break;
            case PointerEventKind.Tap:
                RaycastHit onTarget;
                Collider targetCollider = record.target != null && !Gone(record.target)
                    ? record.target.gameObject.GetComponent<Collider>() : null;
                if (targetCollider == null || !targetCollider.Raycast(record.ray, out onTarget, castDistance))
                    StartCoroutine(DeactivateLater());
                break;
        }
    }

    void RelayDrop(YqDragDropParams parms)
    {
        POINTER_INFO pointer = parms.pointer;
        RelayInput(ref pointer);
    }

    public void ActivateCamera()
    {
        if (surfaceCamera == null || surfaceCamera.gameObject.activeInHierarchy)
            return;
        surfaceCamera.gameObject.SetActive(true);
        StartCoroutine(DeactivateLater());
    }

    public void KeepCameraActive()
    {
        if (surfaceCamera == null)
            return;
        gameObject.SetActive(true);
        surfaceCamera.gameObject.SetActive(true);
        deactivationPending = false;
        StopAllCoroutines();
        deactivateCamera = false;
    }

    IEnumerator DeactivateLater()
    {
        deactivationPending = true;
        if (deactivateDelay == 0f)
            yield return null;
        else
            yield return new WaitForSeconds(deactivateDelay);
        yield return new WaitForEndOfFrame();
        if (deactivationPending && surfaceCamera != null)
            surfaceCamera.gameObject.SetActive(false);
    }

    // ---- Control members: the relay stands for the controls behind it ----

    public bool ControlEnabled { get { return false; } set { } }
    public bool ReleasePointersOnDisable { get { return false; } set { } }
    public IUIObject Holder { get { return holder; } set { holder = value; } }
    public bool AcceptHost(IUIObject candidate) { return ControlSupport.AcceptHost(this, candidate); }
    public bool TakesKeyFocus { get { return false; } }
    public void TakePointer(POINTER_INFO pointer) { }
    public void SetInputHandler(ControlInputDelegate handler) { }
    public void AddInputHandler(ControlInputDelegate handler) { }
    public void RemoveInputHandler(ControlInputDelegate handler) { }
    public void SetChangeHandler(ControlChangedDelegate handler) { }
    public void AddChangeHandler(ControlChangedDelegate handler) { }
    public void RemoveChangeHandler(ControlChangedDelegate handler) { }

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
    public void RaiseDragDrop(YqDragDropParams parms) { }
    public void AddDragDropHandler(DragDropDelegate handler) { }
    public void RemoveDragDropHandler(DragDropDelegate handler) { }
    public void SetDragDropHandler(DragDropDelegate handler) { }
    public void SetDropRelayHandler(DropRelayDelegate handler) { }
    public void AddDropRelayHandler(DropRelayDelegate handler) { }
    public void RemoveDropRelayHandler(DropRelayDelegate handler) { }
    public DropRelayDelegate GetDropRelayHandler() { return null; }
}
