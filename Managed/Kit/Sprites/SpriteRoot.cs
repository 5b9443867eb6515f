using OrvelEngine;

public delegate void SpriteResizedDelegate(float width, float height, SpriteRoot sprite);

// Set-camera and render-camera operations shared by everything sized from a camera.
public interface ICameraSized
{
    void SetCamera();
    void SetCameraTo(Camera c);
    Camera RenderCamera { get; set; }
}

// The root of every quad sprite: size, anchor, offset, frame and UVs, trimming, clipping, colour
// and pixel-perfect sizing, written into a geometry that stores and uploads the four vertices.
public abstract class SpriteRoot : MonoBehaviour, IYqListNode, ICameraSized
{
    public enum ANCHOR_POINT
    {
        TOP_LEFT, TOP_MIDDLE, TOP_RIGHT,
        MID_LEFT, MID_CENTER, MID_RIGHT,
        BOTTOM_LEFT, BOTTOM_MIDDLE, BOTTOM_RIGHT,
        FRAME_OFFSETS
    }

    public enum QUAD_PLANE { PLANE_XY, PLANE_XZ, PLANE_YZ }

    public enum WINDING { WINDING_MIRRORED, WINDING_NORMAL }

    // Batcher holding the sprite's slot while batched (set in the scene or before the sprite wakes).
    public SpriteBatcher batcher;
    protected ISpriteGeometry geometry;
    protected IYqListNode m_Prev;
    protected IYqListNode m_Next;
    public Camera renderCamera;
    protected SpriteResizedDelegate resizedDelegate;
    protected ScreenAnchoring screenAnchor;
    protected Mesh inheritedMesh;
    // The batcher to register with again when a disabled batched sprite is enabled.
    protected SpriteBatcher lastBatcher;
    public bool batched;
    protected bool registered;
    public int drawOrder;
    public bool keepAcrossScenes;
    public QUAD_PLANE plane = QUAD_PLANE.PLANE_XY;
    public WINDING winding = WINDING.WINDING_NORMAL;
    public float width;
    public float height;
    public Vector2 edgeInsetPixels;
    public ANCHOR_POINT anchor = ANCHOR_POINT.FRAME_OFFSETS;
    public bool matchScreenPixels;
    public bool sizeFollowsFrame;
    protected Vector2 edgeInsetUV;
    protected Vector2 edgeInsetUVSize;
    protected SPRITE_FRAME frame = new SPRITE_FRAME(0f);
    protected Rect activeUVs;
    protected Vector2 extentScale = new Vector2(0.5f, 0.5f);
    protected Vector2 topLeftExtent = new Vector2(-1f, 1f);
    protected Vector2 bottomRightExtent = new Vector2(1f, -1f);
    protected Vector3 cornerTopLeft;
    protected Vector3 cornerBottomRight;
    protected Vector3 fullTopLeft;
    protected Vector3 fullBottomRight;
    protected float trimFactorLeft = 1f;
    protected float trimFactorTop = 1f;
    protected float trimFactorRight = 1f;
    protected float trimFactorBottom = 1f;
    protected bool trimmed;
    protected Rect3D clipRectWorld;
    protected Rect clipRectLocal;
    protected float clipFactorLeft = 1f;
    protected float clipFactorRight = 1f;
    protected float clipFactorTop = 1f;
    protected float clipFactorBottom = 1f;
    protected bool clipped;
    protected bool keepInheritedMesh;
    [System.NonSerialized] public bool uvsInitialized;
    protected bool started;
    protected bool deleted;
    public Vector3 offset;
    public Color color = Color.white;
    protected Vector2 screenSize;
    protected Vector2 sizePerUV;
    protected Vector2 texturePixelSize;
    protected float worldPerScreenPixel;
    public bool hideOnStart;
    protected bool hidden;
    public bool clippingDisabled;

    // List links.
    public IYqListNode prev { get { return m_Prev; } set { m_Prev = value; } }
    public IYqListNode next { get { return m_Next; } set { m_Next = value; } }

    public void SetCamera() { SetCameraTo(renderCamera); }

    // Edit-time hooks: the player always runs in play mode.
    public virtual void EditorRefreshSelected() { if (Application.isPlaying) return; }
    public virtual void EditorRefresh() { if (Application.isPlaying) return; }
    public virtual void CheckEditorChanges() { if (Application.isPlaying) return; }

    public abstract void SetState(int index);
    public abstract int GetStateIndex(string name);

    public virtual bool Clipped
    {
        set
        {
            if (clippingDisabled)
                return;
            if (value && !clipped)
            {
                clipped = true;
                RecomputeSize();
            }
            else if (!value && clipped)
            {
                Unclip();
            }
        }
        get { return clipped; }
    }

    public virtual Rect3D ClippingRect { get { return clipRectWorld; } }

    public virtual void Hide(bool hide)
    {
        if (geometry != null)
            geometry.Hide(hide);
        hidden = hide;
    }

    public bool IsHidden { get { return hidden; } }

    public virtual Camera RenderCamera
    {
        set
        {
            renderCamera = value;
            SetCameraTo(value);
        }
        get { return renderCamera; }
    }

    public virtual void SetCameraTo(Camera cam)
    {
        if (cam == null || !started)
            return;
        Plane plane = new Plane(cam.transform.forward, cam.transform.position);
        renderCamera = cam;
        screenSize = new Vector2(cam.pixelWidth, cam.pixelHeight);
        if (screenAnchor != null)
            screenAnchor.SetCameraTo(renderCamera);
        float d = plane.GetDistanceToPoint(transform.position);
        worldPerScreenPixel = Vector3.Distance(cam.ScreenToWorldPoint(new Vector3(0f, 1f, d)),
                                               cam.ScreenToWorldPoint(new Vector3(0f, 0f, d)));
        RecomputeSize();
    }

    public Color Color { get { return color; } set { SetColor(value); } }

    public virtual void SetColor(Color c)
    {
        color = c;
        if (geometry != null)
            geometry.SetColor(c);
    }

    public virtual void RefreshUVs()
    {
        extentScale = frame.extentScale;
        topLeftExtent = frame.topLeftExtent;
        bottomRightExtent = frame.bottomRightExtent;
        Rect r = frame.texRect;
        Vector2 i = edgeInsetUV;
        Vector2 s = edgeInsetUVSize;
        if (trimmed)
        {
            float x0 = (r.x + r.width) + i.x - r.width * trimFactorLeft * clipFactorLeft;
            float y0 = (r.y + r.height) + i.y - r.height * trimFactorBottom * clipFactorBottom;
            activeUVs = new Rect(x0, y0,
                                 (r.x + s.x + r.width * trimFactorRight * clipFactorRight) - x0,
                                 (r.y + s.y + r.height * trimFactorTop * clipFactorTop) - y0);
        }
        else if (clipped)
        {
            float xMin = r.x + i.x, yMin = r.y + i.y;
            float xMax = r.x + r.width + s.x, yMax = r.y + r.height + s.y;
            float x0 = Lerp(xMax, xMin, clipFactorLeft);
            float y0 = Lerp(yMax, yMin, clipFactorBottom);
            activeUVs = new Rect(x0, y0, Lerp(xMin, xMax, clipFactorRight) - x0, Lerp(yMin, yMax, clipFactorTop) - y0);
        }
        if (geometry == null)
            return;
        Vector2[] uv = geometry.uvs;
        float x = activeUVs.x, y = activeUVs.y, w = activeUVs.width, h = activeUVs.height;
        uv[0] = new Vector2(x, y + h);
        uv[1] = new Vector2(x, y);
        uv[2] = new Vector2(x + w, y);
        uv[3] = new Vector2(x + w, y + h);
        geometry.UpdateUVs();
    }

    static float Lerp(float a, float b, float t)
    {
        return a + (b - a) * Mathf.Clamp01(t);
    }

    public virtual void Unclip()
    {
        if (clippingDisabled)
            return;
        clipFactorLeft = clipFactorRight = clipFactorTop = clipFactorBottom = 1f;
        clipped = false;
        activeUVs = frame.texRect;
        RecomputeTexelMapping();
        RecomputeSize();
    }

    public virtual void Untrim()
    {
        trimFactorLeft = trimFactorTop = trimFactorRight = trimFactorBottom = 1f;
        trimmed = false;
        activeUVs = frame.texRect;
        RecomputeTexelMapping();
        RecomputeSize();
    }

    public virtual void TrimBottom(float f)
    {
        trimFactorTop = 1f;
        trimFactorBottom = Mathf.Clamp01(f);
        ApplyTrim(trimFactorBottom, trimFactorLeft, trimFactorRight);
    }

    public virtual void TrimTop(float f)
    {
        trimFactorTop = Mathf.Clamp01(f);
        trimFactorBottom = 1f;
        ApplyTrim(trimFactorTop, trimFactorLeft, trimFactorRight);
    }

    public virtual void TrimLeft(float f)
    {
        trimFactorLeft = Mathf.Clamp01(f);
        trimFactorRight = 1f;
        ApplyTrim(trimFactorLeft, trimFactorTop, trimFactorBottom);
    }

    public virtual void TrimRight(float f)
    {
        trimFactorLeft = 1f;
        trimFactorRight = Mathf.Clamp01(f);
        ApplyTrim(trimFactorRight, trimFactorTop, trimFactorBottom);
    }

    void ApplyTrim(float own, float across0, float across1)
    {
        if (!(own < 1f) && !(across0 < 1f) && !(across1 < 1f))
        {
            Untrim();
            return;
        }
        trimmed = true;
        RefreshUVs();
        RecomputeSize();
    }

    static bool Finite(float v) { return !float.IsNaN(v) && !float.IsInfinity(v); }

    public virtual void SetSize(float w, float h)
    {
        if (geometry == null)
            return;
        if (!Finite(w) || !Finite(h))
        {
            Debug.LogError("Sprite on '" + name + "' refused a size that is not finite", this);
            return;
        }
        width = w;
        height = h;
        UpdateSizePerUV();
        if (plane < QUAD_PLANE.PLANE_XY || plane > QUAD_PLANE.PLANE_YZ)
            return;
        WriteVertices();
        if (resizedDelegate != null)
            resizedDelegate(width, height, this);
    }

    public void SetSizeInPixels(float w, float h)
    {
        SetSize(w * worldPerScreenPixel, h * worldPerScreenPixel);
    }

    public Vector2 GetScreenSize()
    {
        return new Vector2(width / worldPerScreenPixel, height / worldPerScreenPixel);
    }

    public void SetAnchor(ANCHOR_POINT a)
    {
        anchor = a;
        SetSize(width, height);
    }

    public ANCHOR_POINT Anchor { get { return anchor; } set { SetAnchor(value); } }

    public void SetOffset(Vector3 o)
    {
        if (!Finite(o.x) || !Finite(o.y) || !Finite(o.z))
        {
            Debug.LogError("Sprite on '" + name + "' refused an offset that is not finite", this);
            return;
        }
        offset = o;
        SetSize(width, height);
    }

    public void SetPlane(QUAD_PLANE p)
    {
        plane = p;
        SetSize(width, height);
    }

    public void SetWinding(WINDING w)
    {
        winding = w;
        if (!batched && geometry != null)
            ((SpriteOwnMesh)geometry).SetWinding((int)w);
    }

    public void AddSpriteResizedDelegate(SpriteResizedDelegate d) { resizedDelegate += d; }
    public void RemoveSpriteResizedDelegate(SpriteResizedDelegate d) { resizedDelegate -= d; }

    void ComputeCorners()
    {
        float w = width, h = height;
        switch (anchor)
        {
            case ANCHOR_POINT.TOP_LEFT: SetCorners(0f, 0f, w, -h); break;
            case ANCHOR_POINT.TOP_MIDDLE: SetCorners(-0.5f * w, 0f, 0.5f * w, -h); break;
            case ANCHOR_POINT.TOP_RIGHT: SetCorners(-w, 0f, 0f, -h); break;
            case ANCHOR_POINT.MID_LEFT: SetCorners(0f, 0.5f * h, w, -0.5f * h); break;
            case ANCHOR_POINT.MID_CENTER: SetCorners(-0.5f * w, 0.5f * h, 0.5f * w, -0.5f * h); break;
            case ANCHOR_POINT.MID_RIGHT: SetCorners(-w, 0.5f * h, 0f, -0.5f * h); break;
            case ANCHOR_POINT.BOTTOM_LEFT: SetCorners(0f, h, w, 0f); break;
            case ANCHOR_POINT.BOTTOM_MIDDLE: SetCorners(-0.5f * w, h, 0.5f * w, 0f); break;
            case ANCHOR_POINT.BOTTOM_RIGHT: SetCorners(-w, h, 0f, 0f); break;
            case ANCHOR_POINT.FRAME_OFFSETS:
                SetCorners(w * extentScale.x * topLeftExtent.x, h * extentScale.y * topLeftExtent.y,
                           w * extentScale.x * bottomRightExtent.x, h * extentScale.y * bottomRightExtent.y);
                break;
        }
        fullTopLeft = cornerTopLeft + offset;
        fullBottomRight = cornerBottomRight + offset;

        if (trimmed)
        {
            cornerTopLeft.x = cornerBottomRight.x - (cornerBottomRight.x - cornerTopLeft.x) * trimFactorLeft;
            cornerTopLeft.y = cornerBottomRight.y - (cornerBottomRight.y - cornerTopLeft.y) * trimFactorTop;
            cornerBottomRight.x = cornerTopLeft.x - (cornerTopLeft.x - cornerBottomRight.x) * trimFactorRight;
            cornerBottomRight.y = cornerTopLeft.y - (cornerTopLeft.y - cornerBottomRight.y) * trimFactorBottom;
        }

        if (clipped && cornerBottomRight.x - cornerTopLeft.x != 0f && cornerTopLeft.y - cornerBottomRight.y != 0f)
            ClipCorners();

        if (winding == WINDING.WINDING_MIRRORED)
        {
            cornerTopLeft.x = -cornerTopLeft.x;
            cornerBottomRight.x = -cornerBottomRight.x;
        }
    }

    void SetCorners(float tlx, float tly, float brx, float bry)
    {
        cornerTopLeft.x = tlx;
        cornerTopLeft.y = tly;
        cornerBottomRight.x = brx;
        cornerBottomRight.y = bry;
    }

    void ClipCorners()
    {
        Vector3 t0 = cornerTopLeft;
        Vector3 b0 = cornerBottomRight;
        float cx = clipRectLocal.x - offset.x;
        float cy = clipRectLocal.y - offset.y;
        float cRight = cx + clipRectLocal.width;
        float cTop = cy + clipRectLocal.height;

        if (cornerTopLeft.x < cx)
        {
            clipFactorLeft = 1f - (cx - t0.x) / (b0.x - t0.x);
            cornerTopLeft.x = Mathf.Clamp(cx, t0.x, b0.x);
            if (clipFactorLeft <= 0f)
                cornerTopLeft.x = cornerBottomRight.x = cx;
        }
        else
        {
            clipFactorLeft = 1f;
        }

        if (cRight < cornerBottomRight.x)
        {
            clipFactorRight = (cRight - t0.x) / (b0.x - t0.x);
            cornerBottomRight.x = Mathf.Clamp(cRight, t0.x, b0.x);
            if (clipFactorRight <= 0f)
                cornerTopLeft.x = cornerBottomRight.x = cRight;
        }
        else
        {
            clipFactorRight = 1f;
        }

        if (cTop < cornerTopLeft.y)
        {
            clipFactorTop = (cTop - b0.y) / (t0.y - b0.y);
            cornerTopLeft.y = Mathf.Clamp(cTop, b0.y, t0.y);
            if (clipFactorTop <= 0f)
                cornerTopLeft.y = cornerBottomRight.y = cTop;
        }
        else
        {
            clipFactorTop = 1f;
        }

        if (cy > cornerBottomRight.y)
        {
            clipFactorBottom = 1f - (cy - b0.y) / (t0.y - b0.y);
            cornerBottomRight.y = Mathf.Clamp(cy, b0.y, t0.y);
            if (clipFactorBottom <= 0f)
                cornerTopLeft.y = cornerBottomRight.y = cy;
        }
        else
        {
            clipFactorBottom = 1f;
        }
    }

    void WriteVertices()
    {
        ComputeCorners();
        Vector3[] v = geometry.vertices;
        Vector3 o = offset;
        float tlx = cornerTopLeft.x, tly = cornerTopLeft.y, brx = cornerBottomRight.x, bry = cornerBottomRight.y;
        switch (plane)
        {
            case QUAD_PLANE.PLANE_XY:
                v[0] = new Vector3(o.x + tlx, o.y + tly, o.z);
                v[1] = new Vector3(o.x + tlx, o.y + bry, o.z);
                v[2] = new Vector3(o.x + brx, o.y + bry, o.z);
                v[3] = new Vector3(o.x + brx, o.y + tly, o.z);
                break;
            case QUAD_PLANE.PLANE_XZ:
                v[0] = new Vector3(o.x + tlx, o.y, o.z + tly);
                v[1] = new Vector3(o.x + tlx, o.y, o.z + bry);
                v[2] = new Vector3(o.x + brx, o.y, o.z + bry);
                v[3] = new Vector3(o.x + brx, o.y, o.z + tly);
                break;
            case QUAD_PLANE.PLANE_YZ:
                v[0] = new Vector3(o.x, o.y + tly, o.z + tlx);
                v[1] = new Vector3(o.x, o.y + bry, o.z + tlx);
                v[2] = new Vector3(o.x, o.y + bry, o.z + brx);
                v[3] = new Vector3(o.x, o.y + tly, o.z + brx);
                break;
        }
        geometry.UpdateVerts();
    }

    public void RecomputeSize()
    {
        if (activeUVs.width == 0f)
            activeUVs.width = 1e-7f;
        if (activeUVs.height == 0f)
            activeUVs.height = 1e-7f;
        if (matchScreenPixels)
        {
            width = worldPerScreenPixel * frame.texRect.width * texturePixelSize.x;
            height = worldPerScreenPixel * frame.texRect.height * texturePixelSize.y;
        }
        else if (sizeFollowsFrame && sizePerUV.x != 0f && sizePerUV.y != 0f)
        {
            width = frame.texRect.width * sizePerUV.x;
            height = frame.texRect.height * sizePerUV.y;
        }
        SetSize(width, height);
    }

    protected void UpdateSizePerUV()
    {
        Rect r = frame.texRect;
        if (r.width == 0f || r.height == 0f || (r.x == 1f && r.y == 1f))
            sizePerUV = Vector2.zero;
        else
            sizePerUV = new Vector2(width / r.width, height / r.height);
    }

    public Vector3 GetCenterPoint()
    {
        if (geometry == null)
            return Vector3.zero;
        Vector3 a = geometry.vertices[0];
        Vector3 c = geometry.vertices[2];
        switch (plane)
        {
            case QUAD_PLANE.PLANE_XZ:
                return new Vector3(a.x + 0.5f * (c.x - a.x), offset.y, a.z - 0.5f * (a.z - c.z));
            case QUAD_PLANE.PLANE_YZ:
                return new Vector3(offset.x, a.y - 0.5f * (a.y - c.y), a.z - 0.5f * (a.z - c.z));
            default:
                return new Vector3(a.x + 0.5f * (c.x - a.x), a.y - 0.5f * (a.y - c.y), offset.z);
        }
    }

    public Vector3 FirstCorner { get { if (!started) Start(); return fullTopLeft; } }
    public Vector3 SecondCorner { get { if (!started) Start(); return fullBottomRight; } }
    public Vector3 TopLeftVertex { get { return geometry != null ? geometry.vertices[0] : Vector3.zero; } }
    public Vector3 BottomRightVertex { get { return geometry != null ? geometry.vertices[2] : Vector3.zero; } }

    public Vector3[] GetVertices()
    {
        if (batched)
            return geometry != null ? geometry.vertices : null;
        return ((SpriteOwnMesh)geometry).mesh.vertices;
    }

    static bool Finite(Rect r)
    {
        return Finite(r.x) && Finite(r.y) && Finite(r.width) && Finite(r.height);
    }

    static bool Finite(Vector2 v) { return Finite(v.x) && Finite(v.y); }

    public virtual void SetFrame(SPRITE_FRAME f)
    {
        if (!Finite(f.texRect) || !Finite(f.extentScale) || !Finite(f.topLeftExtent) || !Finite(f.bottomRightExtent))
        {
            Debug.LogError("Sprite on '" + name + "' refused a frame that is not finite", this);
            return;
        }
        frame = f;
        activeUVs = f.texRect;
        RecomputeTexelMapping();
        if (sizeFollowsFrame || matchScreenPixels)
            RecomputeSize();
    }

    public SPRITE_FRAME Frame { get { return frame; } }

    public virtual void SetUVs(Rect r)
    {
        if (!Finite(r))
        {
            Debug.LogError("Sprite on '" + name + "' refused a texture rectangle that is not finite", this);
            return;
        }
        frame.texRect = r;
        activeUVs = r;
        RecomputeTexelMapping();
        if (sizeFollowsFrame || matchScreenPixels)
            RecomputeSize();
    }

    public void SetUVsFromPixels(Rect p)
    {
        Vector2 a = PixelPointToUV(p.x, p.y + p.height);
        Vector2 b = PixelPointToUV(p.x + p.width, p.y);
        SetUVs(new Rect(a.x, a.y, b.x - a.x, b.y - a.y));
    }

    public Rect UVRect { get { return activeUVs; } }

    public virtual void ResetActiveUVs()
    {
        activeUVs = frame.texRect;
    }

    // The frame of sprites that show a rectangle of texels: its lower-left texel (x from the
    // texture's left edge, y from its top edge) and its size.
    protected void ShowPixelRect(Vector2 origin, Vector2 size)
    {
        Vector2 uvOrigin = PixelPointToUV(origin);
        Vector2 uvSize = PixelSizeToUV(size);
        activeUVs = new Rect(uvOrigin.x, uvOrigin.y, uvSize.x, uvSize.y);
        frame.texRect = activeUVs;
    }

    // After the texel rectangle moved: the inset UVs go to the geometry, the size follows.
    protected void RefreshPixelRect()
    {
        ResetActiveUVs();
        SetEdgeInset(edgeInsetPixels);
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
    }

    // Moves the right and top edges to the new size less `shrink`; the UVs follow at the next refresh.
    protected void ResizePixelRect(Vector2 size, Vector2 shrink)
    {
        Vector2 uvSize = PixelSizeToUV(size);
        activeUVs.width = uvSize.x - shrink.x;
        activeUVs.height = uvSize.y - shrink.y;
        frame.texRect = activeUVs;
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
    }

    // After copying another texel-rectangle sprite's rectangle: its inset, and its size unless
    // the size follows the frame.
    protected void CopyPixelRectLayout(SpriteRoot other)
    {
        ResetActiveUVs();
        SetEdgeInset(other.edgeInsetPixels);
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
        else
            SetSize(other.width, other.height);
    }

    // The creators of the sprite classes: a new game object of that name at that pose (a new object's
    // rotation is the identity) carrying a new sprite of the class.
    protected static T CreateSprite<T>(string name, Vector3 position, Quaternion rotation) where T : SpriteRoot
    {
        var go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<T>();
    }

    public Vector2 PixelSizeToUV(float x, float y)
    {
        if (texturePixelSize.x == 0f || texturePixelSize.y == 0f)
            return Vector2.zero;
        return new Vector2(x / texturePixelSize.x, y / texturePixelSize.y);
    }

    public Vector2 PixelSizeToUV(int x, int y) { return PixelSizeToUV((float)x, (float)y); }
    public Vector2 PixelSizeToUV(Vector2 p) { return PixelSizeToUV(p.x, p.y); }

    public Vector2 PixelPointToUV(float x, float y)
    {
        if (texturePixelSize.x == 0f || texturePixelSize.y == 0f)
            return Vector2.zero;
        return new Vector2(x / texturePixelSize.x, (texturePixelSize.y - y - 1f) / texturePixelSize.y);
    }

    public Vector2 PixelPointToUV(int x, int y) { return PixelPointToUV((float)x, (float)y); }
    public Vector2 PixelPointToUV(Vector2 p) { return PixelPointToUV(p.x, p.y); }

    public Vector2 GetUVSizeInPixels()
    {
        return new Vector2(activeUVs.width * texturePixelSize.x, activeUVs.height * texturePixelSize.y);
    }

    public void SetEdgeInset(float x, float y) { SetEdgeInset(new Vector2(x, y)); }

    public void SetEdgeInset(Vector2 p)
    {
        edgeInsetPixels = p;
        edgeInsetUV = PixelSizeToUV(p);
        edgeInsetUVSize = edgeInsetUV * -2f;
        // Each edge moves inwards by the inset.
        activeUVs.x += edgeInsetUV.x;
        activeUVs.y += edgeInsetUV.y;
        activeUVs.width += edgeInsetUVSize.x;
        activeUVs.height += edgeInsetUVSize.y;
        RefreshUVs();
    }

    public void RecomputeTexelMapping()
    {
        SetEdgeInset(edgeInsetPixels);
    }

    public void SetPixelDimensions(int w, int h)
    {
        Vector2 old = texturePixelSize;
        texturePixelSize = new Vector2(w, h);
        Rect r = frame.texRect;
        if (r.width != 0f && r.height != 0f && old.x != 0f && old.y != 0f)
        {
            sizePerUV.x = (width / (r.width * old.x)) * w;
            sizePerUV.y = (height / (r.height * old.y)) * h;
        }
    }

    public void SetPixelDimensions(Texture t)
    {
        if (t == null)
            return;
        SetPixelDimensions(t.width, t.height);
    }

    public void RefreshPixelDimensions()
    {
        Material m;
        if (batched)
        {
            m = geometry != null ? geometry.material : null;
        }
        else
        {
            Renderer r = GetComponent<Renderer>();
            m = r != null ? r.sharedMaterial : null;
        }
        if (m == null || m.mainTexture == null)
            return;
        SetPixelDimensions(m.mainTexture);
    }

    public Vector2 TexturePixelSize { get { return texturePixelSize; } }
    public float WorldPerScreenPixel { get { return worldPerScreenPixel; } }

    public virtual void SetTexture(Texture2D tex)
    {
        Renderer r = batched ? null : GetComponent<Renderer>();
        if (r == null)
            return;
        r.material.SetTexture(SpriteKitNames.MainTexture, tex);
        SetPixelDimensions(tex);
        SetCameraTo(renderCamera);
    }

    public virtual void SetMaterial(Material m)
    {
        Renderer r = batched ? null : GetComponent<Renderer>();
        if (r == null)
            return;
        r.sharedMaterial = m;
        SetPixelDimensions(m != null ? m.mainTexture : null);
        SetCameraTo(renderCamera);
    }

    public virtual void SetClippingRect(Rect3D r)
    {
        if (clippingDisabled)
            return;
        clipRectWorld = r;
        Rect3D local = Rect3D.TransformedBounds(r, transform.worldToLocalMatrix);
        clipRectLocal = local.GetRect();
        clipped = true;
        RecomputeSize();
        RefreshUVs();
        if (clipFactorLeft == 1f && clipFactorRight == 1f && clipFactorTop == 1f && clipFactorBottom == 1f)
            clipped = false;
    }

    public ISpriteGeometry Geometry
    {
        get { return geometry; }
        set
        {
            geometry = value;
            if (value == null)
                return;
            if (value.sprite != this)
                value.sprite = this;
            if (batched)
                batcher = ((SpriteBatchedMesh)value).batcher;
        }
    }

    public bool Started { get { return started; } }
    public bool Registered { get { return registered; } set { registered = value; } }

    // Moving between an own mesh and a batcher's slot. Leaving a batcher forgets it, so that a
    // later enable does not register an own-mesh sprite with it.
    public bool Batched
    {
        get { return batched; }
        set
        {
            if (value)
            {
                if (!batched)
                    DestroyOwnMesh();
                batched = true;
                return;
            }
            if (batched)
            {
                if (batcher != null)
                    batcher.UnregisterSprite(this);
                batcher = null;
                lastBatcher = null;
            }
            batched = false;
            if (geometry == null || !(geometry is SpriteOwnMesh))
                CreateOwnMesh();
        }
    }

    // Draw layer of a batched sprite; an own-mesh sprite stores nothing.
    public void SetDrawOrder(int layer)
    {
        if (!batched)
            return;
        drawOrder = layer;
        if (geometry != null)
            ((SpriteBatchedMesh)geometry).drawLayer = layer;
        if (batcher != null)
            batcher.RebuildDrawOrder();
    }

    protected void CreateOwnMesh()
    {
        SpriteOwnMesh own = new SpriteOwnMesh();
        geometry = own;
        own.sprite = this;
    }

    protected void DestroyOwnMesh()
    {
        SpriteOwnMesh own = geometry as SpriteOwnMesh;
        if (own != null && own.HasMesh)
        {
            Destroy(own.mesh);
            own.mesh = null;
        }
        if (geometry != null)
            geometry.sprite = null;
        geometry = null;
        Renderer r = GetComponent<Renderer>();
        if (r != null)
            Destroy(r);
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
            Destroy(filter);
    }

    public virtual void Delete()
    {
        DestroyMesh();
    }

    // A batched sprite gives its slot back while disabled and takes one again when enabled; the
    // frame survives the new slot's set-up, and the UVs are taken from it afresh.
    public virtual void OnDisable()
    {
        if (batched && batcher != null)
        {
            lastBatcher = batcher;
            batcher.UnregisterSprite(this);
        }
    }

    public virtual void OnEnable()
    {
        if (!batched || !started)
            return;
        SpriteBatcher to = batcher != null ? batcher : lastBatcher;
        if (to == null)
            return;
        SPRITE_FRAME kept = frame;
        to.RegisterSprite(this);
        frame = kept;
        activeUVs = frame.texRect;
        RecomputeTexelMapping();
    }

    public virtual void DestroyMesh()
    {
        deleted = true;
        if (batched)
            return;
        SpriteOwnMesh own = geometry as SpriteOwnMesh;
        if (own != null && own.HasMesh)
        {
            Destroy(own.mesh);
            own.mesh = null;
        }
    }

    // A sprite destroyed without Delete still lets go of the mesh it made.
    public virtual void OnDestroy()
    {
        SpriteOwnMesh own = geometry as SpriteOwnMesh;
        if (deleted || own == null || !own.HasMesh)
            return;
        deleted = true;
        DestroyImmediate(own.mesh);
        own.mesh = null;
    }

    public virtual void Copy(SpriteRoot s)
    {
        if (!batched)
        {
            if (geometry != null && s.geometry != null)
            {
                ((SpriteOwnMesh)geometry).SetMaterial(s.geometry.material);
            }
            else if (!s.batched)
            {
                Renderer mine = GetComponent<Renderer>();
                Renderer theirs = s.GetComponent<Renderer>();
                if (mine != null && theirs != null)
                    mine.sharedMaterial = theirs.sharedMaterial;
            }
        }
        drawOrder = s.drawOrder;
        if (s.renderCamera != null)
            SetCameraTo(s.renderCamera);
        if (renderCamera == null)
            renderCamera = Camera.main;
        if (geometry != null)
        {
            if (geometry.texture != null)
            {
                SetPixelDimensions(geometry.texture);
            }
            else if (!batched)
            {
                Renderer r = GetComponent<Renderer>();
                ((SpriteOwnMesh)geometry).SetMaterial(r != null ? r.sharedMaterial : null);
                SetPixelDimensions(geometry.texture);
            }
        }
        plane = s.plane;
        winding = s.winding;
        offset = s.offset;
        anchor = s.anchor;
        edgeInsetPixels = s.edgeInsetPixels;
        sizeFollowsFrame = s.sizeFollowsFrame;
        matchScreenPixels = s.matchScreenPixels;
        clippingDisabled = s.clippingDisabled;
        activeUVs = s.activeUVs;
        extentScale = s.extentScale;
        topLeftExtent = s.topLeftExtent;
        bottomRightExtent = s.bottomRightExtent;
        width = s.width;
        height = s.height;
        SetColor(s.color);
    }

    public virtual void Clear()
    {
        SetColor(Color.white);
        offset = Vector3.zero;
    }

    public virtual void Init()
    {
        screenAnchor = GetComponent<ScreenAnchoring>();
        if (screenAnchor != null)
            screenAnchor.SetCameraTo(renderCamera);
        if (geometry == null)
            return;
        if (keepAcrossScenes && !batched)
            ((SpriteOwnMesh)geometry).MakeMeshPersistent();
        if (geometry.texture != null)
            SetPixelDimensions(geometry.texture);
        geometry.Init();
    }

    public virtual void Start()
    {
        if (started)
            return;
        started = true;
        if (!batched)
        {
            if (!keepInheritedMesh && inheritedMesh != null)
                Destroy(inheritedMesh);
            inheritedMesh = null;
        }
        else if (geometry != null)
        {
            Init();
        }
        if (keepAcrossScenes)
        {
            DontDestroyOnLoad(gameObject);
            SpriteOwnMesh own = geometry as SpriteOwnMesh;
            if (own != null)
                own.MakeMeshPersistent();
        }
        if (geometry == null && !batched)
            CreateOwnMesh();
        UpdateSizePerUV();
        if (geometry != null && geometry.texture != null)
            SetPixelDimensions(geometry.texture);
        if (renderCamera == null)
            renderCamera = Camera.main;
        SetCameraTo(renderCamera);
        if (clipped)
            RefreshUVs();
        if (hideOnStart)
            Hide(true);
    }

    public virtual void Awake()
    {
        screenSize = Vector2.zero;
        if (gameObject.name == SpriteKitNames.KeepInheritedMesh)
            keepInheritedMesh = true;
        if (batched)
        {
            if (batcher != null)
                batcher.RegisterSprite(this);
            else
                Debug.LogError("Batched sprite on '" + name + "' has no batcher to draw it", this);
            return;
        }
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
        {
            inheritedMesh = filter.sharedMesh;
            filter.sharedMesh = null;
        }
        CreateOwnMesh();
    }
}
