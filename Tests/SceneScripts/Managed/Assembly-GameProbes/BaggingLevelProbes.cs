using OrvelEngine;

// The menu's way into a bagging level for the game's content run: when the player's saved data
// names a pack under "probeStartPack", once the game's services are up it makes the catalogue's
// pack of that number current and plays its first level, as a tap on that pack's tile would, and
// writes "bagging level: playing pack N" once. Without the entry it does nothing, so the other
// runs over the same bundle go their own way.
public class BaggingLevelStart : MonoBehaviour
{
    public const string PackKey = "probeStartPack";
    public float after = 1.0f;

    float m_Waited;
    bool m_Done;

    void Update()
    {
        if (m_Done)
            return;
        m_Waited += Time.deltaTime;
        GameFlow flow = GameRoot.get_GameFlow();
        if (m_Waited < after || flow == null)
            return;
        KeyValueFile saved = PlayerData.GetSaveDocument();
        if (saved == null || !saved.HasKey(PackKey))
        {
            m_Done = true;
            return;
        }
        int pack = saved.GetInt(PackKey);
        LevelPack found = flow.FindPack(pack);
        if (found == null)
            return;
        m_Done = true;
        Debug.Log("bagging level: playing pack " + pack);
        flow.currentPack = found;
        flow.PlayLevel(0);
    }
}

// Writes the bagging level's coin shop as it opens and closes, with its message and the
// player's balance: "bagging shop: open SHOP_MESSAGE, balance 60" and "bagging shop: closed".
public class BaggingShopTrace : MonoBehaviour
{
    bool m_Open;

    void Update()
    {
        BaggingMode mode = BaggingMode.Instance;
        if (mode == null || mode.shopScreen == null)
            return;
        bool open = mode.shopScreen.IsOpen;
        if (open == m_Open)
            return;
        m_Open = open;
        LocalizedText message = mode.shopScreen.messageText;
        Debug.Log(open ? "bagging shop: open " + (message != null ? message.textKey : "none") + ", balance " + PlayerData.GetBalance()
                       : "bagging shop: closed");
    }
}
