using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// Writes what the pack list and the level grid show once each has come in ("menu totals: ..."):
// the pack list's totals, its selected pack and whether its leaderboard button is up; the grid's
// pack, its completion and totals. While the pack list is up it also writes each entry the list
// comes to rest on, with the scale of every entry that has the selected look ("pack list: ...").
public class MenuTotalsTrace : MonoBehaviour
{
    public const string Prefix = "menu totals: ";
    public const string ListPrefix = "pack list: ";
    static MenuTotalsTrace s_Kept;
    GameState m_Shown = GameState.None;
    string m_Rest;

    void Awake()
    {
        if (s_Kept != null)
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
    }

    static string Text(SpriteText text) { return text != null ? "\"" + text.Text + "\"" : "none"; }

    static string PackOf(LevelPack pack) { return pack != null ? pack.packNumber.ToString(CultureInfo.InvariantCulture) : "none"; }

    void Update()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        if (!GameFlow.ButtonsEnabled || flow.state != GameState.LevelSelect)
            m_Rest = null;
        if (flow.state != m_Shown && GameFlow.ButtonsEnabled)
        {
            m_Shown = flow.state;
            if (m_Shown == GameState.LevelSelect)
            {
                LevelSelectScreen packs = FindObjectOfType(typeof(LevelSelectScreen)) as LevelSelectScreen;
                if (packs != null)
                    Debug.Log(Prefix + "pack list stars " + Text(packs.starsText) + " score " + Text(packs.scoreText) + " leaderboard "
                        + (packs.leaderboardShown ? "up" : "down"));
            }
            else if (m_Shown == GameState.PackSelect)
            {
                PackSelectScreen grid = FindObjectOfType(typeof(PackSelectScreen)) as PackSelectScreen;
                if (grid != null)
                    Debug.Log(Prefix + "grid of pack " + PackOf(flow.currentPack) + " progress " + Text(grid.progressText) + " stars "
                        + Text(grid.starsText) + " score " + Text(grid.scoreText));
            }
        }
        if (flow.state == GameState.LevelSelect && GameFlow.ButtonsEnabled)
            TraceRest();
    }

    // The entry the list rests on, once it has stopped moving and the selected look has grown.
    void TraceRest()
    {
        LevelSelectScreen packs = FindObjectOfType(typeof(LevelSelectScreen)) as LevelSelectScreen;
        if (packs == null || packs.listView == null || packs.listView.IsScrolling || packs.listView.AutoScrolling)
            return;
        string selected = "none", scaled = "";
        foreach (LevelListItem item in packs.items)
        {
            if ((object)item.entry == (object)packs.selectedEntry)
                selected = item.pack != null ? "pack " + PackOf(item.pack) : "closing entry";
            // Only once every entry has its look: the plain scale or the selected one.
            float scale = item.transform.localScale.x;
            if (Mathf.Abs(scale - item.selectedScale.x) < 0.01f && item.selectedScale.x > item.normalScale.x)
                scaled += (scaled.Length > 0 ? ", " : "") + (item.pack != null ? "pack " + PackOf(item.pack) : "closing entry") + " at "
                    + scale.ToString("0.0", CultureInfo.InvariantCulture);
            else if (Mathf.Abs(scale - item.normalScale.x) >= 0.01f)
                return;
        }
        string rest = "rests on " + selected + ", grown " + (scaled.Length > 0 ? scaled : "none");
        if (rest == m_Rest)
            return;
        m_Rest = rest;
        Debug.Log(ListPrefix + rest);
    }
}
