using OrvelEngine;

// A sprite showing one fixed rectangle of its texture, given in texels, that never animates.
public class StaticSprite : SpriteRoot
{
    // Lower-left texel of the rectangle: x from the texture's left edge, y from its top edge.
    public Vector2 framePixelOrigin;
    public Vector2 framePixelSize;
    protected bool noCameraAtInit;

    public override void CheckEditorChanges() { if (Application.isPlaying) return; }
    public override void SetState(int index) { }
    public override int GetStateIndex(string name) { return -1; }

    public Vector2 GetDefaultPixelSize() { return framePixelSize; }

    public override void ResetActiveUVs()
    {
        Vector2 origin = PixelPointToUV(framePixelOrigin);
        Vector2 size = PixelSizeToUV(framePixelSize);
        activeUVs = new Rect(origin.x, origin.y, size.x, size.y);
        frame.texRect = activeUVs;
    }

    public void SetFramePixelOrigin(float x, float y) { SetFramePixelOrigin(new Vector2(x, y)); }

    public void SetFramePixelOrigin(Vector2 origin)
    {
        framePixelOrigin = origin;
        ResetActiveUVs();
        SetEdgeInset(edgeInsetPixels);
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
    }

    public void SetFramePixelSize(float w, float h) { SetFramePixelSize(new Vector2(w, h)); }

    // Moves the right and top edges only; the geometry's UVs follow at the next refresh.
    public void SetFramePixelSize(Vector2 size)
    {
        framePixelSize = size;
        Vector2 uvSize = PixelSizeToUV(size);
        activeUVs.width = uvSize.x;
        activeUVs.height = uvSize.y;
        frame.texRect = activeUVs;
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
    }

    public void Setup(float w, float h, Vector2 pixelOrigin, Vector2 pixelSize, Material material)
    {
        width = w;
        height = h;
        framePixelOrigin = pixelOrigin;
        framePixelSize = pixelSize;
        uvsInitialized = false;
        if (!batched)
            ((SpriteOwnMesh)geometry).SetMaterial(material);
        Init();
    }

    public void Setup(float w, float h, Vector2 pixelOrigin, Vector2 pixelSize)
    {
        Setup(w, h, pixelOrigin, pixelSize, geometry != null ? geometry.material : null);
    }

    public override void Copy(SpriteRoot other)
    {
        base.Copy(other);
        StaticSprite s = other as StaticSprite;
        if (s == null)
            return;
        framePixelOrigin = s.framePixelOrigin;
        framePixelSize = s.framePixelSize;
        ResetActiveUVs();
        SetEdgeInset(s.edgeInsetPixels);
        if (matchScreenPixels || sizeFollowsFrame)
            RecomputeSize();
        else
            SetSize(s.width, s.height);
    }

    public override void Init()
    {
        noCameraAtInit = renderCamera == null;
        base.Init();
    }

    // A sprite that had no camera of its own at its set-up draws for the router's first input
    // camera when the scene has a router that lists one.
    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (!noCameraAtInit || !UIManager.Exists)
            return;
        Camera first = UIManager.instance.FirstInputCamera;
        if (first != null)
            base.SetCameraTo(first);
    }

    public override void Awake()
    {
        base.Awake();
        Init();
    }

    public static StaticSprite Create(string name, Vector3 position)
    {
        var go = new GameObject(name);
        go.transform.position = position;
        return go.AddComponent<StaticSprite>();
    }

    public static StaticSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        var go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<StaticSprite>();
    }
}
