using System.Globalization;
using OrvelEngine;

// Prints what the device hands the scripts: the screens connected at the start, the accelerometer
// reading whenever it changes and each finger that lands (with the real time of the frame that
// read it), and the player's pause and resume with the frame they came in. The desktop window's
// runs read it.
public class DeviceProbe : MonoBehaviour
{
    Vector3 last;

    void Start()
    {
        Debug.Log("device displays " + Display.displays.Length);
    }

    void Update()
    {
        for (int i = 0; i < Input.touchCount; ++i)
            if (Input.GetTouch(i).phase == TouchStage.Began)
                Debug.Log("device touch began at " + Format(Time.realtimeSinceStartup));
        Vector3 reading = Input.acceleration;
        if (reading == last)
            return;
        last = reading;
        Debug.Log("device tilt " + Format(reading.x) + " " + Format(reading.y) + " " + Format(reading.z) + " at " +
            Format(Time.realtimeSinceStartup));
    }

    void OnApplicationPause(bool paused)
    {
        Debug.Log("device paused " + (paused ? "yes" : "no") + " at frame " + Time.frameCount);
    }

    static string Format(float value)
    {
        return value.ToString("F3", CultureInfo.InvariantCulture);
    }
}
