// Loops of the rendering-objects benchmark: each runs `count` iterations of one call inside a
// single managed call.
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class GraphicsObjectLoops
    {
        public static float WorldToScreenPoint(Camera camera, int count)
        {
            float sum = 0f;
            Vector3 point = new Vector3(1f, 2f, 10f);
            for (int i = 0; i < count; ++i)
            {
                point.x = i & 7;
                sum += camera.WorldToScreenPoint(point).x;
            }
            return sum;
        }

        public static float GetPixels(Texture2D texture, int count)
        {
            float sum = 0f;
            for (int i = 0; i < count; ++i)
                sum += texture.GetPixels(0, 0, 256, 256, 0)[i & 255].a;
            return sum;
        }
    }
}
