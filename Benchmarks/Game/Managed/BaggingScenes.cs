// The bagging benchmark's scene: the full bag of the bag-world scenes under a bagging mode whose
// level manager scores two themes and the of-a-kind groups, and a marker that has the bag grid
// evaluate its neighbours every frame.
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    public class BenchBagging : BaggingMode
    {
        protected override IEnumerator Start() { yield break; }
    }

    // Marks the grid changed every frame, so that every frame evaluates the bag.
    public class EvaluateEveryFrame : MonoBehaviour
    {
        public BagGrid grid;
        void Update() { if (grid != null) grid.MarkDirty(); }
    }

    public static class BaggingScenes
    {
        static BenchBagging s_Mode;
        static EvaluateEveryFrame s_Marker;

        static GroceryTheme Theme(string id, params int[] types)
        {
            List<GroceryType> list = new List<GroceryType>();
            foreach (int t in types)
                list.Add((GroceryType)t);
            return new GroceryTheme(id, list);
        }

        // The full bag with `count` groceries; the bag-world mode hands its bag to a bagging mode.
        public static bool Build(int count)
        {
            LevelManager levels = GameRoot.get_LevelManager();
            if (levels == null)
                return false;
            BagWorldScenes.BuildFullBag(count);
            GameModeBase plain = BagWorldScenes.Mode;
            plain.enabled = false;
            GameObject o = new GameObject("Bagging");
            s_Mode = o.AddComponent<BenchBagging>();
            s_Mode.bag = plain.bag;
            s_Mode.bagGrid = plain.bagGrid;
            s_Mode.playState = 1;
            levels.themes = new[] { Theme("pair", 1, 2), Theme("three", 3, 4, 5) };
            levels.kindBonusEnabled = true;
            s_Marker = o.AddComponent<EvaluateEveryFrame>();
            s_Marker.grid = plain.bagGrid;
            return true;
        }

        // Evaluations outside the frame: the adjacency table and the whole scoring, `count` times.
        public static int EvaluateLoop(int count)
        {
            BagGrid grid = s_Mode != null ? s_Mode.bagGrid : null;
            if (grid == null)
                return 0;
            for (int i = 0; i < count; ++i)
                grid.EvaluateNeighbours();
            return grid.evaluationCount;
        }

        public static void SetScriptsEnabled(bool on)
        {
            BagWorldScenes.SetScriptsEnabled(on);
            if (s_Marker != null)
                s_Marker.enabled = on;
        }

        public static void DestroyAll()
        {
            BagWorldScenes.DestroyAll();
            if (s_Mode != null)
                Object.DestroyImmediate(s_Mode.gameObject);
            LevelManager levels = GameRoot.get_LevelManager();
            if (levels != null)
            {
                levels.themes = new GroceryTheme[0];
                levels.kindBonusEnabled = false;
            }
        }
    }
}
