using System.Globalization;
using OrvelEngine;

// Watches a level of the rule-based modes as a player goes through it by taps and writes each
// screen the player meets to the log once, with its frame: the intro once it is up in front with
// the buttons on, play once it runs, the pause screen once open and again once closed, and the
// results once their count-up has enabled the buttons, with the stars lit, the texts the screen
// shows and how many of the overlay's star bars were full as play ended. Every line starts
// "play run: ".
public class PlayRunTrace : MonoBehaviour
{
    public const string Prefix = "play run: ";

    bool m_Intro, m_Playing, m_Paused, m_Resumed, m_Results;
    int m_FullBars = -1;

    static void Log(string text) { Debug.Log(Prefix + text + " at frame " + Time.frameCount); }

    static string Flags(bool[] flags)
    {
        string text = "";
        foreach (bool f in flags)
            text += f ? "1" : "0";
        return text;
    }

    static string Texts(SpriteText[] texts)
    {
        string joined = "";
        foreach (SpriteText t in texts)
            joined += (joined.Length > 0 ? "|" : "") + (t != null ? t.Text : "none");
        return joined;
    }

    void Update()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null)
            return;
        if (!m_Intro && mode.introScreen != null && mode.introScreen.transform.position == LevelScreens.ShownInFront && GameFlow.ButtonsEnabled)
        {
            m_Intro = true;
            GameFlow flow = GameRoot.get_GameFlow();
            int level = flow != null && flow.currentPack != null ? flow.currentPack.currentLevel + 1 : 0;
            Log("intro of level " + level + " up, play " + (mode.introScreen.playButton != null && mode.introScreen.playButton.ControlEnabled ? "on" : "off"));
        }
        if (!m_Playing && mode.playState == 1)
        {
            m_Playing = true;
            Log("playing, overlay " + (InGameOverlay.Instance != null && InGameOverlay.Instance.gameObject.activeSelf ? "on" : "off"));
        }
        // The overlay's bars as play ends: read every frame of play, the last reading stays.
        InGameOverlay overlay = InGameOverlay.Instance;
        if (mode.playState == 1 && overlay != null && overlay.fills != null)
        {
            m_FullBars = 0;
            foreach (float fill in overlay.fills)
                m_FullBars += fill >= 1f ? 1 : 0;
        }
        GameOverScreen pause = mode.pauseScreen;
        if (!m_Paused && pause != null && pause.IsOpen)
        {
            m_Paused = true;
            Log("paused, time scale " + Time.timeScale.ToString(CultureInfo.InvariantCulture));
        }
        if (m_Paused && !m_Resumed && pause != null && !pause.IsOpen)
        {
            m_Resumed = true;
            Log("resumed, time scale " + Time.timeScale.ToString(CultureInfo.InvariantCulture));
        }
        ResultsScreen results = mode.resultsScreen;
        if (!m_Results && results != null && results.countUpActive && results.ButtonsEnabled)
        {
            m_Results = true;
            LevelInfo record = mode.levelInfo;
            Log(string.Format(CultureInfo.InvariantCulture, "results: passed {0}, stars {1}, new best {2}, score {3}, thresholds {4}, record wins {5} stars {6}, overlay bars full {7}",
                mode.passed, Flags(results.starLit), results.newBestShown, Texts(results.scoreTexts), Texts(results.thresholdTexts),
                record != null ? record.wins : -1, record != null ? record.stars : -1, m_FullBars));
        }
    }
}
