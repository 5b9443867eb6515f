using OrvelEngine;

// The settings of one text as an editing tool last saw them, so that its refresh can tell whether
// any changed; it applies a camera or editor-visibility change to the text at once. Used only while
// the game is not playing, which never happens in the player. Floats compare exactly, so a setting
// that holds NaN always counts as changed.
public class SpriteTextSnapshot
{
    public string text;
    public TextAsset fontDefinition;
    public Camera renderCamera;
    public float offsetZ;
    public float characterSize;
    public float characterSpacing;
    public float lineSpacing;
    public int anchor;
    public int alignment;
    public int tabSize;
    public Color color;
    public float maxWidth;
    public bool maxWidthInPixels;
    public bool pixelPerfect;
    public bool editorHidden;

    public virtual bool HasChanged(SpriteText t)
    {
        if (t.text != text || t.fontDefinition != fontDefinition || t.offsetZ != offsetZ ||
            t.characterSize != characterSize || t.characterSpacing != characterSpacing || t.lineSpacing != lineSpacing ||
            (int)t.anchor != anchor || (int)t.alignment != alignment || t.tabSize != tabSize ||
            t.color.r != color.r || t.color.g != color.g || t.color.b != color.b || t.color.a != color.a ||
            t.maxWidth != maxWidth || t.maxWidthInPixels != maxWidthInPixels)
            return true;
        if (t.pixelPerfect != pixelPerfect || t.renderCamera != renderCamera)
        {
            t.SetCameraTo(t.renderCamera);
            return true;
        }
        if (t.editorHidden != editorHidden)
        {
            t.Hide(t.editorHidden);
            return true;
        }
        return false;
    }

    public virtual bool Validate(SpriteText t) { return true; }

    public virtual void Record(SpriteText t)
    {
        text = t.text;
        fontDefinition = t.fontDefinition;
        renderCamera = t.renderCamera;
        offsetZ = t.offsetZ;
        characterSize = t.characterSize;
        characterSpacing = t.characterSpacing;
        lineSpacing = t.lineSpacing;
        anchor = (int)t.anchor;
        alignment = (int)t.alignment;
        tabSize = t.tabSize;
        color = t.color;
        maxWidth = t.maxWidth;
        maxWidthInPixels = t.maxWidthInPixels;
        pixelPerfect = t.pixelPerfect;
        editorHidden = t.editorHidden;
    }
}
