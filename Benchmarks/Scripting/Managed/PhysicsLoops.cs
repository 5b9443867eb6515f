// Loops of the physics ray-cast benchmark: every ray of a set cast down from C# in one managed
// call.
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class PhysicsLoops
    {
        // x, z pairs spread over the box field (and a little past it), the same every run.
        public static float[] MakeOrigins(int count, float width, float depth)
        {
            float[] origins = new float[count * 2];
            for (int i = 0; i < count; ++i)
            {
                origins[2 * i] = -1 + (width + 2) * ((i * 7919) % 1000) / 1000f;
                origins[2 * i + 1] = -1 + (depth + 2) * ((i * 104729) % 997) / 997f;
            }
            return origins;
        }

        // Casts each origin's ray straight down from `height`; the number of rays that hit.
        public static int Raycasts(float[] origins, float height)
        {
            int hits = 0;
            RaycastHit hit;
            for (int i = 0; i < origins.Length; i += 2)
            {
                if (Physics.Raycast(new Vector3(origins[i], height, origins[i + 1]), Vector3.down, out hit, 100f, -1))
                    ++hits;
            }
            return hits;
        }
    }
}
