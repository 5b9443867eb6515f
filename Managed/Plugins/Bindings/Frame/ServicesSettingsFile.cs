using System;
using System.Collections.Generic;
using System.IO;
using OrvelEngine;

// The services-settings file in the data folder ("ServicesSettings.json"): one object per
// service. A missing file, a file that is no JSON object, or a section that is no object gives
// null; a file that cannot be read gives null after an error line naming what was wanted.
public static class ServicesSettingsFile
{
    public const string FileName = "ServicesSettings.json";

    public static IDictionary<string, object> ReadSection(string section, string what)
    {
        string path = Path.Combine(Application.dataPath, FileName);
        try
        {
            if (!File.Exists(path))
                return null;
            IDictionary<string, object> root = RestKitJson.decodeToDictionary(File.ReadAllText(path));
            object values;
            if (root == null || !root.TryGetValue(section, out values))
                return null;
            return values as IDictionary<string, object>;
        }
        catch (Exception error)
        {
            Debug.LogError("The " + what + " in " + path + " could not be read: " + error.Message);
            return null;
        }
    }

    // The entry's text, or the empty text when it is absent or no text.
    public static string Text(IDictionary<string, object> section, string key)
    {
        object value;
        return section != null && section.TryGetValue(key, out value) && value is string ? (string)value : "";
    }
}
