// Loops of the touch-reading benchmark: each runs `count` reads inside a single managed call, with
// the touch table holding the frame's fingers.
using System;
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class TouchLoops
    {
        // Input.touches: a new array of every touch of the frame per read.
        public static float ReadTouches(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
            {
                Touch[] touches = Input.touches;
                sum += touches[touches.Length - 1].position.x;
            }
            return sum;
        }

        // The baseline: the same touches read one by one, into no array.
        public static float ReadEachTouch(int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
            {
                int touchCount = Input.touchCount;
                for (int t = 0; t < touchCount; ++t)
                    sum += Input.GetTouch(t).position.x;
            }
            return sum;
        }
    }
}
