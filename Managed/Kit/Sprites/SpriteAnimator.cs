using System;
using System.Collections;
using OrvelEngine;

// What the animated-sprite updater steps: a frame-animation step and the links of its list.
public interface IFrameAnimated
{
    bool StepAnim(float seconds);
    IFrameAnimated prev { get; set; }
    IFrameAnimated next { get; set; }
}

// The hidden singleton that steps every playing frame-animated sprite once per rendered frame
// from one coroutine, with the real time that passed scaled by its own time scale. The engine's
// time scale only serves as a pause switch: the paused interval is discounted at resume.
public class SpriteAnimator : MonoBehaviour
{
    static SpriteAnimator instance;
    static IFrameAnimated head;
    static IFrameAnimated cur;
    static IFrameAnimated nextItem;
    static float timeScale = 1f;
    static double lastTime;
    static double now;
    static float elapsed;
    static double pauseStart;
    static bool paused;
    static bool running;
    static bool loopIdle = true;

    public static SpriteAnimator Instance
    {
        get
        {
            if (instance == null)
            {
                GameObject go = new GameObject(SpriteKitNames.SpriteAnimatorObject);
                instance = go.AddComponent<SpriteAnimator>();
            }
            return instance;
        }
    }

    public static void AddSprite(IFrameAnimated s)
    {
        if (head != null)
        {
            s.next = head;
            head.prev = s;
            head = s;
        }
        else
        {
            head = s;
            Instance.StartAnimating();
        }
    }

    public static void RemoveSprite(IFrameAnimated s)
    {
        // The walk already holds the sprite after the one it steps: when a step removes that one,
        // the walk moves on to the sprite after it.
        if (s == nextItem)
            nextItem = s.next;
        if (s == head)
        {
            head = s.next;
        }
        else if (s.next != null)
        {
            if (s.prev != null)
                s.prev.next = s.next;
            s.next.prev = s.prev;
        }
        else if (s.prev != null)
        {
            s.prev.next = null;
        }
        s.next = null;
        s.prev = null;
    }

    public void StartAnimating()
    {
        if (running)
            return;
        running = true;
        StartCoroutine(WaitThenUpdate());
    }

    public static float TimeScale
    {
        get { return timeScale; }
        set { timeScale = Mathf.Max(0f, value); }
    }

    public void Pause(bool p)
    {
        if (p && !paused)
            pauseStart = KitClock.Monotonic;
        else if (!p && paused)
            lastTime += KitClock.Monotonic - pauseStart;
        paused = p;
    }

    public void OnApplicationPause(bool p) { Pause(p); }

    public void Awake()
    {
        timeScale = 1f;
        paused = false;
        running = false;
        loopIdle = true;
        instance = this;
    }

    // The list goes with the updater (a scene load). Its sprites are told they left it, so that a
    // sprite that survives the load animates again when next played.
    public void OnDestroy()
    {
        for (IFrameAnimated s = head; s != null;)
        {
            IFrameAnimated following = s.next;
            SpriteBase sprite = s as SpriteBase;
            if (!ReferenceEquals(sprite, null))
                sprite.PauseAnimation();
            s = following;
        }
        head = null;
        cur = null;
        nextItem = null;
        instance = null;
    }

    // A loop that is still winding down is let finish before a new one starts.
    IEnumerator WaitThenUpdate()
    {
        while (!loopIdle)
            yield return null;
        StartCoroutine(UpdateLoop());
    }

    IEnumerator UpdateLoop()
    {
        lastTime = KitClock.Monotonic;
        loopIdle = false;
        while (running)
        {
            float engineScale = Time.timeScale;
            if ((!paused && engineScale == 0f) || (paused && engineScale != 0f))
                Instance.Pause(engineScale == 0f);
            yield return null;
            now = KitClock.Monotonic;
            elapsed = (float)((now - lastTime) * timeScale);
            lastTime = now;
            StepAll(elapsed);
        }
        loopIdle = true;
    }

    // Reading the next link before stepping lets a sprite leave the list inside its own step. A
    // step that throws is logged and its sprite dropped, so the rest keep animating.
    static void StepAll(float seconds)
    {
        cur = head;
        while (cur != null)
        {
            nextItem = cur.next;
            try
            {
                cur.StepAnim(seconds);
            }
            catch (Exception e)
            {
                Drop(cur, e);
            }
            cur = nextItem;
        }
        nextItem = null;
    }

    static void Drop(IFrameAnimated s, Exception e)
    {
        Debug.LogError("A frame animation step failed and its sprite stops animating: " + e);
        SpriteBase sprite = s as SpriteBase;
        try
        {
            if (!ReferenceEquals(sprite, null))
                sprite.PauseAnimation();
        }
        catch (Exception again)
        {
            Debug.LogError("Pausing the failed sprite failed as well: " + again);
        }
        RemoveSprite(s);
    }

    // The updater's state for tests and tools: the number of listed sprites and the last step.
    public static int ListedCount
    {
        get
        {
            int n = 0;
            for (IFrameAnimated s = head; s != null; s = s.next)
                ++n;
            return n;
        }
    }

    public static float LastStep { get { return elapsed; } }
    public static bool IsPaused { get { return paused; } }
}

// Edit-time copy of a sprite's settings, which an editing tool compares with the sprite to notice
// inspector changes. The player never makes one.
public class SpriteSettingsSnapshot
{
    public bool batched;
    public SpriteBatcher batcher;
    public int drawOrder;
    public SpriteRoot.ANCHOR_POINT anchor;
    public SpriteRoot.QUAD_PLANE plane;
    public SpriteRoot.WINDING winding;
    public float width;
    public float height;
    public Vector2 edgeInsetPixels;
    public Vector3 offset;
    public Color color;
    public bool matchScreenPixels;
    public bool sizeFollowsFrame;
    public Camera renderCamera;
    public bool hideOnStart;

    public virtual void Copy(SpriteRoot s)
    {
        batched = s.batched;
        batcher = s.batcher;
        drawOrder = s.drawOrder;
        anchor = s.anchor;
        plane = s.plane;
        winding = s.winding;
        width = s.width;
        height = s.height;
        edgeInsetPixels = s.edgeInsetPixels;
        offset = s.offset;
        color = s.color;
        matchScreenPixels = s.matchScreenPixels;
        sizeFollowsFrame = s.sizeFollowsFrame;
        renderCamera = s.renderCamera;
        hideOnStart = s.hideOnStart;
    }
}
