using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The test runner's probes this assembly uses, declared under the names the runner binds them by.
namespace OrvelEngineTests
{
    static class EngineProbe
    {
        // The instance IDs listed to survive level loads.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int[] KeptAcrossLevelLoads();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RunFrames(int count, float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetFixedDeltaTime(float seconds);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetKeyState(int code, bool down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void EndInputFrame();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMousePosition(float x, float y);

        // The mouse's movement of the coming frame; z turns the wheel.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetMouseDelta(float x, float y, float z);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddResource(string path, Object target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DefineTag(int tag, string tagName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DefineLayer(int layer, string layerName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern TextAsset MakeTextAsset(byte[] bytes);
    }
}

namespace GameTests
{
    using OrvelEngineTests;

    // The engine's log lines while alive.
    public sealed class LogRecorder : IDisposable
    {
        public readonly List<string> lines = new List<string>();
        public readonly List<LogType> types = new List<LogType>();

        public LogRecorder()
        {
            Application.RegisterLogCallback((condition, stackTrace, type) => { lines.Add(condition); types.Add(type); });
        }

        public int Count(LogType type) { return types.FindAll(t => t == type).Count; }

        public bool Contains(string text) { return lines.Exists(line => line.Contains(text)); }

        public void Dispose() { Application.RegisterLogCallback(null); }
    }

    // Records every gameplay event as a "kind payload" line.
    public sealed class EventJournal : IDisposable
    {
        public readonly List<string> lines = new List<string>();
        public readonly List<EventBase> events = new List<EventBase>();
        readonly GameEventHandler m_Handler;

        public EventJournal()
        {
            m_Handler = Record;
            for (int kind = 0; kind < EventDispatcher.KindCount; ++kind)
                EventDispatcher.AddListener(m_Handler, kind);
        }

        static string Describe(EventBase e)
        {
            CultureInfo c = CultureInfo.InvariantCulture;
            GroceryRecord record = null;
            if (e is GroceryReleasedEvent) record = ((GroceryReleasedEvent)e).record;
            if (e is GroceryCrushedEvent) record = ((GroceryCrushedEvent)e).record;
            if (e is GroceryLostEvent) record = ((GroceryLostEvent)e).record;
            if (record != null)
                return "type" + (int)record.groceryType;
            object p = e.payload;
            if (p == null) return "";
            if (p is float) return ((float)p).ToString("0.###", c);
            if (p is bool) return (bool)p ? "true" : "false";
            BagEventInfo info = p as BagEventInfo;
            if (info != null)
            {
                int crushed = 0;
                foreach (GroceryRecord r in info.records)
                    if (r.crushed) ++crushed;
                return "records=" + info.records.Count + " crushed=" + crushed + " fill=" + info.finalFill.ToString("0.###", c);
            }
            return p.ToString();
        }

        void Record(EventBase e)
        {
            events.Add(e);
            string payload = Describe(e);
            lines.Add(payload.Length > 0 ? e.kind + " " + payload : e.kind.ToString(CultureInfo.InvariantCulture));
        }

        public List<string> OfKind(int kind)
        {
            return lines.FindAll(l => l == kind.ToString(CultureInfo.InvariantCulture) || l.StartsWith(kind + " ", StringComparison.Ordinal));
        }

        public void Dispose()
        {
            for (int kind = 0; kind < EventDispatcher.KindCount; ++kind)
                EventDispatcher.RemoveListener(m_Handler, kind);
        }
    }

    // A mode for the tests: its play routine only sets the play state.
    public class TestMode : GameModeBase
    {
        public int nextBags = 1;

        // The bag world sets its scene up itself; the level sequence is not started.
        protected override IEnumerator Start() { yield break; }

        public override IEnumerator IntroRoutine() { yield break; }
        public override IEnumerator OutroRoutine() { yield break; }

        public override IEnumerator PlayRoutine()
        {
            playState = 1;
            yield break;
        }

        public override bool ShouldSpawnNextBag() { return nextBags > 0; }
    }

    // One bag world per test on real frames at a fixed 1/60 s: the game root with its libraries,
    // an achievement manager, a test mode, and a bag (8 x 12 + 2) with its tilt.
    public abstract class BagWorldFixture
    {
        public const float Frame = 1.0f / 60.0f;
        static bool s_NamesDefined;

        protected readonly List<GameObject> made = new List<GameObject>();
        protected TestMode mode;
        protected BagController bag;
        protected BagGrid grid;
        protected AchievementManager achievements;
        TemporaryFolder achievementFolder;
        protected PrefabLibrary prefabs;
        protected SettingsLibrary settings;
        protected GameObject bagTemplate;
        protected DragController drag;

        protected GameObject Keep(GameObject o) { made.Add(o); return o; }

        // Tests outside the bag world that reach the game root call this first: the root loads its
        // libraries once, when it is built.
        public static void PrepareRoot()
        {
            DefineNames();
            MakeLibraries();
        }

        static void DefineNames()
        {
            if (s_NamesDefined)
                return;
            s_NamesDefined = true;
            string[] tags = { GameNames.GroceryTag, GameNames.PhysicsChildTag, GameNames.GridChildTag, GameNames.BagTag,
                GameNames.ShadowTag, GameNames.SceneAnchorTag };
            for (int i = 0; i < tags.Length; ++i)
                EngineProbe.DefineTag(20000 + i, tags[i]);
            string[] layers = { GameNames.BeltLayer, GameNames.PlayLayer, GameNames.TossedLayer, GameNames.BadgeLayer,
                GameNames.ShowcaseLayer };
            for (int i = 0; i < layers.Length; ++i)
                EngineProbe.DefineLayer(8 + i, layers[i]);
        }

        // The two library prefabs, listed in the resources once per process.
        static GameObject s_Libraries, s_Settings;

        static void MakeLibraries()
        {
            if (s_Libraries != null)
                return;
            s_Libraries = new GameObject("Libraries");
            s_Libraries.AddComponent<SoundLibraryData>();
            PrefabLibrary library = s_Libraries.AddComponent<PrefabLibrary>();
            s_Libraries.AddComponent<UIPrefabLibrary>();
            s_Libraries.SetActive(false);
            Object.DontDestroyOnLoad(s_Libraries);
            // The touch dragging's prefab: a template the root copies (inactive, as the library).
            GameObject dragging = new GameObject("DraggingTemplate");
            dragging.AddComponent<DragController>();
            dragging.transform.parent = s_Libraries.transform;
            library.draggingPrefab = dragging;
            // The level manager's prefab, with no themes: the bag worlds that score set their own.
            GameObject levels = new GameObject("LevelManagerTemplate");
            levels.AddComponent<LevelManager>();
            levels.transform.parent = s_Libraries.transform;
            library.levelManagerPrefab = levels;
            EngineProbe.AddResource(GameResources.LibraryPath.ToLowerInvariant(), s_Libraries);
            s_Settings = new GameObject("Settings");
            s_Settings.AddComponent<SettingsLibrary>();
            s_Settings.SetActive(false);
            Object.DontDestroyOnLoad(s_Settings);
            EngineProbe.AddResource(GameResources.SettingsPath.ToLowerInvariant(), s_Settings);
        }

        [SetUp]
        public void MakeWorld()
        {
            DefineNames();
            MakeLibraries();
            EngineProbe.SetFixedDeltaTime(Frame);
            Assert.AreEqual(-9.81f, Physics.gravity.y, 1e-5f, "the physics world's gravity");
            OrvelEngine.Random.seed = 67;
            // A root built before the libraries were listed (by a fixture that needs none) has no
            // drag controller; it is built again with them.
            if (GameRoot.Instance != null && (GameRoot.get_DragController() == null || GameRoot.get_LevelManager() == null))
                Object.DestroyImmediate(GameRoot.Instance.gameObject);
            prefabs = GameResources.get_Prefabs();
            settings = GameResources.get_Settings();
            Assert.IsNotNull(prefabs, "the prefab library");
            prefabs.countdownPrefab = CountdownTemplate();
            prefabs.bagPrefab = null;
            drag = GameRoot.get_DragController();
            Assert.IsNotNull(drag, "the root's drag controller");
            drag.gameObject.SetActive(true);
            // The manager's save file goes to a folder of the world's own, so every world starts
            // from the configured progress.
            achievementFolder = new TemporaryFolder();
            GameFiles.SetDataFolder(achievementFolder.path);
            GameObject achievementObject = Keep(new GameObject("Achievements"));
            achievements = achievementObject.AddComponent<AchievementManager>();
            GameObject modeObject = Keep(new GameObject("Mode"));
            mode = modeObject.AddComponent<TestMode>();
            Assert.AreSame(mode, GameRoot.get_GameFlow().gameMode, "the mode registers itself at wake-up");
            bag = MakeBag(Vector3.zero, 8, 12, 2);
            mode.bag = bag;
            mode.bagGrid = bag.grid;
            grid = bag.grid;
            mode.playState = 1;
            Frames(1);
        }

        [TearDown]
        public void DestroyWorld()
        {
            if (drag != null)
                drag.Release();
            GameRoot.get_GameFlow().gameMode = null;
            foreach (GameObject o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
            GameFiles.SetDataFolder(null);
            if (achievementFolder != null)
                achievementFolder.Dispose();
            achievementFolder = null;
            foreach (Object o in Object.FindObjectsOfType(typeof(QOB_Grocery)))
                Object.DestroyImmediate(((Component)o).gameObject);
            foreach (Object o in Object.FindObjectsOfType(typeof(BagController)))
                Object.DestroyImmediate(((Component)o).gameObject);
            foreach (Object o in Object.FindObjectsOfType(typeof(CrushCountdown)))
                Object.DestroyImmediate(((Component)o).gameObject);
            Time.timeScale = 1;
            Frames(1);
        }

        GameObject m_CountdownTemplate;

        GameObject CountdownTemplate()
        {
            if (m_CountdownTemplate == null)
            {
                m_CountdownTemplate = Keep(new GameObject("CountdownTemplate"));
                m_CountdownTemplate.transform.position = new Vector3(0, -100, 0);
                m_CountdownTemplate.AddComponent<CrushCountdown>();
            }
            return m_CountdownTemplate;
        }

        public static void Frames(int count) { EngineProbe.RunFrames(count, Frame); }

        // Frames until the condition holds, at most `limit`; returns how many ran.
        public static int FramesUntil(Func<bool> condition, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                if (condition())
                    return i;
                Frames(1);
            }
            Assert.IsTrue(condition(), "not reached within " + limit + " frames");
            return limit;
        }

        protected BagController MakeBag(Vector3 position, int width, int height, int extraRows)
        {
            GameObject root = new GameObject("Bag");
            root.transform.position = position;
            GameObject interior = new GameObject("Interior");
            interior.transform.parent = root.transform;
            interior.transform.localPosition = Vector3.zero;
            BagGrid g = interior.AddComponent<BagGrid>();
            g.width = width;
            g.height = height;
            g.extraRows = extraRows;
            BagController controller = root.AddComponent<BagController>();
            root.AddComponent<TiltGravity>();
            // The bag's walls and floor: static colliders the closing sequence enables.
            AddWall(root, "Floor", new Vector3(width * 0.5f, -0.5f, 0), new Vector3(width + 2, 1, 4));
            AddWall(root, "LeftWall", new Vector3(-0.5f, height * 0.5f, 0), new Vector3(1, height + 4, 4));
            AddWall(root, "RightWall", new Vector3(width + 0.5f, height * 0.5f, 0), new Vector3(1, height + 4, 4));
            return controller;
        }

        static void AddWall(GameObject root, string wallName, Vector3 localPosition, Vector3 size)
        {
            GameObject wall = new GameObject(wallName);
            wall.transform.parent = root.transform;
            wall.transform.localPosition = localPosition;
            wall.AddComponent<BoxCollider>().size = size;
        }

        static GameObject Part(GameObject parent, string partName, string tag)
        {
            GameObject part = new GameObject(partName);
            part.transform.parent = parent.transform;
            part.transform.localPosition = Vector3.zero;
            part.transform.localRotation = Quaternion.identity;
            part.tag = tag;
            return part;
        }

        // A grocery whose footprint is the listed unit cells (x, y pairs from its pivot cell),
        // with its pivot at the centre of cell (0, 0), placed with that cell at (column, row).
        public QOB_Grocery MakeGrocery(int type, int column, int row, params int[] cellsXY)
        {
            return MakeGroceryOf<QOB_Grocery>(type, column, row, cellsXY);
        }

        // The same with the grocery's own component class (a critter, say).
        public T MakeGroceryOf<T>(int type, int column, int row, params int[] cellsXY) where T : QOB_Grocery
        {
            if (cellsXY.Length == 0)
                cellsXY = new[] { 0, 0 };
            GameObject g = new GameObject("Grocery" + type);
            g.transform.position = grid.transform.TransformPoint(new Vector3(column + 0.5f, row + 0.5f, 0));
            GameObject gridPart = Part(g, "GridCollider", GameNames.GridChildTag);
            GameObject physicsPart = Part(g, "PhysicsCollider", GameNames.PhysicsChildTag);
            for (int i = 0; i < cellsXY.Length; i += 2)
            {
                GameObject box = new GameObject("Box" + i / 2);
                box.transform.parent = g.transform;
                box.transform.localPosition = new Vector3(cellsXY[i], cellsXY[i + 1], 0);
                box.AddComponent<BoundsGizmo>();
                // One collider per cell, each on its own object under the part.
                foreach (GameObject partOwner in new[] { gridPart, physicsPart })
                {
                    GameObject cell = new GameObject("Cell" + i / 2);
                    cell.transform.parent = partOwner.transform;
                    cell.transform.localPosition = new Vector3(cellsXY[i], cellsXY[i + 1], 0);
                    cell.AddComponent<BoxCollider>().size = new Vector3(0.98f, 0.98f, 1);
                }
            }
            physicsPart.SetActive(false);
            g.AddComponent<QOB_Fragility>();
            T grocery = g.AddComponent<T>();
            grocery.record.groceryType = (GroceryType)type;
            return grocery;
        }

        // Released into the bag as the dragging does on a first drop: state 3 and event 1.
        public static void Release(QOB_Grocery g)
        {
            g.placed = true;
            g.SetState(QOB_Grocery.StateReleased);
            EventDispatcher.Raise(new GroceryReleasedEvent(g.record));
        }

        public QOB_Grocery Place(int type, int column, int row, params int[] cellsXY)
        {
            QOB_Grocery g = MakeGrocery(type, column, row, cellsXY);
            Release(g);
            return g;
        }

        // A pair of eyes at a world point with one pupil resting at its socket's centre.
        public EyeController MakeEyes(Vector3 at)
        {
            GameObject holder = Keep(new GameObject("Eyes"));
            holder.transform.position = at;
            EyeController eyes = holder.AddComponent<EyeController>();
            GameObject pupil = new GameObject("Pupil");
            pupil.transform.parent = holder.transform;
            pupil.transform.localPosition = Vector3.zero;
            eyes.pupilA = pupil.AddComponent<EyePupil>();
            return eyes;
        }

        public int Row(QOB_Grocery g)
        {
            return Mathf.RoundToInt(grid.transform.InverseTransformPoint(g.GetBounds().min).y);
        }

        public float RowExact(QOB_Grocery g)
        {
            return grid.transform.InverseTransformPoint(g.GetBounds().min).y;
        }
    }
}
