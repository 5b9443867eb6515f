using System;
using System.IO;
using System.Text;
using OrvelEngine;

// The one way the game replaces a file on the device: the new content goes to a temporary
// sibling, is flushed to the disk and is then renamed over the target, so that a crash at any
// moment leaves either the old file or the new one, never a part of either.
public static class AtomicFile
{
    public const string TemporarySuffix = ".writing";

    static readonly UTF8Encoding Utf8 = new UTF8Encoding(false);

    public static bool WriteAllText(string path, string text)
    {
        return WriteAllBytes(path, Utf8.GetBytes(text ?? string.Empty));
    }

    // Returns false (with a log line naming the path) when the file could not be replaced; the
    // target is then as it was and no temporary file is left behind.
    public static bool WriteAllBytes(string path, byte[] bytes)
    {
        if (string.IsNullOrEmpty(path))
        {
            Debug.LogError("Cannot write a file without a path");
            return false;
        }
        string temporary = path + TemporarySuffix;
        try
        {
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write, FileShare.None))
            {
                stream.Write(bytes, 0, bytes.Length);
                stream.Flush(true);
            }
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
            return true;
        }
        catch (Exception e)
        {
            if (e is IOException || e is UnauthorizedAccessException || e is NotSupportedException || e is ArgumentException)
            {
                Debug.LogError("Could not write " + path + ": " + e.Message);
                TryDelete(temporary);
                return false;
            }
            throw;
        }
    }

    static void TryDelete(string path)
    {
        try
        {
            if (File.Exists(path))
                File.Delete(path);
        }
        catch (IOException)
        {
        }
        catch (UnauthorizedAccessException)
        {
        }
    }
}
