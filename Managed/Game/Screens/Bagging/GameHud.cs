using System;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The bagging level's start card: slides in before play with start, the mode's alternative and
// help, and shows the mode's level board while it is up. Each choice's callback runs at most once
// per showing.
public class GameHud : MonoBehaviour
{
    public const string ShopMessageKey = ShopScreen.GeneralMessageKey;
    public static readonly Vector3 ShownPosition = new Vector3(0f, 0f, -8f);
    public static readonly Vector3 HideShift = new Vector3(-30f, 0f, 0f);
    public const float EdgePieceX = -6f;

    public GameObject unusedA;
    public GameObject unusedB;
    public GameObject unusedC;
    public UIPushButton helpButton;
    public UIPushButton startButton;
    public UIPushButton otherButton;
    public Transform boardAnchor;
    public GameObject unusedD;
    public Transform edgePiece;
    public OverlayCallback startCallback;
    public OverlayCallback otherCallback;
    public GameObject marker;
    public MonoBehaviour borrowedBoard;

    static Action s_ShopCallback;

    void Start()
    {
        if (startButton != null)
            startButton.SetInputHandler(OnStartTap);
        if (otherButton != null)
            otherButton.SetInputHandler(OnOtherTap);
        if (helpButton != null)
            helpButton.SetInputHandler(OnHelpTap);
    }

    public void AttachToMode(OverlayCallback onStart, OverlayCallback onOther)
    {
        gameObject.SetActive(true);
        borrowedBoard = BaggingCards.ModeBoard();
        if (borrowedBoard != null && boardAnchor != null)
        {
            borrowedBoard.transform.parent = boardAnchor;
            borrowedBoard.transform.localPosition = Vector3.zero;
        }
        transform.position = ShownPosition;
        float xa, xb;
        if (BaggingCards.EdgeMarkers(out xa, out xb))
        {
            MenuNames.SetLocalX(otherButton, xa - 0.2f);
            MenuNames.SetLocalX(startButton, xb + 0.2f);
            MenuNames.SetLocalX(helpButton, xb + 0.5f);
        }
        MenuNames.SetLocalX(edgePiece, EdgePieceX);
        startCallback = onStart;
        otherCallback = onOther;
        if (marker == null)
            marker = BaggingCards.PlaceMarker(transform);
        GameFlow.ButtonsEnabled = true;
        if (s_ShopCallback == null)
            s_ShopCallback = ShopFromCallback;
        ScreenOrientationHelper.SetHandlers(InvokeOther, null, s_ShopCallback);
    }

    // Opens the shop once the level was won at least once.
    public static void ShopFromCallback()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.levelInfo != null && mode.levelInfo.wins > 0)
            BaggingCards.OpenShop(ShopMessageKey);
    }

    public void Dismiss()
    {
        HideNow();
        OverlayCallback callback = startCallback;
        startCallback = null;
        if (callback != null)
            callback();
    }

    // The hide task, which ends in its first step.
    public void HideNow()
    {
        transform.Translate(HideShift, TransformSpace.WorldAxes);
        if (borrowedBoard != null)
            borrowedBoard.transform.parent = null;
        borrowedBoard = null;
        gameObject.SetActive(false);
    }

    public void InvokeOther()
    {
        OverlayCallback callback = otherCallback;
        otherCallback = null;
        if (callback != null)
            callback();
    }

    public void OnStartTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayClick();
        Dismiss();
    }

    public void OnOtherTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayBack();
        InvokeOther();
    }

    public void OnHelpTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayClick();
        BaggingCards.ShowHowToPlay();
        Tracking.LogHelpOpened(0);
    }
}

// The bagging level's pause menu: help, resume and restart over a darkened backdrop with quieter
// music, and the level's record line.
public class PauseMenu : MonoBehaviour
{
    public const string NoRecordText = "NO RECORD YET";
    public const string RecordFormat = "RECORD: {0}";
    public const float DimmerFade = 0.3f;
    public const float QuietMusic = 0.2f;
    public static readonly Color Backdrop = new Color(0f, 0f, 0f, 0.8f);
    public static readonly Vector3 ShownPosition = new Vector3(0f, 0f, -16f);
    public static readonly Vector3 HiddenPosition = new Vector3(-30f, 0f, -16f);

    public UIPushButton helpButton;
    public UIPushButton resumeButton;
    public UIPushButton restartButton;
    public GameObject unusedA;
    public GameObject unusedB;
    public SpriteText recordText;
    public SpriteText recordShadowText;

    void Start()
    {
        if (helpButton != null)
            helpButton.SetInputHandler(OnHelpTap);
        if (resumeButton != null)
            resumeButton.SetInputHandler(OnResumeTap);
        if (restartButton != null)
            restartButton.SetInputHandler(OnRestartTap);
        FillRecord();
    }

    // The player's social score while logged in to the social network (once the record arrives,
    // if the menu is still up), else the level's best result.
    void FillRecord()
    {
        if (FacebookControl.IsLoggedIn())
        {
            FacebookControl.WithCurrentUser(false, me =>
            {
                if (this != null && gameObject.activeInHierarchy && me != null)
                    SetRecordText(me.score);
            });
            return;
        }
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.levelInfo != null)
            SetRecordText(mode.levelInfo.bestScore);
    }

    public void Open()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.FadeMenuDimmerTo(DimmerFade, Backdrop));
        transform.position = ShownPosition;
        float xa, xb;
        if (BaggingCards.EdgeMarkers(out xa, out xb))
            MenuNames.SetLocalX(helpButton, xb + 0.5f);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.SetMusicVolume(QuietMusic);
        ScreenOrientationHelper.SetHandlers(Restart, null, Resume);
    }

    public void Close()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.ClearMenuDimmer(DimmerFade));
        transform.position = HiddenPosition;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.SetMusicVolume(1.0f);
    }

    public void Resume()
    {
        BaggingCards.RegisterPopupCallbacks();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.Resume();
        Close();
    }

    public void Restart()
    {
        GameFlow.ButtonsEnabled = false;
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        flow.Resume();
        flow.RestartLevel();
    }

    public void OnResumeTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayClick();
        Resume();
    }

    public void OnRestartTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayBack();
        Restart();
    }

    public void OnHelpTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayClick();
        BaggingCards.ShowHowToPlay();
        Tracking.LogHelpOpened(2);
    }

    public static string RecordLine(int n)
    {
        return n < 2 ? NoRecordText : string.Format(CultureInfo.InvariantCulture, RecordFormat, n);
    }

    public void SetRecordText(int n)
    {
        string line = RecordLine(n);
        if (recordText != null)
            recordText.Text = line;
        if (recordShadowText != null)
            recordShadowText.Text = line;
    }
}
