using System;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// With ORVEL_PROBE_POPUPS set in the environment to a frame number (it does nothing otherwise): at
// that frame queues one dialog of every kind, the first pack's second level announced as unlocked
// first, then a message, a choice with a picture, a notice and a slide, each with the first
// level's group picture; and writes whenever the queue's length or the dialog on screen changes
// ("popup run: queue <count>, showing <name>"). The run's taps answer them.
public class PopupRun : MonoBehaviour
{
    public const string Prefix = "popup run: ";
    public const string Switch = "ORVEL_PROBE_POPUPS";
    static PopupRun s_Kept;
    int m_Frame = -1;
    string m_Shown;

    void Awake()
    {
        string frame = Environment.GetEnvironmentVariable(Switch);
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
            QueueEveryKind();
        if (Time.frameCount < m_Frame)
            return;
        string showing = "nothing";
        foreach (Object found in FindObjectsOfType(typeof(Popup)))
        {
            Popup popup = found as Popup;
            if (popup != null && popup.gameObject.activeInHierarchy && popup.transform.localScale.x > 0.5f)
                showing = popup.GetType().Name;
        }
        string shown = "queue " + PopupQueue.Count.ToString(CultureInfo.InvariantCulture) + ", showing " + showing;
        if (shown != m_Shown)
            Debug.Log(Prefix + shown);
        m_Shown = shown;
    }

    static void QueueEveryKind()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack pack = flow != null && flow.packs != null && flow.packs.Length > 0 ? flow.packs[0] : null;
        if (pack == null || pack.levels.Count < 2)
        {
            Debug.LogError(Prefix + "no first pack of two levels");
            return;
        }
        Popups.ShowLevelUnlocked(pack.levels[1]);
        GameObject picture = pack.groupIcons.Length > 0 ? pack.groupIcons[0] : pack.iconPrefab;
        PopupQueue.ShowMessage("Message", "A message", "OK", "Cancel", null, null, null, null);
        PopupQueue.ShowIconChoice("Choice", picture, Vector3.one, Vector3.zero, "A choice", "No", "Yes", null, null, null, null, null);
        PopupQueue.ShowIconNotice("Notice", "A notice", "OK", picture, Vector3.one, Vector3.zero, null, null, null);
        PopupQueue.ShowPicture("Slide", "OK", picture, Vector3.one, Vector3.zero, null, null, null);
    }
}
