using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;
using OrvelEngine;
using Object = OrvelEngine.Object;
using Random = OrvelEngine.Random;

// The game's one source of visible text. At start-up it learns the described languages, picks one
// (the stored setting, else the device's language, else the default one) and loads its sheet;
// from then on it answers lookups by key and puts texts, styles and localised pictures on sprite-
// kit objects. Live localised components register here and are re-applied at every language
// switch. A sheet may switch the table to filler mode, which replaces every text with filler
// characters of the same shape. Static; main thread only.
//
// Sheets come from data: a sheet that cannot be read is refused with one logged line naming it
// and where the reader stopped, and the table goes on without it (lookups then give their keys).
public static class TextTable
{
    public const string ConfigPath = GameNames.TextConfigPath;
    public const string SheetFolder = GameNames.SheetFolder;
    public const string DevelopmentPrefix = "Assets/Text/";
    public const string DevelopmentSuffix = ".xml";
    public const string NoLanguagesError = "No language is described: texts show their keys";
    public const string MissingImageWarning = "A localised image is missing from the current language sheet: ";
    public const string MissingTextureWarning = "A localised texture is missing from the current language sheet: ";

    static bool fillerMode = true;
    static List<LanguageSheet> loadedSheets = new List<LanguageSheet>();
    static LanguageSheet currentSheet;
    static TextConfig config;
    static List<TextEntry> descriptors = new List<TextEntry>();
    static List<ILocalizable> registry = new List<ILocalizable>();

    // Where the choice is stored between runs (the game configuration); none until Init is given it.
    static ILanguageSetting languageSetting;
    // Sheets refused once are not read again, so a bad sheet is reported once.
    static HashSet<string> refusedSheets = new HashSet<string>();
    // Font names a style or sheet asked for that the configuration lacks, reported once each.
    static HashSet<string> missingFonts = new HashSet<string>();

    public static bool FillerMode { get { return fillerMode; } }
    public static LanguageSheet CurrentSheet { get { return currentSheet; } }
    public static TextConfig Config { get { return config; } }
    public static int LoadedSheetCount { get { return loadedSheets.Count; } }
    public static int RegisteredCount { get { return registry.Count; } }
    public static TextEntry[] Descriptors { get { return descriptors.ToArray(); } }
    public static string CurrentLanguage { get { return currentSheet != null ? currentSheet.languageName : ""; } }

    // Start-up --------------------------------------------------------------------------------

    public static void LoadConfig()
    {
        loadedSheets = new List<LanguageSheet>();
        GameObject prefab = Resources.Load(ConfigPath, typeof(GameObject)) as GameObject;
        config = prefab != null ? prefab.GetComponent<TextConfig>() : null;
        if (config == null)
        {
            Debug.LogError("The text configuration \"" + ConfigPath + "\" is missing or has no TextConfig; texts keep their own fonts");
            return;
        }
        config.Init();
    }

    public static void SetDescriptors(TextEntry[] entries)
    {
        descriptors = new List<TextEntry>();
        if (entries != null)
            foreach (TextEntry entry in entries)
                if (entry != null)
                    descriptors.Add(entry);
    }

    // Chooses the language: the stored setting, the device's language, the default descriptor. A
    // candidate whose sheet cannot be read is passed over for the next; with none readable the
    // remaining descriptors are tried in order, and with none at all texts show their keys.
    public static void Init(ILanguageSetting setting)
    {
        languageSetting = setting;
        string stored = setting != null ? setting.GetLanguageOrDefault() : null;
        if (!string.IsNullOrEmpty(stored) && IsKnownLanguage(stored) && SelectLanguage(stored))
            return;
        string system = Application.systemLanguage.ToString();
        if (IsKnownLanguage(system) && SelectLanguage(system))
            return;
        if (SelectLanguage(DefaultLanguage()))
            return;
        foreach (TextEntry descriptor in descriptors.ToArray())
            if (SelectLanguage(descriptor.text))
                return;
    }

    public static bool IsKnownLanguage(string name)
    {
        if (name == null)
            return false;
        foreach (TextEntry descriptor in descriptors)
            if (string.Equals(descriptor.text, name, StringComparison.OrdinalIgnoreCase))
                return true;
        return false;
    }

    public static string DefaultLanguage()
    {
        if (descriptors.Count == 0)
        {
            Debug.LogError(NoLanguagesError);
            return "";
        }
        foreach (TextEntry descriptor in descriptors)
            if (descriptor.flag)
                return descriptor.text;
        return descriptors[0].text;
    }

    public static TextEntry FindDescriptor(string name)
    {
        if (name == null)
            return null;
        string lower = name.ToLower();
        foreach (TextEntry descriptor in descriptors)
            if (descriptor.text != null && descriptor.text.ToLower() == lower)
                return descriptor;
        return null;
    }

    public static bool SelectLanguage(string name)
    {
        LanguageSheet candidate = null;
        foreach (LanguageSheet sheet in loadedSheets)
            if (string.Equals(sheet.languageName, name, StringComparison.OrdinalIgnoreCase))
                candidate = sheet;
        if (candidate == null)
        {
            TextEntry descriptor = FindDescriptor(name);
            if (descriptor != null)
            {
                candidate = LoadSheet(descriptor.key);
                if (candidate != null)
                    AddSheet(candidate, descriptor.flag);
            }
        }
        if (candidate == null)
            return false;
        ApplyLanguage(candidate);
        return true;
    }

    // Sheets ----------------------------------------------------------------------------------

    static bool UsesDevelopmentFiles
    {
        get
        {
            int platform = Application.platform;
            return (BuildInfo.Target == 12 || BuildInfo.Target == 13) &&
                (platform == 0 || platform == 1 || platform == 2 || platform == 7);
        }
    }

    // The sheet of a resource name, or null (logged) when it is missing, malformed or not a sheet.
    public static LanguageSheet LoadSheet(string resourceName)
    {
        if (resourceName == null || refusedSheets.Contains(resourceName))
            return null;
        if (UsesDevelopmentFiles)
        {
            string file = DevelopmentPrefix + resourceName + DevelopmentSuffix;
            try
            {
                using (FileStream stream = new FileStream(file, FileMode.Open, FileAccess.Read))
                    return Checked(resourceName, Read(stream));
            }
            catch (Exception e)
            {
                return Unreadable(resourceName, e);
            }
        }
        string where = SheetFolder + resourceName;
        TextAsset asset = Resources.Load(where, typeof(TextAsset)) as TextAsset;
        if (asset == null)
            return Refuse(resourceName, "Language sheet '" + resourceName + "' is missing (\"" + where + "\")");
        return ReadSheet(asset.bytes, resourceName);
    }

    // A sheet from the bytes of its document; null (logged once per name) when they are none.
    public static LanguageSheet ReadSheet(byte[] bytes, string resourceName)
    {
        if (bytes == null)
            return Refuse(resourceName, "Language sheet '" + resourceName + "' has no data");
        try
        {
            using (MemoryStream stream = new MemoryStream(bytes, false))
                return Checked(resourceName, Read(stream));
        }
        catch (Exception e)
        {
            return Unreadable(resourceName, e);
        }
    }

    static LanguageSheet Checked(string resourceName, LanguageSheet sheet)
    {
        return sheet != null ? sheet : Refuse(resourceName, "Language sheet '" + resourceName + "' is not a language sheet");
    }

    static LanguageSheet Unreadable(string resourceName, Exception e)
    {
        return Refuse(resourceName, "Language sheet '" + resourceName + "' could not be read" + Position(e) + ": " + Reason(e));
    }

    static LanguageSheet Read(Stream stream)
    {
        // Invalid bytes are an error, not silently replaced text.
        XmlReaderSettings settings = new XmlReaderSettings();
        settings.DtdProcessing = DtdProcessing.Prohibit;
        settings.XmlResolver = null;
        using (XmlReader reader = XmlReader.Create(new StreamReader(stream, new UTF8Encoding(false, true), true), settings))
            return LanguageSheetReader.Read(reader);
    }

    static LanguageSheet Refuse(string resourceName, string message)
    {
        refusedSheets.Add(resourceName);
        Debug.LogError(message);
        return null;
    }

    static string Position(Exception e)
    {
        for (Exception inner = e; inner != null; inner = inner.InnerException)
        {
            XmlException xml = inner as XmlException;
            if (xml != null && xml.LineNumber > 0)
                return " (line " + xml.LineNumber + ", position " + xml.LinePosition + ")";
        }
        return "";
    }

    static string Reason(Exception e)
    {
        Exception deepest = e;
        while (deepest.InnerException != null)
            deepest = deepest.InnerException;
        return deepest.Message;
    }

    public static void AddSheet(LanguageSheet sheet, bool makeCurrent)
    {
        if (sheet == null)
            return;
        sheet.BuildIndex();
        loadedSheets.Add(sheet);
        if (currentSheet == null || makeCurrent)
        {
            currentSheet = sheet;
            fillerMode = sheet.fillerMode;
        }
    }

    public static void ApplyLanguage(LanguageSheet sheet)
    {
        if (sheet == null)
            return;
        currentSheet = sheet;
        if (languageSetting != null)
            languageSetting.SetLanguage(sheet.languageName);
        fillerMode = sheet.fillerMode;
        if (config != null && config.fonts != null)
            foreach (TextResource font in config.fonts)
                if (font != null)
                    font.UnloadMaterial();
        ReapplyAll();
    }

    // Lookups ---------------------------------------------------------------------------------

    public static string Lookup(string key)
    {
        if (currentSheet == null || key == null)
            return null;
        // The sheet's list in order, keys compared ignoring case ordinally: the same on every
        // machine whatever its culture, and without lower-cased copies of every key walked.
        List<TextEntry> texts = currentSheet.texts;
        for (int i = 0; i < texts.Count; ++i)
        {
            TextEntry entry = texts[i];
            if (entry != null && string.Equals(entry.key, key, StringComparison.OrdinalIgnoreCase))
                return fillerMode ? FillText(entry.text) : entry.text;
        }
        return null;
    }

    public static string GetText(string key)
    {
        return Lookup(key) ?? key;
    }

    public static string GetTextInLanguage(string key, string sheetName)
    {
        foreach (LanguageSheet sheet in loadedSheets)
        {
            if (!string.Equals(sheet.sheetName, sheetName, StringComparison.OrdinalIgnoreCase))
                continue;
            foreach (TextEntry entry in sheet.texts)
                if (entry != null && string.Equals(entry.key, key, StringComparison.OrdinalIgnoreCase))
                    return entry.text;
            return "";
        }
        return "";
    }

    public static TextEntry FindEntry(string key)
    {
        TextEntry entry;
        if (currentSheet == null || currentSheet.textIndex == null || key == null || !currentSheet.textIndex.TryGetValue(key, out entry))
            return null;
        return entry;
    }

    public static TextStyle FindStyle(string key)
    {
        TextStyle style;
        if (currentSheet == null || currentSheet.styleIndex == null || key == null || !currentSheet.styleIndex.TryGetValue(key, out style))
            return null;
        return style;
    }

    public static ImageEntry FindImage(string name)
    {
        return currentSheet != null ? FirstNamed(currentSheet.images, e => e.name, name) : null;
    }

    public static TextureEntry FindTextureEntry(string name)
    {
        return currentSheet != null ? FirstNamed(currentSheet.textures, e => e.name, name) : null;
    }

    public static TextResource FindFont(string fontName)
    {
        if (config == null || config.fonts == null || fontName == null)
            return null;
        foreach (TextResource font in config.fonts)
            if (font != null && string.Equals(font.name, fontName, StringComparison.OrdinalIgnoreCase))
                return font;
        return null;
    }

    public static MaterialRecord FindMaterial(string name)
    {
        return config != null ? FirstNamed(config.materials, r => r.name, name) : null;
    }

    public static TextureRecord FindTexture(string name)
    {
        return config != null ? FirstNamed(config.textures, r => r.name, name) : null;
    }

    // The first item whose name, lower-cased, equals the name lower-cased.
    static T FirstNamed<T>(IEnumerable<T> items, Func<T, string> nameOf, string name) where T : class
    {
        if (items == null || name == null)
            return null;
        string lower = name.ToLower();
        foreach (T item in items)
        {
            string itemName = item != null ? nameOf(item) : null;
            if (itemName != null && itemName.ToLower() == lower)
                return item;
        }
        return null;
    }

    // Filler: every character but line feeds and spaces becomes a filler character, picked by its
    // position in the text (or at random when the sheet asks), or an asterisk without an alphabet.
    public static string FillText(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text ?? "";
        string alphabet = currentSheet != null ? currentSheet.fillerAlphabet : null;
        bool random = currentSheet != null && currentSheet.randomFiller;
        StringBuilder filled = new StringBuilder(text.Length);
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            if (c == '\n' || c == ' ')
                filled.Append(c);
            else if (string.IsNullOrEmpty(alphabet))
                filled.Append('*');
            else if (random)
                filled.Append(alphabet[Random.Range(0, alphabet.Length)]);
            else
                filled.Append(alphabet[i % alphabet.Length]);
        }
        return filled.ToString();
    }

    // Applying to sprites ----------------------------------------------------------------------

    public static void ApplyTo(string key, ref SpriteText sprite, Vector3 basePosition)
    {
        if (sprite == null)
            return;
        // A sprite without a font of its own drops a text set on it, so it takes the key's style
        // or the sheet's font before its text; one with a font takes the text first.
        bool fontless = sprite.Font == null;
        if (fontless)
            ApplyStyle(key, ref sprite, basePosition);
        TextEntry entry = FindEntry(key);
        if (entry != null)
        {
            string t = fillerMode ? FillText(entry.text) : entry.text;
            sprite.Text = (t ?? "").ToUpper();
        }
        if (!fontless)
            ApplyStyle(key, ref sprite, basePosition);
    }

    public static void ApplyStyle(string key, ref SpriteText sprite, Vector3 basePosition)
    {
        if (sprite == null)
            return;
        TextStyle style = FindStyle(key);
        if (style == null)
        {
            if (currentSheet == null)
                return;
            TextResource sheetFont = FontOrReport(currentSheet.defaultFont);
            if (sheetFont != null && sheetFont.bitmapFont != null)
                sprite.SetFont(sheetFont.bitmapFont, sheetFont.GetMaterial());
            return;
        }
        string remembered = sprite.Text;
        TextResource font = FontOrReport(style.fontName);
        if (font != null && font.bitmapFont != null)
            sprite.SetFont(font.bitmapFont, font.GetMaterial());
        sprite.multiline = style.wordWrap;
        sprite.maxWidth = style.maxWidth;
        sprite.characterSpacing = style.characterSpacing;
        sprite.Text = remembered;
        sprite.SetCharacterSize(style.characterSize);
        sprite.SetLineSpacing(style.lineSpacing);
        sprite.BuildMesh();
        Vector3 scale = sprite.transform.lossyScale;
        sprite.transform.localPosition = new Vector3(basePosition.x + style.offsetX * scale.x,
            basePosition.y + style.offsetY * scale.y, basePosition.z);
    }

    // A font the configuration lacks keeps the sprite's own font; each name is reported once.
    static TextResource FontOrReport(string fontName)
    {
        TextResource font = FindFont(fontName);
        if (font == null && missingFonts.Add(fontName ?? ""))
            Debug.LogWarning("The text configuration has no font '" + fontName + "'; texts asking for it keep their own font");
        return font;
    }

    public static void ApplyImage(string name, ref SpriteRoot sprite)
    {
        if (sprite == null)
            return;
        ImageEntry entry = FindImage(name);
        if (entry == null)
        {
            if (!IsQuietBuild())
                Debug.LogWarning(MissingImageWarning + name);
            return;
        }
        MaterialRecord record = FindMaterial(entry.materialName);
        if (record != null)
            sprite.SetMaterial(record.material);
        else
            Debug.LogWarning("The text configuration has no material '" + entry.materialName + "' for the localised image " + name);
        SPRITE_FRAME frame = new SPRITE_FRAME(0f);
        frame.texRect = entry.uvRect != null ? entry.uvRect.ToRect() : new Rect(0f, 0f, 1f, 1f);
        frame.extentScale = entry.vectorC != null ? entry.vectorC.ToVector() : Vector2.zero;
        frame.topLeftExtent = entry.vectorB != null ? entry.vectorB.ToVector() : Vector2.zero;
        frame.bottomRightExtent = entry.vectorA != null ? entry.vectorA.ToVector() : Vector2.zero;
        sprite.SetFrame(frame);
        sprite.SetSize(entry.width, entry.height);
    }

    public static void ApplyTexture(string name, ref SpriteRoot sprite)
    {
        if (sprite == null)
            return;
        TextureEntry entry = FindTextureEntry(name);
        if (entry == null)
        {
            Debug.LogWarning(MissingTextureWarning + name);
            return;
        }
        TextureRecord record = FindTexture(entry.textureName);
        if (record == null)
        {
            Debug.LogWarning("The text configuration has no texture '" + entry.textureName + "' for the localised texture " + name);
            return;
        }
        sprite.SetTexture(record.texture);
    }

    // Registry --------------------------------------------------------------------------------

    public static void Register(ILocalizable item)
    {
        if (item != null && !registry.Contains(item))
            registry.Add(item);
    }

    public static void Unregister(ILocalizable item)
    {
        registry.Remove(item);
    }

    public static bool IsRegistered(ILocalizable item)
    {
        return registry.Contains(item);
    }

    // Components the engine has destroyed without their teardown (a destroyed scene's objects)
    // leave the registry here instead of being applied.
    public static void ReapplyAll()
    {
        for (int i = 0; i < registry.Count; ++i)
        {
            ILocalizable item = registry[i];
            Object engineObject = item as Object;
            if (item == null || (engineObject as object != null && engineObject == null))
            {
                registry.RemoveAt(i--);
                continue;
            }
            item.Apply();
        }
    }

    public static bool IsQuietBuild()
    {
        return BuildInfo.Stage == 2;
    }

    // Back to the state before start-up: no configuration, sheets, descriptors or components.
    public static void Reset()
    {
        fillerMode = true;
        loadedSheets = new List<LanguageSheet>();
        currentSheet = null;
        config = null;
        descriptors = new List<TextEntry>();
        registry = new List<ILocalizable>();
        languageSetting = null;
        refusedSheets.Clear();
        missingFonts.Clear();
    }
}
