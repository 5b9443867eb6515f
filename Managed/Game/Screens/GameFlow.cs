using OrvelEngine;

public enum GameState
{
    None = 0,
    MainMenu = 1,
    LevelSelect = 2,
    PackSelect = 3,
    Playing = 4,
    Settings = 5,
    Achievements = 6,
}

public delegate void GameStateCallback(GameState previous);

// The game-flow service: the current top-level state, pause through the time scale (event 21),
// the game mode of the level being played and the tap gate. A state change records the previous
// state, ends any pause and announces the change (event 22). One instance, on a child of the game
// root; main thread only.
public class GameFlow : MonoBehaviour
{
    public GameModeBase gameMode;
    public GameStateCallback onStateEntered;
    public GameState previousState;
    public GameState state;
    public bool restartRequested;
    public bool paused;
    public bool inputEnabled;
    public float musicFadeTime = 0.3f;
    public float fadeOutTime = 0.3f;
    public float fadeInTime = 0.3f;

    public void SetState(GameState next)
    {
        ChangeState(next, false);
    }

    public void ChangeState(GameState next, bool forceReload)
    {
        inputEnabled = false;
        previousState = state;
        state = next;
        Resume();
        EventDispatcher.Raise(new EventBase((int)GameEventKind.GameStateChanged, next));
    }

    public void RestartLevel()
    {
        restartRequested = true;
        SetState(GameState.Playing);
    }

    public void Pause()
    {
        Time.timeScale = 0;
        paused = true;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, true));
    }

    public void Resume()
    {
        Time.timeScale = 1;
        paused = false;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.PauseChanged, false));
    }

    public void EndGameMode()
    {
        if (gameMode != null)
            Destroy(gameMode.gameObject);
        gameMode = null;
    }

    public bool InputEnabled
    {
        get { return inputEnabled; }
        set { inputEnabled = value; }
    }

    public void FinishStateChange(GameState previous)
    {
        if (onStateEntered != null)
        {
            GameStateCallback callback = onStateEntered;
            onStateEntered = null;
            callback(previous);
        }
    }
}
