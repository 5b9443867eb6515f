// The scenes of the bag-world benchmarks, built in code as the game's tests build theirs: a bag
// (8 x 12 + 2) with its tilt, unit groceries, and a mode whose play routine only sets the state.
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    public class BenchMode : GameModeBase
    {
        // The scenes set the bag world up themselves; no level sequence runs.
        protected override IEnumerator Start() { yield break; }
        public override IEnumerator IntroRoutine() { yield break; }
        public override IEnumerator OutroRoutine() { yield break; }
        public override IEnumerator PlayRoutine() { playState = 1; yield break; }
    }

    public static class BagWorldScenes
    {
        static BenchMode s_Mode;
        static BagController s_Bag;
        static readonly List<QOB_Grocery> s_Groceries = new List<QOB_Grocery>();
        static GameObject s_Libraries, s_Settings;

        // The two library prefabs the game root reads; the native side lists them as resources.
        public static GameObject MakeLibraries()
        {
            s_Libraries = new GameObject("Libraries");
            s_Libraries.AddComponent<SoundLibraryData>();
            PrefabLibrary prefabs = s_Libraries.AddComponent<PrefabLibrary>();
            s_Libraries.AddComponent<UIPrefabLibrary>();
            s_Libraries.SetActive(false);
            // The touch dragging's prefab, a template under the inactive library.
            GameObject dragging = new GameObject("DraggingTemplate");
            dragging.AddComponent<DragController>();
            dragging.transform.parent = s_Libraries.transform;
            prefabs.draggingPrefab = dragging;
            // The level manager's prefab, with no themes of its own.
            GameObject levels = new GameObject("LevelManagerTemplate");
            levels.AddComponent<LevelManager>();
            levels.transform.parent = s_Libraries.transform;
            prefabs.levelManagerPrefab = levels;
            return s_Libraries;
        }

        public static GameObject MakeSettings()
        {
            s_Settings = new GameObject("Settings");
            s_Settings.AddComponent<SettingsLibrary>();
            s_Settings.SetActive(false);
            return s_Settings;
        }

        static void Wall(GameObject root, Vector3 at, Vector3 size)
        {
            GameObject wall = new GameObject("Wall");
            wall.transform.parent = root.transform;
            wall.transform.localPosition = at;
            wall.AddComponent<BoxCollider>().size = size;
        }

        public static QOB_Grocery Grocery(int type, int column, int row) { return Grocery<QOB_Grocery>(type, column, row); }

        public static T Grocery<T>(int type, int column, int row) where T : QOB_Grocery
        {
            GameObject g = new GameObject("Grocery" + type);
            g.transform.position = new Vector3(column + 0.5f, row + 0.5f, 0);
            GameObject box = new GameObject("Box");
            box.transform.parent = g.transform;
            box.transform.localPosition = Vector3.zero;
            box.AddComponent<BoundsGizmo>();
            foreach (string tag in new[] { GameNames.GridChildTag, GameNames.PhysicsChildTag })
            {
                GameObject part = new GameObject(tag);
                part.transform.parent = g.transform;
                part.transform.localPosition = Vector3.zero;
                part.tag = tag;
                part.AddComponent<BoxCollider>().size = new Vector3(0.98f, 0.98f, 1);
                part.SetActive(tag == GameNames.GridChildTag);
            }
            QOB_Fragility fragility = g.AddComponent<QOB_Fragility>();
            // Loads are pushed and evaluated every frame, but a full bag must not crush itself
            // between the timed frames.
            fragility.crushLoad = 1000;
            fragility.warnLoad = 900;
            T grocery = g.AddComponent<T>();
            grocery.record.groceryType = (GroceryType)type;
            return grocery;
        }

        // A bag holding `count` unit groceries resting row by row from the floor, play state 1.
        public static BenchMode Mode { get { return s_Mode; } }
        public static BagController Bag { get { return s_Bag; } }
        public static List<QOB_Grocery> Groceries { get { return s_Groceries; } }

        public static void BuildFullBag(int count)
        {
            GameObject modeObject = new GameObject("Mode");
            s_Mode = modeObject.AddComponent<BenchMode>();
            GameObject root = new GameObject("Bag");
            GameObject interior = new GameObject("Interior");
            interior.transform.parent = root.transform;
            interior.AddComponent<BagGrid>();
            s_Bag = root.AddComponent<BagController>();
            root.AddComponent<TiltGravity>();
            Wall(root, new Vector3(4, -0.5f, 0), new Vector3(10, 1, 4));
            Wall(root, new Vector3(-0.5f, 6, 0), new Vector3(1, 16, 4));
            Wall(root, new Vector3(8.5f, 6, 0), new Vector3(1, 16, 4));
            s_Mode.bag = s_Bag;
            s_Mode.bagGrid = s_Bag.grid;
            s_Mode.playState = 1;
            s_Groceries.Clear();
            for (int i = 0; i < count; ++i)
            {
                QOB_Grocery g = Grocery(1 + i % 10, i % 8, i / 8);
                g.placed = true;
                g.SetState(QOB_Grocery.StateReleased);
                EventDispatcher.Raise(new GroceryReleasedEvent(g.record));
                s_Groceries.Add(g);
            }
        }

        // The bag carried out: every grocery a free body steered by the tilt.
        public static void EnterPhysicsPhase()
        {
            s_Mode.playState = 2;
            s_Bag.ReleaseToPhysics(false);
        }

        // The game's scripts on the bag and its groceries, on or off; the bodies stay.
        public static void SetScriptsEnabled(bool on)
        {
            foreach (QOB_Grocery g in s_Groceries)
            {
                g.enabled = on;
                g.fragility.enabled = on;
                Rigidbody body = g.GetComponent<Rigidbody>();
                // Without the grocery's own push, the world's gravity keeps the bodies in contact.
                if (body != null)
                    body.useGravity = !on;
            }
            s_Bag.enabled = on;
            s_Bag.grid.enabled = on;
            s_Bag.GetComponent<TiltGravity>().enabled = on;
        }

        public static int Crushed()
        {
            int crushed = 0;
            foreach (QOB_Grocery g in s_Groceries)
                if (g == null || g.record.crushed)
                    ++crushed;
            return crushed;
        }

        public static void DestroyAll()
        {
            foreach (QOB_Grocery g in s_Groceries)
                if (g != null)
                    Object.DestroyImmediate(g.gameObject);
            s_Groceries.Clear();
            if (s_Bag != null)
                Object.DestroyImmediate(s_Bag.gameObject);
            if (s_Mode != null)
                Object.DestroyImmediate(s_Mode.gameObject);
        }

        // FindNearestFreePosition for a 2 x 2 grocery over a half-full bag, `count` targets.
        public static float NearestLoop(int count)
        {
            QOB_Grocery square = Grocery(3, 30, 0);
            BoundsGizmo box = square.boundsBoxes[0];
            box.center = new Vector3(0.5f, 0.5f, 0);
            box.size = new Vector3(2, 2, 1);
            square.RefreshShape();
            square.UpdateOffsets();
            square.enabled = false;
            square.fragility.enabled = false;
            float sum = 0;
            Vector3 found;
            for (int i = 0; i < count; ++i)
            {
                Vector3 target = new Vector3(i % 8 + 0.3f, 6 + i % 7, 0);
                if (s_Mode.bagGrid.FindNearestFreePosition(target, square, 0, out found))
                    sum += found.x + found.y;
            }
            Object.DestroyImmediate(square.gameObject);
            return sum;
        }
    }
}
