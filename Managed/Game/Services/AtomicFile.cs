using System;
using System.Collections.Generic;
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

    // The paths whose last write failed. A file that cannot be written (a full disk) fails at every
    // save: its run of failures is said once, and once more when a write to it succeeds again.
    static readonly HashSet<string> Failing = new HashSet<string>();

    public static bool WriteAllText(string path, string text)
    {
        return WriteAllBytes(path, Utf8.GetBytes(text ?? string.Empty));
    }

    // Returns false when the file could not be replaced (the first failure of a run logs a line
    // naming the path); the target is then as it was and no temporary file is left behind.
    public static bool WriteAllBytes(string path, byte[] bytes)
    {
        if (string.IsNullOrEmpty(path))
        {
            Debug.LogError("Cannot write a file without a path");
            return false;
        }
        if (HoldsAlready(path, bytes))
            return true;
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
            if (Recovered(path))
                Debug.Log("Writing " + path + " works again");
            return true;
        }
        catch (Exception e)
        {
            if (e is IOException || e is UnauthorizedAccessException || e is NotSupportedException || e is ArgumentException)
            {
                if (StartsFailing(path))
                    Debug.LogError("Could not write " + path + ": " + e.Message);
                TryDelete(temporary);
                return false;
            }
            throw;
        }
    }

    // True for the first failure of a run.
    static bool StartsFailing(string path)
    {
        lock (Failing)
            return Failing.Add(path);
    }

    // True for the first success after a run of failures.
    static bool Recovered(string path)
    {
        lock (Failing)
            return Failing.Remove(path);
    }

    // True when the file already holds exactly these bytes: replacing it would change nothing but
    // its time stamp, while the flush to the disk that a replacement needs is the dearest part of a
    // save. The owners save at every level load and at the quit, mostly what they saved before.
    // The file is compared as it is on the disk, so one changed or removed by anything else is
    // still replaced.
    static bool HoldsAlready(string path, byte[] bytes)
    {
        try
        {
            if (!File.Exists(path))
                return false;
            using (FileStream stream = new FileStream(path, FileMode.Open, FileAccess.Read, FileShare.Read))
            {
                if (stream.Length != bytes.Length)
                    return false;
                byte[] held = new byte[bytes.Length];
                int read = 0;
                while (read < held.Length)
                {
                    int got = stream.Read(held, read, held.Length - read);
                    if (got <= 0)
                        return false;
                    read += got;
                }
                for (int i = 0; i < held.Length; ++i)
                    if (held[i] != bytes[i])
                        return false;
                return true;
            }
        }
        catch (IOException)
        {
            return false;
        }
        catch (UnauthorizedAccessException)
        {
            return false;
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
