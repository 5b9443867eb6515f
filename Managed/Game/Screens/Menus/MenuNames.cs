using System;
using System.Collections.Generic;
using System.Reflection;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The literals of the menu screens: scene object names, child names, resource names, formats.
public static class MenuNames
{
    public const string LeftEdgeMarker = "EdgeLeft";
    public const string RightEdgeMarker = "EdgeRight";
    public const string MenuStartSound = "menu_whoosh";
    public const string PackSelectSound = "menu_pack_slide";
    public const string BackdropSlideSound = "menu_curtain";
    public const string CurtainTexture = "menu_curtain_texture";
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

// The menus' calls on services built elsewhere in the game assembly, bound by name: the game
// service reporter, the local-position mover and the two composed mails of the external links. While an owner is not in the assembly its calls
// are skipped (the service reads as absent: kind 0, not ready, no leaderboard) and that is logged
// once per call.
public static class MenuServices
{
    static readonly Assembly Game = typeof(MenuServices).Assembly;
    static readonly HashSet<string> s_Absent = new HashSet<string>();
    const string ReporterClass = "GameCenterReporter";
    const string MoverClass = "MoveAnim";

    static MethodInfo Method(string type, string name, Type[] args)
    {
        Type owner = Game.GetType(type);
        MethodInfo m = owner != null ? owner.GetMethod(name, BindingFlags.Public | BindingFlags.Static | BindingFlags.Instance, null, args, null) : null;
        if (m == null && s_Absent.Add(type + "." + name))
            Debug.LogWarning("Menus: " + type + "." + name + " is not built; the call is skipped");
        return m;
    }

    static object CallReporter(string name, Type[] args, object[] values)
    {
        MethodInfo m = Method(ReporterClass, name, args);
        return m != null && m.IsStatic ? m.Invoke(null, values) : null;
    }

    // The two mail messages of the side panel, owned by the external links.
    public static void ComposeShareMail() { CallStatic("ExternalLinks", "SendFeedback"); }
    public static void ComposeStoreLinkMail() { CallStatic("ExternalLinks", "ShareByMail"); }

    static void CallStatic(string type, string name)
    {
        MethodInfo m = Method(type, name, Type.EmptyTypes);
        if (m != null && m.IsStatic)
            m.Invoke(null, null);
    }

    public static int GetServiceKind()
    {
        object kind = CallReporter("GetServiceKind", Type.EmptyTypes, null);
        return kind is int ? (int)kind : 0;
    }

    public static bool Authenticate() { object r = CallReporter("Authenticate", Type.EmptyTypes, null); return r is bool && (bool)r; }
    public static bool IsAvailable() { object r = CallReporter("IsAvailable", Type.EmptyTypes, null); return r is bool && (bool)r; }
    public static void AuthenticateOnce() { CallReporter("AuthenticateOnce", Type.EmptyTypes, null); }
    public static void ShowAchievements() { CallReporter("ShowAchievements", Type.EmptyTypes, null); }
    public static void ReportAll() { CallReporter("ReportAll", Type.EmptyTypes, null); }
    public static void ShowChallenges(string board) { CallReporter("ShowChallenges", new[] { typeof(string) }, new object[] { board }); }

    public static string LeaderboardOf(LevelPack pack)
    {
        object r = CallReporter("ReportAchievement", new[] { typeof(LevelPack) }, new object[] { pack });
        return r as string ?? "";
    }

    // The reporter's state integer (1 lets the achievements screen show its service button).
    public static int ReporterState()
    {
        Type owner = Game.GetType(ReporterClass);
        FieldInfo f = owner != null ? owner.GetField("state", BindingFlags.Public | BindingFlags.Static) : null;
        if (f == null)
        {
            if (s_Absent.Add(ReporterClass + ".state"))
                Debug.LogWarning("Menus: " + ReporterClass + ".state is not built; the reporter reads as state 0");
            return 0;
        }
        object v = f.GetValue(null);
        return v is int ? (int)v : 0;
    }

    // The mover of an object, or null.
    public static Component Mover(Component on)
    {
        Type mover = Game.GetType(MoverClass);
        if (mover == null)
        {
            if (s_Absent.Add(MoverClass))
                Debug.LogWarning("Menus: " + MoverClass + " is not built; the curtain halves do not move");
            return null;
        }
        return on != null ? on.GetComponent(mover) : null;
    }

    public static void MoveTo(Component mover, Vector3 to, float duration)
    {
        if (mover == null)
            return;
        MethodInfo m = Method(MoverClass, "MoveTo", new[] { typeof(Vector3), typeof(float) });
        if (m != null)
            m.Invoke(mover, new object[] { to, duration });
    }
}
