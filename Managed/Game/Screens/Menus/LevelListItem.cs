using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// One entry of the pack list: its localised name and label, its picture, and one badge telling
// the pack's state (progress, the single level's best result, or the unlock requirement). The
// entry without a pack shows texts and picture only.
public class LevelListItem : MonoBehaviour, ILocalizable
{
    public string nameKey = "";
    public string styleKey = "";
    public SpriteRoot picture;
    public string pictureName = "";
    public UIControl3D button;
    public UIListEntryGroup entry;
    public LevelSelectScreen screen;
    public SpriteText nameText, nameShadow;
    public SpriteText labelText, labelShadow;
    LevelPack shownPack;
    public GameObject lockBadge, progressBadge, singleLevelBadge;
    public Action started, selected, deselected;
    public bool unusedFlag;
    public bool unusedSecondFlag = true;
    public Vector3 selectedScale = new Vector3(1.2f, 1.2f, 1.2f);
    public Vector3 normalScale = Vector3.one;
    public Vector3 nameBase, nameShadowBase, labelBase, labelShadowBase;
    float nameSize, nameShadowSize;

    public LevelPack pack { get { return shownPack; } set { shownPack = value; } }

    public void AddStarted(Action a) { started += a; }
    public void RemoveStarted(Action a) { started -= a; }
    public void AddSelected(Action a) { selected += a; }
    public void RemoveSelected(Action a) { selected -= a; }
    public void AddDeselected(Action a) { deselected += a; }
    public void RemoveDeselected(Action a) { deselected -= a; }

    void Start()
    {
        Init();
        LoadPicture();
        if (started != null)
            started();
    }

    void OnDestroy() { Release(); }

    public void Release() { TextTable.Unregister(this); }

    SpriteText Child(string childName)
    {
        Transform t = transform.Find(childName);
        return t != null ? t.GetComponent<SpriteText>() : null;
    }

    public void Init()
    {
        labelText = Child(MenuNames.LabelChild);
        if (labelText != null)
            labelBase = labelText.transform.localPosition;
        labelShadow = Child(MenuNames.LabelShadowChild);
        if (labelShadow != null)
            labelShadowBase = labelShadow.transform.localPosition;
        Transform c = transform.Find(MenuNames.NameChild);
        Transform d = transform.Find(MenuNames.NameShadowChild);
        if (c != null && d != null)
        {
            nameText = c.GetComponent<SpriteText>();
            nameShadow = d.GetComponent<SpriteText>();
            if (nameText != null)
            {
                nameBase = nameText.transform.localPosition;
                nameSize = nameText.characterSize;
            }
            if (nameShadow != null)
            {
                nameShadowBase = nameShadow.transform.localPosition;
                nameShadowSize = nameShadow.characterSize;
            }
        }
        TextTable.Register(this);
        Apply();
    }

    static void Text(string key, SpriteText sprite, Vector3 at)
    {
        if (sprite != null)
            TextTable.ApplyTo(key, ref sprite, at);
    }

    static void Style(string key, SpriteText sprite, Vector3 at)
    {
        if (sprite != null)
            TextTable.ApplyStyle(key, ref sprite, at);
    }

    public void Apply()
    {
        if (labelText != null)
        {
            Text(MenuNames.EntryLabelKey, labelText, labelBase);
            Text(MenuNames.EntryLabelKey, labelShadow, labelShadowBase);
        }
        if (!string.IsNullOrEmpty(nameKey))
        {
            Text(nameKey, nameText, nameBase);
            Text(nameKey, nameShadow, nameShadowBase);
        }
        if (!string.IsNullOrEmpty(styleKey))
        {
            Style(styleKey, nameText, nameBase);
            Style(styleKey, nameShadow, nameShadowBase);
        }
        FitWords(nameText, nameSize);
        FitWords(nameShadow, nameShadowSize);
    }

    // A name wraps only between its words: where its longest word is wider than the name's wrap
    // width at the entry's own character size, the name is set smaller until that word fits.
    public static void FitWords(SpriteText sprite, float size)
    {
        if (sprite == null || size <= 0f || sprite.maxWidth <= 0f || sprite.Font == null)
            return;
        if (sprite.characterSize != size)
            sprite.SetCharacterSize(size);
        float widest = 0f;
        foreach (string word in (sprite.Text ?? "").Split(' ', '\n'))
            widest = Mathf.Max(widest, sprite.GetWidth(word) * sprite.characterSpacing);
        if (widest > sprite.maxWidth)
            sprite.SetCharacterSize(size * sprite.maxWidth / widest * 0.96f);
    }

    public void LoadPicture()
    {
        if (string.IsNullOrEmpty(pictureName))
            return;
        Object asset = SoundLibrary.Menu.Get(pictureName);
        Texture2D texture = asset as Texture2D;
        if (asset != null && texture == null)
            Debug.LogError("The pack picture " + pictureName + " is not a texture; the entry keeps its own");
        if (texture != null && picture != null)
            picture.SetTexture(texture);
    }

    public void Refresh()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (shownPack != null && flow != null && flow.packs != null)
        {
            foreach (LevelPack p in flow.packs)
                if (p != null && p.packNumber == shownPack.packNumber)
                {
                    shownPack = p;
                    break;
                }
        }
        if (lockBadge != null)
            lockBadge.SetActive(false);
        if (progressBadge != null)
            progressBadge.SetActive(false);
        if (shownPack != null)
        {
            if (shownPack.IsUnlocked())
            {
                if (shownPack.levels.Count < 2)
                    ShowSingleLevelBadge();
                else
                    ShowProgressBadge();
            }
            else
                ShowLockBadge();
        }
        Apply();
    }

    GameObject Badge(ref GameObject badge, GameObject prefab, Vector3 at, bool unitScale)
    {
        if (badge == null)
        {
            badge = prefab != null ? Instantiate(prefab) as GameObject : null;
            if (badge == null)
            {
                Debug.LogError("The pack list has no badge prefab for " + name + "; no badge is shown");
                return null;
            }
            Vector3 scale = badge.transform.localScale;
            badge.transform.parent = button != null ? button.transform : transform;
            badge.transform.localPosition = at;
            badge.transform.localScale = unitScale ? Vector3.one : scale;
        }
        badge.SetActive(true);
        return badge;
    }

    static void SetTexts(GameObject badge, string childName, string text)
    {
        foreach (SpriteText t in badge.GetComponentsInChildren<SpriteText>(true))
            if (t.gameObject.name == childName)
                t.Text = text;
    }

    static string Number(int n) { return n.ToString(System.Globalization.CultureInfo.InvariantCulture); }

    public void ShowProgressBadge()
    {
        GameObject badge = Badge(ref progressBadge, screen != null ? screen.progressBadgePrefab : null, new Vector3(-2.5f, -3f, -0.1f), true);
        if (badge != null && shownPack != null)
            SetTexts(badge, MenuNames.ProgressTextChild, Number(shownPack.GetProgress()) + MenuNames.PercentSuffix);
    }

    public void ShowSingleLevelBadge()
    {
        GameObject badge = Badge(ref singleLevelBadge, screen != null ? screen.singleLevelBadgePrefab : null, new Vector3(-2.8f, -3.5f, -0.1f), false);
        if (badge != null && shownPack != null && shownPack.levels.Count > 0)
            SetTexts(badge, MenuNames.BestResultChild, Number(shownPack.levels[0].bestScore));
    }

    public void ShowLockBadge()
    {
        GameObject badge = Badge(ref lockBadge, screen != null ? screen.lockBadgePrefab : null, new Vector3(-2.2f, -2.5f, -0.1f), false);
        if (badge == null || shownPack == null)
            return;
        ShowRequirement(badge.transform, shownPack.starsRequired, shownPack.bonusRequired);
    }

    // Keeps the child of the requirement that applies (score over stars) with its number shown,
    // and hides every other direct child; with neither requirement every child is hidden.
    public static void ShowRequirement(Transform badge, int stars, int score)
    {
        string keep = "";
        SpriteText[] labels = badge.GetComponentsInChildren<SpriteText>(true);
        SpriteText label = labels.Length > 0 ? labels[0] : null;
        if (stars >= 1)
        {
            keep = MenuNames.StarIconChild;
            if (label != null)
                label.Text = Number(stars);
        }
        if (score >= 1)
        {
            keep = MenuNames.ScoreIconChild;
            if (label != null)
                label.Text = Number(score);
        }
        for (int i = 0; i < badge.childCount; ++i)
        {
            Transform child = badge.GetChild(i);
            if (child.name != keep)
                HideObject(child, true);
        }
    }

    public static void HideObject(Transform t, bool hide)
    {
        SpriteRoot sprite = t.GetComponent<SpriteRoot>();
        if (sprite != null)
            sprite.Hide(hide);
        SpriteText text = t.GetComponent<SpriteText>();
        if (text != null)
            text.Hide(hide);
    }

    bool IsSelectedEntry() { return entry != null && entry.Selected; }

    public void PlayShow()
    {
        transform.localScale = Vector3.zero;
        Vector3 target = IsSelectedEntry() ? selectedScale : normalScale;
        YqAnimScale.Run(gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, target, YqAnimation.Spring, 0.4f, 0.5f, null, null);
    }

    public void PlayHide()
    {
        YqAnimScale.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.BackIn, 0.4f, 0f, null, null);
    }

    public void ShowSelected()
    {
        YqAnimScale.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, selectedScale, YqAnimation.Spring, 0.3f, 0f, null, null);
        if (selected != null)
            selected();
    }

    public void ShowUnselected()
    {
        if (deselected != null)
            deselected();
        YqAnimScale.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, normalScale, YqAnimation.Spring, 0.3f, 0f, null, null);
    }
}
