using OrvelEngine;
using Object = OrvelEngine.Object;

// Which popup instance shows a record, and so which prefab and layout class.
public enum PopupKind
{
    Reward = 0,
    Message = 1,
    Picture = 2,
    Notice = 3,
    Slide = 4,
}

public delegate void PopupCallback(Popup popup);

// One dialog as its caller describes it. A value record: the queue and the popup keep copies.
public struct PopupData
{
    public PopupKind kind;
    public string title;
    public GameObject iconPrefab;
    public Vector3 iconScale;
    public Vector3 iconOffset;
    public string body;
    public string firstButtonText;
    public string secondButtonText;
    public AudioClip sound;
    // Run after the popup is deactivated at the end of every dismissal; the queue puts its own
    // next-popup step here.
    public PopupCallback onClosed;
    public PopupCallback onOpen;
    public PopupCallback onDismissed;
    public PopupCallback firstButtonCallback;
    public PopupCallback secondButtonCallback;
    public int rewardKind;
    public string rewardAmountText;
}

// The base of every dialog: a kit panel that brings the popup in and out, up to two buttons and
// the record being shown. The button gate stays closed while a transition runs; a tap is taken
// only while it is open, and a popup that is closing takes no second press or close, so one
// dismissal ends once and the queue moves on by one record. Main thread only.
public class Popup : MonoBehaviour
{
    public UISpriteControl firstButton;
    public UISpriteControl secondButton;
    public UIPanelBase panel;
    public GameObject icon;
    public PopupCallback onOpen;
    public PopupCallback onDismissed;
    public PopupCallback firstButtonCallback;
    public PopupCallback secondButtonCallback;
    public PopupData data;
    // Collected by ReplaceInTexts for one showing; never stored with the prefab.
    [System.NonSerialized] public SpriteText[] textSprites;
    [System.NonSerialized] public LocalizedText[] localizedTexts;
    public float firstButtonHomeX = -1f;
    public float secondButtonHomeX = -1f;
    // From Close until the end of the withdraw.
    bool closing;

    public bool IsClosing { get { return closing; } }

    protected virtual void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        WireButtons();
    }

    public virtual void WireButtons()
    {
        if (firstButton != null)
            firstButton.SetInputHandler(OnFirstButtonInput);
        if (secondButton != null)
            secondButton.SetInputHandler(OnSecondButtonInput);
        transform.localScale = Vector3.zero;
    }

    public void OnFirstButtonInput(ref POINTER_INFO pointer)
    {
        if (!TakesTap(pointer))
            return;
        PlayClick();
        PressFirstButton();
    }

    public void OnSecondButtonInput(ref POINTER_INFO pointer)
    {
        if (!TakesTap(pointer))
            return;
        PlayClick();
        PressSecondButton();
    }

    bool TakesTap(POINTER_INFO pointer)
    {
        return pointer.kind == (int)PointerEventKind.Tap && GameFlow.ButtonsEnabled && !closing;
    }

    static void PlayClick()
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayClick();
    }

    public void PressFirstButton() { Press(firstButtonCallback); }

    public void PressSecondButton() { Press(secondButtonCallback); }

    void Press(PopupCallback callback)
    {
        if (closing)
            return;
        if (callback != null)
            callback(this);
        Close();
    }

    public void SetData(PopupData record) { data = record; }

    public PopupData GetData() { return data; }

    public GameObject Icon { get { return icon; } }

    public virtual void Open()
    {
        closing = false;
        GameFlow.ButtonsEnabled = false;
        onOpen = data.onOpen;
        onDismissed = data.onDismissed;
        firstButtonCallback = data.firstButtonCallback;
        secondButtonCallback = data.secondButtonCallback;
        if (secondButton != null)
            secondButton.Text = data.secondButtonText;
        if (firstButton != null)
            firstButton.Text = data.firstButtonText;
        if (firstButton != null && firstButtonHomeX == -1f)
            firstButtonHomeX = firstButton.transform.localPosition.x;
        if (secondButton != null && secondButtonHomeX == -1f)
            secondButtonHomeX = secondButton.transform.localPosition.x;
        PlaceAtX(firstButton, firstButtonHomeX);
        PlaceAtX(secondButton, secondButtonHomeX);
        bool firstShown = ShowButton(firstButton, data.firstButtonText);
        bool secondShown = ShowButton(secondButton, data.secondButtonText);
        if (secondShown && !firstShown)
            PlaceAtX(secondButton, 0f);
        if (firstShown && !secondShown)
            PlaceAtX(firstButton, 0f);
        if (panel == null)
        {
            // A prefab without its panel would leave the button gate shut for good: the popup is
            // shown as it stands, at once, and said so.
            Debug.LogError("Popup '" + name + "' has no panel; it opens and closes without its transitions");
            transform.localScale = Vector3.one;
            OnBringInEnd(null, null);
        }
        else
        {
            transform.localScale = Vector3.zero;
            panel.AddTransitionEndDelegate(OnBringInEnd);
            panel.Present();
        }
        if (onOpen != null)
            onOpen(this);
    }

    static void PlaceAtX(UISpriteControl button, float x)
    {
        if (button == null)
            return;
        Vector3 at = button.transform.localPosition;
        at.x = x;
        button.transform.localPosition = at;
    }

    // Whether the button is shown: the empty text hides it, a null text does not.
    static bool ShowButton(UISpriteControl button, string label)
    {
        if (button == null)
            return false;
        bool shown = label != "";
        button.gameObject.SetActive(shown);
        return shown;
    }

    // Starts the withdraw. A popup already closing, or one that is not shown, is left as it is,
    // and so is the gate.
    public virtual void Close()
    {
        if (closing || this == null || !gameObject.activeInHierarchy)
            return;
        closing = true;
        if (panel == null)
        {
            OnDismissEnd(null, null);
            return;
        }
        // A present still running ends now, with its own end step, before the withdraw's is added.
        if (panel.RunningTransition != null)
            panel.RunningTransition.Stop();
        GameFlow.ButtonsEnabled = false;
        panel.AddTransitionEndDelegate(OnDismissEnd);
        panel.Withdraw();
    }

    public void ReplaceInTexts(string oldValue, string newValue)
    {
        if (textSprites == null)
        {
            textSprites = GetComponentsInChildren<SpriteText>(true);
            localizedTexts = GetComponentsInChildren<LocalizedText>(true);
            // A label shown before holds the texts its placeholders were replaced with then:
            // it is applied afresh, as a new one is by its first Init.
            foreach (LocalizedText label in localizedTexts)
            {
                if (label.initialized)
                    label.Apply();
                else
                    label.Init();
            }
        }
        foreach (SpriteText sprite in textSprites)
            if (sprite != null && sprite.Text != null)
                sprite.Text = sprite.Text.Replace(oldValue, newValue);
    }

    public static void OnBringInEnd(UIPanelBase ended, YqTransition transition)
    {
        GameFlow.ButtonsEnabled = true;
    }

    public void OnDismissEnd(UIPanelBase ended, YqTransition transition)
    {
        if (!closing)
            return;
        closing = false;
        textSprites = null;
        localizedTexts = null;
        secondButtonCallback = null;
        firstButtonCallback = null;
        onOpen = null;
        if (onDismissed != null)
        {
            PopupCallback dismissed = onDismissed;
            onDismissed = null;
            dismissed(this);
        }
        GameFlow.ButtonsEnabled = true;
        transform.localScale = Vector3.one;
        gameObject.SetActive(false);
        if (data.onClosed != null)
            data.onClosed(this);
    }

    // The world bounds of every renderer of the object and its descendants, inactive ones
    // included; false when there is none.
    public static bool RendererBounds(GameObject obj, out Bounds bounds)
    {
        bounds = new Bounds();
        if (obj == null)
            return false;
        Renderer[] renderers = obj.GetComponentsInChildren<Renderer>(true);
        if (renderers.Length == 0)
            return false;
        bounds = renderers[0].bounds;
        for (int i = 1; i < renderers.Length; ++i)
            bounds.Encapsulate(renderers[i].bounds);
        return true;
    }

    // The picture of a record: a clone placed on the popup layer under the parent.
    public static GameObject PlaceIcon(GameObject prefab, Transform parent, Vector3 localPosition, Vector3 scale)
    {
        GameObject made = Instantiate(prefab) as GameObject;
        if (made == null)
            return null;
        GameUtil.SetLayerRecursively(made, PopupLayerName);
        made.transform.parent = parent;
        made.transform.localPosition = localPosition;
        made.transform.localScale = scale;
        return made;
    }

    public const string PopupLayerName = GameNames.PopupLayer;
    public const string PopupSoundName = GameNames.UiPopupOpenSound;

    public static void PlayPopupSound(AudioClip clip)
    {
        if (clip == null)
            clip = SoundLibrary.Permanent.Get(PopupSoundName) as AudioClip;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && clip != null)
            sounds.PlaySound(clip);
    }

    protected void DestroyIcon()
    {
        if (icon != null)
            Object.Destroy(icon);
    }
}
