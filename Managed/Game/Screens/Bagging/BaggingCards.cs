using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// What the bagging level's cards share: the screen-edge layout, the marker each card places once,
// and the cards' way to the running bagging mode (its coin shop, level board and marker prefab)
// and to the services they report to. Where an owner is not part of the game yet its step is
// skipped here, in one place.
public static class BaggingCards
{
    public static readonly Vector3 MarkerViewport = new Vector3(0.5f, 0f, 0f);
    public const float MarkerRise = 1.6f;
    public const float MarkerDepth = -2f;

    // World x of the left and right screen-edge markers; false (logged once) when the scene lacks one.
    public static bool EdgeMarkers(out float left, out float right)
    {
        return MenuNames.EdgeXs("The bagging card", out left, out right);
    }

    // The marker under a card, made once from the mode's marker prefab; null without a prefab or
    // when the copy is not a game object.
    public static GameObject PlaceMarker(Transform card)
    {
        GameObject prefab = MarkerPrefab();
        if (prefab == null)
            return null;
        Camera view = Camera.main;
        Vector3 p = view != null ? view.ViewportToWorldPoint(MarkerViewport) : Vector3.zero;
        Vector3 at = new Vector3(p.x, p.y + MarkerRise, MarkerDepth);
        GameObject made = Object.Instantiate(prefab, at, Quaternion.identity) as GameObject;
        if (made == null)
            return null;
        made.transform.parent = card;
        made.transform.localPosition = at;
        return made;
    }

    // ---- The running bagging mode.

    public static BaggingMode Mode() { return BaggingMode.Instance; }

    // The level record's win count and the mode's intro flag (its tutorial on a first play).
    public static int Wins()
    {
        BaggingMode mode = Mode();
        return mode != null && mode.levelInfo != null ? mode.levelInfo.wins : 0;
    }

    public static bool IntroFlag()
    {
        BaggingMode mode = Mode();
        return mode != null && mode.tutorialEnabled;
    }

    // The mode's power-up prefabs, in slot order; none without a mode.
    public static Powerup[] PowerupPrefabs()
    {
        BaggingMode mode = Mode();
        return mode != null && mode.assets != null ? mode.assets.powerupPrefabs : null;
    }

    public static void ShowHowToPlay()
    {
        BaggingMode mode = Mode();
        if (mode != null)
            mode.ShowHowToPlay();
    }

    public static int ModeMultiplier()
    {
        BaggingMode mode = Mode();
        return mode != null ? mode.scoreMultiplier : 1;
    }

    public static void SetModeMultiplier(int k)
    {
        BaggingMode mode = Mode();
        if (mode != null)
            mode.scoreMultiplier = k;
    }

    public static ThemeSelector ModeSelector()
    {
        BaggingMode mode = Mode();
        return mode != null ? mode.themeSelector : null;
    }

    public static FloatingHint ModeBanner()
    {
        BaggingMode mode = Mode();
        return mode != null ? mode.hint : null;
    }

    public static GameObject MarkerPrefab()
    {
        BaggingMode mode = Mode();
        return mode != null ? mode.markerPrefab : null;
    }

    // Opens the running mode's coin shop with the message.
    public static void OpenShop(string messageKey)
    {
        BaggingMode mode = Mode();
        if (mode != null && mode.shopScreen != null)
            mode.shopScreen.Open(messageKey);
    }

    // The multiplier sound at the pitch of k's entry (2, 4, 8 take entries 0, 1, 2 when the list
    // has them; other values keep the clip's pitch).
    public static void PlayMultiplierSound(int k)
    {
        BaggingMode mode = Mode();
        SoundManager sounds = GameRoot.get_SoundManager();
        if (mode == null || sounds == null || mode.multiplierSound == null)
            return;
        int source = sounds.PlaySound(mode.multiplierSound);
        int entry = k == 2 ? 0 : k == 4 ? 1 : k == 8 ? 2 : -1;
        float[] pitches = mode.multiplierPitches;
        if (entry >= 0 && pitches != null && entry < pitches.Length)
            sounds.SetPitch(source, pitches[entry]);
    }

    public static void PlayLandingSound()
    {
        BaggingMode mode = Mode();
        SoundManager sounds = GameRoot.get_SoundManager();
        if (mode != null && sounds != null && mode.landingSound != null)
            sounds.PlaySound(mode.landingSound);
    }

    // The mode's level board and its two login buttons.
    public static MonoBehaviour ModeBoard()
    {
        BaggingMode mode = Mode();
        return mode != null ? mode.leaderboardScreen : null;
    }

    public static void SetBoardButtons(MonoBehaviour board, bool on)
    {
        LeaderboardScreen screen = board as LeaderboardScreen;
        if (screen != null)
            screen.SetLoginButtonsEnabled(on);
    }

    // The popup callbacks the running mode installs again on resuming.
    public static void RegisterPopupCallbacks()
    {
        BaggingMode mode = Mode();
        if (mode != null)
            mode.RegisterPopupCallbacks();
    }

    // The marker's switch: a step of the mode that the bagging mode does not offer yet, skipped
    // here until it does.
    public static void SwitchMarker(GameObject marker, bool on) { }

    // The running mode's colour feedback.
    public static void ModeColour(Color c)
    {
        BaggingMode mode = Mode();
        if (mode != null)
            mode.SetFeedbackColour(c);
    }

    public static void PlayClick() { LevelScreens.PlayClick(); }

    public static void PlayBack() { LevelScreens.PlayBack(); }

    // ---- Services.

    // A fresh load of the remote-content document, when its copy is old enough.
    public static void ReloadContent()
    {
        JsonNetFile content = PlayerData.GetContentDocument();
        if (content != null)
            content.RefreshIfStale();
    }

    // The social network: its login, and the story a reward offer publishes.
    public static bool SocialLoggedIn() { return FacebookControl.IsLoggedIn(); }
    public static void SocialLogin() { FacebookControl.Login(); }
    public static void PostScore(Action<bool> done) { FacebookControl.ShareStory(done); }
    public static void PostAchievement(Action<bool> done) { FacebookControl.ShareStory(done); }

    // The support mail about the current level, named in the player's language.
    public static void OpenSupportLink() { LevelScreens.OpenSupportMail(); }
}
