using OrvelEngine;

// Fades the sprites of a temporary object out from fadeStart to lifetime (game time) and then
// destroys the object.
public class AutoDestroy : MonoBehaviour
{
    public SpriteRoot[] sprites;
    public Color[] startColours;
    public Color[] endColours;
    public float lifetime = 1f;
    public bool fadeOut;
    public float fadeStart;
    public float age;

    void Start()
    {
        if (fadeOut && fadeStart >= lifetime)
            fadeOut = false;
        sprites = GetComponentsInChildren<SpriteRoot>();
        startColours = new Color[sprites.Length];
        endColours = new Color[sprites.Length];
        for (int i = 0; i < sprites.Length; ++i)
        {
            startColours[i] = sprites[i].Color;
            Color end = startColours[i];
            end.a = 0f;
            endColours[i] = end;
        }
    }

    void Update()
    {
        age += Time.deltaTime;
        if (fadeOut && age >= fadeStart && sprites != null)
        {
            float t = Mathf.Clamp01((age - fadeStart) / (lifetime - fadeStart));
            for (int i = 0; i < sprites.Length; ++i)
                if (sprites[i] != null)
                    sprites[i].SetColor(Color.Lerp(startColours[i], endColours[i], t));
        }
        if (age > lifetime)
            Destroy(gameObject);
    }
}
