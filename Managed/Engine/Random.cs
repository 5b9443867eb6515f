using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // The scripts' one generator (xorshift128 in the engine), shared by every caller: seeding
    // makes the whole sequence repeatable. Seeded at engine start with the wall clock in whole
    // seconds.
    public sealed class Random
    {
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // min * u + max * (1 - u) for one unit float u: both ends can come out.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // [min, max) when min < max, (max, min] when min > max; min == max gives min without a step.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RandomRangeInt(int min, int max);

        // 0 to 1, both included.
        public static extern float value
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Vector3 onUnitSphere
        {
            get
            {
                Vector3 value;
                INTERNAL_get_onUnitSphere(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_onUnitSphere(out Vector3 value);
    }
}
