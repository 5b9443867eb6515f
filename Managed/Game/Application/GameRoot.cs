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
    static SoundManager soundManager;
    static DragController dragController;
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

    public static SoundManager get_SoundManager()
    {
        if (soundManager == null)
            CreateRoot();
        return soundManager;
    }

    public static DragController get_DragController()
    {
        if (dragController == null)
            CreateRoot();
        return dragController;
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

        GameResources resources = gameObject.AddComponent<GameResources>();
        resources.Init();

        soundManager = MakeChild(GameNames.SoundObject).AddComponent<SoundManager>();

        sceneAnchor = GameUtil.FindWithTag(GameNames.SceneAnchorTag);
        if (sceneAnchor == null)
        {
            PrefabLibrary prefabs = GameResources.get_Prefabs();
            if (prefabs != null && prefabs.sceneAnchorPrefab != null)
                sceneAnchor = Instantiate(prefabs.sceneAnchorPrefab) as GameObject;
        }

        PrefabLibrary library = GameResources.get_Prefabs();
        GameObject dragging = library != null && library.draggingPrefab != null
            ? Instantiate(library.draggingPrefab) as GameObject : null;
        if (dragging != null)
        {
            dragging.name = GameNames.DraggingObject;
            dragging.transform.parent = transform;
            dragController = dragging.GetComponent<DragController>();
        }
        if (dragController == null)
            Debug.LogError("The prefab library's dragging prefab is missing or has no drag controller; touches move no grocery");

        gameFlow = MakeChild(GameNames.FlowObject).AddComponent<GameFlow>();

        if (sceneAnchor != null)
            DontDestroyOnLoad(sceneAnchor);
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        if (quitRequested)
            Application.Quit();
    }

    void OnApplicationQuit()
    {
        if (quitCalled)
            return;
        applicationQuitting = true;
    }

    public static void Quit()
    {
        quitCalled = true;
        Application.Quit();
    }

    public static void SetResumeAction(Action action)
    {
        resumeAction = action;
    }

    void OnApplicationPause(bool pausedNow)
    {
        if (!pausedNow && resumeAction != null)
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
