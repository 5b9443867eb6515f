using OrvelEngine;

// A push button made to be a list entry: a tap asks its list to select it and the selection shows
// as the Active state; a drag that leaves the list's drag threshold scrolls the list instead of
// pressing the entry; wheel input goes to the list; the collider follows the list's trimming at the
// viewport edges. Everything else is the push button's.
public class UIToggleButton : UIPushButton, IUIListObject
{
    public UIListView ownerList;
    public bool suppressPressLook = true;
    public int listIndex;
    public bool selected;
    public Vector2 colliderTopLeft;
    public Vector2 colliderBottomRight;
    public Vector3 savedColliderCenter;

    public override void Awake()
    {
        base.Awake();
        BoxCollider box = OwnBox;
        if (keepOwnCollider && box != null)
        {
            Vector3 c = box.center, s = box.size;
            colliderTopLeft = new Vector2(c.x - s.x / 2f, c.y + s.y / 2f);
            colliderBottomRight = new Vector2(c.x + s.x / 2f, c.y - s.y / 2f);
            savedColliderCenter = c;
        }
    }

    // ---- Entry members ----

    public bool IsContainer() { return false; }

    public void ComputeExtents()
    {
        ComputeOuterBounds();
        if (!keepOwnCollider)
        {
            colliderTopLeft = outerTopLeft;
            colliderBottomRight = outerBottomRight;
        }
    }

    public Vector2 TopLeftEdge() { return outerTopLeft; }
    public Vector2 BottomRightEdge() { return outerBottomRight; }
    bool IUIListObject.IsHidden() { return batched; }
    public void SetList(UIListView list) { ownerList = list; }
    public UIListView GetList() { return ownerList; }
    public int Index { get { return listIndex; } set { listIndex = value; } }
    public SpriteText TextObject { get { return label; } }

    public bool Selected
    {
        get { return selected; }
        set
        {
            selected = value;
            ChangeState(value ? (int)ButtonState.Active : (int)ButtonState.Normal);
        }
    }

    public override string Text
    {
        get { return base.Text; }
        set
        {
            base.Text = value;
            ComputeExtents();
            if (label != null && label.maxWidth > 0f && ownerList != null)
                ownerList.RepositionItems();
        }
    }

    public override void Hide(bool hide)
    {
        base.Hide(hide);
        if (label != null)
            label.gameObject.SetActive(!hide);
    }

    // ---- Input ----

    // The list's tap test: a pointer that left the list's threshold is no tap.
    protected void ListTapTest(ref POINTER_INFO pointer)
    {
        if (ownerList != null)
            ownerList.TapTest(ref pointer);
        else
            pointer.stillTap = true;
    }

    // While disabled the entry still scrolls its list and ends the list's drag.
    protected void OnInputDisabled(ref POINTER_INFO pointer)
    {
        if (ownerList != null)
            ownerList.DisabledEntryInput(pointer);
        ForwardWheelAndHost(ref pointer);
    }

    protected void ForwardWheelAndHost(ref POINTER_INFO pointer)
    {
        if (ownerList != null)
            ownerList.EntryWheel(pointer);
        ControlSupport.PassToHolder(holder, ref pointer);
    }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        if (deleted)
            return;
        ListTapTest(ref pointer);
        if (!controlEnabled)
        {
            OnInputDisabled(ref pointer);
            return;
        }
        if (inputHandler != null)
            inputHandler(ref pointer);
        if (!controlEnabled)
        {
            OnInputDisabled(ref pointer);
            return;
        }
        HandleKind(ref pointer);
        ForwardWheelAndHost(ref pointer);
        if (ButtonStates.Fires(pointer.kind, buttonState, fireWhileActive, invokeEvent))
            ButtonStates.Fire(this, pointer.kind, invokeEvent, clickSound, invokeTarget, invokeMethod, invokeDelay, changeHandler);
    }

    protected virtual void HandleKind(ref POINTER_INFO pointer)
    {
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Unchanged:
                if (ownerList != null && pointer.down)
                    ownerList.ScrollByDrag(pointer);
                break;
            case PointerEventKind.Press:
                if (!suppressPressLook)
                    ChangeState((int)ButtonState.Active);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.ReleaseAway:
                if (!selected)
                    ChangeState((int)ButtonState.Normal);
                if (ownerList != null)
                    ownerList.OnPointerReleased();
                break;
            case PointerEventKind.Tap:
                if (ownerList != null)
                {
                    ownerList.DidSelect(this);
                    ownerList.OnPointerReleased();
                }
                break;
            case PointerEventKind.Hover:
                if (!selected)
                {
                    if (overSound != null && buttonState != (int)ButtonState.Over)
                        overSound.PlayOneShot(overSound.clip);
                    ChangeState((int)ButtonState.Over);
                }
                break;
            case PointerEventKind.HoverExit:
                if (!selected)
                    ChangeState((int)ButtonState.Normal);
                break;
            case PointerEventKind.Drag:
                if (!pointer.stillTap)
                {
                    if (!selected)
                        ChangeState((int)ButtonState.Normal);
                    if (ownerList != null)
                        ownerList.ScrollByDrag(pointer);
                }
                else if (!suppressPressLook)
                    ChangeState((int)ButtonState.Active);
                break;
        }
    }

    // ---- Trimming at the viewport edges ----

    void TrimCollider(bool horizontal, float centreSign, float p)
    {
        BoxCollider box = OwnBox;
        if (box == null)
            return;
        if (!keepOwnCollider)
        {
            FitCollider();
            return;
        }
        float w = colliderBottomRight.x - colliderTopLeft.x;
        float h = colliderTopLeft.y - colliderBottomRight.y;
        Vector3 c = box.center, s = box.size;
        // Offset from the collider's own centre, so that an off-centre box stays where it was.
        if (horizontal)
        {
            c.x = savedColliderCenter.x + (1f - p) * w * 0.5f * centreSign;
            s.x = p * w;
        }
        else
        {
            c.y = savedColliderCenter.y + (1f - p) * h * 0.5f * centreSign;
            s.y = p * h;
        }
        box.center = c;
        box.size = s;
    }

    public override void TrimRight(float p) { base.TrimRight(p); TrimCollider(true, -1f, p); }
    public override void TrimLeft(float p) { base.TrimLeft(p); TrimCollider(true, 1f, p); }
    public override void TrimTop(float p) { base.TrimTop(p); TrimCollider(false, -1f, p); }
    public override void TrimBottom(float p) { base.TrimBottom(p); TrimCollider(false, 1f, p); }

    public override void Untrim()
    {
        base.Untrim();
        BoxCollider box = OwnBox;
        if (box == null)
            return;
        if (!keepOwnCollider)
        {
            FitCollider();
            return;
        }
        box.center = savedColliderCenter;
        box.size = new Vector3(colliderBottomRight.x - colliderTopLeft.x, colliderTopLeft.y - colliderBottomRight.y, ColliderDepth);
    }

    // ---- Enable, disable, copy ----

    public override void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying || !started)
            return;
        buttonState = -1;
        if (!controlEnabled)
            ChangeState((int)ButtonState.Disabled, true);
        else if (selected)
            ChangeState((int)ButtonState.Active);
        else
            ChangeState((int)ButtonState.Normal, true);
    }

    public override void OnDisable()
    {
        int kept = buttonState;
        base.OnDisable();
        if (kept != buttonState && kept >= 0)
            ChangeState(kept);
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIToggleButton other = source as UIToggleButton;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.Settings) != 0)
            ownerList = other.ownerList;
        if ((flags & ControlCopyFlags.Appearance) != 0)
        {
            outerTopLeft = other.outerTopLeft;
            outerBottomRight = other.outerBottomRight;
            colliderTopLeft = other.colliderTopLeft;
            colliderBottomRight = other.colliderBottomRight;
            savedColliderCenter = other.savedColliderCenter;
            keepOwnCollider = other.keepOwnCollider;
        }
    }

    public static new UIToggleButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIToggleButton>(name, position, Quaternion.identity);
    }

    public static new UIToggleButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIToggleButton>(name, position, rotation);
    }
}

// A list entry that behaves as a plain push button and reports its click to the list.
public class UIListPushButton : UIToggleButton
{
    protected override void HandleKind(ref POINTER_INFO pointer)
    {
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Unchanged:
                if (ownerList != null && pointer.down)
                    ownerList.ScrollByDrag(pointer);
                break;
            case PointerEventKind.Press:
                ChangeState((int)ButtonState.Active);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.ReleaseAway:
                if (ownerList != null)
                {
                    if (pointer.kind == (int)PointerEventKind.Tap)
                        ownerList.DidClick(this);
                    ownerList.OnPointerReleased();
                }
                bool overSoundUnused;
                int next = ButtonStates.StateAfter(pointer, buttonState, GetComponent<Collider>(), out overSoundUnused);
                ChangeState(next >= 0 ? next : (int)ButtonState.Normal);
                break;
            case PointerEventKind.Hover:
                if (overSound != null && buttonState != (int)ButtonState.Over)
                    overSound.PlayOneShot(overSound.clip);
                ChangeState((int)ButtonState.Over);
                break;
            case PointerEventKind.HoverExit:
                ChangeState((int)ButtonState.Normal);
                break;
            case PointerEventKind.Drag:
                if (!pointer.stillTap)
                {
                    ChangeState((int)ButtonState.Normal);
                    if (ownerList != null)
                        ownerList.ScrollByDrag(pointer);
                }
                else
                    ChangeState((int)ButtonState.Active);
                break;
        }
    }

    public static new UIListPushButton Create(string name, Vector3 position)
    {
        return CreateSprite<UIListPushButton>(name, position, Quaternion.identity);
    }

    public static new UIListPushButton Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIListPushButton>(name, position, rotation);
    }
}
