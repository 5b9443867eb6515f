using System;
using System.Collections.Generic;
using System.Globalization;

public enum KeyedRecordKind
{
    None = 0,
    Item = 1,
    Offer = 2,
    Message = 3
}

// A record built from one dictionary: texts from the values' text forms, a 64-bit number and a
// small kind parsed from theirs. Nothing in this player makes one; the form is kept for the
// layer's completeness.
public class KeyedRecord
{
    public string text1 { get; set; }
    public string text2 { get; set; }
    public string text3 { get; set; }
    public string text4 { get; set; }
    public string text5 { get; set; }
    public long number { get; set; }
    public KeyedRecordKind kind { get; set; }
    public string text6 { get; set; }
    public string text7 { get; set; }
    public string text8 { get; set; }

    public KeyedRecord() { }

    public KeyedRecord(IDictionary<string, object> values)
    {
        string text = null;
        RecordFields.TextForm(values, "text1", ref text); text1 = text;
        text = null; RecordFields.TextForm(values, "text2", ref text); text2 = text;
        text = null; RecordFields.TextForm(values, "text3", ref text); text3 = text;
        text = null; RecordFields.TextForm(values, "text4", ref text); text4 = text;
        text = null; RecordFields.Text(values, "text5", ref text); text5 = text;
        long parsed = 0; RecordFields.Int64(values, "number", ref parsed); number = parsed;
        int kindValue = 0; RecordFields.Int32(values, "kind", ref kindValue); kind = (KeyedRecordKind)kindValue;
        text = null; RecordFields.TextForm(values, "text6", ref text); text6 = text;
        text = null; RecordFields.TextForm(values, "text7", ref text); text7 = text;
        text = null; RecordFields.TextForm(values, "text8", ref text); text8 = text;
    }

    // Records from an already decoded list whose elements must all be dictionaries.
    public static List<KeyedRecord> fromList(List<object> elements)
    {
        List<KeyedRecord> records = new List<KeyedRecord>();
        foreach (object element in elements)
        {
            IDictionary<string, object> values = element as IDictionary<string, object>;
            if (values == null)
                throw new InvalidCastException("an element of the list is not a dictionary");
            records.Add(new KeyedRecord(values));
        }
        return records;
    }

    public override string ToString()
    {
        return string.Format("<KeyedRecord> {0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}", text1, text2, text3, text4, text6, kind,
            text7, text5, text8);
    }
}

// Five texts from one dictionary, the first under "title".
public class KeyedTextRecord
{
    public string title { get; set; }
    public string subtitle { get; set; }
    public string body { get; set; }
    public string link { get; set; }
    public string image { get; set; }

    public KeyedTextRecord() { }

    public KeyedTextRecord(IDictionary<string, object> values)
    {
        string text = null;
        RecordFields.TextForm(values, "title", ref text); title = text;
        text = null; RecordFields.TextForm(values, "subtitle", ref text); subtitle = text;
        text = null; RecordFields.TextForm(values, "body", ref text); body = text;
        text = null; RecordFields.TextForm(values, "link", ref text); link = text;
        text = null; RecordFields.TextForm(values, "image", ref text); image = text;
    }

    public static List<KeyedTextRecord> fromList(List<object> elements)
    {
        List<KeyedTextRecord> records = new List<KeyedTextRecord>();
        foreach (object element in elements)
        {
            IDictionary<string, object> values = element as IDictionary<string, object>;
            if (values == null)
                throw new InvalidCastException("an element of the list is not a dictionary");
            records.Add(new KeyedTextRecord(values));
        }
        return records;
    }

    public override string ToString()
    {
        return string.Format("<KeyedTextRecord> {0}, {1}, {2}, {3}, {4}", title, subtitle, body, link, image);
    }
}
