using OrvelEngine;

// Quits through the game root's own quit after a few frames (or, with `byRequest`, by setting
// the root's quit request), with a value stored in the configuration just before, and on its way out during the shutdown asks the root for a service
// once more: "quit probe: " lines tell what the shutdown found.
public class QuitProbe : MonoBehaviour
{
    public const string Prefix = "quit probe: ";
    public const string Key = "quitProbe";
    public int quitAtFrame = 5;
    public bool byRequest;
    int m_Frames;
    bool m_Quit;

    void Start()
    {
        GameConfig config = GameRoot.get_GameConfig();
        Debug.Log(Prefix + "stored before " + (config != null && config.document.HasKey(Key) ? config.document.GetInt(Key).ToString() : "none"));
    }

    void Update()
    {
        if (m_Quit || ++m_Frames < quitAtFrame)
            return;
        m_Quit = true;
        GameConfig config = GameRoot.get_GameConfig();
        config.document.SetInt(Key, config.document.GetInt(Key, 0) + 7);
        Debug.Log(Prefix + "quitting");
        if (byRequest)
            GameRoot.quitRequested = true;
        else
            GameRoot.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log(Prefix + "quit message, root " + (GameRoot.Instance != null ? "alive" : "gone"));
    }

    void OnDestroy()
    {
        bool alive = GameRoot.Instance != null;
        GameRoot.get_GameFlow();
        Debug.Log(Prefix + "destroyed, root " + (alive ? "alive" : "gone") + ", roots after asking "
            + FindObjectsOfType(typeof(GameRoot)).Length);
    }
}
