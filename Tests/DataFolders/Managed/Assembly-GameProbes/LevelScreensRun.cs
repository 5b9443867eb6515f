using System.Globalization;
using OrvelEngine;

// Plays the bundle's level through its screens as a player would go through them: on the start
// level it makes a pack of two levels (both the bundle's aisle) the current one and plays its
// first; in the aisle it taps the intro's play, scores 25 points, ends the bag, waits for the
// results, logs them and taps next; the second level's intro ends the run. Every step is logged
// with a "level run: " line. Lives across the loads.
public class LevelScreensRun : MonoBehaviour
{
    public const string Prefix = "level run: ";
    public string aisleScene = "Aisle";
    // The start level is the menu scene: the flow enters the main menu, from where a level loads.

    int stage;
    float waited;
    int levelsSeen;

    static void Log(string text) { Debug.Log(Prefix + text); }

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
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
                Log(string.Format(CultureInfo.InvariantCulture, "results: passed {0}, stars {1}, new best {2}, record wins {3} stars {4} best {5}",
                    mode.passed, Flags(results.starLit), results.newBestShown, record.wins, record.stars, record.bestScore));
                results.OnNextTap(ref tap);
                stage = 1;
                break;
        }
    }
}
