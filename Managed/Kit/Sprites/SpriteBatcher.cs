using System.Collections.Generic;
using OrvelEngine;

// Orders slots by draw layer, lowest first.
public class SpriteDrawLayerComparer : IComparer<SpriteBatchedMesh>
{
    public int Compare(SpriteBatchedMesh a, SpriteBatchedMesh b)
    {
        if (a.drawLayer > b.drawLayer)
            return 1;
        if (a.drawLayer < b.drawLayer)
            return -1;
        return 0;
    }
}

// Draws any number of sprites as one skinned mesh: one draw call for a whole layer of sprites.
//
// Owns the shared mesh of the skinned renderer on its own object and the arrays behind it. Each
// registered sprite holds one slot: vertices, UVs and colours 4s..4s+3, bone s, six triangle
// entries at the slot's place in the drawing order. The bone of a slot in use is the sprite's own
// transform, so moving, turning or scaling a sprite moves its quad through skinning: no vertex is
// rewritten and nothing is uploaded for it. The sprite writes its quad in its own local space, so
// every bind pose is the identity (a free slot's bone is the batcher's transform, whose
// world-to-local times the batcher's local-to-world is the identity as well).
//
// The arrays the flush sends are kept as the mesh wants them (structure of arrays, 4 entries per
// slot) so that a send is one whole-array copy; slots are allocated growStep at a time and
// recycled, never freed. Sprites write their own entries and set the dirty flags; the flush (once
// per frame, after every script's update) sends what is dirty. The alternative of one mesh per
// sprite costs a draw call each; the alternative of writing world-space vertices would rewrite
// and upload every moving sprite each frame.
//
// Main thread only; nothing is locked.
public class SpriteBatcher : MonoBehaviour
{
    protected YqLinkedList<SpriteBatchedMesh> freeSlots = new YqLinkedList<SpriteBatchedMesh>();
    protected SpriteBatchedMesh[] slotMeshes;
    protected YqLinkedList<SpriteBatchedMesh> activeSlots = new YqLinkedList<SpriteBatchedMesh>();
    protected List<SpriteBatchedMesh> drawSequence = new List<SpriteBatchedMesh>();
    protected SpriteDrawLayerComparer drawLayerComparer = new SpriteDrawLayerComparer();
    protected List<SpriteRoot> pendingSprites;
    protected SkinnedMeshRenderer skinnedRenderer;
    protected Mesh sharedMesh;
    protected Texture atlasTexture;
    protected Transform[] bones;
    protected BoneWeight[] boneWeights;
    protected Matrix4x4[] bindPoses;
    protected Vector3[] vertices;
    protected int[] triangles;
    protected Vector2[] uvs;
    protected Vector2[] secondUVs;
    protected Color[] colors;
    public int triangleWinding = 1;
    public int growStep = 10;
    public bool autoRecalcBounds = true;
    public bool showBounds;
    public bool keepAcrossScenes;
    protected bool isReady;
    protected bool verticesDirty;
    protected bool uvsDirty;
    protected bool colorsDirty;
    protected bool trianglesDirty;
    protected bool boundsDirty;
    protected float boundsRefreshInterval;

    // A mesh this batcher made itself (and so destroys with itself).
    Mesh ownMesh;
    bool warnedGrowStep;

    // What the flushes sent since the counts were last reset: a send is one whole array.
    public class UploadCounts
    {
        public int vertexSends, uvSends, colorSends, fullSends, boundsRecalcs;
        public long bytes;

        public void Reset()
        {
            vertexSends = uvSends = colorSends = fullSends = boundsRecalcs = 0;
            bytes = 0;
        }
    }

    public readonly UploadCounts uploads = new UploadCounts();

    public bool IsReady { get { return isReady; } }
    public int SlotCount { get { return slotMeshes != null ? slotMeshes.Length : 0; } }
    public Mesh SharedMesh { get { return sharedMesh; } }
    public Material SharedMaterial { get { return skinnedRenderer != null ? skinnedRenderer.sharedMaterial : null; } }
    // Slot numbers in drawing order.
    public int[] DrawOrder
    {
        get
        {
            int[] order = new int[drawSequence.Count];
            for (int p = 0; p < order.Length; ++p)
                order[p] = drawSequence[p].slotIndex;
            return order;
        }
    }
    public int[] Triangles { get { return triangles; } }
    public Transform[] Bones { get { return bones; } }
    public Matrix4x4[] BindPoses { get { return bindPoses; } }
    public Vector3[] Vertices { get { return vertices; } }
    public Color[] Colors { get { return colors; } }

    public virtual void Start()
    {
        Initialize();
    }

    public void Initialize()
    {
        if (isReady)
            return;
        if (pendingSprites == null)
            pendingSprites = new List<SpriteRoot>();
        skinnedRenderer = GetComponent<SkinnedMeshRenderer>();
        if (skinnedRenderer == null)
        {
            Debug.LogError("Sprite batcher '" + name + "' has no skinned mesh renderer on its object; its sprites stay queued", this);
            return;
        }
        Material shared = skinnedRenderer.sharedMaterial;
        if (shared != null)
            atlasTexture = shared.GetTexture(SpriteKitNames.MainTexture);
        if (skinnedRenderer.sharedMesh == null)
        {
            ownMesh = new Mesh();
            skinnedRenderer.sharedMesh = ownMesh;
        }
        sharedMesh = skinnedRenderer.sharedMesh;
        sharedMesh.MarkDynamic();
        if (keepAcrossScenes)
        {
            DontDestroyOnLoad(gameObject);
            DontDestroyOnLoad(sharedMesh);
        }
        GrowSlots(GrowthStep());
        transform.rotation = Quaternion.identity;
        isReady = true;

        // Queue order; a sprite destroyed while it waited is skipped.
        List<SpriteRoot> queued = pendingSprites;
        pendingSprites = new List<SpriteRoot>();
        foreach (SpriteRoot s in queued)
            if (s != null)
                RegisterSprite(s);
    }

    int GrowthStep()
    {
        if (growStep >= 1)
            return growStep;
        if (!warnedGrowStep)
        {
            Debug.LogWarning("Sprite batcher '" + name + "' has a growth step of " + growStep + "; it grows by 1 slot instead");
            warnedGrowStep = true;
        }
        return 1;
    }

    static T[] Grown<T>(T[] old, int length)
    {
        T[] grown = new T[length];
        if (old != null)
            System.Array.Copy(old, grown, old.Length);
        return grown;
    }

    protected void GrowSlots(int n)
    {
        int old = SlotCount;
        int count = old + n;
        slotMeshes = Grown(slotMeshes, count);
        bones = Grown(bones, count);
        bindPoses = Grown(bindPoses, count);
        vertices = Grown(vertices, 4 * count);
        boneWeights = Grown(boneWeights, 4 * count);
        uvs = Grown(uvs, 4 * count);
        colors = Grown(colors, 4 * count);
        triangles = Grown(triangles, 6 * count);

        for (int s = 0; s < old; ++s)
            slotMeshes[s].SetBuffers(vertices, uvs, secondUVs, colors);

        for (int s = old; s < count; ++s)
        {
            SpriteBatchedMesh m = new SpriteBatchedMesh();
            slotMeshes[s] = m;
            m.slotIndex = s;
            m.SetBatcher(this);
            m.SetBuffers(vertices, uvs, secondUVs, colors);
            for (int i = 0; i < 4; ++i)
                m.vertexIndices[i] = m.uvIndices[i] = m.colorIndices[i] = 4 * s + i;
            freeSlots.Add(m);
            WriteQuad(s, m, false);
            drawSequence.Add(m);
            bones[s] = transform;
            bindPoses[s] = Matrix4x4.identity;
            for (int i = 0; i < 4; ++i)
            {
                BoneWeight w = new BoneWeight();
                w.boneIndex0 = s;
                w.weight0 = 1f;
                boneWeights[4 * s + i] = w;
            }
        }
        verticesDirty = uvsDirty = colorsDirty = trianglesDirty = true;
    }

    // The six triangle entries at drawing position p for the quad of mesh m: pattern A
    // (c1, c2, c4, c4, c2, c3) or pattern B (c1, c4, c2, c4, c3, c2).
    void WriteQuad(int p, SpriteBatchedMesh m, bool patternA)
    {
        int[] c = m.vertexIndices;
        int t = 6 * p;
        if (patternA)
        {
            triangles[t] = c[0]; triangles[t + 1] = c[1]; triangles[t + 2] = c[3];
            triangles[t + 3] = c[3]; triangles[t + 4] = c[1]; triangles[t + 5] = c[2];
        }
        else
        {
            triangles[t] = c[0]; triangles[t + 1] = c[3]; triangles[t + 2] = c[1];
            triangles[t + 3] = c[3]; triangles[t + 4] = c[2]; triangles[t + 5] = c[1];
        }
    }

    public SpriteBatchedMesh RegisterSprite(SpriteRoot s)
    {
        if (s.batcher == this && s.Registered)
            return (SpriteBatchedMesh)s.Geometry;
        if (!isReady)
        {
            if (pendingSprites == null)
                pendingSprites = new List<SpriteRoot>();
            if (!pendingSprites.Contains(s))
                pendingSprites.Add(s);
            return null;
        }
        if (freeSlots.Empty)
            GrowSlots(GrowthStep());
        SpriteBatchedMesh m = freeSlots.Head;
        freeSlots.Remove(m);
        int slot = m.slotIndex;
        s.Geometry = m;
        s.batcher = this;
        s.Registered = true;
        m.drawLayer = s.drawOrder;
        bones[slot] = s.transform;
        bindPoses[slot] = Matrix4x4.identity;
        activeSlots.Add(m);
        m.Init();
        RebuildDrawOrder();
        trianglesDirty = verticesDirty = uvsDirty = true;
        return m;
    }

    public SpriteBatchedMesh RegisterGameObject(GameObject go)
    {
        SpriteRoot s = go.GetComponent<SpriteRoot>();
        if (s == null)
            return null;
        return RegisterSprite(s);
    }

    public SpriteRoot SpawnSprite(GameObject prefab)
    {
        return SpawnSpriteAt(prefab, Vector3.zero, Quaternion.identity);
    }

    public SpriteRoot SpawnSpriteAt(GameObject prefab, Vector3 position, Quaternion rotation)
    {
        GameObject clone = (GameObject)Instantiate(prefab, position, rotation);
        SpriteRoot s = clone.GetComponent<SpriteRoot>();
        RegisterGameObject(clone);
        return s;
    }

    // Gives the sprite's slot back. A sprite on its own mesh, on none, or on a slot of another
    // batcher is left exactly as it is (a queued sprite only leaves the queue).
    public void UnregisterSprite(SpriteRoot s)
    {
        if (pendingSprites != null)
            pendingSprites.Remove(s);
        SpriteBatchedMesh m = s.Geometry as SpriteBatchedMesh;
        if (m == null || !Holds(m))
            return;
        if (s.batcher == this)
        {
            s.batcher = null;
            s.Registered = false;
        }
        ReleaseSlot(m);
    }

    // A slot of another batcher is left alone: released here, it would join this batcher's free
    // list while its own batcher still lists it and draws its quad, and the next sprite
    // registered here would write into the other batcher's mesh.
    public void ReleaseSlot(SpriteBatchedMesh m)
    {
        if (m == null || !Holds(m))
            return;
        for (int i = 0; i < 4; ++i)
            vertices[m.vertexIndices[i]] = Vector3.zero;
        activeSlots.Remove(m);
        if (this != null)
            bones[m.slotIndex] = transform;
        m.ClearHidden();
        SpriteRoot owner = m.sprite;
        if (owner != null)
            owner.Geometry = null;
        m.sprite = null;
        freeSlots.Add(m);
        verticesDirty = true;
    }

    // True for a slot mesh of this batcher.
    bool Holds(SpriteBatchedMesh m)
    {
        return m.batcher == this && m.slotIndex >= 0 && m.slotIndex < SlotCount && slotMeshes[m.slotIndex] == m;
    }

    public bool IsRegistered(SpriteRoot s)
    {
        for (IYqListNode n = activeSlots.Head; n != null; n = n.next)
            if (((SpriteBatchedMesh)n).sprite == s)
                return true;
        return false;
    }

    public SpriteBatchedMesh GetSlotMesh(int slot)
    {
        if (slot < 0 || slot >= SlotCount)
            return null;
        return slotMeshes[slot];
    }

    public void RebuildDrawOrder()
    {
        drawSequence.Sort(drawLayerComparer);
        for (int p = 0; p < drawSequence.Count; ++p)
            WriteQuad(p, drawSequence[p], triangleWinding == 0);
        trianglesDirty = true;
    }

    // Moves the quad at drawing position `from` to position `to`, shifting the quads between by
    // one position; nothing is sorted.
    void MoveQuad(int from, int to)
    {
        if (from == to)
            return;
        SpriteBatchedMesh m = drawSequence[from];
        int t0 = triangles[6 * from], t1 = triangles[6 * from + 1], t2 = triangles[6 * from + 2];
        int t3 = triangles[6 * from + 3], t4 = triangles[6 * from + 4], t5 = triangles[6 * from + 5];
        if (from < to)
            System.Array.Copy(triangles, 6 * (from + 1), triangles, 6 * from, 6 * (to - from));
        else
            System.Array.Copy(triangles, 6 * to, triangles, 6 * (to + 1), 6 * (from - to));
        int t = 6 * to;
        triangles[t] = t0; triangles[t + 1] = t1; triangles[t + 2] = t2;
        triangles[t + 3] = t3; triangles[t + 4] = t4; triangles[t + 5] = t5;
        drawSequence.RemoveAt(from);
        drawSequence.Insert(to, m);
        trianglesDirty = true;
    }

    public void BringToFront(SpriteBatchedMesh m)
    {
        int at = drawSequence.IndexOf(m);
        if (at < 0)
            return;
        int last = drawSequence.Count - 1;
        m.drawLayer = drawSequence[last].drawLayer + 1;
        MoveQuad(at, last);
        trianglesDirty = true;
    }

    public void SendToBack(SpriteBatchedMesh m)
    {
        int at = drawSequence.IndexOf(m);
        if (at < 0)
            return;
        m.drawLayer = drawSequence[0].drawLayer - 1;
        MoveQuad(at, 0);
        trianglesDirty = true;
    }

    public void PlaceInFrontOf(SpriteBatchedMesh m, SpriteBatchedMesh other)
    {
        int at = drawSequence.IndexOf(m);
        int target = drawSequence.IndexOf(other);
        if (at < 0 || target < at)
            return;
        m.drawLayer = other.drawLayer + 1;
        MoveQuad(at, target);
        trianglesDirty = true;
    }

    // A mesh placed behind one that is not in this batcher stays where it is.
    public void PlaceBehind(SpriteBatchedMesh m, SpriteBatchedMesh other)
    {
        int at = drawSequence.IndexOf(m);
        int target = drawSequence.IndexOf(other);
        if (at < 0 || target < 0 || at < target)
            return;
        m.drawLayer = other.drawLayer - 1;
        MoveQuad(at, target);
        trianglesDirty = true;
    }

    public void MarkVerticesDirty() { verticesDirty = true; }
    public void MarkUVsDirty() { uvsDirty = true; }
    public void MarkColorsDirty() { colorsDirty = true; }
    public void MarkBoundsDirty() { boundsDirty = true; }

    public void StartBoundsRefresh(float seconds)
    {
        boundsRefreshInterval = seconds;
        InvokeRepeating(SpriteKitNames.BoundsRefreshMethod, seconds, seconds);
    }

    public void StopBoundsRefresh()
    {
        CancelInvoke(SpriteKitNames.BoundsRefreshMethod);
    }

    public bool BoundsDirty { get { return boundsDirty; } }

    // Texture pixels to UV sizes; (0, 0) without an atlas.
    public Vector2 PixelSizeToUV(float x, float y)
    {
        if (atlasTexture == null)
            return Vector2.zero;
        return new Vector2(x / atlasTexture.width, y / atlasTexture.height);
    }

    public Vector2 PixelSizeToUV(Vector2 p) { return PixelSizeToUV(p.x, p.y); }

    // A pixel position counted from the top-left corner to a UV position counted from the
    // bottom-left, over the pixel centres' span; an axis one pixel long answers 0.
    public Vector2 PixelPointToUV(float x, float y)
    {
        if (atlasTexture == null)
            return Vector2.zero;
        float w = atlasTexture.width - 1, h = atlasTexture.height - 1;
        return new Vector2(w > 0f ? x / w : 0f, h > 0f ? 1f - y / h : 0f);
    }

    public Vector2 PixelPointToUV(Vector2 p) { return PixelPointToUV(p.x, p.y); }

    public virtual void DrawBoundsGizmo()
    {
        if (showBounds)
            DrawSelectedBoundsGizmo();
    }

    public virtual void FlushChangesEditMode()
    {
        if (Application.isPlaying)
            return;
    }

    public virtual void FlushChanges()
    {
        if (!isReady || sharedMesh == null)
            return;
        int count = vertices.Length;
        if (trianglesDirty)
        {
            trianglesDirty = verticesDirty = uvsDirty = colorsDirty = boundsDirty = false;
            skinnedRenderer.bones = bones;
            sharedMesh.Clear();
            sharedMesh.vertices = vertices;
            sharedMesh.bindposes = bindPoses;
            sharedMesh.boneWeights = boneWeights;
            sharedMesh.uv = uvs;
            sharedMesh.colors = colors;
            sharedMesh.triangles = triangles;
            sharedMesh.RecalculateNormals();
            if (autoRecalcBounds)
            {
                sharedMesh.RecalculateBounds();
                ++uploads.boundsRecalcs;
            }
            ++uploads.fullSends;
            uploads.bytes += count * (12L + 32L + 8L + 16L) + bindPoses.Length * 64L + triangles.Length * 4L;
            return;
        }
        if (verticesDirty)
        {
            verticesDirty = false;
            if (autoRecalcBounds)
                boundsDirty = true;
            sharedMesh.vertices = vertices;
            ++uploads.vertexSends;
            uploads.bytes += count * 12L;
        }
        if (boundsDirty)
        {
            sharedMesh.RecalculateBounds();
            boundsDirty = false;
            ++uploads.boundsRecalcs;
        }
        if (colorsDirty)
        {
            colorsDirty = false;
            sharedMesh.colors = colors;
            ++uploads.colorSends;
            uploads.bytes += count * 16L;
        }
        if (uvsDirty)
        {
            uvsDirty = false;
            sharedMesh.uv = uvs;
            ++uploads.uvSends;
            uploads.bytes += count * 8L;
        }
    }

    // The engine's per-frame message, after every script's update.
    public virtual void LateUpdate()
    {
        FlushChanges();
    }

    public void DrawSelectedBoundsGizmo()
    {
        if (skinnedRenderer == null)
            return;
        Bounds b = skinnedRenderer.bounds;
        Vector3 size = b.size;
        float a = 0.015f * Mathf.Max(size.x, Mathf.Max(size.y, size.z));
        Gizmos.color = Color.yellow;
        Vector3 c = b.center;
        Gizmos.DrawLine(c - Vector3.up * a, c + Vector3.up * a);
        Gizmos.DrawLine(c - Vector3.right * a, c + Vector3.right * a);
        Gizmos.DrawLine(c - Vector3.forward * a, c + Vector3.forward * a);
        Gizmos.DrawWireCube(c, size);
    }

    public virtual void OnDestroy()
    {
        if (ownMesh != null)
            DestroyImmediate(ownMesh);
        ownMesh = null;
    }
}
