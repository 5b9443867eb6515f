using System;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    // The same eased local positions the tween runner writes, computed by a plain per-frame loop:
    // the baseline of the runner's cost.
    public class PlainEaseLoop : MonoBehaviour
    {
        public Transform[] targets;
        public Vector3[] starts;
        public Vector3 delta;
        public float elapsed;
        public float length = 10f;

        public void Update()
        {
            elapsed += 1f / 60f;
            if (elapsed >= length)
                elapsed -= length;
            for (int i = 0; i < targets.Length; ++i)
            {
                Vector3 s = starts[i];
                Vector3 p;
                p.x = YqAnimation.Linear(elapsed, s.x, delta.x, length);
                p.y = YqAnimation.Linear(elapsed, s.y, delta.y, length);
                p.z = YqAnimation.Linear(elapsed, s.z, delta.z, length);
                targets[i].localPosition = p;
                targets[i].BroadcastMessage(YqTweenMessages.Position, SendMessageOptions.ReceiverOptional);
            }
        }
    }

    // Scenes of the tween benchmark: many objects moved by position tweens, or by the plain loop.
    public static class TweenLoops
    {
        static readonly List<GameObject> s_Made = new List<GameObject>();
        static readonly Vector3 kDelta = new Vector3(3, 2, 1);

        static GameObject[] MakeObjects(int count)
        {
            var objects = new GameObject[count];
            for (int i = 0; i < count; ++i)
            {
                objects[i] = new GameObject("moved " + i);
                objects[i].transform.localPosition = new Vector3(i, 0, 0);
                s_Made.Add(objects[i]);
            }
            return objects;
        }

        // Position tweens that loop for ever (10 s passes), linear, on real time.
        public static void BuildTweens(int count)
        {
            foreach (GameObject go in MakeObjects(count))
            {
                YqAnimPosition a = YqAnimPosition.RunTo(go, YqAnimation.VALUE_MODE.Relative, kDelta, YqAnimation.Linear, -10f, 0f, null, null);
                a.PingPong = false;
            }
        }

        public static void BuildPlainLoop(int count)
        {
            GameObject[] objects = MakeObjects(count);
            GameObject host = new GameObject("plain loop");
            s_Made.Add(host);
            PlainEaseLoop loop = host.AddComponent<PlainEaseLoop>();
            loop.targets = new Transform[count];
            loop.starts = new Vector3[count];
            for (int i = 0; i < count; ++i)
            {
                loop.targets[i] = objects[i].transform;
                loop.starts[i] = objects[i].transform.localPosition;
            }
            loop.delta = kDelta;
        }

        public static int Running() { return YqAnimationRunner.RunningCount; }

        // Start-end cycles through the pools: every start takes the tween the last end pooled.
        public static void StartEndCycles(int count)
        {
            GameObject go = s_Made.Count > 0 ? s_Made[0] : MakeObjects(1)[0];
            for (int i = 0; i < count; ++i)
                YqAnimPosition.RunTo(go, YqAnimation.VALUE_MODE.Absolute, kDelta, YqAnimation.Linear, 1f, 0f, null, null).End();
        }

        public static void DestroyAll()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
            foreach (GameObject go in s_Made)
                Object.DestroyImmediate(go);
            s_Made.Clear();
        }
    }
}
