using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// With ORVEL_PROBE_MASCOT set in the environment (it does nothing otherwise): once the pack list
// has come in, shows its selected entry's selected look (what the list does when it settles on an
// entry) and writes what the entry's mascot does from then on: the clip its prop starts
// ("mascot run: plays <clip>") and its hiding ("mascot run: hidden").
public class MascotRunTrace : MonoBehaviour
{
    public const string Prefix = "mascot run: ";
    public const string Switch = "ORVEL_PROBE_MASCOT";
    static MascotRunTrace s_Kept;
    MascotAnimator mascot;
    bool selected;
    string playing = "";
    bool wasShown;

    void Awake()
    {
        if (s_Kept != null || string.IsNullOrEmpty(Environment.GetEnvironmentVariable(Switch)))
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (!selected && flow != null && flow.state == GameState.LevelSelect && GameFlow.ButtonsEnabled)
            Select();
        if (mascot == null || mascot.prop == null)
            return;
        Animation clips = mascot.propAnimation;
        string now = "";
        if (clips != null)
            foreach (string clip in new[] { MascotAnimator.ShowAnimation, MascotAnimator.IdleAnimations[0], MascotAnimator.IdleAnimations[1],
                         MascotAnimator.IdleAnimations[2], MascotAnimator.EndAnimation })
                if (clips.IsPlaying(clip))
                    now = clip;
        if (now != playing && now != "")
            Debug.Log(Prefix + "plays " + now);
        playing = now;
        bool shown = mascot.prop.activeSelf;
        if (wasShown && !shown)
            Debug.Log(Prefix + "hidden");
        wasShown = shown;
    }

    void Select()
    {
        LevelSelectScreen list = Object.FindObjectOfType(typeof(LevelSelectScreen)) as LevelSelectScreen;
        if (list == null)
            return;
        selected = true;
        foreach (LevelListItem item in list.items)
            if (item.entry != null && (object)item.entry == (object)list.selectedEntry)
            {
                mascot = item.GetComponent<MascotAnimator>();
                Debug.Log(Prefix + (mascot != null ? "selected " + item.name : "no mascot on " + item.name));
                item.ShowSelected();
                return;
            }
        Debug.Log(Prefix + "no selected entry");
    }
}
