using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The curtain around the main menu: two halves that slide apart to local x -10 and 10 (further
// on a view wider than the phone's, so that none of the curtain stays in sight) and back
// together, and the menu scene's panel stack.
public class AnimatedIcon : MonoBehaviour
{
    public const float OpenX = 10f;
    public static readonly Color CurtainTint = new Color(128f / 255f, 128f / 255f, 128f / 255f, 1f);

    public SpriteRoot leftHalf;
    public SpriteRoot rightHalf;
    public UIPanelStack panelStack;
    public Texture texture;
    public MoveAnim leftMover;
    public MoveAnim rightMover;

    void Awake()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        GameState state = flow != null ? flow.state : GameState.None;
        // A menu scene entered in another state than the main menu starts with the curtain open.
        if (state != GameState.None && state != GameState.MainMenu)
        {
            float open = OpenDistance();
            MenuNames.Translate(leftHalf, new Vector3(-open, 0f, 0f));
            MenuNames.Translate(rightHalf, new Vector3(open, 0f, 0f));
        }
        leftMover = leftHalf != null ? leftHalf.GetComponent<MoveAnim>() : null;
        rightMover = rightHalf != null ? rightHalf.GetComponent<MoveAnim>() : null;
        SoundLibrary.Menu.LoadAll();
    }

    void Start()
    {
        Tint(leftHalf);
        Tint(rightHalf);
        Object asset = SoundLibrary.Menu.Get(MenuNames.CurtainTexture);
        texture = asset as Texture;
        if (asset != null && texture == null)
            Debug.LogError("The curtain asset " + MenuNames.CurtainTexture + " is not a texture; the halves keep theirs");
        Texture2D flat = texture as Texture2D;
        if (flat != null)
        {
            if (leftHalf != null)
                leftHalf.SetTexture(flat);
            if (rightHalf != null)
                rightHalf.SetTexture(flat);
        }
    }

    static void Tint(SpriteRoot half)
    {
        Renderer r = half != null ? half.GetComponent<Renderer>() : null;
        if (r != null && r.material != null)
            r.material.SetColor(MenuNames.CurtainColourProperty, CurtainTint);
    }

    void OnDestroy() { texture = null; }

    public void Open(float duration)
    {
        float open = OpenDistance();
        MoveHalf(leftMover, new Vector3(-open, 0f, 0f), duration);
        MoveHalf(rightMover, new Vector3(open, 0f, 0f), duration);
    }

    // The halves' inner edges meet in the middle: opened by 10 they leave the phone's view, whose
    // half width that is; a wider view (the scenes keep the world's height on every screen) has
    // them go as far as its own edge.
    float OpenDistance()
    {
        Camera view = Camera.main;
        if (view == null)
            return OpenX;
        float edge = view.ViewportToWorldPoint(new Vector3(1f, 0.5f, 1f)).x - transform.position.x;
        return Mathf.Max(OpenX, edge);
    }

    public void Close(float duration)
    {
        MoveHalf(leftMover, Vector3.zero, duration);
        MoveHalf(rightMover, Vector3.zero, duration);
    }

    static void MoveHalf(MoveAnim mover, Vector3 to, float duration)
    {
        if (mover != null)
            mover.MoveTo(to, duration);
    }
}

// The level grid's backdrop: textured strips scrolling sideways, one coloured strip and one cover
// per grid row, and a part that slides in at start. Arrays shorter than the strips or rows they
// serve are logged once; a strip without a speed stands still and a row without a cover has none.
public class ProgressBar : MonoBehaviour
{
    public GameObject slider;
    public PixelSprite[] strips = new PixelSprite[0];
    public float[] stripSpeeds = new float[0];
    public Renderer[] rowRenderers = new Renderer[0];
    public SpriteRoot[] rowCovers = new SpriteRoot[0];
    public float[] stripOffsets = new float[0];
    bool reportedShort;

    void Awake()
    {
        int n = strips != null ? strips.Length : 0;
        stripOffsets = new float[n];
        for (int i = 0; i < n; ++i)
            stripOffsets[i] = strips[i] != null ? strips[i].framePixelOrigin.x : 0f;
    }

    // How far the slider comes in, along its parent's x.
    public static readonly Vector3 SlideDistance = new Vector3(20f, 0f, 0f);

    void Start()
    {
        if (slider != null)
            YqAnimPosition.RunTo(slider, YqAnimation.VALUE_MODE.Relative, SlideDistance, YqAnimation.QuadIn, 1f, 0.1f, null, null);
        AudioClip clip = SoundLibrary.Menu.Get(MenuNames.BackdropSlideSound) as AudioClip;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && clip != null)
            sounds.PlaySound(clip);
    }

    // Makes `rider` come in on the slider: it keeps the place it has once the slider has arrived
    // (the slider is still at its start, before its first frame) and moves with it until then.
    // False when there is no slider to ride on.
    public bool Carry(Transform rider)
    {
        if (slider == null || rider == null)
            return false;
        Transform s = slider.transform;
        Vector3 slide = s.parent != null ? s.parent.TransformPoint(s.localPosition + SlideDistance) - s.position : SlideDistance;
        rider.position -= slide;
        rider.parent = s;
        return true;
    }

    void ReportShort(string what)
    {
        if (reportedShort)
            return;
        reportedShort = true;
        Debug.LogError("The backdrop " + name + " has too few " + what + "; the missing entries count as none");
    }

    void Update() { Scroll(Time.deltaTime); }

    public void Scroll(float dt)
    {
        if (strips == null)
            return;
        if (stripOffsets == null || stripOffsets.Length < strips.Length)
            Array.Resize(ref stripOffsets, strips.Length);
        for (int i = 0; i < strips.Length; ++i)
        {
            PixelSprite strip = strips[i];
            if (strip == null)
                continue;
            float speed = 0f;
            if (stripSpeeds != null && i < stripSpeeds.Length)
                speed = stripSpeeds[i];
            else
                ReportShort("strip speeds");
            stripOffsets[i] += speed * dt;
            if (stripOffsets[i] >= 2f * strip.framePixelSize.x)
                stripOffsets[i] = 0f;
            strip.SetFramePixelOrigin(stripOffsets[i], strip.framePixelOrigin.y);
        }
    }

    public void SetRowColour(int row, Color c)
    {
        if (rowRenderers == null || row < 0 || row >= rowRenderers.Length || rowRenderers[row] == null)
            return;
        rowRenderers[row].material.color = new Color(c.r / 2f, c.g / 2f, c.b / 2f, c.a / 2f);
    }

    SpriteRoot Cover(int row)
    {
        if (rowCovers != null && row >= 0 && row < rowCovers.Length)
            return rowCovers[row];
        ReportShort("row covers");
        return null;
    }

    public void OpenRow(int row) { SpriteRoot cover = Cover(row); if (cover != null) cover.Hide(true); }
    public void LockRow(int row) { SpriteRoot cover = Cover(row); if (cover != null) cover.Hide(false); }
}

// Clears the screen to black and starts loading the menu scene in the background. The game's
// root and its services are built as the boot scene wakes, while the launch screen still shows,
// rather than by the menu's first script in the frame that shows the menu: that frame then only
// wakes the menu's own objects, and no frame of the boot screen carries the services' set-up.
// The root survives the scene change as it survives every other.
public class SceneLoader : MonoBehaviour
{
    public AsyncOperation loading;

    void Awake()
    {
        GameRoot.get_GameFlow();
    }

    void Start()
    {
        GL.Clear(true, true, Color.black);
        loading = Application.LoadLevelAsync(MenuNames.LoaderScene);
    }
}

// Puts a texture resource on a kit sprite.
public class TextureLoader : MonoBehaviour
{
    public string path = "";
    public SpriteRoot target;

    void Start()
    {
        Object asset = string.IsNullOrEmpty(path) ? null : Resources.Load(path);
        Texture2D texture = asset as Texture2D;
        if (asset != null && texture == null)
            Debug.LogError("The resource " + path + " is not a texture; the sprite keeps its own");
        if (texture != null && target != null)
            target.SetTexture(texture);
    }
}
