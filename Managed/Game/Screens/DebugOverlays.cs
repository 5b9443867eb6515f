using System;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The measured frame rate in a kit label, coloured by thresholds, when the settings switch it
// on: the average over a half-second window (game time) of the time scale over each frame's
// wall-clock length.
public class FpsDisplay : MonoBehaviour
{
    public const string RateFormat = "{0:F1} FPS";
    public static readonly Color Good = new Color(0f, 1f, 0f, 1f);
    public static readonly Color Warn = new Color(1f, 0.92156863f, 0.015686275f, 1f);
    public static readonly Color Bad = new Color(1f, 0f, 0f, 1f);

    public SpriteText label;
    public float interval = 0.5f;
    public float accumulated;
    public float frames;
    public float timeLeft;
    public float goodFps = 29f;
    public float warnFps = 20f;
    public DateTime lastTime;
    public float frameSeconds;

    void Start()
    {
        label = GetComponent<SpriteText>();
        SettingsLibrary settings = GameResources.get_Settings();
        if (settings == null || !settings.showDebugInfo)
        {
            if (label != null)
                label.Hide(true);
            enabled = false;
            return;
        }
        lastTime = KitClock.Now;
        timeLeft = interval;
    }

    void Update()
    {
        timeLeft -= Time.deltaTime;
        DateTime now = KitClock.Now;
        frameSeconds = (float)(now - lastTime).TotalSeconds;
        lastTime = now;
        accumulated += Time.timeScale / frameSeconds;
        frames += 1f;
        if (timeLeft > 0f)
            return;
        float rate = accumulated / frames;
        if (label != null)
        {
            label.Text = string.Format(System.Globalization.CultureInfo.InvariantCulture, RateFormat, rate);
            label.SetColor(ColourOf(rate));
        }
        timeLeft = interval;
        accumulated = 0f;
        frames = 0f;
    }

    public Color ColourOf(float rate)
    {
        if (rate >= goodFps)
            return Good;
        return rate >= warnFps ? Warn : Bad;
    }
}

// Writes the game's version text into its object's kit label.
public class VersionLabel : MonoBehaviour
{
    public SpriteText label;

    void Start()
    {
        label = GetComponent<SpriteText>();
        SettingsLibrary settings = GameResources.get_Settings();
        if (label != null && settings != null)
            label.Text = settings.versionText;
    }
}

// The estimated memory of every loaded 2D texture and, on request, a list of them, largest
// first, drawn with the immediate-mode GUI's automatic layout.
public class TextureDebug : MonoBehaviour
{
    public const string NameSeparator = "#";
    public const string UnknownFormatError = "Texture memory: no size known for texture format ";
    public const string HeaderStart = "Textures: ";
    public const string HeaderMiddle = " MB of ";
    public const string HeaderEnd = " MB";
    public const int BudgetMegabytes = 15;
    public const string ListCaption = "List textures";
    public const string ListStyle = "box";
    public const string EntrySeparator = ": ";
    public const string EntrySuffix = " KB";

    public Vector2 scroll;
    public bool showList;
    static Comparison<KeyValuePair<string, float>> s_LargestFirst;

    // The whole list is gathered again on every pass, so it is always the loaded textures of now.
    void OnGUI()
    {
        List<KeyValuePair<string, float>> entries = CollectTextures();
        GUILayout.BeginVertical();
        GUILayout.Label(Header(entries));
        showList = GUILayout.Toggle(showList, ListCaption);
        if (showList)
        {
            scroll = GUILayout.BeginScrollView(scroll, (GUIStyle)ListStyle);
            foreach (KeyValuePair<string, float> entry in entries)
                GUILayout.Label(EntryLine(entry));
            GUILayout.EndScrollView();
        }
        GUILayout.EndVertical();
    }

    // The total in whole megabytes against the texture budget.
    public static string Header(List<KeyValuePair<string, float>> entries)
    {
        float total = 0f;
        foreach (KeyValuePair<string, float> entry in entries)
            total += entry.Value;
        int megabytes = (int)(total / 1024f / 1024f);
        return HeaderStart + megabytes.ToString(CultureInfo.InvariantCulture) + HeaderMiddle
            + BudgetMegabytes.ToString(CultureInfo.InvariantCulture) + HeaderEnd;
    }

    public static string EntryLine(KeyValuePair<string, float> entry)
    {
        int kilobytes = (int)(entry.Value / 1024f);
        return entry.Key + EntrySeparator + kilobytes.ToString(CultureInfo.InvariantCulture) + EntrySuffix;
    }

    public static int BitsPerPixel(int format)
    {
        switch (format)
        {
            case 30: case 31: return 2;
            case 10: case 32: case 33: case 34: case 35: return 4;
            case 1: case 12: case 36: return 8;
            case 2: case 7: return 16;
            case 3: return 24;
            case 4: case 5: case 37: return 32;
            default: return -1;
        }
    }

    public static float EstimateBytes(int width, int height, int format)
    {
        int bits = BitsPerPixel(format);
        if (bits < 0)
        {
            Debug.LogError(UnknownFormatError + format);
            return 0f;
        }
        return width * height * bits / 8f;
    }

    public static List<KeyValuePair<string, float>> CollectTextures()
    {
        Object[] found = Resources.FindObjectsOfTypeAll(typeof(Texture2D));
        List<Texture2D> textures = new List<Texture2D>();
        foreach (Object o in found)
        {
            Texture2D texture = o as Texture2D;
            if (texture != null)
                textures.Add(texture);
        }
        List<Texture2D> named = textures.FindAll(t => !string.IsNullOrEmpty(t.name));
        string[] names = new string[named.Count];
        float[] sizes = new float[named.Count];
        for (int i = 0; i < named.Count; ++i)
        {
            names[i] = named[i].name;
            sizes[i] = EstimateBytes(named[i].width, named[i].height, (int)named[i].format);
        }
        return Collect(names, sizes);
    }

    // Entries of unique names (a repeated name gets the separator and 1, 2, ...), largest first.
    public static List<KeyValuePair<string, float>> Collect(string[] names, float[] sizes)
    {
        Dictionary<string, float> bySize = new Dictionary<string, float>();
        List<KeyValuePair<string, float>> entries = new List<KeyValuePair<string, float>>();
        for (int i = 0; i < names.Length; ++i)
        {
            string unique = names[i];
            for (int n = 1; bySize.ContainsKey(unique); ++n)
                unique = names[i] + NameSeparator + n;
            bySize.Add(unique, sizes[i]);
            entries.Add(new KeyValuePair<string, float>(unique, sizes[i]));
        }
        if (s_LargestFirst == null)
            s_LargestFirst = (a, b) => b.Value.CompareTo(a.Value);
        entries.Sort(s_LargestFirst);
        return entries;
    }
}
