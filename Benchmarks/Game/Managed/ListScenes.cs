using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameBenchmarks
{
    using Stopwatch = System.Diagnostics.Stopwatch;

    // The list benchmark's scenes: vertical lists of toggle entries 5 units tall in the same
    // three-entry viewing area, scrolled a step at a time (each step runs the clipping pass); a
    // full relayout; and one accepted keystroke on a multi-line text field of 200 characters.
    public static class ListScenes
    {
        static readonly List<GameObject> s_Made = new List<GameObject>();
        static UIListView s_List;
        static UITextField s_Field;
        static string s_FieldText;
        static float s_Position;

        public static void Build(int entries)
        {
            GameObject go = new GameObject("bench list");
            go.SetActive(false);
            s_Made.Add(go);
            s_List = go.AddComponent<UIListView>();
            s_List.orientation = UIListView.ORIENTATION.VERTICAL;
            s_List.viewableArea = new Vector2(5, 15);
            s_List.spacingAtEnds = false;
            s_List.renderCamera = Camera.main;
            go.SetActive(true);
            s_List.Start();
            for (int i = 0; i < entries; ++i)
            {
                GameObject e = new GameObject("entry " + i);
                s_Made.Add(e);
                e.SetActive(false);
                UIToggleButton entry = e.AddComponent<UIToggleButton>();
                entry.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
                entry.width = 5;
                entry.height = 5;
                e.SetActive(true);
                entry.Start();
                s_List.AddItem(entry);
            }
            s_Position = 0f;
        }

        // One scroll step of three units (the mover moves, the clipping pass runs).
        public static void ScrollStep()
        {
            float step = 3f / s_List.ScrollRange;
            s_Position += step;
            if (s_Position > 1f)
                s_Position -= 1f;
            s_List.ScrollToPosition(s_Position);
        }

        public static double ScrollCost(int rounds) { return LoopTiming.Best(ScrollStep, rounds); }

        // The clipping pass alone: the mover is moved with clipping off, then the pass is timed.
        public static double ClipCost(int rounds)
        {
            double best = double.MaxValue;
            Stopwatch watch = new Stopwatch();
            for (int i = 0; i < rounds; ++i)
            {
                s_List.clipContents = false;
                ScrollStep();
                s_List.clipContents = true;
                watch.Reset();
                watch.Start();
                s_List.ClipItems();
                watch.Stop();
                best = System.Math.Min(best, watch.Elapsed.TotalMilliseconds * 1e6);
            }
            return best;
        }

        public static void ScrollCycles(int count)
        {
            for (int i = 0; i < count; ++i)
                ScrollStep();
        }

        public static double RelayoutCost(int rounds) { return LoopTiming.Best(() => s_List.RelayoutItems(), rounds); }

        public static void BuildField()
        {
            BitmapFont font = new BitmapFont(TextSpriteLoops.Definition());
            GameObject go = new GameObject("bench field");
            s_Made.Add(go);
            go.SetActive(false);
            s_Field = go.AddComponent<UITextField>();
            s_Field.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            s_Field.width = 60;
            s_Field.height = 40;
            s_Field.multiline = true;
            s_Field.caretOnDevice = true;
            GameObject labelObject = new GameObject("field label");
            labelObject.transform.parent = go.transform;
            labelObject.transform.localPosition = Vector3.zero;
            SpriteText label = labelObject.AddComponent<SpriteText>();
            label.characterSize = font.PixelSize;
            label.SetFont(font, null);
            s_Field.label = label;
            go.SetActive(true);
            s_Field.Start();
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            for (int i = 0; i < 200; ++i)
                text.Append(i % 9 == 8 ? ' ' : (char)('A' + i % 3));
            s_FieldText = text.ToString();
            s_Field.Text = s_FieldText;
        }

        // One accepted keystroke at the end: filter, label rebuild, caret placement.
        public static void Keystroke()
        {
            string typed = s_FieldText + "B";
            int at = typed.Length;
            s_Field.ApplyKeyboardText(typed, ref at);
            s_Field.Text = s_FieldText;
        }

        public static double KeystrokeCost(int rounds)
        {
            double withReset = LoopTiming.Best(Keystroke, rounds);
            double resetOnly = LoopTiming.Best(() => s_Field.Text = s_FieldText, rounds);
            return withReset - resetOnly;
        }

        public static void DestroyAll()
        {
            foreach (GameObject go in s_Made)
                if (go != null)
                    Object.Destroy(go);
            s_Made.Clear();
            s_List = null;
            s_Field = null;
        }
    }
}
