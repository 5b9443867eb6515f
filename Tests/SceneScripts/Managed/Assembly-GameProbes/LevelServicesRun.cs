using OrvelEngine;

// Brings the game root up with an analytics key and a one-level pack as the game's flow would
// hold it, opens the main menu (a visit and its progress state), and after the launch ad's time
// loads the next level, whose game mode starts the pack's level. Lives across that load.
public class LevelServicesRun : MonoBehaviour
{
    public const string Key = "PLAYERRUNKEY01234567";
    public const float LevelAfterSeconds = 2.0f;

    float waited;
    bool loaded;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        Tracking.releaseKey = Key;
        Tracking.developmentKey = Key;
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = new LevelPack { packNumber = 1, packName = "Corner Shop" };
        pack.levels.Add(new LevelInfo { pack = pack, bestScore = 120, stars = 1 });
        pack.currentLevel = 0;
        flow.packs = new[] { pack };
        flow.currentPack = pack;
    }

    void Start()
    {
        GameRoot.get_GameConfig().CountMenuVisit();
        Tracking.LogProgress(3);
    }

    void Update()
    {
        if (loaded)
            return;
        waited += Time.deltaTime;
        if (waited < LevelAfterSeconds)
            return;
        loaded = true;
        Debug.Log("services run: loading the level");
        Application.LoadLevel(1);
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("services run: level " + level + " loaded; state " + Tracking.progressState + ", level index " + Tracking.levelIndex);
    }
}
