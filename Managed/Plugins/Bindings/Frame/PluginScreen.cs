using System;
using OrvelEngine;

// The screen and device facts the plug-in layer's components follow (the banner, the orientation
// follower), read through one place so that a host without the phone's shell (the script tests)
// can script the device: its orientation, the screen's width and orientation, the generation.
// By default every member reads or sets the engine's own value; Restore puts those back.
public static class PluginScreen
{
    public static Func<int> width;
    public static Func<ScreenOrientation> getOrientation;
    public static Action<ScreenOrientation> setOrientation;
    public static Func<DeviceOrientation> deviceOrientation;
    public static Func<DeviceGeneration> generation;

    static PluginScreen()
    {
        Restore();
    }

    public static void Restore()
    {
        width = () => Screen.width;
        getOrientation = () => Screen.orientation;
        setOrientation = orientation => Screen.orientation = orientation;
        deviceOrientation = () => Input.deviceOrientation;
        generation = () => iPhone.generation;
    }
}
