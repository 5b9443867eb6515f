using System;
using OrvelEngine;

// The base of a level's rule components. The game mode checks its rules during play and runs the
// trigger action of one that fires (0 start finishing the bag, 1 finish it then end play, 2 end
// the bag and play at once, 3 nothing: tested only at the forced check after play); a rule of
// kind 1 fails the level. The first two rules of the level set-up are its bonus objectives.
public abstract class GameRule : MonoBehaviour
{
    public RuleLabels labels;
    public string labelKey = "";
    public int triggerAction = 3;
    public int kind = 2;
    public bool armed = true;

    public const string DefaultLabelKey = "rule_label";

    readonly CachedLabel m_Label = new CachedLabel();

    protected virtual string DefaultLabel { get { return DefaultLabelKey; } }

    // The caption in the current language. The key stays as it is (a translation looked up as a
    // key would show the missing-key marker); the text is looked up once per key and language.
    public virtual string GetLabel()
    {
        return m_Label.Get(string.IsNullOrEmpty(labelKey) ? DefaultLabel : labelKey);
    }

    public abstract GameObject GetHudPrefab();

    public virtual bool ShouldFire() { return IsSatisfied(); }

    public abstract bool IsSatisfied();

    public virtual void Deactivate() { }

    public virtual void Activate() { }

    protected static UIPrefabLibrary UIPrefabs()
    {
        return GameResources.get_UIPrefabs();
    }

    protected static GameObject Icon(Func<UIPrefabLibrary, GameObject> entry)
    {
        UIPrefabLibrary library = UIPrefabs();
        return library != null ? entry(library) : null;
    }

    protected static GameModeBase Mode()
    {
        return GameRoot.CurrentMode();
    }

    protected static bool TypeMatches(GroceryRecord record, GroceryType typeA, GroceryType typeB)
    {
        return typeA == GroceryType.Type0 || (record != null && (record.groceryType == typeA || record.groceryType == typeB));
    }

    // A handler helper: the crushed, released or lost grocery's record of an event.
    protected static GroceryRecord RecordOf(EventBase e)
    {
        TimedGroceryEvent timed = e as TimedGroceryEvent;
        if (timed != null)
            return timed.record;
        GroceryLostEvent lost = e as GroceryLostEvent;
        return lost != null ? lost.record : null;
    }
}

// The captions of a rule on the level intro screen.
public class RuleLabels : MonoBehaviour
{
    public GroceryLabel[] labels = new GroceryLabel[0];
    public GameObject extra;
}

[Serializable]
public class GroceryLabel
{
    public string textKey;
    public GameObject iconPrefab;
    public SpriteText text;
    public GameObject instance;

    public const string TextObjectName = "GroceryLabel";
    public const string LabelLayerName = GameNames.ScreensLayer;
    public const string FormatKey = "label_format";

    // The caption of the grocery beside the target: its icon when it has one, else a text.
    public GameObject Attach(GameObject target, Vector3 scale)
    {
        if (target == null)
            return null;
        Vector3 start = target.transform.position + new Vector3(1.5f * scale.x, 0f, 0f);
        if (iconPrefab != null)
        {
            instance = OrvelEngine.Object.Instantiate(iconPrefab, start, Quaternion.identity) as GameObject;
            if (instance == null)
                return null;
            GameUtil.SetLayerRecursively(instance, LabelLayerName);
            instance.transform.parent = target.transform;
            return instance;
        }
        GameObject made = new GameObject(TextObjectName);
        text = made.AddComponent<SpriteText>();
        GameUtil.SetLayerRecursively(made, LabelLayerName);
        text.SetCharacterSize(0.8f);
        text.SetCharacterSpacing(1.0f);
        text.SetMaxWidth(8.0f);
        text.multiline = true;
        LocalizedText format = made.AddComponent<LocalizedText>();
        format.textKey = FormatKey;
        format.textSprite = text;
        LocalizedLabel label = made.AddComponent<LocalizedLabel>();
        label.key = textKey ?? "";
        label.Apply();
        text.SetAnchor(SpriteText.Anchor.MiddleLeft);
        text.SetAlignment(SpriteText.Alignment.Center);
        made.transform.position = start;
        made.transform.localScale = scale;
        made.transform.parent = target.transform;
        Renderer r = made.GetComponent<Renderer>();
        Vector3 offset = r != null ? r.bounds.center - made.transform.position : Vector3.zero;
        text.SetAnchor(SpriteText.Anchor.MiddleCenter);
        made.transform.position += offset;
        return made;
    }
}
