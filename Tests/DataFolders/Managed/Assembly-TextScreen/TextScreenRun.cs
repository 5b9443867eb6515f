using OrvelEngine;

// A first localised screen as a new user writes it: two language sheets and the stored language
// from the scene, a label showing a text key through a LocalizedText, and the screen controller's
// scene fader faded to black over fadeSeconds from the script's fadeFrame-th frame on. The data
// folder lists no resources, so the sheets come from the script's fields instead of the text
// configuration's resource path; the language choice is the table's own.
public class TextScreenRun : MonoBehaviour, ILanguageSetting
{
    public TextAsset englishSheet;
    public TextAsset frenchSheet;
    public TextAsset fontDefinition;
    public Texture2D fontTexture;
    public Texture2D whiteTexture;
    public Material baseMaterial;
    public string storedLanguage = "";
    public string textKey = "title";
    public float fadeSeconds = 0.3f;
    public int fadeFrame = 5;

    ScreenController controller;
    int frames;

    public string GetLanguageOrDefault() { return storedLanguage; }

    public void SetLanguage(string languageName) { storedLanguage = languageName; }

    void Start()
    {
        TextTable.SetDescriptors(new[] { new TextEntry("English", "English", true), new TextEntry("French", "French", false) });
        TextTable.AddSheet(TextTable.ReadSheet(englishSheet.bytes, "English"), false);
        TextTable.AddSheet(TextTable.ReadSheet(frenchSheet.bytes, "French"), false);
        TextTable.Init(this);
        Debug.Log("Text screen language: " + TextTable.CurrentLanguage);

        Material fontMaterial = new Material(baseMaterial);
        fontMaterial.mainTexture = fontTexture;
        GameObject title = new GameObject("Title");
        title.SetActive(false);
        title.transform.position = new Vector3(-200, 120, 0);
        title.AddComponent<MeshFilter>();
        ((Renderer)title.AddComponent("MeshRenderer")).sharedMaterial = fontMaterial;
        SpriteText label = title.AddComponent<SpriteText>();
        label.fontDefinition = fontDefinition;
        label.characterSize = 32;
        title.AddComponent<LocalizedText>().textKey = textKey;
        title.SetActive(true);

        Material faderMaterial = new Material(baseMaterial);
        faderMaterial.mainTexture = whiteTexture;
        StaticSprite quad = StaticSprite.Create("Fader Template", new Vector3(0, 0, -5));
        quad.Setup(2000, 2000, new Vector2(0, 1), new Vector2(2, 2), faderMaterial);
        quad.gameObject.AddComponent<BoxCollider>();
        GameObject host = new GameObject("Screen Controller");
        host.SetActive(false);
        controller = host.AddComponent<ScreenController>();
        controller.faderPrefab = quad.gameObject;
        controller.faderMaterial = faderMaterial;
        host.SetActive(true);
        quad.gameObject.SetActive(false);
        controller.SetSceneColour(Color.clear);
    }

    // From the fade's first frame on, each frame logs its number and the wall-clock reading the
    // fader steps by, so that a capture can be matched to the time into the fade.
    void Update()
    {
        ++frames;
        if (frames == fadeFrame && controller != null)
            controller.StartCoroutine(controller.FadeSceneTo(fadeSeconds, Color.black));
        if (frames >= fadeFrame && frames < fadeFrame + 30)
            Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture, "Text screen frame {0} at {1:F4}",
                Time.frameCount, KitClock.Monotonic));
    }
}
