using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// Plays a list of the catalogue's levels one after the other, each for a number of frames, for
// the run over every level: the scenes come from the environment ("ORVEL_LEVEL_SWEEP", names
// separated by commas; "ORVEL_LEVEL_SWEEP_FRAMES", default 300). Once the main menu is up, the
// first level is played through the game flow with its intro skipped (the flow's replay flag);
// after its frames each level writes one line and the next is played; after the last the player
// quits (its line counts the critters among the groceries made). In every run each level writes the end of its play ("level end: "). Every error, assertion and exception logged meanwhile is counted for the level it came
// in and written after that level's line. Without the list it does nothing. Every line starts
// "level sweep: ".
public class LevelSweep : MonoBehaviour
{
    public const string Prefix = "level sweep: ";

    static string[] s_Scenes;
    static int s_Next;
    static bool s_Read;
    static readonly List<string> s_Errors = new List<string>();
    static bool s_Listening;

    int m_StartFrame = -1;
    bool m_Done;
    int m_Created, m_Critters, m_Released, m_Lost, m_Crushed;
    GameEventHandler m_Count, m_Ended;

    static string[] Scenes()
    {
        if (!s_Read)
        {
            s_Read = true;
            string list = Environment.GetEnvironmentVariable("ORVEL_LEVEL_SWEEP");
            s_Scenes = string.IsNullOrEmpty(list) ? null : list.Split(',');
        }
        return s_Scenes;
    }

    static int Frames()
    {
        string text = Environment.GetEnvironmentVariable("ORVEL_LEVEL_SWEEP_FRAMES");
        int frames;
        return !string.IsNullOrEmpty(text) && int.TryParse(text, NumberStyles.Integer, CultureInfo.InvariantCulture, out frames) ? frames : 300;
    }

    static void Collect(string condition, string stackTrace, LogType type)
    {
        if (type == LogType.Error || type == LogType.Assert || type == LogType.Exception)
            s_Errors.Add(type + ": " + condition);
    }

    void Awake()
    {
        if (Scenes() != null && !s_Listening)
        {
            s_Listening = true;
            Application.RegisterLogCallback(Collect);
        }
    }

    void OnEnable()
    {
        if (m_Count == null)
            m_Count = e =>
            {
                if (e.kind == (int)GameEventKind.GroceryCreated)
                {
                    ++m_Created;
                    if (e.payload is QOB_Critter)
                        ++m_Critters;
                }
                else if (e.kind == (int)GameEventKind.GroceryReleased) ++m_Released;
                else if (e.kind == (int)GameEventKind.GroceryLost) ++m_Lost;
                else if (e.kind == (int)GameEventKind.GroceryCrushed) ++m_Crushed;
            };
        EventDispatcher.AddListener(m_Count, GameEventKind.GroceryCreated);
        EventDispatcher.AddListener(m_Count, GameEventKind.GroceryReleased);
        EventDispatcher.AddListener(m_Count, GameEventKind.GroceryLost);
        EventDispatcher.AddListener(m_Count, GameEventKind.GroceryCrushed);
        // The end of play, for any run: whether it passed, and the time limit's state.
        if (m_Ended == null)
            m_Ended = e =>
            {
                HintRule limit = FindObjectOfType(typeof(HintRule)) as HintRule;
                GameModeBase mode = GameRoot.CurrentMode();
                Debug.Log(string.Format(CultureInfo.InvariantCulture, "level end: {0} passed {1}, time limit {2}, failed by {3}, dropped {4}, crushed {5}, broken {6} at frame {7}",
                    Application.loadedLevelName, e.payload, limit != null ? (limit.remaining > 0f ? "running" : "out") : "none",
                    mode != null && mode.failedRule != null ? mode.failedRule.GetType().Name : "nothing", m_Released, m_Crushed,
                    BrokenReplacements(), Time.frameCount));
            };
        EventDispatcher.AddListener(m_Ended, GameEventKind.PlayEnded);
    }

    // The broken groceries in the scene: the replacements crushed groceries left (named after
    // their prefabs, the gameplay's "Broken<type>").
    static int BrokenReplacements()
    {
        int count = 0;
        foreach (OrvelEngine.Object found in FindObjectsOfType(typeof(Transform)))
        {
            Transform t = (Transform)found;
            if (t.parent == null && t.name.StartsWith("Broken", StringComparison.Ordinal))
                ++count;
        }
        return count;
    }

    void OnDisable()
    {
        EventDispatcher.RemoveListener(m_Count, GameEventKind.GroceryCreated);
        EventDispatcher.RemoveListener(m_Count, GameEventKind.GroceryReleased);
        EventDispatcher.RemoveListener(m_Count, GameEventKind.GroceryLost);
        EventDispatcher.RemoveListener(m_Count, GameEventKind.GroceryCrushed);
        EventDispatcher.RemoveListener(m_Ended, GameEventKind.PlayEnded);
    }

    // The next scene of the list through the flow, from the pack that holds it.
    static void PlayNext()
    {
        string[] scenes = Scenes();
        GameFlow flow = GameRoot.get_GameFlow();
        if (s_Next >= scenes.Length)
        {
            Debug.Log(Prefix + "done");
            Application.Quit();
            return;
        }
        string scene = scenes[s_Next++];
        if (flow.packs == null)
            flow.LoadProgress();
        List<LevelPack> packs = new List<LevelPack>(flow.packs);
        if (flow.bonusPack != null)
            packs.Add(flow.bonusPack);
        foreach (LevelPack pack in packs)
            for (int i = 0; i < pack.levels.Count; ++i)
                if (pack.levels[i].sceneName == scene)
                {
                    flow.currentPack = pack;
                    flow.restartRequested = true;
                    Time.timeScale = 1;
                    flow.PlayLevel(i);
                    return;
                }
        // A scene no pack holds is played as it stands, as a level of its own.
        Debug.Log(Prefix + scene + " is in no pack of the flow; loaded by name");
        flow.currentPack = null;
        flow.restartRequested = true;
        Time.timeScale = 1;
        Application.LoadLevel(scene);
    }

    void Update()
    {
        if (m_Done || Scenes() == null)
            return;
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null)
        {
            // The menu: the first level once the main menu is up.
            if (s_Next == 0 && flow.state == GameState.MainMenu && GameFlow.ButtonsEnabled)
            {
                m_Done = true;
                PlayNext();
            }
            return;
        }
        if (m_StartFrame < 0)
        {
            m_StartFrame = Time.frameCount;
            // What the menu logged before the first level is the menu's, not a level's.
            if (s_Next == 1 && s_Errors.Count > 0)
            {
                Debug.Log(Prefix + "before the first level: errors " + s_Errors.Count);
                foreach (string error in s_Errors)
                    Debug.Log("level sweep, menu: " + error);
                s_Errors.Clear();
            }
        }
        if (Time.frameCount - m_StartFrame < Frames())
            return;
        m_Done = true;
        Debug.Log(string.Format(CultureInfo.InvariantCulture,
            Prefix + "{0} played {1} frames: play state {2}, groceries made {3}, dropped {4}, lost {5}, on the belt {6}, errors {7}, critters {8}",
            Application.loadedLevelName, Frames(), mode.playState, m_Created, m_Released, m_Lost,
            mode.belt != null ? mode.belt.groceries.Count : -1, s_Errors.Count, m_Critters));
        foreach (string error in s_Errors)
            Debug.Log("level sweep error: " + error);
        s_Errors.Clear();
        PlayNext();
    }
}
