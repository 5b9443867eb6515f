using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The main menu's fold-out panel: a toggle with an arrow and small buttons that fly out of the
// toggle when it opens (a column for sound, link, achievements and the game service, a row for
// share and rate) and back into it when it closes.
public class MenuPanel : MonoBehaviour
{
    public const float Step = 2.5f;
    public const float FoldTime = 0.2f;
    static readonly Color Clear = new Color(1f, 1f, 1f, 0f);

    public Transform arrow;
    public UISpriteControl soundButton;
    public StateSprite soundIcon;
    public UISpriteControl linkButton;
    public StateSprite linkIcon;
    public UISpriteControl shareButton;
    public SpriteRoot shareIcon;
    public Stopwatch messageStopwatch;
    public UISpriteControl rateButton;
    public SpriteRoot rateIcon;
    public GameObject[] gameServiceButtonPrefabs = new GameObject[3];
    public GameObject achievementsButtonPrefab;
    public UISpriteControl gameServiceButton;
    public SpriteRoot gameServiceIcon;
    public UISpriteControl achievementsButton;
    public SpriteRoot achievementsIcon;
    public SpriteRoot[] childSprites = new SpriteRoot[0];
    public bool isOpen;

    void Start()
    {
        int kind = MenuServices.GetServiceKind();
        int prefab = kind == 1 ? 0 : kind == 3 ? 1 : kind == 2 ? 2 : -1;
        if (prefab >= 0 && gameServiceButtonPrefabs != null && prefab < gameServiceButtonPrefabs.Length)
        {
            SpriteRoot icon;
            gameServiceButton = MakeButton(gameServiceButtonPrefabs[prefab], out icon);
            gameServiceIcon = kind == 1 ? icon : null;
            if (gameServiceButton != null)
                gameServiceButton.SetInputHandler(OnGameServiceTap);
        }
        achievementsButton = MakeButton(achievementsButtonPrefab, out achievementsIcon);
        if (achievementsButton != null)
            achievementsButton.SetInputHandler(OnAchievementsTap);
        if (linkIcon != null)
            linkIcon.PlayState(0);
        SetHandler(linkButton, OnLinkTap);
        SetHandler(soundButton, OnSoundTap);
        SetHandler(shareButton, OnShareTap);
        SetHandler(rateButton, OnRateTap);
        messageStopwatch = new Stopwatch(1f, false);
        foreach (UISpriteControl b in new[] { linkButton, soundButton, shareButton, rateButton, gameServiceButton, achievementsButton })
            if (b != null)
                b.transform.localPosition = Vector3.zero;
        childSprites = GetComponentsInChildren<SpriteRoot>(true);
        foreach (SpriteRoot s in childSprites)
            s.SetColor(Clear);
        foreach (SpriteText t in GetComponentsInChildren<SpriteText>(true))
            t.SetColor(Clear);
        isOpen = false;
    }

    static void SetHandler(UISpriteControl b, ControlInputDelegate h) { if (b != null) b.SetInputHandler(h); }

    UISpriteControl MakeButton(GameObject prefab, out SpriteRoot icon)
    {
        icon = null;
        GameObject made = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (made == null)
            return null;
        made.transform.parent = transform;
        // Parenting keeps the clone's world size, which is nothing while the menu has the column
        // shrunk: the clone takes its prefab's own size on the panel instead.
        made.transform.localScale = prefab.transform.localScale;
        if (made.transform.childCount > 0)
            icon = made.transform.GetChild(0).GetComponent<SpriteRoot>();
        return made.GetComponent<UISpriteControl>();
    }

    static bool IsTap(ref POINTER_INFO p) { return MenuFlow.IsTap(ref p); }

    public void Toggle(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Press)
            return;
        Tracking.LogScreenAction(0);
        if (isOpen)
            Close();
        else
            Open();
    }

    static bool SoundOn()
    {
        SoundLibraryData sounds = GameResources.get_Sounds();
        return sounds == null || sounds.soundOn;
    }

    public void Open()
    {
        if (isOpen)
            return;
        MenuFlow.Click();
        if (soundIcon != null)
            soundIcon.PlayState(SoundOn() ? 0 : 1);
        foreach (SpriteRoot s in childSprites)
            if (s != null)
                s.Hide(false);
        if (arrow != null)
            YqAnimRotationQuat.RunTo(arrow.gameObject, YqAnimation.VALUE_MODE.Relative, new Vector3(0f, 0f, 180f), YqAnimation.Linear,
                FoldTime, 0f, null, null);
        float h = Step;
        foreach (KeyValuePair<UISpriteControl, SpriteRoot> b in Column())
        {
            FlyOut(b.Key, b.Value, new Vector3(0f, h, 0f));
            h += Step;
        }
        FlyOut(shareButton, shareIcon, new Vector3(Step, 0f, 0f));
        FlyOut(rateButton, rateIcon, new Vector3(2f * Step, 0f, 0f));
        isOpen = true;
    }

    // The column's buttons that exist, from the bottom up, with their icons.
    List<KeyValuePair<UISpriteControl, SpriteRoot>> Column()
    {
        List<KeyValuePair<UISpriteControl, SpriteRoot>> column = new List<KeyValuePair<UISpriteControl, SpriteRoot>>();
        Add(column, soundButton, soundIcon);
        Add(column, linkButton, linkIcon);
        Add(column, achievementsButton, achievementsIcon);
        Add(column, gameServiceButton, gameServiceIcon);
        return column;
    }

    static void Add(List<KeyValuePair<UISpriteControl, SpriteRoot>> list, UISpriteControl b, SpriteRoot icon)
    {
        if (b != null)
            list.Add(new KeyValuePair<UISpriteControl, SpriteRoot>(b, icon));
    }

    static void FlyOut(UISpriteControl button, SpriteRoot icon, Vector3 to)
    {
        if (button == null)
            return;
        button.ControlEnabled = true;
        YqAnimPosition.RunTo(button.gameObject, YqAnimation.VALUE_MODE.Absolute, to, YqAnimation.QuadOut, FoldTime, 0f, null, null);
        YqAnimSpriteColorB.Run(button, YqAnimation.VALUE_MODE.Explicit, Clear, Color.white, YqAnimation.Linear, FoldTime, 0f, null, null);
        if (icon != null)
            YqAnimSpriteColorB.Run(icon, YqAnimation.VALUE_MODE.Explicit, Clear, Color.white, YqAnimation.Linear, FoldTime, 0f, null, null);
    }

    static void FlyIn(UISpriteControl button, SpriteRoot icon)
    {
        if (button == null)
            return;
        button.ControlEnabled = false;
        YqAnimPosition.RunTo(button.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.QuadOut, FoldTime, 0f, null, null);
        YqAnimSpriteColorB.RunTo(button, YqAnimation.VALUE_MODE.Absolute, Clear, YqAnimation.Linear, FoldTime, 0f, null, null);
        if (icon != null)
            YqAnimSpriteColorB.RunTo(icon, YqAnimation.VALUE_MODE.Absolute, Clear, YqAnimation.Linear, FoldTime, 0f, null, null);
    }

    public void Close()
    {
        if (!isOpen)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayBackSound();
        if (arrow != null)
            YqAnimRotationQuat.RunTo(arrow.gameObject, YqAnimation.VALUE_MODE.Relative, new Vector3(0f, 0f, -180f), YqAnimation.Linear,
                FoldTime, 0f, null, null);
        FlyIn(gameServiceButton, gameServiceIcon);
        FlyIn(achievementsButton, achievementsIcon);
        FlyIn(linkButton, linkIcon);
        FlyIn(soundButton, soundIcon);
        FlyIn(rateButton, rateIcon);
        FlyIn(shareButton, shareIcon);
        isOpen = false;
    }

    void OnApplicationPause(bool paused)
    {
        if (!paused && messageStopwatch != null)
            messageStopwatch.AddToken();
    }

    public void OnSoundTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.ApplySettings(SoundOn());
        bool on = SoundOn();
        if (soundIcon != null)
            soundIcon.PlayState(on ? 0 : 1);
        Tracking.LogScreenAction(on ? 1 : 2);
    }

    public void OnLinkTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        Tracking.LogScreenAction(13);
        ExternalLinks.OpenLinkD();
    }

    bool MessageAllowed()
    {
        return messageStopwatch != null && messageStopwatch.CheckInterval() && messageStopwatch.TakeToken();
    }

    public void OnShareTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer) || !MessageAllowed())
            return;
        MenuServices.ComposeShareMail();
        Tracking.LogScreenAction(7);
    }

    public void OnRateTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer) || !MessageAllowed())
            return;
        MenuServices.ComposeStoreLinkMail();
        Tracking.LogScreenAction(9);
    }

    public void OnGameServiceTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        Tracking.LogScreenAction(15);
        MenuServices.ShowAchievements();
    }

    public void OnAchievementsTap(ref POINTER_INFO pointer)
    {
        if (!IsTap(ref pointer))
            return;
        MenuFlow.Click();
        MenuFlow.SetState(GameState.Achievements);
    }
}
