using System;
using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The game service drawing over every screen: three full-screen fader layers (the scene fader
// for scene changes, the menu dimmer behind in-game menus, the popup dimmer behind popups), the
// loading overlay, the root of the screen-anchored interface, floating world texts and the two
// interface sounds. A layer fading towards a colour switches its collider on so that it catches
// the taps meant for the controls behind it; clearing it switches the collider off.
//
// Fades advance on the wall clock in the frame step, so they run while the game is paused; the
// coroutine that asked for a fade waits its duration in game time. One instance, on a child of the
// game root; main thread only.
public class ScreenController : MonoBehaviour
{
    public const string SceneFaderName = "SceneFader";
    public const string MenuDimmerName = "MenuDimmer";
    public const string PopupDimmerName = "PopupDimmer";
    public const string ClickSoundName = GameNames.UiClickSound;
    public const string BackSoundName = GameNames.UiBackSound;
    // HideLoadingAfter schedules HideLoading by this name.
    public const string HideLoadingMethod = nameof(HideLoading);
    public static readonly Vector3 MenuDimmerPosition = new Vector3(0f, 0f, -14f);
    public static readonly Vector3 PopupDimmerPosition = new Vector3(0f, 0f, -19f);
    public static readonly Color LoadingShade = new Color(0f, 0f, 0f, 158f / 255f);

    public const int SceneLayer = 0;
    public const int MenuLayer = 1;
    public const int PopupLayer = 2;

    // One fader layer: its sprite and the fade it runs. It is fading while 0 < duration and
    // elapsed < duration.
    public sealed class Fader
    {
        public SpriteRoot sprite;
        public Renderer renderer;
        public Collider collider;
        public Color from;
        public Color to;
        public float duration;
        public float elapsed;
        // Whether the layer's collider catches taps (the engine gives no reading of it).
        public bool blocking;

        public bool Fading { get { return duration > 0f && elapsed < duration; } }
        public Color Colour { get { return sprite != null ? sprite.Color : to; } }
    }

    public GameObject faderPrefab;
    public Material faderMaterial;
    public SpriteRoot sceneFader;
    public SpriteRoot menuDimmer;
    public SpriteRoot popupDimmer;
    public GameObject uiRoot;
    public GameObject loadingOverlay;
    public GameObject spinner;
    public SpriteText[] loadingTexts;
    readonly Fader[] faders = { new Fader(), new Fader(), new Fader() };
    public bool loadingShown;
    public Vector3 spinnerStep;
    static DateTime lastFrameTime = DateTime.MinValue;

    public Fader Layer(int layer) { return faders[layer]; }

    void Awake()
    {
        if (faderPrefab == null)
            Debug.LogError("The screen controller has no fader prefab; scenes change without fading");
        else
        {
            sceneFader = MakeLayer(SceneLayer, SceneFaderName, null, faderMaterial);
            menuDimmer = MakeLayer(MenuLayer, MenuDimmerName, MenuDimmerPosition, faderMaterial);
            popupDimmer = MakeLayer(PopupLayer, PopupDimmerName, PopupDimmerPosition,
                faderMaterial != null ? new Material(faderMaterial) : null);
        }
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        GameObject rootPrefab = UIPrefabSlots.Get(library, UIPrefabSlots.InterfaceRoot);
        if (rootPrefab != null)
        {
            uiRoot = Instantiate(rootPrefab) as GameObject;
            if (uiRoot != null)
                uiRoot.transform.parent = transform;
        }
        SetSceneColour(Color.black);
    }

    SpriteRoot MakeLayer(int layer, string layerName, Vector3? position, Material material)
    {
        GameObject instance = Instantiate(faderPrefab) as GameObject;
        if (instance == null)
            return null;
        instance.name = layerName;
        instance.transform.parent = transform;
        if (position.HasValue)
            instance.transform.position = position.Value;
        Fader fader = faders[layer];
        fader.sprite = instance.GetComponent<SpriteRoot>();
        fader.renderer = instance.GetComponent<Renderer>();
        fader.collider = instance.GetComponent<Collider>();
        if (fader.renderer != null)
            fader.renderer.sharedMaterial = material;
        if (fader.sprite == null)
            Debug.LogError("The fader prefab has no sprite; the layer " + layerName + " stays as it is");
        return fader.sprite;
    }

    void Start()
    {
        SetMenuDimmer(Color.clear);
        SetPopupDimmer(Color.clear);
        ReanchorInterface();
    }

    void OnLevelWasLoaded(int level)
    {
        SetMenuDimmer(Color.clear);
        SetPopupDimmer(Color.clear);
    }

    // The frame step. The first one after launch sees the whole time since the minimum date, so a
    // fade started before it completes in it; a wall clock set back counts as no time.
    void Update()
    {
        DateTime now = KitClock.Now;
        float dt = (float)((now - lastFrameTime).Ticks / 10000000.0);
        if (dt < 0f)
            dt = 0f;
        lastFrameTime = now;
        for (int i = 0; i < faders.Length; ++i)
            Step(faders[i], dt);
        if (loadingShown && spinner != null)
        {
            spinnerStep.z = -100f * dt;
            spinner.transform.Rotate(spinnerStep);
        }
    }

    static void Step(Fader fader, float dt)
    {
        if (fader.sprite == null)
            return;
        Color colour = fader.sprite.Color;
        if (fader.Fading)
        {
            colour = Color.Lerp(fader.from, fader.to, Mathf.Clamp01(fader.elapsed / fader.duration));
            fader.sprite.SetColor(colour);
            fader.elapsed += dt;
        }
        else
            fader.sprite.SetColor(fader.to);
        if (fader.renderer != null)
            fader.renderer.enabled = colour != Color.clear;
    }

    // Layers ----------------------------------------------------------------------------------

    void SetAtOnce(int layer, Color c)
    {
        Fader fader = faders[layer];
        fader.from = fader.Colour;
        fader.to = c;
        fader.duration = 0f;
        fader.elapsed = 0f;
        if (fader.sprite != null)
            fader.sprite.SetColor(c);
        SetBlocking(fader, c != Color.clear);
    }

    IEnumerator FadeLayer(int layer, float duration, Color c, bool blocks)
    {
        Fader fader = faders[layer];
        fader.from = fader.Colour;
        fader.to = c;
        fader.duration = duration;
        fader.elapsed = 0f;
        SetBlocking(fader, blocks);
        yield return new WaitForSeconds(duration);
    }

    static void SetBlocking(Fader fader, bool on)
    {
        fader.blocking = on;
        if (fader.collider != null)
            fader.collider.enabled = on;
    }

    public void SetSceneColour(Color c) { SetAtOnce(SceneLayer, c); }
    public IEnumerator FadeSceneTo(float duration, Color c) { return FadeLayer(SceneLayer, duration, c, true); }
    public IEnumerator RevealScene(float duration) { return FadeLayer(SceneLayer, duration, Color.clear, false); }

    public void SetMenuDimmer(Color c) { SetAtOnce(MenuLayer, c); }
    public IEnumerator FadeMenuDimmerTo(float duration, Color c) { return FadeLayer(MenuLayer, duration, c, true); }
    public IEnumerator ClearMenuDimmer(float duration) { return FadeLayer(MenuLayer, duration, Color.clear, false); }

    public void SetPopupDimmer(Color c) { SetAtOnce(PopupLayer, c); }
    public IEnumerator FadePopupDimmerTo(float duration, Color c) { return FadeLayer(PopupLayer, duration, c, true); }
    public IEnumerator ClearPopupDimmer(float duration) { return FadeLayer(PopupLayer, duration, Color.clear, false); }

    public void FlashSceneToBlack(YqAnimCompletionDelegate onDone)
    {
        Fader fader = faders[SceneLayer];
        if (fader.sprite == null)
        {
            if (onDone != null)
                onDone(null);
            return;
        }
        fader.sprite.gameObject.SetActive(true);
        if (fader.renderer != null)
            fader.renderer.enabled = true;
        SetBlocking(fader, true);
        fader.to = Color.black;
        YqAnimSpriteColor.Run(fader.sprite, YqAnimation.VALUE_MODE.Explicit, Color.clear, Color.black, YqAnimation.Linear,
            0.5f, 0f, null, onDone);
    }

    // Loading overlay -------------------------------------------------------------------------

    public void ShowLoading()
    {
        if (loadingShown)
            return;
        loadingShown = true;
        SetSceneColour(LoadingShade);
        GameObject prefab = UIPrefabSlots.Get(GameResources.get_UIPrefabs(), UIPrefabSlots.LoadingOverlay);
        loadingOverlay = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (loadingOverlay != null)
        {
            LoadingSpinner spinnerElement = loadingOverlay.GetComponentInChildren<LoadingSpinner>();
            spinner = spinnerElement != null ? spinnerElement.gameObject : null;
            loadingTexts = loadingOverlay.GetComponentsInChildren<SpriteText>();
        }
        SetLoadingText("");
    }

    public void HideLoading()
    {
        if (!loadingShown)
            return;
        loadingShown = false;
        SetSceneColour(Color.clear);
        if (loadingOverlay != null)
            Destroy(loadingOverlay);
        loadingOverlay = null;
        spinner = null;
        loadingTexts = null;
    }

    public void HideLoadingAfter(float delay)
    {
        Invoke(HideLoadingMethod, delay);
    }

    public bool IsLoadingShown() { return loadingShown; }

    public void SetLoadingText(string text)
    {
        if (!loadingShown || loadingTexts == null)
            return;
        foreach (SpriteText label in loadingTexts)
            if (label != null)
                label.Text = text;
    }

    // Interface -------------------------------------------------------------------------------

    public void ReanchorInterface()
    {
        if (uiRoot == null)
            return;
        foreach (ScreenAnchoring anchored in uiRoot.GetComponentsInChildren<ScreenAnchoring>())
            anchored.SetCamera();
    }

    public ScreenTransition ShowWorldText(Vector3 position, string text, Color colour, float delay)
    {
        return ShowWorldText(ScreenTransitionKind.Pop, colour, text, position, Vector3.zero, delay, 1f, 1f, 4);
    }

    // A floating text at a world position, animated inside the central 80 % of the view.
    public ScreenTransition ShowWorldText(ScreenTransitionKind kind, Color colour, string text, Vector3 position, Vector3 move,
        float delay, float scale, float hold, int anchor)
    {
        PrefabLibrary library = GameResources.get_Prefabs();
        GameObject prefab = library != null ? library.feedbackPrefab : null;
        GameObject made = prefab != null ? Instantiate(prefab, position, Quaternion.identity) as GameObject : null;
        ScreenTransition transition = made != null ? made.GetComponent<ScreenTransition>() : null;
        if (transition == null)
        {
            Debug.LogError("The world-text prefab is missing or has no ScreenTransition; the text '" + text + "' is not shown");
            if (made != null)
                Destroy(made);
            return null;
        }
        Vector3 shown = ClampToView(position);
        transition.SetColor(colour);
        transition.kind = kind;
        transition.Play(text, shown, move, delay, scale, hold, true, anchor);
        return transition;
    }

    public static Vector3 ClampToView(Vector3 position)
    {
        Camera view = Camera.main;
        if (view == null)
            return position;
        Vector3 low = view.ViewportToWorldPoint(new Vector3(0.1f, 0.1f, 0.1f));
        Vector3 high = view.ViewportToWorldPoint(new Vector3(0.9f, 0.9f, 0.9f));
        position.x = Mathf.Clamp(position.x, Mathf.Min(low.x, high.x), Mathf.Max(low.x, high.x));
        position.y = Mathf.Clamp(position.y, Mathf.Min(low.y, high.y), Mathf.Max(low.y, high.y));
        return position;
    }

    public void PlayClick() { PlayInterfaceSound(ClickSoundName); }

    public void PlayBackSound() { PlayInterfaceSound(BackSoundName); }

    static void PlayInterfaceSound(string soundName)
    {
        AudioClip clip = SoundLibrary.Permanent.Get(soundName) as AudioClip;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PlaySound(clip);
    }
}

// Marks the element of the loading overlay that spins while it is shown.
public class LoadingSpinner : MonoBehaviour
{
}

// The interface prefab library's entries the screen services use, by position.
public static class UIPrefabSlots
{
    public const int InterfaceRoot = 0;
    public const int LoadingOverlay = 1;

    public static GameObject Get(UIPrefabLibrary library, int slot)
    {
        if (library == null || library.otherPrefabs == null || slot >= library.otherPrefabs.Length)
            return null;
        return library.otherPrefabs[slot];
    }
}
