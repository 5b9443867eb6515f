using System.Collections.Generic;
using System.Globalization;
using System.Text;
using OrvelEngine;

// The debug label in front of a grocery that shows the loads pressing on it. The grocery adds it
// when the settings library asks for load badges; fragility fills it every frame.
public class GroceryBadge : MonoBehaviour
{
    public const string LabelSuffix = "_LoadBadge";
    public const string LoadFormat = "{0}: {1:0.0}\n";
    public const string TotalFormat = "= {0:0.0}";

    public const string InitialText = "-";
    public const float CharacterSize = 0.6f;

    public GameObject label;
    public SpriteText text;
    public QOB_Grocery grocery;
    public string labelText = "";
    public Color colour = Color.green;

    void Start()
    {
        grocery = GetComponent<QOB_Grocery>();
        label = new GameObject(name + LabelSuffix);
        Vector3 centre = grocery != null ? grocery.GetBounds().center : transform.position;
        label.transform.position = centre;
        label.transform.Translate(new Vector3(0, 0, -5));
        // The text takes the UI manager's label font when it wakes.
        text = label.AddComponent<SpriteText>();
        text.SetAlignment(SpriteText.Alignment.Center);
        text.SetAnchor(SpriteText.Anchor.MiddleCenter);
        text.SetCharacterSize(CharacterSize);
        SetText(labelText.Length > 0 ? labelText : InitialText);
        text.SetColor(colour);
        GameUtil.SetLayerRecursively(label, GameNames.BadgeLayer);
    }

    void LateUpdate()
    {
        if (label == null)
            return;
        label.transform.position = transform.position;
        label.transform.Translate(new Vector3(0, 0, -5));
    }

    void OnDestroy()
    {
        if (label != null)
            Destroy(label);
    }

    public void SetText(string value)
    {
        labelText = value;
        if (text != null)
            text.Text = value;
    }

    public void ShowLoad(Dictionary<QOB_Fragility, float> loads, float total)
    {
        StringBuilder built = new StringBuilder();
        foreach (KeyValuePair<QOB_Fragility, float> e in loads)
        {
            int type = e.Key != null && e.Key.grocery != null ? (int)e.Key.grocery.record.groceryType : -1;
            built.AppendFormat(CultureInfo.InvariantCulture, LoadFormat, type, e.Value);
        }
        built.AppendFormat(CultureInfo.InvariantCulture, TotalFormat, total);
        SetText(built.ToString());
        QOB_Fragility f = grocery != null ? grocery.fragility : null;
        if (f != null && total >= f.crushLoad && f.canBreak)
            colour = Color.red;
        else if (f != null && total >= f.warnLoad && f.canBreak)
            colour = Color.yellow;
        else
            colour = Color.green;
        if (text != null)
            text.SetColor(colour);
    }
}
