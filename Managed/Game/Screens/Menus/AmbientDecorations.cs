using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// Makes a number of flyers from its prefabs, gives each a random motion within its ranges,
// releases them after their delays and destroys itself when all of them have finished. Without
// prefabs, or with a negative count, it spawns nothing, logs a warning and destroys itself.
public class AmbientSpawner : MonoBehaviour
{
    public GameObject[] prefabs = new GameObject[0];
    public Vector3[] directions = new Vector3[0];
    public Vector3[] offsets = new Vector3[0];
    public float[] delays = new float[0];
    public AmbientFlyer[] flyers = new AmbientFlyer[0];
    public int count;
    public float baseDelay;
    public float delayMin, delayMax;
    public float lifetimeMin, lifetimeMax;
    public float speedMin, speedMax;
    public float acceleration;
    public int spinMode;
    public float spinMin, spinMax;
    public float startScaleMin, startScaleMax;
    public float endScaleMin, endScaleMax;
    public float alpha = 1f;
    public float fadeMin, fadeMax;
    public bool wobble;
    public float wobbleFrequency = 2f;
    public float wobbleAmplitude = 1f;
    public int finished;

    void Awake()
    {
        int layer = LayerMask.NameToLayer(MenuNames.DecorationLayer);
        if (layer >= 0)
            gameObject.layer = layer;
        if (count < 0 || (count > 0 && (prefabs == null || prefabs.Length == 0)))
        {
            Debug.LogWarning("The decoration spawner " + name + " has " + (count < 0 ? "a negative count" : "no prefabs")
                + "; it spawns nothing");
            flyers = new AmbientFlyer[0];
            Destroy(gameObject);
            return;
        }
        flyers = new AmbientFlyer[count];
        for (int i = 0; i < count; ++i)
        {
            GameObject prefab = prefabs[Random.Range(0, prefabs.Length)];
            Vector3 offset = offsets != null && i < offsets.Length ? offsets[i] : Vector3.zero;
            GameObject made = prefab != null ? Instantiate(prefab, transform.position + offset, transform.rotation) as GameObject : null;
            if (made == null)
                continue;
            made.layer = gameObject.layer;
            AmbientFlyer flyer = made.GetComponent<AmbientFlyer>();
            flyers[i] = flyer;
            made.transform.parent = transform;
            if (flyer != null)
                flyer.spawner = this;
        }
    }

    void Start()
    {
        for (int i = 0; i < flyers.Length; ++i)
        {
            AmbientFlyer flyer = flyers[i];
            if (flyer == null)
                continue;
            if (delays != null && i < delays.Length)
            {
                flyer.enabled = false;
                StartCoroutine(ReleaseRoutine(delays[i] + baseDelay, flyer));
            }
            else
            {
                float d = Random.Range(delayMin, delayMax) + baseDelay;
                if (d > 0f)
                {
                    flyer.enabled = false;
                    StartCoroutine(ReleaseRoutine(d, flyer));
                }
            }
            Vector3 direction = directions != null && i < directions.Length ? directions[i] : Random.onUnitSphere;
            flyer.direction = direction.normalized;
            flyer.speed = Random.Range(speedMin, speedMax);
            flyer.acceleration = acceleration;
            flyer.alpha = alpha;
            flyer.fadeRate = Random.Range(fadeMin, fadeMax);
            flyer.spin = Random.Range(spinMin, spinMax);
            flyer.spinSign = SpinSign(spinMode, flyer.spinSign);
            flyer.startScale = Random.Range(startScaleMin, startScaleMax);
            flyer.transform.localScale = new Vector3(flyer.startScale, flyer.startScale, flyer.startScale);
            flyer.endScale = Random.Range(endScaleMin, endScaleMax);
            flyer.lifetime = Random.Range(lifetimeMin, lifetimeMax);
            flyer.wobble = wobble;
            flyer.wobbleFrequency = wobbleFrequency;
            flyer.wobbleAmplitude = wobbleAmplitude;
        }
    }

    // The sign a spin mode gives a flyer whose own sign is given.
    public static int SpinSign(int mode, int own)
    {
        switch (mode)
        {
            case 0: return -1;
            case 1: return 1;
            case 2: return Random.Range(0, 100) % 2 == 0 ? 1 : -1;
            case 3: return 0;
            default: return own;
        }
    }

    public IEnumerator ReleaseRoutine(float d, AmbientFlyer flyer)
    {
        yield return new WaitForSeconds(d);
        if (flyer == null)
            yield break;
        flyer.enabled = true;
        flyer.transform.parent = null;
    }

    public void OnFlyerDone()
    {
        ++finished;
        if (finished >= count)
            Destroy(gameObject);
    }

    public void SetTexts(string[] texts, Color colour)
    {
        for (int i = flyers.Length - 1; i >= 0; --i)
            if (texts != null && i < texts.Length && flyers[i] != null)
                flyers[i].SetText(texts[i], colour);
    }

    public void SetAnchor(int anchor)
    {
        for (int i = flyers.Length - 1; i >= 0; --i)
            if (flyers[i] != null)
                flyers[i].SetAnchor(anchor);
    }
}

// Moves its object along a direction with speed and acceleration, optionally wobbling sideways
// and spinning, scales it and fades its sprite and text over its lifetime, then tells its spawner
// and destroys itself.
public class AmbientFlyer : MonoBehaviour
{
    public AmbientSpawner spawner;
    public SpriteRoot sprite;
    public SpriteText text;
    public Vector3 direction = Vector3.zero;
    public float speed;
    public float acceleration;
    public float spin;
    public int spinSign = 1;
    public float startScale = 1f, endScale = 1f;
    public float alpha = 1f;
    public float fadeRate;
    public float lifetime;
    public bool wobble;
    public float wobbleFrequency = 2f;
    public float wobbleAmplitude = 1f;
    public float age;
    bool done;

    void Awake()
    {
        sprite = GetComponent<SpriteRoot>();
        text = GetComponent<SpriteText>();
        if (sprite == null && text == null)
            Debug.LogError("The flyer " + name + " has neither a sprite nor a text; it shows nothing");
    }

    void OnEnable() { ShowParts(false); }
    void OnDisable() { ShowParts(true); }

    void ShowParts(bool hide)
    {
        if (sprite != null)
            sprite.Hide(hide);
        if (text != null)
            text.Hide(hide);
    }

    void Start()
    {
        if (sprite != null)
            sprite.SetColor(WithAlpha(sprite.Color, alpha));
        if (text != null)
            text.SetColor(WithAlpha(text.Color, alpha));
    }

    static Color WithAlpha(Color c, float a) { return new Color(c.r, c.g, c.b, a); }

    public void SetText(string s, Color c)
    {
        if (text == null)
            return;
        text.Text = s;
        text.SetColor(new Color(c.r, c.g, c.b, text.Color.a));
    }

    public void SetAnchor(int anchor)
    {
        if (text != null)
            text.SetAnchor((SpriteText.Anchor)anchor);
    }

    void Update() { Step(Time.deltaTime); }

    public void Step(float dt)
    {
        if (done)
            return;
        age += dt;
        transform.Translate(direction * speed * dt, TransformSpace.WorldAxes);
        if (wobble)
        {
            float w = Mathf.Sin(Mathf.Lerp(0f, wobbleFrequency * (float)System.Math.PI, age / lifetime));
            transform.Translate(Vector3.Cross(direction, new Vector3(0f, 0f, 1f)) * (w * wobbleAmplitude) * dt, TransformSpace.WorldAxes);
        }
        speed += acceleration * dt;
        if (spin > 0f)
            transform.Rotate(new Vector3(0f, 0f, spin * spinSign * dt), TransformSpace.LocalAxes);
        float s = Mathf.Lerp(startScale, endScale, age / lifetime);
        transform.localScale = new Vector3(s, s, 1f);
        if (sprite != null)
        {
            Color c = sprite.Color;
            sprite.SetColor(new Color(c.r, c.g, c.b, c.a - fadeRate * dt));
        }
        if (text != null)
        {
            Color c = text.Color;
            text.SetColor(new Color(c.r, c.g, c.b, c.a - fadeRate * dt));
        }
        if (age >= lifetime)
        {
            done = true;
            if (spawner != null)
                spawner.OnFlyerDone();
            Destroy(gameObject);
        }
    }
}

// Turns its object about an axis at a constant rate (degrees per second); a zero axis stays still.
public class AxisRotator : MonoBehaviour
{
    public Vector3 axis = new Vector3(0f, 0f, 1f);
    public float speed = 4f;

    void Awake() { axis = axis.normalized; }

    void Update()
    {
        if (axis != Vector3.zero)
            transform.Rotate(axis, speed * Time.deltaTime, TransformSpace.LocalAxes);
    }
}

// Waits, then brings its kit panel in with an extra move to a target position, and destroys its
// object when the panel's transition has ended.
public class DelayedPanelShow : MonoBehaviour
{
    public float delay;
    public Vector3 target;

    IEnumerator Start()
    {
        yield return new WaitForSeconds(delay);
        UIPanelBase panel = GetComponent<UIPanelBase>();
        if (panel == null)
        {
            Debug.LogError("The delayed panel " + name + " has no panel; nothing is shown");
            yield break;
        }
        YqTransition transition = panel.TransitionNamed(MenuNames.PanelShowTransition);
        if (transition != null)
        {
            YqTweenSettings move = transition.AddElementOfType(YqAnimation.ANIM_TYPE.Position);
            move.delay = 0.6f;
            move.duration = 0.5f;
            move.vectorB = target;
        }
        else
            Debug.LogError("The delayed panel " + name + " has no transition named " + MenuNames.PanelShowTransition);
        panel.AddTransitionEndDelegate(OnTransitionEnd);
        panel.Present();
    }

    void OnTransitionEnd(UIPanelBase panel, YqTransition transition) { Destroy(gameObject); }
}
