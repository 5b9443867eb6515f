using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The title screen: the curtain, the Play panel and its two mode buttons, the side columns with
// the side panel and the settings button, the title, the language picker and the grocery
// showcase. It never changes screens itself: its buttons ask the game flow for a state, whose
// coroutines run Enter and Leave.
public class MainMenuScreen : FlowScreen
{
    public const string ShowcaseShow = "Show";
    public const string ShowcaseHide = "Hide";
    static readonly Vector3 Tilt = new Vector3(0f, 0f, -1f);

    public AnimatedIcon menuFrame;
    public UIPanelBase mainPanel;
    public UISpriteControl playButton;
    public UIPanelBase leftPanel;
    public UISpriteControl panelToggleButton;
    public Component leftFollower;
    public MenuPanel menuPanel;
    public UIPanelBase rightPanel;
    public UISpriteControl settingsButton;
    public SpriteRoot title;
    public GameObject edgeObject;
    public UIControl3D languageButton;
    public MenuButtonAnimator languagePicker;
    public UIControl3D levelsButton;
    public UIControl3D quickPlayButton;
    // The showcase of the gameplay, told to show and hide by message.
    public MonoBehaviour groceryShowcase;

    public override GameState ShownState { get { return GameState.MainMenu; } }

    // The menu scene is also loaded for the level grid (back from a level): until Enter brings the
    // menu in, none of its controls is drawn or takes a tap.
    void Awake() { PutAway(); }

    // Every part of the menu outside the panel stack out of sight and out of reach at once: the
    // title, the Play panel, the side columns and the mode buttons.
    public void PutAway()
    {
        DeactivateModeButtons();
        Shrink(title);
        Shrink(mainPanel);
        Shrink(leftPanel);
        Shrink(rightPanel);
    }

    void DeactivateModeButtons()
    {
        if (levelsButton != null)
            levelsButton.gameObject.SetActive(false);
        if (quickPlayButton != null)
            quickPlayButton.gameObject.SetActive(false);
    }

    void Start()
    {
        if (playButton != null)
            playButton.SetInputHandler(OnPlayTap);
        if (panelToggleButton != null && menuPanel != null)
            panelToggleButton.SetInputHandler(menuPanel.Toggle);
        if (settingsButton != null)
            settingsButton.SetInputHandler(OnSettingsTap);
        if (languageButton != null && languagePicker != null)
            languageButton.SetInputHandler(languagePicker.OnFlagTapped);
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.ReanchorInterface();
        Layout();
        if (BannerAds.IsEnabled())
            ShiftForBanner();
    }

    public void Layout()
    {
        float left, right;
        if (!MenuNames.EdgeXs("The main menu", out left, out right))
            return;
        MenuNames.SetLocalX(leftPanel, left - 0.1f);
        if (leftFollower != null && leftPanel != null)
            leftFollower.transform.position = leftPanel.transform.position + new Vector3(0f, 0f, 1f);
        MenuNames.SetLocalX(rightPanel, right + 0.1f);
        Camera view = Camera.main;
        if (edgeObject != null && edgeObject.activeInHierarchy && view != null)
            MenuNames.SetWorldX(edgeObject.transform, view.ViewportToWorldPoint(new Vector3(1f, 1f, 1f)).x);
    }

    public void ShiftForBanner()
    {
        float h = BannerAds.bannerHeight;
        MenuNames.Translate(title, new Vector3(0f, 0.3f * h, 0f));
        MenuNames.Translate(mainPanel, new Vector3(0f, 0.3f * h, 0f));
        MenuNames.Translate(leftPanel, new Vector3(0f, h, 0f));
        MenuNames.Translate(leftFollower, new Vector3(0f, h, 0f));
        MenuNames.Translate(rightPanel, new Vector3(0f, h, 0f));
    }

    public void ShowMainPanel() { if (mainPanel != null) mainPanel.Present(); }
    public void HideMainPanel() { if (mainPanel != null) mainPanel.Withdraw(); }

    public void ShowTitle()
    {
        if (title == null)
            return;
        title.transform.localScale = Vector3.zero;
        title.SetColor(new Color(1f, 1f, 1f, 0f));
        YqAnimScale.RunTo(title.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.Spring, 0.6f, 0.2f, null, null);
        YqAnimSpriteColorB.RunTo(title, YqAnimation.VALUE_MODE.Absolute, Color.white, YqAnimation.Linear, 0.5f, 0.2f, null, null);
    }

    public void HideTitle()
    {
        if (title == null)
            return;
        YqAnimScale.RunTo(title.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.CubicIn, 0.3f, 0.1f, null, null);
        YqAnimSpriteColorB.RunTo(title, YqAnimation.VALUE_MODE.Absolute, new Color(1f, 1f, 1f, 0f), YqAnimation.Linear, 0.2f, 0.2f, null, null);
    }

    public void ShowModeButtons()
    {
        PopIn(levelsButton, WobbleLevelsButton);
        PopIn(quickPlayButton, WobbleQuickPlayButton);
        if (levelsButton != null)
            levelsButton.SetInputHandler(OnLevelsTap);
        if (quickPlayButton != null)
            quickPlayButton.SetInputHandler(OnQuickPlayTap);
    }

    static void PopIn(UIControl3D button, YqAnimCompletionDelegate wobble)
    {
        if (button == null)
            return;
        button.gameObject.SetActive(true);
        button.transform.localScale = Vector3.zero;
        button.transform.rotation = Quaternion.Euler(Tilt);
        YqAnimScale.RunTo(button.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.CircOut, 0.5f, 0f, null, wobble);
    }

    public void WobbleLevelsButton(YqAnimation done) { Wobble(levelsButton); }
    public void WobbleQuickPlayButton(YqAnimation done) { Wobble(quickPlayButton); }

    static void Wobble(UIControl3D button)
    {
        if (button == null)
            return;
        YqAnimRotationQuat rock = YqAnimRotationQuat.Run(button.gameObject, YqAnimation.VALUE_MODE.Explicit, Tilt, -Tilt,
            YqAnimation.SineInOut, -0.6f, 0f, null, null);
        if (rock != null)
            rock.PingPong = true;
    }

    public void HideModeButtons()
    {
        foreach (UIControl3D button in new[] { levelsButton, quickPlayButton })
            if (button != null)
                YqAnimScale.RunTo(button.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.CircOut, 0.5f, 0f, null, null);
    }

    public void InstallOrientationCallbacks()
    {
        ScreenOrientationHelper.SetHandlers(Popups.ShowMenuPrompt, null, null);
    }

    static bool IsTap(ref POINTER_INFO p) { return MenuFlow.IsTap(ref p); }

    static void Click() { MenuFlow.Click(); }

    public void OnPlayTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        Click();
        HideMainPanel();
        ShowModeButtons();
    }

    // The mode buttons start a state change each, so they take the gate: a second tap before the
    // change has run does nothing.
    static bool TakeGate() { return MenuFlow.TakeGate(); }

    public void OnLevelsTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer) || !TakeGate())
            return;
        Tracking.LogScreenAction(20);
        AudioClip start = SoundLibrary.Menu.Get(MenuNames.MenuStartSound) as AudioClip;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && start != null)
            sounds.PlaySound(start);
        MenuFlow.SetState(GameState.LevelSelect);
    }

    public void OnQuickPlayTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer) || !TakeGate())
            return;
        Click();
        Tracking.LogScreenAction(21);
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        flow.currentPack = flow.bonusPack;
        flow.SetState(GameState.Playing);
    }

    public void OnSettingsTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        Click();
        MenuFlow.SetState(GameState.Settings);
    }

    UIPanelStack Stack() { return menuFrame != null ? menuFrame.panelStack : null; }

    void Showcase(string message)
    {
        if (groceryShowcase != null)
            groceryShowcase.SendMessage(message, SendMessageOptions.ReceiverOptional);
    }

    static void Shrink(Component c) { if (c != null) c.transform.localScale = Vector3.zero; }

    public override IEnumerator Enter(GameState previous)
    {
        if (previous == GameState.None)
        {
            GameConfig config = GameRoot.get_GameConfig();
            if (config != null)
            {
                config.CountMenuVisit();
                config.IncrementLaunchCount();
            }
        }
        UIPanelStack stack = Stack();
        if (stack != null)
            stack.PresentPanelAt(0);
        if (menuPanel != null)
            menuPanel.Close();
        PutAway();
        if (previous == GameState.None || previous == GameState.Achievements)
        {
            if (menuFrame != null)
                menuFrame.Close(0f);
            if (previous == GameState.None)
                yield return new WaitForSeconds(0.1f);
            ScreenController screens = GameRoot.get_ScreenController();
            if (screens != null)
                StartCoroutine(screens.RevealScene(1f));
        }
        if (previous == GameState.LevelSelect && menuFrame != null)
            menuFrame.Close(1f);
        ShowTitle();
        ShowMainPanel();
        if (leftPanel != null)
            leftPanel.Present();
        if (rightPanel != null)
            rightPanel.Present();
        if (languagePicker != null && languagePicker.gameObject.activeInHierarchy)
            languagePicker.SlideIn();
        Showcase(ShowcaseShow);
        Tracking.LogProgress(3);
        BannerAds.Show(false);
        InstallOrientationCallbacks();
        GameFlow.ButtonsEnabled = true;
    }

    public override IEnumerator Leave(GameState next)
    {
        if (menuPanel != null)
            menuPanel.Close();
        if (languagePicker != null && languagePicker.gameObject.activeInHierarchy)
        {
            languagePicker.SlideOut();
            languagePicker.Collapse();
        }
        Showcase(ShowcaseHide);
        if (next == GameState.LevelSelect)
        {
            HideTitle();
            HideMainPanel();
            HideModeButtons();
            if (leftPanel != null)
                leftPanel.Withdraw();
            if (rightPanel != null)
                rightPanel.Withdraw();
            if (menuFrame != null)
                menuFrame.Open(1f);
            ScreenController screens = GameRoot.get_ScreenController();
            if (screens != null)
                StartCoroutine(screens.FadeSceneTo(1f, Color.white));
            yield return new WaitForSeconds(1f);
        }
        else if (next == GameState.Settings)
        {
            // The settings screen offers no way into a level or to the menu's other screens: the
            // title, Play, the mode buttons and the side columns go with the menu.
            HideTitle();
            HideMainPanel();
            DeactivateModeButtons();
            if (leftPanel != null)
                leftPanel.Withdraw();
            if (rightPanel != null)
                rightPanel.Withdraw();
            if (menuFrame != null)
                menuFrame.Close(0f);
            BannerAds.Hide();
        }
        else if (next == GameState.Achievements)
            BannerAds.Hide();
        UIPanelStack stack = Stack();
        if (stack != null)
            stack.WithdrawCurrent();
    }
}
