using OrvelEngine;

// A sprite's own mesh on its object, drawn by the object's mesh renderer; every change is sent at once.
public class SpriteOwnMesh : ISpriteGeometry
{
    protected SpriteRoot m_Sprite;
    protected MeshFilter meshFilter;
    protected Renderer meshRenderer;
    protected Mesh m_Mesh;
    protected Texture m_Texture;
    protected Vector3[] m_Vertices = new Vector3[4];
    protected Color[] colors = new Color[4];
    protected Vector2[] m_Uvs = new Vector2[4];
    protected Vector2[] m_Uvs2 = new Vector2[4];
    protected int[] triangles = new int[6];
    protected bool useUV2;

    public virtual SpriteRoot sprite
    {
        get { return m_Sprite; }
        set
        {
            m_Sprite = value;
            if (value == null)
                return;
            if (value.Geometry != this)
                value.Geometry = this;
            GameObject go = value.gameObject;
            meshFilter = go.GetComponent<MeshFilter>();
            if (meshFilter == null)
                meshFilter = go.AddComponent<MeshFilter>();
            meshRenderer = (Renderer)go.GetComponent("MeshRenderer");
            if (meshRenderer == null)
                meshRenderer = (Renderer)go.AddComponent("MeshRenderer");
            m_Mesh = meshFilter.sharedMesh;
            if (meshRenderer.sharedMaterial != null)
                m_Texture = meshRenderer.sharedMaterial.GetTexture(SpriteKitNames.MainTexture);
        }
    }

    public virtual Texture texture { get { return m_Texture; } }
    public virtual Material material { get { return meshRenderer != null ? meshRenderer.sharedMaterial : null; } }
    public virtual Vector3[] vertices { get { return m_Vertices; } }
    public virtual Vector2[] uvs { get { return m_Uvs; } }
    public virtual Vector2[] uvs2 { get { return m_Uvs2; } }
    public virtual bool UseUV2 { get { return useUV2; } set { useUV2 = value; } }

    public virtual Mesh mesh
    {
        get
        {
            if (m_Mesh == null)
                CreateMesh();
            return m_Mesh;
        }
        set { m_Mesh = value; }
    }

    public bool HasMesh { get { return m_Mesh != null; } }

    public virtual void SetMaterial(Material m)
    {
        meshRenderer.sharedMaterial = m;
        m_Texture = m != null ? m.mainTexture : null;
        if (m_Sprite != null && m_Texture != null)
            m_Sprite.SetPixelDimensions(m_Texture);
    }

    public void CreateMesh()
    {
        meshFilter.sharedMesh = new Mesh();
        m_Mesh = meshFilter.sharedMesh;
        m_Mesh.MarkDynamic();
        if (m_Sprite != null && m_Sprite.keepAcrossScenes)
            Object.DontDestroyOnLoad(m_Mesh);
    }

    public void MakeMeshPersistent()
    {
        if (m_Mesh != null)
            Object.DontDestroyOnLoad(m_Mesh);
    }

    public virtual void Init()
    {
        if (m_Mesh == null)
            CreateMesh();
        m_Mesh.Clear(true);
        m_Mesh.vertices = m_Vertices;
        m_Mesh.uv = m_Uvs;
        m_Mesh.colors = colors;
        m_Mesh.triangles = triangles;
        SetWinding((int)m_Sprite.winding);
        if (!m_Sprite.uvsInitialized)
        {
            m_Sprite.ResetActiveUVs();
            m_Sprite.uvsInitialized = true;
        }
        m_Sprite.SetEdgeInset(m_Sprite.edgeInsetPixels);
        if (m_Sprite.matchScreenPixels)
        {
            if (m_Texture == null && meshRenderer != null && meshRenderer.sharedMaterial != null)
                m_Texture = meshRenderer.sharedMaterial.GetTexture(SpriteKitNames.MainTexture);
            if (m_Texture != null)
                m_Sprite.SetPixelDimensions(m_Texture);
            m_Sprite.SetCameraTo(m_Sprite.renderCamera == null ? Camera.main : m_Sprite.renderCamera);
        }
        else if (!m_Sprite.hideOnStart)
        {
            m_Sprite.SetSize(m_Sprite.width, m_Sprite.height);
        }
        m_Mesh.RecalculateNormals();
        m_Sprite.SetColor(m_Sprite.color);
    }

    public virtual void UpdateVerts()
    {
        if (m_Mesh == null)
            CreateMesh();
        m_Mesh.vertices = m_Vertices;
        m_Mesh.RecalculateBounds();
    }

    public virtual void UpdateUVs()
    {
        if (m_Mesh == null)
            return;
        m_Mesh.uv = m_Uvs;
        if (useUV2)
            m_Mesh.uv2 = m_Uvs2;
    }

    public virtual void SetColor(Color c)
    {
        for (int i = 0; i < 4; ++i)
            colors[i] = c;
        if (m_Mesh != null)
            m_Mesh.colors = colors;
    }

    public virtual void Hide(bool hide)
    {
        if (meshRenderer != null)
            meshRenderer.enabled = !hide;
    }

    public virtual bool IsHidden()
    {
        return meshRenderer == null || !meshRenderer.enabled;
    }

    // Both windings use one triangle order: the sprite mirrors its X coordinates instead.
    public virtual void SetWinding(int winding)
    {
        triangles[0] = 0; triangles[1] = 3; triangles[2] = 1;
        triangles[3] = 3; triangles[4] = 2; triangles[5] = 1;
        if (m_Mesh != null)
            m_Mesh.triangles = triangles;
    }
}
