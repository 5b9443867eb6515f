using OrvelEngine;

// Turns the screen to follow the device within the allowed families (landscape, portrait) each
// time the toggle manager's flag event fires, once it has been made persistent. Placed in a scene
// by the game's content; with neither keepAlive nor persistent set it removes its object at start.
public class OrientationFollower : MonoBehaviour
{
    public const string LogText = "OrientationFollower: ";

    public bool firstSwitch = true;
    public bool keepAlive = true;
    public bool persistent = false;
    public bool allowLandscape = true;
    public bool allowPortrait = false;

    void Start()
    {
        PlatformQuery.SetStatusBarHidden(firstSwitch);
        if (persistent)
        {
            DontDestroyOnLoad(this);
            PlatformQuery.SetIdleTimerDisabled(true);
            ToggleStateManager.flagChangedEvent += OnOrientationCheck;
        }
        if (!keepAlive && !persistent)
            Destroy(gameObject);
    }

    void OnDestroy()
    {
        ToggleStateManager.flagChangedEvent -= OnOrientationCheck;
    }

    public void OnOrientationCheck(bool ignored)
    {
        ScreenOrientation screen = PluginScreen.getOrientation();
        DeviceOrientation device = PluginScreen.deviceOrientation();
        if ((int)screen == (int)device)
            return;
        bool landscape = device == DeviceOrientation.LandscapeLeft || device == DeviceOrientation.LandscapeRight;
        bool portrait = device == DeviceOrientation.Portrait || device == DeviceOrientation.PortraitUpsideDown;
        if ((allowLandscape && landscape) || (allowPortrait && portrait))
        {
            PlatformQuery.SetInterfaceOrientation((ScreenOrientation)device);
            PluginScreen.setOrientation((ScreenOrientation)device);
        }
    }

    public static void LogValue(int value)
    {
        Debug.Log(LogText + value);
    }
}
