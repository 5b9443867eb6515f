using System.Collections;
using OrvelEngine;

// The bagging mode's scene dressing: pieces that slide, drop, fade and spin as the mode passes
// through its phases (1 intro, 2 theme choice, 3 play, 4 results) and for a five-of-a-kind. Each
// action depends on the pair of new and old phase, so setting one phase twice does nothing.
public class ComboDisplay : MonoBehaviour
{
    public const float SlideSeconds = 0.5f;
    public static readonly Vector3 OutOffset = new Vector3(20, 0, 0);
    public static readonly Vector3 BannerStep = new Vector3(0, 10, 0);

    public GameObject dropObject;
    public GameObject banner;
    public GameObject firstPiece;
    public GameObject secondPiece;
    public Animation celebrationAnimation;
    public ParticleSystem celebrationParticles;
    public GameObject spinner;
    public SpriteRoot badge;
    public int phase;
    public Vector3 firstRest;
    public Vector3 firstOut;
    public Vector3 secondRest;
    public Vector3 secondOut;

    void Start()
    {
        if (spinner != null)
            spinner.SetActive(false);
        if (firstPiece != null)
        {
            firstRest = firstPiece.transform.localPosition;
            firstOut = firstRest + OutOffset;
        }
        if (secondPiece != null)
        {
            secondRest = secondPiece.transform.localPosition;
            secondOut = secondRest + OutOffset;
        }
        HideBadge();
    }

    static YqInterpolator Linear() { return YqAnimation.PickEasing(0); }

    static void Place(GameObject o, Vector3 local)
    {
        if (o != null)
            o.transform.localPosition = local;
    }

    static void SlideTo(GameObject o, Vector3 local)
    {
        if (o != null)
            YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Absolute, local, Linear(), SlideSeconds, 0, null, null);
    }

    static void Translate(GameObject o, Vector3 by)
    {
        if (o != null)
            o.transform.Translate(by, TransformSpace.WorldAxes);
    }

    static void MoveBy(GameObject o, Vector3 by, float duration, float delay, YqAnimCompletionDelegate done)
    {
        if (o != null)
            YqAnimPosition.RunTo(o, YqAnimation.VALUE_MODE.Relative, by, Linear(), duration, delay, null, done);
    }

    void SampleFirstPose()
    {
        if (celebrationAnimation != null && celebrationAnimation.clip != null)
            celebrationAnimation.gameObject.SampleAnimation(celebrationAnimation.clip, 0);
    }

    void ResetPieces()
    {
        Place(firstPiece, firstOut);
        Place(secondPiece, secondOut);
    }

    public void SetPhase(int n)
    {
        int p = phase;
        phase = n;
        switch (n)
        {
            case 1:
                if (p == 0)
                {
                    ResetPieces();
                    SampleFirstPose();
                }
                else if (p == 2)
                {
                    ResetPieces();
                    Translate(banner, BannerStep);
                }
                break;
            case 2:
                if (p == 0)
                {
                    Translate(banner, -BannerStep);
                    SampleFirstPose();
                }
                else if (p == 1)
                {
                    SlideTo(firstPiece, firstRest);
                    SlideTo(secondPiece, secondRest);
                    Translate(banner, -BannerStep);
                }
                break;
            case 3:
                if (p == 0)
                {
                    Translate(banner, -BannerStep);
                    SampleFirstPose();
                    Place(firstPiece, firstOut);
                }
                else if (p == 1)
                {
                    Place(secondPiece, secondRest);
                    SpriteRoot sprite = secondPiece != null ? secondPiece.GetComponent<SpriteRoot>() : null;
                    if (sprite != null)
                        YqAnimSpriteColor.Run(sprite, YqAnimation.VALUE_MODE.Explicit, new Color(1, 1, 1, 0), Color.white, Linear(), 0.4f, 0,
                            null, null);
                    MoveBy(banner, -BannerStep, SlideSeconds, 0, null);
                }
                else if (p == 2)
                {
                    SlideTo(firstPiece, firstOut);
                }
                break;
            case 4:
                if (p == 2 || p == 3)
                {
                    MoveBy(dropObject, new Vector3(0, -8, 0), 0.4f, 0, null);
                    MoveBy(secondPiece, new Vector3(0, -8, 0), 0.4f, 0.2f, done => PlayCelebration());
                }
                break;
        }
    }

    public void StartSpin() { StartCoroutine(SpinRoutine()); }

    IEnumerator SpinRoutine()
    {
        if (spinner == null)
            yield break;
        spinner.SetActive(true);
        spinner.transform.rotation = Quaternion.Euler(0, 0, 220);
        float total = 0;
        while (total < 280)
        {
            float step = 300 * Time.deltaTime;
            total += step;
            spinner.transform.Rotate(new Vector3(0, 0, step), TransformSpace.LocalAxes);
            yield return null;
        }
    }

    public void ShowBadge()
    {
        if (badge != null)
            badge.Hide(false);
    }

    public void HideBadge()
    {
        if (badge != null)
            badge.Hide(true);
    }

    public void PlayCelebration()
    {
        if (celebrationAnimation != null)
            celebrationAnimation.Play();
        if (celebrationParticles != null)
            celebrationParticles.Play(true);
    }
}

// Makes a rendered object pulse between grey and a flash colour; every flashing object pulses in
// step on one 4-second grid, which the start of play shifts so that a grid point falls 0.1 s
// after it.
public class MaterialFlash : MonoBehaviour
{
    public const float GridSeconds = 4.0f;
    public const float PassSeconds = 2.0f;
    static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1);

    public GameObject target;
    public Renderer targetRenderer;
    public Material savedMaterial;
    public Color flashColor = new Color(0, 0, 1, 1);
    public static float phaseStart;

    GameEventHandler m_OnPlayStarted;

    void Awake()
    {
        if (target != null)
        {
            targetRenderer = target.renderer;
            Apply();
        }
    }

    void OnEnable()
    {
        if (m_OnPlayStarted == null)
            m_OnPlayStarted = OnPlayStarted;
        EventDispatcher.AddListener(m_OnPlayStarted, GameEventKind.LevelStarted);
    }

    void OnDisable()
    {
        if (m_OnPlayStarted != null)
            EventDispatcher.RemoveListener(m_OnPlayStarted, GameEventKind.LevelStarted);
        if (targetRenderer != null)
            targetRenderer.material = savedMaterial;
    }

    public void OnPlayStarted(EventBase e)
    {
        phaseStart = Time.timeSinceLevelLoad - 3.9f;
    }

    public void StartFlash(Renderer r)
    {
        target = r != null ? r.gameObject : null;
        targetRenderer = r;
        Apply();
    }

    // The wait before the first pass: up to the next point of the common grid.
    public static float DelayToGrid(float now)
    {
        return GridSeconds - (now - phaseStart) % GridSeconds;
    }

    public void Apply()
    {
        if (targetRenderer == null)
            return;
        Material current = targetRenderer.sharedMaterial;
        Texture texture = current != null ? current.mainTexture : null;
        savedMaterial = current;
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        Material template = prefabs != null ? prefabs.flashMaterial : null;
        if (template == null)
        {
            Debug.LogError(name + ": the prefab library has no flash material; nothing flashes");
            return;
        }
        Material flash = new Material(template);
        flash.mainTexture = texture;
        flash.SetColor(GameNames.FlashColorProperty, Grey);
        targetRenderer.material = flash;
        YqAnimMaterialColor.Run(targetRenderer.sharedMaterial, YqAnimation.VALUE_MODE.Explicit, Grey, flashColor,
            YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.SineInOut), -PassSeconds, DelayToGrid(Time.timeSinceLevelLoad), null, null);
    }
}

// Moves its object with a position tween when play starts.
public class EventTweenTrigger : MonoBehaviour
{
    public const string NoPointsError = ": the tween has neither a start nor an end point; it is switched off";

    public Transform fromPoint;
    public Transform toPoint;
    public float delay;
    public float duration = 1.0f;
    public bool loop;
    public bool pingPong;
    public bool repeatDelay;
    public int easing;

    GameEventHandler m_OnPlayStarted;

    void Start()
    {
        if (fromPoint == null && toPoint == null)
        {
            Debug.LogError(name + NoPointsError);
            enabled = false;
        }
    }

    void OnEnable()
    {
        if (m_OnPlayStarted == null)
            m_OnPlayStarted = OnPlayStarted;
        EventDispatcher.AddListener(m_OnPlayStarted, GameEventKind.LevelStarted);
    }

    void OnDisable()
    {
        if (m_OnPlayStarted != null)
            EventDispatcher.RemoveListener(m_OnPlayStarted, GameEventKind.LevelStarted);
    }

    public void OnPlayStarted(EventBase e)
    {
        if (fromPoint == null && toPoint == null)
            return;
        YqInterpolator ease = YqAnimation.PickEasing(easing);
        float length = loop ? -duration : duration;
        YqAnimPosition tween;
        if (toPoint == null)
            tween = YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, fromPoint.position, ease, length, delay, null, null);
        else if (fromPoint == null)
            tween = YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, toPoint.position, ease, length, delay, null, null);
        else
            tween = YqAnimPosition.Run(gameObject, YqAnimation.VALUE_MODE.Explicit, fromPoint.position, toPoint.position, ease, length,
                delay, null, null);
        if (tween != null)
        {
            tween.PingPong = pingPong;
            tween.RestartOnRepeat = repeatDelay;
        }
    }
}

// Puts its object at an edge or the centre of the main camera's view once it starts.
public class ViewportAnchor : MonoBehaviour
{
    public int horizontal;
    public int vertical;
    public Vector2 offset;

    void Start() { Apply(); }

    static float Pick(Camera cam, int anchor, bool vertical, float current)
    {
        if (cam == null)
            return current;
        Vector3 world;
        switch (anchor)
        {
            case 1: world = cam.ViewportToWorldPoint(vertical ? new Vector3(1, 1, 1) : Vector3.zero); break;
            case 2: world = cam.ViewportToWorldPoint(vertical ? Vector3.zero : new Vector3(1, 1, 1)); break;
            case 3: world = cam.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0.5f)); break;
            default: return current;
        }
        return vertical ? world.y : world.x;
    }

    public void Apply()
    {
        Camera cam = Camera.main;
        Vector3 p = transform.position;
        float x = Pick(cam, horizontal, false, p.x);
        if (horizontal != 0)
            x += offset.x;
        p.x = x;
        transform.position = p;
        float y = Pick(cam, vertical, true, p.y);
        if (vertical != 0)
            y += offset.y;
        p.y = y;
        transform.position = p;
    }
}

public delegate void MoveAnimFinished(MoveAnim anim);

// Moves its object's local position between two points over a time; the end handler runs in the
// frame the move ends, after the object reached its end point.
public class MoveAnim : MonoBehaviour
{
    public MoveAnimFinished onFinished;
    public Vector3 from;
    public Vector3 to;
    public bool moving;
    public float duration;
    public float elapsed;

    public void MoveTo(Vector3 target, float seconds) { Begin(transform.localPosition, target, seconds); }

    public void Move(Vector3 start, Vector3 target, float seconds) { Begin(start, target, seconds); }

    public void MoveBy(Vector3 delta, float seconds)
    {
        Vector3 start = transform.localPosition;
        Begin(start, start + delta, seconds);
    }

    public void SetFinishedHandler(MoveAnimFinished handler) { onFinished = handler; }

    void Begin(Vector3 start, Vector3 target, float seconds)
    {
        elapsed = 0;
        from = start;
        to = target;
        duration = seconds;
        if (seconds == 0)
        {
            transform.localPosition = target;
            return;
        }
        moving = true;
    }

    void Update()
    {
        if (!moving)
            return;
        elapsed += Time.deltaTime;
        if (duration > 0)
            transform.localPosition = Vector3.Lerp(from, to, Mathf.Clamp01(elapsed / duration));
        if (elapsed > duration)
        {
            moving = false;
            if (onFinished != null)
                onFinished(this);
        }
    }
}
