using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using OrvelEngine;

// A local save document: named texts, 32-bit integers, booleans and 32-bit floats kept in memory
// and written as one line of text to one file. Setters and defaulting getters mark the document
// dirty; Save writes only a dirty document (or when forced), through the atomic writer, so a crash
// during a save keeps the previous file whole. A document without a path (there is no folder to
// keep it in) lives in memory only: it starts empty and its saves write nothing.
//
// The line: entries joined by EntrySeparator, each entry "key<:>value<:>type" with the full name of
// the value's type. Keys and value texts escape '\' as "\\", '<' as "\l", line feed as "\n" and
// carriage return as "\r", decoded in one left-to-right pass: an escaped field never holds '<', so
// neither separator can occur inside one, and the line never breaks.
public class KeyValueFile
{
    public const string EntrySeparator = "<;>";
    public const string FieldSeparator = "<:>";
    public const char EscapeCharacter = '\\';
    public const string CopySuffix = ".backup.txt";
    public const string UnreadCopySuffix = ".unread";

    public const string StringTag = "System.String";
    public const string IntTag = "System.Int32";
    public const string BoolTag = "System.Boolean";
    public const string FloatTag = "System.Single";

    // An entry whose type tag this build does not know: reads give nothing, saves write it back.
    sealed class UnknownEntry
    {
        public readonly string valueText;
        public readonly string tag;

        public UnknownEntry(string valueText, string tag)
        {
            this.valueText = valueText;
            this.tag = tag;
        }
    }

    public Dictionary<string, object> entries;
    public StringBuilder writeBuffer;
    public string readText;
    public string path;
    public bool dirty;

    // Set when the file as read had entries that had to be skipped or replaced; the first save
    // keeps that text beside the file before writing over it.
    string unreadText;

    public KeyValueFile(string path)
    {
        writeBuffer = new StringBuilder();
        readText = string.Empty;
        this.path = path;
        entries = new Dictionary<string, object>();
        if (path == null)
            return;
        if (!File.Exists(path))
        {
            GameUtil.Log("No save file at " + path + "; the document starts empty");
            return;
        }
        try
        {
            using (StreamReader reader = new StreamReader(path, new UTF8Encoding(false)))
                readText = reader.ReadLine();
        }
        catch (Exception e)
        {
            if (!(e is IOException || e is UnauthorizedAccessException))
                throw;
            Debug.LogError("Could not read the save file " + path + ": " + e.Message);
            readText = null;
            return;
        }
        Parse();
    }

    void Parse()
    {
        if (string.IsNullOrEmpty(readText))
            return;
        bool recovered = false;
        string[] pieces = readText.Split(new string[] { EntrySeparator }, StringSplitOptions.None);
        foreach (string piece in pieces)
        {
            string[] fields = piece.Split(new string[] { FieldSeparator }, StringSplitOptions.None);
            if (fields.Length != 3)
            {
                Debug.LogWarning(path + ": an entry with " + fields.Length + " fields instead of 3 is skipped");
                for (int i = 0; i < fields.Length; ++i)
                    Debug.LogWarning(path + ": field " + i + ": " + fields[i]);
                recovered = true;
                continue;
            }
            string key = Unescape(fields[0]);
            string valueText = Unescape(fields[1]);
            object value;
            if (!ConvertValue(valueText, fields[2], out value))
            {
                Debug.LogWarning(path + ": the entry \"" + key + "\" holds \"" + valueText + "\", which is not a "
                    + fields[2].Trim() + "; it is skipped");
                recovered = true;
                continue;
            }
            if (entries.ContainsKey(key))
            {
                Debug.LogWarning(path + ": the key \"" + key + "\" occurs more than once; the later entry is kept");
                recovered = true;
            }
            entries[key] = value;
        }
        if (recovered)
            unreadText = readText;
    }

    // Converts a stored value text by its type tag. False for a text the tag's type cannot read;
    // an unknown tag keeps the entry as read.
    public static bool ConvertValue(string text, string tag, out object value)
    {
        string trimmed = tag.Trim();
        value = null;
        switch (trimmed)
        {
            case StringTag:
                value = text;
                return true;
            case IntTag:
            {
                int parsed;
                if (!int.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out parsed))
                    return false;
                value = parsed;
                return true;
            }
            case BoolTag:
                if (string.Equals(text, bool.TrueString, StringComparison.OrdinalIgnoreCase))
                    value = true;
                else if (string.Equals(text, bool.FalseString, StringComparison.OrdinalIgnoreCase))
                    value = false;
                else
                    return false;
                return true;
            case FloatTag:
            {
                float parsed;
                if (!float.TryParse(text, NumberStyles.Float, CultureInfo.InvariantCulture, out parsed))
                    return false;
                value = parsed;
                return true;
            }
            default:
                Debug.LogError("Unknown value type \"" + trimmed + "\" for the value \"" + text + "\"; the entry is kept as read");
                value = new UnknownEntry(text, tag);
                return true;
        }
    }

    public static string Escape(string text)
    {
        StringBuilder escaped = null;
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            char code;
            switch (c)
            {
                case EscapeCharacter: code = EscapeCharacter; break;
                case '<': code = 'l'; break;
                case '\n': code = 'n'; break;
                case '\r': code = 'r'; break;
                default:
                    if (escaped != null)
                        escaped.Append(c);
                    continue;
            }
            if (escaped == null)
                escaped = new StringBuilder(text, 0, i, text.Length + 8);
            escaped.Append(EscapeCharacter).Append(code);
        }
        return escaped != null ? escaped.ToString() : text;
    }

    // One pass from left to right; an unknown escape or a lone escape at the end stands for itself.
    public static string Unescape(string text)
    {
        int first = text.IndexOf(EscapeCharacter);
        if (first < 0)
            return text;
        StringBuilder plain = new StringBuilder(text, 0, first, text.Length);
        for (int i = first; i < text.Length; ++i)
        {
            char c = text[i];
            if (c != EscapeCharacter || i + 1 == text.Length)
            {
                plain.Append(c);
                continue;
            }
            char code = text[++i];
            switch (code)
            {
                case EscapeCharacter: plain.Append(EscapeCharacter); break;
                case 'l': plain.Append('<'); break;
                case 'n': plain.Append('\n'); break;
                case 'r': plain.Append('\r'); break;
                default: plain.Append(EscapeCharacter).Append(code); break;
            }
        }
        return plain.ToString();
    }

    // The text form of a stored value, in the invariant culture; floats keep nine significant
    // digits, which reads back to the same bits.
    static string ValueText(object value)
    {
        if (value is float)
            return ((float)value).ToString("G9", CultureInfo.InvariantCulture);
        if (value is int)
            return ((int)value).ToString(CultureInfo.InvariantCulture);
        if (value is bool)
            return (bool)value ? bool.TrueString : bool.FalseString;
        return (string)value;
    }

    static bool IsStorable(object value)
    {
        return value is string || value is int || value is bool || value is float;
    }

    public bool HasKey(string key)
    {
        return key != null && entries.ContainsKey(key);
    }

    public bool IsEmpty()
    {
        return entries.Count == 0;
    }

    public string GetString(string key)
    {
        object value;
        if (key == null || !entries.TryGetValue(key, out value) || !IsStorable(value))
            return null;
        return ValueText(value);
    }

    public int GetInt(string key)
    {
        object value;
        return key != null && entries.TryGetValue(key, out value) ? (int)value : 0;
    }

    public float GetFloat(string key)
    {
        object value;
        return key != null && entries.TryGetValue(key, out value) ? (float)value : 0.0f;
    }

    public bool GetBool(string key)
    {
        object value;
        return key != null && entries.TryGetValue(key, out value) && (bool)value;
    }

    public string GetString(string key, string defaultValue)
    {
        if (HasKey(key))
            return GetString(key);
        if (defaultValue != null)
            Set(key, defaultValue);
        return defaultValue;
    }

    public int GetInt(string key, int defaultValue)
    {
        if (HasKey(key))
            return GetInt(key);
        SetInt(key, defaultValue);
        return defaultValue;
    }

    public float GetFloat(string key, float defaultValue)
    {
        if (HasKey(key))
            return GetFloat(key);
        SetFloat(key, defaultValue);
        return defaultValue;
    }

    public bool GetBool(string key, bool defaultValue)
    {
        if (HasKey(key))
            return GetBool(key);
        SetBool(key, defaultValue);
        return defaultValue;
    }

    // Stores a text, 32-bit integer, boolean or 32-bit float; any other value (or a null key)
    // is refused with a log line and false, as the file could not hold it.
    public bool Set(string key, object value)
    {
        if (key == null)
        {
            Debug.LogError(path + ": a value cannot be stored without a key");
            return false;
        }
        if (!IsStorable(value))
        {
            Debug.LogError(path + ": \"" + key + "\" cannot hold " + (value == null ? "null" : "a " + value.GetType().FullName)
                + "; only texts, 32-bit integers, booleans and 32-bit floats are saved");
            return false;
        }
        entries[key] = value;
        dirty = true;
        return true;
    }

    public bool SetInt(string key, int value)
    {
        return Set(key, value);
    }

    public bool SetFloat(string key, float value)
    {
        return Set(key, value);
    }

    public bool SetBool(string key, bool value)
    {
        return Set(key, value);
    }

    // Neither marks the document dirty: a removal reaches the file with the next change or a
    // forced save.
    public void Remove(string key)
    {
        if (key != null)
            entries.Remove(key);
    }

    public void Clear()
    {
        entries.Clear();
    }

    // The document's line, as Save writes it.
    public string Serialise()
    {
        writeBuffer.Length = 0;
        foreach (KeyValuePair<string, object> entry in entries)
        {
            if (writeBuffer.Length != 0)
                writeBuffer.Append(EntrySeparator);
            UnknownEntry unknown = entry.Value as UnknownEntry;
            writeBuffer.Append(Escape(entry.Key)).Append(FieldSeparator);
            if (unknown != null)
                writeBuffer.Append(Escape(unknown.valueText)).Append(FieldSeparator).Append(unknown.tag);
            else
                writeBuffer.Append(Escape(ValueText(entry.Value))).Append(FieldSeparator).Append(entry.Value.GetType().FullName);
        }
        string line = writeBuffer.ToString();
        writeBuffer.Length = 0;
        return line;
    }

    // Writes a dirty document (or any when forced). False, with a log line, when the file could
    // not be written: the file is then as it was and the document stays dirty for the next flush.
    public bool Save(bool force)
    {
        if (!dirty && !force)
            return true;
        if (path == null)
            return true;
        if (unreadText != null)
        {
            if (!AtomicFile.WriteAllText(path + UnreadCopySuffix, unreadText))
                return false;
            unreadText = null;
        }
        return AtomicFile.WriteAllText(path, Serialise());
    }

    // Writes the document, forced, to the sibling whose name has the file name's extension (or the
    // end of a name without one) replaced by CopySuffix.
    public bool SaveCopy()
    {
        if (path == null)
            return true;
        string saved = path;
        try
        {
            path = CopyPath(saved);
            return AtomicFile.WriteAllText(path, Serialise());
        }
        finally
        {
            path = saved;
        }
    }

    public static string CopyPath(string original)
    {
        int nameStart = Math.Max(original.LastIndexOf('/'), original.LastIndexOf(Path.DirectorySeparatorChar)) + 1;
        int dot = original.LastIndexOf('.');
        return (dot >= nameStart ? original.Substring(0, dot) : original) + CopySuffix;
    }
}
