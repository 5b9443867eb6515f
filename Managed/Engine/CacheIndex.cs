using System.Runtime.InteropServices;

namespace OrvelEngine
{
    // One folder of the download cache: its name, the bytes its files take and when it expires
    // (seconds since 1970-01-01 UTC).
    [StructLayout(LayoutKind.Sequential)]
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
