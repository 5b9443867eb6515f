using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The card before a level of the rule-based modes: the level's name, its goal with a goal icon,
// the stars and best result already earned and the two challenge cards; play starts the level,
// back leaves for the level grid or the pack list.
public class LevelIntroScreen : MonoBehaviour
{
    public const string SingleLevelGoalKey = "intro_goal_single";
    public const string ModeDGoalKey = "intro_goal_d";
    public const string ModeDSignalGoalKey = "intro_goal_d_signal";
    public const string ModeCGoalKey = "intro_goal_c";
    public const string ModeBGoalKey = "intro_goal_b";
    public const string DefaultGoalText = "";
    public static readonly Color Backdrop = new Color(0.75f, 0.89f, 0.93f, 0.85f);

    public OverlayCallback playCallback;
    public Component levelNameLabel;
    public Component levelNameShadowLabel;
    public SpriteText goalText;
    public Transform goalIconAnchor;
    public StateSpriteBase[] stars = new StateSpriteBase[3];
    public SpriteText bestText;
    public GroceryCard challengeCards;
    public Transform edgePiece;
    public Transform backGroup;
    public UIPushButton backButton;
    public Transform playGroup;
    public UIPushButton playButton;
    public SpriteRoot goalIcon;

    ControlInputDelegate m_OnPlay, m_OnBack;

    UIPanelBase Panel() { return GetComponent<UIPanelBase>(); }

    public void Open(HudWidget widget, GameRule[] rules, LevelInfo record, OverlayCallback play)
    {
        // Shown in front of the menu dimmer, where the close task takes it from.
        transform.position = LevelScreens.ShownInFront;
        UIPanelBase panel = Panel();
        if (panel != null)
            panel.Present();
        LayoutButtons();
        if (BannerAds.IsEnabled())
            MakeRoomForBanner();
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.FadeMenuDimmerTo(0.5f, Backdrop));
        GameModeBase mode = LevelScreens.Mode();
        if (record != null)
        {
            LevelScreens.ApplyLabel(levelNameLabel, record.labelText);
            LevelScreens.ApplyLabel(levelNameShadowLabel, record.labelText);
        }
        ApplyGoalText(mode);
        if (goalIcon != null)
            Destroy(goalIcon.gameObject);
        goalIcon = mode != null ? LevelScreens.PlaceGoalIcon(transform, goalIconAnchor, mode.goalKind) : null;
        if (record != null)
        {
            GameObject line = LevelScreens.ShowBestLine(record, mode, stars, bestText);
            if (line != null)
                MenuNames.SetLocalX(line.transform, 0f);
        }
        if (challengeCards != null)
            challengeCards.Show(record);
        if (m_OnPlay == null)
        {
            m_OnPlay = OnPlayTap;
            m_OnBack = OnBackTap;
        }
        if (playButton != null)
        {
            playButton.ControlEnabled = true;
            playButton.SetInputHandler(m_OnPlay);
        }
        if (backButton != null)
            backButton.SetInputHandler(m_OnBack);
        BannerAds.Show(false);
        ScreenOrientationHelper.firstHandler = Back;
        ScreenOrientationHelper.secondHandler = null;
        ScreenOrientationHelper.thirdHandler = null;
        GameFlow.ButtonsEnabled = true;
        playCallback = play;
    }

    void ApplyGoalText(GameModeBase mode)
    {
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        string key = null;
        if (pack != null && pack.levels.Count == 1)
            key = SingleLevelGoalKey;
        else if (mode is GameModeD)
            key = ((GameModeD)mode).finishOnSignal ? ModeDSignalGoalKey : ModeDGoalKey;
        else if (mode is GameModeC)
            key = ModeCGoalKey;
        else if (mode is GameModeB)
            key = ModeBGoalKey;
        if (key == null && goalText != null)
            goalText.Text = DefaultGoalText;
        if (goalText == null)
            return;
        LocalizedLabel label = goalText.GetComponent<LocalizedLabel>();
        if (label == null)
            return;
        if (key != null)
            label.key = key;
        label.Apply();
    }

    public void OnPlayTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        if (playButton != null)
            playButton.ControlEnabled = false;
        LevelScreens.PlayClick();
        StartCoroutine(CloseRoutine());
        BannerAds.Hide();
        OverlayCallback play = playCallback;
        playCallback = null;
        if (play != null)
            play();
    }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap)
            Back();
    }

    public void Back()
    {
        LevelScreens.PlayBack();
        StartCoroutine(CloseRoutine());
        BannerAds.Hide();
        LeaveLevel();
    }

    // The level grid of goal kinds 0 to 2, the pack list otherwise.
    public static void LeaveLevel()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        GameModeBase mode = LevelScreens.Mode();
        if (flow == null)
            return;
        // Quick play came from the main menu and has no grid of its own to go back to.
        if (flow.currentPack != null && flow.currentPack == flow.bonusPack)
        {
            flow.SetState(GameState.MainMenu);
            return;
        }
        int kind = mode != null ? mode.goalKind : 0;
        flow.SetState(kind >= 0 && kind <= 2 ? GameState.PackSelect : GameState.LevelSelect);
    }

    public void LayoutButtons()
    {
        float xa = LevelScreens.EdgeX(LevelScreens.LeftEdgeName, 0f);
        float xb = LevelScreens.EdgeX(LevelScreens.RightEdgeName, 0f);
        MenuNames.SetLocalX(backGroup, xa + 0.3f);
        MenuNames.SetLocalX(edgePiece, -6f);
        MenuNames.SetLocalX(playGroup, xb - 0.3f);
    }

    public void MakeRoomForBanner()
    {
        float h = BannerAds.bannerHeight;
        if (challengeCards != null)
        {
            challengeCards.transform.Translate(0f, h * 0.5f, 0f, TransformSpace.WorldAxes);
            challengeCards.transform.localScale *= 0.9f;
        }
        foreach (Transform group in new Transform[] { backGroup, playGroup })
        {
            if (group == null)
                continue;
            group.localScale *= 0.9f;
            group.Translate(0f, h * 0.9f, 0f, TransformSpace.WorldAxes);
        }
    }

    // Fades every sprite and text of the intro out over half a second and parks it.
    public IEnumerator CloseRoutine()
    {
        GameFlow.ButtonsEnabled = false;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            StartCoroutine(screens.ClearMenuDimmer(0.5f));
        foreach (SpriteRoot sprite in GetComponentsInChildren<SpriteRoot>())
        {
            Color c = sprite.Color;
            YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, new Color(c.r, c.g, c.b, 0f), YqAnimation.Linear, 0.5f, 0f,
                null, null);
        }
        foreach (SpriteText text in GetComponentsInChildren<SpriteText>())
        {
            Color c = text.Color;
            YqAnimTextColor.RunTo(text, YqAnimation.VALUE_MODE.Absolute, new Color(c.r, c.g, c.b, 0f), YqAnimation.Linear, 0.5f, 0f,
                null, null);
        }
        yield return new WaitForSeconds(0.5f);
        transform.position = LevelScreens.ParkedIntro;
    }
}
