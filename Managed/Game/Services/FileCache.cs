using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using OrvelEngine;

// Fetches the asset bundle of a piece of downloadable content: from the remote base address the
// first time, then from the copy kept in the cache folder. A cached copy that no longer loads is
// deleted and fetched again in the same call; a copy that loaded is never rewritten. A bundle
// that is still loaded from an earlier download is handed out again without a request (the
// engine refuses a second bundle of the same files, which would otherwise look like a broken
// copy and cost the cache its good one). The base
// address is a setting of the services-settings file ("fileCache": { "baseAddress": "..." }),
// empty by default: then nothing is requested. One lazily made instance; main thread only.
public class FileCache
{
    public const string SettingsSection = "fileCache";
    public const string CacheFolderSuffix = "/Bundles/";
    public const char ExtensionSeparator = '.';
    public const string ApplePlatformSuffix = "-apple";
    public const string AndroidSuffix = "-android";
    public const string BundleExtension = ".content";
    public const string LocalFileScheme = "file://";

    public const string NoAddressText = "No content address is set; the bundle is not fetched: ";

    // Platform codes of the engine: macOS editor, Windows player, Windows editor, iOS player,
    // Android player.
    const int OsxEditor = 0;
    const int WindowsPlayer = 2;
    const int WindowsEditor = 7;
    const int IPhonePlayer = 8;
    const int AndroidPlayer = 11;

    static FileCache instance;
    static string baseAddressValue;
    // The bundles loaded so far by file name; an unloaded one compares equal to null.
    static readonly Dictionary<string, AssetBundle> loaded = new Dictionary<string, AssetBundle>();

    public AssetBundle bundle;

    public FileCache()
    {
        if (instance != null)
        {
            GameUtil.Log("A file cache exists already; the first one stays in use");
            return;
        }
        instance = this;
    }

    ~FileCache()
    {
        if (instance == this)
            instance = null;
    }

    public static FileCache GetInstance()
    {
        if (instance == null)
            new FileCache();
        return instance;
    }

    // Where bundles are fetched from; read from the services-settings file on first use.
    public static string baseAddress
    {
        get
        {
            if (baseAddressValue == null)
                baseAddressValue = ServicesSettingsFile.Text(ServicesSettingsFile.ReadSection(SettingsSection, "file cache settings"), "baseAddress");
            return baseAddressValue;
        }
        set { baseAddressValue = value; }
    }

    // Null when there is no data folder: bundles are then fetched for the run and not kept.
    public static string cacheFolder
    {
        get { return GameFiles.HasDataFolder() ? GameFiles.GetDataFolder() + CacheFolderSuffix : null; }
    }

    public static string GetBundleFileName(string contentName)
    {
        int separator = contentName.IndexOf(ExtensionSeparator);
        string stem = separator >= 0 ? contentName.Substring(0, separator) : contentName;
        // The platform the plug-in bindings see, so that one override serves both.
        switch (PluginPlatform.current)
        {
            case IPhonePlayer:
            case OsxEditor:
            case WindowsEditor:
            case WindowsPlayer:
                return stem + ApplePlatformSuffix + BundleExtension;
            case AndroidPlayer:
                return stem + AndroidSuffix + BundleExtension;
            default:
                return stem + BundleExtension;
        }
    }

    public bool IsCached(string fileName)
    {
        if (cacheFolder == null)
            return false;
        string path = cacheFolder + fileName;
        GameUtil.Log("Looking for the cached bundle " + path);
        return File.Exists(path);
    }

    // Loads the content's bundle into `bundle` (null when it could not be had).
    public IEnumerator Download(string contentName)
    {
        bundle = null;
        string fileName = GameFiles.IsPlainFileName(contentName) ? GetBundleFileName(contentName) : null;
        if (!GameFiles.IsPlainFileName(fileName))
        {
            Debug.LogError("Refused content name \"" + contentName + "\": only letters, digits, '-', '_' and '.' (not first) are allowed");
            yield break;
        }
        string folder = cacheFolder;
        string path = folder != null ? folder + fileName : null;
        AssetBundle earlier;
        if (loaded.TryGetValue(fileName, out earlier) && earlier != null)
        {
            GameUtil.Log("The bundle " + fileName + " is loaded already");
            bundle = earlier;
            yield break;
        }
        if (IsCached(fileName))
        {
            GameUtil.Log("Loading the bundle from the cache");
            GameUtil.Log("Bundle address: " + LocalFileScheme + path);
            WWW local = new WWW(LocalFileScheme + path);
            yield return local;
            AssetBundle cached = string.IsNullOrEmpty(local.error) ? local.assetBundle : null;
            local.Dispose();
            if (cached != null)
            {
                bundle = loaded[fileName] = cached;
                yield break;
            }
            Debug.LogWarning("The cached bundle " + path + " does not load; it is deleted and fetched again");
            GameFiles.DeleteFile(path);
        }
        string remoteBase = baseAddress;
        if (string.IsNullOrEmpty(remoteBase))
        {
            Debug.LogWarning(NoAddressText + contentName);
            yield break;
        }
        string address = remoteBase + fileName;
        GameUtil.Log("Fetching the bundle from the remote address");
        GameUtil.Log("Bundle address: " + address);
        WWW remote = new WWW(address);
        yield return remote;
        AssetBundle fetched = string.IsNullOrEmpty(remote.error) ? remote.assetBundle : null;
        byte[] bytes = fetched != null ? remote.bytes : null;
        remote.Dispose();
        if (fetched == null)
        {
            Debug.LogWarning("No bundle came from " + address);
            yield break;
        }
        bundle = loaded[fileName] = fetched;
        if (folder == null)
            yield break;
        try
        {
            Directory.CreateDirectory(folder);
        }
        catch (Exception e)
        {
            if (!(e is IOException || e is UnauthorizedAccessException))
                throw;
            Debug.LogError("Could not make the cache folder " + folder + ": " + e.Message);
            yield break;
        }
        AtomicFile.WriteAllBytes(path, bytes);
    }
}
