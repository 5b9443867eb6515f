using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using OrvelEngine;

// How the plug-in's login view is shown; the values pass through to the plug-in unchanged.
public enum FacebookSessionLoginBehavior
{
    WithFallbackToWebView = 0,
    WithNoFallbackToWebView = 1,
    ForcingWebView = 2,
    UseSystemAccountIfPresent = 3,
}

// Who sees what the game publishes.
public enum FacebookSessionDefaultAudience
{
    None = 0,
    OnlyMe = 10,
    Friends = 20,
    Everyone = 30,
}

// The social-network plug-in's operations. Off the iPhone player each does nothing and answers
// false, null or an empty list; on it, it calls its native entry point. Answers come back as
// messages to FacebookManager. The graph client's access token follows the session: set when the
// session opens and by init, emptied by logout (also off the device).
public class FacebookBinding
{
    [DllImport("__Internal")] static extern void _facebookInit();
    [DllImport("__Internal")] static extern IntPtr _facebookGetAppLaunchUrl();
    [DllImport("__Internal")] static extern void _facebookSetSessionLoginBehavior(int behavior);
    [DllImport("__Internal")] static extern void _facebookEnableFrictionlessRequests();
    [DllImport("__Internal")] static extern void _facebookRenewCredentialsForAllFacebookAccounts();
    [DllImport("__Internal")] static extern byte _facebookIsLoggedIn();
    [DllImport("__Internal")] static extern IntPtr _facebookGetFacebookAccessToken();
    [DllImport("__Internal")] static extern IntPtr _facebookGetSessionPermissions();
    [DllImport("__Internal")] static extern void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string permissions, string urlSchemeSuffix);
    [DllImport("__Internal")] static extern void _facebookLoginWithRequestedPermissions(string permissions, string urlSchemeSuffix);
    [DllImport("__Internal")] static extern void _facebookReauthorizeWithReadPermissions(string permissions);
    [DllImport("__Internal")] static extern void _facebookReauthorizeWithPublishPermissions(string permissions, int defaultAudience);
    [DllImport("__Internal")] static extern void _facebookLogout();
    [DllImport("__Internal")] static extern void _facebookShowDialog(string dialogKind, string parametersJson);
    [DllImport("__Internal")] static extern void _facebookGraphRequest(string graphPath, string httpMethod, string parametersJson);
    [DllImport("__Internal")] static extern byte _facebookCanUserUseFacebookComposer();
    [DllImport("__Internal")] static extern void _facebookShowFacebookComposer(string message, string imagePath, string link);
    [DllImport("__Internal")] static extern void _facebookShowFacebookShareDialog(string parametersJson);

    public const string PublishStreamPermission = "publish_stream";
    public const string PublishActionsPermission = "publish_actions";

    static FacebookBinding()
    {
        FacebookManager.preSessionOpenedEvent += () => FacebookGraphClient.instance.accessToken = getFacebookAccessToken();
    }

    static bool OnDevice { get { return PluginPlatform.isIPhonePlayer; } }

    // The permissions as one text joined with ","; none (or no array) is the empty text.
    static string Join(string[] permissions)
    {
        return permissions == null ? "" : string.Join(",", permissions);
    }

    public static void init()
    {
        if (OnDevice)
            _facebookInit();
        FacebookGraphClient.instance.accessToken = getFacebookAccessToken();
    }

    public static string getAppLaunchUrl()
    {
        return OnDevice ? PluginNative.TakeText(_facebookGetAppLaunchUrl()) : null;
    }

    public static void setSessionLoginBehavior(FacebookSessionLoginBehavior behavior)
    {
        if (OnDevice)
            _facebookSetSessionLoginBehavior((int)behavior);
    }

    public static void enableFrictionlessRequests()
    {
        if (OnDevice)
            _facebookEnableFrictionlessRequests();
    }

    public static void renewCredentialsForAllFacebookAccounts()
    {
        if (OnDevice)
            _facebookRenewCredentialsForAllFacebookAccounts();
    }

    public static bool isLoggedIn()
    {
        return OnDevice && PluginNative.IsSet(_facebookIsLoggedIn());
    }

    public static string getFacebookAccessToken()
    {
        return OnDevice ? PluginNative.TakeText(_facebookGetFacebookAccessToken()) : null;
    }

    // The session's permissions; a text that is no list gives null after the decoder's log line.
    public static List<object> getSessionPermissions()
    {
        if (!OnDevice)
            return new List<object>();
        return RestKitJson.decodeToList(PluginNative.TakeText(_facebookGetSessionPermissions()));
    }

    public static void loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string[] permissions)
    {
        loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(permissions, null);
    }

    public static void loginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(string[] permissions, string urlSchemeSuffix)
    {
        if (OnDevice)
            _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(Join(permissions), urlSchemeSuffix);
    }

    public static void login()
    {
        loginWithRequestedPermissions(new string[0]);
    }

    public static void loginWithRequestedPermissions(string[] permissions)
    {
        loginWithRequestedPermissions(permissions, null);
    }

    public static void loginWithRequestedPermissions(string[] permissions, string urlSchemeSuffix)
    {
        if (OnDevice)
            _facebookLoginWithRequestedPermissions(Join(permissions), urlSchemeSuffix);
    }

    public static void reauthorizeWithReadPermissions(string[] permissions)
    {
        if (OnDevice)
            _facebookReauthorizeWithReadPermissions(Join(permissions));
    }

    public static void reauthorizeWithPublishPermissions(string[] permissions, FacebookSessionDefaultAudience defaultAudience)
    {
        if (OnDevice)
            _facebookReauthorizeWithPublishPermissions(Join(permissions), (int)defaultAudience);
    }

    public static void logout()
    {
        if (OnDevice)
            _facebookLogout();
        FacebookGraphClient.instance.accessToken = "";
    }

    // Shown at once with a session, else after the login.
    public static void showDialog(string dialogType, Dictionary<string, string> options)
    {
        if (!OnDevice)
            return;
        string json = RestKitJson.encode(options);
        if (isLoggedIn())
            _facebookShowDialog(dialogType, json);
        else
            runAfterLogin(false, () => _facebookShowDialog(dialogType, json));
    }

    // Sent at once with a session, else after the login and, where the session lacks it, the
    // publish permission.
    public static void graphRequest(string graphPath, string httpMethod, Dictionary<string, object> parameters)
    {
        if (!OnDevice)
            return;
        string json = RestKitJson.encode(parameters);
        if (isLoggedIn())
            _facebookGraphRequest(graphPath, httpMethod, json);
        else
            runAfterLogin(true, () => _facebookGraphRequest(graphPath, httpMethod, json));
    }

    public static bool canUserUseFacebookComposer()
    {
        return OnDevice && PluginNative.IsSet(_facebookCanUserUseFacebookComposer());
    }

    public static void showFacebookComposer(string message)
    {
        showFacebookComposer(message, null, null);
    }

    public static void showFacebookComposer(string message, string imagePath, string link)
    {
        if (OnDevice)
            _facebookShowFacebookComposer(message, imagePath, link);
    }

    public static void showFacebookShareDialog(Dictionary<string, object> parameters)
    {
        if (OnDevice)
            _facebookShowFacebookShareDialog(RestKitJson.encode(parameters));
    }

    // Logs in and runs the action once the session is open (and holds the publish permission
    // when asked for); a failed login or reauthorization drops it. The graph client reaches
    // this by name.
    static void runAfterLogin(bool needsPublishPermission, Action action)
    {
        new FacebookSessionWaiter(action, needsPublishPermission).start();
    }
}

// One pending login: the action to run once the session is open.
public sealed class FacebookSessionWaiter
{
    static FacebookSessionWaiter s_Newest;

    Action m_Action;
    readonly bool m_NeedsPublishPermission;

    public FacebookSessionWaiter(Action action, bool needsPublishPermission)
    {
        m_Action = action;
        m_NeedsPublishPermission = needsPublishPermission;
    }

    public static FacebookSessionWaiter newest
    {
        get { return s_Newest; }
    }

    public void start()
    {
        s_Newest = this;
        FacebookManager.sessionOpenedEvent += OnSessionOpened;
        FacebookManager.loginFailedEvent += OnFailed;
        if (m_NeedsPublishPermission)
        {
            FacebookManager.reauthorizationSucceededEvent += OnReauthorized;
            FacebookManager.reauthorizationFailedEvent += OnFailed;
        }
        FacebookBinding.login();
    }

    void OnSessionOpened()
    {
        if (m_NeedsPublishPermission)
        {
            List<object> permissions = FacebookBinding.getSessionPermissions();
            if (permissions == null || !permissions.Contains(FacebookBinding.PublishStreamPermission))
            {
                FacebookBinding.reauthorizeWithPublishPermissions(
                    new[] { FacebookBinding.PublishActionsPermission, FacebookBinding.PublishStreamPermission },
                    FacebookSessionDefaultAudience.Everyone);
                return;
            }
        }
        Run();
    }

    void OnReauthorized()
    {
        Run();
    }

    void OnFailed(string error)
    {
        Finish();
    }

    void Run()
    {
        Action action = m_Action;
        Finish();
        if (action != null)
            action();
    }

    void Finish()
    {
        if (m_Action != null)
        {
            FacebookManager.sessionOpenedEvent -= OnSessionOpened;
            FacebookManager.loginFailedEvent -= OnFailed;
            if (m_NeedsPublishPermission)
            {
                FacebookManager.reauthorizationSucceededEvent -= OnReauthorized;
                FacebookManager.reauthorizationFailedEvent -= OnFailed;
            }
            m_Action = null;
        }
        if (s_Newest == this)
            s_Newest = null;
    }
}
