using OrvelEngine;

public enum RatingChoice
{
    NoAnswer = 0,
    Later = 1,
    Rated = 2,
}

// Decides when to ask the player to rate the game. A prompt is due by sessions or play time
// since the last prompt, after a gap, and only at a good level result; other moments can only
// mark it due for the next good one. After rating, only a new game version asks again. All
// lasting state sits in the game configuration. Main thread only.
public static class RatingManager
{
    public struct RatingProfile
    {
        public int sessions;
        public float dueHours;
        public float gapHours;

        public RatingProfile(int sessions, float dueHours, float gapHours)
        {
            this.sessions = sessions;
            this.dueHours = dueHours;
            this.gapHours = gapHours;
        }
    }

    public struct RatingText
    {
        public string titleKey;
        public string messageKey;

        public RatingText(string titleKey, string messageKey)
        {
            this.titleKey = titleKey;
            this.messageKey = messageKey;
        }
    }

    public static readonly RatingProfile[,] profiles =
    {
        { new RatingProfile(8, 2.0f, 1.0f), new RatingProfile(16, 4.0f, 2.0f), new RatingProfile(32, 8.0f, 1.0f) },
        { new RatingProfile(0, 0.5f, 0.5f), new RatingProfile(0, 1.0f, 1.0f), new RatingProfile(0, 3.0f, 3.0f) },
    };

    public static readonly RatingText[] texts =
    {
        new RatingText("RATE_TITLE_A", "RATE_MESSAGE_A"),
        new RatingText("RATE_TITLE_B", "RATE_MESSAGE_B"),
        new RatingText("RATE_TITLE_NEW", "RATE_MESSAGE_NEW"),
    };

    public const string StoreAddressPreview = "https://store.orvel-games.com/preview/bagtheshopping/rate";
    public const string StoreAddressDeluxe = "https://store.orvel-games.com/bagtheshopping-deluxe/rate";
    public const string StoreAddressLite = "https://store.orvel-games.com/bagtheshopping-lite/rate";
    public const string StoreAddress = "https://store.orvel-games.com/bagtheshopping/rate";

    public static bool sessionsReached;
    public static bool timeReached;
    public static bool dueFlagged;

    const float SecondsPerHour = 60.0f * 60.0f;

    // Steps of the prompt decision: -1 when no prompt is to be shown now (a deferred call that
    // finds it due marks it for later), else the text the prompt shows, with the prompt recorded.
    public static int Evaluate(bool goodResult, bool progressed, bool deferOnly)
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null)
            return -1;
        int choice = config.GetRatingCount();
        int row = BuildInfo.Variant == 3 ? 1 : 0;
        float playTime = config.GetTotalPlayTime() + Tracking.GetSessionPlayTime();
        float elapsed = playTime - config.GetRatingTime();
        int store = BuildInfo.Target;
        if (store == 7 || store == 14 || store == 9 || store == 15 || (BuildInfo.Variant == 3 && store == 4))
            return -1;
        if (choice < 0 || choice > 2)
            return -1;
        RatingProfile p = profiles[row, choice];
        if (!(elapsed > p.gapHours * SecondsPerHour))
            return -1;
        if (!goodResult && !progressed)
            return -1;
        int sessions = config.GetSessionCount();
        sessionsReached = sessions - config.GetRatingValueA() >= p.sessions;
        timeReached = elapsed >= p.dueHours * SecondsPerHour;
        dueFlagged = deferOnly || config.GetRatingDone();
        if (!sessionsReached && !timeReached && !dueFlagged)
            return -1;
        bool newVersion = config.GetRatedVersion() != GameConfig.RunningVersion();
        if (choice == (int)RatingChoice.Rated && !newVersion)
            return -1;
        if (deferOnly)
        {
            config.SetRatingDone(true);
            return -1;
        }
        int shown = config.GetRatingValueB();
        int textIndex = newVersion ? 2 : shown % (choice + 1);
        config.ResetRatingState(playTime, sessions, shown + 1);
        return textIndex;
    }

    // The text-table keys of the prompt's two buttons, and the prompt's picture.
    public const string RateButtonKey = GameNames.RatingRateButtonTextKey;
    public const string LaterButtonKey = GameNames.RatingLaterButtonTextKey;
    public const string PicturePath = "Popups/RatePicture";

    // Asks for a rating when the decision says so: queues the prompt, with `onClosed` run when it
    // closes, and answers true; otherwise false (a deferred call that finds it due only marks it).
    public static bool MaybePrompt(bool goodResult, bool progressed, bool deferOnly, PopupCallback onClosed)
    {
        int textIndex = Evaluate(goodResult, progressed, deferOnly);
        if (textIndex < 0)
            return false;
        ShowPrompt(textIndex, onClosed);
        return true;
    }

    static void ShowPrompt(int textIndex, PopupCallback onClosed)
    {
        GameConfig config = GameRoot.get_GameConfig();
        int choiceWhenShown = config != null ? config.GetRatingCount() : 0;
        RatingText text = texts[textIndex];
        GameObject picture = Resources.Load(PicturePath) as GameObject;
        PopupQueue.ShowIconChoice("", picture, Vector3.one, Vector3.zero, TextTable.Lookup(text.messageKey),
            TextTable.Lookup(LaterButtonKey), TextTable.Lookup(RateButtonKey), null, null, onClosed,
            p => Later(choiceWhenShown), p => Rate());
    }

    static int Reason()
    {
        return sessionsReached ? 0 : timeReached ? 1 : 2;
    }

    // The prompt's rate button.
    public static void Rate()
    {
        GameConfig config = GameRoot.get_GameConfig();
        Tracking.LogRatingPrompt(0, Reason(), config != null ? config.GetRatingCount() : 0);
        if (config != null)
            config.SetRatingCount((int)RatingChoice.Rated);
        AchievementManager manager = AchievementManager.instance;
        if (manager != null)
            manager.ratedGame.AddProgress(1);
        ExternalLinks.Open(StoreRatingAddress());
    }

    // The prompt's later button, with the answer stored when the prompt was shown.
    public static void Later(int choiceWhenShown)
    {
        GameConfig config = GameRoot.get_GameConfig();
        Tracking.LogRatingPrompt(1, Reason(), config != null ? config.GetRatingCount() : 0);
        if (config != null)
            config.SetRatingCount(choiceWhenShown == (int)RatingChoice.Rated ? (int)RatingChoice.Rated : (int)RatingChoice.Later);
    }

    public static string StoreRatingAddress()
    {
        if (BuildInfo.Target == 0)
            return StoreAddressPreview;
        if (BuildInfo.Variant == 3)
            return StoreAddressDeluxe;
        return BuildInfo.SubTarget == 1 ? StoreAddressLite : StoreAddress;
    }
}
