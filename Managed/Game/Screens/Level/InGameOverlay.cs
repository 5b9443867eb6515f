using System.Collections.Generic;
using OrvelEngine;

// The screen-anchored layer over the board while a level of the rule-based modes is played: the
// pause and restart buttons, the anchors of the score widget's and the time limit's views, and
// three star bars that fill towards the widget's thresholds; a bar that becomes full brings a
// star flying in from the middle of the screen, once per star and level.
public class InGameOverlay : MonoBehaviour
{
    public const string StarSoundName = "star_1";
    public const string StarLandSoundName = "star_2";

    public static InGameOverlay Instance;

    public OverlayCallback closeCallback;
    public Transform hudAnchor;
    public Transform timerAnchor;
    public UIPushButton pauseButton;
    public UIPushButton restartButton;
    public List<SpriteRoot> starBars = new List<SpriteRoot>();
    public List<Component> hudParts = new List<Component>();
    public HintRule hintRule;
    public float[] fills = new float[0];
    public float[] previousFills = new float[0];
    public bool[] starReached = new bool[0];
    public AudioClip starSound;
    public AudioClip starLandSound;
    public HudWidget widget;
    public float barWidth;
    public float barHeight;
    public bool hudVisible = true;

    GameEventHandler m_LevelEnded;
    ControlInputDelegate m_OnClose, m_OnRestart;

    public void Activate() { gameObject.SetActive(true); }
    public void Deactivate() { gameObject.SetActive(false); }

    public void RefreshAnchors()
    {
        // The overlay is refreshed right after it is made, before its anchorings have started:
        // each starts first, so that it is placed on this refresh rather than never.
        foreach (ScreenAnchoring anchored in GetComponentsInChildren<ScreenAnchoring>(true))
        {
            anchored.Initialize();
            anchored.ApplyScreenPositionWithParents();
        }
    }

    public void ShowHudParts() { SetHudParts(true); }
    public void HideHudParts() { SetHudParts(false); }

    void SetHudParts(bool shown)
    {
        hudVisible = shown;
        foreach (Component part in hudParts)
            if (part != null)
                part.gameObject.SetActive(shown);
    }

    public void EnablePauseButton() { if (pauseButton != null) pauseButton.ControlEnabled = true; }
    public void DisablePauseButton() { if (pauseButton != null) pauseButton.ControlEnabled = false; }

    static bool Dragging()
    {
        DragController drag = GameRoot.get_DragController();
        return drag != null && drag.IsDragging();
    }

    public void OnCloseTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        DragController drag = GameRoot.get_DragController();
        if (drag != null && drag.IsDragging())
            drag.Release();
        if (closeCallback != null)
            closeCallback();
    }

    public void OnRestartTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap || Dragging())
            return;
        Tracking.LogScreenAction(14);
        if (restartButton != null)
            restartButton.ControlEnabled = false;
        Restart();
    }

    public void Restart() { LevelScreens.RestartLevel(false); }

    void Awake()
    {
        Instance = this;
        if (m_LevelEnded == null)
            m_LevelEnded = OnLevelEnded;
        EventDispatcher.AddListener(m_LevelEnded, GameEventKind.BagScored);
        hintRule = FindObjectOfType(typeof(HintRule)) as HintRule;
    }

    void OnDestroy()
    {
        EventDispatcher.RemoveListener(m_LevelEnded, GameEventKind.BagScored);
        if (Instance == this)
            Instance = null;
    }

    void OnLevelEnded(EventBase e)
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.IsPlayOver())
            DisablePauseButton();
    }

    void Start()
    {
        if (m_OnClose == null)
        {
            m_OnClose = OnCloseTap;
            m_OnRestart = OnRestartTap;
        }
        if (pauseButton != null)
            pauseButton.SetInputHandler(m_OnClose);
        GameFlow flow = GameRoot.get_GameFlow();
        if (restartButton != null)
        {
            if (flow != null && flow.currentPack != null && flow.currentPack.levels.Count <= 1)
            {
                restartButton.ControlEnabled = false;
                restartButton.Hide(true);
                // Its icon goes with it: a picture of a button that is not there would invite a tap.
                foreach (SpriteRoot picture in restartButton.GetComponentsInChildren<SpriteRoot>(true))
                    if (picture != restartButton)
                        picture.Hide(true);
            }
            restartButton.SetInputHandler(m_OnRestart);
        }
        int n = starBars.Count;
        fills = new float[n];
        previousFills = new float[n];
        starReached = new bool[n];
        if (n > 0 && starBars[0] != null)
        {
            barWidth = starBars[0].width;
            barHeight = starBars[0].height;
        }
        foreach (SpriteRoot bar in starBars)
            if (bar != null)
                bar.SetSize(0f, 0f);
        GameModeBase mode = GameRoot.CurrentMode();
        widget = mode != null ? mode.objective : null;
        if (widget != null && n >= 3)
        {
            widget.GetStarFills(fills);
            widget.GetStarFills(previousFills);
        }
        starSound = LevelScreens.LevelClip(StarSoundName);
        starLandSound = LevelScreens.LevelClip(StarLandSoundName);
    }

    void Update()
    {
        if (hudVisible)
            UpdateStars();
    }

    // Without a score widget (a mode may have none) the bars stay empty.
    public void UpdateStars()
    {
        if (widget == null || fills.Length < 3)
            return;
        widget.GetStarFills(fills);
        for (int j = 0; j < fills.Length; ++j)
        {
            if (j < starBars.Count && starBars[j] != null)
                starBars[j].SetSize(Mathf.Lerp(0f, barWidth, fills[j]), Mathf.Lerp(0f, barHeight, fills[j]));
            if (previousFills[j] < 1f && fills[j] == 1f && !starReached[j])
            {
                starReached[j] = true;
                PlayStarEarned(Vector3.zero, j);
            }
        }
        System.Array.Copy(fills, previousFills, fills.Length);
    }

    public int StarFlights { get; private set; }

    public void PlayStarEarned(Vector3 position, int j)
    {
        StarFlights += 1;
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        GameObject prefab = library != null ? library.starPrefab : null;
        if (prefab == null)
            return;
        GameObject star = Instantiate(prefab, new Vector3(position.x, position.y, -8f), Quaternion.identity) as GameObject;
        if (star == null)
            return;
        star.transform.parent = transform;
        YqAnimScale.Run(star, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.CircIn, 0.5f, 0f, null, null);
        YqAnimShakeScale.Run(star, Vector3.one * 0.5f, 0.6f, 0.5f, null, null);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && starSound != null)
            sounds.PlaySoundDelayed(starSound, 0.5f);
        if (j < starBars.Count && starBars[j] != null)
            YqAnimPosition.RunTo(star, YqAnimation.VALUE_MODE.Absolute, starBars[j].transform.position, YqAnimation.QuartOut, 0.6f, 1.1f,
                null, null);
        if (sounds != null && starLandSound != null)
            sounds.PlaySoundDelayed(starLandSound, 1.7f);
        YqAnimScale.RunTo(star, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 1.25f, YqAnimation.Spring, 0.3f, 1.7f, null, null);
        YqAnimScale.Run(star, YqAnimation.VALUE_MODE.Explicit, Vector3.one * 1.25f, Vector3.one, YqAnimation.Spring, 0.3f, 2.0f, null, null);
        YqAnimSpinRotation.Run(star, Vector3.one * 4f, 4.0f, 0.3f, 1.7f, null, null);
        Destroy(star, 2.5f);
    }
}

// Two rings that keep growing and fading, half a period apart.
public class PulseScale : MonoBehaviour
{
    public SpriteRoot first;
    public SpriteRoot second;

    void Awake()
    {
        if (first != null) first.transform.localScale = Vector3.zero;
        if (second != null) second.transform.localScale = Vector3.zero;
    }

    void Start()
    {
        Ripple(first, 0f);
        Ripple(second, 1.0f);
    }

    static void Ripple(SpriteRoot ring, float delay)
    {
        if (ring == null)
            return;
        // A negative duration repeats the tween for ever; each pass starts again from the ring's
        // first value (the kit's endless tweens swing back and forth unless told otherwise).
        YqAnimation grow = YqAnimScale.Run(ring.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero,
            Vector3.one * 1.75f, YqAnimation.CircOut, -2.0f, delay, null, null);
        YqAnimation fade = YqAnimSpriteColor.Run(ring, YqAnimation.VALUE_MODE.Explicit, Color.white,
            new Color(1f, 1f, 1f, 0f), YqAnimation.CircInOut, -2.0f, delay, null, null);
        if (grow != null)
            grow.PingPong = false;
        if (fade != null)
            fade.PingPong = false;
    }
}

// Strips two named children and two component kinds from each target when it starts.
public class ChildRemover : MonoBehaviour
{
    public const string FirstChildName = "Shadow";
    public const string SecondChildName = "Highlight";

    public List<Component> targets = new List<Component>();

    void Start()
    {
        foreach (Component target in targets)
        {
            if (target == null)
                continue;
            Transform a = target.transform.Find(FirstChildName);
            if (a != null)
                Object.DestroyObject(a.gameObject);
            Transform b = target.transform.Find(SecondChildName);
            if (b != null)
                Object.DestroyObject(b.gameObject);
            foreach (Component c in target.gameObject.GetComponents(typeof(Collider)))
                Object.DestroyObject(c);
            foreach (Component c in target.gameObject.GetComponents(typeof(ScreenAnchoring)))
                Object.DestroyObject(c);
        }
    }
}
