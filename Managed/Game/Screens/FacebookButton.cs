using OrvelEngine;

// Dresses the social-network button: the badge scales and fades in, the burst behind it pops in
// at a random turn and pulses for ever, and the sparkles around it twinkle, each on its own timing.
public class FacebookButton : MonoBehaviour
{
    public SpriteRoot badge;
    public SpriteRoot burst;
    public GameObject sparkles;
    public GameObject glow;
    public bool introEnabled = true;

    static readonly YqAnimation.VALUE_MODE FromTo = YqAnimation.VALUE_MODE.Explicit;

    void Start()
    {
        PlayIntro();
    }

    // A tween that runs back and forth for ever with period p.
    static void Loop(YqAnimation tween)
    {
        if (tween != null)
            tween.PingPong = true;
    }

    public void PlayIntro()
    {
        if (badge == null || burst == null || sparkles == null)
        {
            Debug.LogError("Social button: the badge, burst or sparkles are missing; it is not animated");
            return;
        }
        if (introEnabled)
        {
            badge.transform.localScale = Vector3.zero;
            burst.transform.localScale = Vector3.zero;
        }
        Transform sparkleRoot = sparkles.transform;
        for (int i = 0; i < sparkleRoot.childCount; ++i)
        {
            SpriteRoot sprite = sparkleRoot.GetChild(i).GetComponent<SpriteRoot>();
            if (sprite != null)
                sprite.SetColor(new Color(1f, 1f, 1f, 0f));
        }
        burst.transform.Rotate(0f, 0f, Random.Range(0f, 360f));
        if (introEnabled)
        {
            YqAnimScale.Run(badge.gameObject, FromTo, Vector3.zero, Vector3.one, YqAnimation.QuartIn, 0.6f, 0.5f, null, null);
            YqAnimSpriteColor.Run(badge, FromTo, new Color(1f, 1f, 1f, 0f), Color.white, YqAnimation.Linear, 0.5f, 0f, null, null);
            YqAnimScale.Run(burst.gameObject, FromTo, Vector3.zero, Vector3.one, YqAnimation.QuartOut, 0.5f, 0.9f, null, null);
        }
        Loop(YqAnimScale.Run(burst.gameObject, FromTo, Vector3.one, Vector3.one * 0.9f, YqAnimation.QuadIn, -Random.Range(0.6f, 1.0f),
            1.9f, null, null));
        for (int i = 0; i < sparkleRoot.childCount; ++i)
        {
            Transform child = sparkleRoot.GetChild(i);
            float delay = Random.Range(0.6f, 1.1f);
            float period = Random.Range(0.6f, 1.4f);
            Loop(YqAnimScale.Run(child.gameObject, FromTo, Vector3.one * 0.4f, Vector3.one, YqAnimation.Linear, -period, delay, null, null));
            SpriteRoot sprite = child.GetComponent<SpriteRoot>();
            if (sprite != null)
                Loop(YqAnimSpriteColor.Run(sprite, FromTo, new Color(1f, 1f, 1f, 0.2f), Color.white, YqAnimation.Linear, -period, delay,
                    null, null));
        }
        if (glow == null)
            return;
        Transform glowRoot = glow.transform;
        for (int i = 0; i < glowRoot.childCount; ++i)
        {
            float delay = Random.Range(0.3f, 0.8f);
            float period = Random.Range(0.6f, 1.4f);
            SpriteRoot sprite = glowRoot.GetChild(i).GetComponent<SpriteRoot>();
            if (sprite != null)
                Loop(YqAnimSpriteColor.Run(sprite, FromTo, new Color(1f, 1f, 1f, 0.2f), new Color(1f, 1f, 1f, 0.4f), YqAnimation.Linear,
                    -period, delay, null, null));
        }
    }
}
