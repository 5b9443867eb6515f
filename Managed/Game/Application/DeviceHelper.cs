using System.Globalization;
using OrvelEngine;

// Device class and operating-system version.
public static class DeviceHelper
{
    public struct VersionNumber
    {
        public int major;
        public int minor;
        public int patch;
    }

    public const string PhoneModelFamily = "iphone";
    const int IPhonePlayerPlatform = 8;

    public static int? GetDeviceClass()
    {
        return ClassifyDevice((int)iPhone.generation, SystemInfo.deviceModel, Screen.width, Screen.height);
    }

    // Tablet generations 7 and 10 are class 2, 12 is class 3; a phone is 1 with a 640 x 960 screen.
    public static int? ClassifyDevice(int generation, string model, int screenWidth, int screenHeight)
    {
        if (generation == 7 || generation == 10)
            return 2;
        if (generation == 12)
            return 3;
        if (model != null && model.ToLowerInvariant().StartsWith(PhoneModelFamily, System.StringComparison.Ordinal))
            return screenWidth == 640 || screenHeight == 960 ? 1 : 0;
        return null;
    }

    public static VersionNumber GetOSVersion()
    {
        if (Application.platform != IPhonePlayerPlatform)
            return new VersionNumber();
        return ParseOSVersion(SystemInfo.operatingSystem);
    }

    // The last space-separated word, split at dots; parts that do not parse stay 0.
    public static VersionNumber ParseOSVersion(string text)
    {
        VersionNumber v = new VersionNumber();
        if (string.IsNullOrEmpty(text))
            return v;
        string[] words = text.Trim().Split(' ');
        string[] parts = words[words.Length - 1].Split('.');
        int[] values = new int[3];
        for (int i = 0; i < parts.Length && i < 3; ++i)
        {
            int value;
            values[i] = int.TryParse(parts[i], NumberStyles.Integer, CultureInfo.InvariantCulture, out value) ? value : 0;
        }
        v.major = values[0];
        v.minor = values[1];
        v.patch = values[2];
        return v;
    }
}
