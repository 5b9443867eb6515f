using System.Collections.Generic;
using OrvelEngine;

// The kit's JSON codec for plug-in payloads and web answers: text to a tree of dictionaries
// (JsonObject, keys in text order), lists (List<object>), texts, 64-bit integers, doubles,
// booleans and null, and any such tree (or any object, from its fields and properties) back to
// text.
//
// Decoding never throws: an empty, malformed or over-deep text, and the literal null, give null
// with one failure line in the log. Encoding never fails as a whole: a value it cannot write is
// written as null with its own log line (see RestKitJsonWriter). Main thread, like the log.
public static class RestKitJson
{
    // Routes decode and encode (and the typed forms) through the strict reflective codec
    // (ReflectiveJson) instead of this one.
    public static bool useReflectiveCodec;

    public static object decode(string json)
    {
        if (useReflectiveCodec)
            return ReflectiveJson.decode(json);
        bool malformed;
        object value = RestKitJsonParser.Parse(json, out malformed);
        if (value == null)
            logObject(RestKitTexts.DecodeFailed + Excerpt(json));
        return value;
    }

    // Characters of an unreadable text the failure line repeats: a hostile message of a megabyte
    // must not put a megabyte into the log.
    public const int LoggedTextLength = 1024;

    internal static string Excerpt(string json)
    {
        if (json == null || json.Length <= LoggedTextLength)
            return json;
        return json.Substring(0, LoggedTextLength) + "... (" + json.Length + " characters)";
    }

    // The decoded list, or null (without a further log line) when the text holds something else.
    public static List<object> decodeToList(string json)
    {
        return decode(json) as List<object>;
    }

    // The decoded dictionary (a JsonObject, or a RestKitJsonObject through the reflective codec),
    // or null (without a further log line) when the text holds something else.
    public static IDictionary<string, object> decodeToDictionary(string json)
    {
        return decode(json) as IDictionary<string, object>;
    }

    public static string encode(object value)
    {
        if (!useReflectiveCodec)
            return RestKitJsonWriter.Write(value);
        string json = ReflectiveJson.encode(value);
        if (json == null)
        {
            // The value is shown by the guarded writer, which always manages some text: the
            // reflective codec has just failed on it.
            logJsonText(RestKitJsonWriter.Write(RestKitTexts.EncodeFailed));
            logJsonText(RestKitJsonWriter.Write(value));
        }
        return json;
    }

    // What the bindings call to turn their dictionaries and lists into the text that crosses to
    // the native side; the same writer as encode.
    public static string encodeForPlugin(object value)
    {
        return encode(value);
    }

    public static void logObject(object value)
    {
        logJsonText(encode(value));
    }

    public static void logJsonText(string json)
    {
        Debug.Log(JsonFormatter.prettyPrint(json ?? ""));
    }
}
