using System.Globalization;
using OrvelEngine;

// The level runner's trace for player runs of a whole level: at its level's start the stored
// record of the current level and whether the pack's next level is open ("saved: " lines, read
// from the configuration the previous run left), then each screen of the level as it comes up
// ("runner: " lines): the intro in front (or the level replayed without it), the level playing,
// each bag after the first as it becomes the mode's, the pause screen in front, the results once
// their buttons are on (with the stars lit, the new-best badge, the failed rule, the record just
// written and the texts of the failure's explanation), and the next level's intro. Lives in the level scene; a reload brings a new copy with its own trace.
public class LevelRecordTrace : MonoBehaviour
{
    public const string SavedPrefix = "saved: ";
    public const string Prefix = "runner: ";

    int stage;
    int m_Bags;
    GameModeBase m_Mode;
    BagController m_Bag;

    static string Flags(bool[] flags)
    {
        string text = "";
        foreach (bool f in flags)
            text += f ? "1" : "0";
        return text;
    }

    static string Frame() { return " at frame " + Time.frameCount; }

    void Start()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        if (pack == null || pack.levels.Count < 2)
        {
            Debug.Log(SavedPrefix + "no pack of two levels");
            return;
        }
        LevelInfo current = pack.GetCurrentLevel();
        LevelInfo next = pack.currentLevel + 1 < pack.levels.Count ? pack.levels[pack.currentLevel + 1] : null;
        Debug.Log(string.Format(CultureInfo.InvariantCulture, "{0}pack {1} level {2}: wins {3} losses {4} stars {5} best {6}, next {7}",
            SavedPrefix, pack.packNumber, pack.currentLevel + 1, current.wins, current.losses, current.stars, current.bestScore,
            next == null ? "none" : next.IsUnlocked() ? "open" : "locked"));
    }

    void Update()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null)
            return;
        if (mode != m_Mode)
        {
            m_Mode = mode;
            stage = 0;
        }
        if (mode.bag != null && mode.bag != m_Bag)
        {
            if (m_Bags > 0)
                Debug.Log(Prefix + "bag " + (m_Bags + 1) + " in" + Frame());
            m_Bag = mode.bag;
            ++m_Bags;
        }
        switch (stage)
        {
            case 0:
                if (mode.introScreen != null && mode.introScreen.transform.position == LevelScreens.ShownInFront)
                {
                    Debug.Log(Prefix + "intro of level " + (mode.levelInfo.GetIndexInPack() + 1) + " up" + Frame());
                    stage = 1;
                }
                else if (mode.playState == 1)
                {
                    Debug.Log(Prefix + "level " + (mode.levelInfo.GetIndexInPack() + 1) + " replayed without its intro" + Frame());
                    stage = 2;
                }
                break;
            case 1:
                if (mode.playState != 1)
                    return;
                Debug.Log(Prefix + "playing" + Frame());
                stage = 2;
                break;
            case 2:
                if (mode.pauseScreen != null && mode.pauseScreen.IsOpen)
                {
                    Debug.Log(Prefix + "paused: time scale " + Time.timeScale.ToString(CultureInfo.InvariantCulture) + Frame());
                    stage = 3;
                    return;
                }
                ResultsScreen results = mode.resultsScreen;
                if (results == null || !results.countUpActive || !results.ButtonsEnabled)
                    return;
                LevelInfo record = mode.levelInfo;
                Debug.Log(string.Format(CultureInfo.InvariantCulture,
                    "{0}results: passed {1}, failed rule {2}, score {3}, stars {4}, new best {5}, record wins {6} losses {7} stars {8} best {9}{10}",
                    Prefix, mode.passed, mode.failedRule != null ? mode.failedRule.GetType().Name : "none",
                    mode.objective != null ? mode.objective.Value() : -1, Flags(results.starLit), results.newBestShown, record.wins,
                    record.losses, record.stars, record.bestScore, Frame()));
                if (results.failurePart != null)
                    foreach (SpriteText text in results.failurePart.GetComponentsInChildren<SpriteText>(true))
                        Debug.Log(Prefix + "failure shown: " + text.Text);
                stage = 3;
                break;
        }
    }
}
