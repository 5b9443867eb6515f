using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    using Stopwatch = System.Diagnostics.Stopwatch;

    // The panel benchmark's scene: a basic panel holding push buttons, each with a text label,
    // whose bring-in transition scales the panel up and fades every button and label in (one tween
    // per sprite and per text, one on the panel), against the same tweens started directly through
    // the tween kinds' starters.
    public static class PanelScenes
    {
        const float Seconds = 100f;
        static readonly List<GameObject> s_Made = new List<GameObject>();
        static BasicPanel s_Panel;
        static readonly List<UIPushButton> s_Buttons = new List<UIPushButton>();
        static readonly List<SpriteText> s_Labels = new List<SpriteText>();
        static readonly Color Clear = new Color(1f, 1f, 1f, 0f);

        public static void Build(int controls)
        {
            BitmapFont font = new BitmapFont(TextSpriteLoops.Definition());
            GameObject root = new GameObject("bench panel");
            root.SetActive(false);
            s_Made.Add(root);
            s_Panel = root.AddComponent<BasicPanel>();
            s_Panel.lockInputDuring = new bool[4];
            for (int i = 0; i < controls; ++i)
            {
                GameObject go = new GameObject("button " + i);
                go.transform.parent = root.transform;
                go.transform.localPosition = new Vector3(-57 + 6 * (i % 20), -27 + 6 * (i / 20), 0);
                UIPushButton button = go.AddComponent<UIPushButton>();
                button.width = 5;
                button.height = 5;
                GameObject labelObject = new GameObject("label " + i);
                labelObject.transform.parent = go.transform;
                labelObject.transform.localPosition = Vector3.zero;
                SpriteText label = labelObject.AddComponent<SpriteText>();
                label.characterSize = font.PixelSize;
                label.SetFont(font, null);
                label.Text = "BAG " + i;
                button.label = label;
                s_Buttons.Add(button);
                s_Labels.Add(label);
            }
            YqTransition inForward = s_Panel.TransitionAt((int)UIPanelBase.TransitionKind.InForward);
            YqTweenSettings scale = inForward.AddElementOfType(YqAnimation.ANIM_TYPE.Scale);
            scale.mode = YqAnimation.VALUE_MODE.Explicit;
            scale.vectorA = Vector3.zero;
            scale.vectorB = Vector3.one;
            scale.duration = Seconds;
            foreach (YqAnimation.ANIM_TYPE kind in new[] { YqAnimation.ANIM_TYPE.SpriteColor, YqAnimation.ANIM_TYPE.TextColor })
            {
                YqTweenSettings fade = inForward.AddElementOfType(kind);
                fade.mode = YqAnimation.VALUE_MODE.Explicit;
                fade.colorA = Clear;
                fade.colorB = Color.white;
                fade.duration = Seconds;
            }
            root.SetActive(true);
            foreach (UIPushButton button in s_Buttons)
                button.Start();
            s_Panel.Start();
        }

        public static void Present() { s_Panel.Present(); }

        // The same tweens, each through its starter.
        public static void StartDirectly()
        {
            YqAnimScale.Run(s_Panel.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.Linear,
                Seconds, 0f, null, null);
            foreach (UIPushButton button in s_Buttons)
                YqAnimSpriteColor.Run(button, YqAnimation.VALUE_MODE.Explicit, Clear, Color.white, YqAnimation.Linear, Seconds, 0f,
                    null, null);
            foreach (SpriteText label in s_Labels)
                YqAnimTextColor.Run(label, YqAnimation.VALUE_MODE.Explicit, Clear, Color.white, YqAnimation.Linear, Seconds, 0f,
                    null, null);
        }

        public static void EndAll()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.EndAll();
        }

        public static int Running() { return YqAnimationRunner.RunningCount; }

        // The best time of one start each way over the rounds, every run ended before the next:
        // { present ns, direct ns }.
        public static double[] StartCosts(int rounds)
        {
            double present = double.MaxValue, direct = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int i = 0; i < rounds; ++i)
            {
                EndAll();
                watch.Reset();
                watch.Start();
                Present();
                watch.Stop();
                present = System.Math.Min(present, watch.Elapsed.TotalMilliseconds * 1e6);
                EndAll();
                watch.Reset();
                watch.Start();
                StartDirectly();
                watch.Stop();
                direct = System.Math.Min(direct, watch.Elapsed.TotalMilliseconds * 1e6);
            }
            EndAll();
            return new[] { present, direct };
        }

        // Start-end cycles of one kind: presents (true) or direct starts.
        public static void Cycles(int count, bool present)
        {
            for (int i = 0; i < count; ++i)
            {
                if (present)
                    Present();
                else
                    StartDirectly();
                EndAll();
            }
        }

        public static void PresentCycles(int count) { Cycles(count, true); }
        public static void DirectCycles(int count) { Cycles(count, false); }

        public static void DestroyAll()
        {
            EndAll();
            foreach (GameObject go in s_Made)
                if (go != null)
                    Object.DestroyImmediate(go);
            s_Made.Clear();
            s_Buttons.Clear();
            s_Labels.Clear();
            s_Panel = null;
        }
    }
}
