using System.Collections.Generic;
using OrvelEngine;

// A whole hierarchy (sprites, texts and controls under one root) as one entry of a scrolling list:
// it measures the hierarchy for the list's layout, clips, hides and re-cameras its sprites and texts
// together, and routes its children's pointer input so that a drag anywhere on it scrolls the list
// and a tap on a child control is reported to the list as a click. The controls under it take it as
// their host.
public class UIListEntryGroup : UIControl3D, IUIListObject, IControlHost
{
    public List<SpriteRoot> childSprites = new List<SpriteRoot>();
    public List<SpriteText> childTexts = new List<SpriteText>();
    public Camera renderCamera;
    public UIListView ownerList;
    protected bool started;
    protected Vector2 topLeftEdge;
    protected Vector2 bottomRightEdge;
    protected Rect3D clippingRect;
    protected bool clipped;
    public int listIndex;
    public bool selected;

    public override YqTransitionSet[] StateTransitionSets { get { return null; } set { } }
    public override YqTransitionSet GetStateTransitions(int state) { return null; }
    public override string[] StateNameList() { return null; }

    public override void Start()
    {
        if (started)
            return;
        started = true;
        base.Start();
        CollectChildren();
    }

    // Puts an object and its descendants on the group's layer when the group shares the router's.
    void MatchLayer(GameObject go)
    {
        if (!UIManager.Exists || UIManager.instance.gameObject.layer != gameObject.layer)
            return;
        UIPanelStack.SetLayerRecursively(go, gameObject.layer);
    }

    void TellHolder(GameObject go, bool add)
    {
        IControlHost host = holder as IControlHost;
        if (host == null)
            return;
        if (add)
            host.AddChild(go);
        else
            host.RemoveChild(go);
    }

    public void CollectChildren()
    {
        childSprites.Clear();
        Component[] sprites = GetComponentsInChildren(typeof(SpriteRoot), true);
        for (int i = 0; i < sprites.Length; ++i)
        {
            SpriteRoot sprite = (SpriteRoot)sprites[i];
            if (sprite.gameObject == gameObject)
                continue;
            MatchLayer(sprite.gameObject);
            IUIObject control = sprite as IUIObject;
            if (control != null && !control.AcceptHost(this))
                continue;
            childSprites.Add(sprite);
            TellHolder(sprite.gameObject, true);
            if (renderCamera != null)
                sprite.RenderCamera = renderCamera;
        }
        Component[] controls = GetComponentsInChildren(typeof(UIControl3D), true);
        for (int i = 0; i < controls.Length; ++i)
        {
            UIControl3D control = (UIControl3D)controls[i];
            if (control == this)
                continue;
            MatchLayer(control.gameObject);
            control.AcceptHost(this);
            TellHolder(control.gameObject, true);
        }
        childTexts.Clear();
        Component[] texts = GetComponentsInChildren(typeof(SpriteText), true);
        for (int i = 0; i < texts.Length; ++i)
        {
            SpriteText text = (SpriteText)texts[i];
            if (text.parentControl != null)
                continue;
            MatchLayer(text.gameObject);
            childTexts.Add(text);
            TellHolder(text.gameObject, true);
            if (renderCamera != null)
                text.RenderCamera = renderCamera;
        }
    }

    // ---- Entry members ----

    public bool IsContainer() { return true; }

    public void ComputeExtents()
    {
        if (!started)
            Start();
        // The extent always holds the group's origin.
        topLeftEdge = Vector2.zero;
        bottomRightEdge = Vector2.zero;
        if (label != null)
            MergeText(label);
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                MergeText(childTexts[i]);
        for (int i = 0; i < childSprites.Count; ++i)
        {
            SpriteRoot sprite = childSprites[i];
            if (sprite == null)
                continue;
            UISpriteControl control = sprite as UISpriteControl;
            if (control != null)
            {
                control.ComputeOuterBounds();
                Merge(sprite.transform, control.OuterTopLeft, control.OuterBottomRight);
            }
            else
                Merge(sprite.transform, sprite.FirstCorner, sprite.SecondCorner);
        }
    }

    void MergeText(SpriteText text)
    {
        text.Start();
        Merge(text.transform, text.FirstCorner, text.SecondCorner);
    }

    void Merge(Transform from, Vector3 first, Vector3 second)
    {
        Vector3 a = transform.InverseTransformPoint(from.TransformPoint(first));
        Vector3 b = transform.InverseTransformPoint(from.TransformPoint(second));
        topLeftEdge.x = Mathf.Min(topLeftEdge.x, a.x);
        topLeftEdge.y = Mathf.Max(topLeftEdge.y, a.y);
        bottomRightEdge.x = Mathf.Max(bottomRightEdge.x, b.x);
        bottomRightEdge.y = Mathf.Min(bottomRightEdge.y, b.y);
    }

    public Vector2 TopLeftEdge() { return topLeftEdge; }
    public Vector2 BottomRightEdge() { return bottomRightEdge; }

    public void Hide(bool hide)
    {
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].Hide(hide);
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].Hide(hide);
        if (label != null)
            label.Hide(hide);
    }

    bool IUIListObject.IsHidden() { return false; }

    public Rect3D ClippingRect { get { return clippingRect; } }

    public void SetClippingRect(Rect3D rect)
    {
        clipped = true;
        clippingRect = rect;
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].SetClippingRect(rect);
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].SetClippingRect(rect);
        if (label != null)
            label.SetClippingRect(rect);
    }

    public bool Clipped
    {
        get { return clipped; }
        set
        {
            if (value && !clipped)
                SetClippingRect(clippingRect);
            else if (!value && clipped)
                Unclip();
            clipped = value;
        }
    }

    public void Unclip()
    {
        clipped = false;
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].Unclip();
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].Unclip();
        if (label != null)
            label.Unclip();
    }

    // Every child sprite control refits its own collider.
    public override void FitCollider()
    {
        for (int i = 0; i < childSprites.Count; ++i)
        {
            UISpriteControl control = childSprites[i] as UISpriteControl;
            if (control != null)
                control.FitCollider();
        }
    }

    public void SetList(UIListView list) { ownerList = list; }
    public UIListView GetList() { return ownerList; }
    public int Index { get { return listIndex; } set { listIndex = value; } }
    public SpriteText TextObject { get { return label; } }
    public bool Selected { get { return selected; } set { selected = value; } }

    public override string Text
    {
        get { return labelText; }
        set
        {
            base.Text = value;
            ComputeExtents();
            if (label != null && label.maxWidth > 0f && ownerList != null)
                ownerList.RepositionItems();
        }
    }

    public override void Delete()
    {
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].DestroyMesh();
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].DestroyMesh();
        base.Delete();
    }

    public Camera RenderCamera { get { return renderCamera; } }

    public void SetCameraTo(Camera cam)
    {
        renderCamera = cam;
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].RenderCamera = cam;
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].RenderCamera = cam;
        if (label != null)
            label.RenderCamera = cam;
    }

    public void SetCamera()
    {
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null)
                childSprites[i].SetCamera();
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null)
                childTexts[i].SetCamera();
        if (label != null)
            label.SetCamera();
    }

    // ---- Children ----

    public virtual void AddChild(GameObject go)
    {
        SpriteRoot sprite = go.GetComponent<SpriteRoot>();
        if (sprite != null)
        {
            IUIObject control = sprite as IUIObject;
            if (control != null && control.Holder != (IUIObject)this)
                control.Holder = this;
            TellHolder(go, true);
            childSprites.Add(sprite);
            return;
        }
        SpriteText text = go.GetComponent<SpriteText>();
        if (text != null)
        {
            childTexts.Add(text);
            TellHolder(go, true);
        }
    }

    public virtual void RemoveChild(GameObject go)
    {
        SpriteRoot sprite = go.GetComponent<SpriteRoot>();
        if (sprite != null && childSprites.Remove(sprite))
        {
            IUIObject control = sprite as IUIObject;
            if (control != null && control.Holder == (IUIObject)this)
                control.Holder = null;
        }
        else
        {
            SpriteText text = go.GetComponent<SpriteText>();
            if (text != null)
                childTexts.Remove(text);
        }
        TellHolder(go, false);
    }

    public virtual void AddSubject(GameObject subject) { }
    public virtual void RemoveSubject(GameObject subject) { }

    public void AttachChild(GameObject go)
    {
        go.transform.parent = transform;
        AddChild(go);
    }

    public SpriteRoot FindSprite(string objectName)
    {
        if (!started)
            Start();
        for (int i = 0; i < childSprites.Count; ++i)
            if (childSprites[i] != null && childSprites[i].name == objectName)
                return childSprites[i];
        return null;
    }

    public SpriteText FindText(string objectName)
    {
        if (!started)
            Start();
        for (int i = 0; i < childTexts.Count; ++i)
            if (childTexts[i] != null && childTexts[i].name == objectName)
                return childTexts[i];
        return null;
    }

    public override IUIObject Holder
    {
        get { return holder; }
        set
        {
            IControlHost old = holder as IControlHost;
            IControlHost next = value as IControlHost;
            for (int i = 0; i < childSprites.Count; ++i)
                if (childSprites[i] != null)
                    Move(childSprites[i].gameObject, old, next);
            for (int i = 0; i < childTexts.Count; ++i)
                if (childTexts[i] != null)
                    Move(childTexts[i].gameObject, old, next);
            base.Holder = value;
        }
    }

    static void Move(GameObject go, IControlHost from, IControlHost to)
    {
        if (from != null)
            from.RemoveChild(go);
        if (to != null)
            to.AddChild(go);
    }

    // ---- Input ----

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        if (!controlEnabled)
        {
            if (ownerList != null)
            {
                ownerList.DisabledEntryInput(pointer);
                ownerList.EntryWheel(pointer);
            }
            base.ProcessInput(ref pointer);
            return;
        }
        if (ownerList != null)
            ownerList.TapTest(ref pointer);
        else
            pointer.stillTap = true;
        if (inputHandler != null)
            inputHandler(ref pointer);
        PointerEventKind kind = (PointerEventKind)pointer.kind;
        if (ownerList != null)
        {
            switch (kind)
            {
                case PointerEventKind.Unchanged:
                    if (pointer.down)
                        ownerList.ScrollByDrag(pointer);
                    break;
                case PointerEventKind.Drag:
                    if (!pointer.stillTap)
                        ownerList.ScrollByDrag(pointer);
                    break;
                case PointerEventKind.Release:
                case PointerEventKind.ReleaseAway:
                    ownerList.OnPointerReleased();
                    break;
                case PointerEventKind.Tap:
                    if (pointer.viaChild)
                        ownerList.DidClick(pointer.target);
                    ownerList.OnPointerReleased();
                    break;
            }
        }
        if (ownerList != null)
            ownerList.EntryWheel(pointer);
        base.ProcessInput(ref pointer);
    }

    public static UIListEntryGroup Create(string name, Vector3 position) { return Create(name, position, Quaternion.identity); }

    public static UIListEntryGroup Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<UIListEntryGroup>();
    }
}
