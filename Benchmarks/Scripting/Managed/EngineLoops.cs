// Loops the engine-API benchmarks time from native code: each runs `count` iterations of one
// operation inside a single managed call.
using System;
using System.Runtime.CompilerServices;
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class Loops
    {
        // Registered by the benchmark program: takes one Vector3 by reference and does nothing.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void EmptyByReference(ref Vector3 value);

        public static float ReadPosition(Transform transform, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += transform.position.x;
            return sum;
        }

        public static float WritePosition(Transform transform, int count)
        {
            Vector3 p = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; ++i)
            {
                p.x = i;
                transform.position = p;
            }
            return p.x;
        }

        public static float EmptyCallByReference(int count)
        {
            Vector3 p = new Vector3(1f, 2f, 3f);
            for (int i = 0; i < count; ++i)
            {
                p.x = i;
                EmptyByReference(ref p);
            }
            return p.x;
        }

        public static float Euler(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += Quaternion.Euler(i, 30f, 60f).w;
            return sum;
        }

        public static float RotatePoint(int count)
        {
            Quaternion q = new Quaternion(0.1f, 0.2f, 0.3f, 0.927362f);
            Vector3 p = new Vector3(1f, 2f, 3f);
            float sum = 0f;
            for (int i = 0; i < count; ++i)
            {
                p.x = i;
                sum += (q * p).y;
            }
            return sum;
        }

        // Managed bytes allocated by a million iterations of the named loop (heap growth with no
        // collection in between; -1 when a collection ran and the figure would mean nothing).
        public static long BytesPerMillion(string loop, Transform transform)
        {
            Run(loop, transform, 1000);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            int collections = GC.CollectionCount(0);
            long before = GC.GetTotalMemory(false);
            Run(loop, transform, 1000000);
            long after = GC.GetTotalMemory(false);
            if (GC.CollectionCount(0) != collections)
                return -1;
            return after - before;
        }

        static float Run(string loop, Transform transform, int count)
        {
            switch (loop)
            {
                case "Euler": return Euler(count);
                case "RotatePoint": return RotatePoint(count);
                case "ReadPosition": return ReadPosition(transform, count);
                case "WritePosition": return WritePosition(transform, count);
                default: return EmptyCallByReference(count);
            }
        }
    }
}
