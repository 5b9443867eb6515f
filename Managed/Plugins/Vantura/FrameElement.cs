using OrvelEngine;

// One picture of a messaging frame: a game object with a disabled GUI texture (its pixel inset is
// the whole rectangle, the local scale is zero) and the frame's click handler. The element owns
// the picture it is given: a replaced picture and the last one at destruction are destroyed.
public sealed class FrameElement
{
    public readonly GameObject gameObject;
    public readonly string name;
    public bool loaded;
    public float height;
    public float width;
    Texture2D m_Picture;

    public FrameElement(string name, Vector3 position, GameObject parent)
    {
        this.name = name;
        gameObject = new GameObject(name);
        GUITexture texture = gameObject.AddComponent<GUITexture>();
        texture.enabled = false;
        gameObject.AddComponent<FrameClickHandler>();
        Transform transform = gameObject.transform;
        transform.position = position;
        transform.localScale = Vector3.zero;
        if (parent != null)
        {
            transform.parent = parent.transform;
            transform.localPosition = position;
            // Re-parenting under a zero-scale parent must not leave a scale of its own behind.
            transform.localScale = Vector3.zero;
        }
    }

    public GUITexture guiTexture
    {
        get { return gameObject != null ? (GUITexture)gameObject.guiTexture : null; }
    }

    public Texture2D picture { get { return m_Picture; } }

    public bool exists { get { return gameObject != null; } }

    // Drawn, and so clickable.
    public bool shown
    {
        get
        {
            GUITexture texture = guiTexture;
            return texture != null && texture.enabled;
        }
    }

    public void SetRectangle(float x, float y, float height, float width)
    {
        this.height = height;
        this.width = width;
        GUITexture texture = guiTexture;
        if (texture != null)
            texture.pixelInset = new Rect(x, y, width, height);
    }

    public void SetTexture(Texture2D picture)
    {
        if (m_Picture != null && m_Picture != picture)
            Object.Destroy(m_Picture);
        m_Picture = picture;
        GUITexture texture = guiTexture;
        if (texture != null)
            texture.texture = picture;
        loaded = picture != null;
    }

    // The picture is given up (a new definition has none for this element).
    public void ClearTexture()
    {
        SetTexture(null);
    }

    public void SetEnabled(bool enabled)
    {
        GUITexture texture = guiTexture;
        if (texture != null)
            texture.enabled = enabled;
    }

    public void Destroy()
    {
        SetTexture(null);
        if (gameObject != null)
            Object.Destroy(gameObject);
    }
}

// The frame's handler on each picture: it receives its frame by message when the frame is made,
// lays the frame out again when the screen's size changes (the background's handler only), and
// turns touches and mouse presses on its picture into clicks.
public class FrameClickHandler : MonoBehaviour
{
    MessagingFrame m_Frame;
    float m_LastScreenWidth;
    float m_LastScreenHeight;

    public MessagingFrame frame { get { return m_Frame; } }

    void SetFrame(MessagingFrame frame)
    {
        m_Frame = frame;
        m_LastScreenWidth = Screen.width;
        m_LastScreenHeight = Screen.height;
    }

    void Update()
    {
        if (m_Frame == null || m_Frame.closed)
            return;
        if (m_Frame.IsBackground(gameObject))
        {
            float width = Screen.width;
            float height = Screen.height;
            if (width != m_LastScreenWidth || height != m_LastScreenHeight)
            {
                m_Frame.Layout();
                m_LastScreenWidth = width;
                m_LastScreenHeight = height;
            }
        }
        GUITexture texture = (GUITexture)guiTexture;
        // A picture that is not drawn takes no clicks (a loaded frame that was never shown).
        if (texture == null || !texture.enabled)
            return;
        int touches = Input.touchCount;
        for (int i = 0; i < touches && !m_Frame.closed; ++i)
        {
            Touch touch = Input.GetTouch(i);
            Vector3 position = new Vector3(touch.position.x, touch.position.y, 0f);
            if (touch.phase == TouchStage.Began && texture.HitTest(position))
                m_Frame.Click(gameObject, position);
        }
        // The mouse made of the first touch is the same press again: only a real mouse counts.
        if (touches == 0 && !m_Frame.closed && Input.GetMouseButtonDown(0))
        {
            Vector3 position = Input.mousePosition;
            if (texture.HitTest(position))
                m_Frame.Click(gameObject, position);
        }
    }
}
