using System;
using System.IO;
using OrvelEngine;

// Where the game keeps its files on the device, and the one check a name must pass before it
// becomes part of a path there: a plain file name of letters, digits, '-', '_' and '.', not
// starting with '.', so that no name reaches outside its folder.
public static class GameFiles
{
    public const char Separator = '/';

    static string folderOverride;

    // The platform's persistent data path, unless a test pinned another folder.
    public static string GetDataFolder()
    {
        return folderOverride ?? Application.persistentDataPath;
    }

    // Tests point the game's files at a folder of their own; null returns to the platform's.
    public static void SetDataFolder(string folder)
    {
        folderOverride = folder;
    }

    public static bool IsPlainFileName(string name)
    {
        if (string.IsNullOrEmpty(name) || name[0] == '.' || name.Length > 200)
            return false;
        for (int i = 0; i < name.Length; ++i)
        {
            char c = name[i];
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '-' || c == '_' || c == '.';
            if (!plain)
                return false;
        }
        return true;
    }

    // The path of a plain file name in the data folder; null (with a log line naming what it was
    // for) for any other name.
    public static string PathInDataFolder(string name, string what)
    {
        if (!IsPlainFileName(name))
        {
            Debug.LogError("Refused " + what + " name \"" + name + "\": only letters, digits, '-', '_' and '.' (not first) are allowed");
            return null;
        }
        return GetDataFolder() + Separator + name;
    }

    // Deletes the file when it exists; false (with a log line) when it could not be deleted.
    public static bool DeleteFile(string path)
    {
        try
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        catch (Exception e)
        {
            if (!(e is IOException || e is UnauthorizedAccessException))
                throw;
            Debug.LogError("Could not delete " + path + ": " + e.Message);
            return false;
        }
    }

    // The file's whole text; null when it is missing or cannot be read (logged).
    public static string ReadText(string path)
    {
        try
        {
            return File.Exists(path) ? File.ReadAllText(path) : null;
        }
        catch (Exception e)
        {
            if (!(e is IOException || e is UnauthorizedAccessException))
                throw;
            Debug.LogError("Could not read " + path + ": " + e.Message);
            return null;
        }
    }
}
