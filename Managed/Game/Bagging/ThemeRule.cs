using System;
using OrvelEngine;

// A rule on one grocery theme: satisfied once the theme was made, or, when forbidden, satisfied
// from the start until the theme is made. It follows a theme of the level manager by id, or an
// explicit theme of its own that the level manager scores for it.
public class ThemeRule : GameRule
{
    public GroceryTheme theme;
    public GroceryTheme explicitTheme;
    public bool useExplicitTheme;
    public int themeIndex;
    public bool forbidden;
    public bool state;

    GameEventHandler m_OnThemeScored;

    void OnEnable()
    {
        if (m_OnThemeScored == null)
            m_OnThemeScored = OnThemeScored;
        EventDispatcher.AddListener(m_OnThemeScored, GameEventKind.ThemeScored);
        if (forbidden)
            state = true;
    }

    void OnDisable()
    {
        if (m_OnThemeScored != null)
            EventDispatcher.RemoveListener(m_OnThemeScored, GameEventKind.ThemeScored);
    }

    void OnThemeScored(EventBase e)
    {
        if (useExplicitTheme)
            return;
        GroceryTheme made = e.payload as GroceryTheme;
        if (made != null && theme != null && string.Equals(made.id, theme.id, StringComparison.OrdinalIgnoreCase))
            state = !forbidden;
    }

    public GroceryTheme GetTheme() { return useExplicitTheme ? explicitTheme : theme; }

    public void MarkThemeMade() { state = !forbidden; }

    public override GameObject GetHudPrefab() { return Icon(l => l.themeRuleIcon); }

    public override bool IsSatisfied()
    {
        if (!state && !useExplicitTheme)
        {
            LevelManager levels = GameRoot.get_LevelManager();
            GroceryTheme[] themes = levels != null ? levels.themes : null;
            if (themes != null && themeIndex >= 0 && themeIndex < themes.Length && themes[themeIndex] != null
                && themes[themeIndex].totalCount > 0)
                state = !forbidden;
        }
        return state;
    }

    public override bool ShouldFire() { return state; }
}
