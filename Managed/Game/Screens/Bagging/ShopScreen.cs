using System;
using System.Globalization;
using OrvelEngine;

// One offer of the coin shop: a button, the amount and price texts (each twice), a price icon and
// a done mark shown once the offer was used.
public class ShopItemTile : MonoBehaviour
{
    public UIPushButton button;
    public SpriteText amountText;
    public SpriteText amountShadow;
    public SpriteText priceText;
    public SpriteText priceShadow;
    public GameObject priceIcon;
    public SpriteRoot doneMark;
    public SpriteText titleText;
    public SpriteText titleShadow;
    public SpriteRoot picture;
    public GameObject badge;
    public OverlayCallback onTap;

    void Start()
    {
        if (button != null)
            button.SetInputHandler(OnButtonInput);
    }

    public void OnButtonInput(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap && onTap != null)
            onTap();
    }

    public void SetAmountText(string text)
    {
        if (amountText == null)
            return;
        amountText.Text = text;
        if (amountShadow != null)
            amountShadow.Text = text;
    }

    public void SetPriceText(string text)
    {
        if (priceText == null)
            return;
        priceText.Text = text;
        if (priceShadow != null)
            priceShadow.Text = text;
    }

    public void SetDone(bool done)
    {
        if (button != null)
            button.controlEnabled = !done;
        if (doneMark != null)
            doneMark.Hide(!done);
        if (priceIcon != null)
            priceIcon.SetActive(!done);
        if (priceText != null)
            priceText.Hide(done);
        if (priceShadow != null)
            priceShadow.Hide(done);
    }

    public void SetCallback(OverlayCallback callback)
    {
        onTap = callback;
    }
}

// The coin shop of the bagging mode: a card over the play field with a message line saying why it
// opened, a turning decoration and three free-coin offers (rate the game, publish the score,
// publish an achievement), each paying its reward once per installation. The amounts come from the
// remote-content document, which may still be loading when the card opens; the loading overlay
// covers the wait. Coins are credited through the player data only. Created hidden by the mode.
public class ShopScreen : MonoBehaviour
{
    public const string GeneralMessageKey = "SHOP_MESSAGE";
    public const string NotEnoughCoinsKey = "SHOP_NOT_ENOUGH";
    public const string RateKey = "FREE_COINS_RATE";
    public const string ScoreKey = "FREE_COINS_SCORE";
    public const string AchievementKey = "FREE_COINS_ACHIEVEMENT";
    public const string LoadingTextKey = "SHOP_LOADING";
    public const string FailedTextKey = "SHOP_LOAD_FAILED";
    public const string AmountPrefix = "+";
    public const float FailureShowTime = 5.0f;
    public static readonly Vector3 ShownPosition = new Vector3(0f, 0f, -16f);
    public static readonly Vector3 HiddenPosition = new Vector3(-30f, 0f, -16f);

    public GameObject spinner;
    public GameObject messageObject;
    public GameObject messageShadowObject;
    public ShopItemTile[] otherTiles = new ShopItemTile[5];
    public ShopItemTile rateTile;
    public ShopItemTile scoreTile;
    public ShopItemTile achievementTile;
    public UIPushButton closeButton;
    public AudioClip openSound;
    public LocalizedText messageText;
    public LocalizedText messageShadowText;
    public float spinSpeed = 1.0f;

    // Whether the internet can be reached; the engine's reading unless replaced.
    public static Func<bool> online = () => Application.internetReachability != NetworkReachability.NotReachable;

    bool isOpen;
    JsonNetFile subscribed;
    // The loading overlay is the shop's while it is up for the shop's document: closing the shop
    // takes it down, or it would stay over the play field (and its taps) with nothing to remove it.
    bool overlayShown;

    public bool IsOpen { get { return isOpen; } }

    void Awake()
    {
        messageText = messageObject != null ? messageObject.GetComponent<LocalizedText>() : null;
        messageShadowText = messageShadowObject != null ? messageShadowObject.GetComponent<LocalizedText>() : null;
    }

    void Update()
    {
        if (spinner != null)
            spinner.transform.Rotate(new Vector3(0f, 0f, spinSpeed * Time.deltaTime));
    }

    void OnDestroy()
    {
        Unsubscribe();
    }

    // Opening a shop that is open already only changes its message: the saved handler slots and
    // the document subscription stay single.
    public void Open(string message)
    {
        if (isOpen)
        {
            SetMessage(message);
            return;
        }
        isOpen = true;
        gameObject.SetActive(true);
        SetMessage(message);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && openSound != null)
            sounds.PlaySound(openSound);
        MarkUsed();
        ResetTexts();
        JsonNetFile document = PlayerData.GetContentDocument();
        OnDocumentState(document != null ? document.GetState() : JsonNetFile.RequestState.Ready, true);
        if (document != null)
        {
            document.stateChanged += OnDocumentState;
            subscribed = document;
        }
        transform.position = ShownPosition;
        Tracking.LogShopOpened(PlayerData.GetBalance());
        GameFlow.ButtonsEnabled = true;
        ScreenOrientationHelper.Push();
        ScreenOrientationHelper.SetHandlers(CloseFromCallback, null, CloseFromCallback);
    }

    void SetMessage(string message)
    {
        foreach (LocalizedText text in new LocalizedText[] { messageText, messageShadowText })
        {
            if (text == null)
                continue;
            text.textKey = message;
            if (text.initialized)
                text.Apply();
            else
                text.Init();
        }
    }

    void MarkUsed()
    {
        if (rateTile != null)
            rateTile.SetDone(PlayerData.GetRewardFlagA());
        if (scoreTile != null)
            scoreTile.SetDone(PlayerData.GetRewardFlagB());
        if (achievementTile != null)
            achievementTile.SetDone(PlayerData.GetRewardFlagC());
    }

    public void Close()
    {
        Unsubscribe();
        if (overlayShown)
        {
            ScreenController screens = GameRoot.get_ScreenController();
            if (screens != null)
                screens.HideLoading();
            overlayShown = false;
        }
        isOpen = false;
        transform.position = HiddenPosition;
        gameObject.SetActive(false);
    }

    void Unsubscribe()
    {
        if (subscribed != null)
            subscribed.stateChanged -= OnDocumentState;
        subscribed = null;
    }

    public void OnDocumentState(JsonNetFile.RequestState state)
    {
        OnDocumentState(state, false);
    }

    void OnDocumentState(JsonNetFile.RequestState state, bool opening)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        switch (state)
        {
            case JsonNetFile.RequestState.Loading:
                if (screens != null)
                {
                    overlayShown = true;
                    screens.ShowLoading();
                    screens.SetLoadingText(TextTable.GetText(LoadingTextKey));
                }
                break;
            case JsonNetFile.RequestState.Ready:
                Fill();
                if (!opening && screens != null)
                    screens.HideLoading();
                overlayShown = false;
                break;
            case JsonNetFile.RequestState.Failed:
                if (screens != null)
                {
                    overlayShown = true;
                    screens.ShowLoading();
                    screens.SetLoadingText(TextTable.GetText(FailedTextKey));
                    screens.HideLoadingAfter(FailureShowTime);
                }
                Fill();
                break;
        }
    }

    public void Fill()
    {
        if (rateTile != null)
            rateTile.SetCallback(OnRateOffer);
        if (scoreTile != null)
            scoreTile.SetCallback(OnScoreOffer);
        if (achievementTile != null)
            achievementTile.SetCallback(OnAchievementOffer);
        if (closeButton != null)
            closeButton.SetInputHandler(OnCloseTap);
        SetAmount(rateTile, RateKey);
        SetAmount(scoreTile, ScoreKey);
        SetAmount(achievementTile, AchievementKey);
    }

    static void SetAmount(ShopItemTile tile, string key)
    {
        if (tile != null)
            tile.SetAmountText(AmountPrefix + PlayerData.GetInt(key).ToString(CultureInfo.InvariantCulture));
    }

    public void ResetTexts()
    {
        foreach (ShopItemTile tile in new ShopItemTile[] { rateTile, scoreTile, achievementTile })
            if (tile != null)
                tile.SetAmountText("");
    }

    public void OnCloseTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap)
            CloseFromCallback();
    }

    public void CloseFromCallback()
    {
        if (!isOpen)
            return;
        ScreenOrientationHelper.Pop();
        Close();
    }

    public void OnRateOffer()
    {
        Tracking.LogShopItem(RateKey);
        if (PlayerData.GetRewardFlagA())
            return;
        if (!online())
        {
            Popups.ShowNoConnection();
            return;
        }
        GameRoot.SetResumeAction(PayRateReward);
        // Reachability was checked just above.
        ExternalLinks.Open(RatingManager.StoreRatingAddress());
    }

    // Runs once, when the application comes back to the foreground; a reward already paid (say by
    // an earlier return) is not paid again.
    public void PayRateReward()
    {
        if (PlayerData.GetRewardFlagA())
            return;
        int amount = Reward(RateKey);
        PlayerData.SetRewardFlagA(true);
        PlayerData.AddCoins(amount, false);
        Paid(rateTile, amount);
    }

    public void OnScoreOffer()
    {
        Tracking.LogShopItem(ScoreKey);
        if (!BaggingCards.SocialLoggedIn())
        {
            BaggingCards.SocialLogin();
            return;
        }
        if (PlayerData.GetRewardFlagB())
            return;
        BaggingCards.PostScore(PayScoreReward);
    }

    public void OnAchievementOffer()
    {
        Tracking.LogShopItem(AchievementKey);
        if (!BaggingCards.SocialLoggedIn())
        {
            BaggingCards.SocialLogin();
            return;
        }
        if (PlayerData.GetRewardFlagC())
            return;
        BaggingCards.PostAchievement(PayAchievementReward);
    }

    public void PayScoreReward(bool success)
    {
        if (!success || PlayerData.GetRewardFlagB())
            return;
        int amount = Reward(ScoreKey);
        PlayerData.SetRewardFlagB(true);
        PlayerData.AddCoins(amount, false);
        Paid(scoreTile, amount);
    }

    public void PayAchievementReward(bool success)
    {
        if (!success || PlayerData.GetRewardFlagC())
            return;
        int amount = Reward(AchievementKey);
        PlayerData.SetRewardFlagC(true);
        PlayerData.AddCoins(amount, false);
        Paid(achievementTile, amount);
    }

    // Remote amounts are not trusted to take coins.
    static int Reward(string key)
    {
        return Mathf.Max(0, PlayerData.GetInt(key));
    }

    // The credit and its paid flag reach the disk together, at once.
    static void Paid(ShopItemTile tile, int amount)
    {
        PlayerData.Flush();
        if (tile != null)
            tile.SetDone(true);
        Popups.ShowFreeCoins(amount);
    }
}
