using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using OrvelEngine;

// A callback manager of four events that no native plug-in of this player sends to. Placed in a
// scene by the game's content; its awake step names the object after the class and keeps it.
public class SpareEventManager : MonoBehaviour
{
    public static event Action firstEvent;
    public static event Action<string> secondEvent;
    public static event Action thirdEvent;
    public static event Action<string> fourthEvent;

    void Awake()
    {
        gameObject.name = GetType().ToString();
        DontDestroyOnLoad(gameObject);
    }

    public void first(string ignored) { if (firstEvent != null) firstEvent(); }
    public void second(string text) { if (secondEvent != null) secondEvent(text); }
    public void third(string ignored) { if (thirdEvent != null) thirdEvent(); }
    public void fourth(string text) { if (fourthEvent != null) fourthEvent(text); }
}

// Logs each of SpareEventManager's events while enabled.
public class SpareEventLogger : MonoBehaviour
{
    public const string FirstText = "SpareEventManager first";
    public const string SecondText = "SpareEventManager second text:";
    public const string ThirdText = "SpareEventManager: the third event has come.";
    public const string FourthText = "SpareEventManager fourth event with its text: ";

    void OnEnable()
    {
        SpareEventManager.firstEvent += OnFirst;
        SpareEventManager.secondEvent += OnSecond;
        SpareEventManager.thirdEvent += OnThird;
        SpareEventManager.fourthEvent += OnFourth;
    }

    void OnDisable()
    {
        SpareEventManager.firstEvent -= OnFirst;
        SpareEventManager.secondEvent -= OnSecond;
        SpareEventManager.thirdEvent -= OnThird;
        SpareEventManager.fourthEvent -= OnFourth;
    }

    void OnFirst() { Debug.Log(FirstText); }
    void OnSecond(string text) { Debug.Log(SecondText + text); }
    void OnThird() { Debug.Log(ThirdText); }
    void OnFourth(string text) { Debug.Log(FourthText + text); }
}

// Empty components the game's scenes carry as markers.
public class PluginAnchorMarker : MonoBehaviour { }
public class PluginOverlayMarker : MonoBehaviour { }
public class PluginServiceMarker : MonoBehaviour { }

// Prints decoded JSON trees to the log, one line per call. Nothing in the player calls it; it is
// kept for debugging plug-in answers.
public static class JsonTreePrinter
{
    public const string Separator = "\n--------------------\n";  // 22 with its line breaks
    public const string NotPrintable = "JsonTreePrinter: nothing to print here";  // 38
    const string PairFormat = "{0}: {1}\n";  // 9

    public static void logObject(object value)
    {
        IDictionary<string, object> dictionary = value as IDictionary<string, object>;
        if (dictionary != null)
        {
            StringBuilder text = new StringBuilder();
            appendDictionary(text, dictionary);
            Debug.Log(text.ToString());
            return;
        }
        IList list = value as IList;
        if (list != null && AllDictionaries(list))
        {
            StringBuilder text = new StringBuilder();
            foreach (object element in list)
            {
                appendDictionary(text, (IDictionary<string, object>)element);
                text.Append(Separator);
            }
            Debug.Log(text.ToString());
            return;
        }
        Debug.Log(NotPrintable);
    }

    static bool AllDictionaries(IList list)
    {
        foreach (object element in list)
            if (!(element is IDictionary<string, object>))
                return false;
        return true;
    }

    public static void appendDictionary(StringBuilder text, IDictionary<string, object> dictionary)
    {
        foreach (KeyValuePair<string, object> pair in dictionary)
            AppendValue(text, pair.Key, pair.Value);
    }

    public static void appendList(StringBuilder text, IList list)
    {
        for (int i = 0; i < list.Count; ++i)
            AppendValue(text, i.ToString(System.Globalization.CultureInfo.InvariantCulture), list[i]);
    }

    static void AppendValue(StringBuilder text, string key, object value)
    {
        IDictionary<string, object> nested = value as IDictionary<string, object>;
        if (nested != null)
        {
            text.Append(key).Append('\n');
            appendDictionary(text, nested);
            return;
        }
        IList list = value as IList;
        if (list != null)
        {
            text.Append(key).Append('\n');
            appendList(text, list);
            return;
        }
        text.AppendFormat(System.Globalization.CultureInfo.InvariantCulture, PairFormat, key, value);
    }
}
