using System;

namespace OrvelEngine
{
    // What the display list tells scripts: the screens the engine can draw to, as native pointers.
    public sealed class Display
    {
        public static int recreations;
        static IntPtr[] s_Last;

        static void RecreateDisplays(IntPtr[] nativeDisplays)
        {
            ++recreations;
            s_Last = nativeDisplays;
        }

        public static int Recreations() { return recreations; }
        public static int LastCount() { return s_Last == null ? -1 : s_Last.Length; }
        public static long LastAt(int index) { return s_Last[index].ToInt64(); }
    }
}
