using System.Collections.Generic;
using OrvelEngine;

// The pause screen of the rule-based modes: brought in front over a dark shade while the game is
// paused, with the level's name, goal icon, stars and best result and the challenge cards; its
// buttons resume, go back to the level grid or play the level again. Parked at (-30, 0, -16)
// while the level plays.
public class GameOverScreen : MonoBehaviour
{
    public static readonly Color PauseShade = new Color(0f, 0f, 0f, 0.8f);
    public const float PausedMusicVolume = 0.2f;
    // How far back's and restart's centres stand in from the view's edges.
    public const float EdgeGap = 3f;

    public Component levelNameLabel;
    public Component levelNameShadowLabel;
    public Transform goalIconAnchor;
    public List<StateSpriteBase> stars = new List<StateSpriteBase>();
    public SpriteText bestText;
    public GroceryCard challengeCards;
    public UIPushButton backButton;
    public UIPushButton restartButton;
    public UIPushButton resumeButton;
    public GameObject achievementsPrefab;
    public SpriteRoot goalIcon;
    public UISpriteControl achievementsButton;

    ControlInputDelegate m_OnResume, m_OnBack, m_OnRestart;

    public bool IsOpen { get { return transform.position == LevelScreens.ShownInFront; } }

    void Start()
    {
        GameModeBase mode = LevelScreens.Mode();
        LevelInfo record = mode != null ? mode.levelInfo : null;
        if (record != null)
        {
            LevelScreens.ApplyLabel(levelNameLabel, record.labelText);
            LevelScreens.ApplyLabel(levelNameShadowLabel, record.labelText);
        }
        if (mode != null)
            goalIcon = LevelScreens.PlaceGoalIcon(transform, goalIconAnchor, mode.goalKind);
        if (record != null)
        {
            GameObject line = LevelScreens.ShowBestLine(record, mode, stars, bestText);
            if (line != null)
            {
                Bounds b = GameUtil.GetRendererBounds(line);
                line.transform.Translate(transform.position.x - b.center.x, 0f, 0f, TransformSpace.WorldAxes);
            }
            if (challengeCards != null)
                challengeCards.Show(record);
        }
        if (achievementsButton == null && GameCenterReporter.IsProviderSupported(2))
            MakeAchievementsButton();
        if (m_OnResume == null)
        {
            m_OnResume = OnResumeTap;
            m_OnBack = OnBackTap;
            m_OnRestart = OnRestartTap;
        }
        if (resumeButton != null) resumeButton.SetInputHandler(m_OnResume);
        if (restartButton != null) restartButton.SetInputHandler(m_OnRestart);
        if (backButton != null) backButton.SetInputHandler(m_OnBack);
        LayoutButtons();
    }

    // Back and restart keep their distance from the view's edges whatever its width; resume stays
    // in the middle. Without the edge markers the scene's places hold.
    public void LayoutButtons()
    {
        if (backButton != null)
            MenuNames.SetLocalX(backButton, LevelScreens.EdgeX(LevelScreens.LeftEdgeName, backButton.transform.localPosition.x - EdgeGap) + EdgeGap);
        if (restartButton != null)
            MenuNames.SetLocalX(restartButton,
                LevelScreens.EdgeX(LevelScreens.RightEdgeName, restartButton.transform.localPosition.x + EdgeGap) - EdgeGap);
    }

    public void Open()
    {
        BannerAds.Show(false);
        ScreenOrientationHelper.firstHandler = Back;
        ScreenOrientationHelper.secondHandler = null;
        ScreenOrientationHelper.thirdHandler = Resume;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.FadeMenuDimmerTo(0.5f, PauseShade));
        transform.position = LevelScreens.ShownInFront;
        SetMusicVolume(PausedMusicVolume);
    }

    public void Close()
    {
        GameModeBase mode = LevelScreens.Mode();
        if (mode != null)
            mode.RegisterPopupCallbacks();
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.ClearMenuDimmer(0.5f));
        transform.position = LevelScreens.ParkedPause;
        SetMusicVolume(1.0f);
    }

    static void SetMusicVolume(float volume)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.SetMusicVolume(volume);
    }

    public void Resume()
    {
        GameModeBase mode = LevelScreens.Mode();
        if (mode != null)
            mode.RegisterPopupCallbacks();
        LevelScreens.PlayClick();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.Resume();
        BannerAds.Hide();
        Close();
    }

    public void Restart() { LevelScreens.RestartLevel(true); }

    public void Back()
    {
        GameFlow.ButtonsEnabled = false;
        LevelScreens.PlayBack();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.Resume();
        BannerAds.Hide();
        LevelIntroScreen.LeaveLevel();
    }

    // The game service's achievements button, at the right screen edge beside the screen, hidden
    // until the screen shows it.
    void MakeAchievementsButton()
    {
        GameObject made = achievementsPrefab != null ? Instantiate(achievementsPrefab) as GameObject : null;
        achievementsButton = made != null ? made.GetComponent<UISpriteControl>() : null;
        if (achievementsButton == null)
        {
            Debug.LogError("The pause screen's achievements prefab has no kit control; it offers no achievements button");
            return;
        }
        made.transform.position = transform.position;
        GameObject edge = GameObject.Find(GameNames.RightEdgeMarker);
        if (edge != null)
        {
            Vector3 at = edge.transform.position;
            made.transform.position = new Vector3(at.x + 0.3f, at.y + 0.3f, transform.position.z);
        }
        achievementsButton.SetInputHandler(OnAchievementsTap);
        achievementsButton.Hide(true);
    }

    public void OnAchievementsTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap)
            GameCenterReporter.ShowAchievements();
    }

    public void OnResumeTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        Tracking.LogScreenAction(12);
        Resume();
    }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        Tracking.LogScreenAction(10);
        Back();
    }

    public void OnRestartTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        Tracking.LogScreenAction(11);
        Restart();
    }
}
