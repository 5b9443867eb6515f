using System;
using System.Collections;
using OrvelEngine;

// The one object the game application is reached from. The first accessor call builds the root
// and its services, each a component on a child of the root; the root and the scene anchor
// survive scene loads. Accessors cost one engine-object null test, so per-frame code may call
// them freely. Main thread only.
public class GameRoot : MonoBehaviour
{
    static GameRoot instance;
    static GameFlow gameFlow;
    static GameConfig gameConfig;
    static SoundManager soundManager;
    static UIManager uiManager;
    static ScreenController screenController;
    static DragController dragController;
    static LevelManager levelManager;
    static InterstitialAds interstitialAds;
    static VanturaTracker vanturaTracker;
    static PlayerIOSession onlineClient;
    public static bool quitRequested;
    static GameObject sceneAnchor;
    static Action resumeAction;
    static bool quitCalled;
    static bool applicationQuitting;

    public static GameRoot Instance { get { return instance; } }

    public static GameFlow get_GameFlow()
    {
        if (gameFlow == null)
            CreateRoot();
        return gameFlow;
    }

    public static GameConfig get_GameConfig()
    {
        if (gameConfig == null)
            CreateRoot();
        return gameConfig;
    }

    public static UIManager get_UIManager()
    {
        if (uiManager == null)
            CreateRoot();
        return uiManager;
    }

    // Screens, fades and world texts.
    public static ScreenController get_ScreenController()
    {
        if (screenController == null)
            CreateRoot();
        return screenController;
    }

    public static VanturaTracker get_VanturaTracker()
    {
        if (vanturaTracker == null)
            CreateRoot();
        return vanturaTracker;
    }

    public static SoundManager get_SoundManager()
    {
        if (soundManager == null)
            CreateRoot();
        return soundManager;
    }

    public static DragController get_DragController()
    {
        // Optional services stay null in builds or scenes without them: only a missing root
        // is made.
        if (instance == null)
            CreateRoot();
        return dragController;
    }

    // The level's themes and group search; null when the library has no level-manager prefab
    // (then only a missing root is made, as for the other optional services: the bag grid asks
    // on every evaluation).
    public static LevelManager get_LevelManager()
    {
        if (instance == null)
            CreateRoot();
        return levelManager;
    }

    // The back end's client component.
    public static PlayerIOSession get_OnlineClient()
    {
        if (instance == null)
            CreateRoot();
        return onlineClient;
    }

    // The interstitial ad service; null in builds of another ad flavour.
    public static InterstitialAds get_InterstitialAds()
    {
        if (instance == null)
            CreateRoot();
        return interstitialAds;
    }

    public static GameObject get_SceneAnchor()
    {
        return sceneAnchor;
    }

    // The active game mode, or null outside a level (or while no root can be built).
    public static GameModeBase CurrentMode()
    {
        GameFlow flow = get_GameFlow();
        return flow != null ? flow.gameMode : null;
    }

    public static void CreateRoot()
    {
        if (applicationQuitting)
            return;
        GameObject root = new GameObject(GameNames.RootObject);
        GameRoot added = root.AddComponent<GameRoot>();
        if (added != null)
            added.AddServices();
    }

    void Awake()
    {
        AddServices();
    }

    GameObject MakeChild(string childName)
    {
        GameObject child = new GameObject(childName);
        child.transform.parent = transform;
        return child;
    }

    // A library prefab's instance under the root, named; null when the prefab is missing or its
    // instance is not a game object.
    GameObject InstantiateChild(GameObject prefab, string childName)
    {
        GameObject made = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (made == null)
            return null;
        made.name = childName;
        made.transform.parent = transform;
        return made;
    }

    public void AddServices()
    {
        if (instance == this)
            return;
        if (instance != null)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;

        // The text table's configuration and language list first; the language is chosen once
        // the configuration document exists, further down.
        TextConfigLoader.Load();
        Tracking.Init();
        SoundLibrary.Init();
        SoundLibrary.Permanent.LoadAll();

        GameResources resources = gameObject.AddComponent<GameResources>();
        resources.Init();
        PrefabLibrary library = GameResources.get_Prefabs();

        soundManager = MakeChild(GameNames.SoundObject).AddComponent<SoundManager>();

        sceneAnchor = GameUtil.FindWithTag(GameNames.SceneAnchorTag);
        if (sceneAnchor == null && library != null && library.sceneAnchorPrefab != null)
            sceneAnchor = Instantiate(library.sceneAnchorPrefab) as GameObject;

        GameObject input = InstantiateChild(library != null ? library.guiInputPrefab : null, GameNames.GuiInputObject);
        if (input != null)
            uiManager = input.GetComponent<UIManager>();
        GameObject screens = InstantiateChild(library != null ? library.screensPrefab : null, GameNames.ScreensObject);
        if (screens != null)
            screenController = screens.GetComponent<ScreenController>();

        GameObject dragging = InstantiateChild(library != null ? library.draggingPrefab : null, GameNames.DraggingObject);
        if (dragging != null)
            dragController = dragging.GetComponent<DragController>();
        if (dragController == null)
            Debug.LogError("The prefab library's dragging prefab is missing or has no drag controller; touches move no grocery");

        GameObject levels = InstantiateChild(library != null ? library.levelManagerPrefab : null, GameNames.LevelManagerObject);
        if (levels != null)
            levelManager = levels.GetComponent<LevelManager>();

        gameFlow = MakeChild(GameNames.FlowObject).AddComponent<GameFlow>();
        onlineClient = MakeChild(GameNames.OnlineClientObject).AddComponent<PlayerIOSession>();
        MakeChild(GameNames.PushObject).AddComponent<PushRegistration>();

        gameConfig = new GameConfig(GameConfig.DocumentName);
        if (gameConfig.GetLaunchCount() == 0)
            gameConfig.StampFirstLaunchTime();
        // The once-per-player prompt decision is taken while the configuration still holds the
        // sessions recorded before this launch.
        SessionCounters.Init();

        if (BuildInfo.adFlavour == 2)
            interstitialAds = MakeChild(GameNames.InterstitialObject).AddComponent<InterstitialAds>();

        if (sceneAnchor != null)
            DontDestroyOnLoad(sceneAnchor);
        DontDestroyOnLoad(gameObject);

        if (BuildInfo.onlineFeatures == 1)
            FacebookControl.Init();
        GameCenterControl.Init();
        GameCenterReporter.Init();

        TextTable.Init(gameConfig);
        if (BuildInfo.onlineFeatures == 1)
            PlayerData.Load();
        InstantiateChild(library != null ? library.startupPrefab : null, GameNames.StartupObject);
        vanturaTracker = MakeChild(GameNames.TrackerObject).AddComponent<VanturaTracker>();
    }

    // Banner builds set their banner up; variant 3 keeps room for one in every build.
    void Start()
    {
        if (BuildInfo.AdMode == 1)
            BannerAds.Init();
        if (BuildInfo.Variant == 3)
            BannerAds.bannerHeight = 2.2f;
    }

    void Update()
    {
        if (quitRequested)
            Application.Quit();
        else
            ScreenOrientationHelper.Update();
        CoinShop.Update();
        Tracking.SendNextQueued();
        BannerAds.Tick();
    }

    void OnLevelWasLoaded(int level)
    {
        if (instance != this)
            return;
        GameObject[] anchors = FindAnchors();
        for (int i = anchors.Length - 1; i >= 0; --i)
            if (anchors[i] != sceneAnchor)
                Destroy(anchors[i]);
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (sceneAnchor != null && prefabs != null && prefabs.sceneAnchorPrefab != null)
            sceneAnchor.transform.position = prefabs.sceneAnchorPrefab.transform.position;
        CrushCountdown.ResumeAll();
        SaveProgress();
    }

    // The configuration, then the player data.
    static void SaveProgress()
    {
        if (gameConfig != null)
            gameConfig.Save();
        PlayerData.Flush();
    }

    static GameObject[] FindAnchors()
    {
        try
        {
            return GameObject.FindGameObjectsWithTag(GameNames.SceneAnchorTag);
        }
        catch (OrvelException e)
        {
            Debug.LogError(e.Message);
            return new GameObject[0];
        }
    }

    // Every quit path ends here: from now on the accessors build nothing (a script asking for a
    // service while the scene is torn down would otherwise build a new root), the session is
    // summed up and the services shut down. The progress is saved here unless Quit saved it.
    void OnApplicationQuit()
    {
        applicationQuitting = true;
        if (!quitCalled)
            PlayerData.Flush();
        Tracking.OnQuit();
        BannerAds.Suspend();
        GameCenterReporter.Shutdown();
        FacebookControl.Shutdown();
        GameCenterControl.Shutdown();
        if (!quitCalled && gameConfig != null)
            gameConfig.Save();
    }

    // The progress is saved here, before the engine is asked to quit; the quit message that
    // follows saves nothing more, so every quit path saves the configuration and the player
    // data once.
    public static void Quit()
    {
        quitCalled = true;
        SaveProgress();
        Application.Quit();
    }

    public static void SetResumeAction(Action action)
    {
        resumeAction = action;
    }

    void OnApplicationPause(bool pausedNow)
    {
        if (pausedNow)
        {
            Tracking.OnPause();
            ExternalLinks.MarkPaused();
            PlayerData.Flush();
            if (BuildInfo.Target == 0)
                SessionCounters.ResetLevels();
            if (gameConfig != null)
                gameConfig.Save();
            return;
        }
        Tracking.OnResume();
        BannerAds.OnResume();
        FacebookControl.OnPause();
        PlayerData.OnResume();
        if (resumeAction != null)
        {
            Action action = resumeAction;
            resumeAction = null;
            action();
        }
    }

    public static void StartCoroutineFor(float delay, Action action)
    {
        GameRoot root = instance;
        if (root == null)
        {
            CreateRoot();
            root = instance;
        }
        if (root != null)
            root.StartCoroutine(DelayedCall(delay, action));
    }

    static IEnumerator DelayedCall(float delay, Action action)
    {
        yield return new WaitForSeconds(delay);
        action();
    }
}
