using OrvelEngine;

// A first localised screen as a new user writes it. The text configuration, the language list
// and both sheets are in the resources; the game root reads them at its start-up and chooses the
// language through the game configuration, whose document a run keeps in its home folder. A label
// shows a text key through a LocalizedText, which takes its font and material from the
// configuration, and the screen controller's scene fader fades to black over fadeSeconds from the
// script's fadeFrame-th frame on. With switchTo set, the script switches to that language in its
// switchFrame-th frame: the choice is stored for the next launch.
public class TextScreenRun : MonoBehaviour
{
    public const string FaderMaterialPath = "Materials/Sprite";
    public const string WhiteTexturePath = "Textures/White";

    public string textKey = "title";
    public float fadeSeconds = 0.3f;
    public int fadeFrame = 5;
    public string switchTo = "";
    public int switchFrame = -1;

    ScreenController controller;
    int frames;

    void Start()
    {
        GameRoot.get_GameConfig();
        Debug.Log("Text screen language: " + TextTable.CurrentLanguage);

        GameObject title = new GameObject("Title");
        title.SetActive(false);
        title.transform.position = new Vector3(-200, 120, 0);
        SpriteText label = title.AddComponent<SpriteText>();
        label.characterSize = 32;
        title.AddComponent<LocalizedText>().textKey = textKey;
        title.SetActive(true);

        Material faderMaterial = new Material(Resources.Load(FaderMaterialPath, typeof(Material)) as Material);
        faderMaterial.mainTexture = Resources.Load(WhiteTexturePath, typeof(Texture2D)) as Texture2D;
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
        if (frames == switchFrame && switchTo.Length > 0)
            Debug.Log("Text screen switched to " + switchTo + ": " + TextTable.SelectLanguage(switchTo));
        if (frames == fadeFrame && controller != null)
            controller.StartCoroutine(controller.FadeSceneTo(fadeSeconds, Color.black));
        if (frames >= fadeFrame && frames < fadeFrame + 30)
            Debug.Log(string.Format(System.Globalization.CultureInfo.InvariantCulture, "Text screen frame {0} at {1:F4}",
                Time.frameCount, KitClock.Monotonic));
    }
}
