using OrvelEngine;
using Object = OrvelEngine.Object;

// The main menu's language picker: a flag button showing the current language that drops down
// one flag button per other language; a tap on one selects that language and folds the list up.
// The whole picker hangs below a container that slides in and out with the menu.
public class MenuButtonAnimator : MonoBehaviour
{
    // The flag index of each language name: the order of the flag sprite's animations.
    public static readonly string[] flagIndexByName = GameNames.PickerLanguages.Split(';');
    public const float ButtonStep = 2f;
    static readonly Color Transparent = new Color(1f, 1f, 1f, 0f);
    static readonly Vector3 ContainerOut = new Vector3(-1f, 5f, 0f);
    static readonly Vector3 ContainerIn = new Vector3(-1f, -1f, 0f);

    public GameObject languageButtonPrefab;
    public StateSprite currentFlag;
    public GameObject flagFrame;
    public UIObjectButton[] languageButtons;
    public StateSprite[] languageFlags;
    public YqAnimation slideTween;
    public bool expanded;

    void Start()
    {
        transform.localPosition = Vector3.zero;
        TextEntry[] languages = TextTable.Descriptors;
        if (languages.Length <= 1)
        {
            if (flagFrame != null)
                flagFrame.SetActive(false);
            gameObject.SetActive(false);
            return;
        }
        expanded = false;
        string current = TextTable.CurrentSheet != null ? TextTable.CurrentLanguage : languages[0].text;
        SetFlag(current, currentFlag);
        if (!HasButtons)
            BuildButtons();
    }

    // Scene data leaves the two arrays empty rather than null: either way the buttons are made.
    bool HasButtons
    {
        get { return languageButtons != null && languageButtons.Length > 0 && languageFlags != null && languageFlags.Length > 0; }
    }

    public void BuildButtons()
    {
        TextEntry[] languages = TextTable.Descriptors;
        languageButtons = new UIObjectButton[languages.Length];
        languageFlags = new StateSprite[languages.Length];
        for (int i = 0; i < languages.Length; ++i)
        {
            GameObject clone = languageButtonPrefab != null ? Instantiate(languageButtonPrefab) as GameObject : null;
            if (clone == null)
            {
                Debug.LogError("The language picker has no button prefab; " + languages[i].text + " gets no button");
                continue;
            }
            clone.name = languages[i].text;
            languageFlags[i] = clone.GetComponent<StateSprite>();
            languageButtons[i] = clone.GetComponent<UIObjectButton>();
            SetFlag(languages[i].text, languageFlags[i]);
            clone.transform.parent = transform;
            clone.transform.localPosition = Vector3.zero;
            if (languageButtons[i] != null)
            {
                languageButtons[i].SetInputHandler(OnLanguageTapped);
                languageButtons[i].Data = languageFlags[i];
            }
        }
    }

    Transform Container() { return transform.parent != null ? transform.parent : transform; }

    public void SlideIn()
    {
        Transform container = Container();
        container.localPosition = ContainerOut;
        if (!HasButtons)
            BuildButtons();
        foreach (UIObjectButton b in languageButtons)
            if (b != null)
                b.transform.localPosition = Vector3.zero;
        StopSlide();
        slideTween = YqAnimPosition.RunTo(container.gameObject, YqAnimation.VALUE_MODE.Absolute, ContainerIn, YqAnimation.ExpoOut, 0.8f, 0.8f, null, null);
    }

    public void SlideOut()
    {
        StopSlide();
        slideTween = YqAnimPosition.RunTo(Container().gameObject, YqAnimation.VALUE_MODE.Absolute, ContainerOut, YqAnimation.SineIn, 0.4f, 0.4f, null, null);
    }

    void StopSlide()
    {
        if (slideTween != null && slideTween.Running && YqAnimationRunner.Exists)
            YqAnimationRunner.instance.StopAnimation(slideTween);
        slideTween = null;
    }

    public void Expand()
    {
        if (expanded || languageButtons == null)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayClick();
        string current = TextTable.CurrentLanguage;
        Vector3 offset = Vector3.zero;
        for (int i = 0; i < languageButtons.Length; ++i)
        {
            if (languageButtons[i] == null || LanguageOfButton(i) == current)
                continue;
            offset.y -= ButtonStep;
            YqAnimPosition.RunTo(languageButtons[i].gameObject, YqAnimation.VALUE_MODE.Absolute, offset, YqAnimation.QuadOut, 0.2f, 0f, null, null);
            FadeIn(languageFlags[i]);
        }
        expanded = true;
    }

    public void Collapse()
    {
        if (!expanded)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.PlayBackSound();
        for (int i = 0; i < languageButtons.Length; ++i)
        {
            if (languageButtons[i] == null)
                continue;
            YqAnimPosition.RunTo(languageButtons[i].gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.QuadOut, 0.2f, 0f, null, null);
            FadeIn(languageFlags[i]);
        }
        expanded = false;
    }

    static void FadeIn(StateSprite flag)
    {
        if (flag != null)
            YqAnimSpriteColor.Run(flag, YqAnimation.VALUE_MODE.Explicit, Transparent, Color.white, YqAnimation.Linear, 0.2f, 0f, null, null);
    }

    // The language of a button: the clone's name, which is its descriptor's language, so that a
    // language without a flag of its own is still told apart from the one its prefab's flag shows.
    string LanguageOfButton(int i)
    {
        return languageButtons[i] != null ? languageButtons[i].gameObject.name : "";
    }

    public static void SetFlag(string languageName, StateSprite sprite)
    {
        if (languageName == null || sprite == null)
            return;
        int index = System.Array.IndexOf(flagIndexByName, languageName);
        if (index >= 0)
            sprite.PlayState(index);
    }

    public static string LanguageOf(StateSprite sprite)
    {
        int index = sprite != null ? sprite.CurAnimIndex : -1;
        return index >= 0 && index < flagIndexByName.Length ? flagIndexByName[index] : "";
    }

    public void OnFlagTapped(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        if (expanded)
            Collapse();
        else
            Expand();
    }

    public void OnLanguageTapped(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        UIControl3D tapped = pointer.target as UIControl3D;
        StateSprite flag = tapped != null ? tapped.Data as StateSprite : null;
        if (flag == null)
            return;
        // The button's own name holds its language (see LanguageOfButton).
        string chosen = tapped.gameObject.name;
        SetFlag(chosen, currentFlag);
        TextTable.SelectLanguage(chosen);
        Collapse();
    }
}
