using OrvelEngine;

// The kit's single pointer router: one component on one object of the scene. This file holds what
// every sprite, text and control reads of it from their start: the router's settings (input
// cameras, default label font, drag thresholds and defaults) and the singleton look-up with the
// router's one-time set-up.
//
// The instance is found lazily rather than registered by the router's own wake-up: a sprite's
// start may run before the router's Awake (both are script messages of one scene load), so the
// first caller finds the scene's router and sets it up there and then. Main thread only.
public partial class UIManager : MonoBehaviour
{
    // Which devices drive the pointers.
    public enum PointerMode
    {
        Mouse,
        Touch,
        TouchOrHostMouse,
        Ray,
        MouseAndRay,
        TouchAndRay
    }

    public PointerMode pointerMode = PointerMode.TouchOrHostMouse;
    // A mouse or touch pointer stops being a tap once it moves farther than this (screen pixels)
    // on either axis from where it was pressed.
    public float dragStart = 8f;
    // The same for the ray pointer's end point, in world units.
    public float rayDragStart = 2f;
    public float rayReach = float.PositiveInfinity;
    public LayerMask rayLayerMask = -1;
    public string rayButtonName = SpriteKitNames.RayButton;
    // Input cameras in priority order; the scene fills the one empty slot.
    public InputCameraEntry[] cameras = new InputCameraEntry[] { new InputCameraEntry() };
    public Camera rayCamera;
    // Default font definition and material of control labels and text sprites that have none.
    public TextAsset labelFont;
    public Material labelFontMaterial;
    public bool logNonControlHits = true;
    // Drag defaults of controls that leave theirs unset.
    public float defaultDragDepth = 1f;
    public int defaultReturnEasing = 22;
    public float defaultReturnDuration = 1f;
    public bool rayMovesFocus;

    static UIManager s_Instance;

    // Pointer slots and the finger slots accepted, fixed at the one-time set-up.
    protected int pointerCapacity;
    protected int touchSlotLimit;
    protected bool initialised;
    // Set on a router that woke up while another one was the instance: it never polls.
    protected bool idle;

    // Platform codes of the desktop players and editors, where the host's mouse is a pointer.
    static readonly int[] s_DevelopmentHostPlatforms = { 0, 1, 2, 7 };

    public static bool IsDevelopmentHost
    {
        get { return System.Array.IndexOf(s_DevelopmentHostPlatforms, Application.platform) >= 0; }
    }

    // The router, set up on first use; null (logged on a development host only) when the scene
    // has none.
    public static UIManager instance
    {
        get
        {
            UIManager found = Find();
            if (found == null && IsDevelopmentHost)
                Debug.LogError(SpriteKitNames.NoRouterError);
            return found;
        }
    }

    // Whether the scene has a router, found the same way as the instance; never logs.
    public static bool Exists
    {
        get { return Find() != null; }
    }

    static UIManager Find()
    {
        if (s_Instance != null)
            return s_Instance;
        UIManager found = (UIManager)FindObjectOfType(typeof(UIManager));
        if (found == null)
            return null;
        found.Awake();
        if (s_Instance == null)
            s_Instance = found;
        return s_Instance;
    }

    public int PointerCount { get { return pointerCapacity; } }

    // The camera of the first input camera entry, or null when there is none.
    public Camera FirstInputCamera
    {
        get
        {
            if (cameras == null || cameras.Length == 0 || cameras[0] == null)
                return null;
            return cameras[0].camera;
        }
    }

    // One-time set-up, also run by the look-up on a router found before its own wake-up.
    public virtual void Awake()
    {
        if (initialised)
            return;
        initialised = true;
        if (s_Instance != null && s_Instance != this)
        {
            // A second router would poll the same devices and deliver every record twice: it
            // reports itself and stays idle.
            Debug.LogError(SpriteKitNames.SecondRouterError, this);
            idle = true;
        }
        else
            s_Instance = this;

        if (pointerMode == PointerMode.TouchOrHostMouse && !IsDevelopmentHost)
            pointerMode = PointerMode.Touch;

        switch (pointerMode)
        {
            case PointerMode.Touch:
            case PointerMode.TouchAndRay:
                pointerCapacity = SystemInfo.deviceModel == SpriteKitNames.ElevenTouchDeviceModel ? 11 : 5;
                touchSlotLimit = pointerCapacity;
                break;
            case PointerMode.TouchOrHostMouse:
                pointerCapacity = 12;
                touchSlotLimit = 11;
                break;
            case PointerMode.Mouse:
            case PointerMode.MouseAndRay:
                pointerCapacity = 1;
                touchSlotLimit = 0;
                break;
            case PointerMode.Ray:
                pointerCapacity = 1;
                touchSlotLimit = 1;
                break;
        }

        Camera main = Camera.main;
        if (cameras == null || cameras.Length == 0)
        {
            InputCameraEntry entry = new InputCameraEntry();
            entry.camera = main;
            cameras = new InputCameraEntry[] { entry };
        }
        else
        {
            for (int i = 0; i < cameras.Length; ++i)
            {
                if (cameras[i] == null)
                    cameras[i] = new InputCameraEntry();
                if (cameras[i].camera == null)
                    cameras[i].camera = main;
            }
        }
        if (rayCamera == null)
            rayCamera = cameras[0].camera;
    }

    public virtual void OnDestroy()
    {
        if (s_Instance == this)
            s_Instance = null;
    }
}
