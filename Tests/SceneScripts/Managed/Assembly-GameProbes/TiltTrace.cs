using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// Writes where a closing bag's groceries are, in units from the bag grid's corner: once as the bag
// closes (event 10, still in their cells), every half second while the bag has handed them to
// physics, and once as the bag is measured (event 11), with the seconds since the closing and the gravity
// the tilt last gave them. Every line starts "tilt trace: ".
public class TiltTrace : MonoBehaviour
{
    public const string Prefix = "tilt trace: ";

    GameEventHandler m_OnClosing, m_OnScored;
    BagEventInfo m_Closing;
    float m_ClosedAt;
    int m_Steps;

    static string F(float v) { return v.ToString("0.00", CultureInfo.InvariantCulture); }

    static string Positions(BagEventInfo info)
    {
        string text = "";
        BagGrid grid = info.owner != null ? info.owner.grid : null;
        Vector3 corner = grid != null ? grid.transform.position : Vector3.zero;
        foreach (GroceryRecord r in info.records)
        {
            if (r.owner == null)
                continue;
            Vector3 c = r.owner.GetBounds().center - corner;
            text += (text.Length > 0 ? ", " : "") + r.groceryType + " " + F(c.x) + " " + F(c.y);
        }
        return text;
    }

    void OnEnable()
    {
        if (m_OnClosing == null)
        {
            m_OnClosing = e =>
            {
                m_Closing = e.payload as BagEventInfo;
                m_ClosedAt = Time.timeSinceLevelLoad;
                m_Steps = 0;
                if (m_Closing != null)
                    Debug.Log(Prefix + "closing: " + Positions(m_Closing) + " at frame " + Time.frameCount);
            };
            m_OnScored = e =>
            {
                BagEventInfo info = e.payload as BagEventInfo;
                if (info == null)
                    return;
                Vector3 gravity = Vector3.zero;
                foreach (GroceryRecord r in info.records)
                    if (r.owner != null)
                        gravity = r.owner.acceleration;
                Debug.Log(Prefix + "scored after " + F(Time.timeSinceLevelLoad - m_ClosedAt) + " s, " + m_Steps + " frames in physics, gravity "
                    + F(gravity.x) + " " + F(gravity.y) + ": " + Positions(info) + " at frame " + Time.frameCount);
                m_Closing = null;
            };
        }
        EventDispatcher.AddListener(m_OnClosing, GameEventKind.BagClosing);
        EventDispatcher.AddListener(m_OnScored, GameEventKind.BagScored);
    }

    void OnDisable()
    {
        EventDispatcher.RemoveListener(m_OnClosing, GameEventKind.BagClosing);
        EventDispatcher.RemoveListener(m_OnScored, GameEventKind.BagScored);
    }

    void Update()
    {
        if (m_Closing == null || m_Closing.owner == null || !m_Closing.owner.released)
            return;
        if (m_Steps++ % 30 == 0)
            Debug.Log(Prefix + "physics: " + Positions(m_Closing) + " at frame " + Time.frameCount);
    }
}
