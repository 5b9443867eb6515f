using System;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// With ORVEL_PROBE_POPUPS set in the environment to a frame number (it does nothing otherwise): at
// that frame queues one dialog of every kind, the first pack's second level announced as unlocked
// first, then a message, a choice with a picture, a notice and a slide, each with the first
// level's group picture (with ":box" after the number, the level unlock alone); and writes whenever the queue's length or the dialog on screen changes
// ("popup run: queue <count>, showing <name>"). The run's taps answer them. Of the reward box it
// writes its box parts ("reward box: ...": how many of the six it has, how many are see-through), its pulse
// and its reveal panel once it shows, and again with its three panels a second after its lid has opened.
public class PopupRun : MonoBehaviour
{
    public const string Prefix = "popup run: ";
    public const string Switch = "ORVEL_PROBE_POPUPS";
    public const string BoxPrefix = "reward box: ";
    static PopupRun s_Kept;
    int m_Frame = -1;
    bool m_BoxOnly;
    string m_Shown;
    bool m_BoxShown, m_BoxOpened;
    float m_OpenedAt = -1f;

    void Awake()
    {
        string frame = Environment.GetEnvironmentVariable(Switch);
        if (frame != null && frame.EndsWith(":box"))
        {
            m_BoxOnly = true;
            frame = frame.Substring(0, frame.Length - 4);
        }
        if (s_Kept != null || !int.TryParse(frame, NumberStyles.None, CultureInfo.InvariantCulture, out m_Frame))
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        if (Time.frameCount == m_Frame)
            QueueEveryKind(m_BoxOnly);
        if (Time.frameCount < m_Frame)
            return;
        string showing = "nothing";
        foreach (Object found in FindObjectsOfType(typeof(Popup)))
        {
            Popup popup = found as Popup;
            if (popup != null && popup.gameObject.activeInHierarchy && popup.transform.localScale.x > 0.5f)
                showing = popup.GetType().Name;
        }
        TraceBox();
        string shown = "queue " + PopupQueue.Count.ToString(CultureInfo.InvariantCulture) + ", showing " + showing;
        if (shown != m_Shown)
            Debug.Log(Prefix + shown);
        m_Shown = shown;
    }

    void TraceBox()
    {
        PopupWide box = FindObjectOfType(typeof(PopupWide)) as PopupWide;
        if (box == null || !box.gameObject.activeInHierarchy)
            return;
        if (!m_BoxShown && box.transform.localScale.x > 0.99f)
        {
            m_BoxShown = true;
            Debug.Log(BoxPrefix + "closed, " + Parts(box) + ", reveal panel " + PanelState(box.revealPanel));
            Debug.Log(BoxPrefix + "title \"" + (box.titleText != null ? box.titleText.Text : "") + "\", " + Overlaps(box));
        }
        if (box.opened && m_OpenedAt < 0f)
            m_OpenedAt = Time.time;
        if (!m_BoxOpened && m_OpenedAt >= 0f && Time.time - m_OpenedAt > 1f)
        {
            m_BoxOpened = true;
            Debug.Log(BoxPrefix + "opened, " + Parts(box) + ", intro panel " + PanelState(box.introPanel) + ", reveal panel "
                + PanelState(box.revealPanel) + ", reward panel " + PanelState(box.rewardPanel));
        }
    }

    // Which of the box's amount, reward symbols and reward panel are drawn over its title.
    static string Overlaps(PopupWide box)
    {
        Renderer title = box.titleText != null ? box.titleText.GetComponent<Renderer>() : null;
        if (title == null)
            return "no title";
        string over = "";
        Component[] parts = { box.amountText, box.rewardIcon1, box.rewardIcon2, box.rewardIcon3, box.rewardPanel };
        string[] names = { "amount", "symbol 1", "symbol 2", "symbol 3", "reward panel" };
        for (int i = 0; i < parts.Length; ++i)
        {
            Renderer r = parts[i] != null ? parts[i].GetComponent<Renderer>() : null;
            SpriteRoot sprite = parts[i] as SpriteRoot;
            bool hidden = sprite != null ? sprite.IsHidden : parts[i] is SpriteText && ((SpriteText)parts[i]).IsHidden;
            if (r == null || hidden || !r.enabled || !parts[i].gameObject.activeInHierarchy)
                continue;
            Bounds a = title.bounds, b = r.bounds;
            if (a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y)
                over += (over.Length > 0 ? ", " : "") + names[i];
        }
        return over.Length > 0 ? "over the title: " + over : "nothing over the title";
    }

    static string Parts(PopupWide box)
    {
        SpriteRoot[] parts = { box.boxSprite1, box.boxSprite2, box.boxSprite3, box.boxSprite4, box.boxSprite5, box.boxSprite6 };
        int present = 0, clear = 0;
        foreach (SpriteRoot part in parts)
            if (part != null)
            {
                ++present;
                if (part.Color.a < 0.01f)
                    ++clear;
            }
        string pulse = box.pulseObject == null ? "none" : box.pulseObject.gameObject.activeInHierarchy ? "on" : "off";
        return present + " box parts, " + clear + " clear, pulse " + pulse;
    }

    // A panel of the box: "none", "off" (inactive), "in" (grown to its size), "out" (shrunk to
    // nothing) or "moving".
    static string PanelState(UIPanelBase panel)
    {
        if (panel == null)
            return "none";
        if (!panel.gameObject.activeInHierarchy)
            return "off";
        float scale = panel.transform.localScale.x;
        return scale > 0.99f ? "in" : scale < 0.01f ? "out" : "moving";
    }

    static void QueueEveryKind(bool boxOnly)
    {
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null && flow.packs != null && flow.packs.Length > 0 ? flow.packs[0] : null;
        if (pack == null || pack.levels.Count < 2)
        {
            Debug.LogError(Prefix + "no first pack of two levels");
            return;
        }
        Popups.ShowLevelUnlocked(pack.levels[1]);
        if (boxOnly)
            return;
        GameObject picture = pack.groupIcons.Length > 0 ? pack.groupIcons[0] : pack.iconPrefab;
        PopupQueue.ShowMessage("Message", "A message", "OK", "Cancel", null, null, null, null);
        PopupQueue.ShowIconChoice("Choice", picture, Vector3.one, Vector3.zero, "A choice", "No", "Yes", null, null, null, null, null);
        PopupQueue.ShowIconNotice("Notice", "A notice", "OK", picture, Vector3.one, Vector3.zero, null, null, null);
        PopupQueue.ShowPicture("Slide", "OK", picture, Vector3.one, Vector3.zero, null, null, null);
    }
}
