using System.Collections.Generic;
using OrvelEngine;

// What a scrolling list needs of its items (list entry buttons and entry groups).
public interface IUIListObject
{
    bool IsContainer();
    void ComputeExtents();
    Vector2 TopLeftEdge();
    Vector2 BottomRightEdge();
    void Hide(bool hide);
    bool IsHidden();
    Rect3D ClippingRect { get; }
    void SetClippingRect(Rect3D rect);
    bool Clipped { get; set; }
    void Unclip();
    void UpdateCollider();
    void SetList(UIListView list);
    UIListView GetList();
    int Index { get; set; }
    string Text { get; set; }
    SpriteText TextObject { get; }
    bool Selected { get; set; }
    void Delete();
    Camera RenderCamera { get; }
    void SetCameraTo(Camera cam);
    void SetCamera();
    GameObject gameObject { get; }
    Transform transform { get; }
    bool ControlEnabled { get; set; }
}

public delegate void ListItemEventDelegate(IUIListObject item);

[System.Serializable]
public class PrefabListItem
{
    public GameObject item;
    public string text = "";
}

// The kit's scrolling list: an ordered list of items laid out one after another along one axis in
// a child object (the mover) inside a rectangular viewing area. Dragging, flicking, the wheel, a
// coupled slider and scroll-to requests move the mover; items outside the area are hidden, items
// on its edges clipped. One item may be selected. This file holds the items, the selection and the
// control members; the motion is in UIListViewScrolling.cs, layout and clipping in
// UIListViewLayout.cs.
public partial class UIListView : MonoBehaviour, IUIObject, IYqDraggable
{
    public enum ORIENTATION { HORIZONTAL, VERTICAL }
    public enum DIRECTION { TtoB_LtoR, BtoT_RtoL }
    public enum ALIGNMENT { CENTER, LEFT_TOP, RIGHT_BOTTOM }

    public UIValueSlider slider;
    public Camera renderCamera;
    public GameObject[] sceneItems = new GameObject[0];
    public PrefabListItem[] prefabItems = new PrefabListItem[0];
    public MonoBehaviour invokeTarget;
    public string invokeMethod;
    public SpriteBatcher spriteBatcher;
    public bool touchScroll = true;
    public float scrollWheelFactor = 100f;
    public float scrollDecelCoef = 0.04f;
    public bool snap;
    public float minSnapDuration = 1f;
    public int scrollEasingType = 22;
    public ORIENTATION orientation = ORIENTATION.HORIZONTAL;
    public DIRECTION direction = DIRECTION.TtoB_LtoR;
    public ALIGNMENT alignment = ALIGNMENT.LEFT_TOP;
    public Vector2 viewableArea;
    public bool unitsInPixels;
    public float itemSpacing;
    public bool spacingAtEnds = true;
    public float extraEndSpacing;
    public bool activateWhenAdding = true;
    public bool clipContents = true;
    public bool clipWhenMoving;
    public bool positionItemsImmediately = true;
    public float dragThreshold = float.NaN;
    public bool detargetOnDisable;
    public int positionEasingType = 22;
    public float positionEaseDuration = 0.5f;
    public float positionEaseDelay;
    public bool blockInputWhileEasing = true;
    public bool relayoutOnEnable = true;
    public float velocitySampleInterval = 0.06f;

    protected GameObject mover;
    protected List<IUIListObject> items = new List<IUIListObject>();
    protected List<IUIListObject> shownItems = new List<IUIListObject>();
    protected List<IUIListObject> shownScratch = new List<IUIListObject>();
    protected List<IUIListObject> newItems = new List<IUIListObject>();
    protected List<YqAnimation> itemTweens = new List<YqAnimation>();
    protected YqAnimation scrollTween;
    protected IUIListObject selectedItem;
    protected IUIObject lastClickedControl;
    protected IUIObject holder;
    protected ControlInputDelegate inputDelegate;
    protected ControlChangedDelegate changeDelegate;
    protected ListItemEventDelegate itemEvent;
    protected DragDropDelegate dragDropDelegate;
    protected IUIListObject scrollTarget;
    protected Vector2 viewableAreaActual;
    protected float itemSpacingActual;
    protected float extraEndSpacingActual;
    protected float worldUnitsPerPixel;
    protected Rect3D clippingRect;
    protected float contentExtent;
    protected float scrollRange;
    protected float overscrollAllowance;
    protected float scrollPosition;
    protected bool controlEnabled = true;
    protected Vector3 cachedPosition;
    protected Quaternion cachedRotation;
    protected Vector3 cachedScale;
    protected bool awakened;
    protected bool started;
    protected bool relayoutPending;
    protected bool animateLayout;
    protected bool easeToEnd;

    public GameObject Mover { get { return mover; } }
    public int Count { get { return items.Count; } }
    public IUIObject LastClickedControl { get { return lastClickedControl; } }
    public IUIListObject ScrollTarget { get { return scrollTarget; } }
    public float ContentExtent { get { return contentExtent; } }
    public float ScrollRange { get { return scrollRange; } }
    public float OverscrollAllowance { get { return overscrollAllowance; } }
    public Vector2 ViewableAreaActual { get { return viewableAreaActual; } }
    public Rect3D ClippingRect { get { return clippingRect; } }
    public int ShownCount { get { return shownItems.Count; } }
    public IUIListObject ShownItem(int i) { return shownItems[i]; }

    public virtual void Awake()
    {
        if (awakened)
            return;
        awakened = true;
        if (direction == DIRECTION.BtoT_RtoL)
            scrollPosition = 1f;
        scrollInterpolator = YqAnimation.PickEasing(scrollEasingType);
        velocityLerpFactor = velocitySampleInterval / 0.045f;
    }

    public virtual void Start()
    {
        if (started)
            return;
        started = true;
        if (mover == null)
        {
            mover = new GameObject(SpriteKitNames.ListMoverObject);
            mover.transform.parent = transform;
            mover.transform.localPosition = Vector3.zero;
            mover.transform.localRotation = Quaternion.identity;
            mover.transform.localScale = Vector3.one;
        }
        SetupViewport();
        lastRealTime = KitClock.Monotonic;
        cachedPosition = transform.position;
        cachedRotation = transform.rotation;
        cachedScale = transform.lossyScale;
        UpdateClippingRect();
        if (slider != null)
        {
            slider.AddChangeHandler(OnSliderChanged);
            slider.AddInputHandler(OnSliderInput);
        }
        if (GetComponent<Collider>() == null && touchScroll)
            FitOwnCollider();
        if (sceneItems != null)
            for (int i = 0; i < sceneItems.Length; ++i)
                if (sceneItems[i] != null)
                    AddItem(sceneItems[i]);
        if (prefabItems != null)
            for (int i = 0; i < prefabItems.Length; ++i)
            {
                if (prefabItems[i] == null)
                    continue;
                GameObject prefab = prefabItems[i].item;
                if (prefab == null && prefabItems[0] != null)
                    prefab = prefabItems[0].item;
                if (prefab == null)
                    continue;
                string text = prefabItems[i].text == "" ? null : prefabItems[i].text;
                AppendItem(prefab, text);
            }
        if (float.IsNaN(dragThreshold) && UIManager.Exists)
            dragThreshold = UIManager.instance.dragStart;
    }

    void Initialise()
    {
        if (!awakened)
            Awake();
        if (!started)
            Start();
    }

    // Edit time only (the player draws no gizmos): the edges of the viewing area.
    void OnDrawGizmos()
    {
        SetupViewport();
        Vector3 right = transform.right * (viewableAreaActual.x * 0.5f * transform.lossyScale.x);
        Vector3 up = transform.up * (viewableAreaActual.y * 0.5f * transform.lossyScale.y);
        Vector3 at = transform.position;
        Gizmos.color = new Color(1f, 0f, 0.5f, 1f);
        Gizmos.DrawLine(at - right + up, at + right + up);
        Gizmos.DrawLine(at + right + up, at + right - up);
        Gizmos.DrawLine(at + right - up, at - right - up);
        Gizmos.DrawLine(at - right - up, at - right + up);
    }

    // The editing tool's script selector for the invoke target and method; nothing in play.
    public void SelectInvokeTarget(object aid)
    {
        if (!Application.isPlaying)
            StateListEdits.PickInvokeTarget(aid, ref invokeTarget, ref invokeMethod);
    }

    public void SetupViewport()
    {
        if (renderCamera == null)
        {
            Camera first = UIManager.Exists ? UIManager.instance.FirstInputCamera : null;
            renderCamera = first != null ? first : Camera.main;
        }
        if (unitsInPixels && renderCamera != null)
        {
            worldUnitsPerPixel = WorldUnitsPerPixel(renderCamera);
            viewableAreaActual = viewableArea * worldUnitsPerPixel;
            itemSpacingActual = itemSpacing * worldUnitsPerPixel;
            extraEndSpacingActual = extraEndSpacing * worldUnitsPerPixel;
        }
        else
        {
            viewableAreaActual = viewableArea;
            itemSpacingActual = itemSpacing;
            extraEndSpacingActual = extraEndSpacing;
        }
        if (touchScroll)
            FitOwnCollider();
        for (int i = 0; i < items.Count; ++i)
            items[i].SetCamera();
    }

    void FitOwnCollider()
    {
        BoxCollider box = GetComponent<Collider>() as BoxCollider;
        if (box == null)
            box = gameObject.AddComponent<BoxCollider>();
        box.size = new Vector3(viewableAreaActual.x, viewableAreaActual.y, 0.001f);
        box.center = Vector3.forward * 0.01f;
        box.isTrigger = true;
    }

    float WorldUnitsPerPixel(Camera cam)
    {
        Plane plane = new Plane(cam.transform.forward, cam.transform.position);
        float d = plane.GetDistanceToPoint(transform.position);
        Vector3 a = cam.ScreenToWorldPoint(new Vector3(0f, 1f, d));
        Vector3 b = cam.ScreenToWorldPoint(new Vector3(0f, 0f, d));
        return Vector3.Distance(a, b);
    }

    public void UpdateClippingRect()
    {
        float w = viewableAreaActual.x, h = viewableAreaActual.y;
        Rect3D r = new Rect3D(new Vector3(-w / 2f, h / 2f, 0f), new Vector3(w / 2f, h / 2f, 0f), new Vector3(-w / 2f, -h / 2f, 0f));
        r.Transform(transform.localToWorldMatrix);
        clippingRect = r;
        for (int i = 0; i < items.Count; ++i)
        {
            SpriteText text = items[i].TextObject;
            if (text != null)
                text.SetClippingRect(clippingRect);
        }
    }

    public void SetViewableAreaPixelDimensions(Camera cam, int w, int h)
    {
        float f = WorldUnitsPerPixel(cam);
        viewableAreaActual = new Vector2(w * f, h * f);
        UpdateClippingRect();
        RelayoutItems();
    }

    public void UpdateCamera()
    {
        SetupViewport();
        UpdateClippingRect();
        RelayoutItems();
    }

    // ---- Items ----

    public void AddItem(GameObject go)
    {
        IUIListObject item = KitComponents.Find<IUIListObject>(go);
        if (item == null)
        {
            Debug.LogWarning("GameObject '" + go.name + "' has no list item component and was not added to list '" + name + "'");
            return;
        }
        AddItem(item);
    }

    public void AddItem(IUIListObject item) { AddItem(item, null); }

    public void AddItem(IUIListObject item, string text)
    {
        Initialise();
        InsertItem(item, items.Count, text, false);
    }

    public void InsertItem(IUIListObject item, int position) { InsertItem(item, position, null, false); }
    public void InsertItem(IUIListObject item, int position, bool animate) { InsertItem(item, position, null, animate); }
    public void InsertItem(IUIListObject item, int position, string text) { InsertItem(item, position, text, false); }

    public void InsertItem(IUIListObject item, int position, string text, bool animate)
    {
        animateLayout = position < items.Count && animate;
        easeToEnd = animate;
        Initialise();
        GameObject go = item.gameObject;
        if (activateWhenAdding && !go.activeInHierarchy)
            go.SetActive(true);
        if (!gameObject.activeInHierarchy)
            go.SetActive(false);
        go.layer = gameObject.layer;
        IControlHost host = holder as IControlHost;
        if (host != null)
            host.AddChild(go);
        item.transform.parent = mover.transform;
        item.transform.localRotation = Quaternion.identity;
        item.transform.localScale = Vector3.one;
        item.transform.localPosition = Vector3.zero;
        item.SetList(this);
        if (text != null)
            item.Text = text;
        int index = Mathf.Clamp(position, 0, items.Count);
        if (clipContents)
        {
            item.Hide(true);
            if (!item.IsHidden())
                go.SetActive(false);
        }
        item.Index = index;
        newItems.Add(item);
        if (index == items.Count)
        {
            items.Add(item);
            shownItems.Add(item);
        }
        else
        {
            relayoutPending = true;
            items.Insert(index, item);
            if (shownItems.Count == 0)
                shownItems.Add(item);
            else if (index > 0)
            {
                int k = shownItems.IndexOf(items[index - 1]);
                if (k < 0)
                {
                    if (shownItems[0].Index < index)
                        shownItems.Add(item);
                    else
                        shownItems.Insert(0, item);
                }
                else
                    shownItems.Insert(k + 1, item);
            }
        }
        if (positionItemsImmediately)
            PlacePending();
    }

    // Places the items inserted since the last pass: all of them again when an insertion came
    // before the end or existing items are to glide, else only the new ones.
    void PlacePending()
    {
        if (relayoutPending || animateLayout)
        {
            RelayoutItems();
            relayoutPending = false;
            newItems.Clear();
        }
        else
            PositionNewItems();
    }

    public IUIListObject AppendItem(GameObject prefab) { return AppendItem(prefab, null); }

    public IUIListObject AppendItem(GameObject prefab, string text)
    {
        Initialise();
        return InsertItemAt(prefab, items.Count, text);
    }

    public IUIListObject InsertItemAt(GameObject prefab, int position, string text) { return CreateItem(prefab, position, text, false); }
    public IUIListObject CreateItem(GameObject prefab, int position) { return CreateItem(prefab, position, null, false); }
    public IUIListObject CreateItem(GameObject prefab, int position, bool animate) { return CreateItem(prefab, position, null, animate); }

    IUIListObject CreateItem(GameObject prefab, int position, string text, bool animate)
    {
        IUIListObject source = KitComponents.Find<IUIListObject>(prefab);
        if (source == null)
            return null;
        source.SetCameraTo(renderCamera);
        GameObject clone;
        if (spriteBatcher == null)
            clone = (GameObject)Instantiate(prefab, Vector3.zero, Quaternion.identity);
        else if (source.IsContainer())
        {
            clone = (GameObject)Instantiate(prefab, Vector3.zero, Quaternion.identity);
            Component[] sprites = clone.GetComponentsInChildren(typeof(SpriteRoot), true);
            for (int i = 0; i < sprites.Length; ++i)
                spriteBatcher.RegisterSprite((SpriteRoot)sprites[i]);
        }
        else
        {
            SpriteRoot spawned = spriteBatcher.SpawnSprite(prefab);
            if (spawned == null)
                return null;
            clone = spawned.gameObject;
        }
        IUIListObject item = KitComponents.Find<IUIListObject>(clone);
        if (item == null)
            return null;
        InsertItem(item, position, text, animate);
        return item;
    }

    public void RemoveItem(int index, bool destroy) { RemoveItem(index, destroy, false); }

    public void RemoveItem(int index, bool destroy, bool animate)
    {
        if (index < 0 || index >= items.Count)
            return;
        animateLayout = index != items.Count - 1 && animate;
        easeToEnd = animate;
        IUIListObject item = items[index];
        IControlHost host = holder as IControlHost;
        if (host != null)
            host.RemoveChild(item.gameObject);
        if (selectedItem == item)
        {
            selectedItem = null;
            item.Selected = false;
        }
        if (lastClickedControl != null)
        {
            if (lastClickedControl == item as IUIObject
                || (lastClickedControl.Holder != null && lastClickedControl.Holder == item as IUIObject))
                lastClickedControl = null;
        }
        shownItems.Remove(item);
        newItems.Remove(item);
        if (destroy)
        {
            item.Delete();
            Destroy(item.gameObject);
        }
        else
        {
            item.transform.parent = null;
            item.gameObject.SetActive(false);
        }
        items.RemoveAt(index);
        RepositionItems();
    }

    public void RemoveItem(IUIListObject item, bool destroy) { RemoveItem(item, destroy, false); }

    public void RemoveItem(IUIListObject item, bool destroy, bool animate)
    {
        int index = items.IndexOf(item);
        if (index >= 0)
            RemoveItem(index, destroy, animate);
    }

    public void ClearList(bool destroy)
    {
        IControlHost host = holder as IControlHost;
        selectedItem = null;
        lastClickedControl = null;
        for (int i = 0; i < items.Count; ++i)
        {
            IUIListObject item = items[i];
            if (host != null)
                host.RemoveChild(item.gameObject);
            item.transform.parent = null;
            if (destroy)
            {
                // The item's generated meshes go with it, as on removal.
                item.Delete();
                Destroy(item.gameObject);
            }
            else
                item.gameObject.SetActive(false);
        }
        shownItems.Clear();
        items.Clear();
        newItems.Clear();
        RepositionItems();
    }

    public IUIListObject GetItem(int index) { return index >= 0 && index < items.Count ? items[index] : null; }

    // ---- Selection ----

    public IUIListObject SelectedItem
    {
        get { return selectedItem; }
        set
        {
            IUIListObject previous = selectedItem;
            if (previous != null)
                previous.Selected = false;
            if (value == null)
            {
                selectedItem = null;
                return;
            }
            selectedItem = value;
            value.Selected = true;
            if (value != previous && changeDelegate != null)
                changeDelegate(this);
        }
    }

    public void SelectIndex(int index)
    {
        if (index >= 0 && index < items.Count)
        {
            SelectedItem = items[index];
            return;
        }
        IUIListObject previous = selectedItem;
        if (previous != null)
            previous.Selected = false;
        selectedItem = null;
        if (previous != null && changeDelegate != null)
            changeDelegate(this);
    }

    public void DidSelect(IUIListObject item)
    {
        if (selectedItem != null)
            selectedItem.Selected = false;
        selectedItem = item;
        item.Selected = true;
        DidClick(item as IUIObject);
    }

    public void DidClick(IUIObject control)
    {
        lastClickedControl = control;
        if (invokeTarget != null && !string.IsNullOrEmpty(invokeMethod))
            invokeTarget.Invoke(invokeMethod, 0f);
        if (changeDelegate != null)
            changeDelegate(this);
    }

    // ---- Life cycle ----

    public virtual void OnEnable()
    {
        gameObject.SetActive(true);
        if (!started)
            return;
        if (relayoutOnEnable)
            RelayoutItems();
        ClipItems();
    }

    public virtual void OnDisable() { ControlSupport.StopOnDisable(this, detargetOnDisable); }

    public static UIListView Create(string name, Vector3 position) { return Create(name, position, Quaternion.identity); }

    public static UIListView Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<UIListView>();
    }

    // ---- Control members ----

    public bool ControlEnabled
    {
        get { return controlEnabled; }
        set
        {
            controlEnabled = value;
            for (int i = 0; i < items.Count; ++i)
                items[i].ControlEnabled = value;
        }
    }

    public IUIObject Holder
    {
        get { return holder; }
        set
        {
            if (value == holder)
            {
                holder = value;
                return;
            }
            IControlHost old = holder as IControlHost;
            if (old != null)
                for (int i = 0; i < items.Count; ++i)
                    old.RemoveChild(items[i].gameObject);
            holder = value;
            IControlHost next = value as IControlHost;
            if (next != null)
                for (int i = 0; i < items.Count; ++i)
                    next.AddChild(items[i].gameObject);
        }
    }

    public bool AcceptHost(IUIObject candidate) { return ControlSupport.AcceptHost(this, candidate); }
    public bool ReleasePointersOnDisable { get { return detargetOnDisable; } set { detargetOnDisable = value; } }
    public IUIObject ResolveControl(ref POINTER_INFO pointer) { return this; }
    public bool TakesKeyFocus { get { return false; } }
    public void TakePointer(POINTER_INFO pointer) { OnInput(pointer); }
    public void SetInputHandler(ControlInputDelegate handler) { inputDelegate = handler; }
    public void AddInputHandler(ControlInputDelegate handler) { inputDelegate += handler; }
    public void RemoveInputHandler(ControlInputDelegate handler) { inputDelegate -= handler; }
    public void SetChangeHandler(ControlChangedDelegate handler) { changeDelegate = handler; }
    public void AddChangeHandler(ControlChangedDelegate handler) { changeDelegate += handler; }
    public void RemoveChangeHandler(ControlChangedDelegate handler) { changeDelegate -= handler; }
    public void AddItemEvent(ListItemEventDelegate handler) { itemEvent += handler; }
    public void RemoveItemEvent(ListItemEventDelegate handler) { itemEvent -= handler; }

    // ---- Drag members: the list itself is never dragged ----

    public object Data { get { return null; } set { } }
    public bool Draggable { get { return false; } set { } }
    public LayerMask DropLayerMask { get { return 0; } set { } }
    public bool DragActive { get { return false; } set { } }
    public GameObject DropCandidate { get { return null; } set { } }
    public bool DropAccepted { get { return false; } set { } }
    public float DragDepth { get { return 0f; } set { } }
    public int ReturnEasing { get { return -1; } set { } }
    public float ReturnDuration { get { return -1f; } set { } }
    public void FollowPointer(POINTER_INFO pointer) { }
    public void AbortDrag() { }

    public void RaiseDragDrop(YqDragDropParams parms)
    {
        if (dragDropDelegate != null)
            dragDropDelegate(parms);
    }

    public void AddDragDropHandler(DragDropDelegate handler) { dragDropDelegate += handler; }
    public void RemoveDragDropHandler(DragDropDelegate handler) { dragDropDelegate -= handler; }
    public void SetDragDropHandler(DragDropDelegate handler) { dragDropDelegate = handler; }
    public void SetDropRelayHandler(DropRelayDelegate handler) { }
    public void AddDropRelayHandler(DropRelayDelegate handler) { }
    public void RemoveDropRelayHandler(DropRelayDelegate handler) { }
    public DropRelayDelegate GetDropRelayHandler() { return null; }
}
