using System.Collections.Generic;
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
    public LevelPack currentPack;
    public LevelPack[] packs;
    public LevelPack bonusPack;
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

    public void PlayLevel(int index)
    {
        if (currentPack != null)
            currentPack.currentLevel = index;
        SetState(GameState.Playing);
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

    // The level of the loaded scene; makes its pack the current one. A scene that no pack names
    // plays as the only level of a pack of its own.
    public LevelInfo GetCurrentLevel()
    {
        if (currentPack != null)
            return currentPack.GetCurrentLevel();
        string scene = Application.loadedLevelName;
        LevelInfo found = FindLevelOfScene(packs, scene);
        if (found == null && BuildInfo.bonusPackEnabled == 1 && bonusPack != null)
            found = FindLevelOfScene(new LevelPack[] { bonusPack }, scene);
        if (found != null)
            return found;
        currentPack = new LevelPack();
        LevelInfo level = new LevelInfo();
        level.pack = currentPack;
        currentPack.levels.Add(level);
        // Its index is set too, so that the next call finds the same level.
        currentPack.currentLevel = 0;
        return level;
    }

    LevelInfo FindLevelOfScene(LevelPack[] searched, string scene)
    {
        if (searched == null)
            return null;
        foreach (LevelPack pack in searched)
        {
            for (int i = 0; i < pack.levels.Count; ++i)
            {
                if (pack.levels[i].sceneName != scene)
                    continue;
                currentPack = pack;
                pack.currentLevel = i;
                return pack.levels[i];
            }
        }
        return null;
    }

    public LevelPack FindPack(int id)
    {
        if (packs != null)
            foreach (LevelPack pack in packs)
                if (pack.packNumber == id)
                    return pack;
        return bonusPack != null && bonusPack.packNumber == id ? bonusPack : null;
    }

    // Opens every locked pack whose bonus or star threshold the totals reach.
    public List<LevelPack> UnlockPacks(int stars, int score)
    {
        List<LevelPack> opened = new List<LevelPack>();
        if (packs == null)
            return opened;
        foreach (LevelPack pack in packs)
        {
            if (pack.IsUnlocked() || !pack.OpensPackAt(stars, score))
                continue;
            pack.SetUnlocked(true);
            opened.Add(pack);
        }
        foreach (LevelPack pack in opened)
            Tracking.LogPackUnlocked(pack.packName);
        return opened;
    }

    public List<LevelInfo> UnlockLevels(int stars, int score)
    {
        List<LevelInfo> opened = new List<LevelInfo>();
        if (packs == null)
            return opened;
        foreach (LevelPack pack in packs)
        {
            foreach (LevelInfo level in pack.levels)
            {
                if (level.IsUnlocked() || !LevelPack.OpensLevelAt(level, stars, score))
                    continue;
                level.SetUnlocked(true);
                opened.Add(level);
            }
        }
        return opened;
    }
}
