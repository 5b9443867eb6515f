using System;
using System.Collections.Generic;
using OrvelEngine;

// Receives the social-network plug-in's messages (sent to the object "FacebookManager") and
// raises one static event per message through RestKitEvents.fire. Made by the REST kit on first
// use of the class. Opening a session also hands its token to the graph client. Request results
// are decoded only when their event has listeners; a text that does not decode arrives as null.
public class FacebookManager : RestKitManagerBase
{
    static FacebookManager()
    {
        RestKitManagerBase.initialize(typeof(FacebookManager));
    }

    public static event Action sessionOpenedEvent;
    public static event Action preSessionOpenedEvent;
    public static event Action<string> loginFailedEvent;
    public static event Action<string> dialogCompletedWithUrlEvent;
    public static event Action<string> dialogFailedEvent;
    public static event Action<object> graphRequestCompletedEvent;
    public static event Action<string> graphRequestFailedEvent;
    public static event Action<object> restRequestCompletedEvent;
    public static event Action<string> restRequestFailedEvent;
    public static event Action<bool> facebookComposerCompletedEvent;
    public static event Action reauthorizationSucceededEvent;
    public static event Action<string> reauthorizationFailedEvent;
    public static event Action<string> shareDialogFailedEvent;
    public static event Action<IDictionary<string, object>> shareDialogSucceededEvent;

    public void sessionOpened(string accessToken)
    {
        RestKitEvents.fire(preSessionOpenedEvent);
        FacebookGraphClient.instance.accessToken = accessToken;
        RestKitEvents.fire(sessionOpenedEvent);
    }

    public void loginFailed(string error) { RestKitEvents.fire(loginFailedEvent, error); }
    public void dialogCompletedWithUrl(string url) { RestKitEvents.fire(dialogCompletedWithUrlEvent, url); }
    public void dialogFailedWithError(string error) { RestKitEvents.fire(dialogFailedEvent, error); }

    public void graphRequestCompleted(string json)
    {
        if (graphRequestCompletedEvent != null)
            RestKitEvents.fire(graphRequestCompletedEvent, RestKitJson.decode(json));
    }

    public void graphRequestFailed(string error) { RestKitEvents.fire(graphRequestFailedEvent, error); }

    public void restRequestCompleted(string json)
    {
        if (restRequestCompletedEvent != null)
            RestKitEvents.fire(restRequestCompletedEvent, RestKitJson.decode(json));
    }

    public void restRequestFailed(string error) { RestKitEvents.fire(restRequestFailedEvent, error); }
    public void facebookComposerCompleted(string sent) { RestKitEvents.fire(facebookComposerCompletedEvent, sent == "1"); }
    public void reauthorizationSucceeded(string ignored) { RestKitEvents.fire(reauthorizationSucceededEvent); }
    public void reauthorizationFailed(string error) { RestKitEvents.fire(reauthorizationFailedEvent, error); }
    public void shareDialogFailed(string error) { RestKitEvents.fire(shareDialogFailedEvent, error); }

    public void shareDialogSucceeded(string json)
    {
        RestKitEvents.fire(shareDialogSucceededEvent, RestKitJson.decodeToDictionary(json));
    }
}
