using OrvelEngine;

// Writes preferences in one run of the player and reads them back in the next. The scene
// description picks the run through "mode"; the read run prints one line for the test to check.
public class PreferencesProbe : MonoBehaviour
{
    public string mode = "";
    public string key = "";
    public string value = "";

    void Start()
    {
        if (mode == "write")
        {
            PlayerPrefs.SetString(key, value);
            PlayerPrefs.SetString("runs", "1");
            Debug.Log("preferences written: " + key);
        }
        else if (mode == "read")
        {
            string found = PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key) : "<missing>";
            Debug.Log("preferences read: " + key + "=" + found + " runs=" + PlayerPrefs.GetString("runs", "<missing>"));
        }
        Application.Quit();
    }
}
