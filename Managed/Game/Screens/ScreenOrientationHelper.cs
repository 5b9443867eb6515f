using System;
using System.Collections.Generic;
using OrvelEngine;

// Follows the device into the two portrait screen orientations and tells the banner controller
// of every turn; keeps the three handler slots that the screen in front and its dialogs fill,
// each with a save stack (Push on showing, Pop on closing). Static; main thread only.
public static class ScreenOrientationHelper
{
    public const string KeyLogPrefix = "Key down: ";

    static int lastDeviceOrientation;
    public static Action firstHandler;
    public static Action secondHandler;
    public static Action thirdHandler;
    static readonly Stack<Action> firstSaved = new Stack<Action>();
    static readonly Stack<Action> secondSaved = new Stack<Action>();
    static readonly Stack<Action> thirdSaved = new Stack<Action>();

    // Who hears of a device turn: the banner controller.
    public static Action<int> orientationChanged = BannerAds.OnOrientationChanged;

    public static int SavedDepth { get { return firstSaved.Count; } }

    public static void Update()
    {
        int device = (int)PluginScreen.deviceOrientation();
        if (device == lastDeviceOrientation)
            return;
        if (device == 1 || device == 2)
            PluginScreen.setOrientation((ScreenOrientation)device);
        lastDeviceOrientation = device;
        if (orientationChanged != null)
            orientationChanged(device);
    }

    public static int GetOrientation()
    {
        int screen = (int)PluginScreen.getOrientation();
        return screen == 1 || screen == 2 ? screen : 1;
    }

    public static void ResetOrientation()
    {
        lastDeviceOrientation = 0;
    }

    public static void SetHandlers(Action first, Action second, Action third)
    {
        firstHandler = first;
        secondHandler = second;
        thirdHandler = third;
    }

    public static void Push()
    {
        firstSaved.Push(firstHandler);
        secondSaved.Push(secondHandler);
        thirdSaved.Push(thirdHandler);
    }

    // A Pop without a matching Push leaves the slots as they are.
    public static void Pop()
    {
        if (firstSaved.Count == 0)
        {
            Debug.LogWarning("Handler slots popped with nothing saved; they stay as they are");
            return;
        }
        firstHandler = firstSaved.Pop();
        secondHandler = secondSaved.Pop();
        thirdHandler = thirdSaved.Pop();
    }

    public static void ClearHandlers()
    {
        firstHandler = null;
        secondHandler = null;
        thirdHandler = null;
        firstSaved.Clear();
        secondSaved.Clear();
        thirdSaved.Clear();
    }

    public static void FireFirst() { Fire(firstHandler); }
    public static void FireSecond() { Fire(secondHandler); }
    public static void FireThird() { Fire(thirdHandler); }

    static void Fire(Action handler)
    {
        if (handler != null)
            handler();
    }

    public static void LogPressedKeys()
    {
        for (int code = 0; code < 512; ++code)
            if (Input.GetKeyDown((KeyCode)code))
                GameUtil.Log(KeyLogPrefix + (KeyCode)code);
    }
}
