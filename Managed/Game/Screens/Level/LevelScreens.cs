using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// The localised text of a label key, looked up once per key and language. The key itself is
// kept, so a language switch or a second call never looks a translation up as a key.
public sealed class CachedLabel
{
    string m_Key;
    LanguageSheet m_Sheet;
    string m_Text;

    public string Get(string key)
    {
        LanguageSheet sheet = TextTable.CurrentSheet;
        if (m_Text == null || m_Key != key || !ReferenceEquals(m_Sheet, sheet))
        {
            m_Key = key;
            m_Sheet = sheet;
            m_Text = TextTable.GetText(key);
        }
        return m_Text;
    }
}

// What the level screens share: names, texts and the small steps several screens repeat.
public static class LevelScreens
{
    public const string LayerName = "Screens";
    public const string LeftEdgeName = GameNames.LeftEdgeMarker;
    public const string RightEdgeName = GameNames.RightEdgeMarker;
    public const string NoRecordKey = "level_no_record";
    public const string TimeFormat = "{0}:{1:00}";
    public const string NumberFormat = "{0:#,0}";
    public const string CentreName = "BestLine";
    public static readonly Vector3 ParkedIntro = new Vector3(-30f, 0f, -16f);
    public static readonly Vector3 ParkedResults = new Vector3(-30f, 0f, -8f);
    public static readonly Vector3 ParkedPause = new Vector3(-30f, 0f, -16f);
    public static readonly Vector3 ShownInFront = new Vector3(0f, 0f, -16f);

    public static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    // The support mail about the running level, which it names in the player's language.
    public static void OpenSupportMail()
    {
        GameModeBase mode = Mode();
        string level = mode != null && mode.levelInfo != null ? TextTable.GetText(mode.levelInfo.labelText) : "";
        ExternalLinks.ReportProblem(level);
    }

    public static AudioClip LevelClip(string clipName)
    {
        ResourceHandle level = SoundLibrary.Level;
        return level.IsLoaded ? level.Get(clipName) as AudioClip : null;
    }

    public static void PlayLevelSound(string clipName)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        AudioClip clip = LevelClip(clipName);
        if (sounds != null && clip != null)
            sounds.PlaySound(clip);
    }

    public static void PlayClick()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayClick();
    }

    public static void PlayBack()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayBackSound();
    }

    // The icon of the goal kind from the UI prefab library: kinds 0, 1 and 2 their own, 3 to 5
    // the fourth, the others none.
    public static GameObject GoalIconPrefab(int goalKind)
    {
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        if (library == null || library.goalIcons == null)
            return null;
        int slot = goalKind >= 0 && goalKind <= 2 ? goalKind : goalKind >= 3 && goalKind <= 5 ? 3 : -1;
        return slot >= 0 && slot < library.goalIcons.Length ? library.goalIcons[slot] : null;
    }

    // The goal icon at the anchor, under the screen, on the screens' layer, at 0.8 of its size.
    public static SpriteRoot PlaceGoalIcon(Transform screen, Transform anchor, int goalKind)
    {
        GameObject prefab = GoalIconPrefab(goalKind);
        if (prefab == null || anchor == null)
            return null;
        GameObject icon = Object.Instantiate(prefab, anchor.position, Quaternion.identity) as GameObject;
        if (icon == null)
            return null;
        icon.transform.localScale = Vector3.one;
        icon.transform.parent = screen;
        GameUtil.SetLayerRecursively(icon, LayerName);
        SpriteRoot sprite = icon.GetComponent<SpriteRoot>();
        if (sprite != null)
            sprite.SetSize(sprite.width * 0.8f, sprite.height * 0.8f);
        return sprite;
    }

    // The best result of a record: the no-record text, a clock's minutes and seconds, or the number.
    public static string BestText(LevelInfo record, bool clock)
    {
        if (record == null || record.bestScore <= 0)
            return TextTable.GetText(NoRecordKey);
        CultureInfo c = CultureInfo.InvariantCulture;
        if (clock)
        {
            int seconds = record.bestScore;
            return string.Format(c, TimeFormat, (seconds / 60) % 60, seconds % 60);
        }
        return string.Format(c, NumberFormat, record.bestScore);
    }

    // The widget kind the goal recorded (0 meter, 1 timer, 2 counter, 3 clock); without a goal,
    // the kind of the mode's widget itself; -1 without either.
    public static int WidgetKind(GameModeBase mode)
    {
        if (mode == null)
            return -1;
        if (mode.goal != null)
            return mode.goal.objectiveKind;
        HudWidget w = mode.objective;
        if (w == null) return -1;
        System.Type t = w.GetType();
        return t == typeof(HudMeter) ? 0 : t == typeof(HudTimer) ? 1 : t == typeof(HudCounter) ? 2 : t == typeof(HudStars) ? 3 : -1;
    }

    public static bool ModeUsesClock(GameModeBase mode) { return WidgetKind(mode) == 3; }

    // The first n stars lit (state 1).
    public static void LightStars(IList<StateSpriteBase> stars, int n)
    {
        if (stars == null)
            return;
        for (int i = 0; i < stars.Count && i < n; ++i)
            if (stars[i] != null)
                stars[i].PlayState(1);
    }

    // The stars and best text of a record: the record's stars lit, the best result written, both
    // grouped under a new object centred on their joint bounds; the group, or null.
    public static GameObject ShowBestLine(LevelInfo record, GameModeBase mode, IList<StateSpriteBase> stars, SpriteText bestText)
    {
        LightStars(stars, record.stars);
        if (bestText != null)
            bestText.Text = BestText(record, ModeUsesClock(mode));
        return GroupBestLine(bestText, stars);
    }

    // Leaves the level for a fresh start of it, without its intro: the gate closes, the game
    // runs again and the flow plays the level again.
    public static void RestartLevel(bool hideBanner)
    {
        GameFlow.ButtonsEnabled = false;
        PlayClick();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        flow.Resume();
        if (hideBanner)
            BannerAds.Hide();
        flow.RestartLevel();
    }

    // The first kit control on the object, or null.
    public static IUIObject FindControl(GameObject target)
    {
        foreach (Component c in target.GetComponents(typeof(Component)))
        {
            IUIObject control = c as IUIObject;
            if (control != null)
                return control;
        }
        return null;
    }

    // Groups the stars and the best text under a new object centred on their joint bounds.
    public static GameObject GroupBestLine(SpriteText bestText, IList<StateSpriteBase> stars)
    {
        if (bestText == null)
            return null;
        Bounds b = GameUtil.GetRendererBounds(bestText.gameObject);
        if (stars != null)
            foreach (StateSpriteBase star in stars)
                if (star != null)
                    b.Encapsulate(GameUtil.GetRendererBounds(star.gameObject));
        GameObject group = new GameObject(CentreName);
        group.transform.parent = bestText.transform.parent;
        group.transform.position = b.center;
        if (stars != null)
            foreach (StateSpriteBase star in stars)
                if (star != null)
                    star.transform.parent = group.transform;
        bestText.transform.parent = group.transform;
        return group;
    }

    // World x of the named edge marker, or the fallback when the scene has none.
    public static float EdgeX(string markerName, float fallback)
    {
        GameObject marker = GameObject.Find(markerName);
        if (marker == null)
            return fallback;
        // A marker that follows the view's edge is placed on the screen that shows before it is read.
        ScreenAnchoring anchoring = marker.GetComponent<ScreenAnchoring>();
        if (anchoring != null)
        {
            anchoring.Initialize();
            anchoring.SetCamera();
        }
        return marker.transform.position.x;
    }

    public static void ApplyLabel(Component host, string key)
    {
        if (host == null)
            return;
        LocalizedLabel label = host.GetComponent<LocalizedLabel>();
        if (label == null)
            return;
        label.key = key;
        label.Apply();
    }

    public static void ScaleIn(Component target, Vector3 end, float duration)
    {
        if (target != null)
            YqAnimScale.Run(target.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, end, YqAnimation.Spring, duration, 0f,
                null, null);
    }

    public static void MoveTo(Component target, Vector3 world)
    {
        if (target != null)
            target.transform.position = world;
    }
}
