using OrvelEngine;

// One slot of a batcher's shared skinned mesh, as the geometry of the sprite that holds it: the
// sprite writes its quad into the local arrays, and the slot copies them into the batcher's shared
// arrays at its own indices and marks the batcher dirty. Nothing is uploaded here; the batcher
// sends the shared arrays once per frame.
//
// The slot keeps local copies of its four vertices and UVs (what the sprite computed) but not its
// colour, which lives only in the shared array: hiding zeroes the shared vertices while the local
// ones stay ready for showing again. Slots belong to their batcher and are never destroyed; a free
// slot has no sprite.
public class SpriteBatchedMesh : IYqListNode, ISpriteGeometry
{
    protected SpriteRoot m_Sprite;
    protected SpriteBatcher m_Batcher;
    protected IYqListNode m_Next;
    protected IYqListNode m_Prev;
    protected Vector3[] m_Vertices = new Vector3[4];
    protected Vector2[] m_Uvs = new Vector2[4];
    protected Vector2[] m_Uvs2 = new Vector2[4];
    protected Material m_Material;
    protected Texture m_Texture;
    protected Vector3[] sharedVertices;
    protected Vector2[] sharedUVs;
    protected Vector2[] sharedUVs2;
    protected Color[] sharedColors;
    protected bool hidden;
    public int slotIndex;
    public int drawLayer;
    protected bool useUV2;
    public int[] vertexIndices = new int[4];
    public int[] uvIndices = new int[4];
    public int[] colorIndices = new int[4];

    public virtual IYqListNode prev { get { return m_Prev; } set { m_Prev = value; } }
    public virtual IYqListNode next { get { return m_Next; } set { m_Next = value; } }

    public virtual SpriteRoot sprite
    {
        get { return m_Sprite; }
        set
        {
            m_Sprite = value;
            if (value != null)
                SetColor(value.color);
        }
    }

    public virtual Texture texture { get { return m_Texture; } }
    public virtual Material material { get { return m_Material; } }
    public virtual Vector3[] vertices { get { return m_Vertices; } }
    public virtual Vector2[] uvs { get { return m_Uvs; } }
    public virtual Vector2[] uvs2 { get { return m_Uvs2; } }
    // The batcher has no second-UV buffer: the flag is kept, and the second UVs stay local.
    public virtual bool UseUV2 { get { return useUV2; } set { useUV2 = value; } }
    public SpriteBatcher batcher { get { return m_Batcher; } }

    public void SetBatcher(SpriteBatcher b)
    {
        m_Batcher = b;
        m_Material = b.SharedMaterial;
        m_Texture = m_Material != null ? m_Material.GetTexture(SpriteKitNames.MainTexture) : null;
    }

    public void SetBuffers(Vector3[] v, Vector2[] uv, Vector2[] uv2, Color[] col)
    {
        sharedVertices = v;
        sharedUVs = uv;
        sharedUVs2 = uv2;
        sharedColors = col;
    }

    public virtual void Init()
    {
        SpriteRoot s = m_Sprite;
        if (!s.Started)
            s.Start();
        if (!s.uvsInitialized)
        {
            s.ResetActiveUVs();
            s.uvsInitialized = true;
        }
        s.SetEdgeInset(s.edgeInsetPixels);
        if (s.matchScreenPixels)
        {
            if (m_Texture != null)
                s.SetPixelDimensions(m_Texture);
            s.SetCameraTo(s.renderCamera == null ? Camera.main : s.renderCamera);
        }
        else if (!s.hideOnStart)
        {
            s.SetSize(s.width, s.height);
        }
        s.SetColor(s.color);
    }

    public virtual void UpdateVerts()
    {
        if (hidden)
            return;
        for (int i = 0; i < 4; ++i)
            sharedVertices[vertexIndices[i]] = m_Vertices[i];
        m_Batcher.MarkVerticesDirty();
    }

    public virtual void UpdateUVs()
    {
        for (int i = 0; i < 4; ++i)
            sharedUVs[uvIndices[i]] = m_Uvs[i];
        if (useUV2 && sharedUVs2 != null)
            for (int i = 0; i < 4; ++i)
                sharedUVs2[uvIndices[i]] = m_Uvs2[i];
        m_Batcher.MarkUVsDirty();
    }

    public virtual void SetColor(Color c)
    {
        for (int i = 0; i < 4; ++i)
            sharedColors[colorIndices[i]] = c;
        m_Batcher.MarkColorsDirty();
    }

    public virtual void Hide(bool hide)
    {
        if (hide)
        {
            for (int i = 0; i < 4; ++i)
                m_Vertices[i] = Vector3.zero;
            UpdateVerts();
            hidden = true;
            return;
        }
        hidden = false;
        if (m_Sprite == null)
            return;
        if (m_Sprite.matchScreenPixels)
            m_Sprite.RecomputeSize();
        else
            m_Sprite.SetSize(m_Sprite.width, m_Sprite.height);
    }

    public virtual bool IsHidden() { return hidden; }

    public void ClearHidden() { hidden = false; }
}
