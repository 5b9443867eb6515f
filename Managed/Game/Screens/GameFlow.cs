using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

public enum GameState
{
    None = 0,
    MainMenu = 1,
    LevelSelect = 2,
    PackSelect = 3,
    Playing = 4,
    Settings = 5,
    Achievements = 6,
}

public delegate void GameStateCallback(GameState previous);

// A top-level screen of the game flow: the state it shows and its entering and leaving
// animations, which the flow waits for when it changes state.
public abstract class FlowScreen : MonoBehaviour
{
    public abstract GameState ShownState { get; }
    public abstract IEnumerator Enter(GameState previous);
    public abstract IEnumerator Leave(GameState next);
}

// The game-flow service: the current top-level state, pause through the time scale (event 21),
// the game mode of the level being played and the tap gate. A state change records the previous
// state, ends any pause and announces the change (event 22). One instance, on a child of the game
// root; main thread only.
public class GameFlow : MonoBehaviour
{
    public GameModeBase gameMode;
    public LevelPack currentPack;
    public LevelPack[] packs;
    public LevelPack bonusPack;
    public GameStateCallback onStateEntered;
    public GameState previousState;
    public GameState state;
    public bool restartRequested;
    public bool paused;
    public bool inputEnabled;
    public float musicFadeTime = 0.3f;
    public float fadeOutTime = 0.3f;
    public float fadeInTime = 0.3f;

    public const string MenuSceneName = "Menu";
    public const string StartSceneName = "Start";
    public const string AchievementsSceneName = "Achievements";
    public const string FirstStartMusic = "menu_first";
    public const string MenuMusic = "menu";
    public const string MenuIntroClip = GameNames.MenuIntroSound;
    public const string MenuTrack = GameNames.MenuMusicSound;
    // The resource name of the catalogue prefab.
    public static string CataloguePath = GameNames.CataloguePath;
    public static readonly Color Black = new Color(0f, 0f, 0f, 1f);

    // The scene loading and the loaded scene's name; the engine's unless replaced.
    public Func<string, IEnumerator> sceneLoader;
    public Func<string> sceneName;
    // The advert break of a scene change; the banner controller's unless replaced.
    public Func<IEnumerator> sceneBreak;

    // The button gate of screens and popups.
    public static bool ButtonsEnabled
    {
        get { GameFlow flow = GameRoot.get_GameFlow(); return flow != null && flow.inputEnabled; }
        set { GameFlow flow = GameRoot.get_GameFlow(); if (flow != null) flow.inputEnabled = value; }
    }

    string LoadedScene() { return sceneName != null ? sceneName() : Application.loadedLevelName; }

    IEnumerator LoadScene(string name)
    {
        if (sceneLoader != null)
            return sceneLoader(name);
        return LoadSceneAsync(name);
    }

    IEnumerator SceneBreak() { return sceneBreak != null ? sceneBreak() : BannerAds.RefreshRoutine(); }

    static IEnumerator LoadSceneAsync(string name)
    {
        AsyncOperation load = Application.LoadLevelAsync(name);
        while (load != null && !load.isDone)
            yield return null;
    }

    // Set while the flow, started in the start scene, waits for the first scene loaded after it.
    bool waitingForFirstScene;

    void Start()
    {
        if (packs == null)
            LoadProgress();
        string loaded = LoadedScene();
        // Built while the start scene shows, the flow takes up the first scene that replaces it
        // as though it had started there, unless a state has been entered already.
        if (loaded == StartSceneName)
            waitingForFirstScene = state == GameState.None;
        else
            EnterLoadedScene(loaded);
    }

    void OnLevelWasLoaded(int level)
    {
        if (!waitingForFirstScene)
            return;
        string loaded = LoadedScene();
        if (loaded == StartSceneName)
            return;
        waitingForFirstScene = false;
        EnterLoadedScene(loaded);
    }

    void EnterLoadedScene(string loaded)
    {
        if (loaded == MenuSceneName)
            SetState(GameState.MainMenu);
        // Without a loaded scene there is no level to play.
        else if (loaded != StartSceneName && !string.IsNullOrEmpty(loaded))
            SetState(GameState.Playing);
    }

    public void SetState(GameState next)
    {
        ChangeState(next, false);
    }

    public void ChangeState(GameState next, bool forceReload)
    {
        waitingForFirstScene = false;
        inputEnabled = false;
        previousState = state;
        state = next;
        Resume();
        EventDispatcher.Raise(new EventBase((int)GameEventKind.GameStateChanged, next));
        IEnumerator routine = StateRoutine(next, previousState, forceReload);
        if (routine != null)
            StartCoroutine(routine);
    }

    IEnumerator StateRoutine(GameState next, GameState previous, bool forceReload)
    {
        switch (next)
        {
            case GameState.MainMenu: return EnterMainMenu(previous, forceReload);
            case GameState.LevelSelect: return EnterLevelSelect(previous, forceReload);
            case GameState.PackSelect: return EnterPackSelect(previous, forceReload);
            case GameState.Playing: return EnterPlaying(previous);
            case GameState.Settings: return EnterSettings(previous, forceReload);
            case GameState.Achievements: return EnterAchievements(previous);
            default: return null;
        }
    }

    // The first loaded screen of the state, or null.
    public static FlowScreen FindScreen(GameState shown)
    {
        foreach (Object found in FindObjectsOfType(typeof(FlowScreen)))
        {
            FlowScreen screen = found as FlowScreen;
            if (screen != null && screen.ShownState == shown)
                return screen;
        }
        return null;
    }

    // Waits for a screen's leaving animation when the screen is there.
    IEnumerator LeaveIfPresent(GameState shown, GameState next)
    {
        FlowScreen screen = FindScreen(shown);
        if (screen != null)
            yield return StartCoroutine(screen.Leave(next));
    }

    IEnumerator EnterScreen(GameState shown, GameState previous)
    {
        FlowScreen screen = FindScreen(shown);
        if (screen == null)
        {
            Debug.LogError("Game flow: the scene has no screen for " + shown + "; the state shows nothing");
            yield break;
        }
        yield return StartCoroutine(screen.Enter(previous));
    }

    static ScreenController Screens() { return GameRoot.get_ScreenController(); }

    IEnumerator FadeToBlack()
    {
        ScreenController screens = Screens();
        if (screens == null)
            yield break;
        yield return StartCoroutine(screens.FadeSceneTo(fadeOutTime, Black));
        screens.SetSceneColour(Black);
    }

    void StopMusic()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopMusic(musicFadeTime);
    }

    static void PlayMenuMusic(float fade)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PlayMusic(MenuMusic, null, Tracks(SoundLibrary.Menu.Get(MenuTrack) as AudioClip), true, fade, true);
    }

    static AudioClip[] Tracks(AudioClip track) { return track != null ? new AudioClip[] { track } : new AudioClip[0]; }

    bool NeedsMenuScene(bool forceReload) { return forceReload || LoadedScene() != MenuSceneName; }

    // The loader refuses a scene file it cannot read (its error is logged) and keeps the scene that
    // was loaded: the flow then goes back to the state it came from, over that scene, instead of
    // showing a state whose screen is not there.
    bool ReturnIfRefused(string requested, GameState previous)
    {
        if (LoadedScene() == requested)
            return false;
        Debug.LogWarning("Game flow: the scene \"" + requested + "\" was not loaded; back to " + previous);
        PopupQueue.HideOverlay();
        ScreenController screens = Screens();
        if (screens != null)
            StartCoroutine(screens.RevealScene(fadeInTime));
        ChangeState(previous, false);
        return true;
    }

    public IEnumerator LoadMenuScene(GameState previous)
    {
        if (previous != GameState.Achievements)
            StopMusic();
        restartRequested = false;
        PopupQueue.ShowOverlay(null);
        yield return StartCoroutine(FadeToBlack());
        if (LoadedScene() != StartSceneName)
            yield return StartCoroutine(SceneBreak());
        SoundLibrary.Load(new ResourceHandle[] { SoundLibrary.Menu });
        yield return null;
        yield return StartCoroutine(LoadScene(MenuSceneName));
        if (ReturnIfRefused(MenuSceneName, previous))
            yield break;
        PopupQueue.HideOverlay();
        ScreenController screens = Screens();
        if (screens != null)
            StartCoroutine(screens.RevealScene(fadeInTime));
        // At the first start the intro music of the main menu is playing: a cross-fade here would
        // end it.
        if (previous != GameState.Achievements && previous != GameState.None)
            PlayMenuMusic(2f);
    }

    public IEnumerator EnterMainMenu(GameState previous, bool forceReload)
    {
        if (previous == GameState.Achievements)
            yield return StartCoroutine(LeaveIfPresent(GameState.Achievements, GameState.MainMenu));
        if (NeedsMenuScene(forceReload))
        {
            yield return StartCoroutine(LoadMenuScene(previous));
            if (LoadedScene() != MenuSceneName)
                yield break;
        }
        if (previous == GameState.LevelSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.LevelSelect, GameState.MainMenu));
        if (previous == GameState.None)
        {
            ResourceHandle menu = SoundLibrary.Menu;
            menu.LoadAll();
            SoundManager sounds = GameRoot.get_SoundManager();
            if (sounds != null)
                sounds.PlayMusic(FirstStartMusic, menu.Get(MenuIntroClip) as AudioClip,
                    Tracks(menu.Get(MenuTrack) as AudioClip), true, 0f, false);
        }
        yield return StartCoroutine(EnterScreen(GameState.MainMenu, previous));
        FinishStateChange(previous);
    }

    public IEnumerator EnterLevelSelect(GameState previous, bool forceReload)
    {
        if (previous == GameState.MainMenu)
            yield return StartCoroutine(LeaveIfPresent(GameState.MainMenu, GameState.LevelSelect));
        else if (previous == GameState.PackSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.PackSelect, GameState.LevelSelect));
        if (NeedsMenuScene(forceReload))
        {
            yield return StartCoroutine(LoadMenuScene(previous));
            if (LoadedScene() != MenuSceneName)
                yield break;
        }
        yield return StartCoroutine(EnterScreen(GameState.LevelSelect, previous));
        FinishStateChange(previous);
    }

    public IEnumerator EnterPackSelect(GameState previous, bool forceReload)
    {
        if (previous == GameState.LevelSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.LevelSelect, GameState.PackSelect));
        else if (previous == GameState.PackSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.PackSelect, GameState.PackSelect));
        if (NeedsMenuScene(forceReload))
        {
            yield return StartCoroutine(LoadMenuScene(previous));
            if (LoadedScene() != MenuSceneName)
                yield break;
        }
        if (previous == GameState.Playing)
            PlayMenuMusic(1f);
        yield return StartCoroutine(EnterScreen(GameState.PackSelect, previous));
        FinishStateChange(previous);
    }

    public IEnumerator EnterSettings(GameState previous, bool forceReload)
    {
        if (previous == GameState.MainMenu)
            yield return StartCoroutine(LeaveIfPresent(GameState.MainMenu, GameState.Settings));
        if (NeedsMenuScene(forceReload))
        {
            yield return StartCoroutine(LoadMenuScene(previous));
            if (LoadedScene() != MenuSceneName)
                yield break;
        }
        yield return StartCoroutine(EnterScreen(GameState.Settings, previous));
        FinishStateChange(previous);
    }

    public IEnumerator EnterAchievements(GameState previous)
    {
        PopupQueue.ShowOverlay(null);
        yield return StartCoroutine(FadeToBlack());
        if (previous == GameState.MainMenu)
            yield return StartCoroutine(LeaveIfPresent(GameState.MainMenu, GameState.Achievements));
        yield return StartCoroutine(LoadScene(AchievementsSceneName));
        if (ReturnIfRefused(AchievementsSceneName, previous))
            yield break;
        PopupQueue.HideOverlay();
        ScreenController screens = Screens();
        if (screens != null)
            StartCoroutine(screens.RevealScene(fadeInTime));
        yield return StartCoroutine(EnterScreen(GameState.Achievements, previous));
        FinishStateChange(previous);
    }

    public IEnumerator EnterPlaying(GameState previous)
    {
        if (previous != GameState.None && previous != GameState.Playing)
            StopMusic();
        string loaded = LoadedScene();
        string chosen = "";
        bool packHasLevels = currentPack != null && currentPack.levels != null;
        if (previous != GameState.None)
        {
            if (packHasLevels)
            {
                if (currentPack.levels.Count == 1)
                    currentPack.currentLevel = 0;
                LevelInfo level = currentPack.GetCurrentLevel();
                if (level != null)
                    chosen = level.sceneName;
                else
                {
                    Debug.LogError("Game flow: the pack \"" + currentPack.packName + "\" has no level " + currentPack.currentLevel
                        + "; the loaded scene is played again");
                    chosen = loaded;
                }
            }
            else
                chosen = loaded;
        }
        bool singleLevel = packHasLevels && currentPack.levels.Count == 1;
        if (loaded != chosen || singleLevel)
        {
            yield return StartCoroutine(SceneBreak());
            // A break that showed its own scene leaves the level's scene to be loaded again.
            if (chosen == "" && LoadedScene() != loaded)
                chosen = loaded;
        }
        PopupQueue.ShowOverlay(null);
        yield return StartCoroutine(FadeToBlack());
        if (previous == GameState.PackSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.PackSelect, GameState.Playing));
        else if (previous == GameState.LevelSelect)
            yield return StartCoroutine(LeaveIfPresent(GameState.LevelSelect, GameState.Playing));
        if (chosen != "")
        {
            yield return StartCoroutine(LoadScene(chosen));
            if (ReturnIfRefused(chosen, previous))
                yield break;
        }
        yield return null;
        PopupQueue.HideOverlay();
        ScreenController screens = Screens();
        if (screens != null)
            yield return StartCoroutine(screens.RevealScene(fadeInTime));
        FinishStateChange(previous);
    }

    public void PlayLevel(int index)
    {
        if (currentPack != null)
            currentPack.currentLevel = index;
        SetState(GameState.Playing);
    }

    public void RestartLevel()
    {
        restartRequested = true;
        SetState(GameState.Playing);
    }

    public void Pause()
    {
        Time.timeScale = 0;
        paused = true;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, true));
    }

    public void Resume()
    {
        Time.timeScale = 1;
        paused = false;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, false));
    }

    public void EndGameMode()
    {
        if (gameMode != null)
            Destroy(gameMode.gameObject);
        gameMode = null;
    }

    public bool InputEnabled
    {
        get { return inputEnabled; }
        set { inputEnabled = value; }
    }

    public void FinishStateChange(GameState previous)
    {
        if (onStateEntered != null)
        {
            GameStateCallback callback = onStateEntered;
            onStateEntered = null;
            callback(previous);
        }
    }

    // The level of the loaded scene; makes its pack the current one. A scene that no pack names
    // plays as the only level of a pack of its own.
    public LevelInfo GetCurrentLevel()
    {
        if (currentPack != null)
            return currentPack.GetCurrentLevel();
        // A catalogue that could not be read is empty, not missing, and is not read again here.
        if (packs == null)
            LoadProgress();
        string scene = LoadedScene();
        LevelInfo found = FindLevelOfScene(packs, scene);
        if (found == null && BuildInfo.bonusPackEnabled == 1 && bonusPack != null)
            found = FindLevelOfScene(new LevelPack[] { bonusPack }, scene);
        if (found != null)
            return found;
        currentPack = new LevelPack();
        LevelInfo level = new LevelInfo();
        level.pack = currentPack;
        currentPack.levels.Add(level);
        // Its index is set too, so that the next call finds the same level.
        currentPack.currentLevel = 0;
        return level;
    }

    // Builds the catalogue from its prefab and runs the unlock passes; the first pack they open is
    // announced. A rebuilt catalogue takes the current pack along, by its number.
    public void LoadProgress()
    {
        GameObject prefab = Resources.Load(CataloguePath, typeof(GameObject)) as GameObject;
        LevelCatalogue catalogue = prefab != null ? prefab.GetComponent<LevelCatalogue>() : null;
        List<LevelPack> built = new List<LevelPack>();
        if (catalogue == null)
            Debug.LogError("Game flow: " + (prefab == null ? "no level catalogue at " : "no catalogue component in ") + CataloguePath
                + "; the game has no packs");
        else
        {
            foreach (PackDefinition definition in catalogue.definitions)
                if (definition != null && definition.buildLevel >= BuildInfo.ContentLevel)
                    built.Add(definition.Build());
            if (BuildInfo.bonusPackEnabled == 1)
                bonusPack = catalogue.bonus != null ? new LevelPack(catalogue.bonus.description) : null;
        }
        packs = built.ToArray();
        RebindCurrentPack();
        GameConfig config = GameRoot.get_GameConfig();
        int stars = config != null ? config.GetTotalStars() : 0;
        int score = config != null ? config.GetTotalBonus() : 0;
        List<LevelPack> opened = UnlockPacks(stars, score);
        UnlockLevels(stars, score);
        if (opened.Count == 0)
            return;
        LevelPack first = opened[0];
        Popups.ShowPackUnlocked(first, first.starsRequired > 0 ? 1 : first.bonusRequired > 0 ? 2 : 0);
    }

    void RebindCurrentPack()
    {
        if (currentPack == null)
            return;
        LevelPack same = FindPack(currentPack.packNumber);
        if (same == null || same == currentPack)
            return;
        same.currentLevel = currentPack.currentLevel;
        currentPack = same;
    }

    LevelInfo FindLevelOfScene(LevelPack[] searched, string scene)
    {
        if (searched == null)
            return null;
        foreach (LevelPack pack in searched)
        {
            for (int i = 0; i < pack.levels.Count; ++i)
            {
                if (pack.levels[i].sceneName != scene)
                    continue;
                currentPack = pack;
                pack.currentLevel = i;
                return pack.levels[i];
            }
        }
        return null;
    }

    public LevelPack FindPack(int id)
    {
        if (packs != null)
            foreach (LevelPack pack in packs)
                if (pack.packNumber == id)
                    return pack;
        return bonusPack != null && bonusPack.packNumber == id ? bonusPack : null;
    }

    // Opens every locked pack whose bonus or star threshold the totals reach.
    public List<LevelPack> UnlockPacks(int stars, int score)
    {
        List<LevelPack> opened = new List<LevelPack>();
        if (packs == null)
            return opened;
        foreach (LevelPack pack in packs)
        {
            if (pack.IsUnlocked() || !pack.OpensPackAt(stars, score))
                continue;
            pack.SetUnlocked(true);
            opened.Add(pack);
        }
        foreach (LevelPack pack in opened)
            Tracking.LogPackUnlocked(pack.packName);
        return opened;
    }

    public List<LevelInfo> UnlockLevels(int stars, int score)
    {
        List<LevelInfo> opened = new List<LevelInfo>();
        if (packs == null)
            return opened;
        foreach (LevelPack pack in packs)
        {
            foreach (LevelInfo level in pack.levels)
            {
                if (level.IsUnlocked() || !LevelPack.OpensLevelAt(level, stars, score))
                    continue;
                level.SetUnlocked(true);
                opened.Add(level);
            }
        }
        return opened;
    }
}
