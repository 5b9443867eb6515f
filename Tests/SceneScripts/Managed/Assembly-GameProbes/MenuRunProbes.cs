using OrvelEngine;

// Writes every change of the game flow's state to the log, for the whole run: the first one made
// keeps itself across scene loads and the later copies (of reloaded menu scenes) go.
public class MenuStateTrace : MonoBehaviour
{
    static MenuStateTrace s_Kept;
    GameEventHandler handler;

    void Awake()
    {
        if (s_Kept != null)
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
        handler = e =>
        {
            Debug.Log("menu run: state " + (int)(GameState)e.payload);
            shown = GameState.None;
        };
        EventDispatcher.AddListener(handler, GameEventKind.GameStateChanged);
    }

    // Each screen the flow shows, once it has come in (its gate open), for the captures.
    void Update()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        if (flow.state != shown && GameFlow.ButtonsEnabled)
        {
            shown = flow.state;
            Debug.Log("menu run: ready in state " + (int)shown + " at frame " + Time.frameCount);
        }
    }

    GameState shown = GameState.None;
}

// The level's way out in the test level: its button asks the flow for the level grid.
public class LevelExitProbe : MonoBehaviour
{
    public void Pressed()
    {
        Debug.Log("menu run: leaving the level");
        GameRoot.get_GameFlow().SetState(GameState.PackSelect);
    }
}
