using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// A theme of the level: a multiset of grocery types that scores when groceries of exactly those
// types touch one another in the bag. Configured in the level manager's prefab.
[Serializable]
public class GroceryTheme
{
    public const string DefaultId = "theme";
    public const string MatchSoundPrefix = "Sounds/Themes/";
    public const string ScorePattern = "{0} +{1}";
    public const string GoalPattern = "{0} +{1} {2}";
    public const string UnitKey = "THEME_UNIT";
    public const string UnitSuffix = "!";
    public const string MatchPrefix = "";

    public string id = DefaultId;
    public List<GroceryType> groceryTypes = new List<GroceryType>();
    public List<QOB_Grocery> matchedGroceries = new List<QOB_Grocery>();
    public GameObject effectPrefab;
    public string nameKey = "";
    public string soundName = "";
    public GameObject tipPrefab;
    public int sameRowOnly;
    public int maxTotal;
    public int maxPerBag;
    public int totalCount;
    public int bagCount;
    public Color textColor = Color.black;
    public int textAnimKind;
    public float textAnimParamA = 1.0f;
    public float textAnimParamB = 1.0f;
    public Vector3 textMove = Vector3.up;
    public int scoreBonus;
    public int goalBonus3 = 1;
    public int goalBonus4 = 1;
    public int goalBonus5 = 1;
    public bool active;
    public bool raisesAltEvent;

    public GroceryTheme() { }

    public GroceryTheme(string themeId) { id = themeId; }

    public GroceryTheme(string themeId, IEnumerable<GroceryType> types)
    {
        id = themeId;
        if (types != null)
            groceryTypes.AddRange(types);
    }

    public string GetName() { return TextTable.GetText(nameKey); }

    public void Reset()
    {
        matchedGroceries.Clear();
        totalCount = 0;
        bagCount = 0;
    }

    public void ResetBagCount() { bagCount = 0; }

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    public bool CanScore(List<QOB_Grocery> group)
    {
        if (!LevelManager.GroupIsFree(group))
            return false;
        if (sameRowOnly == 1 && group.Count > 0)
        {
            BagGrid grid = Mode() != null ? Mode().bagGrid : null;
            if (grid != null)
            {
                int row = grid.GetBottomRow(group[0]);
                foreach (QOB_Grocery g in group)
                    if (grid.GetBottomRow(g) != row)
                        return false;
            }
        }
        int alreadyMatched = 0;
        foreach (QOB_Grocery g in group)
            if (matchedGroceries.Contains(g))
                ++alreadyMatched;
        GameModeBase mode = Mode();
        if (mode != null)
        {
            if (mode.goalKind == 4 ? alreadyMatched > 0 : alreadyMatched == group.Count)
                return false;
            if (mode.goalKind != 4 && mode.goalKind != 7)
            {
                if (maxTotal > 0 && totalCount >= maxTotal)
                    return false;
                if (maxPerBag > 0 && bagCount >= maxPerBag)
                    return false;
            }
        }
        return true;
    }

    public void AddMatched(List<QOB_Grocery> group) { matchedGroceries.AddRange(group); }

    public bool TryScore(List<QOB_Grocery> group, float delay)
    {
        if (!CanScore(group))
            return false;
        AddMatched(group);
        totalCount += 1;
        bagCount += 1;
        NotifyGoal(delay);
        GameModeBase mode = Mode();
        if (mode == null || mode.goalKind != 7)
        {
            Bounds union = LevelManager.UnionBounds(group);
            Vector3 at = union.center;
            at.z = -4.0f;
            ShowMatch(at, delay);
        }
        if (!AnyFlashingInBag())
            foreach (QOB_Grocery g in group)
                g.Flash(delay);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PlaySoundDelayed(Resources.Load(MatchSoundPrefix + soundName, typeof(AudioClip)) as AudioClip, delay);
        Achievement made = AchievementManager.ThemesMade;
        if (made != null)
            made.AddProgress(1);
        Achievement outside = AchievementManager.ThemesMadeOutsideGoal;
        if (mode != null && mode.goalKind != 4 && outside != null)
            outside.AddProgress(1);
        EventDispatcher.Raise(new EventBase((int)(raisesAltEvent ? GameEventKind.MarkedThemeScored : GameEventKind.ThemeScored), this));
        return true;
    }

    static bool AnyFlashingInBag()
    {
        GameModeBase mode = Mode();
        if (mode == null || mode.bag == null)
            return false;
        foreach (GroceryRecord r in mode.bag.info.records)
            if (r.owner != null && r.owner.flashing)
                return true;
        return false;
    }

    public void NotifyGoal(float delay)
    {
        GameModeBase mode = Mode();
        if (mode != null && mode.goal != null)
            mode.goal.OnThemeScored(this, delay);
    }

    public void ShowMatch(Vector3 position, float delay)
    {
        if (effectPrefab == null)
            return;
        GameObject made = Object.Instantiate(effectPrefab, position, effectPrefab.transform.rotation) as GameObject;
        if (made == null)
            return;
        string text = MatchText();
        SpriteText label = made.GetComponent<SpriteText>();
        if (label != null)
        {
            label.Text = text;
            label.SetColor(textColor);
        }
        ScreenTransition transition = made.GetComponent<ScreenTransition>();
        if (transition != null)
        {
            transition.kind = (ScreenTransitionKind)textAnimKind;
            transition.Play(text, position, textMove, delay, textAnimParamA, textAnimParamB, true, 4);
        }
        LevelManager manager = GameRoot.get_LevelManager();
        if (manager != null && manager.matchEffectPrefab != null)
            Object.Instantiate(manager.matchEffectPrefab, position, manager.matchEffectPrefab.transform.rotation);
    }

    string MatchText()
    {
        CultureInfo c = CultureInfo.InvariantCulture;
        GameModeBase mode = Mode();
        int goalKind = mode != null ? mode.goalKind : -1;
        int counterKind = mode != null && mode.goal != null ? mode.goal.objectiveKind : -1;
        string themeName = GetName();
        if (scoreBonus > 0 && counterKind == 0)
            return string.Format(c, ScorePattern, themeName, scoreBonus);
        if (goalBonus3 > 0 && goalKind == 3)
            return string.Format(c, ScorePattern, themeName, goalBonus3);
        if (goalBonus4 > 0 && goalKind == 4)
            return string.Format(c, GoalPattern, themeName, goalBonus4, TextTable.GetText(UnitKey) + UnitSuffix);
        if (goalBonus5 > 0 && goalKind == 5)
            return string.Format(c, GoalPattern, themeName, goalBonus5, TextTable.GetText(UnitKey));
        return MatchPrefix + themeName;
    }
}

// The level's grocery themes and the search for touching groups of groceries, a service of the
// game root. The bag grid hands it the bag's adjacency table after every change of the bag; it
// scores the themes and, in the bagging mode, the current theme and the of-a-kind groups.
public class LevelManager : MonoBehaviour
{
    public const string RuleMatchLogPrefix = "Theme rule made: ";
    public const float FirstStagger = 0.5f;
    public const float StaggerStep = 1.0f;

    public GameObject matchEffectPrefab;
    public GroceryTheme[] themes = new GroceryTheme[0];
    public bool themesEnabled = true;
    public bool kindBonusEnabled;
    public float staggerDelay = FirstStagger;

    GameEventHandler m_OnBagFinished;
    readonly List<QOB_Grocery> m_Keys = new List<QOB_Grocery>();
    readonly List<GroceryType> m_Remaining = new List<GroceryType>();
    readonly Queue<QOB_Grocery> m_Queue = new Queue<QOB_Grocery>();
    readonly List<GroceryType> m_Kind = new List<GroceryType>(5);
    readonly List<QOB_Grocery> m_Group = new List<QOB_Grocery>();

    void OnEnable()
    {
        if (m_OnBagFinished == null)
            m_OnBagFinished = OnBagFinished;
        EventDispatcher.AddListener(m_OnBagFinished, GameEventKind.BagFinished);
    }

    void OnDisable()
    {
        if (m_OnBagFinished != null)
            EventDispatcher.RemoveListener(m_OnBagFinished, GameEventKind.BagFinished);
    }

    void OnLevelWasLoaded(int level)
    {
        ResetThemes();
        kindBonusEnabled = false;
    }

    // Once per frame, after the bag grid's evaluation of the frame.
    void LateUpdate() { ResetStagger(); }

    public void ResetStagger() { staggerDelay = FirstStagger; }

    public void OnBagFinished(EventBase e)
    {
        foreach (GroceryTheme theme in Themes())
            theme.ResetBagCount();
    }

    public void SetThemesEnabled(bool value) { themesEnabled = value; }
    public void SetKindBonusEnabled(bool value) { kindBonusEnabled = value; }

    GroceryTheme[] Themes()
    {
        if (themes == null)
            themes = new GroceryTheme[0];
        return themes;
    }

    public void ResetThemes()
    {
        foreach (GroceryTheme theme in Themes())
            if (theme != null)
                theme.Reset();
    }

    public List<GroceryTheme> GetActiveThemes()
    {
        List<GroceryTheme> list = new List<GroceryTheme>();
        foreach (GroceryTheme theme in Themes())
            if (theme != null && theme.active)
                list.Add(theme);
        return list;
    }

    public GroceryTheme FindThemeBySet(GroceryType[] set)
    {
        if (set == null)
            return null;
        foreach (GroceryTheme theme in Themes())
        {
            if (theme == null || theme.groceryTypes.Count != set.Length)
                continue;
            List<GroceryType> left = new List<GroceryType>(theme.groceryTypes);
            bool all = true;
            foreach (GroceryType t in set)
                if (!left.Remove(t))
                {
                    all = false;
                    break;
                }
            if (all && left.Count == 0)
                return theme;
        }
        return null;
    }

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    // Not crushed, not falling, and not the grocery in the finger.
    public static bool GroupIsFree(List<QOB_Grocery> group)
    {
        DragController drag = GameRoot.get_DragController();
        QOB_Grocery held = drag != null && drag.IsDragging() ? drag.draggedGrocery : null;
        foreach (QOB_Grocery g in group)
        {
            if (g == null || g.record.crushed || g.falling)
                return false;
            if (held != null && g == held)
                return false;
        }
        return true;
    }

    public static Bounds UnionBounds(List<QOB_Grocery> group)
    {
        bool first = true;
        Bounds union = new Bounds();
        foreach (QOB_Grocery g in group)
        {
            if (g == null)
                continue;
            Bounds b = g.GetBounds();
            if (first)
                union = b;
            else
                union.Encapsulate(b);
            first = false;
        }
        return union;
    }

    public void EvaluateBag(Dictionary<QOB_Grocery, List<QOB_Grocery>> adjacency)
    {
        if (adjacency == null)
            return;
        GameModeBase mode = Mode();
        int playState = mode != null ? mode.playState : -1;
        bool scoring = playState == 1 || playState == 2;
        if (themesEnabled && !kindBonusEnabled)
        {
            foreach (GroceryTheme theme in Themes())
            {
                if (theme == null)
                    continue;
                foreach (List<QOB_Grocery> group in FindGroups(adjacency, theme.groceryTypes))
                {
                    if (!scoring)
                    {
                        theme.AddMatched(group);
                        continue;
                    }
                    if (!theme.TryScore(group, staggerDelay))
                        continue;
                    staggerDelay += StaggerStep;
                    Achievement finishing = AchievementManager.ThemesWhileFinishing;
                    if (playState == 2 && finishing != null)
                        finishing.AddProgress(1);
                }
            }
        }
        if (!kindBonusEnabled)
            return;
        GroceryTheme current = ThemeSelector.GetCurrent();
        if (current != null)
        {
            foreach (List<QOB_Grocery> group in FindGroups(adjacency, current.groceryTypes))
            {
                GroceryTheme still = ThemeSelector.GetCurrent();
                if (scoring && still != null && still.TryScore(group, staggerDelay))
                    BaggingMode.CompleteTheme();
            }
        }
        List<GroceryType> kind = m_Kind;
        for (int t = 1; t <= 10; ++t)
        {
            kind.Clear();
            for (int i = 0; i < 5; ++i)
                kind.Add((GroceryType)t);
            List<List<QOB_Grocery>> found = FindGroups(adjacency, kind);
            if (found.Count > 0)
                BaggingMode.ScoreFiveOfAKind(found[0]);
            kind.RemoveAt(0);
            found = FindGroups(adjacency, kind);
            if (found.Count > 0)
                BaggingMode.ScoreFourOfAKind(found[0]);
            kind.RemoveAt(0);
            found = FindGroups(adjacency, kind);
            if (found.Count > 0)
                BaggingMode.ScoreThreeOfAKind(found[0]);
        }
    }

    public bool EvaluateThemeRule(Dictionary<QOB_Grocery, List<QOB_Grocery>> adjacency, ThemeRule rule)
    {
        if (adjacency == null || rule == null)
            return false;
        bool made = false;
        if (rule.useExplicitTheme)
        {
            GroceryTheme theme = rule.explicitTheme;
            if (theme == null)
                return false;
            foreach (List<QOB_Grocery> group in FindGroups(adjacency, theme.groceryTypes))
            {
                if (!theme.TryScore(group, staggerDelay))
                    continue;
                Debug.Log(RuleMatchLogPrefix + theme.id);
                made = true;
                rule.MarkThemeMade();
                staggerDelay += StaggerStep;
            }
            return made;
        }
        string wanted = rule.theme != null ? rule.theme.id : null;
        if (wanted == null)
            return false;
        foreach (GroceryTheme theme in Themes())
        {
            if (theme == null || theme.totalCount <= 0)
                continue;
            if (string.Equals(theme.id, wanted, StringComparison.OrdinalIgnoreCase))
            {
                made = true;
                rule.MarkThemeMade();
            }
        }
        return made;
    }

    // Every connected set of touching, available groceries whose types are exactly the wanted
    // multiset; a grocery already in a group found here starts no other search.
    public List<List<QOB_Grocery>> FindGroups(Dictionary<QOB_Grocery, List<QOB_Grocery>> adjacency, List<GroceryType> types)
    {
        List<List<QOB_Grocery>> result = new List<List<QOB_Grocery>>();
        if (adjacency == null || types == null || types.Count == 0)
            return result;
        int counted = 0;
        foreach (QOB_Grocery g in adjacency.Keys)
        {
            if (g == null)
                continue;
            if (types.Contains(g.record.groceryType))
            {
                g.searchVisited = false;
                g.searchCandidate = true;
                ++counted;
            }
            else
            {
                g.searchVisited = true;
                g.searchCandidate = false;
            }
        }
        if (counted < types.Count)
            return result;
        // The search's work lists are kept between calls: an evaluation runs some thirty searches.
        List<QOB_Grocery> keys = m_Keys;
        keys.Clear();
        keys.AddRange(adjacency.Keys);
        foreach (QOB_Grocery key in keys)
        {
            if (key == null || !key.searchCandidate || InAnyGroup(result, key))
                continue;
            m_Remaining.Clear();
            m_Remaining.AddRange(types);
            CollectGroup(key, adjacency, m_Remaining, m_Queue, m_Group, result);
            foreach (QOB_Grocery g in keys)
                if (g != null && g.searchCandidate)
                    g.searchVisited = false;
        }
        keys.Clear();
        return result;
    }

    static bool InAnyGroup(List<List<QOB_Grocery>> groups, QOB_Grocery g)
    {
        foreach (List<QOB_Grocery> group in groups)
            if (group.Contains(g))
                return true;
        return false;
    }

    static void CollectGroup(QOB_Grocery start, Dictionary<QOB_Grocery, List<QOB_Grocery>> adjacency,
        List<GroceryType> remaining, Queue<QOB_Grocery> queue, List<QOB_Grocery> group, List<List<QOB_Grocery>> result)
    {
        queue.Clear();
        group.Clear();
        queue.Enqueue(start);
        start.searchVisited = true;
        while (queue.Count > 0)
        {
            QOB_Grocery g = queue.Dequeue();
            if (!g.comboAvailable)
                continue;
            if (!remaining.Remove(g.record.groceryType))
                continue;
            group.Add(g);
            if (remaining.Count == 0)
            {
                result.Add(new List<QOB_Grocery>(group));
                return;
            }
            List<QOB_Grocery> around;
            if (!adjacency.TryGetValue(g, out around) || around == null)
                continue;
            foreach (QOB_Grocery n in around)
            {
                if (n == null || !n.searchCandidate || n.searchVisited)
                    continue;
                n.searchVisited = true;
                queue.Enqueue(n);
            }
        }
    }
}
