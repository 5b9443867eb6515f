using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// A second after the achievements screen has come in, writes what it shows ("achievements: ..."):
// the summary's percentage and points, each shown tile's id, points, percentage, bar value and
// whether it is complete, where the bar of the first tile still in progress is drawn, every
// achievement's points and completion, and the box of the header (the title and the summary
// texts), both in pixels of the capture from its top left.
public class AchievementsProbe : MonoBehaviour
{
    public const string Prefix = "achievements: ";
    float m_ReadyAt = -1f;
    bool m_Done;

    static string Text(SpriteText text) { return text != null ? "\"" + text.Text + "\"" : "none"; }

    static string Number(float f) { return f.ToString("0.###", CultureInfo.InvariantCulture); }

    void Update()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (m_Done || flow == null || flow.state != GameState.Achievements || !GameFlow.ButtonsEnabled)
            return;
        if (m_ReadyAt < 0f)
            m_ReadyAt = Time.time;
        if (Time.time - m_ReadyAt < 1f)
            return;
        m_Done = true;
        AchievementsScreen screen = FindObjectOfType(typeof(AchievementsScreen)) as AchievementsScreen;
        Camera view = InterfaceCamera();
        if (screen == null || view == null)
        {
            Debug.LogError(Prefix + "no screen or camera");
            return;
        }
        Debug.Log(Prefix + "summary percent " + Text(screen.percentText) + " points " + Text(screen.pointsText));
        Object[] found = FindObjectsOfType(typeof(AchievementTile));
        AchievementTile[] tiles = new AchievementTile[found.Length];
        for (int i = 0; i < found.Length; ++i)
            tiles[i] = found[i] as AchievementTile;
        System.Array.Sort(tiles, (p, q) => (p != null ? p.index : -1).CompareTo(q != null ? q.index : -1));
        bool barWritten = false;
        foreach (AchievementTile tile in tiles)
        {
            if (tile == null || tile.achievement == null)
                continue;
            Achievement a = tile.achievement;
            Debug.Log(Prefix + "tile " + tile.index.ToString(CultureInfo.InvariantCulture) + " " + a.id + " points " + Text(tile.pointsText)
                + " percent " + (a.IsComplete() ? "none" : Text(tile.percentText)) + " bar "
                + (tile.progressBar != null && !a.IsComplete() ? Number(tile.progressBar.Value) : "none") + " complete " + a.IsComplete());
            if (!barWritten && !a.IsComplete() && tile.progressBar != null && tile.progressBar.gameObject.activeInHierarchy)
            {
                Renderer bar = tile.progressBar.GetComponent<Renderer>();
                Rect r = PixelRect(view, bar != null ? bar.bounds : new Bounds(tile.progressBar.transform.position, Vector3.zero));
                // The bar's own sprite is cut back to its filled part; the whole bar is its size.
                float width = tile.progressBar.width * tile.progressBar.transform.lossyScale.x;
                Vector3 left = tile.progressBar.transform.position - new Vector3(width / 2f, 0f, 0f);
                Vector3 right = tile.progressBar.transform.position + new Vector3(width / 2f, 0f, 0f);
                Vector3 a0 = view.WorldToScreenPoint(left), a1 = view.WorldToScreenPoint(right);
                Debug.Log(Prefix + "bar of " + a.id + " from " + Number(a0.x) + " to " + Number(a1.x) + " at "
                    + Number(Screen.height - a0.y) + ", value " + Number(tile.progressBar.Value) + ", filled box to " + Number(r.xMax));
                barWritten = true;
            }
        }
        AchievementManager manager = AchievementManager.instance;
        if (manager != null && manager.all != null)
            foreach (Achievement a in manager.all)
                Debug.Log(Prefix + "achievement " + a.id + " points " + a.points.ToString(CultureInfo.InvariantCulture) + " complete "
                    + a.IsComplete());
        // The header: the scene's title card (a root object, unlike the tiles' titles) and the
        // summary's texts.
        System.Collections.Generic.List<Component> parts = new System.Collections.Generic.List<Component> { screen.percentText,
            screen.pointsText, screen.pointsShadow };
        foreach (Object o in FindObjectsOfType(typeof(SpriteRoot)))
        {
            SpriteRoot sprite = o as SpriteRoot;
            if (sprite != null && sprite.name == "Title" && sprite.transform.parent == null)
                parts.Add(sprite);
        }
        Bounds header = new Bounds();
        bool any = false;
        foreach (Component part in parts)
        {
            Renderer r = part != null ? part.GetComponent<Renderer>() : null;
            if (r == null)
                continue;
            if (!any)
                header = r.bounds;
            else
                header.Encapsulate(r.bounds);
            any = true;
        }
        if (any)
        {
            Rect h = PixelRect(view, header);
            Debug.Log(Prefix + "header " + Number(h.xMin) + " " + Number(h.yMin) + " " + Number(h.xMax) + " " + Number(h.yMax));
        }
    }

    // The bounds' box on the capture, from its top left.
    static Rect PixelRect(Camera view, Bounds b)
    {
        Vector3 a = view.WorldToScreenPoint(b.min), c = view.WorldToScreenPoint(b.max);
        float top = Screen.height - Mathf.Max(a.y, c.y), bottom = Screen.height - Mathf.Min(a.y, c.y);
        return Rect.MinMaxRect(Mathf.Min(a.x, c.x), top, Mathf.Max(a.x, c.x), bottom);
    }

    static Camera InterfaceCamera()
    {
        GameObject found = GameObject.Find("GUI Camera");
        Camera camera = found != null ? found.GetComponent<Camera>() : null;
        return camera != null ? camera : Camera.main;
    }
}
