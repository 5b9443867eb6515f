using System;
using OrvelEngine;

// The text configuration: the fonts, materials and textures the language sheets name, held by
// a component on a prefab in the resources. Fonts build their bitmap fonts once; their materials
// are loaded on first use and dropped at every language switch.
public class TextConfig : MonoBehaviour
{
    public TextResource[] fonts = new TextResource[0];
    public MaterialRecord[] materials = new MaterialRecord[0];
    public TextureRecord[] textures = new TextureRecord[0];
    public int fontCount;
    public int materialCount;
    public int textureCount;

    public void Init()
    {
        fontCount = fonts != null ? fonts.Length : 0;
        materialCount = materials != null ? materials.Length : 0;
        textureCount = textures != null ? textures.Length : 0;
        for (int i = 0; i < fontCount; ++i)
            if (fonts[i] != null)
                fonts[i].CreateBitmapFont();
    }
}

[Serializable]
public class TextResource
{
    public string name = "";
    public string materialPath = "";
    public TextAsset fontDefinition;
    public Material material;
    [NonSerialized] public BitmapFont bitmapFont;

    public void CreateBitmapFont()
    {
        if (fontDefinition == null)
        {
            Debug.LogWarning("The text font '" + name + "' has no definition; texts in it keep their own font");
            return;
        }
        bitmapFont = new BitmapFont(fontDefinition);
    }

    public Material GetMaterial()
    {
        if (material == null)
            material = Resources.Load(materialPath) as Material;
        return material;
    }

    public void UnloadMaterial()
    {
        if (material == null)
            return;
        Resources.UnloadAsset(material);
        material = null;
    }
}

[Serializable]
public class MaterialRecord
{
    public string name = "";
    public Material material;
}

[Serializable]
public class TextureRecord
{
    public string name = "";
    public Texture2D texture;
}
