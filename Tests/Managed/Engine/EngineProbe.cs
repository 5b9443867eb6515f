using System.Runtime.CompilerServices;

namespace OrvelEngineTests
{
    // Engine state that no engine API shows to scripts, read through calls the test runner
    // registers for the tests alone.
    static class EngineProbe
    {
        // The instance IDs listed to survive level loads, in the order they were listed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] KeptAcrossLevelLoads();
    }
}
