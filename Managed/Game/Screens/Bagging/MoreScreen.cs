using System;
using System.Collections;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The card closing a bagging level: counts the final score up on a large title, then the coins
// earned during the level, marks a new best with a badge and a coin bonus, and offers replay, the
// main menu and the level's support link. It holds the mode's level board on a panel that slides
// up from below while it shows. The counts run on the wall clock, so the time scale does not
// touch them; a lifted finger ends them at once. The looping count sounds are stopped whenever a
// count ends, also when the card is hidden or destroyed halfway.
public class MoreScreen : MonoBehaviour
{
    public const string InitialScoreText = "0";
    public const string ScoreFormat = GameUtil.NumberFormat;
    public const string CoinsPrefix = "+";
    public const string CoinsSeparator = " ";
    public const string CoinsWordKey = "END_COINS";
    public const string CoinsStyleKey = "END_COINS_STYLE";
    public const string CountClipName = "score_count";
    public const string BigScoreClipName = "score_big";
    public const string NewBestClipName = "star_3";
    public const string NewBestBonusKey = "NEW_BEST_BONUS";
    public const float BigScore = 50000f;
    public const float MaxTitleSize = 1.7f;
    public static readonly Vector3 ShownPosition = new Vector3(0f, 0f, -8f);
    public static readonly Vector3 BoardDrop = new Vector3(0f, -40f, 0f);
    public static readonly Vector3 HideShift = new Vector3(-30f, 0f, 0f);

    public SpriteText titleText;
    public SpriteText titleShadow;
    public SpriteText coinsText;
    public SpriteRoot newBestBadge;
    public UIPushButton linkButton;
    public UIPushButton replayButton;
    public UIPushButton menuButton;
    public Transform boardHolder;
    public GameObject decoration;
    public AudioClip coinSound;
    public GameObject marker;
    public MonoBehaviour board;
    public OverlayCallback onReplay;
    public OverlayCallback onMenu;
    public bool skipRequested;
    public int lastTouchCount;
    public float countSpeed = 2000f;
    public float countAcceleration;
    public bool isNewBest;
    public float score;
    public int coinsEarned;
    public DateTime now;
    public DateTime lastTime;
    public float frameSeconds;
    public float coinsShown;
    public float fitWidth = float.PositiveInfinity;
    // What the score count settled on (k, top pitch) and the sources the counts play.
    public float countFactor;
    public float topPitch;
    public int scoreSource = -1;
    public int coinSource = -1;

    static Action s_ShopCallback;

    void Start()
    {
        if (replayButton != null)
            replayButton.SetInputHandler(OnReplayTap);
        if (menuButton != null)
            menuButton.SetInputHandler(OnMenuTap);
        if (linkButton != null)
            linkButton.SetInputHandler(OnLinkTap);
        countSpeed = 2000f;
    }

    void Update()
    {
        int touches = Input.touchCount;
        if (lastTouchCount > 0 && touches < lastTouchCount)
            skipRequested = true;
        lastTouchCount = touches;
        FitTitle();
    }

    public void FitTitle()
    {
        if (titleText == null || titleText.GetComponent<Renderer>() == null)
            return;
        float w = titleText.GetComponent<Renderer>().bounds.size.x;
        if (w <= fitWidth || w <= 0f)
            return;
        float size = Mathf.Clamp(titleText.characterSize * (fitWidth / w * 0.9f), 0f, MaxTitleSize);
        titleText.SetCharacterSize(size);
        if (titleShadow != null)
            titleShadow.SetCharacterSize(size);
    }

    void OnDisable()
    {
        StopCountSounds();
    }

    void OnDestroy()
    {
        StopCountSounds();
    }

    void StopCountSounds()
    {
        scoreSource = StopSource(scoreSource);
        coinSource = StopSource(coinSource);
    }

    static int StopSource(int source)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (source >= 0 && sounds != null)
            sounds.StopSource(source);
        return -1;
    }

    public void Show(float finalScore, LevelInfo record, int coins, OverlayCallback replay, OverlayCallback menu)
    {
        gameObject.SetActive(true);
        board = BaggingCards.ModeBoard();
        if (board != null && boardHolder != null)
        {
            board.transform.parent = boardHolder;
            board.transform.localPosition = Vector3.zero;
        }
        transform.position = ShownPosition;
        Layout();
        if (boardHolder != null)
        {
            Vector3 p = boardHolder.localPosition;
            boardHolder.position = p + BoardDrop;
            YqAnimPosition.Run(boardHolder.gameObject, YqAnimation.VALUE_MODE.Explicit, p + BoardDrop, p, YqAnimation.CircOut,
                1.0f, 0.6f, null, null);
        }
        onReplay = replay;
        onMenu = menu;
        isNewBest = (float)BestBefore(record) < finalScore;
        if (newBestBadge != null)
            newBestBadge.transform.localScale = Vector3.zero;
        score = finalScore;
        coinsEarned = coins;
        fitWidth = float.PositiveInfinity;
        if (titleText != null)
        {
            Bounds bounds = GameUtil.GetRendererBounds(titleText.gameObject);
            GameObject left = GameObject.Find(GameNames.LeftEdgeMarker);
            fitWidth = Mathf.Abs(bounds.max.x - (left != null ? left.transform.position.x : 0f));
        }
        StopCountSounds();
        StopAllCoroutines();
        StartCoroutine(ResultsRoutine());
        PlaceMarker();
        GameFlow.ButtonsEnabled = true;
        if (s_ShopCallback == null)
            s_ShopCallback = ShopFromCallback;
        ScreenOrientationHelper.SetHandlers(MenuFromOrientation, null, s_ShopCallback);
    }

    // The record's best from before this play: a mode that already stored this play's result in
    // the record still holds the record as the level began.
    public static int BestBefore(LevelInfo record)
    {
        if (record == null)
            return 0;
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode != null && mode.levelInfo == record && mode.levelSnapshot != null)
            return mode.levelSnapshot.bestScore;
        return record.bestScore;
    }

    public void Hide()
    {
        transform.Translate(HideShift, TransformSpace.WorldAxes);
        if (board != null)
        {
            board.transform.parent = null;
            board = null;
        }
        gameObject.SetActive(false);
    }

    public void Layout()
    {
        float xa, xb;
        if (!BaggingCards.EdgeMarkers(out xa, out xb))
            return;
        MenuNames.SetLocalX(menuButton, xa - 0.2f);
        MenuNames.SetLocalX(replayButton, xb + 0.2f);
        MenuNames.SetLocalX(linkButton, xb + 0.3f);
    }

    public void PlaceMarker()
    {
        if (marker != null)
            return;
        marker = BaggingCards.PlaceMarker(transform);
        if (marker != null)
            BaggingCards.SwitchMarker(marker, true);
    }

    public void SetCoinsText(float amount)
    {
        if (coinsText != null)
            coinsText.Text = CoinsPrefix + ((int)amount).ToString(CultureInfo.InvariantCulture) + CoinsSeparator
                + TextTable.GetText(CoinsWordKey);
    }

    void SetScoreText(string text)
    {
        if (titleText != null)
            titleText.Text = text;
        if (titleShadow != null)
            titleShadow.Text = text;
    }

    public static string FormatScore(float value)
    {
        return value.ToString(ScoreFormat, CultureInfo.InvariantCulture);
    }

    public void RunReplay()
    {
        OverlayCallback callback = onReplay;
        onReplay = null;
        if (callback != null)
            callback();
    }

    public void RunMenu()
    {
        OverlayCallback callback = onMenu;
        onMenu = null;
        if (callback != null)
            callback();
    }

    public void OnReplayTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayClick();
        RunThroughInterstitial(RunReplay);
    }

    public void OnMenuTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayBackSound();
        RunThroughInterstitial(RunMenu);
    }

    static void RunThroughInterstitial(Action action)
    {
        InterstitialAds ads = GameRoot.get_InterstitialAds();
        if (ads != null)
            ads.TryShow(action);
        else
            action();
    }

    public void OnLinkTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        Tracking.LogScreenAction(8);
        BaggingCards.OpenSupportLink();
    }

    public void MenuFromOrientation()
    {
        RunMenu();
    }

    public static void ShopFromCallback()
    {
        BaggingCards.OpenShop(ShopScreen.GeneralMessageKey);
    }

    // The count's factor k and its acceleration for a score.
    public static float CountFactor(float target)
    {
        return Mathf.Clamp(target / 1000000f, 1f, 5f);
    }

    public static float CountAcceleration(float target)
    {
        float k = CountFactor(target);
        return Mathf.Abs((target - 2000f * k) / (k * k));
    }

    // The pitch the count sound reaches at the end: a hundredth more per started 50 000 points, at
    // most 1.8; a score of nothing keeps the count sound at its own pitch.
    public static float TopPitch(float target)
    {
        float pitch = 1f;
        for (float rest = target; rest > 0f; rest -= 50000f)
            pitch += 0.01f;
        return Mathf.Clamp(pitch, 1f, 1.8f);
    }

    void Tick()
    {
        now = KitClock.Now;
        frameSeconds = (float)(now - lastTime).TotalSeconds;
        if (frameSeconds < 0f)
            frameSeconds = 0f;
        lastTime = now;
    }

    public IEnumerator ResultsRoutine()
    {
        now = lastTime = KitClock.Now;
        frameSeconds = 0f;
        SetScoreText(InitialScoreText);
        coinsShown = 0f;
        SetCoinsText(0f);
        if (coinsText != null)
            TextTable.ApplyStyle(CoinsStyleKey, ref coinsText, coinsText.transform.localPosition);
        BaggingCards.SetBoardButtons(board, false);
        yield return StartCoroutine(CountScoreRoutine());
        yield return StartCoroutine(CountCoinsRoutine());
        BaggingCards.SetBoardButtons(board, true);
    }

    public IEnumerator CountScoreRoutine()
    {
        float target = score;
        skipRequested = false;
        float shown = 0f;
        countFactor = CountFactor(target);
        countAcceleration = CountAcceleration(target);
        countSpeed = 2000f;
        topPitch = TopPitch(target);
        SoundManager sounds = GameRoot.get_SoundManager();
        AudioClip countClip = SoundLibrary.Level.Get(CountClipName) as AudioClip;
        scoreSource = sounds != null && countClip != null ? sounds.PlayClip(countClip, true, true) : -1;
        while (shown < target && !skipRequested)
        {
            if (sounds != null && scoreSource >= 0)
                sounds.SetPitch(scoreSource, Mathf.Lerp(1f, topPitch, shown / target));
            Tick();
            shown = Mathf.Clamp(shown + countSpeed * frameSeconds, 0f, target);
            countSpeed += countAcceleration * frameSeconds;
            SetScoreText(FormatScore(shown));
            yield return null;
        }
        if (target > 0f)
            SetScoreText(FormatScore(target));
        scoreSource = StopSource(scoreSource);
        if (target > BigScore && sounds != null)
        {
            AudioClip big = SoundLibrary.Level.Get(BigScoreClipName) as AudioClip;
            if (big != null)
                sounds.PlaySound(big);
        }
        if (isNewBest && newBestBadge != null)
        {
            YqAnimSpriteColor.Run(newBestBadge, YqAnimation.VALUE_MODE.Explicit, new Color(0f, 0f, 0f, 0f), Color.white,
                YqAnimation.Linear, 0.2f, 0f, null, null);
            YqAnimScale.Run(newBestBadge.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.one * 2f, Vector3.one,
                YqAnimation.QuintIn, 0.4f, 0f, null, CreditNewBestBonus);
            YqAnimJitterPosition.Run(newBestBadge.gameObject, new Vector3(0.2f, 0.2f, 0.2f), 0.2f, 0.4f, null, null);
            AudioClip best = SoundLibrary.Level.Get(NewBestClipName) as AudioClip;
            if (sounds != null && best != null)
                sounds.PlaySoundDelayed(best, 0.4f);
        }
    }

    void CreditNewBestBonus(YqAnimation ended)
    {
        int bonus = PlayerData.AddCoins(Mathf.Max(0, PlayerData.GetInt(NewBestBonusKey)), true);
        coinsShown += bonus;
        coinsEarned += bonus;
        SetCoinsText(coinsShown);
    }

    public IEnumerator CountCoinsRoutine()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        coinSource = sounds != null && coinSound != null ? sounds.PlayClip(coinSound, true, true) : -1;
        float a = coinsEarned / 9.0f;
        float v = 200f;
        while (coinsShown < coinsEarned && !skipRequested)
        {
            Tick();
            coinsShown = Mathf.Clamp(coinsShown + v * frameSeconds, 0f, coinsEarned);
            v += a * frameSeconds;
            SetCoinsText(coinsShown);
            yield return null;
        }
        coinsShown = coinsEarned;
        coinSource = StopSource(coinSource);
        SetCoinsText(coinsEarned);
    }
}
