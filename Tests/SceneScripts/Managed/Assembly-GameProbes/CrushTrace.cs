using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// Writes what a crush shows: "countdown: " lines when a crush countdown first shows over a
// grocery (the grocery's type, its load, the countdown's panel and the seconds its label shows)
// and when its label first shows each later second; "break effect: " lines for every break burst:
// where it appears, whether it has particles ten frames on, and when it has taken itself out.
public class CrushTrace : MonoBehaviour
{
    public const string CountdownPrefix = "countdown: ";
    public const string EffectPrefix = "break effect: ";
    public string effectName = "Break(Clone)";

    readonly HashSet<string> m_Written = new HashSet<string>();
    readonly List<ParticleSystem> m_Effects = new List<ParticleSystem>();
    readonly List<int> m_Frames = new List<int>();

    static string F(float v) { return v.ToString("0.##", CultureInfo.InvariantCulture); }

    void Write(string line)
    {
        if (m_Written.Add(line))
            Debug.Log(line);
    }

    void Update()
    {
        foreach (Object found in FindObjectsOfType(typeof(CrushCountdown)))
        {
            CrushCountdown c = found as CrushCountdown;
            if (c == null || !c.started || c.owner == null || c.owner.grocery == null)
                continue;
            string owner = c.owner.grocery.record.groceryType.ToString();
            Write(CountdownPrefix + "over " + owner + " load " + F(c.owner.totalLoad) + " of " + F(c.owner.warnLoad) + " to "
                + F(c.owner.crushLoad) + ", panel " + (c.panel != null ? c.panel.name : "none"));
            if (c.label != null && c.label.Text != "")
                Write(CountdownPrefix + owner + " shows '" + c.label.Text + "'");
        }
        foreach (Object found in FindObjectsOfType(typeof(ParticleSystem)))
        {
            ParticleSystem p = found as ParticleSystem;
            if (p == null || p.name != effectName || m_Effects.Contains(p))
                continue;
            m_Effects.Add(p);
            m_Frames.Add(0);
            Debug.Log(EffectPrefix + "appears at " + F(Mathf.Round(p.transform.position.x * 10f) / 10f) + " "
                + F(Mathf.Round(p.transform.position.y * 10f) / 10f));
        }
        for (int i = m_Effects.Count - 1; i >= 0; --i)
        {
            if (m_Effects[i] == null)
            {
                Debug.Log(EffectPrefix + "gone after " + m_Frames[i] + " frames");
                m_Effects.RemoveAt(i);
                m_Frames.RemoveAt(i);
                continue;
            }
            ++m_Frames[i];
            if (m_Frames[i] == 10)
                Debug.Log(EffectPrefix + "emitted " + (m_Effects[i].particleCount > 0 ? "particles" : "nothing"));
        }
    }
}
