using System;
using System.IO;
using OrvelEngine;

// Where the game keeps its files on the device, and the one check a name must pass before it
// becomes part of a path there: a plain file name of letters, digits, '-', '_' and '.', not
// starting with '.', so that no name reaches outside its folder. The platform answers an empty
// data folder when it could not make one; the game then has no file paths at all (null paths),
// keeps its state in memory for the run, and says so once.
public static class GameFiles
{
    public const char Separator = '/';
    public const string NoFolderText = "There is no data folder: the game keeps its progress and settings in memory and saves nothing this run";

    static string folderOverride;
    static bool noFolderSaid;

    // The platform's persistent data path, unless a test pinned another folder; "" when there is
    // none.
    public static string GetDataFolder()
    {
        return folderOverride ?? Application.persistentDataPath ?? "";
    }

    // False when there is no data folder (said once a run).
    public static bool HasDataFolder()
    {
        if (GetDataFolder().Length > 0)
            return true;
        if (!noFolderSaid)
            Debug.LogWarning(NoFolderText);
        noFolderSaid = true;
        return false;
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
    // for) for any other name, and null when there is no data folder.
    public static string PathInDataFolder(string name, string what)
    {
        if (!IsPlainFileName(name))
        {
            Debug.LogError("Refused " + what + " name \"" + name + "\": only letters, digits, '-', '_' and '.' (not first) are allowed");
            return null;
        }
        if (!HasDataFolder())
            return null;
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
