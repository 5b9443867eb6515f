using System;
using System.Globalization;
using OrvelEngine;

// With ORVEL_PROBE_SCENE_LOADS set in the environment to a frame number (it does nothing
// otherwise): from that frame on, asks the engine to load every scene of the list after the menu,
// one every few frames, and a few frames after each load writes what is loaded ("scene probe:
// <index> -> <loaded index> <name>"), then "scene probe: done, state <flow state>". The runs that
// set it cut those scene files short first.
public class SceneRefusalRun : MonoBehaviour
{
    public const string Prefix = "scene probe: ";
    public const string Switch = "ORVEL_PROBE_SCENE_LOADS";
    static SceneRefusalRun s_Kept;
    int m_Next = -1;
    int m_Wait;
    int m_Pending = -1;
    int m_StartFrame;

    void Awake()
    {
        string start = Environment.GetEnvironmentVariable(Switch);
        if (s_Kept != null || !int.TryParse(start, NumberStyles.None, CultureInfo.InvariantCulture, out m_StartFrame))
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
        if (m_Next < 0)
        {
            if (Time.frameCount < m_StartFrame)
                return;
            m_Next = Application.loadedLevel + 1;
        }
        if (m_Next > Application.levelCount || ++m_Wait < 4)
            return;
        m_Wait = 0;
        CultureInfo c = CultureInfo.InvariantCulture;
        if (m_Pending >= 0)
            Debug.Log(Prefix + m_Pending.ToString(c) + " -> " + Application.loadedLevel.ToString(c) + " " + Application.loadedLevelName);
        m_Pending = -1;
        if (m_Next == Application.levelCount)
        {
            Debug.Log(Prefix + "done, state " + (flow != null ? ((int)flow.state).ToString(c) : "none"));
            ++m_Next;
            return;
        }
        m_Pending = m_Next++;
        Application.LoadLevel(m_Pending);
    }
}
