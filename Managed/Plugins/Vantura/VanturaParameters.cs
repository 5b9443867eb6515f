using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;

// The parameters of one report, in insertion order; storing an existing key replaces its value in
// place. Values keep their own types until the address is built (VanturaAddress.TextOf).
public sealed class VanturaParameters : IEnumerable<KeyValuePair<string, object>>
{
    readonly List<KeyValuePair<string, object>> m_Pairs = new List<KeyValuePair<string, object>>();

    public int Count { get { return m_Pairs.Count; } }

    public object this[string key]
    {
        get
        {
            foreach (KeyValuePair<string, object> pair in m_Pairs)
                if (pair.Key == key)
                    return pair.Value;
            throw new KeyNotFoundException(key);
        }
        set { Add(key, value); }
    }

    public void Add(string key, object value)
    {
        if (key == null)
            throw new ArgumentNullException("key");
        for (int i = 0; i < m_Pairs.Count; ++i)
        {
            if (m_Pairs[i].Key == key)
            {
                m_Pairs[i] = new KeyValuePair<string, object>(key, value);
                return;
            }
        }
        m_Pairs.Add(new KeyValuePair<string, object>(key, value));
    }

    public bool ContainsKey(string key)
    {
        foreach (KeyValuePair<string, object> pair in m_Pairs)
            if (pair.Key == key)
                return true;
        return false;
    }

    public IEnumerator<KeyValuePair<string, object>> GetEnumerator() { return m_Pairs.GetEnumerator(); }
    IEnumerator IEnumerable.GetEnumerator() { return GetEnumerator(); }
}

// Building a request address: base + path, then each parameter that has a value as
// separator, escaped key, "=", escaped value. The first separator is the query marker unless the
// base already holds one.
public static class VanturaAddress
{
    public static string Build(string baseAddress, string path, IEnumerable<KeyValuePair<string, object>> parameters)
    {
        string address = (baseAddress ?? "") + (path ?? "");
        bool hasQuery = address.Contains(VanturaTexts.QueryMarker);
        if (parameters == null)
            return address;
        System.Text.StringBuilder text = new System.Text.StringBuilder(address);
        foreach (KeyValuePair<string, object> pair in parameters)
        {
            if (pair.Value == null)
                continue;
            string separator = hasQuery ? VanturaTexts.PairSeparator : VanturaTexts.QueryMarker;
            hasQuery = true;
            text.AppendFormat(CultureInfo.InvariantCulture, VanturaTexts.ParameterFormat, separator,
                Uri.EscapeDataString(pair.Key), Uri.EscapeDataString(TextOf(pair.Value)));
        }
        return text.ToString();
    }

    // A value's text in a report: enumerations by member name, numbers in the invariant culture.
    public static string TextOf(object value)
    {
        if (value == null)
            return "";
        string text = value as string;
        if (text != null)
            return text;
        if (value is Enum)
            return value.ToString();
        IFormattable formattable = value as IFormattable;
        if (formattable != null)
            return formattable.ToString(null, CultureInfo.InvariantCulture);
        return value.ToString();
    }
}
