using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Fingers through the shell's view on a scene under an orthographic main camera: the objects a
    // test made (destroyed after it), the fingers it holds down (lifted after it), and finger
    // events placed at camera pixels or world points.
    public abstract class ShellTouchFixture
    {
        protected const int MainCameraTag = 5;
        protected const int Began = 0, Moved = 1, Stationary = 2, Ended = 3;
        protected const float Frame = 1f / 60f;

        protected readonly List<GameObject> made = new List<GameObject>();
        protected readonly HashSet<int> down = new HashSet<int>();
        protected Camera cam;

        protected GameObject Keep(GameObject go) { made.Add(go); return go; }

        // The device, the shell's input and the main camera (of that half height, at z = -20).
        protected void StartScene(float halfHeight)
        {
            if (!RenderingProbe.StartDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            ShellInputProbe.Start();
            GameObject holder = Keep(new GameObject("MainCamera"));
            holder.transform.position = new Vector3(0, 0, -20);
            cam = holder.AddComponent<Camera>();
            Rect full = new Rect(0f, 0f, 1f, 1f);
            Color black = new Color(0f, 0f, 0f, 1f);
            RenderingProbe.SetCamera(cam, true, halfHeight, 0.3f, 100f, ref full, -1, -1, 2, ref black, 0f);
            RenderingProbe.SetTag(holder, MainCameraTag);
            down.Clear();
        }

        protected void EndScene()
        {
            foreach (int finger in new List<int>(down))
                Finger(finger, Ended, Vector2.zero);
            Step(1);
            foreach (GameObject go in made)
                Object.DestroyImmediate(go);
            made.Clear();
            ShellInputProbe.Start();
        }

        protected Vector2 Pixel(Vector3 world)
        {
            Vector3 p = cam.WorldToScreenPoint(world);
            return new Vector2(p.x, p.y);
        }

        // A finger event at a pixel (through the view's points: (px / 2, (960 - py) / 2)).
        protected void Finger(int finger, int phase, Vector2 pixel)
        {
            ShellInputProbe.Touch(finger, phase, pixel.x / 2f, (960f - pixel.y) / 2f, 1);
            if (phase == Ended)
                down.Remove(finger);
            else
                down.Add(finger);
        }

        protected void FingerAt(int finger, int phase, Vector3 world) { Finger(finger, phase, Pixel(world)); }

        protected static void Step(int frames) { ShellInputProbe.RunFrames(frames, Frame); }
    }
}
