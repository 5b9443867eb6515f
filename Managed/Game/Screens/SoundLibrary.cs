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
    // The groups' paths (GameNames), in group order.
    public static readonly string[] InterfacePaths =
    {
        GameNames.UiClickSoundPath,
        GameNames.UiBackSoundPath,
        GameNames.UiPopupOpenSoundPath,
        GameNames.UiPopupCloseSoundPath,
        GameNames.UiCoinSoundPath,
        GameNames.UiErrorSoundPath,
        GameNames.UiUnlockSoundPath,
    };

    public static readonly string[] MenuPaths =
    {
        GameNames.MenuMusicSoundPath,
        GameNames.MenuDoorsOpenSoundPath,
        GameNames.MenuDoorsCloseSoundPath,
        GameNames.MenuPackSlideSoundPath,
        GameNames.MenuLevelPopSoundPath,
        GameNames.MenuLevelLockedSoundPath,
        GameNames.MenuStar1SoundPath,
        GameNames.MenuStar2SoundPath,
        GameNames.MenuStar3SoundPath,
        GameNames.MenuThemeSpinSoundPath,
        GameNames.MenuThemeStopSoundPath,
        GameNames.MenuBuySoundPath,
        GameNames.MenuBadgeSoundPath,
        GameNames.MenuCurtainSoundPath,
        GameNames.MenuWhooshSoundPath,
        GameNames.MenuIntroSoundPath,
        GameNames.MenuCurtainTexturePath,
    };

    public static readonly string[] LevelPaths =
    {
        GameNames.LevelMusicSoundPath,
        GameNames.GroceryPickSoundPath,
        GameNames.GroceryDropSoundPath,
        GameNames.GroceryBaggedSoundPath,
        GameNames.GroceryLostSoundPath,
        GameNames.GroceryCrushSoundPath,
        GameNames.GroceryCrackSoundPath,
        GameNames.BagFullSoundPath,
        GameNames.BagDepartSoundPath,
        GameNames.BeltStartSoundPath,
        GameNames.BeltStopSoundPath,
        GameNames.CountdownTickSoundPath,
        GameNames.CountdownEndSoundPath,
        GameNames.PowerupPickSoundPath,
        GameNames.PowerupUseSoundPath,
        GameNames.ScoreCountSoundPath,
        GameNames.ScoreBigSoundPath,
        GameNames.Star1SoundPath,
        GameNames.Star2SoundPath,
        GameNames.Star3SoundPath,
    };

    public static readonly string[] ModeAPaths =
    {
        GameNames.ModeAMusicSoundPath,
        GameNames.ModeAEventSoundPath,
    };

    public static readonly string[] ModeBPaths =
    {
        GameNames.ModeBMusicSoundPath,
    };

    public static readonly string[] ModeCPaths =
    {
        GameNames.ModeCMusicSoundPath,
    };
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
