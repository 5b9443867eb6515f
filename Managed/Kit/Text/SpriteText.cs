using OrvelEngine;

// A line or block of bitmap-font text in the scene, drawn as one dynamic mesh of its own: one quad
// per display character. The kit's label for buttons and panels and the game's way of showing every
// score, counter and message.
//
// This file holds the component's settings, its life cycle, where its font, material and camera come
// from, and how characters are sized: characterSize world units for the font's nominal size, or, when
// pixelPerfect, one texel per screen pixel of renderCamera at the text's depth. SpriteTextLayout.cs
// turns the text into the display string (capitals, tabs, colour codes, masking, wrapping);
// SpriteTextMesh.cs turns the display string into the mesh and answers the caret's questions.
// Everything is in the object's local space, before the object's own transform.
//
// The text is re-laid only when something it depends on changes (a setting, the font, the camera);
// nothing is recomputed per frame. Main thread only; nothing is locked.
public partial class SpriteText : MonoBehaviour, ICameraSized
{
    public enum Anchor
    {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight
    }

    public enum Alignment { Left, Center, Right }

    // A text on an object whose name ends so is a copy: it keeps the mesh its filter held when it woke.
    public const string CopySuffix = "(Clone)";
    public const string DefaultText = "TEXT";
    public const string DefaultMask = "*";

    // Settings.
    public string text = DefaultText;
    public TextAsset fontDefinition;
    public float offsetZ;
    public float characterSize = 1f;
    public float characterSpacing = 1f;
    public float lineSpacing = 1.1f;
    public Anchor anchor = Anchor.UpperLeft;
    public Alignment alignment = Alignment.Left;
    public int tabSize = 4;
    public Color color = Color.white;
    public bool pixelPerfect;
    public float maxWidth;
    public bool maxWidthInPixels;
    public bool multiline = true;
    public bool parseColorTags = true;
    public bool password;
    public string maskCharacter = DefaultMask;
    public bool ignoreClipping;
    public bool persistent;
    public bool editorHidden;
    // The GUI control that owns this text as its label (an ISpriteTextOwner), told after every rebuild.
    public MonoBehaviour parentControl;

    // State.
    protected BitmapFont font;
    protected Texture texture;
    protected Vector2 texturePixelSize;
    protected float worldUnitsPerTexel = 1f;
    protected Vector2 textureWorldSize;
    protected float lineSpan;
    public Camera renderCamera;
    protected Vector2 screenSize;
    protected float worldUnitsPerScreenPixel;
    protected ScreenAnchoring screenAnchoring;
    protected MeshFilter meshFilter;
    protected Renderer meshRenderer;
    protected Mesh mesh;
    protected Mesh oldMesh;
    protected bool isCopy;
    protected bool awake;
    protected bool started;
    protected bool hidden;
    protected bool clipped;
    protected Rect3D clippingRect;
    protected bool updateLines = true;
    protected string plainText = string.Empty;
    protected string displayText = string.Empty;
    protected string lastDisplayText = string.Empty;
    protected string tabReplacement = "    ";
    protected SpriteTextSnapshot editorSnapshot;

    // Life cycle ------------------------------------------------------------------------------

    public virtual void Awake()
    {
        if (awake)
            return;
        awake = true;
        if (name.EndsWith(CopySuffix, System.StringComparison.Ordinal))
            isCopy = true;
        // The text needs a filter and a renderer; an object that lacks them gets them.
        meshFilter = GetComponent<MeshFilter>();
        if (meshFilter == null)
            meshFilter = gameObject.AddComponent<MeshFilter>();
        meshRenderer = (Renderer)GetComponent("MeshRenderer");
        if (meshRenderer == null)
            meshRenderer = (Renderer)gameObject.AddComponent("MeshRenderer");
        oldMesh = meshFilter.sharedMesh;
        meshFilter.sharedMesh = null;
        Init();
    }

    public virtual void Init()
    {
        screenAnchoring = GetComponent<ScreenAnchoring>();
        if (screenAnchoring != null)
            screenAnchoring.SetCameraTo(renderCamera);
        // The router's label defaults for a text that has none of its own.
        if (fontDefinition == null && UIManager.Exists)
            fontDefinition = UIManager.instance.labelFont;
        if (meshRenderer != null && meshRenderer.sharedMaterial == null && UIManager.Exists)
            meshRenderer.sharedMaterial = UIManager.instance.labelFontMaterial;
        Material material = meshRenderer != null ? meshRenderer.sharedMaterial : null;
        if (material != null)
            texture = material.GetTexture(SpriteKitNames.MainTexture);
        if (texture == null && Application.isPlaying)
            Debug.LogWarning("The text '" + name + "' has no font texture on its material");
        if (fontDefinition != null)
        {
            font = BitmapFontStore.GetFont(fontDefinition);
            if (font == null)
                Debug.LogWarning("The text '" + name + "' gets no font from the definition '" + fontDefinition.name + "'");
        }
        else if (Application.isPlaying && font == null)
        {
            Debug.LogWarning("The text '" + name + "' has no font definition");
        }
        if (mesh == null)
            CreateMesh();
        if (persistent)
            Persistent = true;
        if (texture != null)
            SetTextureSize(texture.width, texture.height);
        tabReplacement = new string(' ', Mathf.Max(0, tabSize));
    }

    public virtual void Start()
    {
        if (started)
            return;
        started = true;
        if (!isCopy && Application.isPlaying)
        {
            if (oldMesh != null)
                Destroy(oldMesh);
            oldMesh = null;
        }
        if (renderCamera == null)
        {
            Camera first = UIManager.Exists ? UIManager.instance.FirstInputCamera : null;
            renderCamera = first != null ? first : Camera.main;
        }
        SetCameraTo(renderCamera);
        PrepareDisplayText(text);
        BuildMesh();
    }

    // A text destroyed without Delete still lets go of its mesh.
    public virtual void OnDestroy()
    {
        if (mesh == null)
            return;
        DestroyImmediate(mesh);
        mesh = null;
    }

    public virtual void OnEnable()
    {
        ISpriteTextOwner owner = parentControl as ISpriteTextOwner;
        if (owner != null && owner.LabelFollowsHidden)
            Hide(owner.IsHidden);
    }

    // A text switched off takes its tweens with it: those of its object, then its own.
    public virtual void OnDisable()
    {
        if (!Application.isPlaying || !YqAnimationRunner.Exists)
            return;
        YqAnimationRunner.instance.StopAll(gameObject);
        YqAnimationRunner.instance.StopAll(this);
    }

    public virtual void Delete()
    {
        DestroyMesh();
    }

    public void DestroyMesh()
    {
        if (!Application.isPlaying || mesh == null)
            return;
        Destroy(mesh);
        mesh = null;
    }

    void CreateMesh()
    {
        if (meshFilter == null)
            return;
        mesh = new Mesh();
        meshFilter.sharedMesh = mesh;
        mesh.MarkDynamic();
        if (persistent)
            DontDestroyOnLoad(mesh);
    }

    // Edit-time hooks: the player always runs in play mode, where they do nothing.
    public virtual void EditorRefreshSelected() { CheckEditorChanges(); }
    public virtual void EditorRefresh() { CheckEditorChanges(); }

    public virtual void CheckEditorChanges()
    {
        if (Application.isPlaying)
            return;
        if (screenSize.x == 0f || screenSize.y == 0f)
            Start();
        if (editorSnapshot == null)
        {
            editorSnapshot = new SpriteTextSnapshot();
            editorSnapshot.Record(this);
        }
        editorSnapshot.Validate(this);
        if (!editorSnapshot.HasChanged(this))
            return;
        updateLines = true;
        Init();
        lastDisplayText = string.Empty;
        PrepareDisplayText(text);
        ApplyCameraScale();
        editorSnapshot.Record(this);
    }

    // Text and settings -----------------------------------------------------------------------

    public string Text
    {
        get { return text; }
        set
        {
            if (!awake)
                Awake();
            if (font == null)
                return;
            if (!started)
                Start();
            updateLines = true;
            if (PrepareDisplayText(value))
                BuildMesh();
        }
    }

    // Lays the current text out again.
    protected void Refresh()
    {
        updateLines = true;
        if (PrepareDisplayText(text))
            BuildMesh();
    }

    public Color Color { get { return color; } set { SetColor(value); } }

    public void SetColor(Color c)
    {
        color = c;
        Text = text;
    }

    public void SetCharacterSize(float size)
    {
        if (font == null)
            return;
        pixelPerfect = false;
        characterSize = size;
        SetTextureSize(texturePixelSize.x, texturePixelSize.y);
        UpdateLineSpan();
        Refresh();
    }

    public void SetLineSpacing(float spacing)
    {
        lineSpacing = spacing;
        UpdateLineSpan();
        Refresh();
    }

    public void SetCharacterSpacing(float spacing)
    {
        characterSpacing = spacing;
        Refresh();
    }

    public float CharacterSpacing { get { return characterSpacing; } }

    public Anchor TextAnchor { get { return anchor; } set { SetAnchor(value); } }

    public void SetAnchor(Anchor a)
    {
        anchor = a;
        Refresh();
    }

    public void SetAlignment(Alignment a)
    {
        alignment = a;
        Refresh();
    }

    public void SetMaxWidth(float width)
    {
        maxWidth = width;
        Text = text;
    }

    public void SetMaskFlag(bool masked)
    {
        password = masked;
        Text = text;
    }

    public bool IsPassword { get { return password; } }

    public void SetFontAsset(TextAsset definition, Material material)
    {
        fontDefinition = definition;
        BitmapFont f = BitmapFontStore.GetFont(definition);
        if (f == null)
        {
            Debug.LogWarning("The text '" + name + "' gets no font from the definition it was given");
            return;
        }
        SetFont(f, material);
    }

    public void SetFont(BitmapFont f, Material material)
    {
        if (f == null)
            return;
        fontDefinition = f.FontDefinition;
        font = f;
        if (meshRenderer != null)
            meshRenderer.sharedMaterial = material;
        texture = material != null ? material.GetTexture(SpriteKitNames.MainTexture) : null;
        if (texture != null)
            SetTextureSize(texture.width, texture.height);
        else
            SetTextureSize(texturePixelSize.x, texturePixelSize.y);
        UpdateLineSpan();
        ApplyCameraScale();
        Refresh();
    }

    public BitmapFont Font { get { return font; } }

    // Sizing ----------------------------------------------------------------------------------

    public void SetTextureSize(float width, float height)
    {
        if (font == null)
            return;
        texturePixelSize = new Vector2(width, height);
        // A font that declares no size is measured as one pixel high rather than dividing by zero.
        worldUnitsPerTexel = characterSize / Mathf.Max(1, font.PixelSize);
        textureWorldSize = new Vector2(worldUnitsPerTexel * width, worldUnitsPerTexel * height);
    }

    void UpdateLineSpan()
    {
        if (font != null)
            lineSpan = lineSpacing * font.LineHeight * worldUnitsPerTexel;
    }

    public void ApplyCameraScale()
    {
        if (font == null)
            return;
        if (pixelPerfect)
        {
            characterSize = font.PixelSize * worldUnitsPerScreenPixel;
            worldUnitsPerTexel = worldUnitsPerScreenPixel;
            textureWorldSize = new Vector2(worldUnitsPerScreenPixel * texturePixelSize.x,
                                           worldUnitsPerScreenPixel * texturePixelSize.y);
        }
        UpdateLineSpan();
        BuildMesh();
    }

    public virtual void SetCamera() { SetCameraTo(renderCamera); }

    public virtual void SetCameraTo(Camera cam)
    {
        if (cam == null || !started)
            return;
        if (!MeasureScreenPixel(cam))
            return;
        if (Application.isPlaying || !editorHidden)
            ApplyCameraScale();
    }

    // Takes the camera, its pixel size and the world size of one of its pixels at the text's depth;
    // false when an editing tool has not sized the camera yet.
    bool MeasureScreenPixel(Camera cam)
    {
        Plane plane = new Plane(cam.transform.forward, cam.transform.position);
        screenSize = new Vector2(cam.pixelWidth, cam.pixelHeight);
        if (!Application.isPlaying && screenSize.x == 0f)
            return false;
        renderCamera = cam;
        if (screenAnchoring != null)
            screenAnchoring.SetCameraTo(cam);
        float d = plane.GetDistanceToPoint(transform.position);
        worldUnitsPerScreenPixel = Vector3.Distance(cam.ScreenToWorldPoint(new Vector3(0f, 1f, d)),
                                                    cam.ScreenToWorldPoint(new Vector3(0f, 0f, d)));
        return true;
    }

    public virtual Camera RenderCamera
    {
        get { return renderCamera; }
        set
        {
            renderCamera = value;
            SetCameraTo(value);
        }
    }

    // Visibility, persistence, clipping -------------------------------------------------------

    public virtual void Hide(bool hide)
    {
        hidden = hide;
        if (meshRenderer == null)
            meshRenderer = (Renderer)GetComponent("MeshRenderer");
        if (meshRenderer != null)
            meshRenderer.enabled = !hide;
    }

    public bool IsHidden { get { return hidden; } }

    // Once persistent, always: false changes nothing.
    public bool Persistent
    {
        get { return persistent; }
        set
        {
            if (!value)
                return;
            DontDestroyOnLoad(gameObject);
            if (mesh != null)
                DontDestroyOnLoad(mesh);
            persistent = true;
        }
    }

    public void SetClippingRect(Rect3D rect)
    {
        if (ignoreClipping)
            return;
        clippingRect = rect;
        clipped = true;
        BuildMesh();
    }

    public Rect3D ClippingRect { get { return clippingRect; } }

    public bool Clipped
    {
        get { return clipped; }
        set
        {
            if (ignoreClipping)
                return;
            if (value && !clipped)
            {
                clipped = true;
                BuildMesh();
            }
            else if (!value && clipped)
            {
                Unclip();
            }
        }
    }

    public void Unclip()
    {
        if (ignoreClipping)
            return;
        clipped = false;
        BuildMesh();
    }

    // Measures --------------------------------------------------------------------------------

    public float BaseHeight { get { return font != null ? font.BaseHeight * worldUnitsPerTexel : 0f; } }
    public float LineSpan { get { return lineSpan; } }
    public string PlainText { get { return plainText; } }
    public string DisplayText { get { return displayText; } }
    public float TotalWidth { get { return totalWidth; } }
    public float WorldUnitsPerTexel { get { return worldUnitsPerTexel; } }
    public float WorldUnitsPerScreenPixel { get { return worldUnitsPerScreenPixel; } }

    public Vector3 FirstCorner
    {
        get
        {
            if (!started)
                Start();
            return unclippedTopLeft;
        }
    }

    public Vector3 SecondCorner
    {
        get
        {
            if (!started)
                Start();
            return unclippedBottomRight;
        }
    }

    public Vector3 TopLeft { get { return topLeft; } }
    public Vector3 BottomRight { get { return bottomRight; } }

    public Vector3 Center
    {
        get
        {
            Vector3 c = (topLeft + bottomRight) * 0.5f;
            c.z = offsetZ;
            return c;
        }
    }

    public Vector3[] Vertices { get { return mesh != null ? mesh.vertices : null; } }

    public float GetWidth(string s)
    {
        return font != null ? font.GetWidth(s) * worldUnitsPerTexel : 0f;
    }

    public float GetScreenWidth(string s)
    {
        if (font == null || renderCamera == null || !MeasureScreenPixel(renderCamera) || worldUnitsPerScreenPixel == 0f)
            return 0f;
        return GetWidth(s) / worldUnitsPerScreenPixel;
    }

    public float ScreenWidth
    {
        get
        {
            if (renderCamera == null || !MeasureScreenPixel(renderCamera) || worldUnitsPerScreenPixel == 0f)
                return 0f;
            return totalWidth / worldUnitsPerScreenPixel;
        }
    }

    public Vector2 ScreenSize
    {
        get
        {
            if (worldUnitsPerScreenPixel == 0f)
                return Vector2.zero;
            return new Vector2((bottomRight.x - topLeft.x) / worldUnitsPerScreenPixel,
                               (topLeft.y - bottomRight.y) / worldUnitsPerScreenPixel);
        }
    }

    public Vector2 PixelSpaceToUVSpace(Vector2 xy) { return PixelSpaceToUVSpace(xy.x, xy.y); }
    public Vector2 PixelSpaceToUVSpace(int x, int y) { return PixelSpaceToUVSpace((float)x, (float)y); }

    public Vector2 PixelSpaceToUVSpace(float x, float y)
    {
        if (texturePixelSize.x == 0f || texturePixelSize.y == 0f)
            return Vector2.zero;
        return new Vector2(x / texturePixelSize.x, y / texturePixelSize.y);
    }

    public Vector2 PixelCoordToUVCoord(Vector2 xy) { return PixelCoordToUVCoord(xy.x, xy.y); }
    public Vector2 PixelCoordToUVCoord(int x, int y) { return PixelCoordToUVCoord((float)x, (float)y); }

    // Texel centres from the top-left texel to the bottom-right one; an axis one texel long answers 0.
    public Vector2 PixelCoordToUVCoord(float x, float y)
    {
        float w = texturePixelSize.x, h = texturePixelSize.y;
        if (w == 0f || h == 0f)
            return Vector2.zero;
        return new Vector2(w > 1f ? x / (w - 1f) : 0f, h > 1f ? 1f - y / (h - 1f) : 0f);
    }

    public MonoBehaviour ParentControl { get { return parentControl; } set { parentControl = value; } }

    // Copies another text's settings, in the order they depend on each other; the character
    // spacing, the pixel-width flag, persistence and the owner stay this text's own.
    public virtual void Copy(SpriteText other)
    {
        offsetZ = other.offsetZ;
        characterSize = other.characterSize;
        lineSpacing = other.lineSpacing;
        lineSpan = other.lineSpan;
        anchor = other.anchor;
        alignment = other.alignment;
        tabSize = other.tabSize;
        multiline = other.multiline;
        maxWidth = other.maxWidth;
        parseColorTags = other.parseColorTags;
        password = other.password;
        maskCharacter = other.maskCharacter;
        ignoreClipping = other.ignoreClipping;
        texture = other.texture;
        if (texture != null)
            SetTextureSize(texture.width, texture.height);
        fontDefinition = other.fontDefinition;
        if (fontDefinition != null)
            font = BitmapFontStore.GetFont(fontDefinition);
        else if (other.font != null)
            font = other.font;
        UpdateLineSpan();
        color = other.color;
        text = other.text;
        pixelPerfect = other.pixelPerfect;
        SetCameraTo(other.renderCamera);
        Text = text;
        editorHidden = other.editorHidden;
        hidden = other.hidden;
        Hide(hidden);
    }
}
