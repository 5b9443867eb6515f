using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;

// A read-only JSON document of remote game content in three layers: the copy built into the
// application (a text resource), the copy cached in the data folder by an earlier download, and
// this run's download from the back end's file service. A lookup takes the freshest layer holding
// the key. The download is a coroutine on the game flow object: it asks the back-end client for
// the document's address (waiting at most LoadTimeout seconds of frame time for the connection),
// then fetches it (again at most LoadTimeout seconds). Content sets prices and rewards, so it is
// fetched only over https, or plain http to this machine; any other address is refused. With the
// back end off, or no address for the document there, the remote content is off: that is said
// once a run, nothing is requested, and the built-in and cached layers serve.
public class JsonNetFile
{
    public enum RequestState
    {
        Loading = 0,
        Ready = 1,
        Failed = 2,
    }

    public enum JsonDataSource
    {
        Resource = 0,
        Cache = 1,
        Remote = 2,
    }

    // The document's key in the back end's address table is this prefix and its name.
    public const string BackEndPrefix = "remote/";
    // A download whose whole body is this word (any case, blanks around it) says the document no
    // longer exists: the cached copy is deleted.
    public const string AbsenceMarker = "none";
    public const float LoadTimeout = 10.0f;
    public const int StaleSeconds = 600;

    public const string TimeoutText = "Remote content request timed out: ";
    public const string ErrorText = "Remote content request failed: ";
    public const string RefusedText = "Remote content address refused (only https, or http to this machine): ";
    public const string OffText = "Remote content is off: there is no address for ";

    static bool s_OffSaid;

    public Dictionary<string, object> resourceLayer;
    public Dictionary<string, object> cacheLayer;
    public Dictionary<string, object> remoteLayer;
    public string name;
    public event Action<RequestState> stateChanged;
    RequestState state;
    DateTime lastLoaded;
    // Set from the start of a download to its end, including the connection wait.
    bool downloading;

    public JsonNetFile(string resourceName) : this(resourceName, string.Empty)
    {
    }

    public JsonNetFile(string resourceName, string name)
    {
        this.name = name ?? string.Empty;
        lastLoaded = DateTime.MinValue;
        SetState(RequestState.Ready);
        if (!string.IsNullOrEmpty(resourceName))
        {
            TextAsset resource = Resources.Load(resourceName, typeof(TextAsset)) as TextAsset;
            if (resource != null)
                TryParse(resource.text, out resourceLayer);
        }
        if (this.name.Length == 0)
            return;
        if (!GameFiles.IsPlainFileName(this.name))
        {
            CachePath(this.name);
            this.name = string.Empty;
            return;
        }
        // Without a data folder there is no cached copy; the download still serves this run.
        string cachePath = CachePath(this.name);
        if (cachePath != null)
            TryParse(GameFiles.ReadText(cachePath), out cacheLayer);
        StartDownload();
    }

    public RequestState GetState()
    {
        return state;
    }

    public DateTime GetLastLoaded()
    {
        return lastLoaded;
    }

    public bool IsDownloading()
    {
        return downloading;
    }

    // Downloads again when the last finished download is more than StaleSeconds old on the game
    // clock (or lies in the future) and no download runs.
    public void RefreshIfStale()
    {
        if (downloading || name.Length == 0)
            return;
        DateTime now = KitClock.Now;
        bool stale = lastLoaded > now || (long)(now - lastLoaded).TotalSeconds > StaleSeconds;
        if (!stale)
            return;
        // A download that ended at once (nothing to ask for) has announced its ending already.
        if (StartDownload() && downloading)
            SetState(RequestState.Loading);
    }

    public object Find(string key)
    {
        object value;
        if (key == null)
            return null;
        if (remoteLayer != null && remoteLayer.TryGetValue(key, out value))
            return value;
        if (cacheLayer != null && cacheLayer.TryGetValue(key, out value))
            return value;
        if (resourceLayer != null && resourceLayer.TryGetValue(key, out value))
            return value;
        return null;
    }

    public string GetString(string key)
    {
        return Find(key) as string ?? string.Empty;
    }

    public int GetInt(string key)
    {
        object value = Find(key);
        if (value is int)
            return (int)value;
        if (value is double)
            return TruncateToInt((double)value);
        if (value is long)
            return unchecked((int)(long)value);
        return 0;
    }

    public double GetDouble(string key)
    {
        object value = Find(key);
        if (value is double)
            return (double)value;
        if (value is int)
            return (int)value;
        if (value is long)
            return (long)value;
        return 0.0;
    }

    // The key's value in each layer that holds it, in the order resource, cache, remote.
    public Dictionary<JsonDataSource, object> GetLayeredValues(string key)
    {
        Dictionary<JsonDataSource, object> values = new Dictionary<JsonDataSource, object>();
        object value;
        if (key == null)
            return values;
        if (resourceLayer != null && resourceLayer.TryGetValue(key, out value))
            values.Add(JsonDataSource.Resource, value);
        if (cacheLayer != null && cacheLayer.TryGetValue(key, out value))
            values.Add(JsonDataSource.Cache, value);
        if (remoteLayer != null && remoteLayer.TryGetValue(key, out value))
            values.Add(JsonDataSource.Remote, value);
        return values;
    }

    public static void DeleteCache(string name)
    {
        string path = CachePath(name);
        if (path != null)
            GameFiles.DeleteFile(path);
    }

    // The cached copy's path; null for a name that is not a plain file name.
    public static string CachePath(string name)
    {
        return GameFiles.PathInDataFolder(name, "remote content");
    }

    // Only a top-level object becomes a layer; anything else leaves the layer null.
    public static bool TryParse(string text, out Dictionary<string, object> layer)
    {
        layer = null;
        if (text == null)
            return false;
        layer = PlainJson.Decode(text) as Dictionary<string, object>;
        return layer != null;
    }

    // Content must come over https, or over plain http from this machine. The empty address (no
    // answer from a back end that did not connect in time) is requested as it is and fails there.
    public static bool IsAllowedAddress(string address)
    {
        if (address.Length == 0)
            return true;
        Uri uri;
        if (!Uri.TryCreate(address, UriKind.Absolute, out uri))
            return false;
        if (uri.Scheme == Uri.UriSchemeHttps)
            return true;
        return uri.Scheme == Uri.UriSchemeHttp && uri.IsLoopback;
    }

    // The status code of a finished request: from its status line, else from an error the
    // engine reports as "<code> <reason>"; 0 when there is neither.
    public static int StatusCode(WWW request, string error)
    {
        string line;
        Dictionary<string, string> headers = request.responseHeaders;
        if (headers.TryGetValue("STATUS", out line))
        {
            string[] parts = line.Split(' ');
            return parts.Length >= 2 ? ThreeDigits(parts[1]) : 0;
        }
        if (error != null && error.Length > 4 && error[3] == ' ')
            return ThreeDigits(error.Substring(0, 3));
        return 0;
    }

    static int ThreeDigits(string text)
    {
        int code;
        if (text.Length != 3 || !int.TryParse(text, NumberStyles.None, CultureInfo.InvariantCulture, out code))
            return 0;
        return code;
    }

    // A 404 or 410 answer says the document is gone, like the absence marker.
    public static bool IsAbsenceStatus(int status)
    {
        return status == 404 || status == 410;
    }

    static int TruncateToInt(double value)
    {
        if (double.IsNaN(value))
            return 0;
        if (value >= int.MaxValue)
            return int.MaxValue;
        if (value <= int.MinValue)
            return int.MinValue;
        return (int)value;
    }

    // False when no download starts: no game flow to run it, or the back end is off.
    bool StartDownload()
    {
        if (GameRoot.get_OnlineClient() == null || PlayerIOSession.ReportIfOff())
        {
            ReportOff();
            return false;
        }
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
        {
            Debug.LogError("Remote content \"" + name + "\" cannot load: there is no game flow object");
            return false;
        }
        downloading = true;
        flow.StartCoroutine(LoadRoutine());
        return true;
    }

    void SetState(RequestState next)
    {
        state = next;
        Action<RequestState> handlers = stateChanged;
        if (handlers != null)
            handlers(next);
    }

    // Ends a download: the request is released, the flag cleared, then the state announced.
    void Finish(WWW request, RequestState ending, bool loaded)
    {
        if (request != null)
            request.Dispose();
        if (loaded)
            lastLoaded = KitClock.Now;
        downloading = false;
        SetState(ending);
    }

    // Once a run: the remote content is off (nothing to ask for it).
    void ReportOff()
    {
        if (!s_OffSaid)
            Debug.Log(OffText + name);
        s_OffSaid = true;
    }

    void Forget()
    {
        DeleteCache(name);
        cacheLayer = null;
        remoteLayer = null;
    }

    static WWW Request(string address)
    {
        try
        {
            return new WWW(address);
        }
        catch (Exception e)
        {
            if (!(e is OrvelException || e is ArgumentException))
                throw;
            Debug.LogError(ErrorText + "\"" + address + "\": " + e.Message);
            return null;
        }
    }

    IEnumerator LoadRoutine()
    {
        remoteLayer = null;
        string path = BackEndPrefix + name;
        bool connected = false;
        string address = string.Empty;
        PlayerIOSession client = GameRoot.get_OnlineClient();
        client.Connect(() =>
            {
                if (connected)
                    return;
                address = client.QueryClient(path) ?? string.Empty;
                connected = true;
            });
        float waited = 0.0f;
        while (!connected && waited < LoadTimeout)
        {
            yield return null;
            waited += Time.deltaTime;
        }
        // Whatever arrives after the wait changes nothing.
        string chosen = connected ? address : string.Empty;
        bool answered = connected;
        connected = true;
        if (answered && chosen.Length == 0)
        {
            ReportOff();
            Finish(null, RequestState.Ready, false);
            yield break;
        }

        if (!IsAllowedAddress(chosen))
        {
            Debug.LogError(RefusedText + chosen);
            Finish(null, RequestState.Failed, false);
            yield break;
        }
        WWW request = Request(chosen);
        if (request == null)
        {
            Finish(null, RequestState.Failed, false);
            yield break;
        }
        SetState(RequestState.Loading);
        waited = 0.0f;
        while (!request.isDone && waited < LoadTimeout)
        {
            yield return null;
            waited += Time.deltaTime;
        }
        if (!request.isDone)
        {
            Debug.LogError(TimeoutText + name);
            Finish(request, RequestState.Failed, false);
            yield break;
        }
        string error = request.error;
        if (string.IsNullOrEmpty(error))
        {
            string text = request.text;
            if (text != null && string.Equals(text.Trim(), AbsenceMarker, StringComparison.OrdinalIgnoreCase))
            {
                Forget();
                Finish(request, RequestState.Ready, true);
                yield break;
            }
            Dictionary<string, object> parsed;
            if (!TryParse(text, out parsed))
            {
                Debug.LogError(ErrorText + name + " is not a JSON object");
                Finish(request, RequestState.Failed, false);
                yield break;
            }
            remoteLayer = parsed;
            string cachePath = CachePath(name);
            if (cachePath != null)
                AtomicFile.WriteAllText(cachePath, text);
            Finish(request, RequestState.Ready, true);
            yield break;
        }
        Debug.LogError(ErrorText + name + ": " + error);
        if (IsAbsenceStatus(StatusCode(request, error)))
        {
            Forget();
            Finish(request, RequestState.Ready, true);
            yield break;
        }
        Finish(request, RequestState.Failed, false);
    }
}
