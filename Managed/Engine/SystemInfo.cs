using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // Facts of the device, read once.
    public sealed class SystemInfo
    {
        // The system's name and version joined by one space ("iPhone OS 6.1").
        public static extern string operatingSystem
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // The hardware model ("iPhone3,1").
        public static extern string deviceModel
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
