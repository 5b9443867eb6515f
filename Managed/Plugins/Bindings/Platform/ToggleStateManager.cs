using System;
using OrvelEngine;

// A self-standing callback manager that keeps one flag. Placed in a scene by the game's content;
// its Awake names the object after the class (it stays with its scene). No native plug-in of this
// player sends to it; the orientation follower listens to its flag event.
public class ToggleStateManager : MonoBehaviour
{
    // The text of the flag message that sets the flag.
    public const string OnText = "1";

    public static bool state;

    public static event Action<bool> flagChangedEvent;
    public static event Action<string> textReceivedEvent;
    public static event Action notifiedEvent;

    void Awake()
    {
        gameObject.name = GetType().ToString();
    }

    public void setFlag(string text)
    {
        state = text == OnText;
        if (flagChangedEvent != null)
            flagChangedEvent(state);
    }

    public void receiveText(string text)
    {
        if (textReceivedEvent != null)
            textReceivedEvent(text);
    }

    public void notify(string ignored)
    {
        if (notifiedEvent != null)
            notifiedEvent();
    }
}
