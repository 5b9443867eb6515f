using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// One expression: the eye and mouth frames it shows, its body clip, its priority and how long it
// lasts (held until removed, its duration, or its clip's length).
[Serializable]
public class FaceExpression
{
    public string eyesKey = "";
    public string mouthKey = "";
    public AnimationClip clip;
    public int priority;
    public int kind;
    public int id;
    public bool hold;
    public float duration = -1.0f;
}

// An expression asked for by name.
[Serializable]
public class NamedFaceExpression : FaceExpression
{
    public string name = "";
}

// A frame of the face atlas: how far the eye and mouth vertices' UVs move from their base place.
[Serializable]
public class FaceFrame
{
    public string name = "";
    public Vector2 eyesOffset;
    public Vector2 mouthOffset;
}

// A grocery's face: the eye and mouth frames shown by moving those vertices' UVs in a private
// merged copy of the model's mesh, chosen by priority among the standing requests, and the body
// clips of the expressions. The face vertices are the first vertices of the merged mesh, in two
// ranges per grocery type. Main thread only.
public class QOB_GroceryAnim : MonoBehaviour
{
    public const int BlinkKind = 0;
    public const int LandingKind = 5;
    public const int StressKind = 6;
    public const int TiltedKind = 7;

    public struct FaceVertexOffset
    {
        public int start;
        public int count;

        public FaceVertexOffset(int start, int count)
        {
            this.start = start;
            this.count = count;
        }
    }

    public static readonly FaceVertexOffset[] EyeVertexTable;
    public static readonly FaceVertexOffset[] MouthVertexTable;

    static QOB_GroceryAnim()
    {
        int[] eyes = { 0, 0, 0, 6, 0, 8, 6, 6, 0, 6, 0, 8, 0, 21, 15, 21, 0, 6, 0, 8, 4, 4 };
        int[] mouths = { 0, 0, 6, 6, 8, 4, 0, 6, 6, 6, 8, 6, 21, 10, 0, 15, 6, 6, 8, 8, 0, 4 };
        EyeVertexTable = new FaceVertexOffset[eyes.Length / 2];
        MouthVertexTable = new FaceVertexOffset[mouths.Length / 2];
        for (int i = 0; i < EyeVertexTable.Length; ++i)
        {
            EyeVertexTable[i] = new FaceVertexOffset(eyes[2 * i], eyes[2 * i + 1]);
            MouthVertexTable[i] = new FaceVertexOffset(mouths[2 * i], mouths[2 * i + 1]);
        }
    }

    public GameObject model;
    public string defaultFaceKey = "";
    public FaceFrame[] faceFrames = new FaceFrame[0];
    public FaceExpression blinkExpression = new FaceExpression();
    public FaceExpression landingExpression = new FaceExpression();
    public FaceExpression stressExpression = new FaceExpression();
    public FaceExpression tiltedExpression = new FaceExpression();
    public NamedFaceExpression[] namedExpressions = new NamedFaceExpression[0];
    public Animation animationComponent;
    public Renderer modelRenderer;
    public List<FaceExpression> eyeRequests;
    public List<FaceExpression> mouthRequests;
    public List<FaceExpression> playingClips;
    public Mesh faceMesh;
    public Vector2[] baseUVs;
    public Vector2[] workUVs;
    public Vector2[] eyeBaseUVs;
    public int[] eyeVertices;
    public Vector2[] mouthBaseUVs;
    public int[] mouthVertices;
    public EyeController eyes;
    public bool eyesDirty = true;
    public bool mouthDirty = true;

    void Awake()
    {
        animationComponent = GetComponent<Animation>();
        if (animationComponent == null)
            Debug.LogError(name + ": the grocery's face has no animation component; its clips do not play");
        if (model != null)
            modelRenderer = model.GetComponent<Renderer>();
        SetPreset(blinkExpression, 0, BlinkKind);
        SetPreset(stressExpression, 5, StressKind);
        SetPreset(landingExpression, 10, LandingKind);
        SetPreset(tiltedExpression, 20, TiltedKind);
        mouthRequests = new List<FaceExpression>();
        eyeRequests = new List<FaceExpression>();
        playingClips = new List<FaceExpression>();
        eyes = GetComponent<EyeController>();
        if (eyes == null)
            eyes = GetComponentInChildren<EyeController>();
    }

    static void SetPreset(FaceExpression e, int priority, int kind)
    {
        if (e == null)
            return;
        e.priority = priority;
        e.kind = kind;
    }

    void Start() { BuildFaceMesh(); }

    // The merged face mesh is this grocery's own, and a mesh made by a script outlives the objects
    // that show it: it goes with the grocery (else every critter of the menu's showcase, one a
    // round, would leave its face behind for as long as the menu stays open).
    void OnDestroy()
    {
        if (faceMesh != null)
            Destroy(faceMesh);
        faceMesh = null;
    }

    void Update()
    {
        if (eyesDirty)
        {
            FaceExpression best = Best(eyeRequests);
            ApplyEyes(best != null ? best.eyesKey : defaultFaceKey);
            eyesDirty = false;
        }
        if (mouthDirty)
        {
            FaceExpression best = Best(mouthRequests);
            ApplyMouth(best != null ? best.mouthKey : defaultFaceKey);
            mouthDirty = false;
        }
    }

    // The highest priority; the earliest of equals.
    static FaceExpression Best(List<FaceExpression> requests)
    {
        FaceExpression best = null;
        foreach (FaceExpression e in requests)
            if (best == null || e.priority > best.priority)
                best = e;
        return best;
    }

    public FaceExpression GetPreset(int kind)
    {
        switch (kind)
        {
            case BlinkKind: return blinkExpression;
            case LandingKind: return landingExpression;
            case StressKind: return stressExpression;
            case TiltedKind: return tiltedExpression;
        }
        return null;
    }

    public static FaceExpression FindByKind(List<FaceExpression> list, int kind)
    {
        foreach (FaceExpression e in list)
            if (e.kind == kind)
                return e;
        return null;
    }

    public void PlayExpression(int kind)
    {
        FaceExpression e = GetPreset(kind);
        AddMouthRequest(e, false);
        AddEyesRequest(e, false);
        PlayClip(e);
    }

    public void ShowExpression(int kind) { ShowExpression(kind, false); }

    public void ShowExpression(int kind, bool noTimer)
    {
        FaceExpression e = GetPreset(kind);
        AddMouthRequest(e, noTimer);
        AddEyesRequest(e, noTimer);
    }

    public void AddEyes(int kind, bool noTimer) { AddEyesRequest(GetPreset(kind), noTimer); }
    public void AddMouth(int kind, bool noTimer) { AddMouthRequest(GetPreset(kind), noTimer); }

    public void HideExpression(int kind)
    {
        RemoveEyes(kind);
        RemoveMouth(kind);
    }

    public void RemoveEyes(int kind)
    {
        FaceExpression e = FindByKind(eyeRequests, kind);
        if (e == null)
            return;
        eyeRequests.Remove(e);
        eyesDirty = true;
    }

    public void RemoveMouth(int kind)
    {
        FaceExpression e = FindByKind(mouthRequests, kind);
        if (e == null)
            return;
        mouthRequests.Remove(e);
        mouthDirty = true;
    }

    public void PlayPresetClip(int kind) { PlayClip(GetPreset(kind)); }

    public void ClearExpressions()
    {
        eyeRequests.Clear();
        mouthRequests.Clear();
        eyesDirty = true;
        mouthDirty = true;
    }

    public void ShowEyesByName(string expressionName)
    {
        foreach (NamedFaceExpression e in Named(expressionName))
            AddEyesRequest(e, true);
    }

    public void ShowMouthByName(string expressionName)
    {
        foreach (NamedFaceExpression e in Named(expressionName))
            AddMouthRequest(e, true);
    }

    public void ShowFaceByName(string expressionName)
    {
        foreach (NamedFaceExpression e in Named(expressionName))
        {
            AddMouthRequest(e, true);
            AddEyesRequest(e, true);
        }
    }

    public void PlayClipByName(string expressionName)
    {
        foreach (NamedFaceExpression e in Named(expressionName))
            PlayClip(e);
    }

    IEnumerable<NamedFaceExpression> Named(string expressionName)
    {
        if (namedExpressions == null)
            yield break;
        foreach (NamedFaceExpression e in namedExpressions)
            if (e != null && e.name == expressionName)
                yield return e;
    }

    public void AddEyesRequest(FaceExpression e, bool noTimer)
    {
        if (e == null || string.IsNullOrEmpty(e.eyesKey) || eyeRequests.Contains(e))
            return;
        eyeRequests.Add(e);
        eyesDirty = true;
        float timer = TimerFor(e, noTimer);
        if (timer > 0)
            StartCoroutine(RemoveEyesAfter(e.kind, timer));
    }

    public void AddMouthRequest(FaceExpression e, bool noTimer)
    {
        if (e == null || string.IsNullOrEmpty(e.mouthKey) || mouthRequests.Contains(e))
            return;
        mouthRequests.Add(e);
        mouthDirty = true;
        float timer = TimerFor(e, noTimer);
        if (timer > 0)
            StartCoroutine(RemoveMouthAfter(e.kind, timer));
    }

    // Seconds until a request ends by itself; 0 when it stands until removed.
    static float TimerFor(FaceExpression e, bool noTimer)
    {
        if (e.hold || noTimer)
            return 0;
        if (e.duration > 0)
            return e.duration;
        if (e.clip != null)
            return e.clip.length;
        return 0;
    }

    static string StateName(AnimationClip clip) { return clip.ToString(); }

    public void PlayClip(FaceExpression e)
    {
        if (e == null || e.clip == null || playingClips.Contains(e) || animationComponent == null)
            return;
        string state = StateName(e.clip);
        animationComponent.AddClip(e.clip, state);
        AnimationState s = animationComponent[state];
        if (e.hold)
        {
            if (s != null)
                s.wrapMode = WrapMode.Loop;
        }
        else
        {
            if (s != null)
                s.wrapMode = WrapMode.ClampForever;
            StartCoroutine(StopClipAfter(e.kind, e.clip.length));
        }
        animationComponent.Blend(state);
        playingClips.Add(e);
    }

    public void StopClip(int kind)
    {
        FaceExpression e = FindByKind(playingClips, kind);
        if (e == null)
            return;
        playingClips.Remove(e);
        if (animationComponent == null || e.clip == null)
            return;
        string state = StateName(e.clip);
        animationComponent.Stop(state);
        // Back to the clip's first frame.
        AnimationState s = animationComponent[state];
        if (s != null)
        {
            s.enabled = true;
            s.weight = 1.0f;
            s.normalizedTime = 0;
            animationComponent.Sample();
            s.enabled = false;
        }
    }

    IEnumerator StopClipAfter(int kind, float seconds)
    {
        yield return new WaitForSeconds(seconds);
        StopClip(kind);
    }

    IEnumerator RemoveMouthAfter(int kind, float seconds)
    {
        yield return new WaitForSeconds(seconds);
        RemoveMouth(kind);
    }

    IEnumerator RemoveEyesAfter(int kind, float seconds)
    {
        yield return new WaitForSeconds(seconds);
        RemoveEyes(kind);
    }

    IEnumerator RemoveFaceAfter(int kind, float seconds)
    {
        yield return new WaitForSeconds(seconds);
        RemoveMouth(kind);
        RemoveEyes(kind);
    }

    public void SetAnimationSpeed(float speed)
    {
        if (animationComponent == null)
            return;
        foreach (AnimationState s in animationComponent)
            s.speed = speed;
    }

    public void ApplyEyes(string key)
    {
        if (modelRenderer == null)
            return;
        FaceFrame frame = FindFrame(key);
        if (eyes != null)
            eyes.SetVisible(frame == null);
        OffsetEyesUV(frame != null ? frame.eyesOffset : Vector2.zero);
    }

    public void ApplyMouth(string key)
    {
        if (modelRenderer == null)
            return;
        FaceFrame frame = FindFrame(key);
        OffsetMouthUV(frame != null ? frame.mouthOffset : Vector2.zero);
    }

    // The last frame of that name.
    FaceFrame FindFrame(string key)
    {
        FaceFrame found = null;
        if (faceFrames != null)
            foreach (FaceFrame f in faceFrames)
                if (f != null && f.name == key)
                    found = f;
        return found;
    }

    public void OffsetEyesUV(Vector2 offset) { OffsetUV(eyeVertices, offset); }
    public void OffsetMouthUV(Vector2 offset) { OffsetUV(mouthVertices, offset); }

    // Every application starts from the base UVs, so offsets never add up.
    void OffsetUV(int[] vertices, Vector2 offset)
    {
        if (faceMesh == null || vertices == null || vertices.Length == 0)
            return;
        Vector2[] current = faceMesh.uv;
        if (current == null || current.Length != workUVs.Length)
            return;
        Array.Copy(current, workUVs, current.Length);
        foreach (int v in vertices)
            workUVs[v] = baseUVs[v] + offset;
        faceMesh.uv = workUVs;
    }

    public void BuildFaceMesh()
    {
        QOB_Grocery grocery = GetComponent<QOB_Grocery>();
        if (model == null)
            return;
        SkinnedMeshRenderer skinned = model.GetComponent<SkinnedMeshRenderer>();
        MeshFilter filter = skinned == null ? model.GetComponent<MeshFilter>() : null;
        Mesh source = skinned != null ? skinned.sharedMesh : filter != null ? filter.sharedMesh : null;
        if (source == null)
        {
            Debug.LogError(name + ": the face model has no mesh; the face does not change", this);
            return;
        }
        int parts = source.subMeshCount;
        CombineInstance[] instances = new CombineInstance[parts];
        for (int i = 0; i < parts; ++i)
        {
            instances[i].mesh = source;
            instances[i].subMeshIndex = i;
        }
        // A face built again replaces the grocery's earlier merged mesh (after the merge, which
        // may read it: a destroyed object goes at the end of the frame).
        if (faceMesh != null)
            Destroy(faceMesh);
        Mesh merged = new Mesh();
        if (skinned != null)
            skinned.sharedMesh = merged;
        else
            filter.sharedMesh = merged;
        merged.CombineMeshes(instances, true, false);
        faceMesh = merged;
        Vector2[] uvs = merged.uv ?? new Vector2[0];
        baseUVs = (Vector2[])uvs.Clone();
        workUVs = new Vector2[baseUVs.Length];
        int type = grocery != null ? (int)grocery.record.groceryType : 0;
        if (type < 0 || type >= EyeVertexTable.Length)
        {
            Debug.LogError(name + ": grocery type " + type + " has no face vertices");
            type = 0;
        }
        TakeRange(EyeVertexTable[type], "eye", out eyeVertices, out eyeBaseUVs);
        TakeRange(MouthVertexTable[type], "mouth", out mouthVertices, out mouthBaseUVs);
    }

    // The table's range, clipped to the merged mesh's vertices.
    void TakeRange(FaceVertexOffset range, string part, out int[] vertices, out Vector2[] bases)
    {
        int start = range.start;
        int count = range.count;
        int available = baseUVs.Length;
        if (start + count > available)
        {
            Debug.LogError(name + ": the " + part + " vertices " + start + ".." + (start + count - 1) +
                " pass the face mesh's " + available + " vertices; the range is clipped");
            count = Math.Max(0, available - start);
        }
        vertices = new int[count];
        bases = new Vector2[count];
        for (int i = 0; i < count; ++i)
        {
            vertices[i] = start + i;
            bases[i] = baseUVs[start + i];
        }
    }

    public void LogBaseUVs()
    {
        if (baseUVs == null)
            return;
        for (int i = 0; i < baseUVs.Length; ++i)
            GameUtil.Log(name + " uv " + i + ": " + baseUVs[i]);
    }
}
