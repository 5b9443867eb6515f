using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Text;
using OrvelEngine;

// Where the graph client talks to: the graph service's base address (ending with a slash) and
// the profile-picture address (one place, {0}, for the user identifier). Read once, on first
// use, from the "facebook" section of the services-settings file in the data folder:
//
//   { "facebook": { "graphBase": "https://...", "pictureAddress": "https://.../{0}/picture" } }
//
// Missing entries keep the service's own secure addresses. Tests set the values directly.
public static class FacebookGraphSettings
{
    public const string Section = "facebook";
    public const string DefaultGraphBase = "https://graph.facebook.com/";
    public const string DefaultPictureAddress = "https://graph.facebook.com/{0}/picture?width=200";

    static bool s_Loaded;
    static string s_GraphBase = DefaultGraphBase;
    static string s_PictureAddress = DefaultPictureAddress;

    public static string graphBase
    {
        get { Load(); return s_GraphBase; }
        set { s_Loaded = true; s_GraphBase = string.IsNullOrEmpty(value) ? DefaultGraphBase : value; }
    }

    public static string pictureAddress
    {
        get { Load(); return s_PictureAddress; }
        set { s_Loaded = true; s_PictureAddress = string.IsNullOrEmpty(value) ? DefaultPictureAddress : value; }
    }

    // The next use reads the file again.
    public static void Reload()
    {
        s_Loaded = false;
        s_GraphBase = DefaultGraphBase;
        s_PictureAddress = DefaultPictureAddress;
    }

    static void Load()
    {
        if (s_Loaded)
            return;
        s_Loaded = true;
        IDictionary<string, object> values = ServicesSettingsFile.ReadSection(Section, "graph settings");
        string graphBase = ServicesSettingsFile.Text(values, "graphBase");
        if (graphBase.Length > 0)
            s_GraphBase = graphBase;
        string pictureAddress = ServicesSettingsFile.Text(values, "pictureAddress");
        if (pictureAddress.Contains("{0}"))
            s_PictureAddress = pictureAddress;
    }
}

// One request of a batch: its method and relative address, and its parameters, which travel as
// the request's form-encoded body.
public sealed class FacebookGraphBatchItem
{
    readonly Dictionary<string, object> m_Parameters = new Dictionary<string, object>();
    readonly Dictionary<string, object> m_Request = new Dictionary<string, object>();

    public FacebookGraphBatchItem(string path, HttpVerb method)
    {
        m_Request["method"] = method.ToString().ToUpperInvariant();
        m_Request["relative_url"] = path;
    }

    public void addParameter(string key, object value)
    {
        m_Parameters[key] = value;
    }

    public Dictionary<string, object> toDictionary()
    {
        if (m_Parameters.Count == 0)
            return m_Request;
        StringBuilder body = new StringBuilder();
        foreach (KeyValuePair<string, object> pair in m_Parameters)
            body.AppendFormat("{0}={1}&", WWW.EscapeURL(pair.Key),
                WWW.EscapeURL(Convert.ToString(pair.Value, CultureInfo.InvariantCulture) ?? ""));
        body.Length -= 1;
        Dictionary<string, object> request = new Dictionary<string, object>(m_Request);
        request["body"] = body.ToString();
        return request;
    }
}

// The graph service's client: every request carries the session's access token (unless the
// caller gave one), and a request made with no session waits for the binding's login. The token
// requests send the application secret in a POST body, never in an address.
public class FacebookGraphClient : RestKitClient
{
    static FacebookGraphClient s_Instance;

    public string accessToken;
    public string appAccessToken;

    public FacebookGraphClient()
    {
        baseUrl = FacebookGraphSettings.graphBase;
        forceJsonResponse = true;
    }

    public static FacebookGraphClient instance
    {
        get
        {
            if (s_Instance == null)
                s_Instance = new FacebookGraphClient();
            return s_Instance;
        }
    }

    // Whether the address of the path lies on the base address's host and port: only there does
    // the user token go.
    bool OnBaseHost(string path)
    {
        Uri service, target;
        if (!Uri.TryCreate(baseUrl ?? "", UriKind.Absolute, out service) || !Uri.TryCreate((baseUrl ?? "") + path, UriKind.Absolute, out target))
            return false;
        return string.Equals(service.Host, target.Host, StringComparison.OrdinalIgnoreCase) && service.Port == target.Port
            && service.Scheme == target.Scheme;
    }

    public override IEnumerator send(string path, HttpVerb verb, Dictionary<string, object> parameters,
        Action<string, object> completion)
    {
        Dictionary<string, object> sent = parameters != null ? new Dictionary<string, object>(parameters) : new Dictionary<string, object>();
        if (!sent.ContainsKey("access_token") && accessToken != null && OnBaseHost(path ?? ""))
            sent["access_token"] = accessToken;
        return base.send(path, verb, sent, completion);
    }

    static Type BindingType()
    {
        return typeof(FacebookGraphClient).Module.GetType("FacebookBinding");
    }

    public bool isSessionValid()
    {
        try
        {
            Type binding = BindingType();
            if (binding == null)
                return false;
            MethodInfo isLoggedIn = binding.GetMethod("isLoggedIn", BindingFlags.Public | BindingFlags.Static, null, Type.EmptyTypes, null);
            return isLoggedIn != null && (bool)isLoggedIn.Invoke(null, null);
        }
        catch (Exception)
        {
            return false;
        }
    }

    public void graphRequest(string path, Action<string, object> completion)
    {
        graphRequest(path, HttpVerb.GET, null, completion);
    }

    public void graphRequest(string path, HttpVerb verb, Action<string, object> completion)
    {
        graphRequest(path, verb, null, completion);
    }

    public void graphRequest(string path, HttpVerb verb, Dictionary<string, object> parameters, Action<string, object> completion)
    {
        if (isSessionValid())
        {
            surrogate.StartCoroutine(send(path, verb, parameters, completion));
            return;
        }
        Type binding = BindingType();
        if (binding == null)
            return;
        MethodInfo runAfterLogin = binding.GetMethod("runAfterLogin", BindingFlags.NonPublic | BindingFlags.Static);
        if (runAfterLogin == null)
            return;
        Action request = () => surrogate.StartCoroutine(send(path, verb, parameters, completion));
        runAfterLogin.Invoke(null, new object[] { verb == HttpVerb.POST, request });
    }

    public void batchRequest(List<FacebookGraphBatchItem> items, Action<string, object> completion)
    {
        List<object> requests = new List<object>();
        foreach (FacebookGraphBatchItem item in items)
            requests.Add(item.toDictionary());
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        parameters["batch"] = RestKitJson.encode(requests);
        post("", parameters, completion);
    }

    // Escaped as one path segment: no identifier from an answer adds segments, a query or a
    // fragment to the address.
    static string PathSegment(string text)
    {
        return Uri.EscapeDataString(text ?? "").Replace(".", "%2E");
    }

    public void fetchProfileImage(string userId, Action<Texture2D> completion)
    {
        string address = string.Format(FacebookGraphSettings.pictureAddress, PathSegment(userId));
        surrogate.StartCoroutine(FetchImage(address, completion));
    }

    static IEnumerator FetchImage(string address, Action<Texture2D> completion)
    {
        using (WWW download = new WWW(address))
        {
            yield return download;
            if (!string.IsNullOrEmpty(download.error))
            {
                Debug.Log("The profile image could not be loaded: " + download.error);
                if (completion != null)
                    completion(null);
            }
            else if (completion != null)
                completion(download.texture);
        }
    }

    static Dictionary<string, object> Parameters(params string[] pairs)
    {
        Dictionary<string, object> parameters = new Dictionary<string, object>();
        for (int i = 0; i + 1 < pairs.Length; i += 2)
            parameters[pairs[i]] = pairs[i + 1];
        return parameters;
    }

    public void postMessage(string message, Action<string, object> completion)
    {
        graphRequest("me/feed", HttpVerb.POST, Parameters("message", message), completion);
    }

    public void postMessageWithLink(string message, string link, string linkName, Action<string, object> completion)
    {
        graphRequest("me/feed", HttpVerb.POST, Parameters("message", message, "link", link, "name", linkName), completion);
    }

    public void postMessageWithLinkAndImage(string message, string link, string linkName, string image, string caption,
        Action<string, object> completion)
    {
        graphRequest("me/feed", HttpVerb.POST,
            Parameters("message", message, "link", link, "name", linkName, "picture", image, "caption", caption), completion);
    }

    public void postImage(byte[] image, string message, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = Parameters("message", message);
        parameters["picture"] = image;
        graphRequest("me/photos", HttpVerb.POST, parameters, completion);
    }

    public void postImageToAlbum(byte[] image, string caption, string albumPath, Action<string, object> completion)
    {
        Dictionary<string, object> parameters = Parameters("message", caption);
        parameters["picture"] = image;
        graphRequest(albumPath, HttpVerb.POST, parameters, completion);
    }

    public void getFriends(Action<string, object> completion)
    {
        graphRequest("me/friends", HttpVerb.GET, completion);
    }

    public void postScore(int score, Action<bool> completion)
    {
        Dictionary<string, object> parameters = Parameters("score", score.ToString(CultureInfo.InvariantCulture));
        post("me/scores", parameters, (error, result) =>
        {
            if (completion != null)
                completion(error == null && result is string && (string)result == "true");
        });
    }

    public void getScores(string userId, Action<string, object> completion)
    {
        graphRequest(PathSegment(userId) + "/scores", HttpVerb.GET, completion);
    }

    public const string AccessTokenPrefix = "access_token=";

    // A new user token of longer life, from the current one; the completion gets its expiry time
    // (the zero date-time when the answer holds no readable expiry or no token at all).
    public void extendAccessToken(string applicationId, string applicationSecret, Action<DateTime> completion)
    {
        if (string.IsNullOrEmpty(accessToken))
        {
            Debug.LogError("extendAccessToken needs the user's access token: log in first (the session's token is set when it opens), then ask for a longer one.");
            return;
        }
        Dictionary<string, object> parameters = Parameters("client_id", applicationId, "client_secret", applicationSecret,
            "grant_type", "fb_exchange_token", "fb_exchange_token", accessToken);
        post("oauth/access_token", parameters, (error, result) =>
        {
            string text = result as string;
            DateTime expiry = DateTime.MinValue;
            if (error == null && text != null && text.StartsWith(AccessTokenPrefix, StringComparison.Ordinal))
            {
                Dictionary<string, string> answer = RestKitUrl.parseQueryString(text);
                string token, expires;
                if (answer.TryGetValue("access_token", out token) && token.Length > 0)
                    accessToken = token;
                double seconds;
                if (answer.TryGetValue("expires", out expires)
                    && double.TryParse(expires, NumberStyles.Float, CultureInfo.InvariantCulture, out seconds)
                    && !double.IsNaN(seconds) && !double.IsInfinity(seconds) && seconds >= 0 && seconds < 1e9)
                    expiry = DateTime.Now.AddSeconds(seconds);
                else
                    Debug.LogError("The extended token has no expiry: " + maskSecrets(text));
            }
            else
                Debug.LogError("The token was not extended: " + maskSecrets(error ?? text ?? Describe(result)));
            if (completion != null)
                completion(expiry);
        });
    }

    public void getAppAccessToken(string applicationId, string applicationSecret, Action<string> completion)
    {
        Dictionary<string, object> parameters = Parameters("client_id", applicationId, "client_secret", applicationSecret,
            "grant_type", "client_credentials");
        post("oauth/access_token", parameters, (error, result) =>
        {
            string text = result as string;
            string token = null;
            if (error == null && text != null && text.StartsWith(AccessTokenPrefix, StringComparison.Ordinal))
            {
                token = text.Replace(AccessTokenPrefix, "");
                appAccessToken = token;
            }
            if (completion != null)
                completion(token);
        });
    }

    static string Describe(object result)
    {
        return result == null ? "no answer" : RestKitJson.encode(result);
    }

    // The object survives level loads and holds the client's requests; the component runs them.
    public void useHolderObject(GameObject holder, CoroutineSurrogate host)
    {
        OrvelEngine.Object.DontDestroyOnLoad(holder);
        holderObject = holder;
        surrogate = host;
    }
}
