using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// A group of resources named by their paths, loaded at once, searched by object name and
// released together. Kind 0 groups are permanent; kind 1 groups belong to a scene.
public class ResourceHandle
{
    public const int Permanent = 0;
    public const int SceneBound = 1;

    public readonly string[] paths;
    public Object[] loaded;
    public readonly int kind;

    // How a released group asks the engine to free what nothing uses any more.
    public static Action releaseUnusedAssets = ReleaseUnusedAssets;

    static void ReleaseUnusedAssets() { Resources.UnloadUnusedAssets(); }

    public ResourceHandle(int kind, string[] paths)
    {
        this.kind = kind;
        this.paths = paths ?? new string[0];
    }

    public bool IsLoaded { get { return loaded != null; } }

    public void LoadAll()
    {
        if (loaded != null)
            return;
        loaded = new Object[paths.Length];
        for (int i = 0; i < paths.Length; ++i)
            loaded[i] = Resources.Load(paths[i]);
    }

    public void Unload()
    {
        if (loaded == null)
            return;
        for (int i = 0; i < loaded.Length; ++i)
            loaded[i] = null;
        loaded = null;
        releaseUnusedAssets();
    }

    // The first loaded entry of that object name, in path order; names compare ordinally, the
    // same on every machine.
    public Object Get(string name)
    {
        if (loaded == null)
        {
            Debug.LogWarning("Sound group not loaded: no sound '" + name + "' to give");
            return null;
        }
        for (int i = 0; i < loaded.Length; ++i)
        {
            Object entry = loaded[i];
            if (entry != null && string.Equals(entry.name, name, StringComparison.Ordinal))
                return entry;
        }
        Debug.LogWarning("Sound group: no loaded sound '" + name + "' in the group");
        return null;
    }
}

// The game's six sound groups: the interface sounds, kept from start-up on, and five groups
// swapped with the scene (the menu's, every level's and three chosen by the level's mode).
public static class SoundLibrary
{
    public static readonly string[] InterfacePaths =
    {
        "Sounds/Interface/ui_click", "Sounds/Interface/ui_back", "Sounds/Interface/ui_popup_open",
        "Sounds/Interface/ui_popup_close", "Sounds/Interface/ui_coin", "Sounds/Interface/ui_error",
        "Sounds/Interface/ui_unlock",
    };

    public static readonly string[] MenuPaths =
    {
        "Sounds/Menu/menu_music", "Sounds/Menu/menu_doors_open", "Sounds/Menu/menu_doors_close",
        "Sounds/Menu/menu_pack_slide", "Sounds/Menu/menu_level_pop", "Sounds/Menu/menu_level_locked",
        "Sounds/Menu/menu_star_1", "Sounds/Menu/menu_star_2", "Sounds/Menu/menu_star_3",
        "Sounds/Menu/menu_theme_spin", "Sounds/Menu/menu_theme_stop", "Sounds/Menu/menu_buy",
        "Sounds/Menu/menu_badge", "Sounds/Menu/menu_curtain", "Sounds/Menu/menu_whoosh",
        "Sounds/Menu/menu_intro",
    };

    public static readonly string[] LevelPaths =
    {
        "Sounds/Level/level_music", "Sounds/Level/grocery_pick", "Sounds/Level/grocery_drop",
        "Sounds/Level/grocery_bagged", "Sounds/Level/grocery_lost", "Sounds/Level/grocery_crush",
        "Sounds/Level/grocery_crack", "Sounds/Level/bag_full", "Sounds/Level/bag_depart",
        "Sounds/Level/belt_start", "Sounds/Level/belt_stop", "Sounds/Level/countdown_tick",
        "Sounds/Level/countdown_end", "Sounds/Level/powerup_pick", "Sounds/Level/powerup_use",
        "Sounds/Level/score_count", "Sounds/Level/score_big", "Sounds/Level/star_1",
        "Sounds/Level/star_2", "Sounds/Level/star_3",
    };

    public static readonly string[] ModeAPaths = { "Sounds/Modes/mode_a_music", "Sounds/Modes/mode_a_event" };
    public static readonly string[] ModeBPaths = { "Sounds/Modes/mode_b_music" };
    public static readonly string[] ModeCPaths = { "Sounds/Modes/mode_c_music" };

    static ResourceHandle[] s_Handles;

    public static ResourceHandle Permanent { get { return Handle(0); } }
    public static ResourceHandle Menu { get { return Handle(1); } }
    public static ResourceHandle Level { get { return Handle(2); } }
    public static ResourceHandle ModeA { get { return Handle(3); } }
    public static ResourceHandle ModeB { get { return Handle(4); } }
    public static ResourceHandle ModeC { get { return Handle(5); } }
    public static ResourceHandle[] Handles { get { if (s_Handles == null) Init(); return s_Handles; } }

    static ResourceHandle Handle(int index) { return Handles[index]; }

    public static void Init()
    {
        s_Handles = new ResourceHandle[]
        {
            new ResourceHandle(ResourceHandle.Permanent, InterfacePaths),
            new ResourceHandle(ResourceHandle.SceneBound, MenuPaths),
            new ResourceHandle(ResourceHandle.SceneBound, LevelPaths),
            new ResourceHandle(ResourceHandle.SceneBound, ModeAPaths),
            new ResourceHandle(ResourceHandle.SceneBound, ModeBPaths),
            new ResourceHandle(ResourceHandle.SceneBound, ModeCPaths),
        };
    }

    public static void Load(ResourceHandle[] handles)
    {
        UnloadSceneHandles();
        if (handles == null)
            return;
        foreach (ResourceHandle handle in handles)
            if (handle != null)
                handle.LoadAll();
    }

    public static void UnloadSceneHandles()
    {
        UnloadHandles(false);
    }

    public static void UnloadHandles(bool includePermanent)
    {
        foreach (ResourceHandle handle in Handles)
            if (handle.kind != ResourceHandle.Permanent || includePermanent)
                handle.Unload();
    }
}
