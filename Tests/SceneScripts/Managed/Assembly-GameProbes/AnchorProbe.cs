using System.Globalization;
using OrvelEngine;

// The scene anchors across a level load: with `loadNext` it brings the game root up and loads
// the bundle's next level after a few frames; with `report` it tells, a few frames into its
// level, every object tagged as the scene anchor (name and place) and whether the level's two
// per-level objects were made ("anchor probe: " lines).
public class AnchorProbe : MonoBehaviour
{
    public const string Prefix = "anchor probe: ";
    public bool loadNext;
    public bool report;
    int m_Frames;

    void Start()
    {
        GameRoot.get_GameFlow();
    }

    void Update()
    {
        if (++m_Frames != 3)
            return;
        if (loadNext)
            Application.LoadLevel(Application.loadedLevel + 1);
        if (!report)
            return;
        GameObject[] anchors = GameObject.FindGameObjectsWithTag(GameNames.SceneAnchorTag);
        Debug.Log(Prefix + anchors.Length + " anchor" + (anchors.Length == 1 ? "" : "s"));
        foreach (GameObject anchor in anchors)
        {
            Vector3 p = anchor.transform.position;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, "{0}{1} at {2} {3} {4}", Prefix, anchor.name, p.x, p.y, p.z));
        }
        Debug.Log(Prefix + "prop " + (GameObject.Find("Prop(Clone)") != null) + ", extra " + (GameObject.Find("Extra(Clone)") != null));
    }
}
