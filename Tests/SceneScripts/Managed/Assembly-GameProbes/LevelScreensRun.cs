using System.Globalization;
using OrvelEngine;

// Plays the bundle's level through its screens as a player would go through them: on the start
// level it makes a pack of two levels (both the bundle's aisle) the current one and plays its
// first; in the aisle it taps the intro's play, scores 25 points, ends the bag, waits for the
// results, logs them and taps next; the second level's intro ends the run. With `loseByTime` it
// lets the aisle's time limit run out instead, retries from the results (the level starts again
// without its intro), pauses and goes back to the level grid. Every step is logged with a
// "level run: " line. Lives across the loads; the copy a later load of its level brings goes.
public class LevelScreensRun : MonoBehaviour
{
    public const string Prefix = "level run: ";
    public string aisleScene = "Aisle";
    public bool loseByTime;
    // The start level is the menu scene: the flow enters the main menu, from where a level loads.

    int stage;
    float waited;
    int levelsSeen;
    GameModeBase lost;
    static LevelScreensRun s_Running;

    static void Log(string text) { Debug.Log(Prefix + text); }

    void Awake()
    {
        if (s_Running != null)
        {
            Destroy(gameObject);
            return;
        }
        s_Running = this;
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        if (s_Running != this)
            return;
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = new LevelPack { packNumber = 1, packName = "Corner Shop" };
        for (int i = 0; i < 2; ++i)
            pack.levels.Add(new LevelInfo { pack = pack, sceneName = aisleScene });
        pack.levels[0].SetUnlocked(true);
        pack.currentLevel = 0;
        flow.packs = new[] { pack };
        flow.currentPack = pack;
        Popups.ratingPrompt = null;
    }

    static string Flags(bool[] flags)
    {
        string text = "";
        foreach (bool f in flags)
            text += f ? "1" : "0";
        return text;
    }

    void Update()
    {
        if (s_Running != this)
            return;
        GameFlow flow = GameRoot.get_GameFlow();
        GameModeBase mode = GameRoot.CurrentMode();
        waited += Time.deltaTime;
        POINTER_INFO tap = new POINTER_INFO();
        tap.kind = (int)PointerEventKind.Tap;
        switch (stage)
        {
            case 0:
                if (waited < 1.0f)
                    return;
                Log("play level 1");
                flow.PlayLevel(0);
                stage = 1;
                break;
            case 1:
                if (mode == null || mode.introScreen == null || mode.introScreen.transform.position != LevelScreens.ShownInFront)
                    return;
                ++levelsSeen;
                Log("intro of level " + (flow.currentPack.currentLevel + 1) + " up, buttons " + (GameFlow.ButtonsEnabled ? "on" : "off"));
                if (levelsSeen == 2)
                {
                    Log("done");
                    stage = 9;
                    return;
                }
                mode.introScreen.OnPlayTap(ref tap);
                waited = 0;
                stage = 2;
                break;
            case 2:
                if (waited < 1.0f)
                    return;
                if (loseByTime)
                {
                    Log("playing: state " + mode.playState + ", time limit " + ((HintRule)mode.rules[0]).GetLimitText());
                    stage = 3;
                    break;
                }
                Log("playing: state " + mode.playState + ", overlay " + (InGameOverlay.Instance != null && InGameOverlay.Instance.gameObject.activeSelf ? "on" : "off"));
                mode.objective.SetValue(25f);
                EventDispatcher.Raise(new EventBase((int)GameEventKind.BagFinished, new BagEventInfo()));
                stage = 3;
                break;
            case 3:
                ResultsScreen results = mode.resultsScreen;
                if (results == null || !results.countUpActive || !results.ButtonsEnabled)
                    return;
                LevelInfo record = mode.levelInfo;
                if (loseByTime)
                {
                    Log(string.Format(CultureInfo.InvariantCulture,
                        "results: passed {0}, failed rule {1}, end reason {2}, goal area {3}, time-up panel {4}, record losses {5}",
                        mode.passed, mode.failedRule != null ? mode.failedRule.GetType().Name : "none", mode.endReason,
                        results.goalArea != null && results.goalArea.activeSelf ? "on" : "off", results.failurePart != null ? "shown" : "none",
                        record.losses));
                    lost = mode;
                    results.OnRetryTap(ref tap);
                    stage = 4;
                    break;
                }
                Log(string.Format(CultureInfo.InvariantCulture, "results: passed {0}, stars {1}, new best {2}, record wins {3} stars {4} best {5}",
                    mode.passed, Flags(results.starLit), results.newBestShown, record.wins, record.stars, record.bestScore));
                results.OnNextTap(ref tap);
                stage = 1;
                break;
            case 4:
                if (mode == null || mode == lost || mode.playState != 1)
                    return;
                Log("replayed: intro " + (mode.introScreen.transform.position == LevelScreens.ShownInFront ? "shown" : "skipped")
                    + ", replay flag " + (flow.restartRequested ? "set" : "cleared"));
                mode.OpenPauseScreen();
                Log("paused: time scale " + Time.timeScale + ", pause screen " + (mode.pauseScreen.IsOpen ? "open" : "parked"));
                mode.pauseScreen.Back();
                stage = 5;
                break;
            case 5:
                if (flow.state != GameState.PackSelect)
                    return;
                Log("back in the level grid, time scale " + Time.timeScale);
                Log("done");
                stage = 9;
                break;
        }
    }
}
