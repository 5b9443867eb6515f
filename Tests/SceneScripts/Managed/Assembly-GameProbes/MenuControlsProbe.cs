using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// With ORVEL_PROBE_MENU_CONTROLS set in the environment (it does nothing otherwise): a second
// after the main menu or the settings screen has come in, writes the centre of every control of
// the menu scene's screens, in points of the view from its top left, and whether it belongs to
// the screen on show ("menu controls: <state> <shown|hidden> <screen>.<control> at <x> <y>").
// The centre is where the control's sprite stands in the scene's layout, its parents' scales left out, so
// a control shrunk to nothing or switched off still has the place a tap would aim at. Controls
// off the view are not written.
public class MenuControlsProbe : MonoBehaviour
{
    public const string Prefix = "menu controls: ";
    public const string Switch = "ORVEL_PROBE_MENU_CONTROLS";
    static MenuControlsProbe s_Kept;
    GameState m_Listed = GameState.None;
    GameState m_Ready = GameState.None;
    float m_ReadyAt;

    void Awake()
    {
        if (s_Kept != null || string.IsNullOrEmpty(Environment.GetEnvironmentVariable(Switch)))
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        if (flow.state != m_Ready)
        {
            m_Ready = GameFlow.ButtonsEnabled ? flow.state : GameState.None;
            m_ReadyAt = Time.time;
            return;
        }
        if (m_Listed == m_Ready || Time.time - m_ReadyAt < 1f || (m_Ready != GameState.MainMenu && m_Ready != GameState.Settings))
            return;
        m_Listed = m_Ready;
        List(m_Ready);
    }

    struct Entry
    {
        public GameState screen;
        public string name;
        public Component control;
    }

    static void Add(List<Entry> entries, GameState screen, string name, Component control)
    {
        if (control != null)
            entries.Add(new Entry { screen = screen, name = name, control = control });
    }

    static List<Entry> Controls()
    {
        List<Entry> entries = new List<Entry>();
        MainMenuScreen menu = FindObjectOfType(typeof(MainMenuScreen)) as MainMenuScreen;
        if (menu != null)
        {
            Add(entries, GameState.MainMenu, "menu.play", menu.playButton);
            Add(entries, GameState.MainMenu, "menu.sidePanelToggle", menu.panelToggleButton);
            Add(entries, GameState.MainMenu, "menu.settings", menu.settingsButton);
            Add(entries, GameState.MainMenu, "menu.language", menu.languageButton);
            Add(entries, GameState.MainMenu, "menu.levels", menu.levelsButton);
            Add(entries, GameState.MainMenu, "menu.quickPlay", menu.quickPlayButton);
            MenuPanel side = menu.menuPanel;
            if (side != null)
            {
                Add(entries, GameState.MainMenu, "menu.sound", side.soundButton);
                Add(entries, GameState.MainMenu, "menu.link", side.linkButton);
                Add(entries, GameState.MainMenu, "menu.share", side.shareButton);
                Add(entries, GameState.MainMenu, "menu.rate", side.rateButton);
                Add(entries, GameState.MainMenu, "menu.gameService", side.gameServiceButton);
                Add(entries, GameState.MainMenu, "menu.achievements", side.achievementsButton);
            }
        }
        LevelSelectScreen packs = FindObjectOfType(typeof(LevelSelectScreen)) as LevelSelectScreen;
        if (packs != null)
        {
            Add(entries, GameState.LevelSelect, "packList.back", packs.backButton);
            Add(entries, GameState.LevelSelect, "packList.leaderboard", packs.leaderboardButton);
            for (int i = 0; i < packs.items.Count; ++i)
                Add(entries, GameState.LevelSelect, "packList.entry" + (i + 1).ToString(CultureInfo.InvariantCulture), packs.items[i].button);
        }
        PackSelectScreen grid = FindObjectOfType(typeof(PackSelectScreen)) as PackSelectScreen;
        if (grid != null)
        {
            Add(entries, GameState.PackSelect, "grid.back", grid.backButton);
            for (int i = 0; i < grid.tiles.Length; ++i)
                Add(entries, GameState.PackSelect, "grid.tile" + (i + 1).ToString(CultureInfo.InvariantCulture), grid.tiles[i]);
        }
        SettingsScreen settings = FindObjectOfType(typeof(SettingsScreen)) as SettingsScreen;
        if (settings != null)
        {
            Add(entries, GameState.Settings, "settings.back", settings.backButton);
            Add(entries, GameState.Settings, "settings.linkB", settings.linkBButton);
            Add(entries, GameState.Settings, "settings.linkA", settings.linkAButton);
            Add(entries, GameState.Settings, "settings.reachLink", settings.reachLinkButton);
            Add(entries, GameState.Settings, "settings.linkC", settings.linkCControl);
        }
        return entries;
    }

    // The control's place with every scale of the chain taken as one: the centre of its sprite,
    // which its anchor may put beside its origin.
    static Vector3 LayoutPosition(Component control)
    {
        Vector3 p = Vector3.zero;
        for (Transform t = control.transform; t != null; t = t.parent)
            p += t.localPosition;
        SpriteRoot sprite = control as SpriteRoot;
        if (sprite != null && sprite.anchor != SpriteRoot.ANCHOR_POINT.FRAME_OFFSETS)
        {
            int column = (int)sprite.anchor % 3, row = (int)sprite.anchor / 3;
            p.x += (1 - column) * sprite.width / 2f;
            p.y += (row - 1) * sprite.height / 2f;
        }
        return p;
    }

    static Camera InterfaceCamera()
    {
        GameObject found = GameObject.Find("GUI Camera");
        Camera camera = found != null ? found.GetComponent<Camera>() : null;
        return camera != null ? camera : Camera.main;
    }

    static void List(GameState state)
    {
        Camera view = InterfaceCamera();
        if (view == null)
        {
            Debug.LogError(Prefix + "no camera");
            return;
        }
        string shown = ((int)state).ToString(CultureInfo.InvariantCulture);
        foreach (Entry entry in Controls())
        {
            Vector3 pixel = view.WorldToScreenPoint(LayoutPosition(entry.control));
            float x = pixel.x / 2f, y = (Screen.height - pixel.y) / 2f;
            if (x < 0f || y < 0f || x > Screen.width / 2f || y > Screen.height / 2f)
                continue;
            Debug.Log(Prefix + shown + (entry.screen == state ? " shown " : " hidden ") + entry.name + " at "
                + x.ToString("0.0", CultureInfo.InvariantCulture) + " " + y.ToString("0.0", CultureInfo.InvariantCulture));
        }
        Debug.Log(Prefix + shown + " listed");
    }
}
