using OrvelEngine;

// A component that shows localised content and is shown again when the language changes.
public interface ILocalizable
{
    void Apply();
}

// Shows a text key (upper-cased, with the key's style) and an optional extra style on the text
// sprite of its object. It registers with the text table when it starts and leaves it when it
// is destroyed, so disabling and enabling it keeps it registered once; styles are always offset
// from the position the sprite had when the component started.
public class LocalizedText : MonoBehaviour, ILocalizable
{
    public const string OneLineBreak = " ";

    public string textKey = "";
    public string styleKey = "";
    public SpriteText textSprite;
    public bool oneLine;
    public Vector3 basePosition;
    public bool initialized;

    void Start()
    {
        Init();
    }

    public void Init()
    {
        if (initialized)
            return;
        TextTable.Register(this);
        textSprite = GetComponent<SpriteText>();
        if (textSprite != null)
            basePosition = textSprite.transform.localPosition;
        Apply();
        initialized = true;
    }

    public virtual void Apply()
    {
        if (textSprite == null)
            return;
        if (!string.IsNullOrEmpty(textKey))
            TextTable.ApplyTo(textKey, ref textSprite, basePosition);
        if (!string.IsNullOrEmpty(styleKey))
            TextTable.ApplyStyle(styleKey, ref textSprite, basePosition);
        if (oneLine && textSprite != null && textSprite.Text != null)
            textSprite.Text = textSprite.Text.Replace(TextParserTables.LineBreak, OneLineBreak);
    }

    void OnDestroy()
    {
        TextTable.Unregister(this);
    }
}

// Shows a text key as written in the sheet (no upper-casing, no style) on its object's text sprite.
public class LocalizedLabel : MonoBehaviour, ILocalizable
{
    public string key = "";

    void Start()
    {
        TextTable.Register(this);
        Apply();
    }

    public virtual void Apply()
    {
        SpriteText sprite = GetComponent<SpriteText>();
        if (sprite != null)
            sprite.Text = TextTable.GetText(key);
    }

    void OnDestroy()
    {
        TextTable.Unregister(this);
    }
}

// Puts a localised atlas frame on its object's sprite once, then removes itself; a later
// language switch leaves the sprite as it is.
public class LocalizedImage : MonoBehaviour
{
    public string imageName = "";

    void Start()
    {
        SpriteRoot sprite = GetComponent<SpriteRoot>();
        if (sprite != null)
            TextTable.ApplyImage(imageName, ref sprite);
        Destroy(this);
    }

    void OnEnable()
    {
    }
}

// Puts a localised texture on its object's sprite once, then removes itself.
public class LocalizedTexture : MonoBehaviour
{
    public string textureName = "";

    void Start()
    {
        SpriteRoot sprite = GetComponent<SpriteRoot>();
        if (sprite != null)
            TextTable.ApplyTexture(textureName, ref sprite);
        Destroy(this);
    }
}
