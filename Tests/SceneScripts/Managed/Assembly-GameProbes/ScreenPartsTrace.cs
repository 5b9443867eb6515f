using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// Writes what the level screens of the rule-based modes show, once each as the player meets them
// (the moments of PlayRunTrace): the intro's and the pause screen's level name, goal text, goal
// icon (its name and where it sits, in view units), best line and challenge cards; the results'
// title, caption, goal icon, goal area and cards; the tutorial hint as it comes and goes; and the
// frame the reward box is up over the results.
// Every line starts "screen parts: ".
public class ScreenPartsTrace : MonoBehaviour
{
    public const string Prefix = "screen parts: ";

    bool m_Intro, m_Paused, m_Results, m_HintShown, m_HintGone, m_Box;

    static void Log(string text) { Debug.Log(Prefix + text); }

    static string Text(Component host)
    {
        SpriteText text = host != null ? host.GetComponent<SpriteText>() : null;
        return text == null ? "none" : text.IsHidden ? "hidden" : "\"" + text.Text + "\"";
    }

    // The icon's object name without the clone mark, its parent and its position on the screen.
    static string Icon(SpriteRoot icon, Component screen)
    {
        if (icon == null)
            return "none";
        string name = icon.gameObject.name.Replace("(Clone)", "");
        Vector3 at = icon.transform.position - screen.transform.position;
        return string.Format(CultureInfo.InvariantCulture, "{0} under {1} at {2:0.#},{3:0.#} size {4:0.##}", name,
            icon.transform.parent == screen.transform ? "the screen" : "another object", at.x, at.y, icon.width);
    }

    static string Cards(GroceryCard cards)
    {
        if (cards == null)
            return "none";
        return (cards.firstIcon != null ? "first icon" : "no first icon") + ", " + (cards.secondIcon != null ? "second icon" : "no second icon")
            + ", second " + (cards.secondRevealed ? "revealed" : "locked");
    }

    static int Lit(System.Collections.Generic.IList<StateSpriteBase> stars)
    {
        int lit = 0;
        foreach (StateSpriteBase star in stars)
            if (star != null && star.CurAnimIndex == 1)
                ++lit;
        return lit;
    }

    void Update()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null)
            return;
        LevelIntroScreen intro = mode.introScreen;
        if (!m_Intro && intro != null && intro.transform.position == LevelScreens.ShownInFront && GameFlow.ButtonsEnabled)
        {
            m_Intro = true;
            Log("intro: name " + Text(intro.levelNameLabel) + ", shadow " + Text(intro.levelNameShadowLabel) + ", goal " + Text(intro.goalText)
                + ", goal icon " + Icon(intro.goalIcon, intro) + ", best " + Text(intro.bestText) + ", stars lit " + Lit(intro.stars)
                + ", cards " + Cards(intro.challengeCards));
        }
        GameOverScreen pause = mode.pauseScreen;
        if (!m_Paused && pause != null && pause.IsOpen)
        {
            m_Paused = true;
            Log("pause: name " + Text(pause.levelNameLabel) + ", goal icon " + Icon(pause.goalIcon, pause) + ", best " + Text(pause.bestText)
                + ", stars lit " + Lit(pause.stars) + ", cards " + Cards(pause.challengeCards) + ", restart "
                + (pause.restartButton != null && pause.restartButton.ControlEnabled ? "on" : "off"));
        }
        ResultsScreen results = mode.resultsScreen;
        if (!m_Results && results != null && results.countUpActive && results.ButtonsEnabled)
        {
            m_Results = true;
            Log("results: name " + Text(results.levelNameLabel) + ", title " + Text(results.titleText) + ", caption " + Text(results.captionText)
                + ", goal icon " + Icon(results.goalIcon, results) + ", goal area "
                + (results.goalArea == null ? "none" : results.goalArea.activeInHierarchy ? "on" : "off") + ", cards " + Cards(results.challengeCards));
        }
        TraceHint();
        if (!m_Box)
        {
            PopupWide box = FindObjectOfType(typeof(PopupWide)) as PopupWide;
            if (box != null && box.gameObject.activeInHierarchy && box.transform.localScale.x > 0.99f)
            {
                m_Box = true;
                Log("reward box up at frame " + Time.frameCount);
            }
        }
    }

    void TraceHint()
    {
        TutorialPrompt hint = FindObjectOfType(typeof(TutorialPrompt)) as TutorialPrompt;
        if (hint == null || hint.sprite == null)
            return;
        if (!m_HintShown && hint.sprite.Color.a > 0.49f)
        {
            m_HintShown = true;
            Log("tutorial hint shown at half opacity, playing " + (mode() != null && mode().playState == 1));
        }
        if (m_HintShown && !m_HintGone && hint.dismissed && hint.sprite.IsHidden)
        {
            m_HintGone = true;
            Log("tutorial hint gone");
        }
    }

    static GameModeBase mode() { return GameRoot.CurrentMode(); }
}
