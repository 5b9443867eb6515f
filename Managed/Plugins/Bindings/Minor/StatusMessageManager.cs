using System;
using System.Globalization;
using OrvelEngine;

// A self-standing callback manager whose messages are "<decimal code>:<message>". Placed in a
// scene by the game's content; its Awake names the object after the class and keeps it. No
// native plug-in of this player sends to it. A code that is not a number raises no event and is
// logged (the message must not end the frame's later ones).
public class StatusMessageManager : MonoBehaviour
{
    public static event Action<string, bool> statusReceivedEvent;
    public static event Action<string, bool> requestFinishedEvent;
    public static event Action<string, bool> operationCompletedEvent;

    void Awake()
    {
        gameObject.name = GetType().ToString();
        DontDestroyOnLoad(gameObject);
    }

    static bool ParseCode(string part, out int code)
    {
        if (int.TryParse(part, NumberStyles.Integer, CultureInfo.InvariantCulture, out code))
            return true;
        Debug.LogError("StatusMessageManager: the status code \"" + part + "\" is not a number");
        return false;
    }

    // The flag is whether the code is positive; the message is everything after the first ":".
    public void statusReceived(string text)
    {
        string[] parts = (text ?? "").Split(':');
        int code = 0;
        if (parts.Length > 0 && !ParseCode(parts[0], out code))
            return;
        string message = parts.Length > 1 ? string.Join(":", parts, 1, parts.Length - 1) : null;
        if (statusReceivedEvent != null)
            statusReceivedEvent(message, code > 0);
    }

    // The flag is whether the code is 0 or 3; the message is the second part alone.
    public void requestFinished(string text)
    {
        string[] parts = (text ?? "").Split(':');
        int code = 1;
        if (parts.Length > 0 && !ParseCode(parts[0], out code))
            return;
        string message = parts.Length > 1 ? parts[1] : null;
        if (requestFinishedEvent != null)
            requestFinishedEvent(message, code == 0 || code == 3);
    }

    // As statusReceived, with empty parts dropped and the empty text for no message.
    public void operationCompleted(string text)
    {
        string[] parts = (text ?? "").Split(new[] { ':' }, StringSplitOptions.RemoveEmptyEntries);
        int code = 0;
        if (parts.Length > 0 && !ParseCode(parts[0], out code))
            return;
        string message = parts.Length > 1 ? string.Join(":", parts, 1, parts.Length - 1) : "";
        if (operationCompletedEvent != null)
            operationCompletedEvent(message, code > 0);
    }
}
