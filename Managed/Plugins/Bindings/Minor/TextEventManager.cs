using System;

// A REST-kit managed callback manager of seven text events, made on first use of the class. No
// native plug-in of this player sends to it.
public class TextEventManager : RestKitManagerBase
{
    static TextEventManager()
    {
        RestKitManagerBase.initialize(typeof(TextEventManager));
    }

    public static event Action<string> openedEvent;
    public static event Action<string> closedEvent;
    public static event Action<string> selectedEvent;
    public static event Action<string> submittedEvent;
    public static event Action<string> cancelledEvent;
    public static event Action<string> failedEvent;
    public static event Action<string> completedEvent;

    public void opened(string text) { RestKitEvents.fire(openedEvent, text); }
    public void closed(string text) { RestKitEvents.fire(closedEvent, text); }
    public void selected(string text) { RestKitEvents.fire(selectedEvent, text); }
    public void submitted(string text) { RestKitEvents.fire(submittedEvent, text); }
    public void cancelled(string text) { RestKitEvents.fire(cancelledEvent, text); }
    public void failed(string text) { RestKitEvents.fire(failedEvent, text); }
    public void completed(string text) { RestKitEvents.fire(completedEvent, text); }
}

// A REST-kit manager that adds nothing; nothing makes one.
public class PlainRestKitManager : RestKitManagerBase
{
}

// Operations nothing in this player calls; their bodies are empty here.
public static class PluginUtilities
{
    public static void Prepare() { }
    public static void SetTag(string tag) { }
    public static void SetLevel(int level) { }
    public static void SetEnabled(bool enabled) { }
}
