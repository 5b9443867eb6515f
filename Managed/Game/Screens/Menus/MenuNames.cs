using System;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The literals of the menu screens: scene object names, child names, resource names, formats.
public static class MenuNames
{
    public const string LeftEdgeMarker = GameNames.LeftEdgeMarker;
    public const string RightEdgeMarker = GameNames.RightEdgeMarker;
    public const string MenuStartSound = "menu_whoosh";
    public const string PackSelectSound = "menu_pack_slide";
    public const string BackdropSlideSound = "menu_curtain";
    public const string CurtainTexture = GameNames.MenuCurtainTexture;
    public const string CurtainColourProperty = "_Color";
    public const string LoaderScene = "Menu";
    public const string TotalsFormat = "{0}";
    public const string PercentSuffix = "%";
    public const string PointsSeparator = "/";
    public const string AchievementPicturePrefix = "Achievements/";
    public const string SlotPrefix = "Slot";
    public const string GuiLayer = "GUI";
    public const string DecorationLayer = "GUI";
    public const string ModelShadowChild = "Shadow";
    public const string ModelFaceChild = "Face";
    public const string ScoreIconChild = "ScoreIcon";
    public const string StarIconChild = "StarIcon";
    public const string ProgressTextChild = "ProgressText";
    public const string BestResultChild = "BestText";
    public const string LabelChild = "Label";
    public const string LabelShadowChild = "LabelShadow";
    public const string NameChild = "Name";
    public const string NameShadowChild = "NameShadow";
    public const string EntryLabelKey = "pack_label";
    public const string ListAnchorA = "PackListAnchorA";
    public const string ListAnchorB = "PackListAnchorB";
    // The transition a delayed panel extends: the one its Present runs.
    public const string PanelShowTransition = SpriteKitNames.BringInForward;
    public const float TapTravel = 50f;

    // Names already reported missing, so each is logged once.
    static readonly HashSet<string> s_Reported = new HashSet<string>();

    // The scene object of a name, or null; a missing one is logged once.
    public static GameObject Find(string name, string who)
    {
        GameObject found = GameObject.Find(name);
        if (found == null && s_Reported.Add(name))
            Debug.LogError(who + ": the scene has no object named \"" + name + "\"; its layout step is skipped");
        return found;
    }

    // The world x of both edge markers; false (and logged once) when either is missing.
    public static bool EdgeXs(string who, out float left, out float right)
    {
        GameObject a = Find(LeftEdgeMarker, who);
        GameObject b = Find(RightEdgeMarker, who);
        left = a != null ? a.transform.position.x : 0f;
        right = b != null ? b.transform.position.x : 0f;
        return a != null && b != null;
    }

    public static void SetLocalX(Component c, float x)
    {
        if (c == null)
            return;
        Vector3 p = c.transform.localPosition;
        p.x = x;
        c.transform.localPosition = p;
    }

    public static void SetWorldX(Component c, float x)
    {
        if (c == null)
            return;
        Vector3 p = c.transform.position;
        p.x = x;
        c.transform.position = p;
    }

    public static void Translate(Component c, Vector3 by)
    {
        if (c != null)
            c.transform.Translate(by, TransformSpace.WorldAxes);
    }

    public static string Totals(int value) { return string.Format(System.Globalization.CultureInfo.InvariantCulture, TotalsFormat, value); }

    public static void ForgetReported() { s_Reported.Clear(); }
}

// The menus' steps on the game flow: the interface sounds, state changes and the button gate.
public static class MenuFlow
{
    public static bool IsTap(ref POINTER_INFO p) { return p.kind == (int)PointerEventKind.Tap; }

    public static void Click()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayClick();
    }

    public static void SetState(GameState next)
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.SetState(next);
    }

    // The back sound, then the state.
    public static void Back(GameState to)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayBackSound();
        SetState(to);
    }

    // A gated button acts once while the gate is open and closes it.
    public static bool TakeGate()
    {
        if (!GameFlow.ButtonsEnabled)
            return false;
        GameFlow.ButtonsEnabled = false;
        return true;
    }

    // A Back button: a tap while the gate is open goes back once.
    public static void GatedBack(ref POINTER_INFO pointer, GameState to)
    {
        if (IsTap(ref pointer) && TakeGate())
            Back(to);
    }
}

// The menus' calls on the game-service reporter, under the names the menu screens use.
public static class MenuServices
{
    public static void ComposeShareMail() { ExternalLinks.SendFeedback(); }
    public static void ComposeStoreLinkMail() { ExternalLinks.ShareByMail(); }

    public static int GetServiceKind() { return GameCenterReporter.GetProvider(); }
    // The service is ready: enabled, available and the player signed in.
    public static bool Authenticate() { return GameCenterReporter.IsReady(); }
    public static bool IsAvailable() { return GameCenterReporter.IsReady(); }
    public static void AuthenticateOnce() { GameCenterReporter.RequestSignInOnce(); }
    public static void ShowAchievements() { GameCenterReporter.ShowAchievements(); }
    public static void ReportAll() { GameCenterReporter.ReportAll(); }
    public static void ShowChallenges(string board) { GameCenterReporter.ShowLeaderboard(board); }
    public static string LeaderboardOf(LevelPack pack) { return GameCenterReporter.GetLeaderboardId(pack); }
    // The reporter's state: 1 while the device's game service is the one reported to.
    public static int ReporterState() { return GameCenterReporter.GetProvider(); }
}
