using System.Collections;
using OrvelEngine;

// The start scene's script of the flow's player run: brings the game root up, prints the flow's
// pause and state events as "run: event <kind> <payload>" lines, and moves to the main menu.
public class FlowRun : MonoBehaviour
{
    GameEventHandler m_Print;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        m_Print = Print;
        EventDispatcher.AddListener(m_Print, GameEventKind.PauseChanged);
        EventDispatcher.AddListener(m_Print, GameEventKind.GameStateChanged);
    }

    void Start() { GameRoot.get_GameFlow().SetState(GameState.MainMenu); }

    void Print(EventBase e)
    {
        object p = e.payload;
        Debug.Log("run: event " + e.kind + " " + (p is bool ? ((bool)p ? "true" : "false") : p));
    }
}

// A menu screen of the run: prints its Enter and Leave as "run:" lines and shows its marker while
// entered; the main menu's queues a dialog whose first button moves to the pack list, or
// announces the second level of a two-level pack in the reward box. A screen that prints the pack
// prints the flow's current pack on entering, when there is one.
public class ProbeScreen : FlowScreen
{
    public GameState shows;
    public GameObject marker;
    public bool queueDialog;
    public bool announceLevel;
    public bool printPack;

    public override GameState ShownState { get { return shows; } }

    public override IEnumerator Enter(GameState previous)
    {
        Debug.Log("run: enter " + shows + " from " + previous);
        if (marker != null)
            marker.SetActive(true);
        if (queueDialog)
            PopupQueue.ShowMessage("Packs", "A pack is open", "Go", "", null, p => Debug.Log("run: dialog dismissed"),
                p => GameRoot.get_GameFlow().SetState(GameState.PackSelect), null);
        if (announceLevel)
        {
            LevelPack pack = new LevelPack();
            pack.packNumber = 7;
            pack.packName = "Probe pack";
            for (int i = 0; i < 2; ++i)
            {
                LevelInfo level = new LevelInfo();
                level.pack = pack;
                pack.levels.Add(level);
            }
            Popups.ShowLevelUnlocked(pack.levels[1]);
        }
        LevelPack current = GameRoot.get_GameFlow().currentPack;
        if (printPack && current != null)
            Debug.Log("run: current pack " + current.packNumber + " of " + current.levels.Count + " levels");
        yield break;
    }

    public override IEnumerator Leave(GameState next)
    {
        Debug.Log("run: leave " + shows + " for " + next);
        if (marker != null)
            marker.SetActive(false);
        yield break;
    }
}
