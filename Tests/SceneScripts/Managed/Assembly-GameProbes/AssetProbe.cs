using System.Globalization;
using OrvelEngine;

// The game's clips and particle prefabs as scripts meet them ("asset probe: " lines). On the
// object with the Animation (and the child the clips move): in Start, each clip of `clipPaths`
// loads through Resources.Load, joins the Animation under its name and is sampled at each of its
// `samples` ("<path>@<seconds>"), telling the object's and the child's local transforms; then the
// clips of `playedPaths` play one after the other, and the clips' events tell which function they
// reached during which clip. Each prefab of `particlePaths` is instantiated at its `particleSpots`
// place and played with its child systems; at frame `countFrame` every system tells its particle
// count. Each of `texts` is shown by a kit text at its `textSpots` place (its upper left corner)
// in the font of `textFonts` drawn by the material of `textMaterials`, and tells, at the same
// frame, the world rectangle its laid-out quads cover.
public class AssetProbe : MonoBehaviour
{
    public const string Prefix = "asset probe: ";
    public string[] clipPaths = new string[0];
    public string[] samples = new string[0];
    public string[] playedPaths = new string[0];
    public string[] particlePaths = new string[0];
    public Vector3[] particleSpots = new Vector3[0];
    public int countFrame = 30;
    public string[] texts = new string[0];
    public string[] textFonts = new string[0];
    public string[] textMaterials = new string[0];
    public Vector3[] textSpots = new Vector3[0];
    public float textSize = 0.35f;

    Animation m_Animation;
    Transform m_Body;
    ParticleSystem[] m_Systems = new ParticleSystem[0];
    SpriteText[] m_Texts = new SpriteText[0];
    int m_Played = -1;
    string m_Playing = "";
    int m_Frames;

    static string Text(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
    static string Text(Vector3 v) { return Text(v.x) + " " + Text(v.y) + " " + Text(v.z); }
    static string Text(Quaternion q) { return Text(q.x) + " " + Text(q.y) + " " + Text(q.z) + " " + Text(q.w); }

    static string Pose(Transform t)
    {
        return "p " + Text(t.localPosition) + " r " + Text(t.localRotation) + " s " + Text(t.localScale);
    }

    void Start()
    {
        m_Animation = GetComponent<Animation>();
        m_Body = transform.Find(GameNames.AnimatedBodyObject);
        if (m_Animation == null || m_Body == null)
        {
            Debug.Log(Prefix + "no Animation or no " + GameNames.AnimatedBodyObject + " child");
            return;
        }
        foreach (string path in clipPaths)
        {
            AnimationClip clip = Resources.Load(path, typeof(AnimationClip)) as AnimationClip;
            if (clip == null)
            {
                Debug.Log(Prefix + "no clip " + path);
                continue;
            }
            m_Animation.AddClip(clip, clip.name);
            AnimationState state = m_Animation[clip.name];
            Debug.Log(Prefix + "clip " + path + " name " + clip.name + " length " + Text(clip.length) + " wrap " + (int)clip.wrapMode);
            foreach (string sample in samples)
            {
                int at = sample.LastIndexOf('@');
                if (at < 0 || sample.Substring(0, at) != path)
                    continue;
                float seconds = float.Parse(sample.Substring(at + 1), CultureInfo.InvariantCulture);
                transform.localPosition = Vector3.zero;
                transform.localRotation = Quaternion.identity;
                transform.localScale = Vector3.one;
                m_Body.localPosition = Vector3.zero;
                m_Body.localRotation = Quaternion.identity;
                m_Body.localScale = Vector3.one;
                state.enabled = true;
                state.weight = 1;
                state.normalizedTime = seconds / clip.length;
                m_Animation.Sample();
                state.enabled = false;
                Debug.Log(Prefix + "sample " + sample + " self " + Pose(transform) + " body " + Pose(m_Body));
            }
        }
        m_Systems = new ParticleSystem[particlePaths.Length];
        for (int i = 0; i < particlePaths.Length; ++i)
        {
            GameObject prefab = Resources.Load(particlePaths[i], typeof(GameObject)) as GameObject;
            GameObject made = prefab != null ? Instantiate(prefab, i < particleSpots.Length ? particleSpots[i] : Vector3.zero, Quaternion.identity) as GameObject : null;
            m_Systems[i] = made != null ? made.GetComponent<ParticleSystem>() : null;
            if (m_Systems[i] == null)
            {
                Debug.Log(Prefix + "no particle system " + particlePaths[i]);
                continue;
            }
            m_Systems[i].Play(true);
        }
        m_Texts = new SpriteText[texts.Length];
        for (int i = 0; i < texts.Length && i < textFonts.Length && i < textMaterials.Length && i < textSpots.Length; ++i)
        {
            TextAsset font = Resources.Load(textFonts[i], typeof(TextAsset)) as TextAsset;
            Material material = Resources.Load(textMaterials[i], typeof(Material)) as Material;
            if (font == null || material == null)
            {
                Debug.Log(Prefix + "no font " + textFonts[i] + " or material " + textMaterials[i]);
                continue;
            }
            // Given its font, material and text before it wakes, as a scene's text is.
            GameObject line = new GameObject("Text " + i);
            line.SetActive(false);
            line.transform.position = textSpots[i];
            ((Renderer)line.AddComponent("MeshRenderer")).sharedMaterial = material;
            m_Texts[i] = line.AddComponent<SpriteText>();
            m_Texts[i].fontDefinition = font;
            m_Texts[i].characterSize = textSize;
            m_Texts[i].text = texts[i];
            line.SetActive(true);
        }
    }

    void Update()
    {
        ++m_Frames;
        if (m_Animation != null && !m_Animation.isPlaying && m_Played + 1 < playedPaths.Length)
        {
            AnimationClip clip = Resources.Load(playedPaths[++m_Played], typeof(AnimationClip)) as AnimationClip;
            if (clip != null)
            {
                if (m_Animation[clip.name] == null)
                    m_Animation.AddClip(clip, clip.name);
                m_Playing = clip.name;
                // From its start: the samples above left the clip's state at its end.
                m_Animation.Rewind(clip.name);
                m_Animation.Play(clip.name);
            }
        }
        if (m_Frames != countFrame)
            return;
        for (int i = 0; i < m_Systems.Length; ++i)
        {
            if (m_Systems[i] == null)
                continue;
            string line = Prefix + "particles " + particlePaths[i] + " " + m_Systems[i].particleCount;
            foreach (ParticleSystem child in m_Systems[i].GetComponentsInChildren<ParticleSystem>())
                if (child != m_Systems[i])
                    line += " " + child.name + " " + child.particleCount + (child.GetComponent<Renderer>() != null ? " rendered" : " unrendered");
            Debug.Log(line);
        }
        for (int i = 0; i < m_Texts.Length; ++i)
        {
            if (m_Texts[i] == null || m_Texts[i].QuadVertices == null)
                continue;
            Vector3 low = new Vector3(float.MaxValue, float.MaxValue, 0), high = new Vector3(float.MinValue, float.MinValue, 0);
            foreach (Vector3 corner in m_Texts[i].QuadVertices)
            {
                Vector3 p = m_Texts[i].transform.TransformPoint(corner);
                low = new Vector3(Mathf.Min(low.x, p.x), Mathf.Min(low.y, p.y), 0);
                high = new Vector3(Mathf.Max(high.x, p.x), Mathf.Max(high.y, p.y), 0);
            }
            Debug.Log(Prefix + "text " + i + " " + Text(low.x) + " " + Text(low.y) + " " + Text(high.x) + " " + Text(high.y));
        }
    }

    void Reached(string function) { Debug.Log(Prefix + "event " + function + " during " + m_Playing); }

    public void OnEventIdleA() { Reached("OnEventIdleA"); }
    public void OnEventIdleB() { Reached("OnEventIdleB"); }
    public void OnEventHide() { Reached("OnEventHide"); }
}
