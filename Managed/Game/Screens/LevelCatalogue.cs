using System;
using OrvelEngine;

// One pack of the catalogue: its description (read by the pack) and how the menus present it.
[Serializable]
public class PackDefinition
{
    public TextAsset description;
    public GameObject listEntryPrefab;
    public GameObject backdropPrefab;
    public GameObject iconPrefab;
    public string textKey = "";
    public GameObject[] groupIcons = new GameObject[0];
    public string[] groupTextKeys = new string[0];
    public Color[] rowColours = new Color[0];
    public GameObject showcasePrefab;
    public int packKind;
    public int buildLevel;
    public Color colour = Color.white;

    public LevelPack Build()
    {
        LevelPack pack = new LevelPack(description);
        pack.listEntryPrefab = listEntryPrefab;
        pack.backdropPrefab = backdropPrefab;
        pack.iconPrefab = iconPrefab;
        pack.textKey = textKey;
        pack.groupIcons = groupIcons;
        pack.groupTextKeys = groupTextKeys;
        pack.rowColours = rowColours;
        pack.showcasePrefab = showcasePrefab;
        pack.packKind = packKind;
        pack.colour = colour;
        return pack;
    }
}

// The component of the catalogue prefab: the packs in the order the menus show them, and the
// bonus pack.
public class LevelCatalogue : MonoBehaviour
{
    public PackDefinition[] definitions = new PackDefinition[0];
    public PackDefinition bonus;
}
