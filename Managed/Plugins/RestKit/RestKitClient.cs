using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using System.Text.RegularExpressions;
using OrvelEngine;
using Object = OrvelEngine.Object;

public enum HttpVerb
{
    GET = 0,
    POST = 1,
}

// Sends requests to one web service through the engine's downloads and hands each answer to a
// completion (error, result): the error text and no result when the download failed, else the
// decoded JSON tree when the answer is JSON and decodes, else the answer's text. The client is
// not a component: its request coroutines run on a CoroutineSurrogate on a holder object of its
// own, found or made again whenever it has been destroyed.
//
// Service clients derive from it and set baseUrl; the path of every request is joined directly
// to it. With debugRequests set, every address and every answer is logged, with the values of
// the token and secret parameters masked.
public class RestKitClient
{
    public const string HolderObjectName = "RestKitClientServices";
    // Parameters whose values never reach the log. The pattern is built on the first masking, in
    // its own class: building it costs more than the rest of the client's set-up, and a client is
    // made at every start while masking only runs when requests are logged.
    static class SecretParameter
    {
        public static readonly Regex Pattern = new Regex(
            "(access_token|client_secret|fb_exchange_token)(=|\"\\s*:\\s*\")([^&\"\\s]*)", RegexOptions.CultureInvariant);
    }

    public string baseUrl = "";
    public bool debugRequests;
    public bool forceJsonResponse;

    GameObject m_HolderObject;
    CoroutineSurrogate m_Surrogate;

    public RestKitClient()
    {
        debugRequests = false;
    }

    public virtual GameObject holderObject
    {
        get
        {
            if (m_HolderObject == null)
            {
                m_HolderObject = GameObject.Find(HolderObjectName);
                if (m_HolderObject == null)
                    m_HolderObject = new GameObject(HolderObjectName);
                Object.DontDestroyOnLoad(m_HolderObject);
            }
            return m_HolderObject;
        }
        set { m_HolderObject = value; }
    }

    public CoroutineSurrogate surrogate
    {
        get
        {
            if (m_Surrogate == null)
            {
                GameObject holder = holderObject;
                m_Surrogate = holder.GetComponent<CoroutineSurrogate>();
                if (m_Surrogate == null)
                    m_Surrogate = holder.AddComponent<CoroutineSurrogate>();
            }
            return m_Surrogate;
        }
        set { m_Surrogate = value; }
    }

    public void get(string path, Dictionary<string, object> parameters, Action<string, object> completion)
    {
        surrogate.StartCoroutine(send(path, HttpVerb.GET, parameters, completion));
    }

    public void post(string path, Dictionary<string, object> parameters, Action<string, object> completion)
    {
        surrogate.StartCoroutine(send(path, HttpVerb.POST, parameters, completion));
    }

    public virtual IEnumerator send(string path, HttpVerb verb, Dictionary<string, object> parameters,
        Action<string, object> completion)
    {
        return new RequestSteps(this, path, verb, parameters, completion);
    }

    // The address is baseUrl followed directly by the path; GET parameters with text values go
    // into its query, POST parameters into a form (texts as fields, byte arrays as binary data).
    public virtual WWW processRequest(string path, HttpVerb verb, Dictionary<string, object> parameters)
    {
        StringBuilder address = new StringBuilder(baseUrl ?? "");
        address.Append(path);
        WWWForm form = verb == HttpVerb.POST ? new WWWForm() : null;
        if (parameters != null && parameters.Count > 0)
        {
            if (form != null)
            {
                foreach (KeyValuePair<string, object> pair in parameters)
                {
                    if (pair.Value is string)
                        form.AddField(pair.Key, (string)pair.Value);
                    else if (pair.Value is byte[])
                        form.AddBinaryData(pair.Key, (byte[])pair.Value);
                }
            }
            else
            {
                bool hasQuery = address.ToString().IndexOf('?') >= 0;
                bool first = true;
                foreach (KeyValuePair<string, object> pair in parameters)
                {
                    string value = pair.Value as string;
                    if (value == null)
                        continue;
                    string separator = first && !hasQuery ? "?" : "&";
                    first = false;
                    address.AppendFormat("{0}{1}={2}", separator, WWW.EscapeURL(pair.Key), WWW.EscapeURL(value));
                }
            }
        }
        string url = address.ToString();
        if (debugRequests)
            Debug.Log("RestKitClient request: " + maskSecrets(url));
        return form != null ? new WWW(url, form) : new WWW(url);
    }

    public virtual void processResponse(WWW download, Action<string, object> completion)
    {
        if (!string.IsNullOrEmpty(download.error))
        {
            completion(download.error, null);
            return;
        }
        string text = download.text;
        if (shouldDecodeAsJson(download))
        {
            object result = RestKitJson.decode(text);
            completion(null, result ?? text);
            return;
        }
        completion(null, text);
    }

    public virtual bool shouldDecodeAsJson(WWW download)
    {
        bool json = forceJsonResponse;
        if (!json)
        {
            foreach (KeyValuePair<string, string> header in download.responseHeaders)
            {
                if (header.Key.ToLowerInvariant() != "content-type")
                    continue;
                string value = header.Value.ToLowerInvariant();
                if (value.Contains("/json") || value.Contains("/javascript"))
                    json = true;
            }
        }
        if (!json)
            return false;
        string text = download.text;
        return text.StartsWith("[", StringComparison.Ordinal) || text.StartsWith("{", StringComparison.Ordinal);
    }

    // The text with the values of token and secret parameters (in addresses, form bodies and
    // JSON answers) replaced.
    public static string maskSecrets(string text)
    {
        if (string.IsNullOrEmpty(text))
            return text;
        return SecretParameter.Pattern.Replace(text, match => match.Groups[1].Value + match.Groups[2].Value + "***");
    }

    void LogAnswer(WWW download)
    {
        Debug.Log("RestKitClient answer error: " + download.error);
        Debug.Log("RestKitClient answer text: " + maskSecrets(string.IsNullOrEmpty(download.error) ? download.text : ""));
        StringBuilder headers = new StringBuilder();
        if (string.IsNullOrEmpty(download.error))
            foreach (KeyValuePair<string, string> header in download.responseHeaders)
                headers.AppendFormat("{0}: {1}\n", header.Key, header.Value);
        Debug.Log("RestKitClient answer headers: " + headers);
    }

    // One request: the download, then the completion. State 0 before the start, 1 while the
    // download runs, -1 when finished.
    sealed class RequestSteps : IEnumerator, IDisposable
    {
        readonly RestKitClient m_Client;
        readonly string m_Path;
        readonly HttpVerb m_Verb;
        readonly Dictionary<string, object> m_Parameters;
        readonly Action<string, object> m_Completion;
        WWW m_Download;
        object m_Current;
        int m_State;

        public RequestSteps(RestKitClient client, string path, HttpVerb verb, Dictionary<string, object> parameters,
            Action<string, object> completion)
        {
            m_Client = client;
            m_Path = path ?? "";
            m_Verb = verb;
            m_Parameters = parameters;
            m_Completion = completion;
        }

        public object Current
        {
            get { return m_Current; }
        }

        public bool MoveNext()
        {
            switch (m_State)
            {
                case 0:
                {
                    // One slash between the base and the path: the path's own goes when the base
                    // already ends with one.
                    string path = m_Path;
                    string baseUrl = m_Client.baseUrl ?? "";
                    if (path.StartsWith("/", StringComparison.Ordinal) && baseUrl.EndsWith("/", StringComparison.Ordinal))
                        path = path.Substring(1);
                    m_Download = m_Client.processRequest(path, m_Verb, m_Parameters);
                    m_Current = m_Download;
                    m_State = 1;
                    return true;
                }
                case 1:
                    m_State = -1;
                    try
                    {
                        if (m_Client.debugRequests)
                            m_Client.LogAnswer(m_Download);
                        if (m_Completion != null)
                            m_Client.processResponse(m_Download, m_Completion);
                    }
                    finally
                    {
                        m_Download.Dispose();
                        m_Download = null;
                        m_Current = null;
                    }
                    return false;
                default:
                    return false;
            }
        }

        public void Dispose()
        {
            m_State = -1;
        }

        public void Reset()
        {
            throw new NotSupportedException();
        }
    }
}

// Reading the query of an address.
public static class RestKitUrl
{
    // The key-value pairs of the query (the part after "?" when the text holds exactly one, else
    // the whole text), percent-decoded with '+' as a space. Pieces without "=" are skipped; a key
    // given twice keeps its last value.
    public static Dictionary<string, string> parseQueryString(string text)
    {
        Dictionary<string, string> result = new Dictionary<string, string>();
        if (string.IsNullOrEmpty(text))
            return result;
        string[] parts = text.Split('?');
        string query = parts.Length == 2 ? parts[1] : text;
        foreach (string piece in query.Split('&'))
        {
            int equals = piece.IndexOf('=');
            if (equals < 0)
                continue;
            result[Unescape(piece.Substring(0, equals))] = Unescape(piece.Substring(equals + 1));
        }
        return result;
    }

    static string Unescape(string text)
    {
        return Uri.UnescapeDataString(text.Replace('+', ' '));
    }
}
