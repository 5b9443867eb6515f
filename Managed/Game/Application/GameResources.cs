using OrvelEngine;

// The four resource libraries, read from two prefabs in the resources (not instantiated). The
// accessors build the game root when a library is missing, which loads them.
public class GameResources : MonoBehaviour
{
    public const string LibraryPath = GameNames.LibraryPath;
    public const string SettingsPath = GameNames.SettingsLibraryPath;

    static SoundLibraryData s_Sounds;
    static PrefabLibrary s_Prefabs;
    static UIPrefabLibrary s_UIPrefabs;
    static SettingsLibrary s_Settings;

    public static SoundLibraryData get_Sounds()
    {
        if (s_Sounds == null)
            GameRoot.CreateRoot();
        return s_Sounds;
    }

    public static PrefabLibrary get_Prefabs()
    {
        if (s_Prefabs == null)
            GameRoot.CreateRoot();
        return s_Prefabs;
    }

    public static UIPrefabLibrary get_UIPrefabs()
    {
        if (s_UIPrefabs == null)
            GameRoot.CreateRoot();
        return s_UIPrefabs;
    }

    public static SettingsLibrary get_Settings()
    {
        if (s_Settings == null)
            GameRoot.CreateRoot();
        return s_Settings;
    }

    public static GameObject LoadLibrary(string path)
    {
        GameObject library = Resources.Load(path, typeof(GameObject)) as GameObject;
        if (library == null)
            Debug.LogError("Resource library \"" + path + "\" is missing or is not a game object");
        return library;
    }

    static T Take<T>(GameObject library, string path) where T : Component
    {
        if (library == null)
            return null;
        T found = library.GetComponent<T>();
        if (found == null)
            Debug.LogError("Resource library \"" + path + "\" has no " + typeof(T).Name);
        return found;
    }

    public void Init()
    {
        GameObject first = LoadLibrary(LibraryPath);
        s_Sounds = Take<SoundLibraryData>(first, LibraryPath);
        s_Prefabs = Take<PrefabLibrary>(first, LibraryPath);
        s_UIPrefabs = Take<UIPrefabLibrary>(first, LibraryPath);
        GameObject second = LoadLibrary(SettingsPath);
        s_Settings = Take<SettingsLibrary>(second, SettingsPath);
        DontDestroyOnLoad(gameObject);
    }
}
