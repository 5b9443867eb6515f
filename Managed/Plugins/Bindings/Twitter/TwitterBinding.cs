using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using OrvelEngine;

// The micro-blogging plug-in's operations; off the iPhone player each does nothing and answers
// false or null. Answers come back as messages to TwitterManager.
public class TwitterBinding
{
    [DllImport("__Internal")] static extern void _twitterInit(string consumerKey, string consumerSecret);
    [DllImport("__Internal")] static extern byte _twitterIsLoggedIn();
    [DllImport("__Internal")] static extern IntPtr _twitterLoggedInUsername();
    [DllImport("__Internal")] static extern void _twitterShowOauthLoginDialog();
    [DllImport("__Internal")] static extern void _twitterLogout();
    [DllImport("__Internal")] static extern void _twitterPostStatusUpdateWithImage(string status, string imagePath);
    [DllImport("__Internal")] static extern void _twitterPerformRequest(string methodType, string path, string parameters);
    [DllImport("__Internal")] static extern byte _twitterIsTweetSheetSupported();
    [DllImport("__Internal")] static extern byte _twitterCanUserTweet();
    [DllImport("__Internal")] static extern void _twitterShowTweetComposer(string status, string imagePath, string link);

    static bool OnDevice { get { return PluginPlatform.isIPhonePlayer; } }

    public static void init(string consumerKey, string consumerSecret)
    {
        if (OnDevice)
            _twitterInit(consumerKey, consumerSecret);
    }

    public static bool isLoggedIn()
    {
        return OnDevice && PluginNative.IsSet(_twitterIsLoggedIn());
    }

    public static string loggedInUsername()
    {
        return OnDevice ? PluginNative.TakeText(_twitterLoggedInUsername()) : null;
    }

    public static void showOauthLoginDialog()
    {
        if (OnDevice)
            _twitterShowOauthLoginDialog();
    }

    public static void logout()
    {
        if (OnDevice)
            _twitterLogout();
    }

    public static void postStatusUpdate(string status)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters["status"] = status;
        performRequest("POST", "1.1/statuses/update.json", parameters);
    }

    public static void postStatusUpdateWithImage(string status, string pathToImage)
    {
        if (OnDevice)
            _twitterPostStatusUpdateWithImage(status, pathToImage);
    }

    public static void getHomeTimeline()
    {
        performRequest("GET", "1.1/statuses/home_timeline.json", null);
    }

    // The parameters cross as JSON text; none cross as null (not the text "null").
    public static void performRequest(string methodType, string path, Dictionary<string, string> parameters)
    {
        if (OnDevice)
            _twitterPerformRequest(methodType, path, parameters != null ? RestKitJson.encode(parameters) : null);
    }

    public static bool isTweetSheetSupported()
    {
        return OnDevice && PluginNative.IsSet(_twitterIsTweetSheetSupported());
    }

    public static bool canUserTweet()
    {
        return OnDevice && PluginNative.IsSet(_twitterCanUserTweet());
    }

    public static void showTweetComposer(string status)
    {
        showTweetComposer(status, null, null);
    }

    public static void showTweetComposer(string status, string pathToImage)
    {
        showTweetComposer(status, pathToImage, null);
    }

    public static void showTweetComposer(string status, string pathToImage, string link)
    {
        if (OnDevice)
            _twitterShowTweetComposer(status, pathToImage, link);
    }
}

// Receives the micro-blogging plug-in's messages (sent to "TwitterManager"). Unlike the kit's
// managers it calls its listeners directly: one whose target was destroyed is called all the
// same, and one that throws stops those after it.
public class TwitterManager : MonoBehaviour
{
    static TwitterManager()
    {
        RestKitManagerBase.initialize(typeof(TwitterManager));
    }

    public static event Action<string> loginSucceededEvent;
    public static event Action<string> loginFailedEvent;
    public static event Action<object> requestSucceededEvent;
    public static event Action<string> requestFailedEvent;
    public static event Action<bool> tweetSheetCompletedEvent;

    public void loginSucceeded(string username) { if (loginSucceededEvent != null) loginSucceededEvent(username); }
    public void loginFailed(string error) { if (loginFailedEvent != null) loginFailedEvent(error); }

    public void requestSucceeded(string response)
    {
        if (requestSucceededEvent != null)
            requestSucceededEvent(RestKitJson.decode(response));
    }

    public void requestFailed(string error) { if (requestFailedEvent != null) requestFailedEvent(error); }
    public void tweetSheetCompleted(string sent) { if (tweetSheetCompletedEvent != null) tweetSheetCompletedEvent(sent == "1"); }
}

// The system share sheet's operation.
public class SharingBinding
{
    [DllImport("__Internal")] static extern void _sharingShareItems(string items, string excludedActivityTypes);

    public static void shareItems(string[] items)
    {
        shareItems(items, null);
    }

    // The lists cross as JSON texts; no excluded list crosses as null.
    public static void shareItems(string[] items, string[] excludedActivityTypes)
    {
        if (PluginPlatform.isIPhonePlayer)
            _sharingShareItems(RestKitJson.encode(items), excludedActivityTypes != null ? RestKitJson.encode(excludedActivityTypes) : null);
    }
}

// Receives the share sheet's messages (sent to "SharingManager").
public class SharingManager : RestKitManagerBase
{
    static SharingManager()
    {
        RestKitManagerBase.initialize(typeof(SharingManager));
    }

    public static event Action<string> sharingFinishedWithActivityTypeEvent;
    public static event Action sharingCancelledEvent;

    public void sharingFinishedWithActivityType(string activityType) { RestKitEvents.fire(sharingFinishedWithActivityTypeEvent, activityType); }
    public void sharingCancelled(string ignored) { RestKitEvents.fire(sharingCancelledEvent); }
}
