using System;
using System.Collections.Generic;
using System.Xml;

// Reads a language sheet document. The root element is the sheet; its children are the sheet's
// fields in order, each list holding one element per item and each item one element per field of
// its record (rectangles and 2D vectors as attributes). Booleans and numbers take the XML Schema
// forms. The reader is the document's own rather than the runtime's reflection serialiser, which
// cannot start inside the engine's embedded runtime (it asks for an application configuration
// file). Unknown elements are skipped; a value that is not of its field's form is an error.
public static class LanguageSheetReader
{
    public const string Root = "sheet";

    // The sheet, or null when the document's root is not a sheet. Malformed XML and bad values
    // throw (XmlException or FormatException), with the reader's line where it has one.
    public static LanguageSheet Read(XmlReader reader)
    {
        XmlDocument document = new XmlDocument();
        document.XmlResolver = null;
        document.Load(reader);
        XmlElement root = document.DocumentElement;
        if (root == null || root.Name != Root)
            return null;
        LanguageSheet sheet = new LanguageSheet();
        foreach (XmlElement field in Elements(root))
        {
            switch (field.Name)
            {
                case "name": sheet.sheetName = field.InnerText; break;
                case "language": sheet.languageName = field.InnerText; break;
                case "font": sheet.defaultFont = field.InnerText; break;
                case "filler": sheet.fillerAlphabet = field.InnerText; break;
                case "texts": ReadList(field, "text", sheet.texts, ReadText); break;
                case "images": ReadList(field, "image", sheet.images, ReadImage); break;
                case "textures": ReadList(field, "texture", sheet.textures, ReadTexture); break;
                case "styles": ReadList(field, "style", sheet.styles, ReadStyle); break;
                case "fillerMode": sheet.fillerMode = Bool(field); break;
                case "randomFiller": sheet.randomFiller = Bool(field); break;
            }
        }
        return sheet;
    }

    static IEnumerable<XmlElement> Elements(XmlElement parent)
    {
        for (XmlNode node = parent.FirstChild; node != null; node = node.NextSibling)
        {
            XmlElement element = node as XmlElement;
            if (element != null)
                yield return element;
        }
    }

    static void ReadList<T>(XmlElement list, string itemName, List<T> into, Func<XmlElement, T> read)
    {
        foreach (XmlElement item in Elements(list))
            if (item.Name == itemName)
                into.Add(read(item));
    }

    static bool Bool(XmlElement e)
    {
        try
        {
            return XmlConvert.ToBoolean(e.InnerText.Trim());
        }
        catch (FormatException)
        {
            throw new FormatException("<" + e.Name + "> holds \"" + e.InnerText + "\", not true or false");
        }
    }

    static float Float(string text, string what)
    {
        try
        {
            return XmlConvert.ToSingle(text.Trim());
        }
        catch (FormatException)
        {
            throw new FormatException(what + " holds \"" + text + "\", not a number");
        }
    }

    static float Float(XmlElement e) { return Float(e.InnerText, "<" + e.Name + ">"); }

    static float Attribute(XmlElement e, string name)
    {
        string value = e.GetAttribute(name);
        return value.Length == 0 ? 0f : Float(value, "<" + e.Name + " " + name + ">");
    }

    static TextEntry ReadText(XmlElement item)
    {
        TextEntry entry = new TextEntry();
        foreach (XmlElement field in Elements(item))
        {
            switch (field.Name)
            {
                case "key": entry.key = field.InnerText; break;
                case "value": entry.text = field.InnerText; break;
                case "flag": entry.flag = Bool(field); break;
            }
        }
        return entry;
    }

    static TextStyle ReadStyle(XmlElement item)
    {
        TextStyle style = new TextStyle();
        foreach (XmlElement field in Elements(item))
        {
            switch (field.Name)
            {
                case "name": style.name = field.InnerText; break;
                case "font": style.fontName = field.InnerText; break;
                case "size": style.characterSize = Float(field); break;
                case "spacing": style.characterSpacing = Float(field); break;
                case "lineSpacing": style.lineSpacing = Float(field); break;
                case "wrap": style.wordWrap = Bool(field); break;
                case "maxWidth": style.maxWidth = Float(field); break;
                case "offsetX": style.offsetX = Float(field); break;
                case "offsetY": style.offsetY = Float(field); break;
            }
        }
        return style;
    }

    static ImageEntry ReadImage(XmlElement item)
    {
        ImageEntry image = new ImageEntry();
        foreach (XmlElement field in Elements(item))
        {
            switch (field.Name)
            {
                case "name": image.name = field.InnerText; break;
                case "alt": image.altName = field.InnerText; break;
                case "material": image.materialName = field.InnerText; break;
                case "width": image.width = Float(field); break;
                case "height": image.height = Float(field); break;
                case "uv":
                    image.uvRect.x = Attribute(field, "x");
                    image.uvRect.y = Attribute(field, "y");
                    image.uvRect.width = Attribute(field, "width");
                    image.uvRect.height = Attribute(field, "height");
                    break;
                case "a": image.vectorA = Vector(field); break;
                case "b": image.vectorB = Vector(field); break;
                case "c": image.vectorC = Vector(field); break;
            }
        }
        return image;
    }

    static SheetVector Vector(XmlElement e)
    {
        SheetVector v = new SheetVector();
        v.x = Attribute(e, "x");
        v.y = Attribute(e, "y");
        return v;
    }

    static TextureEntry ReadTexture(XmlElement item)
    {
        TextureEntry texture = new TextureEntry();
        foreach (XmlElement field in Elements(item))
        {
            switch (field.Name)
            {
                case "name": texture.name = field.InnerText; break;
                case "alt": texture.altName = field.InnerText; break;
                case "texture": texture.textureName = field.InnerText; break;
            }
        }
        return texture;
    }
}
