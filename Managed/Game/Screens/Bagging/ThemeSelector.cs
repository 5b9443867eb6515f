using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// Holds the theme the bagging level is played under and draws the next one at random among the
// level's themes still available. A queue of themes, when set, is used first and in order. The
// current theme and whether themes are in use are static: they answer for whichever level set
// them last. Themes are told apart by identity; a draw never repeats the previous theme while
// another one is left, keeps the current theme when it is the only one, and gives none from an
// empty list. Main thread only.
public class ThemeSelector : MonoBehaviour
{
    public List<GroceryTheme> candidates = new List<GroceryTheme>();
    public List<GroceryTheme> queue;
    public float spinStep = 0.1f;
    // The spin's step time of the step shown last.
    public float spinStepNow;
    // A spin step under this is no step.
    public const float SpinStepEnd = 0.0001f;
    public const float SpinStepShrink = 0.005f;

    static GroceryTheme current;
    static bool themesActive;

    public static GroceryTheme chosenTheme;

    public static bool ThemesActive { get { return themesActive; } set { themesActive = value; } }

    void Awake()
    {
        themesActive = true;
    }

    void Start()
    {
        LevelManager levels = GameRoot.get_LevelManager();
        candidates = levels != null ? new List<GroceryTheme>(levels.GetActiveThemes()) : new List<GroceryTheme>();
        ChooseNext();
    }

    public static GroceryTheme GetCurrent()
    {
        return themesActive ? current : null;
    }

    // The stored theme, whether or not themes are in use.
    public static GroceryTheme StoredTheme { get { return current; } }

    public static void SetCurrent(GroceryTheme theme) { current = theme; }

    public void SetThemeQueue(List<GroceryTheme> themes)
    {
        queue = themes;
    }

    public void ChooseNext()
    {
        if (queue != null && queue.Count > 0)
        {
            current = queue[0];
            return;
        }
        current = DrawOther(candidates, current);
    }

    // One of the list's themes other than `previous`, uniformly; `previous` itself when it is the
    // only one listed; none from an empty list.
    public static GroceryTheme DrawOther(List<GroceryTheme> themes, GroceryTheme previous)
    {
        if (themes == null || themes.Count == 0)
            return null;
        List<GroceryTheme> others = new List<GroceryTheme>(themes.Count);
        bool previousListed = false;
        foreach (GroceryTheme theme in themes)
        {
            if (ReferenceEquals(theme, previous))
                previousListed = true;
            else if (theme != null)
                others.Add(theme);
        }
        if (others.Count == 0)
            return previousListed ? previous : null;
        return others[Random.Range(0, others.Count)];
    }

    public void Consume()
    {
        if (queue != null && queue.Count > 0 && ReferenceEquals(queue[0], current))
            queue.RemoveAt(0);
        candidates.RemoveAll(t => ReferenceEquals(t, current));
        current = null;
    }

    // The slot-machine spin over the themes: each step shows another theme on the label, shaking
    // it for the step time, and the steps grow shorter; the last theme shown becomes the chosen
    // one. It stops early when no other theme is left to show.
    public IEnumerator SpinRoutine(SpriteText label, Color colour)
    {
        float step = spinStep;
        current = null;
        chosenTheme = null;
        while (step > SpinStepEnd)
        {
            GroceryTheme next = DrawOther(candidates, current);
            if (next == null || ReferenceEquals(next, current))
                break;
            current = next;
            spinStepNow = step;
            if (label != null)
            {
                label.Text = current.GetName();
                YqAnimShakeScale.Run(label.gameObject, Vector3.one, step, 0f, null, null);
            }
            yield return new WaitForSeconds(step);
            step -= SpinStepShrink;
        }
        if (label != null)
        {
            GameObject target = label.gameObject;
            YqAnimScale.RunTo(target, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 1.4f, YqAnimation.CircOut, 0.4f, 0f, null,
                a => YqAnimScale.RunTo(target, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.CircOut, 0.2f, 0.1f, null, null));
            YqAnimTextColor.RunTo(label, YqAnimation.VALUE_MODE.Absolute, colour, YqAnimation.Linear, 0.2f, 0f, null, null);
        }
        chosenTheme = current;
    }
}
