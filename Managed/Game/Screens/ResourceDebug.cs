using System;
using System.Text;
using OrvelEngine;
using Object = OrvelEngine.Object;

// A developer panel that frees memory and lists loaded objects. One lives across scenes; a
// later one removes itself. Its buttons are drawn by the immediate-mode GUI's automatic layout.
public class ResourceDebug : MonoBehaviour
{
    public const string Separator = ": ";
    public const string LineSeparator = "\n";
    public const int ChunkIndex = 500;
    public static readonly string[] ButtonLabels =
    {
        "Unload unused assets", "Collect garbage", "List textures", "List audio clips", "List game objects",
    };

    public static ResourceDebug instance;

    void Awake()
    {
        if (instance == null)
            instance = this;
        else
            Destroy(this);
    }

    void Start()
    {
        DontDestroyOnLoad(gameObject);
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    // The five buttons, one below the other; a button pressed in this pass does its job.
    void OnGUI()
    {
        for (int i = 0; i < ButtonLabels.Length; ++i)
            if (GUILayout.Button(ButtonLabels[i]))
                Press(i);
    }

    // What button i does (0 to 4, in the order of ButtonLabels).
    public static void Press(int button)
    {
        switch (button)
        {
            case 0: Resources.UnloadUnusedAssets(); break;
            case 1: GC.Collect(); break;
            case 2: ListObjects(typeof(Texture2D), true); break;
            case 3: ListObjects(typeof(AudioClip), false); break;
            case 4: ListObjects(typeof(GameObject), false); break;
        }
    }

    // Logs "index: name" lines of every loaded object of the type; the first list is logged in
    // two parts at index 500, which keeps one log line within reach of the device console.
    public static void ListObjects(Type type, bool splitAtChunk)
    {
        Object[] found = Resources.FindObjectsOfTypeAll(type);
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < found.Length; ++i)
        {
            string objectName = found[i] != null ? found[i].name : null;
            if (string.IsNullOrEmpty(objectName))
                continue;
            if (splitAtChunk && i == ChunkIndex)
            {
                Debug.Log(text.ToString());
                text.Length = 0;
            }
            text.Append(i).Append(Separator).Append(objectName).Append(LineSeparator);
        }
        Debug.Log(text.ToString());
    }
}
