using System;
using OrvelEngine;

// Calls into the game's own native plug-in, which this platform does not have: only the
// platform test and the log do anything here.
public static class NativeBridge
{
    public const string LogPrefix = "[NativeBridge] ";
    public const int AndroidPlatform = 11;

    // The engine's platform code; tests choose it.
    public static Func<int> platform = () => Application.platform;

    public static bool IsAlternateStoreBuild()
    {
        return platform() == AndroidPlatform && (BuildInfo.storeKind == 7 || BuildInfo.storeKind == 14);
    }

    public static void Log(string text)
    {
        Debug.Log(LogPrefix + text);
    }
}

// Receives the native plug-in's results, sent as messages to this object's game object, and
// raises one static event per message with its text. One receiver lives for the run: a later one
// removes its own object. It also forwards a stored message to another named object.
public class NativeCallbackReceiver : MonoBehaviour
{
    public const string ObjectName = "NativeCallbackReceiver";
    public const string ForwardPrefix = "Forwarding to ";
    public const string NotFoundPrefix = "No object named ";
    public const string NotFoundSuffix = " to forward to";
    public const char Separator = '.';

    static NativeCallbackReceiver instance;

    public static event Action<string> EventA;
    public static event Action<string> EventB;
    public static event Action<string> EventC;
    public static event Action<string> EventD;
    public static event Action<string> EventE;
    public static event Action<string> EventF;
    public static event Action<string> EventG;

    public string forwardObjectName;
    public string forwardMethodName;

    public static NativeCallbackReceiver Instance { get { return instance; } }

    void Awake()
    {
        if (instance != null)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
        DontDestroyOnLoad(gameObject);
    }

    static void Raise(Action<string> handlers, string text)
    {
        if (handlers != null)
            handlers(text);
    }

    public void OnMessageA(string text) { Raise(EventA, text); }
    public void OnMessageB(string text) { Raise(EventB, text); }
    public void OnMessageC(string text) { Raise(EventC, text); }
    public void OnMessageD(string text) { Raise(EventD, text); }
    public void OnMessageE(string text) { Raise(EventE, text); }
    public void OnMessageF(string text) { Raise(EventF, text); }
    public void OnMessageG(string text) { Raise(EventG, text); }

    public void SetForward(string objectName, string methodName)
    {
        forwardObjectName = objectName;
        forwardMethodName = methodName;
    }

    public void Forward()
    {
        GameObject target = string.IsNullOrEmpty(forwardObjectName) ? null : GameObject.Find(forwardObjectName);
        if (target == null)
        {
            NativeBridge.Log(NotFoundPrefix + forwardObjectName + NotFoundSuffix);
            return;
        }
        NativeBridge.Log(ForwardPrefix + forwardObjectName + Separator + forwardMethodName);
        target.SendMessage(forwardMethodName);
    }
}
