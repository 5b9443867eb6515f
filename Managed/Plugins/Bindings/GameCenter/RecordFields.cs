using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// How the plug-in records read their fields from a decoded dictionary. A key is read only when
// present, so a missing key leaves the field as it was. Texts are taken only when the value is a
// text; flags must be booleans (anything else is an invalid-type error); numbers and dates are
// read from the value's text form in the invariant culture (the plug-in writes "." as the decimal
// separator), and a value that does not parse is a format error.
public static class RecordFields
{
    static readonly DateTime Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    static bool Find(IDictionary<string, object> values, string key, out object value)
    {
        value = null;
        return values != null && values.ContainsKey(key) && values.TryGetValue(key, out value);
    }

    static string TextForm(object value)
    {
        return Convert.ToString(value, CultureInfo.InvariantCulture);
    }

    public static void Text(IDictionary<string, object> values, string key, ref string field)
    {
        object value;
        if (Find(values, key, out value))
            field = value as string;
    }

    // The value's text form, whatever its kind (null stays null).
    public static void TextForm(IDictionary<string, object> values, string key, ref string field)
    {
        object value;
        if (Find(values, key, out value))
            field = value == null ? null : TextForm(value);
    }

    public static void Flag(IDictionary<string, object> values, string key, ref bool field)
    {
        object value;
        if (!Find(values, key, out value))
            return;
        if (!(value is bool))
            throw new InvalidCastException("\"" + key + "\" is not a boolean");
        field = (bool)value;
    }

    // A number field from the value's text form.
    static void Number<T>(IDictionary<string, object> values, string key, ref T field, Func<string, T> parse)
    {
        object value;
        if (Find(values, key, out value))
            field = parse(TextForm(value));
    }

    public static void Int32(IDictionary<string, object> values, string key, ref int field)
    {
        Number(values, key, ref field, text => int.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture));
    }

    public static void UInt32(IDictionary<string, object> values, string key, ref uint field)
    {
        Number(values, key, ref field, text => uint.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture));
    }

    public static void Int64(IDictionary<string, object> values, string key, ref long field)
    {
        Number(values, key, ref field, text => long.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture));
    }

    public static void UInt64(IDictionary<string, object> values, string key, ref ulong field)
    {
        Number(values, key, ref field, text => ulong.Parse(text, NumberStyles.Integer, CultureInfo.InvariantCulture));
    }

    public static void Float(IDictionary<string, object> values, string key, ref float field)
    {
        Number(values, key, ref field, text => float.Parse(text, NumberStyles.Float, CultureInfo.InvariantCulture));
    }

    // Seconds since 1970 as a UTC date, fractions kept to the date's tick.
    public static void Date(IDictionary<string, object> values, string key, ref DateTime field)
    {
        object value;
        if (!Find(values, key, out value))
            return;
        double seconds = double.Parse(TextForm(value), NumberStyles.Float, CultureInfo.InvariantCulture);
        double ticks = seconds * TimeSpan.TicksPerSecond;
        if (double.IsNaN(ticks) || ticks < -Epoch.Ticks || ticks > DateTime.MaxValue.Ticks - Epoch.Ticks)
            throw new ArgumentOutOfRangeException(key, "\"" + key + "\" is not a date");
        field = Epoch.AddTicks((long)ticks);
    }

    // A nested dictionary; any other value counts as an empty one.
    public static IDictionary<string, object> Nested(IDictionary<string, object> values, string key)
    {
        object value;
        if (!Find(values, key, out value))
            return null;
        return value as IDictionary<string, object> ?? new JsonObject();
    }

    // Records from every dictionary of a decoded list, in order. An element that is not a
    // dictionary, or whose record cannot be built, is skipped with a warning naming the record
    // type and the index; the others are kept (one bad entry does not lose the whole answer).
    public static List<T> FromList<T>(List<object> elements, Func<IDictionary<string, object>, T> build)
    {
        List<T> records = new List<T>();
        if (elements == null)
            return records;
        for (int i = 0; i < elements.Count; ++i)
        {
            IDictionary<string, object> values = elements[i] as IDictionary<string, object>;
            try
            {
                if (values == null)
                    throw new InvalidCastException("the element is not an object");
                records.Add(build(values));
            }
            catch (Exception error)
            {
                Debug.LogWarning("Skipped " + typeof(T).Name + " " + i + " of the plug-in's list: " + error.Message);
            }
        }
        return records;
    }

    public static List<T> FromJson<T>(string json, Func<IDictionary<string, object>, T> build)
    {
        return FromList(DecodeList(json, typeof(T).Name), build);
    }

    // The decoded array of a plug-in message; null when the text is malformed (the decoder logs
    // that) or holds another kind of value (logged here, naming what was expected).
    public static List<object> DecodeList(string json, string what)
    {
        object value = RestKitJson.decode(json);
        if (value != null && !(value is List<object>))
            Debug.LogWarning("The plug-in sent " + KindOf(value) + " where a list of " + what + " belongs");
        return value as List<object>;
    }

    // The decoded object of a plug-in message, as DecodeList.
    public static JsonObject DecodeObject(string json, string what)
    {
        object value = RestKitJson.decode(json);
        if (value != null && !(value is JsonObject))
            Debug.LogWarning("The plug-in sent " + KindOf(value) + " where an object of " + what + " belongs");
        return value as JsonObject;
    }

    static string KindOf(object value)
    {
        return value is List<object> ? "a list" : value is string ? "a text" : "a " + value.GetType().Name;
    }
}
