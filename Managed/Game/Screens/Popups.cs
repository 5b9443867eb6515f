using System;
using System.Globalization;
using OrvelEngine;

// The game's dialogs: each show operation fills a record with localised texts, a picture and its
// answers and queues it. Texts taken from the sheets as format strings are formatted inside a
// guard, so a translated text with a bad format item shows unformatted with the value appended.
public static class Popups
{
    public const string HighlightOpen = "[#FFD200]";
    public const string HighlightClose = "[#FFFFFF]";
    public const string PackTitleKey = GameNames.PopupPackTitleTextKey;
    public const string LevelTitleKey = GameNames.PopupLevelTitleTextKey;
    public const string PlayKey = GameNames.PopupPlayTextKey;
    public const string ToLevelsKey = GameNames.PopupToLevelsTextKey;
    public const string ChooseKey = GameNames.PopupChooseTextKey;
    public const string LaterKey = GameNames.PopupLaterTextKey;
    public const string LevelTextKey = GameNames.PopupLevelTextTextKey;
    public const string OkKey = GameNames.PopupOkTextKey;
    public const string CancelKey = GameNames.PopupCancelTextKey;
    public const string CoinsTitleKey = GameNames.PopupCoinsTitleTextKey;
    public const string CoinsBodyKey = GameNames.PopupCoinsBodyTextKey;
    public const string FreeCoinsKey = GameNames.PopupFreeCoinsTextKey;
    public const string InviteKey = GameNames.PopupInviteTextKey;
    public const string ConnectionKey = GameNames.PopupConnectionTextKey;
    public const string RetryKey = GameNames.PopupRetryTextKey;
    public const string ConnectionTitle = "Network!";
    public const string GameServiceTitleKey = GameNames.PopupGameServiceTitleTextKey;
    public const string GameServiceBodyKey = GameNames.PopupGameServiceBodyTextKey;
    public const string QuitTitleKey = GameNames.PopupQuitTitleTextKey;
    public const string QuitBodyKey = GameNames.PopupQuitBodyTextKey;
    public const string StayKey = GameNames.PopupStayTextKey;
    public const string QuitKey = GameNames.PopupQuitTextKey;
    public const string SharedPicturePath = "Popups/Pictures/shared_picture";
    public const string FriendScoreKeyA = "POPUP_FRIEND_SCORE_A";
    public const string FriendScoreKeyB = "POPUP_FRIEND_SCORE_B";
    public const string FriendScoreStyleKey = "POPUP_FRIEND_SCORE_STYLE";
    public const string FriendScoreSeparatorA = " ";
    public const string FriendScoreSeparatorB = ", ";
    public const string FriendScoreToken = "{SCORE!}";
    public const string FriendPromptTitleKey = "POPUP_FRIEND_PROMPT_TITLE";
    public const string FriendPromptBodyKey = "POPUP_FRIEND_PROMPT_BODY";
    // The invitation's placeholders and the interface library's entries of its two pictures.
    public const string FirstCountToken = GameNames.InviteCountPlaceholder;
    public const string SecondCountToken = GameNames.InviteSentPlaceholder;
    public const string ThirdCountToken = GameNames.InviteJoinPlaceholder;
    public const string CoinsToken = GameNames.InviteCoinsPlaceholder;
    public const int InvitePictureSlot = 2;
    public const int MessagePictureSlot = 3;
    public const float PackIconScale = 0.68f;
    public const float LevelIconScale = 1.2f;

    // The rating prompt: asked after an answer, it returns true when it has queued its prompt and
    // will run the callback when that prompt has closed. Tests replace it to script the answer.
    public static readonly Func<bool, bool, bool, Action, bool> DefaultRatingPrompt =
        (goodResult, progressed, deferOnly, then) =>
            RatingManager.MaybePrompt(goodResult, progressed, deferOnly, then == null ? (PopupCallback)null : p => then());
    public static Func<bool, bool, bool, Action, bool> ratingPrompt = DefaultRatingPrompt;

    static bool MaybeRate(Action afterRating)
    {
        return ratingPrompt != null && ratingPrompt(true, true, true, afterRating);
    }

    public static string Text(string key) { return TextTable.GetText(key); }

    public static string Highlight(string value) { return HighlightOpen + value + HighlightClose; }

    // The sheet text of the key with its format item 0 filled; a text that is no valid format
    // with one argument is logged and shown as it is, with the value after it.
    public static string FormatSheetText(string key, string value)
    {
        string template = Text(key) ?? "";
        try
        {
            return string.Format(CultureInfo.InvariantCulture, template, value);
        }
        catch (FormatException)
        {
            Debug.LogError("Popups: the text of " + key + " is not a valid format with one value; it is shown unformatted");
            return template + " " + value;
        }
    }

    // The key actions of a dialog: the slots are saved, then the first and third act on the popup.
    static void InstallKeys(Popup popup, bool thirdIsSecond)
    {
        ScreenOrientationHelper.Push();
        Action first = popup.PressFirstButton;
        ScreenOrientationHelper.SetHandlers(first, null, thirdIsSecond ? (Action)popup.PressSecondButton : first);
    }

    static readonly PopupCallback restoreKeys = p => ScreenOrientationHelper.Pop();

    static PopupCallback StyledKeys(string styleKey, bool thirdIsSecond)
    {
        return p =>
        {
            SpriteText body = BodyOf(p);
            if (body != null)
                TextTable.ApplyStyle(styleKey, ref body, body.transform.localPosition);
            InstallKeys(p, thirdIsSecond);
        };
    }

    static SpriteText BodyOf(Popup popup)
    {
        PopupA notice = popup as PopupA;
        if (notice != null)
            return notice.bodyText;
        PopupB picture = popup as PopupB;
        return picture != null ? picture.bodyText : null;
    }

    static GameObject SharedPicture()
    {
        return Resources.Load(SharedPicturePath) as GameObject;
    }

    // Unlocks ------------------------------------------------------------------------------------

    // The answers of the two unlock dialogs, with the pack or level they were asked for.
    sealed class UnlockAnswers
    {
        public LevelPack pack;
        public bool singleLevel;
        public LevelInfo level;

        void Log(int choice)
        {
            int id = pack != null ? pack.packNumber - 1 : -1;
            if (level == null)
                Tracking.LogPopupChoiceShort(id, choice);
            else
                Tracking.LogPopupChoice(id, level.GetIndexInPack(), choice);
        }

        public void Play(Popup popup)
        {
            Log(0);
            ScreenOrientationHelper.Pop();
            GameFlow flow = GameRoot.get_GameFlow();
            PopupWide box = popup as PopupWide;
            if (level == null && flow != null && flow.state == GameState.LevelSelect)
            {
                if (box != null)
                    box.GoToPack(pack, singleLevel ? GameState.Playing : GameState.PackSelect);
                return;
            }
            GameState target = level == null ? GameState.LevelSelect : GameState.PackSelect;
            popup.onDismissed = answered =>
            {
                Action go = () => { if (box != null) box.GoToPack(pack, target); };
                if (!MaybeRate(go))
                    go();
            };
        }

        public void Later(Popup popup)
        {
            Log(1);
            ScreenOrientationHelper.Pop();
            popup.onDismissed = ratingStep;
        }
    }

    static readonly PopupCallback ratingStep = p => MaybeRate(null);

    static PopupCallback PushKeys()
    {
        return p => InstallKeys(p, false);
    }

    public static void ShowPackUnlocked(LevelPack pack, int kind)
    {
        if (pack == null)
            return;
        UnlockAnswers answers = new UnlockAnswers();
        answers.pack = pack;
        answers.singleLevel = pack.levels != null && pack.levels.Count == 1;
        int amount = kind == 1 ? pack.starsRequired : kind == 2 ? pack.bonusRequired : 0;
        PopupQueue.ShowWide(kind, amount.ToString(CultureInfo.InvariantCulture), Text(PackTitleKey), pack.iconPrefab,
            Vector3.one * PackIconScale, Text(pack.textKey), Text(answers.singleLevel ? PlayKey : ChooseKey), Text(LaterKey),
            PushKeys(), null, answers.Play, answers.Later);
    }

    public static void ShowLevelUnlocked(LevelInfo level)
    {
        if (level == null || level.pack == null)
            return;
        LevelPack pack = level.pack;
        UnlockAnswers answers = new UnlockAnswers();
        answers.pack = pack;
        answers.level = level;
        int index = level.GetIndexInPack();
        int group = index / LevelPack.GroupSize;
        GameObject icon = group >= 0 && group < pack.groupIcons.Length && pack.groupIcons[group] != null
            ? pack.groupIcons[group] : pack.iconPrefab;
        string key = group >= 0 && group < pack.groupTextKeys.Length && !string.IsNullOrEmpty(pack.groupTextKeys[group])
            ? pack.groupTextKeys[group] : LevelTextKey;
        // Its answer leads to the level grid with the new level marked: its label says so.
        // The sheets' level text names the level by a "{0}" placeholder; the number fills it in
        // (a group's own text may have none).
        string number = (index + 1).ToString(CultureInfo.InvariantCulture);
        PopupQueue.ShowWide(1, number, Text(LevelTitleKey), icon, Vector3.one * LevelIconScale,
            Text(key).Replace("{0}", number), Text(ToLevelsKey), Text(LaterKey), PushKeys(), null, answers.Play,
            answers.Later);
    }

    // The bagging mode's dialogs --------------------------------------------------------------

    public static readonly string[] HelpTitleKeys = { "POPUP_HELP_TITLE_1", "POPUP_HELP_TITLE_2", "POPUP_HELP_TITLE_3", "" };
    public const string HelpButtonKey = "POPUP_HELP_NEXT";
    public const string SummaryTitleKey = "POPUP_SUMMARY_TITLE";

    static BaggingAssets BaggingConfiguration()
    {
        BaggingMode mode = BaggingMode.Instance;
        return mode != null ? mode.assets : null;
    }

    // One how-to-play page (0 to 3) on the picture popup, its picture from the running bagging
    // mode; the key actions are saved while it shows and put back when it has gone.
    static void ShowHowToPlayPage(int page)
    {
        BaggingAssets assets = BaggingConfiguration();
        if (assets == null)
        {
            Debug.LogError("Popups: the how-to-play pages need a running bagging mode");
            return;
        }
        GameObject picture = assets.helpPagePictures != null && page < assets.helpPagePictures.Length ? assets.helpPagePictures[page] : null;
        string titleKey = HelpTitleKeys[page];
        PopupQueue.ShowPicture(titleKey.Length > 0 ? Text(titleKey) : "", Text(HelpButtonKey), picture, Vector3.one, Vector3.zero,
            PushKeys(), restoreKeys, null);
    }

    public static void ShowHowToPlayPage1() { ShowHowToPlayPage(0); }
    public static void ShowHowToPlayPage2() { ShowHowToPlayPage(1); }
    public static void ShowHowToPlayPage3() { ShowHowToPlayPage(2); }
    public static void ShowHowToPlayPage4() { ShowHowToPlayPage(3); }

    public static void ShowProgressBonus(int stars, int score, int coinsForStars, int coinsForScore)
    {
        BaggingAssets assets = BaggingConfiguration();
        if (assets == null)
            return;
        PopupCallback opened = p =>
        {
            BonusCard card = p.Icon != null ? p.Icon.GetComponent<BonusCard>() : null;
            if (card != null)
                card.SetValues(stars, score, coinsForStars, coinsForScore);
            InstallKeys(p, false);
        };
        PopupQueue.ShowIconNotice(Text(CoinsTitleKey), "", Text(OkKey), assets.bonusPicture, Vector3.one, Vector3.zero, opened,
            restoreKeys, null);
    }

    public static void ShowRewardSummary(int stars, int score, int starCoins, int scoreCoins)
    {
        BaggingAssets assets = BaggingConfiguration();
        if (assets == null)
            return;
        PopupCallback opened = p =>
        {
            CountLabels counts = p.Icon != null ? p.Icon.GetComponent<CountLabels>() : null;
            if (counts != null)
                counts.SetCounts(stars, score, starCoins, scoreCoins);
            InstallKeys(p, false);
        };
        PopupQueue.ShowIconNotice(Text(SummaryTitleKey), "", Text(OkKey), assets.summaryPicture, Vector3.one, Vector3.zero, opened,
            restoreKeys, null);
    }

    // Coins --------------------------------------------------------------------------------------

    public static void ShowCoinsReceived(int amount)
    {
        PopupQueue.ShowIconNotice(Text(CoinsTitleKey), FormatSheetText(CoinsBodyKey, Highlight(GameUtil.FormatNumber(amount))),
            Text(OkKey), null, Vector3.one, Vector3.zero, StyledKeys(CoinsBodyKey, false), restoreKeys, null);
    }

    public static void ShowFreeCoins(int coins)
    {
        PopupQueue.ShowIconNotice("", FormatSheetText(FreeCoinsKey, Highlight(GameUtil.FormatNumber(coins))), Text(OkKey), null,
            Vector3.one, Vector3.zero, StyledKeys(FreeCoinsKey, false), restoreKeys, null);
    }

    // Social -------------------------------------------------------------------------------------

    public static void ShowFacebookInvite(int first, int second, int third, int coins)
    {
        PopupCallback shown = p =>
        {
            p.ReplaceInTexts(FirstCountToken, Highlight(GameUtil.FormatNumber(first)));
            p.ReplaceInTexts(SecondCountToken, second.ToString(CultureInfo.InvariantCulture));
            p.ReplaceInTexts(ThirdCountToken, third.ToString(CultureInfo.InvariantCulture));
            p.ReplaceInTexts(CoinsToken, GameUtil.FormatNumber(coins));
            InstallKeys(p, false);
        };
        PopupQueue.ShowPicture("", Text(InviteKey), LibraryPicture(InvitePictureSlot), Vector3.one, Vector3.zero, shown,
            restoreKeys, null);
    }

    public static void ShowFacebookMessage(int coins)
    {
        PopupCallback shown = p =>
        {
            p.ReplaceInTexts(CoinsToken, GameUtil.FormatNumber(coins));
            InstallKeys(p, false);
        };
        PopupQueue.ShowPicture("", Text(OkKey), LibraryPicture(MessagePictureSlot), Vector3.one, Vector3.zero, shown,
            restoreKeys, null);
    }

    // The beaten friend's name and the player's score, already formatted.
    public static void ShowFriendScore(string friendName, string score)
    {
        string body = Text(FriendScoreKeyA) + FriendScoreSeparatorA + (friendName ?? "") + FriendScoreSeparatorB
            + (Text(FriendScoreKeyB) ?? "").Replace(FriendScoreToken, Highlight(score ?? ""));
        PopupQueue.ShowIconChoice("", SharedPicture(), Vector3.one, new Vector3(0f, 1f, 0f), body, Text(OkKey), "", null,
            StyledKeys(FriendScoreStyleKey, false), restoreKeys, null, null);
    }

    // A prompt whose confirm button runs the action (the social log-out of the player's own row).
    public static void ShowFriendPrompt(PopupCallback confirm)
    {
        PopupQueue.ShowIconChoice(Text(FriendPromptTitleKey), SharedPicture(), Vector3.one, Vector3.zero, Text(FriendPromptBodyKey),
            Text(OkKey), Text(CancelKey), null, p => InstallKeys(p, true), restoreKeys,
            confirm, null);
    }

    static GameObject LibraryPicture(int slot)
    {
        return UIPrefabSlots.Get(GameResources.get_UIPrefabs(), slot);
    }

    static bool LevelInPlay()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null && mode.playState == 1;
    }

    public static void ShowFacebookConnect(PopupCallback retry)
    {
        if (LevelInPlay())
            return;
        PopupQueue.ShowIconChoice(ConnectionTitle, SharedPicture(), Vector3.one * 0.8f, new Vector3(0f, 1f, 0f), Text(ConnectionKey),
            Text(RetryKey), Text(CancelKey), null, StyledKeys(ConnectionKey, true), restoreKeys, retry, null);
    }

    public static void ShowNoConnection()
    {
        if (LevelInPlay())
            return;
        PopupQueue.ShowIconChoice(ConnectionTitle, SharedPicture(), Vector3.one * 0.8f, new Vector3(0f, 1f, 0f), Text(ConnectionKey),
            Text(OkKey), "", null, StyledKeys(ConnectionKey, true), restoreKeys, null, null);
    }

    public static void ShowGameCenterPrompt()
    {
        PopupQueue.ShowIconChoice(Text(GameServiceTitleKey), SharedPicture(), Vector3.one * 0.6f, Vector3.zero, Text(GameServiceBodyKey),
            Text(OkKey), "", null, null, null, null, null);
    }

    // Quit ---------------------------------------------------------------------------------------

    // Run when the quit dialog has gone: the screen flashes to black, then the root quits.
    static readonly PopupCallback quitStep = p =>
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.FlashSceneToBlack(tween => GameRoot.quitRequested = true);
        else
            GameRoot.quitRequested = true;
    };

    public static void ShowMenuPrompt()
    {
        PopupCallback shown = p =>
        {
            ScreenOrientationHelper.Push();
            ScreenOrientationHelper.SetHandlers(() => { p.onDismissed = quitStep; p.Close(); }, null,
                () => { p.Close(); ScreenOrientationHelper.Pop(); });
        };
        PopupQueue.ShowIconChoice(Text(QuitTitleKey), SharedPicture(), Vector3.one, Vector3.zero, Text(QuitBodyKey), Text(QuitKey),
            Text(StayKey), null, shown, null, p => p.onDismissed = quitStep, restoreKeys);
    }
}
