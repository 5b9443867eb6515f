using System.Collections.Generic;

// One analytics event waiting in the reporter's queue. It owns a copy of its parameters, so a
// reporter may clear and reuse its map as soon as the event is queued.
public class TrackedEvent
{
    public string eventName;
    public Dictionary<string, string> eventParameters;

    public TrackedEvent(string name)
    {
        eventName = name;
    }

    public TrackedEvent(string name, Dictionary<string, string> parameters)
    {
        eventName = name;
        if (parameters != null)
            eventParameters = new Dictionary<string, string>(parameters);
    }

    // Hands the event to the analytics binding (never as a timed event), then forgets it.
    public void Send()
    {
        if (eventName == null)
            return;
        if (eventParameters != null)
            FlurryBinding.logEventWithParameters(eventName, eventParameters, false);
        else
            FlurryBinding.logEvent(eventName, false);
        eventName = null;
        if (eventParameters != null)
            eventParameters.Clear();
        eventParameters = null;
    }

    public override string ToString()
    {
        int count = eventParameters != null ? eventParameters.Count : 0;
        return "Event " + eventName + " with parameters: " + count;
    }
}
