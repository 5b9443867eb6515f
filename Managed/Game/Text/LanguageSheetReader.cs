using System;
using System.Collections.Generic;
using System.Text;
using System.Xml;

// Reads a language sheet document. The root element is the sheet; its children are the sheet's
// fields in order, each list holding one element per item and each item one element per field of
// its record (rectangles and 2D vectors as attributes). Booleans and numbers take the XML Schema
// forms. The reader is the document's own rather than the runtime's reflection serialiser, which
// cannot start inside the engine's embedded runtime (it asks for an application configuration
// file). Unknown elements are skipped; a value that is not of its field's form is an error.
//
// The document is read in one pass over the XML reader, without building a document tree: the
// sheet is read in the frame that starts the game, and the tree's node classes would be compiled
// and filled there only to be walked once. A field's text is what the tree would give as the
// element's inner text: its text and character-data pieces joined, white space alone dropped.
public static class LanguageSheetReader
{
    public const string Root = "sheet";

    // The sheet, or null when the document's root is not a sheet. Malformed XML and bad values
    // throw (XmlException or FormatException), with the reader's line where it has one. The whole
    // document is read either way, so a fault after the sheet's end is still an error.
    public static LanguageSheet Read(XmlReader reader)
    {
        reader.MoveToContent();
        if (reader.NodeType != XmlNodeType.Element || reader.Name != Root)
        {
            ReadToEnd(reader);
            return null;
        }
        LanguageSheet sheet = new LanguageSheet();
        for (bool field = FirstChild(reader); field; field = NextElement(reader))
        {
            switch (reader.Name)
            {
                case "name": sheet.sheetName = Text(reader); break;
                case "language": sheet.languageName = Text(reader); break;
                case "font": sheet.defaultFont = Text(reader); break;
                case "filler": sheet.fillerAlphabet = Text(reader); break;
                case "texts": ReadList(reader, "text", sheet.texts, ReadText); break;
                case "images": ReadList(reader, "image", sheet.images, ReadImage); break;
                case "textures": ReadList(reader, "texture", sheet.textures, ReadTexture); break;
                case "styles": ReadList(reader, "style", sheet.styles, ReadStyle); break;
                case "fillerMode": sheet.fillerMode = Bool(reader); break;
                case "randomFiller": sheet.randomFiller = Bool(reader); break;
                default: reader.Skip(); break;
            }
        }
        ReadToEnd(reader);
        return sheet;
    }

    static void ReadToEnd(XmlReader reader)
    {
        while (reader.Read())
        {
        }
    }

    // From an element's start tag onto its first child element; false, with the reader past the
    // element, when it has none.
    static bool FirstChild(XmlReader reader)
    {
        if (reader.IsEmptyElement)
        {
            reader.Read();
            return false;
        }
        reader.Read();
        return NextElement(reader);
    }

    // Onto the next element among the current siblings; false, with the reader past the parent's
    // end tag, when none is left.
    static bool NextElement(XmlReader reader)
    {
        while (reader.NodeType != XmlNodeType.Element)
        {
            if (reader.NodeType == XmlNodeType.EndElement)
            {
                reader.Read();
                return false;
            }
            if (!reader.Read())
                return false;
        }
        return true;
    }

    // The inner text of the element whose start tag the reader is on; the reader ends past it.
    static string Text(XmlReader reader)
    {
        if (reader.IsEmptyElement)
        {
            reader.Read();
            return "";
        }
        int depth = reader.Depth;
        string single = null;
        StringBuilder joined = null;
        while (reader.Read() && !(reader.NodeType == XmlNodeType.EndElement && reader.Depth == depth))
        {
            XmlNodeType type = reader.NodeType;
            if (type != XmlNodeType.Text && type != XmlNodeType.CDATA && type != XmlNodeType.SignificantWhitespace)
                continue;
            if (single == null)
            {
                single = reader.Value;
                continue;
            }
            if (joined == null)
                joined = new StringBuilder(single);
            joined.Append(reader.Value);
        }
        reader.Read();
        return joined != null ? joined.ToString() : single ?? "";
    }

    static void ReadList<T>(XmlReader reader, string itemName, List<T> into, Func<XmlReader, T> read)
    {
        for (bool item = FirstChild(reader); item; item = NextElement(reader))
        {
            if (reader.Name == itemName)
                into.Add(read(reader));
            else
                reader.Skip();
        }
    }

    static bool Bool(XmlReader reader)
    {
        string name = reader.Name;
        string text = Text(reader);
        try
        {
            return XmlConvert.ToBoolean(text.Trim());
        }
        catch (FormatException)
        {
            throw new FormatException("<" + name + "> holds \"" + text + "\", not true or false");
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

    static float Float(XmlReader reader)
    {
        string name = reader.Name;
        return Float(Text(reader), "<" + name + ">");
    }

    // An attribute of the element the reader is on; a missing or empty one is 0.
    static float Attribute(XmlReader reader, string name)
    {
        string value = reader.GetAttribute(name);
        return string.IsNullOrEmpty(value) ? 0f : Float(value, "<" + reader.Name + " " + name + ">");
    }

    static TextEntry ReadText(XmlReader reader)
    {
        TextEntry entry = new TextEntry();
        for (bool field = FirstChild(reader); field; field = NextElement(reader))
        {
            switch (reader.Name)
            {
                case "key": entry.key = Text(reader); break;
                case "value": entry.text = Text(reader); break;
                case "flag": entry.flag = Bool(reader); break;
                default: reader.Skip(); break;
            }
        }
        return entry;
    }

    static TextStyle ReadStyle(XmlReader reader)
    {
        TextStyle style = new TextStyle();
        for (bool field = FirstChild(reader); field; field = NextElement(reader))
        {
            switch (reader.Name)
            {
                case "name": style.name = Text(reader); break;
                case "font": style.fontName = Text(reader); break;
                case "size": style.characterSize = Float(reader); break;
                case "spacing": style.characterSpacing = Float(reader); break;
                case "lineSpacing": style.lineSpacing = Float(reader); break;
                case "wrap": style.wordWrap = Bool(reader); break;
                case "maxWidth": style.maxWidth = Float(reader); break;
                case "offsetX": style.offsetX = Float(reader); break;
                case "offsetY": style.offsetY = Float(reader); break;
                default: reader.Skip(); break;
            }
        }
        return style;
    }

    static ImageEntry ReadImage(XmlReader reader)
    {
        ImageEntry image = new ImageEntry();
        for (bool field = FirstChild(reader); field; field = NextElement(reader))
        {
            switch (reader.Name)
            {
                case "name": image.name = Text(reader); break;
                case "alt": image.altName = Text(reader); break;
                case "material": image.materialName = Text(reader); break;
                case "width": image.width = Float(reader); break;
                case "height": image.height = Float(reader); break;
                case "uv":
                    image.uvRect.x = Attribute(reader, "x");
                    image.uvRect.y = Attribute(reader, "y");
                    image.uvRect.width = Attribute(reader, "width");
                    image.uvRect.height = Attribute(reader, "height");
                    reader.Skip();
                    break;
                case "a": image.vectorA = Vector(reader); break;
                case "b": image.vectorB = Vector(reader); break;
                case "c": image.vectorC = Vector(reader); break;
                default: reader.Skip(); break;
            }
        }
        return image;
    }

    static SheetVector Vector(XmlReader reader)
    {
        SheetVector v = new SheetVector();
        v.x = Attribute(reader, "x");
        v.y = Attribute(reader, "y");
        reader.Skip();
        return v;
    }

    static TextureEntry ReadTexture(XmlReader reader)
    {
        TextureEntry texture = new TextureEntry();
        for (bool field = FirstChild(reader); field; field = NextElement(reader))
        {
            switch (reader.Name)
            {
                case "name": texture.name = Text(reader); break;
                case "alt": texture.altName = Text(reader); break;
                case "texture": texture.textureName = Text(reader); break;
                default: reader.Skip(); break;
            }
        }
        return texture;
    }
}
