using System.Collections;
using System.Globalization;
using System.Reflection;
using OrvelEngine;

// The interface library as the game reads it, from the menu ("interface probe: " lines): every
// entry of the interface prefab library, every entry and float of the prefab library, each
// resource path it is given loaded through Resources.Load, the screen controller's interface root
// with the screen place of each of its anchors, the parts of the prefabs made from the entries
// this probe knows how to read, a floating world text shown and gone again, and the loading
// overlay shown, its text set, its spinner turned and hidden.
public class InterfaceRootProbe : MonoBehaviour
{
    public const string Prefix = "interface probe: ";
    public string[] paths = new string[0];
    public float startAfter = 3f;

    static void Say(string line) { Debug.Log(Prefix + line); }

    static string Name(Object o) { return o != null ? o.name : "none"; }

    static string F(float v) { return Mathf.RoundToInt(v).ToString(CultureInfo.InvariantCulture); }

    IEnumerator Start()
    {
        float until = Time.realtimeSinceStartup + startAfter;
        while (Time.realtimeSinceStartup < until)
            yield return null;

        GameObject library = Resources.Load(GameNames.LibraryPath, typeof(GameObject)) as GameObject;
        UIPrefabLibrary ui = library != null ? library.GetComponent<UIPrefabLibrary>() : null;
        PrefabLibrary prefabs = library != null ? library.GetComponent<PrefabLibrary>() : null;
        if (ui == null || prefabs == null)
        {
            Say("no library");
            yield break;
        }
        foreach (FieldInfo field in typeof(UIPrefabLibrary).GetFields(BindingFlags.Public | BindingFlags.Instance))
        {
            if (field.FieldType == typeof(GameObject))
                Say("entry " + field.Name + " " + Name((GameObject)field.GetValue(ui)));
            else if (field.FieldType == typeof(GameObject[]))
            {
                GameObject[] entries = (GameObject[])field.GetValue(ui);
                for (int i = 0; entries != null && i < entries.Length; ++i)
                    Say("entry " + field.Name + "[" + i + "] " + Name(entries[i]));
            }
        }
        Say("entry feedbackPrefab " + Name(prefabs.feedbackPrefab));
        // The prefab library whole, in its field order: each object entry by name, each float.
        foreach (FieldInfo field in typeof(PrefabLibrary).GetFields(BindingFlags.Public | BindingFlags.Instance))
        {
            if (field.FieldType == typeof(float))
                Say("library " + field.Name + " " + ((float)field.GetValue(prefabs)).ToString("0.0##", CultureInfo.InvariantCulture));
            else if (typeof(Object).IsAssignableFrom(field.FieldType))
                Say("library " + field.Name + " " + Name((Object)field.GetValue(prefabs)));
        }
        foreach (string path in paths)
            Say("loaded " + path + " " + Name(Resources.Load(path, typeof(GameObject))));

        ScreenController screens = GameRoot.get_ScreenController();
        GameObject root = screens != null ? screens.uiRoot : null;
        if (root == null)
        {
            Say("no interface root");
            yield break;
        }
        screens.ReanchorInterface();
        ScreenAnchoring[] anchors = root.GetComponentsInChildren<ScreenAnchoring>();
        Say("root " + root.name + " under " + Name(root.transform.parent) + ", " + anchors.Length + " anchors");
        foreach (ScreenAnchoring anchor in anchors)
        {
            Camera seen = anchor.RenderCamera;
            Vector3 at = seen != null ? seen.WorldToScreenPoint(anchor.transform.position) : Vector3.zero;
            Say("anchor " + anchor.name + " at " + F(at.x) + " " + F(at.y) + " " + F(at.z) + (seen == Camera.main ? " by the main camera" : " by " + Name(seen)));
        }

        DescribeMade("finish highlight", ui.finishHighlightPrefab);
        DescribeMade("rule icon", ui.countRuleIcon);
        DescribeMade("invite picture", UIPrefabSlots.Get(ui, 2));
        DescribeMade("done button", ui.doneButtonPrefab);
        DescribeMade("labelled done button", ui.labelledDoneButtonPrefab);

        // Left of the view: drawn at a tenth of the view's width.
        Camera view = Camera.main;
        ScreenTransition shown = screens.ShowWorldText(new Vector3(-100f, 0f, -4f), "PROBE", Color.white, 0f);
        if (shown == null)
        {
            Say("no world text");
            yield break;
        }
        SpriteText label = shown.GetComponent<SpriteText>();
        until = Time.realtimeSinceStartup + 0.8f;
        while (Time.realtimeSinceStartup < until)
            yield return null;
        if (shown != null)
        {
            Vector3 v = view.WorldToViewportPoint(shown.transform.position);
            Say("world text '" + label.Text + "' at viewport x " + (v.x * 100f).ToString("0", CultureInfo.InvariantCulture) + "%, scale "
                + shown.transform.localScale.x.ToString("0.0", CultureInfo.InvariantCulture) + ", font " + Name(label.fontDefinition));
        }
        until = Time.realtimeSinceStartup + 1.5f;
        while (Time.realtimeSinceStartup < until)
            yield return null;
        Say("world text gone " + (shown == null));

        screens.ShowLoading();
        GameObject overlay = screens.loadingOverlay;
        screens.SetLoadingText("WAIT");
        int texts = screens.loadingTexts != null ? screens.loadingTexts.Length : 0;
        string shownText = texts > 0 ? screens.loadingTexts[0].Text : "";
        float turnedFrom = screens.spinner != null ? screens.spinner.transform.eulerAngles.z : 0f;
        until = Time.realtimeSinceStartup + 0.5f;
        while (Time.realtimeSinceStartup < until)
            yield return null;
        float turned = screens.spinner != null ? screens.spinner.transform.eulerAngles.z - turnedFrom : 0f;
        // Angles read back in 0 .. 360: a small turn either way.
        if (turned > 180f)
            turned -= 360f;
        else if (turned < -180f)
            turned += 360f;
        Say("loading " + Name(overlay) + ", spinner " + Name(screens.spinner) + (turned < 0f ? " turning clockwise" : " still") + ", " + texts
            + " text '" + shownText + "'");
        screens.HideLoading();
        yield return null;
        Say("loading hidden " + (overlay == null) + ", shown " + screens.IsLoadingShown());
    }

    static void DescribeMade(string what, GameObject prefab)
    {
        GameObject made = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (made == null)
        {
            Say(what + " not made");
            return;
        }
        TapTarget target = made.GetComponent<TapTarget>();
        string line = what + ": " + made.GetComponentsInChildren<Renderer>().Length + " renderers, sprite " + (made.GetComponent<SpriteRoot>() != null);
        if (target != null)
            line += ", control " + (LevelScreens.FindControl(made) != null) + ", count " + (target.countLabel != null) + ", limit "
                + (target.limitLabel != null);
        Say(line);
        Destroy(made);
    }
}
