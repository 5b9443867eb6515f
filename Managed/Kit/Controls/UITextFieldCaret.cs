using OrvelEngine;

// The visual half of the text field: the text area inside the margins, to which the label and the
// caret are clipped; the caret sprite with its blinking focus transition; and the scrolling that
// keeps the caret inside the text area (sideways for one line, line by line for several).
public partial class UITextField
{
    const int IPhonePlatform = 8;
    const int AndroidPlatform = 11;

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (label == null)
        {
            Text = SeedText;
            Text = string.Empty;
        }
        if (label != null)
        {
            label.maskCharacter = maskChar;
            label.SetMaskFlag(password);
            label.multiline = multiline;
            textOrigin = label.transform.localPosition;
        }
        SetMargins(margins);
        insertion = (labelText ?? string.Empty).Length;
        if (Application.isPlaying)
        {
            if (GetComponent<Collider>() == null)
                CreateCollider();
            int platform = (int)Application.platform;
            if ((platform != IPhonePlatform && platform != AndroidPlatform) || caretOnDevice)
                CreateCaret();
        }
        RecordTransform();
        UpdateClipping();
        if (batched && hidden)
            Hide(true);
    }

    public override void ResetActiveUVs()
    {
        if (states != null && states.Length > 0 && states[0] != null && states[0].frameRecords.Length > 0)
            frame = states[0].frameRecords[0].ToStruct();
        activeUVs = frame.texRect;
    }

    // ---- Text area ----

    public void SetMargins(Vector2 m)
    {
        margins = m;
        Vector3 c = GetCenterPoint();
        float w = width, h = height;
        clipLeft = c.x + margins.x - w / 2f;
        clipTop = c.y - margins.y + h / 2f;
        clipRight = c.x - margins.x + w / 2f;
        clipBottom = c.y + margins.y - h / 2f;
        if (label == null)
            return;
        if (!multiline)
        {
            label.SetMaxWidth(0f);
            return;
        }
        float wrap;
        int anchorCode = (int)label.anchor;
        if (anchorCode < 0 || anchorCode > 8)
            wrap = 0f;
        else if (anchorCode % 3 == 0)
            wrap = clipRight - textOrigin.x;
        else if (anchorCode % 3 == 1)
            // Centred text reaches as far to either side as to the nearer edge.
            wrap = 2f * Mathf.Min(clipRight - textOrigin.x, textOrigin.x - clipLeft);
        else
            wrap = textOrigin.x - clipLeft;
        float sx = label.transform.localScale.x;
        label.SetMaxWidth(sx != 0f ? wrap / sx : 0f);
    }

    public void UpdateClipping()
    {
        if (label == null)
            return;
        float left = clipLeft, right = clipRight, top = clipTop, bottom = clipBottom;
        if (clipped)
        {
            // The field's own clipping rectangle, brought into its local space.
            Rect3D own = clipRectWorld;
            Vector3 a = transform.InverseTransformPoint(own.bottomLeft);
            Vector3 b = transform.InverseTransformPoint(own.topRight);
            float x = Mathf.Min(a.x, b.x), y = Mathf.Min(a.y, b.y);
            float w = Mathf.Abs(b.x - a.x), h = Mathf.Abs(b.y - a.y);
            left = Mathf.Clamp(x, clipLeft, clipRight);
            right = Mathf.Clamp(x + w, clipLeft, clipRight);
            top = Mathf.Clamp(y + h, clipBottom, clipTop);
            bottom = Mathf.Clamp(y, clipBottom, clipTop);
        }
        clipRect = new Rect3D(new Vector3(left, top, 0f), new Vector3(right, top, 0f), new Vector3(left, bottom, 0f));
        clipRect.Transform(transform.localToWorldMatrix);
        label.SetClippingRect(clipRect);
        if (caret != null)
            caret.SetClippingRect(clipRect);
    }

    public void RefreshClipping() { UpdateClipping(); }

    public override void SetClippingRect(Rect3D r)
    {
        if (clippingDisabled)
            return;
        base.SetClippingRect(r);
        UpdateClipping();
    }

    public override void Unclip()
    {
        if (clippingDisabled)
            return;
        base.Unclip();
        UpdateClipping();
    }

    public override bool Clipped
    {
        get { return clipped; }
        set
        {
            if (clippingDisabled)
                return;
            base.Clipped = value;
            UpdateClipping();
        }
    }

    public override void Hide(bool hide)
    {
        base.Hide(hide);
        if (caret != null)
            caret.Hide(hide || !focused);
        if (!hide)
            UpdateClipping();
    }

    // ---- Caret ----

    void CreateCaret()
    {
        GameObject go = new GameObject(name + SpriteKitNames.CaretSuffix);
        go.SetActive(false);
        go.transform.parent = transform;
        go.transform.localPosition = Vector3.zero;
        go.transform.localRotation = Quaternion.identity;
        go.transform.localScale = Vector3.one;
        go.layer = gameObject.layer;
        StateSprite sprite = go.AddComponent<StateSprite>();
        sprite.plane = plane;
        sprite.winding = winding;
        sprite.offset = caretShift;
        sprite.anchor = (ANCHOR_POINT)caretAlignment;
        if (batched)
        {
            if (batcher != null)
            {
                sprite.batcher = batcher;
                sprite.batched = true;
                sprite.drawOrder = drawOrder + 1;
            }
            else
                Debug.LogError("Text field '" + name + "' is batched but has no batcher for its caret", this);
        }
        else
        {
            Renderer own = GetComponent<Renderer>();
            if (own != null)
                ((Renderer)go.AddComponent("MeshRenderer")).sharedMaterial = own.sharedMaterial;
        }
        sprite.matchScreenPixels = matchScreenPixels;
        sprite.sizeFollowsFrame = sizeFollowsFrame;
        if (!sizeFollowsFrame)
        {
            sprite.width = caretExtent.x;
            sprite.height = caretExtent.y;
        }
        if (states != null && states.Length > 1 && states[1] != null && states[1].frameRecords.Length > 0)
            sprite.states = new TextureSequence[] { states[1] };
        sprite.renderCamera = renderCamera;
        go.SetActive(true);
        sprite.Start();
        caret = sprite;
        if (caret.States.Length > 0)
            caret.PlayAnimationIndex(0);
        caret.Hide(true);
        YqTransition t = FocusTransition;
        if (t != null)
            t.MainSubject = go;
        PlaceCaret(true);
        IControlHost host = holder as IControlHost;
        if (host != null)
            host.AddSubject(go);
        if (matchScreenPixels)
            caret.SetSize(caretExtent.x, caretExtent.y);
    }

    public override IUIObject Holder
    {
        get { return holder; }
        set
        {
            if (caret != null && value != holder)
            {
                IControlHost old = holder as IControlHost;
                if (old != null)
                    old.RemoveChild(caret.gameObject);
                IControlHost next = value as IControlHost;
                if (next != null)
                    next.AddChild(caret.gameObject);
            }
            base.Holder = value;
        }
    }

    // Where the caret stands, in the field's local space: before the character at the insertion
    // point, on the label's baseline.
    Vector3 CaretPoint()
    {
        int display = label.MapPlainIndex(Mathf.Max(0, insertion));
        return transform.InverseTransformPoint(label.GetCharacterPosition(display));
    }

    float LineHeight { get { return label.LineSpan * label.transform.localScale.y; } }

    public void PlaceCaret(bool scroll)
    {
        if (label == null)
            return;
        Vector3 p = CaretPoint();
        Vector3 top = p + new Vector3(0f, label.BaseHeight * label.transform.localScale.y, 0f);
        if (scroll)
        {
            Vector3 at = label.transform.localPosition;
            bool moved = true;
            if (!multiline && p.x < clipLeft)
            {
                float cx = GetCenterPoint().x;
                at.x = Mathf.Min(at.x + Mathf.Abs(cx - p.x), textOrigin.x);
            }
            else if (!multiline && p.x > clipRight)
                at.x -= Mathf.Abs(p.x - GetCenterPoint().x);
            else if (multiline && top.y > clipTop)
                at.y -= LineHeight;
            else if (multiline && p.y < clipBottom)
                at.y += LineHeight;
            else
                moved = false;
            if (moved)
            {
                label.transform.localPosition = at;
                PlaceCaret(false);
                label.SetClippingRect(clipRect);
                return;
            }
        }
        if (caret == null)
            return;
        YqTransition t = FocusTransition;
        if (t != null)
            t.Stop();
        caret.transform.localPosition = p;
        if (t != null && focused && !caret.IsHidden)
            t.Start();
        caret.SetClippingRect(clipRect);
    }

    void ShowCaret()
    {
        UpdateClipping();
        if (caret == null)
        {
            PlaceCaret(true);
            return;
        }
        caret.Hide(false);
        PlaceCaret(true);
        if (!caret.IsHidden)
        {
            YqTransition t = FocusTransition;
            if (t != null)
                t.Start();
        }
    }

    void HideCaret()
    {
        YqTransition t = FocusTransition;
        if (t != null)
            t.Stop();
        if (caret != null)
            caret.Hide(true);
    }

    public void CaretUp() { MoveCaretLine(1f); }
    public void CaretDown() { MoveCaretLine(-1f); }

    void MoveCaretLine(float direction)
    {
        if (label == null)
            return;
        Vector3 at = label.GetCharacterPosition(label.MapPlainIndex(insertion));
        at += label.transform.up * (label.LineSpan * label.transform.lossyScale.y * direction);
        SetCaretFromPoint(at);
    }

    public void SetCaretFromPoint(Vector3 point)
    {
        if (label == null)
            return;
        insertion = label.MapDisplayIndex(label.GetNearestCharIndex(point));
        if (UIManager.Exists)
            UIManager.instance.InsertionPoint = insertion;
        PlaceCaret(true);
    }

    public Vector3 CaretLocalPosition { get { return caret != null ? caret.transform.localPosition : CaretPoint(); } }
}
