using OrvelEngine;

// Writes, for the whole run, what the menu's settings and the first start change: every pause
// announcement ("menu run: pause <paused>"), the music the sound manager plays once its source
// is playing ("menu run: music <key> <clip>"), the sound switch ("menu run: sound <on|off>") and the
// text table's language ("menu run: language <name>"). The first one made keeps
// itself across scene loads.
public class MenuSettingsTrace : MonoBehaviour
{
    static MenuSettingsTrace s_Kept;
    GameEventHandler handler;
    string music = "";
    int sound = -1;
    string language;

    void Awake()
    {
        if (s_Kept != null)
        {
            Destroy(gameObject);
            return;
        }
        s_Kept = this;
        DontDestroyOnLoad(gameObject);
        handler = e => Debug.Log("menu run: pause " + (bool)e.payload);
        EventDispatcher.AddListener(handler, GameEventKind.PauseChanged);
    }

    void Update()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && sounds.musicSources != null)
        {
            AudioSource playing = sounds.musicSources[sounds.currentMusic];
            string now = playing != null && playing.isPlaying && playing.clip != null ? sounds.currentMusicKey + " " + playing.clip.name : "";
            if (now != music && now != "")
                Debug.Log("menu run: music " + now);
            music = now;
        }
        SoundLibraryData library = GameResources.get_Sounds();
        int on = library == null ? -1 : library.soundOn ? 1 : 0;
        if (on != sound && sound != -1)
            Debug.Log("menu run: sound " + (on == 1 ? "on" : "off"));
        sound = on;
        string current = TextTable.CurrentSheet != null ? TextTable.CurrentLanguage : null;
        if (current != language && current != null)
            Debug.Log("menu run: language " + current);
        language = current;
    }
}
