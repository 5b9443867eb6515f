// The scene of the mouse-event benchmark: two cameras over a wall of 1 000 box colliders, and the
// baseline of the two ray casts alone that the dispatch makes each frame.
using OrvelEngine;

namespace EngineBenchmarks
{
    public static class MouseLoops
    {
        static Ray s_First;
        static Ray s_Second;
        static float s_Distance;
        static int s_Mask;
        public static int Hits;

        public static void Setup(int colliders, float mouseX, float mouseY)
        {
            for (int i = 0; i < colliders; ++i)
            {
                // Placed before the collider joins the physics scene.
                GameObject box = new GameObject("Box");
                box.transform.position = new Vector3((i % 40) - 20f, (i / 40) - 12f, 20f + (i % 7));
                box.AddComponent<BoxCollider>().size = new Vector3(0.8f, 0.8f, 0.8f);
            }
            Camera first = new GameObject("First").AddComponent<Camera>();
            Camera second = new GameObject("Second").AddComponent<Camera>();
            second.transform.position = new Vector3(1f, 1f, 0f);
            Vector3 mouse = new Vector3(mouseX, mouseY, 0f);
            s_First = first.ScreenPointToRay(mouse);
            s_Second = second.ScreenPointToRay(mouse);
            s_Distance = first.farClipPlane;
            s_Mask = first.cullingMask & first.eventMask & ~Physics.kIgnoreRaycastLayer;
        }

        // The two casts of a frame, as the dispatch makes them.
        public static void Raycasts()
        {
            RaycastHit hit;
            int hits = 0;
            if (Physics.Raycast(s_First, out hit, s_Distance, s_Mask))
                ++hits;
            if (Physics.Raycast(s_Second, out hit, s_Distance, s_Mask))
                ++hits;
            Hits = hits;
        }
    }
}
